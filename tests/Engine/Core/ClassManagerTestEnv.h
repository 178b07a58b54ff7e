// Test set-up shared by the handle, registry and resource suites: a console that keeps
// its messages and a class manager in gData with the engine's class table. Everything
// is put back and every object collected when it goes.
#pragma once
#include "Core/ClassManager_Z.h"
#include "Core/GameHooks_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

class CaptureConsole : public RVLConsole_Z {
public:
    void Message(const char* format, ...) override
    {
        char text[1024];
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        m_Lines.push_back(text);
    }
    bool Saw(const std::string& part) const
    {
        for (const std::string& line : m_Lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> m_Lines;
};

class ClassManagerTestEnv {
public:
    explicit ClassManagerTestEnv(bool registerEngineClasses = true)
        : m_pPreviousConsole(gData.m_pConsole)
    {
        SetGameHooks(nullptr);   // the engine alone, no game
        InitNameZTable();
        gData.m_pConsole = &m_Console;
        gData.m_pClassManager = new ClassManager_Z;
        if (registerEngineClasses) RegisterClasses();
    }
    ~ClassManagerTestEnv()
    {
        for (int r = 0; r < HANDLE_ROOT_COUNT; ++r) HandleManager_Z::SetRootMarker(HandleRoot_Z(r), nullptr);
        HandleManager_Z::SetCleanAllDatas(nullptr);
        gData.m_pClassManager->CheckHandles();      // nothing is a root any more: everything goes
        delete gData.m_pClassManager;
        gData.m_pClassManager = nullptr;
        gData.m_pConsole = m_pPreviousConsole;
    }
    ClassManager_Z& Manager() { return *gData.m_pClassManager; }

    CaptureConsole m_Console;

private:
    Console_Z* m_pPreviousConsole;
};
