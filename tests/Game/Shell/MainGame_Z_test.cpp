// The game's start-up hooks on the whole program: the option word, the save title, the two
// class tables and what the script manager makes at start.
#include "Support/ProgramFixture.h"
#include "Shell/MainGame_Z.h"
#include "Shell/GameClasses.h"
#include "Shell/ScriptManager_Z.h"
#include "Shell/ScriptInputManager_Z.h"
#include "Shell/AgentUpdaterManipulator.h"
#include "WalkPick/SeedPlayer_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Core/ClassManager_Z.h"
#include "Services/RVLSaveManager_Z.h"
#include "Sc.h"
#include "Vi.h"
#include <gtest/gtest.h>
#include <string>

namespace MainGame_Z_testSuite {

// One table entry: a class name and the base name its class description must carry. Each row is
// checked four ways: the class index exists, the base matches, the name makes an object, and that
// object's class name reads back.
struct Row {
    const char* name;
    const char* base;
};

// The game classes, registered under their names less "_Z".
const Row kGameRows[] = {
    {"AgentUpdaterManipulator", "Manipulator"}, {"PlayerMove", "LodMove"}, {"OtherMove", "LodMove"},
    {"CameraBasic", "CameraEngineZone"}, {"SplineCamera", "CameraEngineZone"},
    {"MenuManipulatorCamera", "CameraGame"}, {"FocusCameraManipulator", "CameraGame"},
    {"InteractionCameraManipulator", "CameraGame"}, {"Hourglass", "ManipulatorDraw"}, {"FontManager", "BaseObject"},
    {"SentenceManager", "BaseObject"}, {"MenuManager", "ManipulatorDraw"}, {"MissionLogicManager", "Manipulator"},
    {"SeedCameraManipulator", "CameraGame"}, {"SeedPlayerMove", "PlayerMove"}, {"SeedMirabineMove", "OtherMove"},
    {"CookCameraManipulator", "CameraGame"}, {"CookGameManager", "Manipulator"}, {"CookPlayerMove", "PlayerMove"},
    {"DiscoverPlayerMove", "PlayerMove_Z"}, {"BalloonGameManager", "Manipulator"}, {"BalloonMove", "ObjectsMove"},
    {"BalloonPlayerMove", "PlayerMove_Z"}, {"BalloonColimarMove", "LodMove"}, {"SmellPlayerMove", "PlayerMove"},
    {"CropGameManager", "Manipulator"}, {"CropPlayerMove", "PlayerMove"}, {"CropFlowerMove", "ObjectsMove"},
    {"WormGameManager", "Manipulator"}, {"WormPlayerMove", "PlayerMove"}, {"WormEnemyMove", "ObjectsMove"},
    {"MusicGameManager", "Manipulator"}, {"MusicPlayerMove", "LodMove"}, {"RacePlayerMove", "LodMove"},
    {"RaceBotMove", "RacePlayerMove"}, {"SplineBot", "BaseObject"}, {"HidePartyPlayerMove", "PlayerMove_Z"},
    {"TrainMove", "OtherMove"}, {"InGameManager", "ManipulatorDraw"}, {"InGameHUDGroup", "InGameElement"},
    {"InGameHUDObject", "InGameElement"}, {"InGameSurface", "InGameHUDObject"},
    {"InGameAnimatedObject", "InGameHUDObject"}, {"InGameHUDText", "InGameElement"},
    {"InGameCounter", "InGameHUDText"}, {"InGameTimer", "InGameCounter"}, {"InGamePercent", "InGameCounter"},
    {"InGameInteractiveObject", "InGameHUDObject"}, {"InGameInteractiveText", "InGameHUDText"},
    {"InGameInclude", "InGameElement"}, {"BasicRtcPlayer", "RtcPlayer_Z"}, {"PaddleManager", "Manipulator"},
    {"RVLCheckDVDError", "Manipulator"}, {"CharacterDescription", "ResourceObject"},
    {"GameParameters", "ResourceObject"}, {"InGameFile", "ResourceObject"},
};

// The agent classes, under their full names.
const Row kAgentRows[] = {
    {"GameMember_Z", "LodAgent_Z"}, {"CakeIngredient_Z", "LodAgent_Z"}, {"Other_Z", "LodAgent_Z"},
    {"Poster_Cornucopia", "LodAgent_Z"}, {"RaceBonus", "LodAgent_Z"}, {"Player_Z", "GameMember_Z"},
    {"RacePlayer_Z", "GameMember_Z"}, {"RaceBot_Z", "GameMember_Z"}, {"SeedPlayer_Z", "Player_Z"},
    {"CookPlayer_Z", "Player_Z"}, {"CropPlayer_Z", "Player_Z"}, {"BalloonPlayer_Z", "Player_Z"},
    {"SmellPlayer_Z", "Player_Z"}, {"WormPlayer_Z", "Player_Z"}, {"MusicPlayer_Z", "Player_Z"},
    {"DiscoverPlayer_Z", "Player_Z"}, {"HidePartyPlayer_Z", "Player_Z"}, {"RacePommet", "RacePlayer_Z"},
    {"RaceLapinet", "RaceBot_Z"}, {"EarthClod_Z", "AnimatedAgent_Z"}, {"BakingCake", "AnimatedAgent_Z"},
    {"CropFlower", "AnimatedAgent_Z"}, {"RaceObstacle", "AnimatedAgent_Z"}, {"InGameAgent", "AnimatedAgent_Z"},
    {"BalloonBox", "AnimatedAgent_Z"}, {"BalloonObj", "AnimatedAgent_Z"}, {"WormFlower", "AnimatedAgent_Z"},
    {"WormEnemy", "AnimatedAgent_Z"}, {"EarthClod1", "EarthClod_Z"}, {"EarthClod2", "EarthClod_Z"},
    {"EarthClod3", "EarthClod_Z"}, {"EarthClod4", "EarthClod_Z"}, {"EarthClod5", "EarthClod_Z"},
    {"EarthClod6", "EarthClod_Z"}, {"ClickableObjectAgent", "MovingAgent_Z"}, {"SeedBag_Z", "ClickableObjectAgent"},
    {"InteractiveObjectAgent", "ClickableObjectAgent"}, {"SeedBag1", "SeedBag_Z"}, {"SeedBag2", "SeedBag_Z"},
    {"SeedBag3", "SeedBag_Z"}, {"SeedBag4", "SeedBag_Z"}, {"CakeIngredient1", "CakeIngredient_Z"},
    {"CakeIngredient2", "CakeIngredient_Z"}, {"CakeIngredient3", "CakeIngredient_Z"},
    {"CakeIngredient4", "CakeIngredient_Z"}, {"CakeIngredient5", "CakeIngredient_Z"},
    {"CakeIngredient6", "CakeIngredient_Z"}, {"CakeIngredient7", "CakeIngredient_Z"},
    {"CakeIngredient8", "CakeIngredient_Z"}, {"Pommet", "Other_Z"}, {"Colimar", "Other_Z"}, {"Lapinet", "Other_Z"},
    {"Vachelle", "Other_Z"}, {"Mirabine", "Other_Z"}, {"Mr_Tinkel", "Other_Z"}, {"Sprunel", "Other_Z"},
    {"SeedMirabine", "Other_Z"}, {"Train", "Other_Z"}, {"HideColimar", "Other_Z"}, {"HideLapinet", "Other_Z"},
    {"HideVachelle", "Other_Z"}, {"HideMirabine", "Other_Z"}, {"HideMr_Tinkel", "Other_Z"},
    {"RaceSpectator", "Other_Z"}, {"BalloonColimar", "Other_Z"}, {"RaceMr_Tinkel", "RaceSpectator"},
    {"RaceMirabine", "RaceSpectator"}, {"RaceColimar", "RaceSpectator"}, {"INT_Bag", "InteractiveObjectAgent"},
    {"INT_Book", "InteractiveObjectAgent"}, {"INT_Box", "InteractiveObjectAgent"},
    {"INT_Bush", "InteractiveObjectAgent"}, {"INT_Cushion", "InteractiveObjectAgent"},
    {"INT_Dresser", "InteractiveObjectAgent"}, {"INT_Fern", "InteractiveObjectAgent"},
    {"INT_Flowers", "InteractiveObjectAgent"}, {"INT_FlowerVase", "InteractiveObjectAgent"},
    {"INT_Library", "InteractiveObjectAgent"}, {"INT_Oven", "InteractiveObjectAgent"},
    {"INT_OvenOdeline", "InteractiveObjectAgent"}, {"INT_PlantPot", "InteractiveObjectAgent"},
    {"INT_Shelf", "InteractiveObjectAgent"}, {"INT_Shell_Umbrella", "InteractiveObjectAgent"},
    {"INT_Stump", "InteractiveObjectAgent"}, {"INT_Trash", "InteractiveObjectAgent"},
    {"INT_Trunk", "InteractiveObjectAgent"}, {"INT_MudHole", "InteractiveObjectAgent"},
    {"CameraBasicAgent_Z", "CameraAgent_Z"}, {"SplineCameraAgent_Z", "CameraAgent_Z"},
    {"MenuCameraAgent", "CameraAgent_Z"}, {"FocusCameraAgent", "CameraAgent_Z"}, {"BasicRtcAgent_Z", "RtcAgent_Z"},
    {"StreamGameAgent_Z", "StreamAgent_Z"}, {"RTCStreamGameAgent_Z", "StreamGameAgent_Z"},
    {"BaseLogicAgent_Z", "Agent_Z"}, {"LevelAgent_Z", "Agent_Z"}, {"FxBank_Z", "Agent_Z"},
    {"EmptyLogicAgent", "BaseLogicAgent_Z"}, {"LogoLogicAgent", "BaseLogicAgent_Z"},
    {"CommonLogicAgent", "BaseLogicAgent_Z"}, {"TitleLogicAgent", "BaseLogicAgent_Z"},
    {"SaveLogicAgent", "BaseLogicAgent_Z"}, {"ProfileLogicAgent", "BaseLogicAgent_Z"},
    {"MenuLogicAgent", "BaseLogicAgent_Z"}, {"BonusLogicAgent", "BaseLogicAgent_Z"},
    {"TrainLogicAgent", "BaseLogicAgent_Z"}, {"MissionLogicAgent_Z", "BaseLogicAgent_Z"},
    {"MovementRecorderLogicAgent", "BaseLogicAgent_Z"}, {"MovementTesterLogicAgent", "BaseLogicAgent_Z"},
    {"SaveEditorLogicAgent", "BaseLogicAgent_Z"}, {"SeedLogicAgent_Z", "MissionLogicAgent_Z"},
    {"CookLogicAgent_Z", "MissionLogicAgent_Z"}, {"CropLogicAgent_Z", "MissionLogicAgent_Z"},
    {"BalloonGameAgent_Z", "MissionLogicAgent_Z"}, {"SmellGameAgent_Z", "MissionLogicAgent_Z"},
    {"WormGameAgent_Z", "MissionLogicAgent_Z"}, {"MusicGameAgent_Z", "MissionLogicAgent_Z"},
    {"RaceGameAgent_Z", "MissionLogicAgent_Z"}, {"DiscoveryLogicAgent_Z", "MissionLogicAgent_Z"},
    {"HidePartyGameAgent_Z", "DiscoveryLogicAgent_Z"}, {"DiscoverGameAgent_Z", "DiscoveryLogicAgent_Z"},
    {"BookGameAgent_Z", "DiscoverGameAgent_Z"}, {"FlowerPotGameAgent_Z", "DiscoverGameAgent_Z"},
    {"FlowerGameAgent_Z", "DiscoverGameAgent_Z"}, {"CarrotGameAgent_Z", "DiscoverGameAgent_Z"},
    {"Hedge", "RaceObstacle"}, {"Mud", "RaceObstacle"}, {"CarrotBonus", "RaceBonus"}, {"SkateBonus", "RaceBonus"},
    {"InGameParticlesAgent", "ParticlesAgent_Z"}, {"SmellObj", "ParticlesAgent_Z"},
    {"TeleportVolume_Z", "VolumeAgent_Z"}, {"WormFlower_01", "WormFlower"}, {"WormFlower_02", "WormFlower"},
    {"WormFlower_03", "WormFlower"}, {"WormFlower_04", "WormFlower"}, {"WormFlower_05", "WormFlower"},
};

// Each test runs ProgramTest's setup first and then installs the main game's hooks. Every program
// started later with StartProgram therefore goes through the game's start-up.
class MainGame_Z : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        SetGameHooks(GetMainGameHooks());
    }
    // These read the global data's managers, so they are only usable after StartProgram succeeds.
    // sm() uses static_cast to turn the engine's script manager into ScriptManager_Z, so it
    // requires that the game hooks made that type.
    static ClassManager_Z& cm() { return *gData.m_pClassManager; }
    static ScriptManager_Z& sm() { return *static_cast<ScriptManager_Z*>(gData.m_pScriptManager); }
};

// Builds a narrow string from the save manager's zero-terminated u16 name by turning each unit
// into a char. That is enough for the plain-letter titles compared below; a unit above 255 would
// be cut to its low byte.
std::string SaveTitle()
{
    std::string s;
    for (const u16* c = gData.m_pSaveManager->GetGameName(); *c; ++c) s += char(*c);
    return s;
}

// NTSC and EURGB60 with the 60 Hz mode on give the same word. PAL differs from them only by 0x80
// (0x0049D981 − 0x0049D901).
TEST_F(MainGame_Z, TheOptionWordFollowsTheVideoRate)
{
    const struct { u32 tvFormat; u8 euRgb60; u32 flags; } cases[] = {
        {VI_NTSC, 0, 0x0049D901u},
        {VI_EURGB60, 1, 0x0049D901u},
        {VI_PAL, 0, 0x0049D981u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // Each case starts a fresh program. Host state is reset, then the retrace, exit hook and
        // video settings are set before StartProgram. ShutProgram ends it so the next case starts
        // from nothing.
        HostResetForTests();
        VIHostSetVirtualRetrace(true);
        HostSetExitHook(RecordExit);
        VIHostSetTvFormat(c.tvFormat);
        SCHostSetEuRgb60Mode(c.euRgb60);
        ASSERT_TRUE(StartProgram());
        EXPECT_EQ(gData.m_nFlags, c.flags);
        ShutProgram();
    }
    // Puts the 60 Hz mode back to 0 so later tests do not see the last case's setting.
    SCHostSetEuRgb60Mode(0);
}

TEST_F(MainGame_Z, TheSaveTitleIsInTheConsoleLanguage)
{
    const struct { u8 language; const char* title; } cases[] = {
        {SC_LANG_ENGLISH, "Pommet and Friends"},     {SC_LANG_FRENCH, "Pommet et ses amis"},
        {SC_LANG_GERMAN, "Pommet und seine Freunde"}, {SC_LANG_SPANISH, "Pommet y sus amigos"},
        {SC_LANG_ITALIAN, "Pommet e i suoi amici"},  {SC_LANG_DUTCH, "Pommet en zijn vrienden"},
        {SC_LANG_JAPANESE, "Pommet and Friends"},    // language 7: English
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        HostResetForTests();
        VIHostSetVirtualRetrace(true);
        HostSetExitHook(RecordExit);
        SCHostSetLanguage(c.language);
        ASSERT_TRUE(StartProgram());
        // &c - cases is the row's index, so the expected ids run from 1 for English to 7 for the
        // Japanese row. Reordering the table breaks this check.
        EXPECT_EQ(gData.m_pLanguageManager->GetCurLanguageId(), s32(&c - cases) + 1);
        EXPECT_EQ(SaveTitle(), c.title);
        ShutProgram();
    }
    // Puts the console language back so later tests start in English.
    SCHostSetLanguage(SC_LANG_ENGLISH);
}

TEST_F(MainGame_Z, EveryGameClassRowMakesItsClassByName)
{
    ASSERT_TRUE(StartProgram());
    // Ties the table's length to NB_GAME_CLASSES at compile time. A class added without a row, or
    // a row without a class, stops the build instead of passing silently.
    static_assert(std::size(kGameRows) == NB_GAME_CLASSES);
    for (const Row& r : kGameRows) {
        SCOPED_TRACE(r.name);
        const s32 row = cm().GetClassIndex(Name_Z(r.name));
        ASSERT_GE(row, 0);
        // The base is compared as a Name_Z. For example, "SeedPlayerMove" must report
        // "PlayerMove", not the "LodMove" further up.
        EXPECT_EQ(cm().GetClassDesc(row).m_BaseName, Name_Z(r.base));
        // The object is made through the class manager by name alone, which proves the row can
        // construct its class.
        BaseObject_ZHdl object = cm().NewObject(r.name);
        ASSERT_TRUE(object.IsValid());
        EXPECT_EQ(cm().GetClassName(object), Name_Z(r.name));
    }
    // The rows follow the engine's table.
    EXPECT_GT(cm().GetClassIndex(Name_Z(kGameRows[0].name)), cm().GetClassIndex(Name_Z("EngineParameters")));
}

TEST_F(MainGame_Z, EveryAgentClassRowMakesItsAgentByName)
{
    ASSERT_TRUE(StartProgram());
    // Same compile-time check as the game table, against NB_GAME_AGENT_CLASSES.
    static_assert(std::size(kAgentRows) == NB_GAME_AGENT_CLASSES);
    for (const Row& r : kAgentRows) {
        SCOPED_TRACE(r.name);
        const s32 row = cm().GetClassIndex(Name_Z(r.name));
        ASSERT_GE(row, 0);
        EXPECT_EQ(cm().GetClassDesc(row).m_BaseName, Name_Z(r.base));
        // Agents are made through the script manager rather than the class manager, as the game
        // makes them.
        ABC_AgentHdl agent = sm().NewAgent(Name_Z(r.name), nullptr);
        ASSERT_TRUE(agent.IsValid());
        EXPECT_EQ(cm().GetClassName(agent), Name_Z(r.name));
        // Removed at once, so no agent is left over between rows or after the test.
        sm().RemoveAgent(agent);
    }
}

TEST_F(MainGame_Z, AncestryStopsAtTheBasesWithoutRows)
{
    ASSERT_TRUE(StartProgram());
    // Ancestry is followed link by link through the registered bases. INT_Oven reaches ABC_Agent
    // through InteractiveObjectAgent and the classes above it, while DiscoverPlayerMove stops at
    // PlayerMove_Z.
    const struct { const char* cls; const char* base; bool inherits; } cases[] = {
        {"SeedPlayerMove", "LodMove", true},          // through "PlayerMove"
        {"SeedPlayerMove", "PlayerMove", true},
        {"DiscoverPlayerMove", "LodMove", false},     // "PlayerMove_Z" has no row
        {"DiscoverPlayerMove", "PlayerMove_Z", true},
        {"MusicPlayerMove", "LodMove", true},
        {"MusicPlayerMove", "PlayerMove", false},
        {"InGameHUDText", "InGameElement", true},
        {"InGameTimer", "InGameElement", true},
        {"InGameHUDText", "BaseObject", false},       // nothing beyond "InGameElement"
        {"MenuManipulatorCamera", "CameraGame", true},
        {"MenuManipulatorCamera", "CameraEngineZone", false},
        {"BasicRtcPlayer", "RtcPlayer_Z", true},
        {"BasicRtcPlayer", "Manipulator", false},
        {"CharacterDescription", "ResourceObject", true},
        {"INT_Oven", "InteractiveObjectAgent", true},
        {"INT_Oven", "ABC_Agent", true},
        {"WormFlower_03", "AnimatedAgent_Z", true},
        {"SeedPlayer_Z", "GameMember_Z", true},
        {"SeedPlayer_Z", "SeedPlayer_Z", false},      // its own name does not count
    };
    // The result is compared with 0, so any nonzero value counts as inheriting. The streamed names
    // tell failing pairs apart.
    for (const auto& c : cases)
        EXPECT_EQ(cm().IsObjectInherit(Name_Z(c.cls), Name_Z(c.base)) != 0, c.inherits) << c.cls << " / " << c.base;
}

TEST_F(MainGame_Z, TheScriptManagerStartsWithItsManagersAndInputContexts)
{
    ASSERT_TRUE(StartProgram());
    ScriptManager_Z& s = sm();
    // Each entry points at a handle the script manager holds, paired with the class it must hold
    // after start-up.
    const struct { const BaseObject_ZHdl* held; const char* cls; } made[] = {
        {&s.GetLevelAgent(), "LevelAgent_Z"}, {&s.GetFontManager(), "FontManager"},
        {&s.GetSentenceManager(), "SentenceManager"}, {&s.m_MenuManager, "MenuManager"},
        {&s.m_InGameManager, "InGameManager"},
    };
    for (const auto& m : made) {
        ASSERT_TRUE(m.held->IsValid()) << m.cls;
        EXPECT_EQ(cm().GetClassName(*m.held), Name_Z(m.cls));
    }
    // No logic agent exists until one is set, so the start-up chain begins with none.
    EXPECT_FALSE(s.GetLogicAgent().IsValid());
    // The input contexts were built by the script manager's constructor.
    ScriptInputManager_Z& input = *gData.m_pScriptInputManager;
    // Five contexts are expected, one for each constant below.
    EXPECT_EQ(input.GetNbContexts(), 5);
    const long contexts[] = {INPUT_CONTEXT_NULL, INPUT_CONTEXT_KEYBOARD, INPUT_CONTEXT_CURSOR, INPUT_CONTEXT_PLAYER,
                             INPUT_CONTEXT_RACEPLAYER};
    // The constants must be 0 to 4 in this order, so they line up with the contexts' positions.
    for (long i = 0; i < 5; ++i) EXPECT_EQ(contexts[i], i);
    // Every input device starts in the null context.
    for (long d = 0; d < ScriptInputManager_Z::NB_DEVICES; ++d) EXPECT_EQ(input.GetCurrentContext(d), INPUT_CONTEXT_NULL);
}

TEST_F(MainGame_Z, CleaningTheAgentClassesFreesTheirDeclarations)
{
    ASSERT_TRUE(StartProgram());
    // Gives the class a holder to free, so the clean-up has something to act on.
    SeedPlayer_Z::categories = new ABC_CategoryHolder(0, nullptr);
    CleanGameScriptClasses();
    EXPECT_EQ(SeedPlayer_Z::categories, nullptr);   // (and nothing leaks)
}

// A target that counts its updates.
struct CountingTarget : AgentUpdateInterface {
    // Records each dt it receives, so the test can check both how many calls were made and what
    // they were given.
    void Update(float dt) override { steps.push_back(dt); }
    std::vector<float> steps;
};

TEST_F(MainGame_Z, TheAgentUpdaterCallsItsTargetOnlyWhenSet)
{
    ASSERT_TRUE(StartProgram());
    AgentUpdaterManipulatorHdl m(cm().NewObject("AgentUpdaterManipulator"));
    ASSERT_TRUE(m.IsValid());
    EXPECT_EQ(m->GetTarget(), nullptr);
    // With no target set, an update has nothing to forward and must simply return.
    m->Update(0.5f);   // nothing to call
    CountingTarget target;
    m->SetTarget(&target);
    m->Update(0.25f);
    // Heartbeat forwards its dt to the target in the same way Update does, so both values end up
    // in the log.
    m->Heartbeat(0.125f);
    EXPECT_EQ(target.steps, (std::vector<float>{0.25f, 0.125f}));
    // The target is a local, so it is unset before it goes out of scope. The updater then keeps no
    // pointer to it.
    m->SetTarget(nullptr);
}

} // namespace MainGame_Z_testSuite
