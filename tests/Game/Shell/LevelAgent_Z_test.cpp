// The level agent: the level table, launching with and without a fade, the teardown and
// the refusal of levels outside the table.
#include "Support/LogicTestEnv.h"
#include "ABC_Message_Game.h"
#include <gtest/gtest.h>

namespace LevelAgent_Z_testSuite {

TEST(LevelAgent_Z, MissionIdsNamesAndFolders)
{
    // Major.minor ids map to levels from 17, three per major, so 4.3 gives 17 + 3*3 + 2 = 28; ids
    // off the table, such as 1.15, 7.0, 0.0 or 1.1000001, give -1.
    const struct { f32 id; long level; } ids[] = {
        {1.1f, 17}, {1.2f, 18}, {1.3f, 19}, {2.1f, 20}, {2.3f, 22}, {3.1f, 23}, {4.3f, 28},
        {1.15f, -1}, {7.0f, -1}, {0.0f, -1}, {1.1000001f, -1},
    };
    for (const auto& c : ids) EXPECT_EQ(LevelAgent_Z::GetLevelFromMissionId(c.id), c.level) << c.id;
    const struct { const char* name; long level; const char* folder; } names[] = {
        {"Title", 1, "untouched"}, {"Town", 9, "00-Town"}, {"Seed", 17, "11-Seed"}, {"Carrot", 28, "43-Carrot"},
        {"Train", 16, "untouched"}, {"Save", -1, "untouched"}, {"Foo", -1, "untouched"},
    };
    for (const auto& c : names) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LevelAgent_Z::GetLevelFromMissionName(Name_Z(c.name)), c.level);
        // Preset so a call that writes nothing leaves "untouched"; only mission levels get a
        // folder.
        char out[32] = "untouched";
        LevelAgent_Z::GetLevelPathFromName(Name_Z(c.name), out);
        EXPECT_STREQ(out, c.folder);
    }
}

TEST(LevelAgent_Z, LaunchingAMissionFadesThenTearsDownTwoFramesAfterTheFadeEnds)
{
    LogicTestEnv env;
    // Mission 2.1 is level 20.
    ASSERT_TRUE(env.Run("LaunchLevel 2.1"));
    EXPECT_TRUE(env.level().IsLaunchPending());
    EXPECT_EQ(env.level().GetCurrentLevel(), 20);
    // A launch request leaves no current player.
    EXPECT_EQ(env.record().GetCurrentPlayer(), -1);
    int endFrame = -1, launchFrame = -1;
    // Records the first frame with an opaque screen and the first frame a command is set.
    for (int frame = 0; frame < 100 && launchFrame < 0; ++frame) {
        env.Frame();
        if (endFrame < 0 && env.menu().GetFadeAlpha() == MenuManager::FADE_OPAQUE) endFrame = frame;
        if (env.level().GetCommand()[0]) launchFrame = frame;
    }
    EXPECT_EQ(env.menu().GetFadeId(), 2);
    // The fade runs about 60 frames.
    EXPECT_NEAR(endFrame, 60, 1);    // 1.0 s to black
    // The command comes two frames after the screen is black.
    EXPECT_EQ(launchFrame - endFrame, 2);
    EXPECT_STREQ(env.level().GetCommand(), "Source Script\\Game\\Balloon.tsc");
    EXPECT_TRUE(env.Said("> Source Script\\Game\\Balloon.tsc"));
    EXPECT_FALSE(env.level().IsLaunchPending());
    EXPECT_FALSE(env.menu().IsFadeRunning());
    SaveSlot slot = env.record().GetCurrentSlot();
    // Level 20's launch sets game 3 and clears the zone to -1.
    EXPECT_EQ(slot.GetGame(), 3);
    EXPECT_EQ(slot.GetZone(), -1);
}

TEST(LevelAgent_Z, LaunchRequestsAsTheTableAndTheFlagsSay)
{
    struct Case {
        const char* what;
        long level;
        char fade;
        s32 current, flags, zone, game;
        const char* command;
    };
    // The level argument's low byte is the level and the bits above are flags, so 0x104 gives
    // level 4 with flags 0x100.
    const Case cases[] = {
        {"no fade", 23, 0, 23, 0, -1, 6, "Source Script\\Game\\Crop.tsc"},
        {"flags", 0x104, 0, 4, 0x100, -1, -1, "Source Script\\Startup\\Menu.tsc"},
        {"a zone", 7, 0, 7, 0, 0, -1, "Source Script\\Scenery\\Intro.tsc"},
        {"the train", 16, 0, 16, 0, -1, -1, "Source Script\\Scenery\\Train.tsc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogicTestEnv env;
        // Zone and game start at 5, so each case shows which ones the launch overwrites.
        env.record().GetCurrentSlot().SetZone(5);
        env.record().GetCurrentSlot().SetGame(5);
        env.level().LaunchLevel(c.level, c.fade);
        // The command is set only when the launch message is handled, during the next frame.
        EXPECT_EQ(env.level().GetCommand()[0], 0);   // not before the message
        env.Frame();
        EXPECT_FALSE(env.menu().IsFadeRunning());
        EXPECT_EQ(env.record().GetCurrentLevel(), c.current);
        EXPECT_EQ(env.record().GetLevelFlags(), c.flags);
        EXPECT_EQ(env.record().GetCurrentSlot().GetZone(), c.zone);
        EXPECT_EQ(env.record().GetCurrentSlot().GetGame(), c.game);
        EXPECT_STREQ(env.level().GetCommand(), c.command);
    }
}

TEST(LevelAgent_Z, TheConsoleCommandTakesMissionsNumbersAndNames)
{
    const struct { const char* line; long level; } cases[] = {
        {"LaunchLevel 2.1", 20}, {"LaunchLevel 7", 7}, {"LaunchLevel Town", 9}, {"LaunchLevel Foo", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        LogicTestEnv env;
        // Every line with an argument is accepted; "Foo" names no level, so nothing is pending.
        EXPECT_FALSE(env.Refused(c.line, "LaunchLevel <Number> or <Name> with :"));
        EXPECT_EQ(env.level().IsLaunchPending(), c.level >= 0);
        if (c.level >= 0) {
            EXPECT_EQ(env.level().GetCurrentLevel(), c.level);
        }
    }
    LogicTestEnv env;
    // Without an argument the command is refused with its usage.
    EXPECT_TRUE(env.Refused("LaunchLevel", "LaunchLevel <Number> or <Name> with :"));
}

TEST(LevelAgent_Z, OnlyTheFirstOfTwoLaunchesInAFrameCounts)
{
    LogicTestEnv env;
    env.level().LaunchLevel(23, 0);
    // The second request in the same frame, with a fade, is dropped.
    env.level().LaunchLevel(7, 1);
    env.Frame();
    EXPECT_STREQ(env.level().GetCommand(), "Source Script\\Game\\Crop.tsc");
    EXPECT_FALSE(env.menu().IsFadeRunning());
    // No earlier level has been played, so the previous level is 0.
    EXPECT_EQ(env.level().GetPreviousLevel(), 0);
}

TEST(LevelAgent_Z, TheMainMenuEndsAPartyOtherLevelsKeepIt)
{
    for (long level : {4L, 9L}) {
        SCOPED_TRACE(level);
        LogicTestEnv env;
        env.record().GetCurrentSlot().SetMode(SaveSlot::MODE_HIDE);
        env.level().LaunchLevel(level, 0);
        env.Frame();
        // Level 4 sets the slot's mode to free; level 9 leaves it hidden.
        EXPECT_EQ(env.record().GetCurrentSlot().GetMode(), level == 4 ? SaveSlot::MODE_FREE : SaveSlot::MODE_HIDE);
    }
}

TEST(LevelAgent_Z, GenerationModeNeverFades)
{
    LogicTestEnv env;
    env.cm().SetBFModes(0, 1);
    env.level().LaunchLevel(9, 1);
    // One cycle of the session delivers the launch without the rest of a frame.
    env.sm->Cycle(LogicTestEnv::FRAME);
    // No fade even though the fade argument is 1.
    EXPECT_FALSE(env.menu().IsFadeRunning());
    EXPECT_STREQ(env.level().GetCommand(), "Source Script\\Scenery\\Town.tsc");
    env.cm().SetBFModes(1, 0);
}

// A level outside the table would run the previous level's command again.
TEST(LevelAgent_Z, ALevelOutsideTheTableIsRefusedAndTearsNothingDown)
{
    LogicTestEnv env;
    // A first launch, so a later refusal can be seen not to run its command again.
    env.level().LaunchLevel(7, 0);
    env.Frame();
    ASSERT_EQ(env.TimesSaid("> Source Script\\Scenery\\Intro.tsc"), 1);
    // An extra game whose survival shows the refusal tears nothing down.
    World_ZHdl w = env.NewWorld("Kept");
    ASSERT_TRUE(env.gm().AddGame(w, "Kept", 1, 1, Name_Z("CameraAgent_Z")));

    env.level().LaunchLevel(env.level().GetFollowLevel(), 1);   // no follow-up: -1
    EXPECT_TRUE(env.Said("LevelAgent : no level -1; launch refused"));
    EXPECT_FALSE(env.level().IsLaunchPending());

    env.sm->Send(MSG_START_LEVEL, &env.level(), -1.0f);         // the train's start, with -1
    env.Frame();
    EXPECT_TRUE(env.Said("LevelAgent : no level -1 to launch"));
    EXPECT_FALSE(env.level().IsLaunchPending());
    EXPECT_EQ(env.TimesSaid("> Source Script\\Scenery\\Intro.tsc"), 1);
    // The extra game is still there, then removed so the environment ends as it began.
    EXPECT_EQ(env.gm().GetNbGames(), 1);
    env.gm().RemoveGame(0);
}

} // namespace LevelAgent_Z_testSuite
