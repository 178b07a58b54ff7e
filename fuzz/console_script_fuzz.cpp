// A script of random bytes run through the console's script interpreter, as ".tsc" or as
// ".csc": line reading, unscrambling, comments, nesting, pauses and aborts. Input: a mode
// byte (bit 0: the file is the ".csc" form; bit 1: scrambled scripts only), the key byte,
// then the file's bytes.
#include "Core/Console_Z.h"
#include "Core/ConsoleInterp_Z.h"
#include "Core/RVLGlobals.h"
#include "HostDisc.h"
#include "Support/TestEngine.h"
#include "FuzzScratch.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const std::filesystem::path& dir = FuzzScratchFresh("script");
    HostDiscSetRoot(dir.c_str());
    const bool csc = data[0] & 1;
    std::ofstream(dir / (csc ? "FUZZ.csc" : "FUZZ.tsc"), std::ios::binary)
        .write((const char*)data + 2, (std::streamsize)(size - 2));

    // A console that keeps its lines: the buffer trimming runs too. Nothing marks the
    // interpreter once the engine goes: the collector takes it with its scripts.
    TestEngine<Console_Z> engine;
    Console_Z& console = engine.console;
    gData.m_nFlags = (data[0] & 2) ? u32(FLAG_SCRAMBLED_SCRIPTS) : 0u;
    gData.m_pszDataKey = data[1];
    console.AddCommand("SouRCe", CmdSource, "No Comment");
    console.AddCommand("Pause", CmdPause, "No Comment");

    console.InterpFile("FUZZ.tsc");
    for (int i = 0; i < 16 && console.m_pInterp && console.m_pInterp->GetNbScripts() > 0; ++i) {
        console.DisableFlag(CONSOLE_FLAG_WAIT);
        if (i == 12) console.EnableFlag(CONSOLE_FLAG_ABORT);
        console.m_pInterp->Update(1.0f / 60.0f);
    }
    gData.m_pszDataKey = 0;
    return 0;
}
