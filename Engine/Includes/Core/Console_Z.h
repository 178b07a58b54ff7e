// Console_Z: the engine's single text-output channel and the home of its command
// language. One console lives in gData.m_pConsole for the whole run; RVLConsole_Z
// prints every message through OSReport. Not a BaseObject_Z: plain new/delete.
// Allocates its 24,576-byte text buffer in Init (MEM2 heap) and one record per
// registered command; every other limit is a fixed array inside the object.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"
#include <cstdarg>

// A command handler reads its arguments from the console and returns nonzero when done,
// 0 to have its help text printed.
typedef char (*ConsoleCommand_Z)();

enum : u32 {
    CONSOLE_FLAG_WINDOW = 1,
    CONSOLE_FLAG_WAIT   = 2,   // the script interpreter reads no line while set
    CONSOLE_FLAG_ABORT  = 4,
};

struct ConsoleCommandRec_Z;
class ConsoleInterp_Z;

// One span of text written by MessageBold, inside the text buffer.
struct ConsoleLine {
    char*           start;
    u32             length;          // characters of the message, without the line end
};

class Console_Z : public HeapObject_Z {
public:
    static constexpr int MAX_ARGS        = 16;
    static constexpr u32 TEXT_BUFFER_SIZE = 24576;
    static constexpr int MESSAGE_SIZE    = 1024;   // a formatted message, terminator included
    static constexpr int NAME_SIZE       = 64;     // command names
    static constexpr int HELP_SIZE       = 128;
    static constexpr int ALIAS_SIZE      = 16;
    static constexpr int LINE_SIZE       = 128;    // tokens, command pieces, history lines
    static constexpr int HISTORY_SIZE    = 16;
    static constexpr int MAX_SYMBOLS     = 16;
    static constexpr int SYMBOL_SIZE     = 32;
    static constexpr int MAX_CONDITIONS  = 8;
    static constexpr int MAX_BOLD_SPANS  = 1024;   // the oldest span goes when full

                    Console_Z();
    virtual         ~Console_Z();
    virtual bool    InitConsole();                 // base: 0 (the program then ends)
    virtual void    CloseConsole();
    virtual void    EnableFolder(u32 mask);
    virtual void    DisableFolder(u32 mask);
    virtual void    EnableFlag(u32 mask);
    virtual void    DisableFlag(u32 mask);
    virtual void    Update(f32 dt);                // nothing: scripts run in their interpreter
    virtual void    Flush();                       // base: nothing, the buffer keeps its lines
    virtual void    DisplayStatus(u32 channel, const char* text);
    virtual void    Message(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void    MessageBold(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void    FatalMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));

    void            Init();                        // allocates the text buffer
    void            Reset();                       // deletes the commands and the text buffer
    void            MessageStatus(u32 channel, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void            AddString(const char* text);   // drops the oldest lines until text fits
    void            DoClear();

    // Registers a command; its alias is the name's capitals and digits (at most 15).
    // A name of 64 characters or more, or an alias already taken, is not registered.
    void            AddCommand(const char* name, ConsoleCommand_Z handler, const char* help);
    // Runs the command named word (full name or alias, any case) with the current
    // arguments; 0 for an unknown word.
    bool            LaunchCommand(const char* word);
    // One command: tokens, preprocessor directives, echo "> %s", launch. 0 on an empty
    // line. No ';' splitting and no history.
    bool            InterpCommand(const char* command);
    bool            InterpCommandLine(const char* line);   // split at ';'
    bool            NewCommand(const char* line);          // history, then InterpCommandLine
    static bool     InterpFloat(const char* token, f32& value);
    void            DisplayHelp();
    // Runs a script (".tsc", else ".csc") through the interpreter, made on first use.
    void            InterpFile(const char* path);
    void            MarkHandles();                 // the interpreter: the collector keeps it

    // Argument area of the running command (token 0 is the command word). The texts are
    // valid only while the command's handler runs.
    s32             GetNbArg() const            { return m_nArgCount; }
    const char*     GetArgText(int i) const     { return InArgs(i) && m_pArgTexts[i] ? m_pArgTexts[i] : ""; }
    bool            IsArgNumber(int i) const    { return InArgs(i) && m_bArgIsNumber[i] != 0; }
    f32             GetArgValue(int i) const    { return InArgs(i) ? m_fArgValues[i] : 0.0f; }
    s32             GetArgInt(int i) const;     // the value truncated, held within the s32 range
    u32             GetFlags() const            { return m_nFlags; }

    bool            OutputOn() const;           // false while the option or debug word silences it

    s32             GetNbBoldSpans() const      { return m_nBoldSpans; }
    const ConsoleLine& GetBoldSpan(int i) const { return m_BoldSpans[i]; }
    s32             GetNbHistory() const        { return m_nHistoryCount; }
    const char*     GetHistory(int i) const     { return i >= 0 && i < m_nHistoryCount ? m_szHistory[i] : ""; }
    s32             GetConditionDepth() const   { return m_nConditionDepth + m_nConditionOverflow; }

    char*           m_pTextBuffer = nullptr;
    ConsoleLine     m_BoldSpans[MAX_BOLD_SPANS];
    s32             m_nBoldSpans = 0;
    ConsoleCommandRec_Z* m_pCommandList = nullptr;
    s32             m_nHistoryCursor = -1;
    s32             m_nHistoryCount = 0;
    char            m_szHistory[HISTORY_SIZE][LINE_SIZE] = {};
    s32             m_nArgCount = 0;
    const char*     m_pArgTexts[MAX_ARGS] = {};
    u8              m_bArgIsNumber[MAX_ARGS] = {};
    f32             m_fArgValues[MAX_ARGS] = {};
    s32             m_nSymbolCount = 0;
    char            m_szSymbols[MAX_SYMBOLS][SYMBOL_SIZE] = {};
    s32             m_nConditionDepth = 0;
    u8              m_Conditions[MAX_CONDITIONS] = {};
    s32             m_nConditionOverflow = 0;      // levels opened past the 8th; they skip
    u32             m_nFolderMask = 2;
    u32             m_nFlags = 1;
    ConsoleInterp_Z* m_pInterp = nullptr;          // the script interpreter, made by its first script

protected:
    enum class Kind { Plain, Bold, Fatal };
    // Formats and stores one message (steps 2 to 5 of the message operations).
    void            OutputMessage(Kind kind, const char* format, va_list args);

private:
    bool            InArgs(int i) const         { return i >= 0 && i < MAX_ARGS; }
    bool            Preprocess(bool& handled);
    bool            FindSymbol(const char* name, int* index) const;
    bool            Skipping() const;
    void            ShiftArgsDown();
    void            RemoveBoldSpan(int i);
};

class RVLConsole_Z : public Console_Z {
public:
    bool            InitConsole() override;
    void            Flush() override;
    void            Message(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void            MessageBold(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void            FatalMessage(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    // NOTE: the console shows no status line; with output on (the host's --console) a status
    // text is reported as "Status N : text" when it differs from the channel's last one, so
    // the channels can be read from the host's report.
    void            DisplayStatus(u32 channel, const char* text) override;

    static constexpr u32 NB_STATUS_CHANNELS = 32;
    static constexpr int STATUS_TEXT_SIZE = 128;

private:
    void            LockedMessage(Kind kind, const char* format, va_list args);

    char            m_szStatus[NB_STATUS_CHANNELS][STATUS_TEXT_SIZE] = {};
};

// Console commands of the console itself ("CLeaR", "Help"), registered by RegisterGlobalCommands.
char CmdClear();
char CmdHelp();

// A message on gData's console, when there is one (code that may run before the console
// exists, or in tests without one); the bold form for what must stand out.
void ConsoleReport(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ConsoleReportBold(const char* format, ...) __attribute__((format(printf, 1, 2)));
