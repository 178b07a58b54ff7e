#include "Core/ConsoleInterp_Z.h"
#include "Core/Console_Z.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include <cstring>

namespace {

const char szDelimiter[] = "\n\r";

// After a failed Open: the disc has the file, and it holds no byte.
bool IsEmptyFile(const File_Z& file)
{
    return file.m_nEntryNum >= 0 && file.m_FileInfo.length == 0;
}

} // namespace

ConsoleInterp_Z::ConsoleInterp_Z() { MakeScrambledDelimiter(); }

ConsoleInterp_Z::~ConsoleInterp_Z()
{
    m_Files.Flush();
    if (gData.m_pConsole && gData.m_pConsole->m_pInterp == this) gData.m_pConsole->m_pInterp = nullptr;
}

void ConsoleInterp_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }

void ConsoleInterp_Z::MakeScrambledDelimiter()
{
    // A delimiter that the key turns into 0 is left out: a zero byte ends a line anyway.
    const u8 key = u8(gData.m_pszDataKey);
    int n = 0;
    for (const char* c = szDelimiter; *c; ++c)
        if (char d = char(u8(*c) ^ key)) m_szScrambledDelimiter[n++] = d;
    while (n < (int)sizeof(m_szScrambledDelimiter)) m_szScrambledDelimiter[n++] = 0;
}

bool ConsoleInterp_Z::Start(const char* path)
{
    m_nLinesRead = 0;
    if (!path || !*path) {
        ConsoleReportBold("ConsoleInterp_Z : no script to run");
        return false;
    }
    // NOTE: the original let a ninth nested script through; it is refused.
    if (m_Files.GetSize() >= MAX_SCRIPTS) {
        ConsoleReportBold("ConsoleInterp_Z : %d scripts are open already; %s is not run", MAX_SCRIPTS, path);
        return false;
    }
    // The key is a setting: take its current value.
    MakeScrambledDelimiter();

    const int i = m_Files.Add();
    bool opened = false, empty = false;
    if (!(gData.m_nFlags & FLAG_SCRAMBLED_SCRIPTS)) {
        opened = m_Files[i].m_File.Open(path, FILE_READ);
        empty = !opened && IsEmptyFile(m_Files[i].m_File);
    }
    if (!opened && !empty) {
        if (const char* dot = strrchr(path, '.')) {
            char scrambled[File_Z::PATH_SIZE];
            const size_t stem = (size_t)(dot - path);
            if (stem + sizeof(".csc") <= sizeof(scrambled)) {
                memcpy(scrambled, path, stem);
                memcpy(scrambled + stem, ".csc", sizeof(".csc"));
                m_Files[i].m_File.m_nEntryNum = -1;
                opened = m_Files[i].m_File.Open(scrambled, FILE_READ);
                empty = !opened && IsEmptyFile(m_Files[i].m_File);
                m_Files[i].m_bScrambled = 1;
            }
        }
    }
    if (empty) {
        // NOTE: a file of 0 bytes does not open (File_Z::Open); as a script it is simply
        // one without lines, not a missing one.
        m_Files.SetSize(i, 1);
        return true;
    }
    if (!opened) {
        m_Files.SetSize(i, 1);
        // NOTE: a missing script was ignored silently; it is now said.
        ConsoleReportBold("ConsoleInterp_Z : %s cannot be opened, neither as it is nor as .csc", path);
        return false;
    }
    // NOTE: a script that runs a script already open (itself, or one around it) would fan
    // out up to the nesting limit, every level running every line: it is refused.
    const s32 entry = m_Files[i].m_File.m_nEntryNum;
    for (int k = 0; k < i && entry >= 0; ++k) {
        if (m_Files[k].m_File.m_nEntryNum != entry) continue;
        m_Files.SetSize(i, 1);
        // Said once per open script: ten such lines give one message.
        if (!m_Files[k].m_bRerunSaid)
            ConsoleReportBold("ConsoleInterp_Z : %s is open already; a script does not run itself again", path);
        m_Files[k].m_bRerunSaid = 1;
        return false;
    }
    m_nCurrent = m_Files.GetSize() - 1;
    Activate();
    Update(0.0f);
    return true;
}

void ConsoleInterp_Z::EndScript(int index)
{
    if (index < 0 || index >= m_Files.GetSize()) return;
    m_Files[index].m_File.Close();    // a closed file holds nothing: its bytes may move
    m_Files.Remove(index);
    if (--m_nCurrent >= m_Files.GetSize()) m_nCurrent = m_Files.GetSize() - 1;
    if (m_nCurrent < 0) {
        m_nCurrent = -1;
        Deactivate();
    }
}

void ConsoleInterp_Z::Update(f32)
{
    Console_Z* console = gData.m_pConsole;
    const int index = m_nCurrent;
    if (!console || index < 0 || index >= m_Files.GetSize()) {
        if (m_Files.GetSize() == 0) Deactivate();
        return;
    }
    const bool scrambled = m_Files[index].m_bScrambled != 0;
    const char* delimiters = scrambled ? m_szScrambledDelimiter : szDelimiter;
    if (console->GetFlags() & CONSOLE_FLAG_WAIT) return;
    if (console->GetFlags() & CONSOLE_FLAG_ABORT) {
        console->DisableFlag(CONSOLE_FLAG_ABORT);
        EndScript(index);
        return;
    }

    const u8 key = u8(gData.m_pszDataKey);
    int depth = 0;
    // Twice the line size: a line that does not fit its 128 bytes is seen whole and refused.
    char line[2 * LINE_SIZE];
    // The stack may grow under a command ("SouRCe"): the file is taken by index each time.
    while (index < m_Files.GetSize() && !m_Files[index].m_File.IsEOF()) {
        m_Files[index].m_File.ReadUntilChar(line, delimiters);   // a last line without line end counts too
        if (!line[0]) continue;
        const size_t length = strlen(line);
        if (scrambled)
            for (size_t k = 0; k < length; ++k) line[k] = char(u8(line[k]) ^ key);
        if (length >= (size_t)LINE_SIZE) {
            // NOTE: the original cut such a line into its 128-byte buffer; it is refused.
            console->MessageBold("ConsoleInterp_Z : a line longer than %d characters is not run: %.40s...",
                                 LINE_SIZE - 1, line);
            ++m_nLinesRead;
            continue;
        }
        if (strcmp(line, "/*") == 0) depth = 1;
        if (strcmp(line, "*/") == 0) depth = 0;
        size_t n = strlen(line);
        if (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
        if (strncmp(line, "/*", 2) == 0) ++depth;
        if (depth == 0 && line[0] != '/' && (line[0] == 0 || line[1] != '/')) {
            console->NewCommand(line);
            // NOTE: the boot scripts run before the first frame's end: a power-off (the
            // button, SIGINT or SIGTERM) is taken after the command, not after the script.
            if (HonourPowerOff()) return;
        }
        if (strncmp(line, "*/", 2) == 0 && depth > 0) --depth;
        ++m_nLinesRead;
        if (console->GetFlags() & CONSOLE_FLAG_WAIT) return;
    }
    EndScript(index);
}

char CmdSource()
{
    Console_Z* console = gData.m_pConsole;
    if (!console) return 1;
    // NOTE: the original read a missing argument anyway; the command is refused.
    if (console->GetNbArg() < 2) {
        console->MessageBold("SouRCe : which script? The path is missing");
        return 0;
    }
    // The script's commands reuse the argument area: keep a copy of the path.
    char path[File_Z::PATH_SIZE];
    const char* arg = console->GetArgText(1);
    if (strlen(arg) >= sizeof(path)) {
        console->MessageBold("SouRCe : a script path has at most %d characters; %.40s... refused",
                             File_Z::PATH_SIZE - 1, arg);
        return 1;
    }
    strcpy(path, arg);
    console->InterpFile(path);
    return 1;
}

char CmdPause()
{
    if (gData.m_pConsole) gData.m_pConsole->EnableFlag(CONSOLE_FLAG_WAIT);
    return 1;
}
