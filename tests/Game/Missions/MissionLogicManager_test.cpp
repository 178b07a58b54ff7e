// The mission manager: the "Missions" rows the data kit writes read back plain and
// scrambled, refused lines, the progress through the phases and its rewards, the queries,
// the return point and the treasure detector's volume.
#include "Support/ShellTestEnv.h"
#include "Support/TempDisc.h"
#include "GameWriters.h"
#include "Host.h"
#include "Missions/MissionLogicManager.h"
#include "Missions/DiscoveryLogicAgent_Z.h"
#include "Shell/LevelAgent_Z.h"
#include "Core/ClassManager_Z.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace MissionLogicManager_testSuite {

MissionsRow Phase(int n) { return {"Phase", n, 0.0f, "", "", -1, -1}; }
MissionsRow Row(const char* kw, const char* name, const char* zone, int first, int count, float id = 0.0f)
{
    return {kw, 0, id, name, zone, first, count};
}

// Phases 0 to 3: phase 0 with the train and a mission row that it ignores; 1.1 in phase 1;
// 2.1 in phase 2 (its zone holds the key byte 'Z'); phase 3 the ending.
std::vector<MissionsRow> FixtureRows()
{
    return {Phase(0),
            Row("Train", "Driver", "Town", 20, 3),
            Row("Mission", "Mirabine", "Town", 5, -1, 1.2f),
            Phase(1),
            Row("Story", "Mirabine", "Town", 30, -1),
            Row("Free", "Colimar", "Country1", -1, -1),
            Row("Mission", "Mirabine", "Mirabine", 1, 2, 1.1f),
            Phase(2),
            Row("Mission", "Colimar", "ZooZ", 3, -1, 2.1f),
            Phase(3)};
}

struct MissionsEnv : ShellTestEnv {
    MissionsEnv()
    {
        savedKey = gData.m_pszDataKey;
        gData.m_pszDataKey = HOST_DEFAULT_DATA_KEY;
        logicHdl = sm->NewAgent(Name_Z("DiscoveryLogicAgent_Z"), "Logic");
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(logicHdl));
    }
    ~MissionsEnv() { gData.m_pszDataKey = savedKey; }
    LevelAgent_Z* Level() { return (LevelAgent_Z*)sm->GetLevelAgent().GetPtr(); }
    MissionLogicManager* M() { return Level()->GetMissionManager(); }
    SaveSlot Slot() { return Level()->GetCurrentSaveState()->GetCurrentSlot(); }
    BaseLogicAgent_Z* Logic() { return (BaseLogicAgent_Z*)sm->GetLogicAgent().GetPtr(); }
    // Writes the rows as "GAME/Missions" and reads them, plain or scrambled.
    void Load(const std::string& text, bool scrambled)
    {
        const u32 flags = gData.m_nFlags;
        if (scrambled) gData.m_nFlags |= FLAG_SCRAMBLED_GAMEDEF;
        else gData.m_nFlags &= ~u32(FLAG_SCRAMBLED_GAMEDEF);
        disc.Put(std::string("GAME/Missions") + (scrambled ? ".cgf" : ".tgf"),
                 scrambled ? ScrambleGameDefinition(text, gData.m_pszDataKey) : text);
        M()->LoadMissions();
        gData.m_nFlags = flags;
    }
    void InTown()
    {
        if (!sm->GetMainGame().IsValid()) gm().AddGame(NewWorld("Town"), "Town", 1, 1, Name_Z("CameraAgent_Z"));
    }
    TempDisc disc;
    ABC_AgentHdl logicHdl;
    u32 savedKey = 0;
};

// Phase 0 keeps the train and ignores its mission row; "Story" and "Free" share a list; the
// cut-scene field "20(3)" gives 20, 21, 22, "30" alone 30, nothing -1; the scrambled file
// gives the same rows, including the zone that holds the key byte.
TEST(MissionLogicManager, TheMissionRowsWrittenAreReadBackPlainAndScrambled)
{
    ASSERT_EQ(u8(HOST_DEFAULT_DATA_KEY), u8('Z')) << "the fixture's zone must hold the key byte";
    const std::string text = MissionsFileText(FixtureRows());
    EXPECT_NE(text.find("\nPhase\t0\nTrain\tDriver\tTown\t20(3)\nMission\t1.2\tMirabine\tTown\t5\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\nFree\tColimar\tCountry1\n"), std::string::npos) << text;
    for (bool scrambled : {false, true}) {
        SCOPED_TRACE(scrambled);
        MissionsEnv env;
        env.Load(text, scrambled);
        MissionLogicManager* m = env.M();
        ASSERT_TRUE(m->IsMissionsLoaded());
        ASSERT_EQ(m->GetNbPhases(), 4);
        const MissionLogicManager::PhaseInfo& p0 = m->GetPhase(0);
        EXPECT_EQ(p0.m_Missions.GetSize(), 0);
        ASSERT_EQ(p0.m_Trains.GetSize(), 1);
        EXPECT_STREQ(p0.m_Trains[0].m_szName, "Driver");
        EXPECT_EQ(p0.m_Trains[0].m_Zone, Name_Z("Town"));
        ASSERT_EQ(p0.m_Trains[0].m_RtcIds.GetSize(), 3);
        EXPECT_EQ(p0.m_Trains[0].m_RtcIds[2], 22);
        const MissionLogicManager::PhaseInfo& p1 = m->GetPhase(1);
        ASSERT_EQ(p1.m_Stories.GetSize(), 2);
        EXPECT_STREQ(p1.m_Stories[1].m_szName, "Colimar");
        EXPECT_EQ(p1.m_Stories[0].m_RtcIds.GetSize(), 1);
        EXPECT_EQ(p1.m_Stories[0].m_RtcIds[0], 30);
        EXPECT_EQ(p1.m_Stories[1].m_RtcIds[0], -1);
        ASSERT_EQ(p1.m_Missions.GetSize(), 1);
        EXPECT_STREQ(p1.m_Missions[0].m_szName, "Mirabine");
        EXPECT_EQ(p1.m_Missions[0].m_nLevel, 17);
        EXPECT_EQ(p1.m_Missions[0].m_nState, 2);
        EXPECT_EQ(p1.m_Missions[0].m_RtcIds.GetSize(), 2);
        const MissionLogicManager::PhaseInfo& p2 = m->GetPhase(2);
        ASSERT_EQ(p2.m_Missions.GetSize(), 1);
        EXPECT_EQ(p2.m_Missions[0].m_Zone, Name_Z("ZooZ"));
        EXPECT_EQ(p2.m_Missions[0].m_nLevel, 20);
        EXPECT_EQ(m->GetPhase(3).m_Missions.GetSize(), 0);
        EXPECT_FALSE(env.Said("refused"));
        m->LoadMissions();      // once only
        EXPECT_EQ(m->GetNbPhases(), 4);
    }
}

// Bad lines get a message and add nothing: too long, a name or zone of 16 characters, a
// mission id of no level (its GameSuccess index would be -18), cut-scene counts or ids
// outside a signed byte; a row before the first "Phase".
TEST(MissionLogicManager, BadMissionLinesAreRefusedWithAMessage)
{
    MissionsEnv env;
    const std::string bad[] = {
        "Mission\t1.1\tMirabine\tTown\t1(2)\t" + std::string(260, 'x'),
        "Mission\t1.1\tMirabine_Sixteen\tTown",
        "Story\tMirabine\tTown_Is_Sixteen!",
        "Mission\t5.5\tMirabine\tTown",
        "Mission\t0\tMirabine\tTown",
        "Train\tDriver\tTown\t20(200)",
        "Train\tDriver\tTown\t127(2)",
        "Story\tDriver\tTown\t-129",
        std::string(130, 'M') + "\t1.1\tMirabine\tTown",
    };
    std::string text = "Mission\t1.1\tEarly\tTown\nPhase\t0\nPhase\t1\n";
    for (const std::string& line : bad) text += line + "\n";
    text += "Mission\t1.2\tGood\tTown\t-128(2)\n";
    env.Load(text, false);
    MissionLogicManager* m = env.M();
    ASSERT_EQ(m->GetNbPhases(), 2);
    const MissionLogicManager::PhaseInfo& p1 = m->GetPhase(1);
    EXPECT_EQ(p1.m_Stories.GetSize() + p1.m_Trains.GetSize(), 0);
    ASSERT_EQ(p1.m_Missions.GetSize(), 1);
    EXPECT_STREQ(p1.m_Missions[0].m_szName, "Good");
    EXPECT_EQ(p1.m_Missions[0].m_RtcIds[1], -127);
    // The long line's own message, then one for each other bad line and the early row.
    EXPECT_EQ(env.TimesSaid("; line refused"), int(std::size(bad)));
    EXPECT_TRUE(env.Said("a row before the first \"Phase\""));
    EXPECT_TRUE(env.Said("a line is longer than 255 characters; refused"));
    EXPECT_TRUE(env.Said("a mission id of no game level"));
    EXPECT_TRUE(env.Said("a cut-scene count outside 0 to 127"));
    EXPECT_TRUE(env.Said("a cut-scene id outside -128 to 127"));
}

// A new story: phase 0 done, phase 1 open with 1.1 (level 17) open, 2.1 locked; the train's
// cut-scenes of the main game's world.
TEST(MissionLogicManager, InitMissionsOpensPhaseOneAndTheTrainGivesItsIds)
{
    MissionsEnv env;
    env.Load(MissionsFileText(FixtureRows()), false);
    MissionLogicManager* m = env.M();
    EXPECT_EQ(m->GetTrainRTCId(0), -1) << "no main game";
    m->InitMissions();
    EXPECT_EQ(m->GetPhase(0).m_nState, 1);
    EXPECT_EQ(m->GetPhase(1).m_nState, 0);
    EXPECT_EQ(m->GetPhase(2).m_nState, 2);
    EXPECT_EQ(m->GetCurrentPhase(), 1);
    EXPECT_EQ(m->GetPhase(1).m_Missions[0].m_nLevel, 17);
    EXPECT_EQ(m->GetPhase(1).m_Missions[0].m_nState, 0);
    EXPECT_EQ(m->GetPhase(2).m_Missions[0].m_nState, 2);
    env.InTown();
    const long expected[] = {20, 21, 22, -1};
    for (long n = 0; n < 4; ++n) EXPECT_EQ(m->GetTrainRTCId(n), expected[n]) << n;
    EXPECT_EQ(m->GetTrainRTCId(-1), -1);
    EXPECT_EQ(m->GetMissionFromLevelId(17), 0);
    EXPECT_EQ(m->GetMissionFromLevelId(20), -1);
    EXPECT_EQ(m->InMissionCharac("Mirabine_Home"), 1u);
    EXPECT_EQ(m->InMissionCharac("Colimar"), 0u);
    MissionLogicManager::MissionInfo info;
    ASSERT_EQ(m->GetAnyMissionFromLevelId(20, info), 1u);
    EXPECT_STREQ(info.m_szName, "Colimar");
    EXPECT_EQ(info.m_RtcIds.GetSize(), 1);
    EXPECT_EQ(m->GetAnyMissionFromLevelId(18, info), 0u);
}

// Fewer than two phases: phase 0 done, the current phase left as it is.
TEST(MissionLogicManager, InitMissionsWithOnePhaseOpensNothing)
{
    MissionsEnv one;
    one.Load("Phase\t0\n", false);
    one.M()->InitMissions();
    EXPECT_EQ(one.M()->GetPhase(0).m_nState, 1);
    EXPECT_EQ(one.M()->GetCurrentPhase(), -1);
}

// Story: winning 1.1 adds three stars, a pending star, a save request and opens phase 2;
// winning again brings nothing; winning 2.1 reaches the ending: the outro becomes available
// at once unless free play already is, when it stays pending.
TEST(MissionLogicManager, EndCurrentMissionRewardsAndUnlocksInStoryMode)
{
    for (bool freeOpen : {false, true}) {
        SCOPED_TRACE(freeOpen);
        MissionsEnv env;
        env.Load(MissionsFileText(FixtureRows()), false);
        MissionLogicManager* m = env.M();
        SaveSlot slot = env.Slot();
        slot.SetMode(SaveSlot::MODE_STORY);
        slot.SetModeAvailable(SaveSlot::MODE_FREE, freeOpen);
        const u8 stars = slot.GetStars();
        m->InitMissions();
        m->SetCurrentMission(m->GetMissionFromLevelId(17));
        m->EndCurrentMission(1);
        EXPECT_EQ(slot.GetStars(), stars + 3);
        EXPECT_EQ(m->IsStarPending(), 1);
        EXPECT_EQ(env.Logic()->IsSaveOnExit(), 1);
        EXPECT_EQ(m->GetPhase(1).m_nState, 1);
        EXPECT_EQ(m->GetCurrentPhase(), 2);
        EXPECT_EQ(m->GetPhase(2).m_Missions[0].m_nState, 0);
        EXPECT_EQ(m->GetCurrentMission(), -1);

        env.Logic()->SetSaveOnExit(0);
        m->SetStarPending(0);
        m->SetCurrentMission(m->GetMissionFromLevelId(17));
        m->EndCurrentMission(1);
        EXPECT_EQ(slot.GetStars(), stars + 3);
        EXPECT_EQ(m->IsStarPending(), 0);
        EXPECT_EQ(env.Logic()->IsSaveOnExit(), 0);
        EXPECT_EQ(m->GetCurrentPhase(), 2);

        m->SetCurrentMission(m->GetMissionFromLevelId(20));
        m->EndCurrentMission(1);
        EXPECT_EQ(m->GetCurrentPhase(), 3);
        EXPECT_EQ(slot.GetStars(), stars + 6);
        EXPECT_EQ(m->IsOutroPending(), freeOpen ? 1 : 0);
        EXPECT_EQ(slot.IsModeAvailable(1), freeOpen ? 0 : 1);
    }
}

// Free play: a win at level 22 unlocks video 6 and asks for a save, without stars.
TEST(MissionLogicManager, EndCurrentMissionInFreePlayUnlocksTheVideo)
{
    MissionsEnv env;
    env.Load(MissionsFileText(FixtureRows()), false);
    MissionLogicManager* m = env.M();
    SaveSlot slot = env.Slot();
    slot.SetMode(SaveSlot::MODE_FREE);
    slot.SetStarted(1);
    m->UpdateFromSave();
    EXPECT_EQ(m->GetCurrentPhase(), 3);
    EXPECT_EQ(m->GetPhase(0).m_nState, 1);
    EXPECT_EQ(m->GetPhase(2).m_Missions[0].m_nState, 1);
    const u8 stars = slot.GetStars();
    env.Level()->SetCurrentLevel(22);
    m->EndCurrentMission(1);
    EXPECT_EQ(slot.IsVideoUnlocked(6), 1);
    EXPECT_EQ(slot.GetStars(), stars);
    EXPECT_EQ(m->IsStarPending(), 0);
    EXPECT_EQ(env.Logic()->IsSaveOnExit(), 1);
}

// A saved story: 1.1 won in the profile opens phase 2; both won reach the ending.
TEST(MissionLogicManager, UpdateFromSaveReplaysTheWonMissions)
{
    MissionsEnv env;
    env.Load(MissionsFileText(FixtureRows()), false);
    MissionLogicManager* m = env.M();
    SaveSlot slot = env.Slot();
    slot.SetMode(SaveSlot::MODE_STORY);
    slot.SetGameSuccess(0, 1);
    m->UpdateFromSave();
    EXPECT_EQ(m->GetCurrentPhase(), 2);
    EXPECT_EQ(m->GetPhase(1).m_Missions[0].m_nState, 1);
    EXPECT_EQ(m->GetPhase(2).m_Missions[0].m_nState, 0);
    slot.SetGameSuccess(3, 1);
    m->UpdateFromSave();
    EXPECT_EQ(m->GetCurrentPhase(), 3);
    EXPECT_EQ(m->IsOutroPending(), 1);
    m->UnlockFreeMode();
    EXPECT_EQ(slot.IsModeAvailable(1), 0);
    EXPECT_EQ(slot.IsModeAvailable(SaveSlot::MODE_FREE), 1);
    EXPECT_EQ(slot.IsModeAvailable(SaveSlot::MODE_HIDE), 1);
}

// The caller's array holds three levels: a fourth mission is left out with a message and
// the entry behind the array stays as it was; fewer missions fill the rest with -1.
TEST(MissionLogicManager, GetFreeCharacMissionsWritesAtMostThreeLevels)
{
    MissionsEnv env;
    env.Load("Phase\t0\nPhase\t1\nM\t1.1\tMira\tTown\nM\t1.2\tMira\tTown\nM\t1.1\tMira\tTown\nPhase\t2\n"
             "M\t1.3\tMira\tTown\nM\t2.1\tMira\tTown\nM\t2.2\tColi\tTown\nPhase\t3\nM\t3.1\tMira\tTown\n",
             false);
    long levels[4] = {0, 0, 0, 77};
    env.M()->GetFreeCharacMissions("Mirabine", levels);
    EXPECT_EQ(levels[0], 17);
    EXPECT_EQ(levels[1], 18);
    EXPECT_EQ(levels[2], 19);
    EXPECT_EQ(levels[3], 77);
    EXPECT_TRUE(env.Said("Mirabine has more than 3 missions; level 20 left out"));
    env.M()->GetFreeCharacMissions("Colimar", levels);
    EXPECT_EQ(levels[0], 21);
    EXPECT_EQ(levels[1], -1);
    EXPECT_EQ(levels[2], -1);
}

// The return position applies once, to its own level; the return launches that level, or
// nothing while big files are written.
TEST(MissionLogicManager, UseSavedPosOnceAndTheReturnLaunchesTheLevel)
{
    MissionsEnv env;
    MissionLogicManager* m = env.M();
    EXPECT_EQ(m->UseSavedPos(), 0u);
    m->SetReturnLevel(9);
    m->SetReturnPos(Vec3f(1.0f, 2.0f, 3.0f), 0.5f);
    env.Level()->SetCurrentLevel(10);
    EXPECT_EQ(m->UseSavedPos(), 0u);
    env.Level()->SetCurrentLevel(9);
    EXPECT_EQ(m->UseSavedPos(), 1u);
    EXPECT_EQ(m->UseSavedPos(), 0u);
    EXPECT_EQ(m->GetReturnPos().z, 3.0f);

    m->SetReturnLevel(9);
    env.cm().SetBFModes(0, 1);
    m->ReturnToPreviousLevel();
    EXPECT_EQ(env.Level()->IsLaunchPending(), 0);
    env.cm().SetBFModes(0, 0);
    m->ReturnToPreviousLevel();
    EXPECT_EQ(env.Level()->IsLaunchPending(), 1);
}

// The detector's beep: 0.6 at the object, 0.325 at d2 = 3, distances below 0.01 as 0.01.
TEST(MissionLogicManager, TheDetectorVolumeFallsWithTheSquaredDistance)
{
    EXPECT_FLOAT_EQ(MissionLogicManager::DetectorVolume(3.0f), 0.325f);
    EXPECT_FLOAT_EQ(MissionLogicManager::DetectorVolume(0.0f), 0.6f - 0.55f * 0.01f / 6.0f);
    EXPECT_FLOAT_EQ(MissionLogicManager::DetectorVolume(6.0f), 0.05f);
}

// Long "Interactions" lines and names of 32 characters are refused with a message.
TEST(MissionLogicManager, BadInteractionLinesAreRefusedWithAMessage)
{
    MissionsEnv env;
    std::string text = InteractionsFileText({{"INT_Bag", "Shake", 25.0f, 2, 0.75f}});
    text += std::string(32, 'C') + "\tShake\n";
    text += "INT_Box\t" + std::string(32, 'G') + "\n";
    text += "INT_Box\tPush\t3\t1\t" + std::string(400, '7') + "\n";
    env.disc.Put("GAME/Interactions.tgf", text);
    env.M()->LoadInteraction();
    ASSERT_EQ(env.M()->GetNbInteractions(), 1);
    EXPECT_EQ(env.M()->GetInteraction(0).m_ClassName, Name_Z("INT_Bag"));
    EXPECT_TRUE(env.Said("a line is longer than 311 characters; refused"));
    EXPECT_EQ(env.TimesSaid("a name longer than 31 characters"), 2);
}

} // namespace MissionLogicManager_testSuite
