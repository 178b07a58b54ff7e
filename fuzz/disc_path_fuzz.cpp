// Lines of random bytes as paths through the host disc: looked up, opened and read as disc
// files and as development files, and written below a write root. The disc holds names
// that differ in case, a link inside, links out of it, a folder and a pipe. No byte from
// outside the disc may be read, nothing outside the write root written; nothing may hang.
#include "Dvd.h"
#include "HostDisc.h"
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char kOutside[] = "OUTSIDE!";   // every file out of reach holds it
fs::path gDir;

void RemoveDir()
{
    std::error_code ec;
    fs::remove_all(gDir, ec);
}

void Put(const fs::path& p, const std::string& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void SetUp()
{
    gDir = fs::temp_directory_path() / ("pommet_fuzz_disc_" + std::to_string(getpid()));
    RemoveDir();
    std::atexit(RemoveDir);
    std::string outside;
    for (int i = 0; i < 16; ++i) outside += kOutside;
    Put(gDir / "SECRET.TXT", outside);
    Put(gDir / "out" / "A.TXT", outside);
    const fs::path disc = gDir / "disc";
    Put(disc / "A.TXT", std::string(100, 'a'));
    Put(disc / "a.txt", std::string(40, 'b'));
    Put(disc / "Sub" / "Deep" / "C.BIN", std::string(2048, 'c'));
    fs::create_directories(disc / "Empty");
    fs::create_directories(gDir / "write" / "Out");
    fs::create_symlink(gDir / "SECRET.TXT", gDir / "write" / "Trap.bin");
    fs::create_directory_symlink(gDir / "out", gDir / "write" / "UpW");
    fs::create_symlink(disc / "A.TXT", disc / "In.txt");
    fs::create_symlink(gDir / "SECRET.TXT", disc / "Link.txt");
    fs::create_directory_symlink(gDir / "out", disc / "Up");
    fs::create_symlink("../SECRET.TXT", disc / "Rel.txt");
    mkfifo((disc / "Pipe").c_str(), 0600);
    HostDiscSetRoot(disc.c_str());
    HostDiscSetWriteRoot((gDir / "write").c_str());
    DVDInit();
}

bool Outside(const void* bytes, size_t n)
{
    return memmem(bytes, n, kOutside, sizeof(kOutside) - 1) != nullptr;
}

void Use(const std::string& path)
{
    alignas(32) static unsigned char buffer[4096];
    const s32 entry = DVDConvertPathToEntrynum(path.c_str());
    DVDFileInfo info;
    if (entry >= 0 && DVDFastOpen(entry, &info)) {
        const s32 length = s32((DVDGetLength(&info) + 31) & ~31u);
        if (length > 0 && length <= (s32)sizeof(buffer)) {
            if (DVDReadPrio(&info, buffer, length, 0, 2) > 0 && Outside(buffer, (size_t)length)) abort();
        }
        DVDClose(&info);
    }
    if (HostFile_Z* f = HostFileOpen(path.c_str(), "rb")) {
        const size_t n = HostFileRead(f, buffer, sizeof(buffer));
        HostFileClose(f);
        if (Outside(buffer, n)) abort();
    }
    if (HostFile_Z* f = HostFileOpen(path.c_str(), (path.size() & 1) ? "wb" : "ab")) {
        HostFileWrite(f, "w", 1);
        HostFileClose(f);
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (SetUp(), true);
    (void)ready;
    // One path per line, at most 16 lines of 200 bytes.
    std::string text((const char*)data, size);
    size_t start = 0;
    for (int lines = 0; lines < 16 && start <= text.size(); ++lines) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string path = text.substr(start, end - start < 200 ? end - start : 200);
        path.erase(std::find(path.begin(), path.end(), '\0'), path.end());
        Use(path);
        start = end + 1;
    }
    // Whatever was written stayed below the write root: the files outside are as they were.
    for (const fs::path& p : {gDir / "SECRET.TXT", gDir / "out" / "A.TXT"})
        if (Slurp(p).find('w') != std::string::npos) abort();
    for (const auto& e : fs::directory_iterator(gDir))
        if (e.path().filename() != "SECRET.TXT" && e.path().filename() != "out" && e.path().filename() != "disc" &&
            e.path().filename() != "write")
            abort();
    for (const auto& e : fs::directory_iterator(gDir / "out"))
        if (e.path().filename() != "A.TXT") abort();
    return 0;
}
