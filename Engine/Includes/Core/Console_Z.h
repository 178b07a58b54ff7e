// Console_Z: the engine's single text-output channel and the home of its command
// language. One console lives in gData.m_pConsole for the whole run; RVLConsole_Z
// prints every message through OSReport. Not a BaseObject_Z: plain new/delete.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

typedef char (*ConsoleCommand_Z)();

enum : u32 {
    CONSOLE_FLAG_WINDOW = 1,
    CONSOLE_FLAG_WAIT   = 2,
    CONSOLE_FLAG_ABORT  = 4,
};

struct ConsoleCommandRec_Z;

class Console_Z : public HeapObject_Z {
public:
    static constexpr int MAX_ARGS = 16;

                    Console_Z();
    virtual         ~Console_Z();
    virtual bool    InitConsole();
    virtual void    CloseConsole();
    virtual void    EnableFolder(u32 mask);
    virtual void    DisableFolder(u32 mask);
    virtual void    EnableFlag(u32 mask);
    virtual void    DisableFlag(u32 mask);
    virtual void    Update(f32 dt);
    virtual void    Flush();
    virtual void    DisplayStatus(u32 channel, const char* text);
    virtual void    Message(const char* format, ...);
    virtual void    MessageBold(const char* format, ...);
    virtual void    FatalMessage(const char* format, ...);

    void            Init();
    void            Reset();
    void            MessageStatus(u32 channel, const char* format, ...);

    // Registers a command; see the command table.
    void            AddCommand(const char* name, ConsoleCommand_Z handler, const char* help);
    // Runs one command line; returns 0 on an empty line.
    bool            InterpCommand(const char* line);

    // Argument area of the running command (token 0 is the command word).
    s32             GetNbArg() const            { return m_nArgCount; }
    const char*     GetArgText(int i) const     { return m_pArgTexts[i]; }
    bool            IsArgNumber(int i) const    { return m_bArgIsNumber[i] != 0; }
    f32             GetArgValue(int i) const    { return m_fArgValues[i]; }
    u32             GetFlags() const            { return m_nFlags; }

    bool            OutputOn() const;           // false while the option or debug word silences it

    char*           m_pTextBuffer = nullptr;
    ConsoleCommandRec_Z* m_pCommandList = nullptr;
    s32             m_nArgCount = 0;
    const char*     m_pArgTexts[MAX_ARGS] = {};
    u8              m_bArgIsNumber[MAX_ARGS] = {};
    f32             m_fArgValues[MAX_ARGS] = {};
    u32             m_nFolderMask = 2;
    u32             m_nFlags = 1;
};

class RVLConsole_Z : public Console_Z {
public:
    bool            InitConsole() override;
    void            Flush() override;
    void            FatalMessage(const char* format, ...) override;
};
