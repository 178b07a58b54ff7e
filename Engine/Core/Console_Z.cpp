/*
 * Keeps console text in one fixed buffer, with bold spans pointing into it, and turns command
 * lines into calls to registered handlers. Each message is formatted, room is made by dropping the
 * oldest lines, and then it is appended with "\r\n". A line is split on ';', each piece is split
 * into words in a per-call argument area with number values, and "#set", "#if" and the like are
 * handled before the first word is looked up by name or alias. Scripts run through an interpreter
 * object created on the first InterpFile. RVLConsole_Z prints the buffer through OSReport and
 * takes a lock while it writes messages. Output needs Init first: with no text buffer, every
 * message is dropped.
 */
#include "Core/Console_Z.h"
#include "Core/String_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/ConsoleInterp_Z.h"
#include "Core/RVLGlobals.h"
#include "Os.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The list head is the latest registration; next goes toward older records and previous toward
// newer ones.
struct ConsoleCommandRec_Z : HeapObject_Z {
    char                 name[Console_Z::NAME_SIZE];
    char                 help[Console_Z::HELP_SIZE];
    char                 alias[Console_Z::ALIAS_SIZE];
    ConsoleCommand_Z     handler;
    ConsoleCommandRec_Z* next;       // registered before this one
    ConsoleCommandRec_Z* previous;   // registered after this one
};

namespace {

// Its sizeof counts the terminator, which the fatal buffer's size relies on.
const char FATAL_PREFIX[] = "FATAL ERROR!!!";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Copies src into dst of dstSize bytes; false when it had to be cut.
bool CopyCut(char* dst, size_t dstSize, const char* src)
{
    // dstSize must be at least 1. With dstSize 4, "hello" gives "hel" and false.
    size_t n = strlen(src);
    bool fits = n < dstSize;
    if (!fits) n = dstSize - 1;
    memcpy(dst, src, n);
    dst[n] = 0;
    return fits;
}

}

// ---------------------------------------------------------------------------------
// Console core and output

Console_Z::Console_Z() = default;

// Also resets, so a console that is never reset leaks nothing.
Console_Z::~Console_Z() { Reset(); }

// The base console has no window and does nothing on Update, Flush or DisplayStatus; RVLConsole_Z
// overrides some of these.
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
    // A second Init keeps the buffer and its text.
    if (m_pTextBuffer) return;
    m_pTextBuffer = (char*)AllocL_Z(TEXT_BUFFER_SIZE, "Anonymous New");
    if (m_pTextBuffer) memset(m_pTextBuffer, 0, TEXT_BUFFER_SIZE);
    else OSReport("Console_Z::Init : no memory for the text buffer\n");
}

void Console_Z::Reset()
{
    // The list owns every record: each is deleted here.
    while (m_pCommandList) {
        ConsoleCommandRec_Z* next = m_pCommandList->next;
        delete m_pCommandList;
        m_pCommandList = next;
    }
    if (m_pTextBuffer) Free_Z(m_pTextBuffer);
    m_pTextBuffer = nullptr;
    // The spans pointed into the freed buffer.
    m_nBoldSpans = 0;
    m_pInterp = nullptr;
}

void Console_Z::RemoveBoldSpan(int i)
{
    // i must be below m_nBoldSpans; the later spans move down by one.
    memmove(&m_BoldSpans[i], &m_BoldSpans[i + 1], (m_nBoldSpans - i - 1) * sizeof(ConsoleLine));
    --m_nBoldSpans;
}

void Console_Z::AddString(const char* text)
{
    if (!OutputOn() || !m_pTextBuffer) return;
    const size_t textLen = strlen(text);
    size_t used = strlen(m_pTextBuffer);
    // Only makes room; the text itself is appended by OutputMessage. Each pass drops everything up
    // to and including the first "\r\n": with "ab\r\ncd\r\n", cr is 2 and d is 4, so "ab\r\n"
    // goes. With no '\r' left, the whole text goes.
    while (textLen + used + 4 > TEXT_BUFFER_SIZE) {
        char* cr = strchr(m_pTextBuffer, '\r');
        size_t d = cr ? (size_t)(cr - m_pTextBuffer) + 2 : used;
        if (d > used) d = used;
        // The buffer is empty and still too small: the loop stops, and the later snprintf cuts the
        // line.
        if (d == 0) break;
        memmove(m_pTextBuffer, m_pTextBuffer + d, used - d + 1);
        used -= d;
        for (int i = 0; i < m_nBoldSpans;) {
            // A span that starts in the dropped part goes; the others move back by d.
            if ((size_t)(m_BoldSpans[i].start - m_pTextBuffer) < d) {
                RemoveBoldSpan(i);
            } else {
                m_BoldSpans[i].start -= d;
                ++i;
            }
        }
    }
}

void Console_Z::OutputMessage(Kind kind, const char* format, va_list args)
{
    char text[MESSAGE_SIZE];
    // vsnprintf returns the length it would have written, so n >= MESSAGE_SIZE means the text was
    // cut.
    int n = vsnprintf(text, sizeof(text), format, args);
    if (n < 0) text[0] = 0;

    // Sized for the prefix plus a full message, so the prefix never cuts the text.
    char fatal[sizeof(FATAL_PREFIX) + MESSAGE_SIZE];
    const char* line = text;
    if (kind == Kind::Fatal) {
        snprintf(fatal, sizeof(fatal), "%s%s", FATAL_PREFIX, text);
        line = fatal;
    }
    AddString(line);

    // Measured after AddString, since it may have moved the text.
    size_t used = strlen(m_pTextBuffer);
    if (kind == Kind::Bold) {
        // Full: the oldest span gives way, the text itself is kept.
        if (m_nBoldSpans == MAX_BOLD_SPANS) RemoveBoldSpan(0);
        // The span starts where snprintf is about to write the line.
        m_BoldSpans[m_nBoldSpans].start = m_pTextBuffer + used;
        m_BoldSpans[m_nBoldSpans].length = (u32)strlen(text);
        ++m_nBoldSpans;
    }
    snprintf(m_pTextBuffer + used, TEXT_BUFFER_SIZE - used, "%s\r\n", line);
    Flush();

    // The note is a short plain message of its own, so it is never cut in turn.
    if (n >= MESSAGE_SIZE) Message("(the message above was cut to %d characters)", MESSAGE_SIZE - 1);
}

void Console_Z::Message(const char* format, ...)
{
    if (!m_pTextBuffer || !OutputOn()) return;
    va_list args;
    va_start(args, format);
    OutputMessage(Kind::Plain, format, args);
    va_end(args);
}

void Console_Z::MessageBold(const char* format, ...)
{
    if (!m_pTextBuffer || !OutputOn()) return;
    va_list args;
    va_start(args, format);
    OutputMessage(Kind::Bold, format, args);
    va_end(args);
}

void Console_Z::FatalMessage(const char* format, ...)
{
    if (!m_pTextBuffer || !OutputOn()) return;
    va_list args;
    va_start(args, format);
    OutputMessage(Kind::Fatal, format, args);
    va_end(args);
}

void Console_Z::MessageStatus(u32 channel, const char* format, ...)
{
    // Unlike the other messages, a status needs no text buffer.
    if (!OutputOn()) return;
    char text[MESSAGE_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    DisplayStatus(channel, text);
}

void Console_Z::DoClear()
{
    if (!OutputOn()) return;
    if (m_pTextBuffer) memset(m_pTextBuffer, 0, TEXT_BUFFER_SIZE);
    m_nBoldSpans = 0;   // they pointed into the cleared text
    Flush();
}

// ---------------------------------------------------------------------------------
// Commands and command lines

void Console_Z::AddCommand(const char* name, ConsoleCommand_Z handler, const char* help)
{
    // A null name or handler is ignored without a message.
    if (!name || !handler) return;
    if (strlen(name) >= NAME_SIZE) {
        Message("AddCommand : %.63s... is longer than %d characters; not registered", name, NAME_SIZE - 1);
        return;
    }
    char alias[ALIAS_SIZE];
    int n = 0;
    // The alias is the name's capitals and digits: "SouRCe" gives "SRC".
    for (const char* c = name; *c && n < ALIAS_SIZE - 1; ++c)
        if ((*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')) alias[n++] = *c;
    alias[n] = 0;
    for (ConsoleCommandRec_Z* rec = m_pCommandList; rec; rec = rec->next)
        if (strcmp(rec->alias, alias) == 0) return;   // the later registration is dropped

    ConsoleCommandRec_Z* rec = new ConsoleCommandRec_Z;
    if (!rec) {
        Message("AddCommand : no memory for %s", name);
        return;
    }
    CopyCut(rec->name, sizeof(rec->name), name);
    if (!CopyCut(rec->help, sizeof(rec->help), help ? help : ""))
        Message("AddCommand : help of %s cut to %d characters", name, HELP_SIZE - 1);
    memcpy(rec->alias, alias, sizeof(alias));
    rec->handler = handler;
    // Pushed at the head, so lookup and help see the newest command first.
    rec->next = m_pCommandList;
    rec->previous = nullptr;
    if (m_pCommandList) m_pCommandList->previous = rec;
    m_pCommandList = rec;
}

bool Console_Z::LaunchCommand(const char* word)
{
    for (ConsoleCommandRec_Z* rec = m_pCommandList; rec; rec = rec->next) {
        // Case is ignored; the first match in list order runs.
        if (StrICmp(rec->name, word) == 0 || StrICmp(rec->alias, word) == 0) {
            // A handler that returns 0 gets its help shown.
            if (!rec->handler()) Message("\t%s", rec->help);
            return true;
        }
    }
    MessageBold("%s : Unknown command...", word);
    return false;
}

bool Console_Z::InterpFloat(const char* token, f32& value)
{
    // Accepts an optional '-', digits, at most one '.' and an optional trailing 'f': "-1.5f"
    // passes, and "1e3" and "1.2.3" are refused.
    size_t start = token[0] == '-' ? 1 : 0;
    size_t end = strlen(token);
    if (end > start && token[end - 1] == 'f') --end;
    int points = 0;
    for (size_t i = start; i < end; ++i) {
        if (token[i] == '.') {
            if (++points > 1) return false;
        } else if (token[i] < '0' || token[i] > '9') {
            return false;
        }
    }
    value = strtof(token, nullptr);
    return true;
}

s32 Console_Z::GetArgInt(int i) const
{
    // A token such as 400000000000000 would not convert: it is held at the limit.
    const f32 v = GetArgValue(i);
    // v != v is true only for NaN, which gives 0. The comparisons are negated so that NaN reaches
    // this test.
    if (!(v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;
    if (!(v < 2147483648.0f)) return INT32_MAX;
    return (s32)v;
}

void Console_Z::ShiftArgsDown()
{
    // Drops word 0 and clears the freed last slot.
    for (int i = 1; i < m_nArgCount; ++i) {
        m_pArgTexts[i - 1] = m_pArgTexts[i];
        m_bArgIsNumber[i - 1] = m_bArgIsNumber[i];
        m_fArgValues[i - 1] = m_fArgValues[i];
    }
    --m_nArgCount;
    m_pArgTexts[m_nArgCount] = nullptr;
    m_bArgIsNumber[m_nArgCount] = 0;
    m_fArgValues[m_nArgCount] = 0.0f;
}

bool Console_Z::FindSymbol(const char* name, int* index) const
{
    for (int i = 0; i < m_nSymbolCount; ++i) {
        if (StrICmp(m_szSymbols[i], name) == 0) {
            if (index) *index = i;
            return true;
        }
    }
    return false;
}

bool Console_Z::Skipping() const
{
    // Skipping while any overflow level is open or the innermost condition is 0.
    return m_nConditionOverflow > 0 || (m_nConditionDepth > 0 && m_Conditions[m_nConditionDepth - 1] == 0);
}

// Runs the directive in token 0, if any; handled tells whether it was one.
bool Console_Z::Preprocess(bool& handled)
{
    handled = true;
    const char* word = m_pArgTexts[0];
    const bool hasName = m_nArgCount >= 2;

    if (hasName && StrICmp(word, "#set") == 0) {
        const char* name = m_pArgTexts[1];
        // Setting a known symbol again changes nothing and succeeds.
        if (FindSymbol(name, nullptr)) return true;
        if (strlen(name) >= SYMBOL_SIZE) {
            MessageBold("#set %s : symbols have at most %d characters", name, SYMBOL_SIZE - 1);
            return false;
        }
        if (m_nSymbolCount == MAX_SYMBOLS) {
            MessageBold("#set %s : no room, %d symbols are set", name, MAX_SYMBOLS);
            return false;
        }
        strcpy(m_szSymbols[m_nSymbolCount++], name);
        return true;
    }
    if (hasName && StrICmp(word, "#unset") == 0) {
        int i;
        if (FindSymbol(m_pArgTexts[1], &i)) {
            // Shifts the later symbols down, which keeps their order.
            for (; i + 1 < m_nSymbolCount; ++i) strcpy(m_szSymbols[i], m_szSymbols[i + 1]);
            m_szSymbols[--m_nSymbolCount][0] = 0;
        }
        return true;
    }
    const bool isIf = hasName && StrICmp(word, "#if") == 0;
    const bool isIfNot = hasName && StrICmp(word, "#ifnot") == 0;
    if (isIf || isIfNot) {
        bool known = FindSymbol(m_pArgTexts[1], nullptr);
        u8 c = (isIf ? known : !known) ? 1 : 0;
        // Inside a skipped block the new level is 0, so its "#else" cannot turn it on.
        if (Skipping()) c = 0;
        if (m_nConditionOverflow > 0 || m_nConditionDepth == MAX_CONDITIONS) {
            // Kept balanced: the level counts, and everything inside it is skipped.
            MessageBold("%s : more than %d nested conditions; the block is skipped", word, MAX_CONDITIONS);
            ++m_nConditionOverflow;
            return false;
        }
        m_Conditions[m_nConditionDepth++] = c;
        return true;
    }
    if (StrICmp(word, "#else") == 0) {
        if (m_nConditionOverflow > 0) return true;
        if (m_nConditionDepth == 0) {
            MessageBold("#else : no condition is open");
            return false;
        }
        u8& top = m_Conditions[m_nConditionDepth - 1];
        // Flips only under an active parent: with the outer level 0 and the inner 0, "#else"
        // leaves the inner at 0.
        if (m_nConditionDepth == 1 || m_Conditions[m_nConditionDepth - 2] == 1) top = 1 - top;
        return true;
    }
    if (StrICmp(word, "#endif") == 0) {
        if (m_nConditionOverflow > 0) {
            --m_nConditionOverflow;
            return true;
        }
        if (m_nConditionDepth == 0) {
            MessageBold("#endif : no condition is open");
            return false;
        }
        --m_nConditionDepth;
        return true;
    }
    // Not a directive: the caller goes on to run the command.
    handled = false;
    return false;
}

bool Console_Z::InterpCommand(const char* command)
{
    if (!command || !*command) return false;

    // This call's token storage: the texts of the argument area point here.
    char tokens[MAX_ARGS][LINE_SIZE];
    // The destructor runs on every return below, including the early ones.
    struct ForgetTexts {
        Console_Z* console;
        char (*storage)[LINE_SIZE];
        ~ForgetTexts()
        {
            // The storage dies with this call: no argument text may outlive it.
            const uintptr_t first = (uintptr_t)storage[0], end = (uintptr_t)storage[MAX_ARGS];
            for (const char*& t : console->m_pArgTexts)
                if ((uintptr_t)t >= first && (uintptr_t)t < end) t = "";
        }
    } forget{this, tokens};

    m_nArgCount = 0;
    const char* p = command;
    while (IsBlank(*p)) ++p;
    // Words beyond MAX_ARGS are ignored.
    while (m_nArgCount < MAX_ARGS && *p) {
        char* out = tokens[m_nArgCount];
        int n = 0;
        bool tooLong = false;
        while (*p && !IsBlank(*p)) {
            // Quotes may sit inside a word: a"b c"d gives the one word "ab cd".
            if (*p == '"') {
                // A quoted part keeps its blanks; an unclosed one runs to the end.
                for (++p; *p && *p != '"'; ++p) {
                    if (n < LINE_SIZE - 1) out[n++] = *p;
                    else tooLong = true;
                }
                if (*p == '"') ++p;
                continue;
            }
            if (n < LINE_SIZE - 1) out[n++] = *p;
            else tooLong = true;
            ++p;
        }
        out[n] = 0;
        if (tooLong) {
            MessageBold("%.40s... : a word is longer than %d characters; command refused", command, LINE_SIZE - 1);
            m_nArgCount = 0;
            return false;
        }
        const int i = m_nArgCount;
        m_pArgTexts[i] = out;
        f32 value = 0.0f;
        m_bArgIsNumber[i] = InterpFloat(out, value) ? 1 : 0;
        m_fArgValues[i] = m_bArgIsNumber[i] ? value : 0.0f;
        // These words also count as numbers, whatever their case: TRUE and On give 1, FALSE and
        // Off give 0.
        if (StrICmp(out, "TRUE") == 0 || StrICmp(out, "On") == 0) {
            m_bArgIsNumber[i] = 1;
            m_fArgValues[i] = 1.0f;
        } else if (StrICmp(out, "FALSE") == 0 || StrICmp(out, "Off") == 0) {
            m_bArgIsNumber[i] = 1;
            m_fArgValues[i] = 0.0f;
        }
        while (IsBlank(*p)) ++p;
        ++m_nArgCount;
    }
    if (m_nArgCount == 0) return false;

    if (StrICmp(m_pArgTexts[0], "#define") == 0) {
        // "#define" is dropped and the rest is read as if written alone.
        ShiftArgsDown();
        if (m_nArgCount == 0) return false;
    }
    bool handled;
    // Directives run even inside a skipped block, so the condition levels stay balanced.
    bool result = Preprocess(handled);
    if (handled) return result;
    if (Skipping()) return true;

    // Only a command that really runs is echoed.
    Message("> %s", command);
    return LaunchCommand(m_pArgTexts[0]);
}

bool Console_Z::InterpCommandLine(const char* line)
{
    if (!line) return false;
    char piece[LINE_SIZE];
    const char* start = line;
    for (const char* p = line;; ++p) {
        if (*p != ';' && *p != 0) continue;
        // An empty line or a trailing ';' gives true; otherwise only the last piece's result is
        // returned.
        if (*p == 0 && p == start) return true;   // nothing after the last ';'
        bool result = false;
        size_t n = (size_t)(p - start);
        if (n >= sizeof(piece)) {
            // An overlong piece is refused, but the pieces after it still run.
            MessageBold("%.40s... : a command is longer than %d characters; refused", start, LINE_SIZE - 1);
        } else {
            memcpy(piece, start, n);
            piece[n] = 0;
            result = InterpCommand(piece);
        }
        if (*p == 0) return result;
        start = p + 1;
    }
}

bool Console_Z::NewCommand(const char* line)
{
    if (!line) return false;
    char entry[LINE_SIZE];
    CopyCut(entry, sizeof(entry), line);   // the history keeps the first 127 characters
    // A line equal to the newest entry is not stored again. Entries move down one, and when the
    // history is full the oldest is overwritten.
    if (m_nHistoryCount == 0 || strcmp(entry, m_szHistory[0]) != 0) {
        int last = m_nHistoryCount < HISTORY_SIZE ? m_nHistoryCount : HISTORY_SIZE - 1;
        for (int i = last; i > 0; --i) memcpy(m_szHistory[i], m_szHistory[i - 1], LINE_SIZE);
        memcpy(m_szHistory[0], entry, LINE_SIZE);
        if (m_nHistoryCount < HISTORY_SIZE) ++m_nHistoryCount;
        m_nHistoryCursor = -1;
    }
    // The whole line runs, not the cut copy kept in the history.
    return InterpCommandLine(line);
}

void Console_Z::DisplayHelp()
{
    Message("--------- HELP");
    for (ConsoleCommandRec_Z* rec = m_pCommandList; rec; rec = rec->next)
        Message("  . %s (%s)\t%s", rec->name, rec->alias, rec->help);
}

// ---------------------------------------------------------------------------------
// Scripts

namespace {
void MarkConsole()
{
    if (gData.m_pConsole) gData.m_pConsole->MarkHandles();
}
}

void Console_Z::InterpFile(const char* path)
{
    if (!m_pInterp) {
        ClassManager_Z* cm = gData.m_pClassManager;
        ConsoleInterp_ZHdl interp;
        // Created by class name through the class manager, once per console.
        if (cm) interp = cm->NewObject(Name_Z("ConsoleInterp"), Name_Z("ConsoleInterp"));
        if (!interp) {
            MessageBold("InterpFile : no script interpreter; %s is not run", path ? path : "");
            return;
        }
        // Neither the count nor the collector may take it: one reference more, and the mark.
        cm->AddCount(interp, 1);
        HandleManager_Z::SetRootMarker(HANDLE_ROOT_CONSOLE, MarkConsole);
        m_pInterp = interp;
        // It stays inactive until Start activates it.
        m_pInterp->Deactivate();
    }
    m_pInterp->Start(path);
}

void Console_Z::MarkHandles()
{
    if (m_pInterp) m_pInterp->MarkHandles();
}

char CmdClear()
{
    Console_Z* console = gData.m_pConsole;
    if (!console) return 1;
    // Any argument refuses the command, and the help is then shown.
    if (console->GetNbArg() != 1) return 0;
    console->DoClear();
    return 1;
}

char CmdHelp()
{
    Console_Z* console = gData.m_pConsole;
    // Arguments only suppress the listing; the command always reports success.
    if (console && console->GetNbArg() == 1) console->DisplayHelp();
    return 1;
}

// ---------------------------------------------------------------------------------
// RVLConsole_Z

bool RVLConsole_Z::InitConsole()
{
    EnableFlag(CONSOLE_FLAG_WINDOW);
    return true;
}

void RVLConsole_Z::Flush()
{
    if (!m_pTextBuffer) return;
    // The whole buffer is printed in pieces of at most 511 characters and then cleared, so each
    // text is printed once.
    const size_t n = strlen(m_pTextBuffer);
    if (n == 0) return;
    // Line ends "\r\n" become "\n". NOTE: other control bytes come from data (a script
    // line echoed by "> %s", a word of it, a name): raw, they would drive the terminal, so
    // they are shown escaped.
    char out[512];
    size_t o = 0;
    for (size_t i = 0; i < n; ++i) {
        const u8 c = u8(m_pTextBuffer[i]);
        // An escape takes 4 bytes plus the terminator: byte 0x1B is written as "\x1B".
        if (o + 5 > sizeof(out)) {
            out[o] = 0;
            OSReport("%s", out);
            o = 0;
        }
        // Reading i + 1 stays in bounds: the text is zero-terminated.
        if (c == '\r' && m_pTextBuffer[i + 1] == '\n') continue;
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F)
            o += (size_t)snprintf(out + o, 5, "\\x%02X", c);
        else
            out[o++] = char(c);
    }
    out[o] = 0;
    OSReport("%s", out);
    memset(m_pTextBuffer, 0, TEXT_BUFFER_SIZE);
    m_nBoldSpans = 0;   // they pointed into the cleared text
}

// The disc worker and the audio thread print too: each message is formatted, stored and
// printed with interrupts and the scheduler held off, then the processor is yielded.
void RVLConsole_Z::LockedMessage(Kind kind, const char* format, va_list args)
{
    // Interrupts go off first and come back last, with the yield in between.
    const BOOL level = OSDisableInterrupts();
    OSDisableScheduler();
    OutputMessage(kind, format, args);
    OSEnableScheduler();
    OSYieldThread();
    OSRestoreInterrupts(level);
}

void RVLConsole_Z::Message(const char* format, ...)
{
    if (!m_pTextBuffer || !OutputOn()) return;
    va_list args;
    va_start(args, format);
    LockedMessage(Kind::Plain, format, args);
    va_end(args);
}

void RVLConsole_Z::MessageBold(const char* format, ...)
{
    if (!m_pTextBuffer || !OutputOn()) return;
    va_list args;
    va_start(args, format);
    LockedMessage(Kind::Bold, format, args);
    va_end(args);
}

// On this console, fatal messages print nothing.
void RVLConsole_Z::FatalMessage(const char*, ...) {}

void RVLConsole_Z::DisplayStatus(u32 channel, const char* text)
{
    if (!text || !OutputOn()) return;
    if (channel < NB_STATUS_CHANNELS) {
        char* last = m_szStatus[channel];
        // The same text again on a channel is not reprinted; a channel out of range is always
        // printed.
        if (strncmp(last, text, STATUS_TEXT_SIZE - 1) == 0) return;
        snprintf(last, STATUS_TEXT_SIZE, "%s", text);
    }
    OSReport("Status %u : %s\n", unsigned(channel), text);
}

namespace {
void Report(bool bold, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
void Report(bool bold, const char* format, va_list args)
{
    if (!gData.m_pConsole) return;
    // Handed on through "%s", so a '%' in the text is not read as a format.
    char text[Console_Z::MESSAGE_SIZE + 1];   // one more than a message keeps: a longer one is still told cut
    vsnprintf(text, sizeof(text), format, args);
    if (bold) gData.m_pConsole->MessageBold("%s", text);
    else gData.m_pConsole->Message("%s", text);
}
} // namespace

void ConsoleReport(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report(false, format, args);
    va_end(args);
}

void ConsoleReportBold(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report(true, format, args);
    va_end(args);
}
