// Random bytes as a loaded file read through every reader of File_Z, and as paths
// through the path conversions. No read may pass the buffer, no loop may hang.
#include "Core/File_Z.h"
#include "Core/Sys_Z.h"
#include "Core/RVLGlobals.h"
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static const char* const delimiterSets[] = {"\n\r", "\n", ";", " \t", "\r"};
    const char* delimiters = delimiterSets[data[0] % 5];
    const u8 op = size > 1 ? data[1] : 0;

    File_Z file;
    if (!file.Init((u32)size)) return 0;
    memcpy(file.GetBuffer(), data, size);

    char line[128];
    char word[16];
    size_t steps = 0;
    while (!file.IsEOF()) {
        const u32 before = file.GetPos();
        switch ((op + steps) % 4) {
        case 0: file.ReadUntilChar(line, delimiters); break;
        case 1: file.ReadString(word); break;
        case 2: file.ReadChar(); break;
        default: {
            u8 chunk[40];
            file.Read(chunk, (u32)(steps % sizeof(chunk)) + 1);
        }
        }
        ++steps;
        if (file.GetPos() == before) abort();   // a reader that makes no progress would loop for ever
    }
    file.SeekTo((s32)op - 128, op % 3);

    // The same bytes as paths.
    std::string path((const char*)data, size < 200 ? size : 200);
    path.erase(std::find(path.begin(), path.end(), '\0'), path.end());
    char a[File_Z::PATH_SIZE], b[File_Z::PATH_SIZE], c[File_Z::PATH_SIZE], d[File_Z::PATH_SIZE];
    PathKDBToSys(path.c_str(), a);
    PathSysToDB(path.c_str(), b);
    if (path.size() < File_Z::PATH_SIZE) {
        SplitPath(path.c_str(), a, b, c, d);
        File_Z::GetRealFileName(path.c_str(), a);
        File_Z::IsValidName(path.c_str());
    }
    Sys_Z::GetAbsoluteFromPath(path.c_str(), a, "DATA\\LEVELS\\");
    return 0;
}
