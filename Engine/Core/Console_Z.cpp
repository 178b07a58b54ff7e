#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Os.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <cstring>

static constexpr u32 TEXT_BUFFER_SIZE = 24576;

struct ConsoleCommandRec_Z : HeapObject_Z {
    char                 name[64];
    char                 help[128];
    ConsoleCommand_Z     handler;
    ConsoleCommandRec_Z* next;
};

Console_Z::Console_Z() = default;
Console_Z::~Console_Z() { Reset(); }
bool Console_Z::InitConsole() { return false; }
void Console_Z::CloseConsole() {}
void Console_Z::EnableFolder(u32 mask) { m_nFolderMask |= mask; }
void Console_Z::DisableFolder(u32 mask) { m_nFolderMask &= ~mask; }
void Console_Z::EnableFlag(u32 mask) { m_nFlags |= mask; }
void Console_Z::DisableFlag(u32 mask) { m_nFlags &= ~mask; }
void Console_Z::Update(f32) {}
void Console_Z::Flush() {}
void Console_Z::DisplayStatus(u32, const char*) {}

bool Console_Z::OutputOn() const
{
    return !(gData.m_nFlags & FLAG_CONSOLE_OFF) && !(gData.m_nDebugFlags & DEBUG_CONSOLE_OFF);
}

void Console_Z::Init()
{
    m_pTextBuffer = (char*)AllocL_Z(TEXT_BUFFER_SIZE, "Anonymous New");
    if (m_pTextBuffer) memset(m_pTextBuffer, 0, TEXT_BUFFER_SIZE);
}

void Console_Z::Reset()
{
    while (m_pCommandList) {
        ConsoleCommandRec_Z* next = m_pCommandList->next;
        delete m_pCommandList;
        m_pCommandList = next;
    }
    if (m_pTextBuffer) Free_Z(m_pTextBuffer);
    m_pTextBuffer = nullptr;
}

static void Append(char* buffer, const char* text)
{
    size_t used = strlen(buffer);
    snprintf(buffer + used, TEXT_BUFFER_SIZE - used, "%s\r\n", text);
}

void Console_Z::Message(const char* format, ...)
{
    if (!m_pTextBuffer || !OutputOn()) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Append(m_pTextBuffer, text);
    Flush();
}

void Console_Z::MessageBold(const char* format, ...)
{
    if (!m_pTextBuffer || !OutputOn()) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Append(m_pTextBuffer, text);
    Flush();
}

void Console_Z::FatalMessage(const char* format, ...)
{
    if (!m_pTextBuffer || !OutputOn()) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    char line[1100];
    snprintf(line, sizeof(line), "FATAL ERROR!!!%s", text);
    Append(m_pTextBuffer, line);
    Flush();
}

void Console_Z::MessageStatus(u32 channel, const char* format, ...)
{
    if (!OutputOn()) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    DisplayStatus(channel, text);
}

void Console_Z::AddCommand(const char* name, ConsoleCommand_Z handler, const char* help)
{
    ConsoleCommandRec_Z* rec = new ConsoleCommandRec_Z;
    if (!rec) return;
    snprintf(rec->name, sizeof(rec->name), "%s", name);
    snprintf(rec->help, sizeof(rec->help), "%s", help ? help : "");
    rec->handler = handler;
    rec->next = m_pCommandList;
    m_pCommandList = rec;
}

bool Console_Z::InterpCommand(const char* line)
{
    // Least form: whitespace tokens and plain numbers.
    if (!line || !*line) return false;
    char storage[128];
    snprintf(storage, sizeof(storage), "%s", line);
    m_nArgCount = 0;
    for (char* tok = strtok(storage, " \t"); tok && m_nArgCount < MAX_ARGS; tok = strtok(nullptr, " \t")) {
        m_pArgTexts[m_nArgCount] = tok;
        char* end = nullptr;
        f32 v = strtof(tok, &end);
        m_bArgIsNumber[m_nArgCount] = (end && *end == 0);
        m_fArgValues[m_nArgCount] = m_bArgIsNumber[m_nArgCount] ? v : 0.0f;
        ++m_nArgCount;
    }
    if (m_nArgCount == 0) return false;
    for (ConsoleCommandRec_Z* rec = m_pCommandList; rec; rec = rec->next) {
        if (strcasecmp(rec->name, m_pArgTexts[0]) == 0) {
            if (!rec->handler()) Message("\t%s", rec->help);
            return true;
        }
    }
    Message("%s : Unknown command...", m_pArgTexts[0]);
    return true;
}

bool RVLConsole_Z::InitConsole()
{
    EnableFlag(CONSOLE_FLAG_WINDOW);
    return true;
}

void RVLConsole_Z::Flush()
{
    if (!m_pTextBuffer) return;
    size_t n = strlen(m_pTextBuffer);
    if (n == 0) return;
    if (n >= 2) { m_pTextBuffer[n - 2] = '\n'; m_pTextBuffer[n - 1] = 0; }
    OSReport("%s", m_pTextBuffer);
    memset(m_pTextBuffer, 0, TEXT_BUFFER_SIZE);
}

void RVLConsole_Z::FatalMessage(const char*, ...) {}
