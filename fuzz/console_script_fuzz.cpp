// A script of random bytes run through the console's script interpreter, as ".tsc" or as
// ".csc": line reading, unscrambling, comments, nesting, pauses and aborts. Input: a mode
// byte (bit 0: the file is the ".csc" form; bit 1: scrambled scripts only), the key byte,
// then the file's bytes.
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/ConsoleInterp_Z.h"
#include "Core/RVLGlobals.h"
#include "HostDisc.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

void RegisterGameClasses();

namespace {

std::filesystem::path gDir;

void RemoveDir()
{
    std::error_code ec;
    std::filesystem::remove_all(gDir, ec);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    if (gDir.empty()) {
        gDir = std::filesystem::temp_directory_path() / ("pommet_fuzz_script_" + std::to_string(getpid()));
        std::filesystem::create_directories(gDir);
        std::atexit(RemoveDir);
        // The engine calls the game's hook; naming it here pulls it in from the game library.
        void (*volatile gameHook)() = &RegisterGameClasses;
        (void)gameHook;
        InitNameZTable();
    }
    HostDiscSetRoot(gDir.c_str());
    const bool csc = data[0] & 1;
    RemoveDir();
    std::filesystem::create_directories(gDir);
    std::ofstream(gDir / (csc ? "FUZZ.csc" : "FUZZ.tsc"), std::ios::binary)
        .write((const char*)data + 2, (std::streamsize)(size - 2));

    Console_Z console;
    console.Init();
    gData.m_pConsole = &console;
    gData.m_nFlags = (data[0] & 2) ? u32(FLAG_SCRAMBLED_SCRIPTS) : 0u;
    gData.m_nDebugFlags = 0;
    gData.m_pszDataKey = data[1];
    gData.m_pClassManager = new ClassManager_Z;
    RegisterClasses();
    console.AddCommand("SouRCe", CmdSource, "No Comment");
    console.AddCommand("Pause", CmdPause, "No Comment");

    console.InterpFile("FUZZ.tsc");
    for (int i = 0; i < 16 && console.m_pInterp && console.m_pInterp->GetNbScripts() > 0; ++i) {
        console.DisableFlag(CONSOLE_FLAG_WAIT);
        if (i == 12) console.EnableFlag(CONSOLE_FLAG_ABORT);
        console.m_pInterp->Update(1.0f / 60.0f);
    }

    // Nothing marks the interpreter any more: the collector takes it with its scripts.
    gData.m_pConsole = nullptr;
    for (int r = 0; r < HANDLE_ROOT_COUNT; ++r) HandleManager_Z::SetRootMarker(HandleRoot_Z(r), nullptr);
    gData.m_pClassManager->CheckHandles();
    delete gData.m_pClassManager;
    gData.m_pClassManager = nullptr;
    gData.m_nFlags = 0;
    gData.m_pszDataKey = 0;
    return 0;
}
