// The hub logic agent on the data kit's hub layouts ("Discovery" with its includes) and the
// sample's sentences: its HUD, the preparation of a hub level (the profile's first start, the
// pointer's receiver, the fade-in or the arrival by train), the start with pending stars, the
// exit without a mission's end, the pause with its quit dialog, the train board and the
// carousel.
#include "Support/LogicTestEnv.h"
#include "Missions/DiscoveryLogicAgent_Z.h"
#include "Actors/Train.h"
#include "Hud/InGameInclude.h"
#include "Hud/InGameInteractive.h"
#include "Hud/InGameManager.h"
#include "Hud/SentenceManager.h"
#include "Agents/GameObj_Z.h"
#include "Core/BigFile_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Services/CursorManager_Z.h"
#include "Services/InputPlatForm_Z.h"
#include "Services/SoundManager_Z.h"
#include "Shell/ScriptInputManager_Z.h"
#include "BigFileWriter.h"
#include "GameWriters.h"
#include "SampleDiscovery.h"
#include "SampleMission.h"
#include "SampleScreens.h"
#include "SentenceWriters.h"
#include "SoundWriters.h"
#include "ABC_Message_Game.h"
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace DiscoveryLogicAgent_Z_testSuite {

// Code-sound id that the pause test plays and stops through the hub; while it plays, the hub
// refuses a pause.
constexpr long GESTURE_HELP_SOUND = 0xfff0009;

// Sounds play from PlaySound to StopSound; every start is logged.
class SoundLog : public GameTestSound {
public:
    // Marks the sound as playing by its object's address and appends its label ("?" when
    // unlabelled), so a test can check which sound started last; every call returns 1.
    s32 PlaySound(Sound_ZHdl& s, unsigned long, const Node_ZHdl&, Node_ZHdl) override
    {
        playing.insert(s.GetPtr());
        plays.push_back(Label(s));
        return 1;
    }
    // Erasing an address that is not in the set does nothing, so stopping a sound twice or
    // stopping one never started leaves the log unchanged.
    s32 StopSound(Sound_ZHdl& s, const Node_ZHdl&, float) override
    {
        playing.erase(s.GetPtr());
        return 1;
    }
    // Only the set decides, so a sound counts as playing from PlaySound until StopSound, whatever
    // its recorded length.
    bool IsSoundPlaying(Sound_ZHdl& s, const Node_ZHdl&, Node_ZHdl) override { return playing.count(s.GetPtr()) != 0; }
    // Labels come from HubEnv::LoadSounds; a sound loaded outside it reads as "?".
    std::string Label(Sound_ZHdl& s) const
    {
        auto i = labels.find(s.GetPtr());
        return i == labels.end() ? "?" : i->second;
    }
    // Keyed by the sound object's address; plays keeps every start in order, repeats included.
    std::set<const void*> playing;
    std::map<const void*, std::string> labels;
    std::vector<std::string> plays;
};

// Remote 0's pointer has input id 2.
class OneRemote : public InputPlatForm_Z {
public:
    // IsPlayerReceiver indexes the player context's receivers with this id.
    static constexpr long POINTER = 2;
    OneRemote() { AppendDevice(InputDevice()); }
    // Only player 0 has a pointer; every other player gets -1.
    long GetPointerInputId(long p) override { return p == 0 ? POINTER : -1; }
};

// Builds a "Main" world with one game, a plate library, four registered HUD layouts, the sample
// sentences in language 1, a single remote, a cursor manager and the level's common sounds. It
// then runs one cycle to obtain the main game. The destructor undoes the global swaps, leaving the
// sound manager for last.
class HubEnv : public LogicTestEnv {
public:
    HubEnv()
    {
        // The previous sound manager is kept so the destructor can put it back; until then every
        // sound goes through the SoundLog member.
        kept = gData.m_pSoundManager;
        gData.m_pSoundManager = &sound;
        world = NewWorld("Main");
        gm().AddGame(world, "Main", 1, 1, Name_Z("CameraAgent_Z"));
        // "HAND" is the plate that both cursor states below use.
        lib = AddPlateLibrary("Models", {"ScreenButton", "ScreenPanel", "SampleMissionPlate", "SampleHubFrame",
                                         "SampleHubButton", "HAND"});
        hud = sm->m_InGameManager;
        const std::pair<const char*, HudFileRecord> layouts[] = {{"Discovery", DiscoveryLayout(false)},
                                                                 {"ACCESSORIES", AccessoriesLayout()},
                                                                 {"TRAIN", TrainLayout()},
                                                                 {"CONFIRM", ConfirmLayout()}};
        // Each layout is stored as "DB:>HUD>name.hud" and registered with the HUD manager as
        // "name.hud".
        for (const auto& [name, layout] : layouts) Register(name, layout);
        // The sentence file must be on the disc before LoadLanguage(1) reads it; the pause test
        // then finds the sample's sentence 105.
        disc.Put("SENTENCE/1.txt", SentenceFileText(SampleSentences(1)));
        sentences().LoadLanguage(1);
        input = new OneRemote;
        gData.m_pInput = input;
        cursors = new CursorManager_Z;
        gData.m_pCursorManager = cursors;
        // Init comes before AddState. Hand is made the current state so the tests can see
        // PrepareGame switch to Default.
        cursors->Init();
        cursors->AddState(Name_Z("Default"), Name_Z("HAND"), 48.0f, 0);
        cursors->AddState(Name_Z("Hand"), Name_Z("HAND"), 48.0f, 0);
        cursors->ChangeState(Name_Z("Hand"), 0);
        LoadSounds();
        // The main game exists only after a cycle, so GetMainGame must come after this call.
        sm->Cycle(0.0f);
        game = sm->GetMainGame();
    }
    ~HubEnv()
    {
        // The logic agent is cleared first, so the hub is no longer the level's logic agent when
        // its agent is removed.
        sm->SetLogicAgent(BaseLogicAgent_ZHdl());
        for (ABC_AgentHdl& a : agents)
            if (a.IsValid()) sm->RemoveAgent(a);
        agents.clear();
        game = Game_ZHdl();
        // The HUD is reset while the cursor and input managers are still installed.
        if (hud) hud->ResetInGame();
        // Each global is cleared before its object is deleted, so the pointers never dangle.
        gData.m_pCursorManager = nullptr;
        delete cursors;
        gData.m_pInput = nullptr;
        delete input;
        gData.m_pSoundManager = kept;
    }
    // The hub agent of the level, as "SetGameLogicAgent" makes it.
    DiscoveryLogicAgent_Z& NewHub()
    {
        // A second hub replaces the first as logic agent; the first stays in agents and is removed
        // only by the destructor.
        if (!agents.empty()) sm->SetLogicAgent(BaseLogicAgent_ZHdl());
        agents.push_back(sm->NewAgent(Name_Z("DiscoveryLogicAgent_Z"), nullptr));
        auto* hub = dynamic_cast<DiscoveryLogicAgent_Z*>(agents.back().GetPtr());
        EXPECT_NE(hub, nullptr);
        // The hub becomes the logic agent before it gets the game.
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(agents.back()));
        hub->SetGame(game);
        return *hub;
    }
    // A world node of that name; its agent a new agent of class cls when given.
    Node_ZHdl AddWorldNode(const char* name, const char* cls = nullptr)
    {
        // A bare node with no object; tests find it by name.
        Node_ZHdl n = AddNode(world, name, Object_ZHdl());
        if (cls) {
            // The agent gets the node's name and becomes the node's agent; its handle is kept so
            // the destructor removes it.
            agents.push_back(sm->NewAgent(Name_Z(cls), name));
            n->GetAgent() = BaseObject_ZHdl(agents.back());
        }
        return n;
    }
    void Register(const char* name, const HudFileRecord& rec)
    {
        // Example: name "TRAIN" gives object "DB:>HUD>TRAIN.hud", registered below as "TRAIN.hud".
        const std::string object = std::string("DB:>HUD>") + name + ".hud";
        InGameFileHdl f = New<InGameFileHdl>("InGameFile", object.c_str());
        PayloadWriter w;
        WriteHudFile(w, object, rec);
        std::vector<uint8_t> bytes = w.Data();
        // Load advances this cursor through the bytes. The LoadBounds_Z object is built from the
        // buffer's start and size and lives only for the Load call.
        void* cursor = bytes.data();
        {
            LoadBounds_Z bounds(bytes.data(), bytes.size());
            f->Load(&cursor);
        }
        hud->AddHUDFile((std::string(name) + ".hud").c_str(), f);
        files.push_back(f);
    }
    // The level agent's common sounds, each half a second long.
    void LoadSounds()
    {
        BigFileWriter w;
        // One record for each path in psaSoundFiles, each with the same tone.
        for (const char* path : LevelAgent_Z::psaSoundFiles) {
            SoundRecord r;
            r.length = 0.5f;
            r.adpcm = EncodeAdpcm(MakeTone(400.0f, 9000.0f, 14 * 4, 32000));
            PayloadWriter p;
            WriteSound(p, path, r);
            // On failure, ASSERT_TRUE returns from LoadSounds, so nothing is loaded into the class
            // manager.
            ASSERT_TRUE(w.Add("Sound", path, p));
        }
        std::vector<uint8_t> bytes = w.Bytes();
        u32 blockSize = 0;
        // CheckHeader fills blockSize. The block count comes from the byte count in 2048-byte
        // units, and block i is read from offset 2048 + i * blockSize.
        ASSERT_TRUE(BigFile_Z::CheckHeader(bytes.data(), blockSize, nullptr));
        const s32 blocks = BigFile_Z::GetNbBlocks(s32(bytes.size() / 2048), blockSize);
        ASSERT_TRUE(cm().BeginLoadBigFile("SOUNDS.DBR"));
        for (s32 i = 0; i < blocks; ++i) ASSERT_TRUE(cm().LoadBlock(bytes.data() + 2048 + size_t(i) * blockSize, blockSize));
        cm().EndLoadBigFile();
        // Only paths that resolved to a resource get a label: the text after the last '>'. For
        // "...>Lip_Interface_h6.WAV" this gives "Lip_Interface_h6.WAV". A path without '>' gives
        // npos + 1 = 0, so the whole path.
        for (const char* path : LevelAgent_Z::psaSoundFiles)
            if (BaseObject_Z* o = cm().GetResourceObject(path).GetPtr()) {
                const std::string p = path;
                sound.labels[o] = p.substr(p.rfind('>') + 1);
            }
        // The level takes its sounds only after the big file has ended loading.
        level().LoadSounds();
    }
    // Casts the level's mission manager to the type the tests query.
    MissionLogicManager& manager() { return *static_cast<MissionLogicManager*>(level().GetMissionManager().GetPtr()); }
    void AddMissions(const std::vector<MissionsRow>& rows)
    {
        std::istringstream lines(MissionsFileText(rows));
        // Blank lines and lines starting with "//" (rfind at position 0 is a prefix test) are
        // skipped. Every other line must be accepted, and InitMissions runs once after all of
        // them.
        for (std::string line; std::getline(lines, line);) {
            if (line.empty() || line.rfind("//", 0) == 0) continue;
            ASSERT_TRUE(manager().AddMissionLine(line.c_str(), "test")) << line;
        }
        manager().InitMissions();
    }
    SentenceManager& sentences() { return *static_cast<SentenceManager*>(sm->GetSentenceManager().GetPtr()); }
    SaveSlot Slot() { return record().GetCurrentSlot(); }
    InGameElement* Find(const char* group, const char* element, const char* include = "")
    {
        return hud->FindNodeElementByName(Name_Z(group), Name_Z(element), Name_Z(include));
    }
    // A missing element counts as not shown, just like a hidden one.
    bool Shown(const char* group, const char* element, const char* include = "")
    {
        InGameElement* e = Find(group, element, include);
        return e && !e->IsHidden();
    }
    bool IncludeShown(const char* include)
    {
        InGameInclude* i = hud->FindIncludeByName(Name_Z(include));
        return i && !i->IsHidden();
    }
    // True only when the hub is among the receivers listed under the remote's pointer id in the
    // player context; without that context it is false.
    bool IsPlayerReceiver(const DiscoveryLogicAgent_Z& hub)
    {
        const InputContext* context = gData.m_pScriptInputManager->GetContext(INPUT_CONTEXT_PLAYER);
        if (!context) return false;
        for (const ABC_AgentHdl& a : context->m_Receivers[OneRemote::POINTER])
            if (a.GetPtr() == &hub) return true;
        return false;
    }
    // Frames until the menu manager's fade ends (at most 5 s).
    void EndFade()
    {
        // When no fade is running, this returns at once without a frame.
        for (int i = 0; i < 300 && menu().IsFadeRunning(); ++i) Frame();
    }
    // A hub level prepared and started after its fade-in.
    DiscoveryLogicAgent_Z& Running()
    {
        // The order matters: the fade's end is what starts the hub, so it is running only after
        // EndFade.
        DiscoveryLogicAgent_Z& hub = NewHub();
        hub.PrepareGame();
        EndFade();
        return hub;
    }

    // Declared first, so it outlives every later member; the destructor restores kept before this
    // member is destroyed.
    SoundLog sound;
    SoundManager_Z* kept = nullptr;
    World_ZHdl world;
    GameObj_ZHdl lib;
    InGameManager* hud = nullptr;
    std::vector<InGameFileHdl> files;
    OneRemote* input = nullptr;
    CursorManager_Z* cursors = nullptr;
    Game_ZHdl game;
    // Every agent made through the env, hubs included, kept for removal in the destructor.
    std::vector<ABC_AgentHdl> agents;
};

TEST(DiscoveryLogicAgent_Z, ANewHubHoldsNothingAndItsResetKeepsItRunningInPause)
{
    HubEnv env;
    DiscoveryLogicAgent_Z& hub = env.NewHub();
    // NewHub makes the agent by class name, and the class manager reports that same class.
    EXPECT_EQ(env.cm().GetClassName(hub.GetHandle()), Name_Z("DiscoveryLogicAgent_Z"));
    EXPECT_EQ(hub.IsTrainArrival(), 0);
    EXPECT_FALSE(hub.GetTrain().IsValid());
    EXPECT_FALSE(hub.GetTrainPlace().IsValid());
    EXPECT_FALSE(hub.GetCarouselNode().IsValid());
    EXPECT_TRUE(hub.HasFlags(AGENT_FLAG_RUN_IN_PAUSE));
    hub.Reset();
    EXPECT_TRUE(hub.HasFlags(AGENT_FLAG_RUN_IN_PAUSE));
}

TEST(DiscoveryLogicAgent_Z, TheHudIsTheDiscoveryLayoutWithItsAccessoriesShownAndNoTrainBoard)
{
    HubEnv env;
    DiscoveryLogicAgent_Z& hub = env.NewHub();
    // Builds the HUD without PrepareGame, so no train or fade is involved.
    hub.SetInGameManager();
    // The sample hub's own elements, from the layout the agent builds itself.
    EXPECT_TRUE(env.Shown("HUB_BUTTONS", "BUTTON"));
    EXPECT_TRUE(env.IncludeShown("ACCESSORIES"));
    // The accessory objects exist in the include but start hidden.
    for (const char* e : {"WIIMOVE_OBJ", "DETECTOR_OBJ"}) {
        ASSERT_NE(env.Find("ACCESSORIES_GRP", e, "ACCESSORIES"), nullptr) << e;
        EXPECT_FALSE(env.Shown("ACCESSORIES_GRP", e, "ACCESSORIES")) << e;
    }
    // No train in this world: the board is hidden and its buttons take no pointer.
    EXPECT_FALSE(env.IncludeShown("TRAIN"));
    auto* exit = dynamic_cast<InGameInteractiveObject*>(env.Find("TRAIN_GRP", "MENU_TRAIN_EXIT", "TRAIN"));
    ASSERT_NE(exit, nullptr);
    EXPECT_FALSE(exit->IsActive());
    // The quit dialog is bound (the mission agent's part).
    EXPECT_EQ(hub.GetNbSelectInfos(), 2);
    // A rebuild (after the map, album or a pause) gives the same HUD.
    hub.ResumeGame();
    EXPECT_TRUE(env.IncludeShown("ACCESSORIES"));
    EXPECT_FALSE(env.IncludeShown("TRAIN"));
    EXPECT_EQ(hub.GetNbSelectInfos(), 2);
}

TEST(DiscoveryLogicAgent_Z, WithATrainItsBoardIncludeShowsAndItsPlacesAreKept)
{
    HubEnv env;
    env.AddWorldNode("Train", "Train");
    // The two places the hub looks up by name; they need no agent.
    Node_ZHdl dogPlace = env.AddWorldNode("Pos_Pommet_Train");
    Node_ZHdl trainPlace = env.AddWorldNode("Pos_Train");
    DiscoveryLogicAgent_Z& hub = env.NewHub();
    hub.PrepareGame();
    ASSERT_TRUE(hub.GetTrain().IsValid());
    EXPECT_EQ(hub.GetTrainDogPlace().GetPtr(), dogPlace.GetPtr());
    EXPECT_EQ(hub.GetTrainPlace().GetPtr(), trainPlace.GetPtr());
    EXPECT_TRUE(env.IncludeShown("TRAIN"));
}

TEST(DiscoveryLogicAgent_Z, TheFirstHubLevelOfAProfileStartsItAndAsksForOneSave)
{
    HubEnv env;
    // The profile is not yet started. The first hub's PrepareGame starts it and asks for a save on
    // exit; the second hub finds it started and asks for none.
    env.Slot().SetStarted(0);
    DiscoveryLogicAgent_Z& first = env.NewHub();
    first.PrepareGame();
    EXPECT_EQ(env.Slot().IsStarted(), 1);
    EXPECT_EQ(first.IsSaveOnExit(), 1);
    // A later hub level of the same profile: no second request.
    DiscoveryLogicAgent_Z& later = env.NewHub();
    later.PrepareGame();
    EXPECT_EQ(env.Slot().IsStarted(), 1);
    EXPECT_EQ(later.IsSaveOnExit(), 0);
}

TEST(DiscoveryLogicAgent_Z, PrepareFadesInWithCode6WhoseEndStartsTheHub)
{
    HubEnv env;
    DiscoveryLogicAgent_Z& hub = env.NewHub();
    hub.PrepareGame();
    // PrepareGame has moved the cursor from the env's Hand state to Default.
    EXPECT_TRUE(env.cursors->IsCursorState(Name_Z("Default"), 0));
    EXPECT_EQ(env.menu().GetFadeId(), 6);
    EXPECT_TRUE(env.menu().GetFadeDirection());
    EXPECT_TRUE(env.IsPlayerReceiver(hub));
    // Not running until the fade-in ends.
    EXPECT_EQ(hub.IsRunning(), 0);
    env.EndFade();
    EXPECT_EQ(hub.IsRunning(), 1);
    EXPECT_FALSE(env.cursors->IsCursorHidden(0));
}

TEST(DiscoveryLogicAgent_Z, PendingStarsAreShownOnceAtTheStart)
{
    HubEnv env;
    // Set before the hub starts; after the fade it must have been cleared.
    env.manager().SetStarPending(1);
    env.Running();
    EXPECT_EQ(env.manager().IsStarPending(), 0);
}

TEST(DiscoveryLogicAgent_Z, ArrivalByTrainPlaysTheZonesFirstTrainCutSceneWithTheHudHidden)
{
    HubEnv env;
    // A phase row and a Train row that names node "Train" in world "Main".
    env.AddMissions({{"Phase", 0, 0.0f, "", "", -1, -1}, {"Train", 0, 0.0f, "Train", "Main", 40, 3}});
    env.AddWorldNode("Train", "Train");
    // The level's flag is consumed by PrepareGame (set back to 0) and becomes the hub's own
    // IsTrainArrival.
    env.level().m_bTrainArrived = 1;
    DiscoveryLogicAgent_Z& hub = env.NewHub();
    hub.PrepareGame();
    EXPECT_EQ(hub.IsTrainArrival(), 1);
    EXPECT_EQ(env.level().m_bTrainArrived, 0);
    EXPECT_EQ(hub.GetTrain()->GetRideState(), 1);
    EXPECT_EQ(env.level().IsRtcRequestPending(), 1);
    EXPECT_EQ(env.level().GetRtcFlags(), 5u);
    EXPECT_FALSE(env.hud->IsActive());
    EXPECT_TRUE(env.cursors->IsCursorHidden(0));
    // The fade-in waits for the cut-scene's end.
    EXPECT_NE(env.menu().GetFadeId(), 6);
    EXPECT_EQ(hub.IsRunning(), 0);
}

// A zone reached by train without a train or without a Train cut-scene does not stay black.
TEST(DiscoveryLogicAgent_Z, ArrivalByTrainWithNothingToPlayFadesInAtOnceWithTheHudShown)
{
    // Each case lacks the train agent, the Train row or both; all three must end in the normal
    // fade-in, not a black screen.
    const struct { const char* name; bool train; bool row; } cases[] = {
        {"no train", false, true}, {"no Train row", true, false}, {"neither", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HubEnv env;
        env.AddMissions(c.row ? std::vector<MissionsRow>{{"Phase", 0, 0.0f, "", "", -1, -1},
                                                         {"Train", 0, 0.0f, "Train", "Main", 40, 3}}
                              : std::vector<MissionsRow>{{"Phase", 0, 0.0f, "", "", -1, -1}});
        if (c.train) env.AddWorldNode("Train", "Train");
        env.level().m_bTrainArrived = 1;
        // Cleared so that Said sees only this PrepareGame's message.
        env.console.Clear();
        DiscoveryLogicAgent_Z& hub = env.NewHub();
        hub.PrepareGame();
        EXPECT_TRUE(env.Said("DiscoveryLogicAgent : arrival by train without"));
        EXPECT_EQ(hub.IsTrainArrival(), 0);
        EXPECT_EQ(env.level().m_bTrainArrived, 0);
        EXPECT_EQ(env.level().IsRtcRequestPending(), 0);
        EXPECT_TRUE(env.hud->IsActive());
        EXPECT_EQ(env.menu().GetFadeId(), 6);
        env.EndFade();
        EXPECT_EQ(hub.IsRunning(), 1);
    }
}

TEST(DiscoveryLogicAgent_Z, EndGameLeavesAtOnceWithoutEndingAMissionOrLaunchingALevel)
{
    // Both results must give the same exit.
    for (long result : {0L, 1L}) {
        SCOPED_TRACE(result);
        HubEnv env;
        env.AddMissions({{"Phase", 0, 0.0f, "", "", -1, -1},
                         {"Phase", 1, 0.0f, "", "", -1, -1},
                         {"Mission", 0, 1.1f, "Mirabine", "Main", 1, 2}});
        env.level().SetCurrentLevel(17);
        DiscoveryLogicAgent_Z& hub = env.Running();
        ASSERT_TRUE(env.IsPlayerReceiver(hub));
        // -1 works as a marker: EndGame must leave the last result untouched.
        env.record().SetLastResult(-1);
        hub.EndGame(result);
        EXPECT_EQ(hub.IsEnded(), 1);
        EXPECT_FALSE(env.manager().IsActive());
        EXPECT_FALSE(env.IsPlayerReceiver(hub));
        // The phase-1 mission keeps state 0, so no mission was ended.
        EXPECT_EQ(env.manager().GetPhase(1).m_Missions[0].m_nState, 0);
        EXPECT_EQ(env.manager().IsStarPending(), 0);
        EXPECT_EQ(env.record().GetLastResult(), -1);
        EXPECT_FALSE(env.level().IsLaunchPending());
        EXPECT_TRUE(env.cursors->IsCursorHidden(0));
    }
}

TEST(DiscoveryLogicAgent_Z, PauseIsRefusedWhileTheGuideExplainsTheGestures)
{
    HubEnv env;
    DiscoveryLogicAgent_Z& hub = env.Running();
    EXPECT_TRUE(hub.IsPauseAvailable());
    // While the gesture help sound plays, pause is refused; stopping it makes pause available
    // again.
    hub.PlayCodeSound(GESTURE_HELP_SOUND, 0, Node_ZHdl(), 0);
    EXPECT_FALSE(hub.IsPauseAvailable());
    hub.StopCodeSound(GESTURE_HELP_SOUND, Node_ZHdl(), -1.0f);
    EXPECT_TRUE(hub.IsPauseAvailable());
}

TEST(DiscoveryLogicAgent_Z, ThePauseAsksWithTheHubsHelpAndNoGoesBackToPlay)
{
    HubEnv env;
    DiscoveryLogicAgent_Z& hub = env.Running();
    // With the hub running, PauseGame(-1) is refused; PauseGame(0) after StopPauseGame(1) opens
    // the dialog.
    EXPECT_FALSE(hub.PauseGame(-1));
    hub.StopPauseGame(1);
    ASSERT_TRUE(hub.PauseGame(0));
    EXPECT_EQ(hub.IsPaused(), 1);
    ASSERT_FALSE(env.sound.plays.empty());
    EXPECT_EQ(env.sound.plays.back(), "Lip_Interface_h6.WAV");       // common sound 8
    EXPECT_EQ(hub.m_nDefaultHelpSentence, 606);
    EXPECT_STREQ(env.sentences().GetSentence(105), "Point at YES or NO.");
    EXPECT_TRUE(env.Shown("CONFIRM_GRP", "YES", "CONFIRM"));
    EXPECT_FALSE(env.cursors->IsCursorHidden(0));
    // The dialog's buttons reach the hub's answer.
    auto* no = dynamic_cast<InGameInteractiveObject*>(env.Find("CONFIRM_GRP", "NO", "CONFIRM"));
    ASSERT_NE(no, nullptr);
    // Answer 2 on NO leaves the pause as it was; answer 0 closes the dialog, resumes play and
    // keeps the manager active without a launch.
    hub.ConfirmSelect(InGameElementHdl(no->GetHandle()), 2);
    EXPECT_EQ(hub.IsPaused(), 1);
    hub.ConfirmSelect(InGameElementHdl(no->GetHandle()), 0);
    EXPECT_EQ(hub.IsPaused(), 0);
    EXPECT_FALSE(env.Shown("CONFIRM_GRP", "YES", "CONFIRM"));
    EXPECT_TRUE(env.manager().IsActive());
    EXPECT_FALSE(env.level().IsLaunchPending());
}

TEST(DiscoveryLogicAgent_Z, YesInTheQuitDialogGoesToTheMainMenuWithoutEndingAMission)
{
    // A profile's first hub level asked for a save: the main menu comes after its notice.
    for (u8 started : {u8(1), u8(0)}) {
        SCOPED_TRACE(int(started));
        HubEnv env;
        env.AddMissions({{"Phase", 0, 0.0f, "", "", -1, -1},
                         {"Phase", 1, 0.0f, "", "", -1, -1},
                         {"Mission", 0, 1.1f, "Mirabine", "Main", 1, 2}});
        env.level().SetCurrentLevel(17);
        // Started 1 leads straight to a pending launch; started 0 means this hub asked for a save,
        // so a saving notice for MENU_LEVEL comes first.
        env.Slot().SetStarted(started);
        DiscoveryLogicAgent_Z& hub = env.Running();
        ASSERT_TRUE(hub.PauseGame(0));
        auto* yes = dynamic_cast<InGameInteractiveObject*>(env.Find("CONFIRM_GRP", "YES", "CONFIRM"));
        ASSERT_NE(yes, nullptr);
        hub.ConfirmSelect(InGameElementHdl(yes->GetHandle()), 1);
        EXPECT_EQ(hub.IsPaused(), 0);
        EXPECT_FALSE(env.manager().IsActive());
        EXPECT_EQ(env.manager().GetPhase(1).m_Missions[0].m_nState, 0);
        EXPECT_EQ(env.manager().IsStarPending(), 0);
        if (started) {
            EXPECT_TRUE(env.level().IsLaunchPending());
        } else {
            EXPECT_EQ(hub.IsSavingNotice(), 1);
            EXPECT_EQ(hub.GetSaveLevel(), LevelAgent_Z::MENU_LEVEL);
        }
    }
}

TEST(DiscoveryLogicAgent_Z, TheTrainBoardAnswersOnlyWhenTheHubHasATrain)
{
    for (bool train : {false, true}) {
        SCOPED_TRACE(train);
        HubEnv env;
        if (train) env.AddWorldNode("Train", "Train");
        DiscoveryLogicAgent_Z& hub = env.Running();
        // -1 marks that no follow level was chosen; the click with 13 must set 13 only when a
        // train exists.
        env.level().SetFollowLevel(-1);
        hub.ClicOnTrainHUD(InGameElementHdl(), 13);
        EXPECT_EQ(env.level().GetFollowLevel(), train ? 13 : -1);
    }
}

TEST(DiscoveryLogicAgent_Z, TheCarouselIsLookedUpOnlyInTheTownOnceTheOldMansStoryIsTold)
{
    // Only zone 0 with old-man state 2 finds the node; state 1, zone 1 and zone -1 leave it unset.
    const struct { s32 zone; u8 oldMan; bool runs; } cases[] = {{0, 2, true}, {0, 1, false}, {1, 2, false}, {-1, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "zone " << c.zone << " old man " << int(c.oldMan));
        HubEnv env;
        // The node name the hub looks for.
        Node_ZHdl carousel = env.AddWorldNode("Tavelune_Start");
        env.Slot().SetZone(c.zone);
        env.Slot().SetOldManState(c.oldMan);
        DiscoveryLogicAgent_Z& hub = env.NewHub();
        hub.PrepareGame();      // no animation on the node: it stays still
        EXPECT_EQ(hub.GetCarouselNode().GetPtr(), c.runs ? carousel.GetPtr() : nullptr);
    }
}

} // namespace DiscoveryLogicAgent_Z_testSuite
