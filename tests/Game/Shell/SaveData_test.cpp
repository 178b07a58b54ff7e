// The save record and its file: defaults, slot cleaning, checked readers of a corrupt
// record, the auto-save and auto-load through the flash, a rejected version and a failed
// write.
#include "Support/LogicTestEnv.h"
#include "SaveWriters.h"
#include "Nand.h"
#include "Shell/BaseLogicAgent_Z.h"
#include <gtest/gtest.h>

namespace SaveData_testSuite {

// Tests the save record and its flash file: a default record's bytes and fields, Clean on one
// profile slot, the checked slot readers on bad values, a file written by SaveCurrentData and read
// back by AutoLoad, a hand-built file accepted or refused by its version, and a failed flash write
// during ExitGame. BE32 reads four bytes of a string as one big-endian signed word, most
// significant first, so bytes 00 00 00 01 give 1. Each test builds its own environment; only the
// fourth passes state on, as the raw file bytes carried from its first scope to its second.
s32 BE32(const std::string& b, size_t at)
{
    // Each char goes through u8 before widening, so a byte such as 0xFF becomes 255 instead of a
    // sign-extended negative value that would fill the higher bytes with ones.
    return s32(u32(u8(b[at])) << 24 | u32(u8(b[at + 1])) << 16 | u32(u8(b[at + 2])) << 8 | u32(u8(b[at + 3])));
}

TEST(SaveData, DefaultsAreTheRecordsAndUnsetFieldsAreZero)
{
    SaveData d;
    const u8* b = d.GetBytes();
    EXPECT_EQ(b[0], 1);
    // Spot checks across the record that unset bytes start at zero; the streamed offset names the
    // failing byte in the message.
    for (u32 at : {1u, 2u, 3u, 8u, 9u, 10u, 11u, 33u, 34u, 35u, 8014u, 8100u, 8243u}) EXPECT_EQ(b[at], 0) << at;
    EXPECT_EQ(d.GetVersion(), 0x08101501u);
    // With the version 0x08101501 stored at bytes 4 to 7, its top byte 0x08 must sit at offset 4.
    EXPECT_EQ(b[4], 0x08);   // big-endian in memory as on file
    EXPECT_EQ(d.GetNbPlayers(), 1);
    EXPECT_EQ(d.GetCurrentPlayer(), 0);
    EXPECT_EQ(d.GetMusicVol(), 1.0f);
    EXPECT_EQ(d.GetBrightness(), 0.5f);
    EXPECT_EQ(d.GetScreenWidth(), 640);
    EXPECT_EQ(d.GetScreenHeight(), 480);
    EXPECT_EQ(d.GetLastResult(), -1);
    EXPECT_EQ(d.GetCurrentSlotIndex(), 0);
    EXPECT_EQ(b[8012], 1);
    EXPECT_EQ(b[8013], 2);
    // In every slot -1 marks an unset zone, game, object state, party time and counter, and only
    // mode 0 and video 0 start available.
    for (int i = 0; i < SaveData::NB_SLOTS; ++i) {
        SaveSlot s = d.GetSlot(i);
        EXPECT_EQ(s.GetZone(), -1);
        EXPECT_EQ(s.GetGame(), -1);
        EXPECT_EQ(s.IsModeAvailable(0), 1);
        EXPECT_EQ(s.IsModeAvailable(3), 0);
        EXPECT_EQ(s.GetObjectState(6, 19), -1);
        EXPECT_EQ(s.GetPartyTime(), -1.0f);
        EXPECT_EQ(s.GetPartyCounter(), -1);
        EXPECT_EQ(s.IsVideoUnlocked(0), 1);
        EXPECT_EQ(s.IsVideoUnlocked(1), 0);
        EXPECT_EQ(s.IsArtworkUnlocked(0), 0);
    }
}

TEST(SaveData, CleanResetsProgressButKeepsUnlocksAndObjectives)
{
    TestEngine<> env;
    SaveData d;
    // s reads the record's own bytes: Clean(1) on d below changes what s returns, so it is a view
    // and not a copy.
    SaveSlot s = d.GetSlot(1);
    s.SetStarted(1);
    s.SetMode(SaveSlot::MODE_HIDE);
    s.SetGameSuccess(11, 1);
    s.SetObjectState(3, 4, 2);
    s.SetPartyTime(12.5f);
    s.Set8(1956, 1);            // an artwork
    s.Set8(1971, 1);            // a video
    s.Set32(52, 2);             // the first objective's zone
    s.Set8(44, 1);
    // Clean resets the started flag, mode, game success, object states, party time and byte 44,
    // but leaves the artwork byte at 1956, the video byte at 1971 and the objective zone at 52 as
    // they were set.
    d.Clean(1);
    EXPECT_EQ(s.IsStarted(), 0);
    EXPECT_EQ(s.GetMode(), 0);
    EXPECT_EQ(s.GetGameSuccess(11), 0);
    EXPECT_EQ(s.GetObjectState(3, 4), -1);
    EXPECT_EQ(s.GetPartyTime(), -1.0f);
    EXPECT_EQ(s.Get8(44), 0);
    EXPECT_EQ(s.IsArtworkUnlocked(0), 1);
    EXPECT_EQ(s.IsVideoUnlocked(1), 1);
    EXPECT_EQ(s.GetObjectiveZone(0), 2);
    // Slot 4 is past the table, so Clean only logs and touches nothing.
    d.Clean(4);
    EXPECT_TRUE(env.Said("SaveData : no profile slot 4 to clean"));
}

// Indices a loaded record hands to later readers stay in their tables.
TEST(SaveData, ACorruptRecordReadsAsNoneThroughTheCheckedReaders)
{
    TestEngine<> env;
    SaveData d;
    SaveSlot s = d.GetSlot(0);
    s.Set8(5, 9);                    // train state
    s.Set8(6, 200);                  // old man
    s.Set32(1276, 7);                // hidden character 0: zone
    s.Set32(1280, 20);               // and object
    s.Set32(52 + 20, -5);            // objective 1: zone
    s.Set32(52 + 20 + 12, 1000);     // and object
    // Each checked reader gives its none value when the stored byte or word lies outside its
    // table: 0 for the train and old man states, -1 for zones and objects.
    EXPECT_EQ(s.GetTrainState(), 0);
    EXPECT_EQ(s.GetOldManState(), 0);
    EXPECT_EQ(s.GetHiddenZone(0), -1);
    EXPECT_EQ(s.GetHiddenObject(0), -1);
    EXPECT_EQ(s.GetObjectiveZone(1), -1);
    EXPECT_EQ(s.GetObjectiveObject(1), -1);
    // Out-of-range indices into the tables themselves read as none too: hidden character 5,
    // object-state first index 7 and game success 12.
    EXPECT_EQ(s.GetHiddenZone(5), -1);
    EXPECT_EQ(s.GetObjectState(7, 0), -1);
    EXPECT_EQ(s.GetGameSuccess(12), 0);
    // GetCurrentSlot with index 9 logs and falls back to slot 3, so the zone written through it is
    // read back from slot 3.
    d.SetCurrentSlotIndex(9);
    d.GetCurrentSlot().SetZone(4);
    EXPECT_TRUE(env.Said("SaveData : profile slot 9 out of range; slot 3 used"));
    EXPECT_EQ(d.GetSlot(3).GetZone(), 4);
}

TEST(SaveData, SaveCurrentDataWritesTheFileAndTheNextStartLoadsIt)
{
    // bytes carries the written file out of the first scope so the second environment starts from
    // this file alone.
    std::string bytes;
    {
        LogicTestEnv env;
        EXPECT_FALSE(env.menu().IsSaveValid());     // nothing in the flash yet
        env.record().SetMusicVol(0.5f);
        env.record().SetCurrentSlotIndex(1);
        env.record().SetOption(7);
        env.record().GetSlot(1).SetStarted(1);
        env.record().GetSlot(1).SetMode(SaveSlot::MODE_FREE);
        env.record().GetSlot(1).SetZone(3);
        env.record().SetCurrentLevel(20);
        EXPECT_FALSE(env.Refused("SaveCurrentData"));
        bytes = env.SaveBytes();
        // In the file the version word is at offset 8, four bytes later than in the record, where
        // its top byte is at offset 4.
        ASSERT_EQ(bytes.size(), 8248u);
        EXPECT_EQ(BE32(bytes, 0), 1);
        EXPECT_EQ(BE32(bytes, 8), 0x08101501);
        EXPECT_TRUE(env.menu().IsSaveValid());
    }
    LogicTestEnv env;
    // The saved bytes are put straight into the new environment's flash, and AutoLoad then reads
    // them as at start-up.
    ASSERT_EQ(env.PutSave(std::vector<uint8_t>(bytes.begin(), bytes.end())), SAVE_OK);
    env.menu().AutoLoad();
    EXPECT_TRUE(env.menu().IsSaveValid());
    EXPECT_EQ(env.record().GetMusicVol(), 0.5f);
    // The loaded values reach both the record and the level agent's loaded save state.
    EXPECT_EQ(env.level().GetLoadedSaveState()->GetMusicVol(), 0.5f);
    EXPECT_EQ(env.record().GetSlot(1).IsStarted(), 1);
    // The per-run fields.
    EXPECT_EQ(env.record().GetCurrentSlotIndex(), 3);
    // Slot index 1, option 7, level 20 and slot 1's mode and zone were saved, yet come back as 3,
    // 0, 0 and each slot's default mode 0, zone -1 and game -1, while slot 1's started flag
    // survives.
    EXPECT_EQ(env.record().GetNbPlayers(), 1);
    EXPECT_EQ(env.record().GetCurrentLevel(), 0);
    EXPECT_EQ(env.record().GetNbWatchedRemotes(), 1);
    EXPECT_EQ(env.record().GetLastResult(), -1);
    EXPECT_EQ(env.record().GetOption(), 0);
    for (int i = 0; i < SaveData::NB_SLOTS; ++i) {
        EXPECT_EQ(env.record().GetSlot(i).GetMode(), 0);
        EXPECT_EQ(env.record().GetSlot(i).GetZone(), -1);
        EXPECT_EQ(env.record().GetSlot(i).GetGame(), -1);
    }
}

// The data kit's save file read back by the game.
TEST(SaveData, TheDataKitsSaveFileLoads)
{
    // Versions one apart: only the exact one loads.
    const struct { u32 version; bool valid; } cases[] = {{0x08101501, true}, {0x08101500, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        LogicTestEnv env;
        SaveFileRecord rec;
        rec.version = c.version;
        // The float at file offset 20 becomes the music volume 0.25 and the word at 44 the screen
        // width 854.
        rec.Float(20, 0.25f).Word(12, 4).Byte(32, 1).Byte(76 + 1984 * 2, 1).Word(44, 854);
        ASSERT_EQ(env.PutSave(SaveFileBytes(rec)), SAVE_OK);
        env.menu().AutoLoad();
        EXPECT_EQ(env.menu().IsSaveValid(), c.valid);
        EXPECT_EQ(env.menu().GetSaveStatus(), c.valid ? 1 : -1);
        if (c.valid) {
            EXPECT_EQ(env.record().GetMusicVol(), 0.25f);
            EXPECT_EQ(env.record().GetSlot(2).IsStarted(), 1);
            EXPECT_EQ(env.record().GetScreenWidth(), 854);
            EXPECT_EQ(env.record().GetOption(), 1);
        } else {
            // A refused version is a read error with status -1, and the record keeps its default
            // volume and width.
            EXPECT_EQ(env.save->GetLastError(), SAVE_ERR_READ);
            EXPECT_TRUE(env.Said("MenuManager : the save's version 08101500 is not 08101501; defaults kept"));
            EXPECT_EQ(env.record().GetMusicVol(), 1.0f);
            EXPECT_EQ(env.record().GetScreenWidth(), 640);
        }
        EXPECT_EQ(env.record().GetNbPlayers(), 1);   // the per-run fields in every case
        EXPECT_EQ(env.record().GetCurrentSlotIndex(), 3);
    }
}

// Logs its level launches through the saving notice.
class SavingLogic : public BaseLogicAgent_Z {
    AGENT_CLASS_Z(SavingLogic, BaseLogicAgent_Z)
public:
    // Must run before the class is registered and an agent of it made; the test pairs it with
    // CleanClass at the end.
    static void InitClass() { BaseLogicAgent_Z::InitClass(); DeclareClass<SavingLogic>({}); }
};

TEST(SaveData, AFailedWriteEndsTheNoticeAndSendsThePlayerToTheSaveScreen)
{
    LogicTestEnv env;
    SavingLogic::InitClass();
    env.cm().Register<SavingLogic>("SavingLogic", "BaseLogicAgent_Z");
    ABC_AgentHdl agent = env.sm->NewAgent(Name_Z("SavingLogic"), nullptr);
    env.sm->SetLogicAgent(BaseLogicAgent_ZHdl(agent));
    BaseLogicAgent_Z* logic = env.sm->GetLogicAgent();
    logic->SetSaveOnExit(1);
    // Makes the flash create step fail with an access error, so the save-on-exit write in ExitGame
    // fails.
    HostNandFail(HOST_NAND_CREATE, NAND_RESULT_ACCESS, 0, 100);
    logic->ExitGame();
    // After the failure the notice and save-on-exit are off, the save level is -1, no timed
    // message remains and a launch of level 2 waits.
    EXPECT_FALSE(logic->IsSavingNotice());
    EXPECT_FALSE(logic->IsSaveOnExit());
    EXPECT_EQ(logic->GetSaveLevel(), -1);
    EXPECT_EQ(env.sm->GetNbTimedMessages(), 0);
    EXPECT_TRUE(env.level().IsLaunchPending());
    EXPECT_EQ(env.level().GetCurrentLevel(), 2);
    // The next frame starts fade 2; after 70 more frames the level command names the save screen
    // script.
    env.Frame();
    EXPECT_TRUE(env.menu().IsFadeRunning());
    EXPECT_EQ(env.menu().GetFadeId(), 2);
    env.Frames(70);
    EXPECT_STREQ(env.level().GetCommand(), "Source Script\\Startup\\Save.tsc");
    EXPECT_EQ(env.TimesSaid("> Source Script"), 1);   // the save screen only
    // The handle is dropped before CleanClass so no agent of the class is held while it is
    // cleaned.
    agent = ABC_AgentHdl();
    SavingLogic::CleanClass();
}

} // namespace SaveData_testSuite
