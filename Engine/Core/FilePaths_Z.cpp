// Data paths: the conversions between "DB:>" paths and system paths, SplitPath, and the
// console commands that set the global paths of gData.
#include "Core/Console_Z.h"
#include "Core/File_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// Both stay null until SetBFPathTarget; with no setter CmdSetBFPath reports that there is no
// loader.
BFPathSetter_Z gBFPathSetter = nullptr;
BFReadMode_Z gBFReadMode = nullptr;

// Prints at most 60 characters of the path and leaves out as an empty string, so the caller never
// sees a partial path.
void Refuse(const char* what, const char* path, char* out)
{
    ConsoleReport("%s : %.60s... would be longer than %d characters; refused", what, path, File_Z::PATH_SIZE - 1);
    out[0] = 0;
}

// Step 1 of PathKDBToSys: a path holding the main DB path continues from the DB path
// alias instead, unless the alias is already in it.
bool SubstituteAlias(const char* in, char* work, size_t workSize)
{
    const char* mainPath = gData.m_szMainDBPath;
    const char* alias = gData.m_szDBPathAlias;
    // An empty main path turns substitution off.
    const char* occ = mainPath[0] ? strstr(in, mainPath) : nullptr;
    int n;
    // Example: main "D:\MAIN", alias "X:\ALIAS", in "Q D:\MAIN\A.BIN" gives "X:\ALIAS\A.BIN"; text
    // before the occurrence is dropped.
    if (occ && (!alias[0] || !strstr(in, alias)))
        n = snprintf(work, workSize, "%s%s", alias, occ + strlen(mainPath));
    else
        n = snprintf(work, workSize, "%s", in);
    // False when snprintf truncated; the double-size buffer lets the text grow before the callers'
    // PATH_SIZE check.
    return n >= 0 && (size_t)n < workSize;
}

void Replace(char* s, char from, char to)
{
    for (; *s; ++s)
        if (*s == from) *s = to;
}

void UpperCase(char* s)
{
    // The unsigned char cast keeps toupper defined for bytes above 127.
    for (; *s; ++s) *s = (char)toupper((unsigned char)*s);
}

// The argument of a one-argument path command, or null (help printed).
const char* SingleArgument()
{
    Console_Z* console = gData.m_pConsole;
    // Exactly one argument after the command name is required; any other count returns null, and
    // the command then returns 0.
    if (!console || console->GetNbArg() != 2) return nullptr;
    return console->GetArgText(1);
}

char SetUpperPath(char* field)
{
    const char* arg = SingleArgument();
    if (!arg) return 0;
    // Refuse writes into dummy, so field keeps its old path; a refused path still returns 1, and
    // only a wrong argument count returns 0.
    if (strlen(arg) >= (size_t)File_Z::PATH_SIZE) {
        char dummy[1];
        Refuse(gData.m_pConsole->GetArgText(0), arg, dummy);
        return 1;
    }
    strcpy(field, arg);
    UpperCase(field);
    return 1;
}

// base = the BF path of gData followed by '\'.
void BFBase(char* base, size_t size)
{
    // Callers size base at PATH_SIZE + 2 to hold the '\' and terminator; snprintf truncates
    // anything longer.
    snprintf(base, size, "%s\\", gData.m_szBFPath);
}

}

// Example: DB path "C:\DATA", "DB:>LEVEL>A.BIN" gives "C:\DATA>LEVEL>A.BIN", then
// "C:\DATA\LEVEL\A.BIN". A path without "DB:" is copied and only its '>' are replaced. On false,
// sysPath is empty.
bool PathKDBToSys(const char* dataPath, char* sysPath)
{
    char work[2 * File_Z::PATH_SIZE];
    if (!SubstituteAlias(dataPath, work, sizeof(work))) {
        Refuse("PathKDBToSys", dataPath, sysPath);
        return false;
    }
    int n;
    if (strncmp(work, "DB:", 3) == 0)
        n = snprintf(sysPath, File_Z::PATH_SIZE, "%s%s", gData.m_szDBPath, work + 3);
    else
        n = snprintf(sysPath, File_Z::PATH_SIZE, "%s", work);
    // The return value of snprintf reveals truncation, which would otherwise yield a cut path
    // silently.
    if (n < 0 || n >= File_Z::PATH_SIZE) {
        Refuse("PathKDBToSys", dataPath, sysPath);
        return false;
    }
    Replace(sysPath, '>', '\\');
    return true;
}

bool PathSysToDB(const char* sysPath, char* dataPath)
{
    // An empty system path maps to an empty data path and counts as success.
    if (!sysPath[0]) {
        dataPath[0] = 0;
        return true;
    }
    char work[2 * File_Z::PATH_SIZE];
    if (!SubstituteAlias(sysPath, work, sizeof(work))) {
        Refuse("PathSysToDB", sysPath, dataPath);
        return false;
    }
    // Only the root's length is skipped; the prefix itself is not compared. Example: root
    // "C:\DATA", "C:\DATA\X\Y.BIN" gives "DB:\X\Y.BIN", then "DB:>X>Y.BIN".
    const size_t rootLen = strlen(gData.m_szDBPath);
    if (strlen(work) < rootLen) {
        // The path is expected to begin with the root; this one is shorter than it.
        ConsoleReport("PathSysToDB : %s does not lie under the DB root %s", sysPath, gData.m_szDBPath);
        dataPath[0] = 0;
        return false;
    }
    int n = snprintf(dataPath, File_Z::PATH_SIZE, "DB:%s", work + rootLen);
    if (n < 0 || n >= File_Z::PATH_SIZE) {
        Refuse("PathSysToDB", sysPath, dataPath);
        return false;
    }
    Replace(dataPath, '\\', '>');
    return true;
}

// Null outputs are skipped; each given buffer must hold up to PATH_SIZE characters. A null or
// empty path leaves every output untouched.
void SplitPath(const char* path, char* drive, char* dir, char* name, char* ext)
{
    if (!path || !path[0]) return;
    const size_t len = strlen(path);
    if (len >= (size_t)File_Z::PATH_SIZE) {
        char dummy[1];
        Refuse("SplitPath", path, dummy);
        for (char* part : {drive, dir, name, ext})
            if (part) part[0] = 0;
        return;
    }
    // The extension starts at the last '.' after the first character; a '.' inside a
    // directory name is no extension.
    const char* end = path + len;
    const char* dot = strrchr(path, '.');
    // A leading dot, as in ".CFG", or a dot followed by a later '\' gives no extension;
    // "C:\DIR.X\FILE" has none.
    if (dot == path || (dot && strchr(dot, '\\'))) dot = nullptr;
    const char* extStart = dot ? dot : end;

    const char* nameStart = path;
    // Example: "C:\GAME\LEVEL.BIN" splits into drive "C:", dir "\GAME\", name "LEVEL" and ext
    // ".BIN", dot included.
    for (const char* c = extStart; c > path; --c) {
        if (c[-1] == '\\' || c[-1] == ':') {
            nameStart = c;
            break;
        }
    }
    const char* dirStart = path;
    // The drive ends at the last ':' before the name; with no ':' the drive is empty.
    for (const char* c = nameStart; c > path; --c) {
        if (c[-1] == ':') {
            dirStart = c;
            break;
        }
    }
    auto copy = [](char* out, const char* from, const char* to) {
        if (!out) return;
        memcpy(out, from, (size_t)(to - from));
        out[to - from] = 0;
    };
    copy(drive, path, dirStart);
    copy(dir, dirStart, nameStart);
    copy(name, nameStart, extStart);
    copy(ext, extStart, end);
}

// A null readMode means CmdSetBFPath never honours FLAG_LOCKED_PATHS.
void SetBFPathTarget(BFPathSetter_Z setter, BFReadMode_Z readMode)
{
    gBFPathSetter = setter;
    gBFReadMode = readMode;
}

char CmdSetDBPath()
{
    const char* arg = SingleArgument();
    if (!arg) return 0;
    // Locked paths ignore the command but still report it handled.
    if (gData.m_nFlags & FLAG_LOCKED_PATHS) return 1;

    char base[File_Z::PATH_SIZE + 2];
    BFBase(base, sizeof(base));
    char root[Sys_Z::PATH_SIZE];
    // A relative argument is resolved against the BF path plus '\'; if that fails the DB path
    // stays unchanged.
    if (!Sys_Z::GetAbsoluteFromPath(arg, root, base)) return 1;
    UpperCase(root);
    size_t n = strlen(root);
    // Only one trailing '\' is removed, so "C:\DATA\" and "C:\DATA" store the same root.
    if (n && root[n - 1] == '\\') root[n - 1] = 0;

    char work[2 * File_Z::PATH_SIZE];
    if (!SubstituteAlias(root, work, sizeof(work)) || strlen(work) >= (size_t)File_Z::PATH_SIZE) {
        char dummy[1];
        Refuse("SetDBPath", root, dummy);
        return 1;
    }
    strcpy(gData.m_szDBPath, work);
    return 1;
}

char CmdSetDFPath() { return SetUpperPath(gData.m_szDFPath); }
char CmdSetMainDBPath() { return SetUpperPath(gData.m_szMainDBPath); }
char CmdSetDBPathAlias() { return SetUpperPath(gData.m_szDBPathAlias); }

// Two or more arguments are accepted; with exactly three the third is the source text passed to
// the setter.
char CmdSetBFPath()
{
    Console_Z* console = gData.m_pConsole;
    if (!console || console->GetNbArg() < 2) return 0;
    const bool readMode = gBFReadMode && gBFReadMode();
    // FLAG_LOCKED_PATHS blocks the command only while the read-mode callback returns true.
    if (readMode && (gData.m_nFlags & FLAG_LOCKED_PATHS)) return 1;

    // The handler's own arguments first: the texts are the running command's.
    const char* target = console->GetArgText(1);
    const bool withSource = console->GetNbArg() == 3;
    char source[Console_Z::LINE_SIZE];
    // A source longer than LINE_SIZE - 1 characters is truncated.
    snprintf(source, sizeof(source), "%s", withSource ? console->GetArgText(2) : "");

    char converted[File_Z::PATH_SIZE];
    if (!PathKDBToSys(target, converted)) return 1;
    char base[File_Z::PATH_SIZE + 2];
    BFBase(base, sizeof(base));
    char absolute[Sys_Z::PATH_SIZE];
    if (!Sys_Z::GetAbsoluteFromPath(converted, absolute, base)) return 1;
    if (!gBFPathSetter) {
        console->Message("SetBFPath : no big-file loader to take %s", absolute);
        return 1;
    }
    // With no source argument the absolute path is passed twice.
    gBFPathSetter(withSource ? source : absolute, absolute);
    return 1;
}
