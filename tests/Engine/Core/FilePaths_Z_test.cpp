/*
 * Tests the conversions between engine DB paths ('>' separators, optional "DB:" prefix) and system
 * paths ('\' separators), using the roots held in gData. It also covers the console commands that
 * set those roots, SplitPath and Sys_Z::GetAbsoluteFromPath. Each test holds a ConsoleScope. Roots
 * are set either by sending command lines after AddPathCommands registers the commands, or by
 * copying straight into gData's buffers.
 */
#include "Core/File_Z.h"
#include "Core/Sys_Z.h"
#include "Support/TestConsoles.h"
#include "Support/TempDisc.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// The path commands as RegisterGlobalCommands registers them.
void AddPathCommands()
{
    // The help texts matter: one test looks for "No Comment" echoed as help, another for "
    // [Target] [Source]".
    gData.m_pConsole->AddCommand("SetDBPath", CmdSetDBPath, "No Comment");
    gData.m_pConsole->AddCommand("SetDFPath", CmdSetDFPath, "No Comment");
    gData.m_pConsole->AddCommand("SetMainDBPath", CmdSetMainDBPath, "No Comment");
    gData.m_pConsole->AddCommand("SetDBPathAlias", CmdSetDBPathAlias, "No Comment");
    gData.m_pConsole->AddCommand("SetBFPath", CmdSetBFPath, " [Target] [Source]");
}

std::string ToSys(const char* path)
{
    // The result is copied into a std::string and the success flag is dropped;
    // OverLongResultsAreRefused checks that flag directly.
    char out[File_Z::PATH_SIZE];
    PathKDBToSys(path, out);
    return out;
}

std::string ToDB(const char* path)
{
    char out[File_Z::PATH_SIZE];
    PathSysToDB(path, out);
    return out;
}

TEST(PathKDBToSys, SetDBPathDataMakesTheWorkedExample)
{
    ConsoleScope scope;
    TempDisc disc;
    disc.Put("data/hud/menu", "menu");
    AddPathCommands();
    // The command upper-cases the argument and adds a leading backslash, giving the root \DATA.
    ASSERT_TRUE(scope.console.InterpCommand("SetDBPath DATA"));
    EXPECT_STREQ(gData.m_szDBPath, "\\DATA");

    // "DB:" is replaced by the root \DATA and each '>' becomes '\'. ToDB reverses the conversion.
    EXPECT_EQ(ToSys("DB:>HUD>MENU"), "\\DATA\\HUD\\MENU");
    EXPECT_EQ(ToDB("\\DATA\\HUD\\MENU"), "DB:>HUD>MENU");
    File_Z file;
    // The disc file is stored in lower case, yet the upper-case converted path opens it.
    ASSERT_TRUE(file.Open(ToSys("DB:>HUD>MENU").c_str(), FILE_READ));
    EXPECT_EQ(std::string((char*)file.GetBuffer(), file.GetSize()), "menu");

    // Without "DB:" only the separators change; "db:" is not the prefix.
    EXPECT_EQ(ToSys("HUD>MENU"), "HUD\\MENU");
    EXPECT_EQ(ToSys("db:>X"), "db:\\X");
    // An empty path converts to an empty path.
    EXPECT_EQ(ToDB(""), "");
}

TEST(PathKDBToSys, MainDBPathBecomesTheAlias)
{
    ConsoleScope scope;
    strcpy(gData.m_szDBPath, "\\GAME");
    strcpy(gData.m_szMainDBPath, "D:\\WORK\\BASE");
    strcpy(gData.m_szDBPathAlias, "\\DATA");
    // The main DB path prefix D:\WORK\BASE is replaced by the alias, so \X.TXT follows \DATA.
    EXPECT_EQ(ToSys("D:\\WORK\\BASE\\X.TXT"), "\\DATA\\X.TXT");
    EXPECT_EQ(ToSys("D:\\WORK\\BASE\\DATA\\X.TXT"), "D:\\WORK\\BASE\\DATA\\X.TXT");   // alias already there
    EXPECT_EQ(ToDB("D:\\WORK\\BASE\\HUD\\X"), "DB:>HUD>X");   // \DATA is as long as \GAME

    // SetDBPath applies the same substitution to the root itself.
    AddPathCommands();
    // The root given under the main DB path gets the same prefix swap, giving \DATA\LEVELS.
    ASSERT_TRUE(scope.console.InterpCommand("SetDBPath D:\\WORK\\BASE\\LEVELS"));
    EXPECT_STREQ(gData.m_szDBPath, "\\DATA\\LEVELS");
}

TEST(PathKDBToSys, OverLongResultsAreRefused)
{
    ConsoleScope scope;
    // The root is 101 characters: a backslash and 100 R's.
    strcpy(gData.m_szDBPath, ("\\" + std::string(100, 'R')).c_str());
    char out[File_Z::PATH_SIZE];
    // Converting 'DB:>' plus 40 p's gives 101 + 1 + 40 = 142 characters, over the 127 limit, so it
    // is refused and out is emptied. With 25 p's the total is 101 + 1 + 25 = 127, which is
    // accepted.
    EXPECT_FALSE(PathKDBToSys(("DB:>" + std::string(40, 'p')).c_str(), out));
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(scope.Said("would be longer than 127 characters; refused"));
    EXPECT_TRUE(PathKDBToSys(("DB:>" + std::string(25, 'p')).c_str(), out));
    EXPECT_EQ(strlen(out), 127u);

    // A system path shorter than the root cannot lose it.
    EXPECT_FALSE(PathSysToDB("\\SHORT", out));
    // A refused conversion also leaves an empty string.
    EXPECT_STREQ(out, "");
}

TEST(SplitPath, Parts)
{
    // The extension starts at the last dot of the file name only. A dot in a directory does not
    // count, a leading-dot name has no extension, and a drive may be followed directly by a name.
    const struct { const char* path; const char* drive; const char* dir; const char* name; const char* ext; } cases[] = {
        {"C:\\A\\B\\FILE.EXT", "C:", "\\A\\B\\", "FILE", ".EXT"},
        {"FILE", "", "", "FILE", ""},
        {"FILE.TXT", "", "", "FILE", ".TXT"},
        {"\\DIR\\FILE.TAR.GZ", "", "\\DIR\\", "FILE.TAR", ".GZ"},
        {".PROFILE", "", "", ".PROFILE", ""},
        {"\\A.B\\FILE", "", "\\A.B\\", "FILE", ""},
        {"D:FILE.X", "D:", "", "FILE", ".X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        char drive[128], dir[128], name[128], ext[128];
        SplitPath(c.path, drive, dir, name, ext);
        EXPECT_STREQ(drive, c.drive);
        EXPECT_STREQ(dir, c.dir);
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(ext, c.ext);
    }
    char name[128] = "untouched";
    // Null outputs are skipped; an empty path leaves the name buffer untouched.
    SplitPath("", nullptr, nullptr, name, nullptr);
    EXPECT_STREQ(name, "untouched");
    SplitPath("\\X\\NAME.E", nullptr, nullptr, name, nullptr);
    EXPECT_STREQ(name, "NAME");
}

TEST(CmdSetDBPath, LockedPathsAndArguments)
{
    ConsoleScope scope;
    AddPathCommands();
    // The short forms used here are the capitals of the command names, and "sdbp" shows that case
    // is ignored.
    EXPECT_TRUE(scope.console.InterpCommand("SDBP"));   // no argument: help
    EXPECT_TRUE(scope.Said("> SDBP\r\n\tNo Comment\r\n"));
    // Two arguments are rejected, and the root stays empty.
    EXPECT_TRUE(scope.console.InterpCommand("sdbp one two"));
    EXPECT_STREQ(gData.m_szDBPath, "");

    scope.console.InterpCommand("SetDBPath data\\levels\\");
    EXPECT_STREQ(gData.m_szDBPath, "\\DATA\\LEVELS");
    // With FLAG_LOCKED_PATHS set, SetDBPath keeps the root it has.
    gData.m_nFlags |= FLAG_LOCKED_PATHS;
    scope.console.InterpCommand("SetDBPath OTHER");
    EXPECT_STREQ(gData.m_szDBPath, "\\DATA\\LEVELS");
    gData.m_nFlags &= ~FLAG_LOCKED_PATHS;

    // The other paths are taken upper-cased, locked or not.
    const struct { const char* line; const char* field; } others[] = {
        {"SetDFPath df\\x", gData.m_szDFPath},
        {"SetMainDBPath d:\\work", gData.m_szMainDBPath},
        {"SDBPA \\data", gData.m_szDBPathAlias},
    };
    gData.m_nFlags |= FLAG_LOCKED_PATHS;
    for (const auto& o : others) {
        SCOPED_TRACE(o.line);
        ASSERT_TRUE(scope.console.InterpCommand(o.line));
        // The expected value is the text after the first space, upper-cased. Unlike SetDBPath,
        // these commands add no leading backslash.
        std::string expected = strchr(o.line, ' ') + 1;
        for (char& ch : expected) ch = (char)toupper((unsigned char)ch);
        EXPECT_EQ(std::string(o.field), expected);
    }
}

// These record what the big-file callback received. ReadMode feeds the lock check with
// gBFReadMode.
std::string gBFRead, gBFWrite;
bool gBFReadMode = false;
void TakeBFPath(const char* read, const char* write)
{
    gBFRead = read;
    gBFWrite = write;
}
bool ReadMode() { return gBFReadMode; }

TEST(CmdSetBFPath, ConvertsTheTargetForTheBigFileLoader)
{
    ConsoleScope scope;
    AddPathCommands();
    // Before a target is registered, the command only reports the converted path.
    EXPECT_TRUE(scope.console.InterpCommand("SBFP DATA\\LOAD"));
    EXPECT_TRUE(scope.Said("SetBFPath : no big-file loader to take \\DATA\\LOAD"));

    SetBFPathTarget(TakeBFPath, ReadMode);
    strcpy(gData.m_szDBPath, "\\DATA");
    EXPECT_TRUE(scope.console.InterpCommand("SetBFPath DB:>LOAD"));
    // The converted target \DATA\LOAD is appended to the base '\', which is what yields the double
    // backslash.
    EXPECT_EQ(gBFRead, "\\\\DATA\\LOAD");   // a rooted target is appended to the base '\'
    EXPECT_EQ(gBFWrite, "\\\\DATA\\LOAD");
    // A second argument goes to the read path as written, while the target is still converted to
    // \LEVELS.
    EXPECT_TRUE(scope.console.InterpCommand("SetBFPath LEVELS Source\\As\\Written"));
    EXPECT_EQ(gBFRead, "Source\\As\\Written");
    EXPECT_EQ(gBFWrite, "\\LEVELS");

    // Locked paths hold only in read mode.
    gData.m_nFlags |= FLAG_LOCKED_PATHS;
    // FLAG_LOCKED_PATHS is ignored while ReadMode reports false.
    EXPECT_TRUE(scope.console.InterpCommand("SetBFPath UNLOCKED"));
    EXPECT_EQ(gBFWrite, "\\UNLOCKED");
    gBFReadMode = true;
    EXPECT_TRUE(scope.console.InterpCommand("SetBFPath LOCKED"));
    EXPECT_EQ(gBFWrite, "\\UNLOCKED");
    gBFReadMode = false;

    scope.console.DoClear();
    // With no argument, the command prints its help.
    EXPECT_TRUE(scope.console.InterpCommand("SetBFPath"));
    EXPECT_TRUE(scope.Said("\t [Target] [Source]"));
    // Clearing the callbacks keeps later tests from writing into these globals.
    SetBFPathTarget(nullptr, nullptr);
}

TEST(Sys_Z, GetAbsoluteFromPath)
{
    // One '..' climbs one directory of the base. Climbing above a relative base returns the path
    // unchanged, while above a rooted base it stops at '\'. Drive and double-backslash paths are
    // already absolute.
    const struct { const char* path; const char* base; const char* result; } cases[] = {
        {"..\\BIG\\A", "DATA\\LEVELS\\", "DATA\\BIG\\A"},
        {".\\X", "DATA\\LEVELS\\", "DATA\\LEVELS\\X"},
        {"X", "DATA\\LEVELS\\", "DATA\\LEVELS\\X"},
        {"..\\..\\X", "DATA\\LEVELS\\", "..\\..\\X"},   // climbs above: unchanged
        {"..\\..\\X", "\\DATA\\LEVELS\\", "\\X"},
        {"C:\\ABS", "DATA\\", "C:\\ABS"},
        {"\\\\HOST\\SHARE", "DATA\\", "\\\\HOST\\SHARE"},
        {"DATA", "\\", "\\DATA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        char result[Sys_Z::PATH_SIZE];
        EXPECT_TRUE(Sys_Z::GetAbsoluteFromPath(c.path, result, c.base));
        EXPECT_STREQ(result, c.result);
    }
    char result[Sys_Z::PATH_SIZE];
    // 120 characters joined to the 9-character base exceed the size limit, so the call fails and
    // empties the result.
    EXPECT_FALSE(Sys_Z::GetAbsoluteFromPath(std::string(120, 'x').c_str(), result, "BASE\\DIR\\"));
    EXPECT_STREQ(result, "");
}

}
