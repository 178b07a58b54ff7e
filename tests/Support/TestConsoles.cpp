/*
 * Backs the capturing console. Each of its three message entries formats through Keep into one
 * kept line, Text joins the lines, and KeptText reads either those lines or a plain console's
 * buffer.
 */
#include "Support/TestConsoles.h"
#include <cstdarg>
#include <cstdio>

void CaptureConsole::Message(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Keep(format, args);
    va_end(args);
}

void CaptureConsole::MessageBold(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Keep(format, args);
    va_end(args);
}

void CaptureConsole::FatalMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Keep(format, args);
    va_end(args);
}

void CaptureConsole::Keep(const char* format, va_list args)
{
    char line[2048];
    // vsnprintf cuts a longer message to 2047 characters plus its terminator.
    vsnprintf(line, sizeof(line), format, args);
    m_Lines.push_back(line);
}

std::string CaptureConsole::Text() const
{
    std::string text;
    for (const std::string& line : m_Lines) text += line + '\n';
    return text;
}

std::string KeptText(const CaptureConsole& console) { return console.Text(); }

std::string KeptText(const Console_Z& console) { return console.m_pTextBuffer ? console.m_pTextBuffer : ""; }
