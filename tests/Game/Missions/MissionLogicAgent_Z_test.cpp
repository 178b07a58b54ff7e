// The mission logic agent on the sample's own layouts and sentences: the explanation (its
// text, its lines and their repeats, button 2 and the fade), the game's preparation, the end
// with its jingle and the result cut-scene, the choice menu and its answers, the pause with
// its quit question, and the replay's reset.
#include "Support/LogicTestEnv.h"
#include "Missions/MissionLogicAgent_Z.h"
#include "Hud/InGameHUDText.h"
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
#include "System/SystemDatas_Z.h"
#include "BigFileWriter.h"
#include "GameWriters.h"
#include "SampleMission.h"
#include "SampleScreens.h"
#include "SentenceWriters.h"
#include "SoundWriters.h"
#include "ABC_Message_Game.h"
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

namespace MissionLogicAgent_Z_testSuite {

// WIN and LOSE serve only as case tags in the end-game test, where a case's tag picks which jingle
// label must be the last sound started.
constexpr long WIN = 0xfff0004, LOSE = 0xfff0005;
// Lengths in seconds given to the loaded sounds: the two explanation lines get LINE_0 and LINE_1
// and every common sound gets JINGLE, and the timing tests derive their expected gaps and waits
// from these.
constexpr f32 LINE_0 = 2.0f, LINE_1 = 1.0f, JINGLE = 0.5f;

// Sounds play from PlaySound to StopSound; every start is logged with its time.
class SoundLog : public GameTestSound {
public:
    // Marks the sound as playing, so IsSoundPlaying answers true until StopSound, and logs its
    // label with the script manager's clock so tests can measure the gaps between starts; every
    // call reports 1.
    s32 PlaySound(Sound_ZHdl& s, unsigned long, const Node_ZHdl&, Node_ZHdl) override
    {
        playing.insert(s.GetPtr());
        plays.push_back({Label(s), gData.m_pScriptManager->GetTime()});
        return 1;
    }
    // Dropping the address from the set makes IsSoundPlaying false from here on; the stop log
    // keeps the label so a test can check which voice was cut.
    s32 StopSound(Sound_ZHdl& s, const Node_ZHdl&, float) override
    {
        playing.erase(s.GetPtr());
        stops.push_back(Label(s));
        return 1;
    }
    // Answers from the set alone, keyed by the sound object's address.
    bool IsSoundPlaying(Sound_ZHdl& s, const Node_ZHdl&, Node_ZHdl) override { return playing.count(s.GetPtr()) != 0; }
    // Sounds never given a label in LoadSounds come back as "?", so they compare unequal to every
    // expected label.
    std::string Label(Sound_ZHdl& s) const
    {
        auto i = labels.find(s.GetPtr());
        return i == labels.end() ? "?" : i->second;
    }
    // Addresses of sounds started and not yet stopped.
    std::set<const void*> playing;
    // Filled by MissionEnv::LoadSounds with the part of each path after its last '>'.
    std::map<const void*, std::string> labels;
    // Each start in order with its time; PlaysOf filters this by label.
    std::vector<std::pair<std::string, f32>> plays;
    std::vector<std::string> stops;
};

// An agent of the game that counts message 224.
class Registrar : public Agent_Z {
    AGENT_CLASS_Z(Registrar, Agent_Z)
public:
    // Declares OnRegister as the class's only behavior; MissionEnv calls this before registering
    // the class by name, and the destructor undoes it with CleanClass.
    static void InitClass() { Agent_Z::InitClass(); DeclareClass<Registrar>({&Registrar::OnRegister}); }
    void Init() override
    {
        Agent_Z::Init();
        ActivateCategory(CATEGORY_DEFAULT);
    }
    // The condition step asks whether MSG_REGISTER is present; the action step counts it and then
    // flushes it, so one message adds one to the count rather than one per cycle.
    int OnRegister(behavior_state_type call, ABC_Behavior* b)
    {
        return Behave(&Registrar::OnRegister, call, b, {}, [this](int value) -> int {
            if (value == BEHAVIOR_STEP_CONDITION) return Message(MSG_REGISTER);
            if (value != BEHAVIOR_STEP_ACTION) return BEHAVIOR_NO_CODE;
            ++registered;
            FlushMessage(MSG_REGISTER);
            return 1;
        });
    }
    // The tests expect 0 before the explanation ends and 1 after its fade, the mark that the
    // game's preparation ran, and still 1 after a later view change.
    int registered = 0;
};

// A single input device, where only pointer 0 maps to input id 0 and every other pointer reports
// -1.
class OneRemote : public InputPlatForm_Z {
public:
    OneRemote() { AppendDevice(InputDevice()); }
    long GetPointerInputId(long p) override { return p == 0 ? 0 : -1; }
};

// Builds the test world in a fixed order: the logging sound manager replaces the global one, then
// the main game, HUD layouts, sentences, input and cursor, the sound bank, one cycle, and finally
// the registrar and the logic agent.
class MissionEnv : public LogicTestEnv {
public:
    explicit MissionEnv(bool withSounds = true)
    {
        // The previous sound manager is kept so the destructor can put it back.
        kept = gData.m_pSoundManager;
        gData.m_pSoundManager = &sound;
        Registrar::InitClass();
        cm().Register<Registrar>("Registrar", "Agent_Z");
        // The main game must exist before the first cycle, after which GetMainGame fetches it.
        gm().AddGame(NewWorld("Main"), "Main", 1, 1, Name_Z("CameraAgent_Z"));
        lib = AddPlateLibrary("Models", {"ScreenButton", "ScreenPanel", "SampleMissionPlate", "SampleChoiceButton", "HAND"});
        hud = sm->m_InGameManager;
        const std::pair<const char*, HudFileRecord> layouts[] = {{"Explain", ExplainLayout()},
                                                                 {"ACCESSORIES", AccessoriesLayout()},
                                                                 {"RTCChoices", RtcChoicesLayout()},
                                                                 {"CONFIRM", ConfirmLayout()}};
        // Each layout is added as "<name>.hud", the name the HUD's InitInGame and includes look
        // for.
        for (const auto& [name, layout] : layouts) Register(name, layout);
        // Language 1 is read from a sentence file written from the sample sentences; tests compare
        // texts by sentence id, such as 105.
        disc.Put("SENTENCE/1.txt", SentenceFileText(SampleSentences(1)));
        sentences().LoadLanguage(1);
        input = new OneRemote;
        gData.m_pInput = input;
        cursors = new CursorManager_Z;
        gData.m_pCursorManager = cursors;
        cursors->Init();
        // The cursor state uses the "HAND" plate added to the model library above.
        cursors->AddState(Name_Z("Default"), Name_Z("HAND"), 48.0f, 0);
        cursors->ChangeState(Name_Z("Default"), 0);
        // MissionEnv(false) leaves the bank empty, which the no-jingle test relies on so that
        // EndGame asks for the cut-scene at once.
        if (withSounds) LoadSounds();
        // One zero-length cycle runs before the main game is fetched and the agents are created.
        sm->Cycle(0.0f);
        game = sm->GetMainGame();
        registrar = sm->NewAgent(Name_Z("Registrar"), nullptr);
        // Declaring the registrar to the game lets it receive the game's messages, which it
        // counts.
        game->DeclareOtherAgent(Agent_ZHdl(registrar));
        agent = sm->NewAgent(Name_Z("MissionLogicAgent_Z"), nullptr);
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(agent));
        // As a mini-game's SetGame does: a reset of the game reaches the agent.
        game->DeclareOtherAgent(Agent_ZHdl(agent));
        // The agent loads its sounds last, after the bank (if any) and after it is set as the
        // logic agent.
        logic().LoadSounds();
    }
    ~MissionEnv()
    {
        // Teardown runs in reverse: the logic-agent slot is cleared before the agents are removed,
        // the HUD is reset, each global is set to null before the object it points to is deleted,
        // and the kept sound manager comes back last.
        sm->SetLogicAgent(BaseLogicAgent_ZHdl());
        // A handle is removed only while valid; both handles are then cleared.
        for (ABC_AgentHdl* a : {&agent, &registrar})
            if (a->IsValid()) sm->RemoveAgent(*a);
        agent = registrar = ABC_AgentHdl();
        game = Game_ZHdl();
        if (hud) hud->ResetInGame();
        gData.m_pCursorManager = nullptr;
        delete cursors;
        gData.m_pInput = nullptr;
        delete input;
        Registrar::CleanClass();
        gData.m_pSoundManager = kept;
    }
    // Writes the layout record into a byte buffer, loads it into a new InGameFile named
    // "DB:>HUD><name>.hud" and adds it to the HUD as "<name>.hud"; the handle is kept in files for
    // the environment's lifetime.
    void Register(const char* name, const HudFileRecord& rec)
    {
        const std::string object = std::string("DB:>HUD>") + name + ".hud";
        InGameFileHdl f = New<InGameFileHdl>("InGameFile", object.c_str());
        PayloadWriter w;
        WriteHudFile(w, object, rec);
        std::vector<uint8_t> bytes = w.Data();
        void* cursor = bytes.data();
        {
            // The bounds object lives only in this block, so the buffer's limits hold exactly
            // while Load reads through cursor.
            LoadBounds_Z bounds(bytes.data(), bytes.size());
            f->Load(&cursor);
        }
        hud->AddHUDFile((std::string(name) + ".hud").c_str(), f);
        files.push_back(f);
    }
    // The common sounds (the jingles half a second) and the guide's two lines (2 s and 1 s).
    void LoadSounds()
    {
        // Every common sound gets JINGLE as its length, then the two explanation lines get their
        // own.
        std::vector<std::pair<std::string, f32>> all;
        for (const char* p : LevelAgent_Z::psaSoundFiles) all.push_back({p, JINGLE});
        all.push_back({SampleExplainSoundPaths()[0], LINE_0});
        all.push_back({SampleExplainSoundPaths()[1], LINE_1});
        BigFileWriter w;
        for (const auto& [path, length] : all) {
            SoundRecord r;
            r.length = length;
            // Each record carries the same tone payload; only the declared length differs.
            r.adpcm = EncodeAdpcm(MakeTone(400.0f, 9000.0f, 14 * 4, 32000));
            PayloadWriter p;
            WriteSound(p, path, r);
            ASSERT_TRUE(w.Add("Sound", path, p));
        }
        std::vector<uint8_t> bytes = w.Bytes();
        u32 blockSize = 0;
        // The header check yields the block size; the data blocks then start at byte 2048, and
        // GetNbBlocks counts them from the buffer's size in 2048-byte units.
        ASSERT_TRUE(BigFile_Z::CheckHeader(bytes.data(), blockSize, nullptr));
        const s32 blocks = BigFile_Z::GetNbBlocks(s32(bytes.size() / 2048), blockSize);
        ASSERT_TRUE(cm().BeginLoadBigFile("SOUNDS.DBR"));
        // Blocks go in order between BeginLoadBigFile and EndLoadBigFile; any failure stops the
        // constructor's sound setup through the assertion.
        for (s32 i = 0; i < blocks; ++i) ASSERT_TRUE(cm().LoadBlock(bytes.data() + 2048 + size_t(i) * blockSize, blockSize));
        cm().EndLoadBigFile();
        for (const auto& [path, length] : all)
            if (BaseObject_Z* o = cm().GetResourceObject(path.c_str()).GetPtr()) sound.labels[o] = path.substr(path.rfind('>') + 1);
        // The level agent loads its sounds only once the bank is in place.
        level().LoadSounds();
    }
    SentenceManager& sentences() { return *static_cast<SentenceManager*>(sm->GetSentenceManager().GetPtr()); }
    // These casts assume the agents created in the constructor are still valid.
    MissionLogicAgent_Z& logic() { return *static_cast<MissionLogicAgent_Z*>(agent.GetPtr()); }
    Registrar& registered() { return *static_cast<Registrar*>(registrar.GetPtr()); }
    InGameElement* Find(const char* group, const char* element, const char* include = "")
    {
        return hud->FindNodeElementByName(Name_Z(group), Name_Z(element), Name_Z(include));
    }
    // Whether the group's first element of the name shows (a group hides through its elements).
    bool Shown(const char* group, const char* element, const char* include = "")
    {
        InGameElement* e = Find(group, element, include);
        return e && !e->IsHidden();
    }
    // Runs the agents (and the menu manager's fade) in steps of dt up to time t.
    void RunTo(f32 t, f32 dt = 0.01f)
    {
        // The 1e-4 margin keeps drift in the summed dt from running one extra step; each step
        // updates and draws the menu manager before the agent cycle, so fades advance in step with
        // the agents. Example: RunTo(0.5) from time 0 with dt 0.01 runs 50 steps.
        while (sm->GetTime() < t - 1e-4f) {
            menu().Update(dt);
            menu().Draw(gData.m_pRenderer->GetViewport(4));
            sm->Cycle(dt);
        }
    }
    // The explanation up to its start: "ExplainTheGame", the two lines, the text, the fade-in.
    void Explain(long sentence = 3)
    {
        // The order is PrepareExplain, both lines, then the sentence; the loop then waits at most
        // 200 steps of 0.01 s, that is 2 s, for the fade-in to end.
        logic().PrepareExplain();
        logic().AddExplainSound(0);
        logic().AddExplainSound(1);
        logic().SetExplainSentence(sentence);
        for (int i = 0; i < 200 && menu().IsFadeRunning(); ++i) RunTo(sm->GetTime() + 0.01f);
    }
    // The game as the explanation's end leaves it, then started.
    void Running()
    {
        Explain();
        // Button 2 ends the explanation and starts the fade-out; once it ends, StartGame leaves
        // the game running, the state most tests begin from.
        logic().ActionButtonDown(2, 0);
        for (int i = 0; i < 200 && menu().IsFadeRunning(); ++i) RunTo(sm->GetTime() + 0.01f);
        logic().StartGame();
    }
    std::vector<f32> PlaysOf(const char* label)
    {
        // Start times of one label, in start order.
        std::vector<f32> t;
        for (const auto& [l, at] : sound.plays)
            if (l == label) t.push_back(at);
        return t;
    }

    SoundLog sound;
    SoundManager_Z* kept = nullptr;
    GameObj_ZHdl lib;
    InGameManager* hud = nullptr;
    std::vector<InGameFileHdl> files;
    OneRemote* input = nullptr;
    CursorManager_Z* cursors = nullptr;
    Game_ZHdl game;
    ABC_AgentHdl agent, registrar;
};

// A fresh agent holds the level's own active mission manager, four empty help texts, cut-scene
// kind 0, and -1 for both the choice and the target type.
TEST(MissionLogicAgent_Z, InitTakesTheManagerAndFourEmptyHelpTexts)
{
    MissionEnv env;
    MissionLogicAgent_Z& l = env.logic();
    EXPECT_TRUE(l.GetFxBank().IsValid());
    EXPECT_EQ(env.cm().GetClassName(l.GetFxBank()), Name_Z("FxBank_Z"));
    ASSERT_TRUE(l.GetMissionManager().IsValid());
    EXPECT_EQ(l.GetMissionManager().GetPtr(), env.level().GetMissionManager().GetPtr());
    EXPECT_TRUE(l.GetMissionManager()->IsActive());
    ASSERT_EQ(l.GetNbHelpSentences(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(l.GetHelpSentence(i), "");
    EXPECT_EQ(l.GetRtcKind(), 0);
    EXPECT_EQ(l.GetMissionChoice(), -1);
    EXPECT_EQ(l.GetSelectedTargetType(), -1);
    EXPECT_EQ(l.IsDetectorShown(), 0);
}

TEST(MissionLogicAgent_Z, SetInGameManagerBindsTheQuestionAndFillsTheHelpTexts)
{
    MissionEnv env;
    env.hud->InitInGame("ACCESSORIES", 1);
    env.Register("Mission", [] {
        HudFileRecord f;
        f.includes = {{"CONFIRM", 1}, {"ACCESSORIES", 0}};
        return f;
    }());
    env.hud->ResetInGame();
    env.hud->InitInGame("Mission", 1);
    MissionLogicAgent_Z& l = env.logic();
    // With CONFIRM included in the "Mission" layout, binding gives two select infos, hover and
    // leave messages on NO and YES with both buttons inactive, and the four help texts from the
    // sentences.
    l.SetInGameManager();
    ASSERT_EQ(l.GetNbSelectInfos(), 2);
    // The answers come first, then the question and its hint.
    const char* const texts[] = {"No.", "Yes.", "Do you want to leave the game?", "Point at YES or NO."};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(l.GetHelpSentence(i), texts[i]);
    for (const char* button : {"NO", "YES"}) {
        auto* b = dynamic_cast<InGameInteractiveObject*>(env.Find("CONFIRM_GRP", button, "CONFIRM"));
        ASSERT_NE(b, nullptr) << button;
        EXPECT_EQ(b->m_EventMessages[InGameInteractiveObject::EVENT_HOVER], MSG_CURSOR_HOVER);
        EXPECT_EQ(b->m_EventMessages[InGameInteractiveObject::EVENT_LEAVE], MSG_CURSOR_LEAVE);
        EXPECT_FALSE(b->IsActive());
    }
    // The include shows, its two groups stay hidden until the pause.
    InGameInclude* confirm = env.hud->FindIncludeByName(Name_Z("CONFIRM"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_FALSE(confirm->IsHidden());
    EXPECT_FALSE(env.Shown("CONFIRM_GRP", "YES", "CONFIRM"));
    EXPECT_FALSE(env.Shown("TEXT_GRP", "CONFIRM_TXT", "CONFIRM"));
    EXPECT_TRUE(env.Find("TEXT_GRP", "CONFIRM_TXT", "CONFIRM")->IsHidden());
}

TEST(MissionLogicAgent_Z, TheExplanationTextIsTheGamesSentenceThenSentence201)
{
    // Sentence 105 receives the game's sentence followed by sentence 201's text, or that text
    // alone for id -1.
    const struct { long id; const char* text; } cases[] = {
        {-1, "Press 2 when you are ready!"},
        {3, "Find the key, then go home. Press 2 when you are ready!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        MissionEnv env;
        env.logic().PrepareExplain();
        InGameHUDText* text = env.logic().GetExplainText();
        ASSERT_NE(text, nullptr);
        // The text stays hidden after PrepareExplain until SetExplainSentence fills it.
        EXPECT_TRUE(text->IsHidden());
        env.logic().SetExplainSentence(c.id);
        EXPECT_STREQ(env.sentences().GetSentence(105), c.text);
        EXPECT_EQ(text->GetTextID(), 105);
        EXPECT_FALSE(text->IsHidden());
    }
}

TEST(MissionLogicAgent_Z, TheLinesRepeatAfterThePauseUntilButton2FadesOut)
{
    MissionEnv env;
    MissionLogicAgent_Z& l = env.logic();
    l.PrepareExplain();
    // PrepareExplain starts fade 5, and the agent is not ready yet.
    EXPECT_EQ(env.menu().GetFadeId(), 5);
    EXPECT_EQ(l.IsReady(), 0);
    l.AddExplainSound(0);
    l.AddExplainSound(1);
    l.SetExplainSentence(3);
    for (int i = 0; i < 200 && env.menu().IsFadeRunning(); ++i) env.RunTo(env.sm->GetTime() + 0.01f);
    ASSERT_EQ(l.GetNbExplainSounds(), 2);
    const std::vector<f32> first = env.PlaysOf("Lip_Explain_s1.WAV");
    ASSERT_EQ(first.size(), 1u);
    const f32 t0 = first[0];
    // Line 0 (2 s), 1.5 s, line 1 (1 s), 3.5 s, then again with the same gaps.
    env.RunTo(t0 + 2.0f * (LINE_0 + 1.5f + LINE_1 + 3.5f) + 0.5f);
    const std::vector<f32> s1 = env.PlaysOf("Lip_Explain_s1.WAV"), s2 = env.PlaysOf("Lip_Explain_s2.WAV");
    ASSERT_EQ(s1.size(), 3u);
    ASSERT_EQ(s2.size(), 2u);
    const f32 cycle = LINE_0 + 1.5f + LINE_1 + 3.5f;
    for (int i = 0; i < 2; ++i) {
        // The 0.03 s tolerance allows up to three 0.01 s steps of lag.
        EXPECT_NEAR(s2[i] - s1[i], LINE_0 + 1.5f, 0.03f) << i;
        EXPECT_NEAR(s1[i + 1] - s1[i], cycle, 0.03f) << i;
    }
    // Button 2 ends it: no more lines, a fade to black (7), whose end prepares the game once.
    EXPECT_EQ(env.registered().registered, 0);
    l.ActionButtonDown(2, 0);
    EXPECT_EQ(env.menu().GetFadeId(), 7);
    EXPECT_FALSE(env.menu().GetFadeDirection());
    EXPECT_EQ(l.GetNbButtonCallBacks(), 0);
    EXPECT_EQ(l.GetNbSoundsInSequence(), 0);
    const size_t plays = env.sound.plays.size();
    // Two more whole cycles, 16 s, with no new start show the repeat has stopped.
    env.RunTo(env.sm->GetTime() + 2.0f * cycle);
    EXPECT_EQ(env.sound.plays.size(), plays);
    EXPECT_EQ(l.IsReady(), 1);
    EXPECT_EQ(env.registered().registered, 1);
    EXPECT_EQ(l.GetNbHelpSentences(), 5);       // the saving notice's sentence joined
    // A view change and a further 0.1 s must not prepare the game a second time.
    l.NextView(1);
    env.RunTo(env.sm->GetTime() + 0.1f);
    EXPECT_EQ(env.registered().registered, 1);
    EXPECT_EQ(l.GetNbHelpSentences(), 5);
}

TEST(MissionLogicAgent_Z, AnExplanationWithoutLinesStillEndsOnButton2)
{
    MissionEnv env;
    MissionLogicAgent_Z& l = env.logic();
    l.PrepareExplain();
    l.SetExplainSentence(-1);
    for (int i = 0; i < 200 && env.menu().IsFadeRunning(); ++i) env.RunTo(env.sm->GetTime() + 0.01f);
    // Ten silent seconds, and the button-2 callback is still the only one registered; pressing it
    // starts fade 7 as with lines.
    env.RunTo(env.sm->GetTime() + 10.0f);
    EXPECT_TRUE(env.sound.plays.empty());
    ASSERT_EQ(l.GetNbButtonCallBacks(), 1);
    l.ActionButtonDown(2, 0);
    EXPECT_EQ(env.menu().GetFadeId(), 7);
}

TEST(MissionLogicAgent_Z, EndGamePlaysItsJingleThenTheResultCutScene)
{
    // Result 1 plays the win jingle and records success 1; result 0 plays the lose jingle with
    // success 0; result 2 plays the win jingle yet leaves success 0. Game 3's success is set to 0
    // beforehand so the check shows what EndGame wrote.
    const struct { long result; long jingle; u8 success; } cases[] = {{1, WIN, 1}, {0, LOSE, 0}, {2, WIN, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        MissionEnv env;
        SaveSlot slot = env.record().GetCurrentSlot();
        slot.SetGame(3);
        slot.SetGameSuccess(3, 0);
        env.Running();
        MissionLogicAgent_Z& l = env.logic();
        EXPECT_EQ(env.record().GetLastResult(), -1);
        const f32 t = env.sm->GetTime();
        l.EndGame(c.result);
        EXPECT_EQ(l.IsEnded(), 1);
        EXPECT_EQ(env.record().GetLastResult(), c.result);
        EXPECT_EQ(slot.GetGameSuccess(3), c.success);
        ASSERT_FALSE(env.sound.plays.empty());
        EXPECT_EQ(env.sound.plays.back().first, c.jingle == WIN ? "S_games_win_ALT.wav" : "S_games_loose_ALT.wav");
        EXPECT_FALSE(l.IsPauseAvailable());     // during the jingle
        EXPECT_EQ(l.GetRtcKind(), 0);
        // The cut-scene kind stays 0 until the jingle's 0.5 s have passed, checked 0.05 s on
        // either side.
        env.RunTo(t + JINGLE - 0.05f);
        EXPECT_EQ(l.GetRtcKind(), 0);
        env.RunTo(t + JINGLE + 0.05f);
        EXPECT_EQ(l.GetRtcKind(), 1);           // 288: the result cut-scene is asked for
        EXPECT_TRUE(env.level().IsRtcRequestPending());
    }
}

TEST(MissionLogicAgent_Z, WithoutAJingleTheCutSceneStartsAtOnce)
{
    MissionEnv env(false);
    env.Running();
    // With an empty bank there is no jingle to wait for.
    env.logic().EndGame(1);
    EXPECT_EQ(env.logic().GetRtcKind(), 1);
    EXPECT_TRUE(env.level().IsRtcRequestPending());
}

TEST(MissionLogicAgent_Z, TheResultMenuShowsItsAnswersAndAnswer0ReplaysFromTheExplanation)
{
    MissionEnv env;
    env.Running();
    MissionLogicAgent_Z& l = env.logic();
    l.SetRtcKind(MissionLogicAgent_Z::RTC_RESULT);
    // MissionChoices(2) after RTC_RESULT clears the kind, shows MISSIONEND_GRP but none of the
    // free-talk groups, and builds two active select infos.
    l.MissionChoices(2);
    EXPECT_EQ(l.GetRtcKind(), 0);
    EXPECT_TRUE(env.Shown("MISSIONEND_GRP", "CHOICE0_OBJ"));
    for (const char* g : {"FREETALK_GRP", "FREETALK_MIRABINE_GRP", "FREETALK_LAPINET_GRP"}) EXPECT_FALSE(env.Shown(g, "CHOICE0_OBJ")) << g;
    ASSERT_EQ(l.GetNbSelectInfos(), 2);
    auto* again = dynamic_cast<InGameInteractiveObject*>(env.Find("MISSIONEND_GRP", "CHOICE0_OBJ"));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsActive());
    EXPECT_EQ(again->m_EventMessages[InGameInteractiveObject::EVENT_HOVER], MSG_CURSOR_HOVER);
    l.SetMissionChoice(InGameElementHdl(again->GetHandle()), 0);
    EXPECT_EQ(l.GetMissionChoice(), 0);
    // The cut-scene's end: the game's reset reaches the agent, the explanation begins again.
    env.sound.plays.clear();
    // The agent was declared to the game, so the reset from the cut-scene's end restarts the
    // explanation: the choice goes back to -1, fade 5 starts and the manager stays active.
    l.EndMissionRTC();
    EXPECT_EQ(l.GetMissionChoice(), -1);
    EXPECT_EQ(l.IsReady(), 0);
    EXPECT_EQ(env.menu().GetFadeId(), 5);
    EXPECT_NE(l.GetExplainText(), nullptr);
    EXPECT_TRUE(l.GetMissionManager()->IsActive());
}

TEST(MissionLogicAgent_Z, NoAnswerLeavesTheGame)
{
    MissionEnv env;
    env.Running();
    MissionLogicAgent_Z& l = env.logic();
    l.EndGame(1);
    l.EndMissionRTC();      // a cut-scene without a question: the choice is still -1
    EXPECT_EQ(l.GetMissionChoice(), -1);
    // With choice -1 the game is left: the manager turns inactive and the last result is cleared
    // to -1.
    EXPECT_FALSE(l.GetMissionManager()->IsActive());
    EXPECT_EQ(env.record().GetLastResult(), -1);
}

TEST(MissionLogicAgent_Z, LeavingAWonMissionRewardsItAndReturns)
{
    MissionEnv env;
    MissionLogicManager& manager = *static_cast<MissionLogicManager*>(env.level().GetMissionManager().GetPtr());
    const std::vector<MissionsRow> rows = {{"Phase", 0, 0.0f, "", "", -1, -1},
                                           {"Phase", 1, 0.0f, "", "", -1, -1},
                                           {"Mission", 0, 1.1f, "Mirabine", "Mirabine", 1, 2},
                                           {"Phase", 2, 0.0f, "", "", -1, -1},
                                           {"Phase", 3, 0.0f, "", "", -1, -1}};
    std::istringstream lines(MissionsFileText(rows));
    for (std::string line; std::getline(lines, line);) {
        // Blank lines and lines starting with "//" are skipped; rfind with position 0 tests only
        // the prefix.
        if (line.empty() || line.rfind("//", 0) == 0) continue;
        ASSERT_TRUE(manager.AddMissionLine(line.c_str(), "test")) << line;
    }
    manager.InitMissions();
    // Level 17 is the level the data gives mission 1.1, so the running game makes it current
    // mission 0.
    env.level().SetCurrentLevel(17);
    // The return level becomes the save level that waits for the saving notice.
    manager.SetReturnLevel(9);
    env.Running();
    EXPECT_EQ(manager.GetCurrentMission(), 0);
    env.logic().EndGame(1);
    env.logic().ExitGame();
    // Leaving after a win marks the mission done, sets a pending star and deactivates the manager.
    EXPECT_EQ(manager.IsStarPending(), 1);
    EXPECT_EQ(manager.GetPhase(1).m_Missions[0].m_nState, MissionLogicManager::STATE_DONE);
    EXPECT_FALSE(manager.IsActive());
    // The win asked for a save: the return level waits for the saving notice's end.
    EXPECT_EQ(env.logic().IsSavingNotice(), 1);
    EXPECT_EQ(env.logic().GetSaveLevel(), 9);
    EXPECT_EQ(env.record().GetLastResult(), -1);
}

TEST(MissionLogicAgent_Z, ATrainQuestionBuildsNoButtons)
{
    MissionEnv env;
    env.Running();
    MissionLogicAgent_Z& l = env.logic();
    l.SetRtcKind(MissionLogicAgent_Z::RTC_TRAIN);
    // A train question clears the kind but builds no select infos and no MISSIONEND_GRP group.
    l.MissionChoices(3);
    EXPECT_EQ(l.GetRtcKind(), 0);
    EXPECT_EQ(l.GetNbSelectInfos(), 0);
    EXPECT_EQ(env.hud->FindGroupByName(Name_Z("MISSIONEND_GRP"), Name_Z()).GetPtr(), nullptr);
}

TEST(MissionLogicAgent_Z, PauseIsOfferedOnlyWhileTheGameRunsFreely)
{
    MissionEnv env;
    MissionLogicAgent_Z& l = env.logic();
    l.PrepareExplain();
    EXPECT_FALSE(l.IsPauseAvailable());         // the explanation
    env.Running();
    EXPECT_TRUE(l.IsPauseAvailable());
    // Each case turns off one condition and the next line undoes it before the following case.
    env.menu().StartFade(1, 0, 6);
    EXPECT_FALSE(l.IsPauseAvailable());         // a fade
    env.menu().SetFadeRunning(0);
    l.ClearFreeOfExplanations();
    EXPECT_FALSE(l.IsPauseAvailable());         // the guide's gift
    // Running again restores the free game before the pending-launch case.
    env.Running();
    env.level().LaunchLevel(9, 0);
    EXPECT_FALSE(l.IsPauseAvailable());         // a launch pending
}

TEST(MissionLogicAgent_Z, ThePauseAsksAndOnlyYesOrNoAnswer)
{
    MissionEnv env;
    env.Register("Mission", [] {
        HudFileRecord f;
        f.includes = {{"CONFIRM", 1}};
        return f;
    }());
    MissionLogicAgent_Z& l = env.logic();
    env.Running();
    env.hud->InitInGame("Mission", 1);
    l.SetInGameManager();
    // A negative argument is refused; StopPauseGame(1) runs before the real pause starts.
    EXPECT_FALSE(l.PauseGame(-1));
    l.StopPauseGame(1);
    ASSERT_TRUE(l.PauseGame(0));
    EXPECT_EQ(l.IsPaused(), 1);
    EXPECT_EQ(env.sound.plays.back().first, "Lip_Interface_h15.WAV");   // common sound 12
    EXPECT_STREQ(env.sentences().GetSentence(105), "Do you want to leave the game?");
    EXPECT_TRUE(env.Shown("CONFIRM_GRP", "YES", "CONFIRM"));
    EXPECT_TRUE(env.Shown("TEXT_GRP", "CONFIRM_TXT", "CONFIRM"));
    // The pause keeps the cursor visible for pointing at YES or NO.
    EXPECT_FALSE(env.cursors->IsCursorHidden(0));
    auto* yes = dynamic_cast<InGameInteractiveObject*>(env.Find("CONFIRM_GRP", "YES", "CONFIRM"));
    ASSERT_NE(yes, nullptr);
    EXPECT_TRUE(yes->IsActive());
    // 2 is no answer: nothing changes.
    l.ConfirmSelect(InGameElementHdl(yes->GetHandle()), 2);
    EXPECT_EQ(l.IsPaused(), 1);
    EXPECT_TRUE(l.GetMissionManager()->IsActive());
    // "NO": the game goes on, the question and its voice go.
    l.ConfirmSelect(InGameElementHdl(yes->GetHandle()), 0);
    EXPECT_EQ(l.IsPaused(), 0);
    EXPECT_EQ(env.sound.stops.back(), "Lip_Interface_h15.WAV");
    EXPECT_FALSE(env.Shown("CONFIRM_GRP", "YES", "CONFIRM"));
    EXPECT_FALSE(yes->IsActive());
    EXPECT_TRUE(l.GetMissionManager()->IsActive());
    // "YES": the game is left.
    ASSERT_TRUE(l.PauseGame(0));
    l.ConfirmSelect(InGameElementHdl(yes->GetHandle()), 1);
    EXPECT_EQ(l.IsPaused(), 0);
    EXPECT_FALSE(l.GetMissionManager()->IsActive());
}

TEST(MissionLogicAgent_Z, AReplayKeepsTheSaveRequestWithoutItsNotice)
{
    MissionEnv env;
    env.Running();
    MissionLogicAgent_Z& l = env.logic();
    l.SetSaveOnExit(1);
    // Reset keeps the save request but drops the notice and restarts the explanation with fade 5.
    l.Reset();
    EXPECT_EQ(l.IsSaveOnExit(), 1);
    EXPECT_EQ(l.IsSavingNotice(), 0);
    EXPECT_EQ(l.IsReady(), 0);
    EXPECT_EQ(env.menu().GetFadeId(), 5);
}

TEST(MissionLogicAgent_Z, ReturnToMainMenuLaunchesLevel4)
{
    MissionEnv env;
    env.Running();
    ASSERT_TRUE(env.logic().PauseGame(0));
    // Returning to the main menu from the pause clears the pause and leaves a launch pending.
    env.logic().ReturnToMainMenu();
    EXPECT_EQ(env.logic().IsPaused(), 0);
    EXPECT_TRUE(env.level().IsLaunchPending());
}

} // namespace MissionLogicAgent_Z_testSuite
