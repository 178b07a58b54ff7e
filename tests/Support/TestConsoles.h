// The consoles of tests, fuzz targets and benchmarks: one that drops every message, one that
// keeps every message as a line, and a scope that makes a fresh console gData's for a while.
#pragma once
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include <cstring>
#include <string>
#include <vector>

// Drops every message (plain, bold and fatal); the commands still run.
class QuietConsole : public RVLConsole_Z {
public:
    void Message(const char*, ...) override {}
    void MessageBold(const char*, ...) override {}
    void FatalMessage(const char*, ...) override {}
};

// Keeps every message (plain, bold and fatal) as one line, whatever the output switches say.
class CaptureConsole : public RVLConsole_Z {
public:
    void Message(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void MessageBold(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void FatalMessage(const char* format, ...) override __attribute__((format(printf, 2, 3)));

    std::string Text() const;   // every line, each ended by '\n'
    void Clear() { m_Lines.clear(); }

    std::vector<std::string> m_Lines;

private:
    void Keep(const char* format, va_list args);
};

// What a console kept: a capturing console's lines, or any other console's text buffer.
std::string KeptText(const CaptureConsole& console);
std::string KeptText(const Console_Z& console);

// Makes a fresh console of type C (initialised) gData's for one scope, with console output on
// (the option and debug words cleared) and the global paths empty; puts the previous console,
// words and paths back afterwards.
template <class C = Console_Z> class ConsoleScope {
public:
    ConsoleScope()
    {
        m_pSavedConsole = gData.m_pConsole;
        m_nSavedFlags = gData.m_nFlags;
        m_nSavedDebug = gData.m_nDebugFlags;
        for (int i = 0; i < PATH_COUNT; ++i) {
            memcpy(m_SavedPaths[i], Path(i), PATH_SIZE);
            Path(i)[0] = 0;
        }
        gData.m_nFlags = 0;
        gData.m_nDebugFlags = 0;
        console.Init();
        gData.m_pConsole = &console;
    }
    ~ConsoleScope()
    {
        gData.m_pConsole = m_pSavedConsole;
        gData.m_nFlags = m_nSavedFlags;
        gData.m_nDebugFlags = m_nSavedDebug;
        for (int i = 0; i < PATH_COUNT; ++i) memcpy(Path(i), m_SavedPaths[i], PATH_SIZE);
    }
    ConsoleScope(const ConsoleScope&) = delete;
    ConsoleScope& operator=(const ConsoleScope&) = delete;

    std::string Text() const { return KeptText(console); }
    bool Said(const std::string& part) const { return Text().find(part) != std::string::npos; }
    int TimesSaid(const std::string& part) const
    {
        const std::string text = Text();
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    C console;

private:
    static constexpr int PATH_COUNT = 5;
    static constexpr int PATH_SIZE = sizeof(gData.m_szDBPath);
    static_assert(sizeof(gData.m_szDFPath) == PATH_SIZE && sizeof(gData.m_szMainDBPath) == PATH_SIZE &&
                  sizeof(gData.m_szDBPathAlias) == PATH_SIZE && sizeof(gData.m_szBFPath) == PATH_SIZE);
    static char* Path(int i)
    {
        char* paths[PATH_COUNT] = {gData.m_szDBPath, gData.m_szDFPath, gData.m_szMainDBPath, gData.m_szDBPathAlias,
                                   gData.m_szBFPath};
        return paths[i];
    }
    Console_Z* m_pSavedConsole = nullptr;
    u32 m_nSavedFlags = 0, m_nSavedDebug = 0;
    char m_SavedPaths[PATH_COUNT][PATH_SIZE] = {};
};
