// Gives one test a fresh console (the base class: it keeps every line in its buffer)
// as gData's, with output on and empty global paths; puts gData back afterwards.
#pragma once
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include <cstring>
#include <string>

class ConsoleScope {
public:
    ConsoleScope()
    {
        savedConsole_ = gData.m_pConsole;
        savedFlags_ = gData.m_nFlags;
        savedDebug_ = gData.m_nDebugFlags;
        for (int i = 0; i < 5; ++i) {
            memcpy(savedPaths_[i], Path(i), 128);
            Path(i)[0] = 0;
        }
        gData.m_nFlags = 0;
        gData.m_nDebugFlags = 0;
        console.Init();
        gData.m_pConsole = &console;
    }
    ~ConsoleScope()
    {
        gData.m_pConsole = savedConsole_;
        gData.m_nFlags = savedFlags_;
        gData.m_nDebugFlags = savedDebug_;
        for (int i = 0; i < 5; ++i) memcpy(Path(i), savedPaths_[i], 128);
    }
    std::string Text() const { return console.m_pTextBuffer ? console.m_pTextBuffer : ""; }
    bool Said(const std::string& part) const { return Text().find(part) != std::string::npos; }

    Console_Z console;

private:
    static char* Path(int i)
    {
        char* paths[] = {gData.m_szDBPath, gData.m_szDFPath, gData.m_szMainDBPath, gData.m_szDBPathAlias,
                         gData.m_szBFPath};
        return paths[i];
    }
    Console_Z* savedConsole_ = nullptr;
    u32 savedFlags_ = 0, savedDebug_ = 0;
    char savedPaths_[5][128] = {};
};
