// Test helper: a console that keeps every message, installed in gData for the scope of a
// test and replaced by the previous console afterwards.
#pragma once
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include <cstdarg>
#include <cstdio>
#include <string>

class ConsoleCapture : public RVLConsole_Z {
public:
    ConsoleCapture() : m_pPrevious(gData.m_pConsole) { gData.m_pConsole = this; }
    ~ConsoleCapture() override { gData.m_pConsole = m_pPrevious; }

    void Message(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        Keep(format, args);
        va_end(args);
    }
    void MessageBold(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        Keep(format, args);
        va_end(args);
    }
    void FatalMessage(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        Keep(format, args);
        va_end(args);
    }

    std::string m_Text;

private:
    void Keep(const char* format, va_list args)
    {
        char line[2048];
        vsnprintf(line, sizeof(line), format, args);
        m_Text += line;
        m_Text += '\n';
    }

    Console_Z* m_pPrevious;
};
