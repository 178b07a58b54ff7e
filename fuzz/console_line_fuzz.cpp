// Random command lines, one per input line, through the console: the tokeniser, the
// preprocessor, ';' pieces, the history and the path and language commands.
#include "Core/Console_Z.h"
#include "Core/File_Z.h"
#include "Core/LanguageManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Support/TestConsoles.h"
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

char ReadArgs()
{
    Console_Z* c = gData.m_pConsole;
    size_t total = 0;
    for (int i = -1; i <= c->GetNbArg(); ++i) total += strlen(c->GetArgText(i)) + (c->IsArgNumber(i) ? 1 : 0);
    return total % 2 ? 1 : 0;
}

char Nested()
{
    // Runs its first argument as a command of its own, once.
    static int depth = 0;
    if (depth > 2 || gData.m_pConsole->GetNbArg() < 2) return 0;
    std::string inner = gData.m_pConsole->GetArgText(1);
    ++depth;
    gData.m_pConsole->InterpCommand(inner.c_str());
    --depth;
    return 1;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ConsoleScope<> scope;   // a console that keeps its lines: the buffer trimming runs too
    Console_Z& console = scope.console;
    LanguageManager_Z languages;
    gData.m_pLanguageManager = &languages;

    // The console, path and language commands, as RegisterGlobalCommands registers them.
    console.AddCommand("CLeaR", CmdClear, "No Comment");
    console.AddCommand("Help", CmdHelp, "No Comment");
    console.AddCommand("SetDBPath", CmdSetDBPath, "No Comment");
    console.AddCommand("SetDFPath", CmdSetDFPath, "No Comment");
    console.AddCommand("SetMainDBPath", CmdSetMainDBPath, "No Comment");
    console.AddCommand("SetDBPathAlias", CmdSetDBPathAlias, "No Comment");
    console.AddCommand("SetBFPath", CmdSetBFPath, " [Target] [Source]");
    console.AddCommand("InitConsoleLanguage", CmdInitConsoleLanguage, "No Comment");
    console.AddCommand("SetLanguageAndVoicePath", CmdSetLanguageAndVoicePath, "No Comment");
    console.AddCommand("SetCurrentLanguage", CmdSetCurrentLanguage, "No Comment");
    console.AddCommand("ReadArgs", ReadArgs, "No Comment");
    console.AddCommand("Nested", Nested, "No Comment");

    std::string line;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            console.NewCommand(line.c_str());
            line.clear();
        } else {
            line += (char)data[i];
        }
    }
    // The paths the commands left behind.
    char sys[File_Z::PATH_SIZE], db[File_Z::PATH_SIZE];
    PathKDBToSys("DB:>HUD>MENU", sys);
    PathSysToDB(sys, db);
    languages.LocalizeFileName("DB:>SOUND>VOICE>HELLO", db);

    gData.m_pLanguageManager = nullptr;
    return 0;
}
