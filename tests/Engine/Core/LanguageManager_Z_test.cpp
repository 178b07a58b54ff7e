/*
 * Tests LanguageManager_Z: mapping the system language to engine ids, choosing an available
 * language from registered voice paths, three console commands, localizing file names and fixed
 * size limits. LanguageScope sets the system language and puts its own manager into gData for one
 * test. It also registers the commands. Its destructor restores the earlier manager and system
 * language. ConsoleScope records console output for Said.
 */
#include "Core/LanguageManager_Z.h"
#include "Sc.h"
#include "Support/TestConsoles.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The language manager of gData and the system language for one test.
class LanguageScope {
public:
    explicit LanguageScope(u8 systemLanguage)
    {
        // Read before the change, so the destructor can put it back.
        savedSystem_ = SCGetLanguage();
        SCHostSetLanguage(systemLanguage);
        saved_ = gData.m_pLanguageManager;
        gData.m_pLanguageManager = &manager;
        gData.m_pConsole->AddCommand("InitConsoleLanguage", CmdInitConsoleLanguage, "No Comment");
        gData.m_pConsole->AddCommand("SetLanguageAndVoicePath", CmdSetLanguageAndVoicePath, "No Comment");
        gData.m_pConsole->AddCommand("SetCurrentLanguage", CmdSetCurrentLanguage, "No Comment");
    }
    ~LanguageScope()
    {
        // Restored in the destructor body, before the member manager is destroyed, so gData never
        // points at a dead manager.
        gData.m_pLanguageManager = saved_;
        SCHostSetLanguage(savedSystem_);
    }
    ConsoleScope<> scope;
    LanguageManager_Z manager;

private:
    LanguageManager_Z* saved_ = nullptr;
    u8 savedSystem_ = SC_LANG_ENGLISH;
};

TEST(LanguageManager_Z, ConsoleLanguageGivesTheEngineId)
{
    // Each system language maps to an id from 1 to 7. An unknown code such as 9 falls back to 1,
    // as English does. A new manager starts at that id.
    const struct { u8 system; s32 id; } cases[] = {
        {SC_LANG_ENGLISH, 1}, {SC_LANG_FRENCH, 2}, {SC_LANG_GERMAN, 3}, {SC_LANG_SPANISH, 4},
        {SC_LANG_ITALIAN, 5}, {SC_LANG_DUTCH, 6}, {SC_LANG_JAPANESE, 7}, {9, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        LanguageScope l(c.system);
        EXPECT_EQ(LanguageManager_Z::GetConsoleLanguage(), c.id);
        EXPECT_EQ(LanguageManager_Z().GetCurLanguageId(), c.id);
    }
}

TEST(LanguageManager_Z, InitConsoleLanguageChoosesAnAvailableOne)
{
    // Id 0 is chosen only when no id from 1 to 7 is registered: German with {0, 1} gets 1,
    // Japanese with {2, 0} gets 2, English with {0, 9} gets 0.
    const struct { u8 system; std::vector<int> ids; s32 chosen; } cases[] = {
        {SC_LANG_ENGLISH, {0, 5, 6}, 5},
        {SC_LANG_GERMAN, {0, 1, 3}, 3},
        {SC_LANG_GERMAN, {0, 1}, 1},
        {SC_LANG_JAPANESE, {2, 0}, 2},   // 1 missing: 2 comes next
        {SC_LANG_ENGLISH, {0, 9}, 0},    // after 7 comes 0; 9 is ignored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        LanguageScope l(c.system);
        // Each line registers a voice path for an id, as in "SetLanguageAndVoicePath 5 v5".
        for (int id : c.ids)
            ASSERT_TRUE(l.scope.console.InterpCommand(("SetLanguageAndVoicePath " + std::to_string(id) + " v" +
                                                       std::to_string(id)).c_str()));
        EXPECT_TRUE(l.scope.console.InterpCommand("InitConsoleLanguage"));
        EXPECT_EQ(l.manager.GetCurLanguageId(), c.chosen);
        EXPECT_FALSE(l.manager.IsLanguageAvailable(9));
    }
}

TEST(LanguageManager_Z, NoLanguageAtAllSettlesOnEnglish)
{
    LanguageScope l(SC_LANG_FRENCH);
    // With no voice path at all it returns true with English and says so.
    EXPECT_TRUE(l.manager.InitLanguage());   // returns instead of searching for ever
    EXPECT_EQ(l.manager.GetCurLanguageId(), 1);
    EXPECT_TRUE(l.scope.Said("no language has a voice path; English is used"));

    // Refused, so there is still no path and English stays.
    l.manager.SetLanguageVoicePath(12, "ELSEWHERE");   // an id outside 0..7 changes nothing
    EXPECT_TRUE(l.manager.InitLanguage());
    EXPECT_EQ(l.manager.GetCurLanguageId(), 1);
}

TEST(LanguageManager_Z, SetCurrentLanguage)
{
    LanguageScope l(SC_LANG_ENGLISH);
    Console_Z& console = l.scope.console;
    console.InterpCommand("SetLanguageAndVoicePath 0 VOICE");
    console.InterpCommand("SetLanguageAndVoicePath 2 VOICE_FR");
    console.InterpCommand("InitConsoleLanguage");
    EXPECT_EQ(l.manager.GetCurLanguageId(), 2);

    console.DoClear();
    // An id without a voice path prints the command's help and keeps the language. The command
    // still reports success.
    EXPECT_TRUE(console.InterpCommand("SetCurrentLanguage 3"));   // not available: help
    EXPECT_TRUE(l.scope.Said("\tNo Comment"));
    EXPECT_EQ(l.manager.GetCurLanguageId(), 2);
    EXPECT_TRUE(console.InterpCommand("SetCurrentLanguage 0"));
    EXPECT_EQ(l.manager.GetCurLanguageId(), 0);

    // A wrong argument count, a non-numeric id or a missing path each get the help line; none of
    // them stores a path, so the count stays at 2.
    const char* refused[] = {"SetCurrentLanguage", "SetCurrentLanguage 1 2", "SetCurrentLanguage two",
                             "SetLanguageAndVoicePath 1", "SetLanguageAndVoicePath x PATH"};
    for (const char* line : refused) {
        SCOPED_TRACE(line);
        console.DoClear();
        EXPECT_TRUE(console.InterpCommand(line));
        EXPECT_TRUE(l.scope.Said("\tNo Comment"));
    }
    EXPECT_EQ(l.manager.m_nVoicePaths, 2);
    // Any id from 0 to 7 is accepted, whether or not it has a voice path; 7 has none here.
    EXPECT_FALSE(l.manager.SetCurLanguageId(8));
    EXPECT_FALSE(l.manager.SetCurLanguageId(-1));
    EXPECT_TRUE(l.manager.SetCurLanguageId(7));
}

TEST(LanguageManager_Z, LocalizeFileName)
{
    LanguageScope l(SC_LANG_ENGLISH);
    char out[LanguageManager_Z::NAME_SIZE];
    l.manager.LocalizeFileName("db:>sound>voice>hello", out);
    EXPECT_STREQ(out, "db:>sound>voice>hello");   // nothing registered: unchanged, case kept

    l.manager.SetLanguageVoicePath(0, "voice");
    l.manager.SetLanguageVoicePath(2, "Voice_Fr");
    l.manager.SetCurLanguageId(2);
    // Language 0's folder is replaced by language 2's path, and the whole name is upper-cased. A
    // name without that folder is still upper-cased.
    l.manager.LocalizeFileName("db:>sound>voice>hello", out);
    EXPECT_STREQ(out, "DB:>SOUND>VOICE_FR>HELLO");
    l.manager.LocalizeFileName("db:>music>theme", out);
    EXPECT_STREQ(out, "DB:>MUSIC>THEME");
    // Language 4 has no path, so the name is returned as given, not upper-cased.
    l.manager.SetCurLanguageId(4);   // no folder for 4: the name as given
    l.manager.LocalizeFileName("db:>sound>voice>hello", out);
    EXPECT_STREQ(out, "db:>sound>voice>hello");
}

TEST(LanguageManager_Z, FixedLimits)
{
    LanguageScope l(SC_LANG_ENGLISH);
    EXPECT_FALSE(l.manager.SetLanguageVoicePath(1, std::string(32, 'P').c_str()));
    EXPECT_TRUE(l.scope.Said("is longer than 31 characters; refused"));
    EXPECT_TRUE(l.manager.SetLanguageVoicePath(1, std::string(31, 'P').c_str()));
    // Every accepted call uses one of MAX_VOICE_PATHS places, even for an id that already has one.
    // After 825 and this loop all are used.
    for (int i = 1; i < LanguageManager_Z::MAX_VOICE_PATHS; ++i) EXPECT_TRUE(l.manager.SetLanguageVoicePath(1, "X"));
    EXPECT_FALSE(l.manager.SetLanguageVoicePath(1, "ONE_TOO_MANY"));
    EXPECT_TRUE(l.scope.Said("no room left for ONE_TOO_MANY"));

    // A replacement that would pass 127 characters leaves the default folder.
    LanguageManager_Z& m = l.manager;
    // Setting the count back to 0 frees every place.
    m.m_nVoicePaths = 0;
    m.SetLanguageVoicePath(0, "V");
    m.SetLanguageVoicePath(1, std::string(31, 'W').c_str());
    m.SetCurLanguageId(1);
    char out[LanguageManager_Z::NAME_SIZE];
    const std::string name = "V" + std::string(100, 'n');
    // Replacing "V" with 31 characters would make 131 from 101. The folder stays, though the name
    // is still upper-cased.
    m.LocalizeFileName(name.c_str(), out);
    EXPECT_EQ(std::string(out), "V" + std::string(100, 'N'));
    EXPECT_TRUE(l.scope.Said("left in the default folder"));
    // A name of 128 characters gives an empty result.
    m.LocalizeFileName(std::string(128, 'n').c_str(), out);
    EXPECT_STREQ(out, "");
}

}
