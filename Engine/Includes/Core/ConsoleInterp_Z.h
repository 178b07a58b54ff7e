// ConsoleInterp_Z: the console script interpreter, a manipulator of the default update
// group. Scripts are text files of console commands, ".tsc", or ".csc" with every byte
// XORed with the data key's low byte; one command per line, lines ending with CR, LF or
// CR LF; a line whose first or second character is '/' is a comment, and lines beginning
// with "/*" and "*/" open and close block comments. A script may run scripts ("SouRCe"),
// at most 8 open at once and never one already open (same disc file); "Pause" (the console wait flag) stops reading until the flag is
// cleared, and the innermost script goes on first.
// One interpreter per console: made by its first script (Console_Z::InterpFile) through
// the class registry, kept by an extra reference and by the console's MarkHandles.
// Each open script is loaded whole (MEM2 heap); the stack of files is in the main heap.
#pragma once
#include "Core/Manipulator_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/File_Z.h"

HANDLE_CLASS_Z(ConsoleInterp_Z)

// One open script: the whole file with its read cursor, and whether it is scrambled.
struct SScriptFile {
    File_Z          m_File;
    u8              m_bScrambled = 0;
    u8              m_bRerunSaid = 0;   // a run of it from inside was refused and said
};

class ConsoleInterp_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(ConsoleInterp_Z, Manipulator_Z)
public:
    static constexpr int LINE_SIZE   = 128;        // lines of at most 127 characters
    static constexpr int MAX_SCRIPTS = 8;          // scripts open at once (nested)

                    ConsoleInterp_Z();
                    ~ConsoleInterp_Z() override;   // closes every open script
    void            Load(void** ppData) override;
    // Reads lines of the innermost script and runs them until it ends or a command sets
    // the wait flag; the script around it goes on at the next update.
    void            Update(f32 dt) override;
    // Opens path (or its ".csc" form) and runs it at once. False, with a console message,
    // when neither form opens or too many scripts are open.
    bool            Start(const char* path);

    s32             GetNbScripts() const            { return m_Files.GetSize(); }
    s32             GetLinesRead() const            { return m_nLinesRead; }

private:
    void            EndScript(int index);
    void            MakeScrambledDelimiter();

    DynArray_Z<SScriptFile, 8> m_Files;            // innermost last
    s32             m_nCurrent = -1;
    s32             m_nLinesRead = 0;
    char            m_szScrambledDelimiter[3] = {}; // LF and CR XORed with the key
};

// Console commands "SouRCe" (runs the script named by argument 1) and "Pause" (sets the
// console wait flag).
char CmdSource();
char CmdPause();
