// Random bytes as a symbol header (a C enum read word by word for message, animation and
// sound numbers), read from the disc into a table and looked up. Must never crash, hang
// or read past the file.
#include "Agents/ABC_ScriptManager.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Support/TestEngine.h"
#include "HostDisc.h"
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

class Runtime : public ABC_ScriptManager {
public:
    void InterpBoot() override {}
    void InterpStart() override {}
};

std::filesystem::path gDir;
Runtime* gRuntime = nullptr;

void RemoveDir()
{
    std::error_code ec;
    std::filesystem::remove_all(gDir, ec);
}

void SetUp()
{
    StartQuietEngine();
    gRuntime = new Runtime;
    gData.m_pScriptManager = gRuntime;
    gDir = std::filesystem::temp_directory_path() / ("pommet_fuzz_enum_" + std::to_string(getpid()));
    std::filesystem::create_directories(gDir);
    std::atexit(RemoveDir);
    HostDiscSetRoot(gDir.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (SetUp(), true);
    (void)ready;
    std::ofstream(gDir / "ENUM.H", std::ios::binary | std::ios::trunc).write((const char*)data, (std::streamsize)size);
    HashTable_Z table(64);
    gRuntime->ReadEnumFromFile("Enum.h", "msg_", table);
    // Every number is a position in the enum: below the count.
    const s32 count = table.GetNb();
    for (const char* name : {"", "A", "MSG_NONE", "{", "}", "*/"}) {
        const s32 n = ABC_ScriptManager::GetSymbol(table, name);
        if (n < -1 || n >= count) abort();
    }
    return 0;
}
