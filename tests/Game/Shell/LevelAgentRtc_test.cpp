// The level agent's cut-scene control with the game's cut-scene agent and player: the language
// big file of a level's cut-scene streamed from the disc, the fades around it, the hold at its
// end, failed loads, sequences, choices, the camera after the end and the dog's cap.
#include "Support/LogicTestEnv.h"
#include "Support/AnimTestEnv.h"
#include "Actors/BasicRtcAgent_Z.h"
#include "Actors/BasicRtcPlayer_Z.h"
#include "Actors/OtherMove_Z.h"
#include "Actors/Other_Z.h"
#include "Agents/GameObj_Z.h"
#include "Agents/StreamAgent_Z.h"
#include "Core/StreamFile_Z.h"
#include "Geometry/Lod_Z.h"
#include "Render/Renderer_Z.h"
#include "System/SystemDatas_Z.h"
#include "ABC_Message_Game.h"
#include "BigFileWriter.h"
#include "RtcWriters.h"
#include "Dvd.h"
#include <gtest/gtest.h>
#include <filesystem>

namespace LevelAgentRtc_testSuite {

// A logic agent that keeps the ids it receives.
class RecLogic : public BaseLogicAgent_Z {
    AGENT_CLASS_Z(RecLogic, BaseLogicAgent_Z)
public:
    // Must run before the environment registers "RecLogic" with the class manager, and the
    // destructor undoes it with CleanClass once the agent is removed.
    static void InitClass() { BaseLogicAgent_Z::InitClass(); DeclareClass<RecLogic>({}); }
    // Records every message id in arrival order, duplicates included, then hands the message to
    // the base class so its own handling still runs.
    void Receive(int id, const BaseObject_ZHdl& sender, float p) override
    {
        received.push_back(id);
        BaseLogicAgent_Z::Receive(id, sender, p);
    }
    // Counts the calls; the game build test expects exactly one after both cut-scene files have
    // been visited.
    void GenerateAdditionalRTC() override { ++additional; }
    // Tallies repeats of one id, for example 1 for MSG_RTC_END after one finished cut-scene, 3
    // after a sequence of three.
    int Count(int id) const { return int(std::count(received.begin(), received.end(), id)); }
    std::vector<int> received;
    int additional = 0;
};

// Builds one key of a track at a frame time; in the choice test a label at time 30 is reached at
// 0.5 s of the player's clock, so 60 units make one second.
MessageKeyRecord At(int16_t time, std::vector<MessageRecord> ms)
{
    MessageKeyRecord k;
    k.time = time;
    k.messages = std::move(ms);
    return k;
}
// Param and name default to 0 and empty; only labels need a name, the one a choice jumps to.
MessageRecord Msg(uint32_t id, uint32_t param = 0, const std::string& name = "")
{
    MessageRecord m;
    m.id = id;
    m.param = param;
    m.name = name;
    return m;
}
// A cut-scene with a duration and no tracks, bindings or keys, enough to start, run out and end.
RtcRecord Plain(float duration)
{
    RtcRecord r;
    r.duration = duration;
    return r;
}

class RtcEnv : public LogicTestEnv {
public:
    // Builds one active game named "Town" in slot 0, whose cut-scene slots Slot() and Tick() read,
    // and sets language 1 and the big-file root that the expected paths are made of.
    RtcEnv()
    {
        // The virtual clock lets each Frame advance by a fixed step, so frame counts and player
        // times in the tests are repeatable.
        HostConfig().virtualClock = true;
        RecLogic::InitClass();
        cm().Register<RecLogic>("RecLogic", "BaseLogicAgent_Z");
        // The recording agent becomes the session's logic agent, so the cut-scene start and end
        // messages land in its list.
        logicAgent = sm->NewAgent(Name_Z("RecLogic"), nullptr);
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(logicAgent));
        world = NewWorld("Town");
        EXPECT_TRUE(gm().AddGame(world, "Town", 1, 1, Name_Z("CameraAgent_Z")));
        EXPECT_TRUE(gm().ActivateGame(0));
        // A language manager is created only when none exists; the destructor deletes only the one
        // made here.
        if (!gData.m_pLanguageManager) {
            languages = new LanguageManager_Z;
            gData.m_pLanguageManager = languages;
        }
        // Language 1 gives the "LANG01" folder seen in every expected big-file path.
        gData.m_pLanguageManager->SetCurLanguageId(1);
        // The root that the loader puts before a level's relative big-file path, as the expected
        // loading paths show.
        cm().SetBFPath("BigFiles\\", nullptr);
        // The mode pair the generation tests switch away from and then restore.
        cm().SetBFModes(1, 0);
    }
    ~RtcEnv()
    {
        // The logic agent is detached from the session before it is removed, then the handle is
        // cleared before the class is cleaned.
        sm->SetLogicAgent(BaseLogicAgent_ZHdl());
        if (logicAgent.IsValid()) sm->RemoveAgent(logicAgent);
        logicAgent = ABC_AgentHdl();
        RecLogic::CleanClass();
        // The global pointer is cleared before the delete so nothing reads a freed manager.
        if (languages) {
            gData.m_pLanguageManager = nullptr;
            delete languages;
        }
    }
    // The cast holds because the agent was created from the registered "RecLogic" class.
    RecLogic& logic() { return *static_cast<RecLogic*>(logicAgent.GetPtr()); }
    Game_Z* game() { return gm().GetGame(0); }

    // A big file holding one cut-scene resource, at a disc path ("A\\B\\C.DBR").
    void PutRtc(const std::string& discPath, const std::string& resource, const RtcRecord& r)
    {
        // Turns the disc path into a host path under the test disc, for example
        // "BigFiles\\DATA\\RTC\\X.DBR" becomes "BigFiles/DATA/RTC/X.DBR".
        std::string rel = discPath;
        for (char& c : rel)
            if (c == '\\') c = '/';
        const std::filesystem::path path = disc.Disc() / rel;
        // Intermediate folders are made so the big file can be saved at any depth.
        std::filesystem::create_directories(path.parent_path());
        // Resources are named with '>' for the path's '\\'.
        std::string name = resource;
        // For example "DB:>10_Level\\00-TOWN\\RTC" becomes "DB:>10_Level>00-TOWN>RTC".
        for (char& c : name)
            if (c == '\\') c = '>';
        BigFileWriter file;
        PayloadWriter w;
        // An ASSERT in this void helper returns only from the helper on failure; the calling test
        // goes on and fails later.
        ASSERT_TRUE(WriteRtc(w, name, r));
        ASSERT_TRUE(file.Add("Rtc", name, w));
        ASSERT_TRUE(file.Save(path.string()));
    }
    // A cut-scene resource made at once, outside any big file.
    Rtc_ZHdl MakeRtc(const char* name, const RtcRecord& r)
    {
        // The bytes are loaded straight into the new resource, then EndLoad and AfterEndLoad are
        // called in that order, leaving it ready to hand to the game.
        Rtc_ZHdl rtc = New<Rtc_ZHdl>("Rtc", name);
        PayloadWriter w;
        EXPECT_TRUE(WriteRtc(w, name, r));
        LoadBytes(*(Rtc_Z*)rtc, w);
        rtc->EndLoad();
        rtc->AfterEndLoad();
        return rtc;
    }
    // Returns null for a negative index, so Slot(GetCurrentRtc()) is null while no cut-scene runs.
    RtcAgent_Z* Slot(long i)
    {
        Game_Z* g = game();
        return (g && i >= 0 && i < g->GetRtcSlots().GetSize()) ? (RtcAgent_Z*)g->GetRtcSlots()[int(i)] : nullptr;
    }
    // One frame of the program's loop: the stream, the menu and the agents, the players.
    void Tick()
    {
        // The stream comes first in a frame so a file that finishes loading is seen by the agents
        // in the same frame.
        if (auto* agent = dynamic_cast<StreamAgent_Z*>(sm->GetStreamAgent().GetPtr()))
            if (StreamFile_Z* f = agent->GetStreamFile()) {
                while (f->GetStream().IsTransferring()) DVDGetDriveStatus();
                if (f->IsActive()) f->Update(0.0f);
            }
        Frame();
        // The world's nodes are updated after the agents and before the players move them for this
        // frame.
        if (World_Z* w = world) w->GetRoot()->Update();
        if (Game_Z* g = game())
            for (s32 i = 0; i < g->GetRtcSlots().GetSize(); ++i)
                if (RtcAgent_Z* a = g->GetRtcSlots()[i])
                    if (RtcPlayer_Z* p = a->GetPlayer(); p && p->IsActive()) p->Update(FRAME);
    }
    // Checks the condition before each tick and returns the ticks it took, 0 if already true, most
    // if it became true only on the last tick, and -1 if never; the tests ASSERT the result is at
    // least 0.
    template <class F> int TickUntil(F done, int most = 600)
    {
        for (int i = 0; i < most; ++i) {
            if (done()) return i;
            Tick();
        }
        return done() ? most : -1;
    }
    // True while the console script is held on the wait flag, as during a cut-scene file load.
    bool Waiting() const { return (gData.m_pConsole->GetFlags() & CONSOLE_FLAG_WAIT) != 0; }
    // The input context of the first input slot, which the tests compare with the player, cursor
    // and null contexts.
    long Context() const { return gData.m_pScriptInputManager->GetCurrentContext(0); }

    ABC_AgentHdl logicAgent;
    World_ZHdl world;
    LanguageManager_Z* languages = nullptr;
};

// ---------------------------------------------------------------- a level's cut-scene

TEST(LevelAgentRtc, ATalkCutSceneFadesOutLoadsItsLanguageFileHoldsAndEndsBlack)
{
    RtcEnv env;
    // The file sits under LANG01 because the environment chose language 1.
    env.PutRtc("BigFiles\\DATA\\RTC\\00-TOWN\\LANG01\\RTC_012.DBR", "DB:>10_Level\\00-TOWN\\RTC\\Kivox\\RTC_012_RTC.TRTC",
               Plain(0.5f));
    LevelAgent_Z& level = env.level();
    MenuManager& menu = env.menu();
    Node_ZHdl spot = env.AddNode(env.world, "Spot", Object_ZHdl());

    // Cut-scene 12 of the "Town" world becomes "RTC_012" in folder "00-TOWN", with the number
    // padded to three digits.
    level.LoadAndStartRtc(12, 6, spot, Name_Z("BasicRtcAgent_Z"));
    // The stored path has no root, language folder or extension; the loading path checked later
    // adds "BigFiles\\", "LANG01" and ".DBR".
    EXPECT_STREQ(level.GetRtcBigFilePath(), "DATA\\RTC\\00-TOWN\\RTC_012");
    EXPECT_STREQ(level.GetRtcResourcePath(), "DB:>10_Level\\00-TOWN\\RTC\\Kivox\\RTC_012_RTC.TRTC");
    EXPECT_TRUE(menu.IsFadeRunning());
    EXPECT_EQ(menu.GetFadeId(), 3);
    EXPECT_EQ(menu.GetFadeDirection(), 0);
    EXPECT_FALSE(env.cm().IsLoadingBigFile()) << "the load waits for the fade";

    // A second request during the fade changes nothing.
    level.LoadAndStartRtc(13, 1, Node_ZHdl(), Name_Z("RtcAgent_Z"));
    EXPECT_STREQ(level.GetRtcBigFilePath(), "DATA\\RTC\\00-TOWN\\RTC_012");
    EXPECT_EQ(level.GetRtcFlags(), 6u);

    // The load begins only after some ticks, once the fade out has run.
    ASSERT_GE(env.TickUntil([&] { return env.cm().IsLoadingBigFile(); }), 0);
    EXPECT_STREQ(env.cm().GetLoadingPath(), "BigFiles\\DATA\\RTC\\00-TOWN\\LANG01\\RTC_012.DBR");
    EXPECT_TRUE(env.Waiting()) << "the console script waits for the load";
    // Nor during the load.
    level.LoadAndStartRtc(13, 1, Node_ZHdl(), Name_Z("RtcAgent_Z"));
    EXPECT_STREQ(level.GetRtcResourcePath(), "DB:>10_Level\\00-TOWN\\RTC\\Kivox\\RTC_012_RTC.TRTC");

    // The console text is printed on failure to show any load message.
    ASSERT_GE(env.TickUntil([&] { return level.GetCurrentRtc() >= 0; }), 0) << env.console.Text();
    EXPECT_EQ(menu.GetFadeId(), 0) << "the fade in";
    EXPECT_EQ(menu.GetFadeDirection(), 1);
    EXPECT_TRUE(menu.IsRtcOn());
    EXPECT_EQ(env.Context(), INPUT_CONTEXT_NULL);
    auto* agent = dynamic_cast<BasicRtcAgent_Z*>(env.Slot(level.GetCurrentRtc()));
    ASSERT_NE(agent, nullptr);
    EXPECT_TRUE(agent->IsHoldAtEnd());
    EXPECT_NE(dynamic_cast<BasicRtcPlayer_Z*>((RtcPlayer_Z*)agent->GetPlayer()), nullptr);

    // At its end it holds, paused, while the screen fades out with id 4.
    ASSERT_GE(env.TickUntil([&] { return menu.IsFadeRunning() && menu.GetFadeId() == 4; }), 0);
    // The player is paused rather than stopped, so the agent is still the current cut-scene.
    EXPECT_NE(agent->GetPlayer()->GetFlags() & RtcPlayer_Z::PAUSED, 0);
    EXPECT_GE(level.GetCurrentRtc(), 0);
    EXPECT_EQ(env.logic().Count(MSG_RTC_END), 0);
    EXPECT_FALSE(env.Waiting()) << "the console script went on once the file was in";

    // The held cut-scene ends only after the fade with id 4 has run.
    ASSERT_GE(env.TickUntil([&] { return level.GetCurrentRtc() < 0; }), 0);
    // Extra frames show that nothing after the end sends a second end or lifts the black screen.
    env.Frames(30);
    EXPECT_EQ(env.logic().Count(MSG_RTC_START), 1);
    EXPECT_EQ(env.logic().Count(MSG_RTC_END), 1);
    EXPECT_EQ(menu.GetFadeAlpha(), MenuManager::FADE_OPAQUE) << "the screen stays black";
    EXPECT_EQ(env.Context(), INPUT_CONTEXT_PLAYER);
    EXPECT_FALSE(env.game()->IsRtcActive(-1));
}

TEST(LevelAgentRtc, AMissingBigFileEndsTheRequestWithThirtySixToTheLogicAgent)
{
    RtcEnv env;
    LevelAgent_Z& level = env.level();
    level.LoadAndStartRtc(7, 0, Node_ZHdl(), Name_Z("BasicRtcAgent_Z"));
    // With flags 0 the load starts inside the call, without the fade of the first test, and no
    // file exists at that path.
    EXPECT_STREQ(env.cm().GetLoadingPath(), "BigFiles\\DATA\\RTC\\00-TOWN\\LANG01\\RTC_007.DBR");
    EXPECT_TRUE(env.Waiting());
    env.Frames(3);
    // The cut-scene stream agent's report of the failed stream.
    env.sm->Send(MSG_RTC_DYN_LOAD, &level, MSG_NO_PARAM);
    env.Frames(2);
    // The logic agent gets the same end message as after a cut-scene that played, here once.
    EXPECT_EQ(env.logic().Count(MSG_RTC_END), 1);
    EXPECT_FALSE(env.Waiting()) << "the console script goes on";
    EXPECT_LT(level.GetCurrentRtc(), 0);
    EXPECT_TRUE(env.Said("LevelAgent : cut-scene DB:>10_Level\\00-TOWN\\RTC\\Kivox\\RTC_007_RTC.TRTC could not be loaded"));
    // The next request is taken.
    level.LoadAndStartRtc(8, 0, Node_ZHdl(), Name_Z("BasicRtcAgent_Z"));
    EXPECT_STREQ(level.GetRtcBigFilePath(), "DATA\\RTC\\00-TOWN\\RTC_008");
}

// The data build visits cut-scenes 000 and 001 of the main world's folder, then the game's own.
TEST(LevelAgentRtc, TheGameBuildVisitsItsTwoCutScenesThenAsksTheLogicAgent)
{
    RtcEnv env;
    LevelAgent_Z& level = env.level();
    // Generation mode; the modes are set back at the end of the test.
    env.cm().SetBFModes(0, 1);
    level.RtcBigFileGenerateGame();
    // The last path opened is cut-scene 001, so 000 was visited first.
    EXPECT_STREQ(env.cm().GetLoadingPath(), "BigFiles\\DATA\\RTC\\00-TOWN\\LANG01\\RTC_001.DBR");
    EXPECT_FALSE(env.cm().IsLoadingBigFile()) << "each big file is closed again";
    EXPECT_EQ(env.logic().additional, 1);
    env.cm().SetBFModes(1, 0);
}

TEST(LevelAgentRtc, TooLongNamesAreRefusedWithAMessage)
{
    RtcEnv env;
    LevelAgent_Z& level = env.level();
    // 130 characters, longer than the folder, end script or entry name may be.
    const std::string longName(130, 'X');
    // A too long folder leaves no sequence set, so the count stays 0.
    level.SetRtcSequence(2, Name_Z("BasicRtcAgent_Z"), longName.c_str(), nullptr);
    EXPECT_EQ(level.GetRtcSequenceCount(), 0);
    EXPECT_TRUE(env.Said("LevelAgent : cut-scene folder"));
    level.SetRtcSequence(2, Name_Z("BasicRtcAgent_Z"), "SEQ", longName.c_str());
    EXPECT_EQ(level.GetRtcSequenceCount(), 0);
    EXPECT_TRUE(env.Said("LevelAgent : cut-scene end script"));
    // With valid names the count is taken as given, here 2.
    level.SetRtcSequence(2, Name_Z("BasicRtcAgent_Z"), "SEQ", "End.tsc");
    ASSERT_EQ(level.GetRtcSequenceCount(), 2);
    // A too long entry name is refused, so the index stays at -1.
    level.AddRtcInSequence(longName.c_str());
    EXPECT_EQ(level.GetRtcSequenceIndex(), -1) << "no entry taken";
    level.AddRtcInSequence("A");
    EXPECT_EQ(level.GetRtcSequenceIndex(), 0);
    // A folder of 127 characters leaves no room for the entry's file name.
    const std::string edge(127, 'F');
    // An empty end script is accepted here.
    level.SetRtcSequence(1, Name_Z("BasicRtcAgent_Z"), edge.c_str(), "");
    ASSERT_EQ(level.GetRtcSequenceCount(), 1);
    level.AddRtcInSequence("A");
    EXPECT_EQ(level.GetRtcSequenceIndex(), -1);
}

// ---------------------------------------------------------------- sequences

TEST(LevelAgentRtc, ASequenceOfThreeFreezesThePictureBetweenEntriesAndRunsItsScriptOnce)
{
    RtcEnv env;
    const char* names[] = {"SeqA", "SeqB", "SeqC"};
    // Entry i of sequence folder "SEQ" is read from "RTC_00i.DBR", so SeqA, SeqB and SeqC come
    // from 000, 001 and 002.
    for (int i = 0; i < 3; ++i)
        env.PutRtc("BigFiles\\SEQ\\LANG01\\RTC_00" + std::to_string(i) + ".DBR", std::string("DB:>") + names[i] + "_RTC.TRTC",
                   Plain(0.3f));
    // The end script's one line runs CheckHandles; the test counts how often the console echoes
    // its Source line.
    env.disc.Put("End.tsc", "CheckHandles\r\n");
    LevelAgent_Z& level = env.level();
    // Arguments are the entry count, the agent class, the folder and the end script.
    ASSERT_TRUE(env.Run("RtcSequence 3 BasicRtcAgent_Z SEQ End.tsc"));
    for (const char* n : names) ASSERT_TRUE(env.Run((std::string("RtcSequenceAdd ") + n).c_str()));
    EXPECT_STREQ(level.GetRtcEndScript(), "End.tsc");
    ASSERT_TRUE(env.Run("RtcSequenceStart"));
    // The renderer's frozen flag holds the last picture on screen.
    const u32 frozen = RENDERER_FLAG_FROZEN;
    Renderer_Z& r = *gData.m_pRenderer;
    EXPECT_NE(r.GetFlags() & frozen, 0u) << "frozen until the first entry starts";

    std::vector<Name_Z> played;
    int betweenFrames = 0, betweenThawed = 0;
    env.console.Clear();
    // Runs while any part of the sequence is live, with 900 ticks at most.
    for (int i = 0; i < 900 && (level.IsRtcSequenceRunning() || level.GetCurrentRtc() >= 0 || level.GetNextRtc() >= 0);
         ++i) {
        env.Tick();
        // Each cut-scene name is recorded once, when it first becomes current, so the list gives
        // the play order.
        if (RtcAgent_Z* a = env.Slot(level.GetCurrentRtc()))
            if (a->GetRtcName() && (played.empty() || played.back() != a->GetRtcName()->GetName()))
                played.push_back(a->GetRtcName()->GetName());
        // Between entries no cut-scene is current while the next one is already named.
        if (level.GetCurrentRtc() < 0 && level.GetNextRtc() >= 0) {
            ++betweenFrames;
            betweenThawed += (r.GetFlags() & frozen) == 0;
        }
        if (level.IsRtcSequenceRunning() || level.GetCurrentRtc() >= 0 || level.GetNextRtc() >= 0) {
            // The end script must not run while any entry is still running or pending.
            EXPECT_EQ(env.TimesSaid("> Source End.tsc"), 0) << "not before the last entry has ended";
        }
    }
    env.Frames(5);
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0], Name_Z("DB:>SeqA_RTC.TRTC"));
    EXPECT_EQ(played[2], Name_Z("DB:>SeqC_RTC.TRTC"));
    EXPECT_GT(betweenFrames, 0);
    EXPECT_EQ(betweenThawed, 0) << "the held picture stays frozen while the next entry loads";
    EXPECT_EQ(env.TimesSaid("> Source End.tsc"), 1);
    EXPECT_FALSE(level.IsRtcSequenceRunning());
    // The end script's name is cleared after it ran, so it cannot run twice.
    EXPECT_EQ(level.GetRtcEndScript()[0], 0);
    // One end message per entry, three in all.
    EXPECT_EQ(env.logic().Count(MSG_RTC_END), 3);
}

// ---------------------------------------------------------------- choices

TEST(LevelAgentRtc, ChoiceBytesGiveAnswersAndOnlyZeroToThreeAnswer)
{
    RtcEnv env;
    LevelAgent_Z& level = env.level();
    // Both ids must stay below 127 so each fits the byte the choice packs it into.
    const s32 a = env.cm().AddExtFileNameId("AnswerA");
    const s32 b = env.cm().AddExtFileNameId("AnswerB");
    ASSERT_TRUE(a >= 0 && a < 127 && b >= 0 && b < 127);
    struct Case {
        const char* what;
        u32 bytes;
        int answers;
        bool second;
    } cases[] = {
        {"two answers, then none", u32(a) | u32(b) << 8 | 0xFFFF0000u, 2, true},
        // NOTE: a byte beyond the interned names is no answer (it read outside the table).
        {"the second beyond the table", u32(a) | 0x7Eu << 8 | 0xFFFF0000u, 1, false},
    };
    // Released at once so that loading the cut-scene interns the names again; the check after the
    // load shows it got the same ids back.
    env.cm().ReleaseExtFileNameId(a);
    env.cm().ReleaseExtFileNameId(b);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RtcRecord r = Plain(1.0f);
        MessageRecord choice = Msg(MSG_RTC_CHOICE);
        choice.files = {"AnswerA", "AnswerB", "", ""};
        // The choice comes at time 6, the label "AnswerA" at 30 and "AnswerB" at 48.
        r.global.keys = {At(6, {choice}), At(30, {Msg(MSG_RTC_LABEL, 0, "AnswerA")}),
                         At(48, {Msg(MSG_RTC_LABEL, 0, "AnswerB")})};
        Rtc_ZHdl rtc = env.MakeRtc("DB:>Ask_RTC.TRTC", r);
        // The loader interns the names; the case's bytes replace what it packed.
        auto& key = const_cast<KeyMessage_Z&>(rtc->GetGlobalTrack().GetKey(0));
        ASSERT_EQ(key.m_Messages[0].m_Param, u32(a) | u32(b) << 8 | 0xFFFF0000u);
        key.m_Messages[0].m_Param = c.bytes;
        const long slot = env.gm().AddRtc(0, rtc, Name_Z("BasicRtcAgent_Z"));
        ASSERT_GE(slot, 0);
        level.StartLoadedRtc(slot, 0, Node_ZHdl(), Name_Z("BasicRtcAgent_Z"));
        auto* agent = dynamic_cast<BasicRtcAgent_Z*>(env.Slot(slot));
        ASSERT_NE(agent, nullptr);
        // The choice key at time 6 is reached well within 60 ticks.
        ASSERT_GE(env.TickUntil([&] { return level.GetChoiceRtc() >= 0; }, 60), 0);
        EXPECT_EQ(level.GetChoiceRtc(), slot);
        EXPECT_EQ(level.GetChoiceCount(), c.answers);
        EXPECT_EQ(agent->GetAnswerLabel(0), Name_Z("AnswerA"));
        EXPECT_EQ(agent->GetAnswerLabel(1), c.second ? Name_Z("AnswerB") : Name_Z());
        // While a choice is pending the input is in the cursor context.
        EXPECT_EQ(env.Context(), INPUT_CONTEXT_CURSOR);

        // Answers 4 and -1 are out of range and leave the choice pending.
        level.RtcSetChoice(4);
        level.RtcSetChoice(-1);
        EXPECT_EQ(level.GetChoiceRtc(), slot) << "still pending";
        const f32 before = agent->GetPlayer()->GetTime();
        EXPECT_LT(before, 0.5f);
        // Answer 0 jumps to the "AnswerA" label at time 30, which is 0.5 s of the player's clock.
        level.RtcSetChoice(0);
        EXPECT_FLOAT_EQ(agent->GetPlayer()->GetTime(), 0.5f) << "jumped to label 0";
        EXPECT_LT(level.GetChoiceRtc(), 0);
        EXPECT_EQ(env.Context(), INPUT_CONTEXT_NULL);
        ASSERT_GE(env.TickUntil([&] { return level.GetCurrentRtc() < 0; }), 0);
        env.Frames(2);
    }
    // A choice for a cut-scene the game does not hold leaves nothing pending.
    level.RtcAtChoice(Name_Z("DB:>Nowhere_RTC.TRTC"), 2);
    EXPECT_LT(level.GetChoiceRtc(), 0);
}

// ---------------------------------------------------------------- the agent and its player

TEST(BasicRtcAgent_Z, AfterTheEndTheCameraStaysWhereTheCutSceneLeftIt)
{
    RtcEnv env;
    LevelAgent_Z& level = env.level();
    // The template node carries a camera, so the camera track's binding drives a camera node.
    Node_ZHdl camTpl = env.New<Node_ZHdl>("Node", "CutCamTpl");
    camTpl->SetObject(Object_ZHdl(env.New<Camera_ZHdl>("Camera", "CutCam")));
    RtcRecord r = Plain(1.0f);
    // Binding 0, which the node and camera tracks both use, is made from the template "CutCamTpl".
    r.bindings = {{"", "CutCamTpl", -1, 0, "CutCamTpl", "", ""}};
    RtcNodeTrackRecord track;
    track.name = "CutCamTpl";
    track.binding = 0;
    KeyHermiteVec3 k0, k1;
    k0.time = 0;
    // The camera moves from x 0 to x 10 over time 0 to 60, so half-way it is near x 5, inside the
    // 3 to 7 checked below.
    k0.value = {0.0f, 2.0f, 10.0f};
    k1.time = 60;
    k1.value = {10.0f, 2.0f, 0.0f};
    track.position.keys = {k0, k1};
    r.nodes.push_back(track);
    RtcCameraTrackRecord camera;
    camera.name = "CutCamTpl";
    camera.binding = 0;
    KeyHermiteFloat fov;
    fov.time = 0;
    fov.value = 0.9f;
    // A single key keeps the field of view at 0.9 for the whole cut-scene.
    camera.fov.keys = {fov};
    r.cameras.push_back(camera);
    Rtc_ZHdl rtc = env.MakeRtc("DB:>Cam_RTC.TRTC", r);
    const long slot = env.gm().AddRtc(0, rtc, Name_Z("BasicRtcAgent_Z"));
    // Held at its end, so that the level agent's 138 ends it half-way.
    level.StartLoadedRtc(slot, 4, Node_ZHdl(), Name_Z("BasicRtcAgent_Z"));
    auto* agent = dynamic_cast<BasicRtcAgent_Z*>(env.Slot(slot));
    ASSERT_NE(agent, nullptr);
    Viewport_Z& vp = *gData.m_pRenderer->GetViewport(0);
    // Half-way through, the camera is between its two keys.
    ASSERT_GE(env.TickUntil([&] { return agent->GetPlayer()->GetTime() >= 0.5f; }), 0);
    // The viewport shows the cut-scene's camera node while the cut-scene plays.
    Node_Z* cam = vp.GetCamera();
    ASSERT_NE(cam, nullptr);
    auto* camObject = dynamic_cast<Camera_Z*>((Object_Z*)cam->GetObject());
    ASSERT_NE(camObject, nullptr);
    const Vec3f last = cam->GetWorldTranslation();
    const f32 lastFov = camObject->GetFov();
    EXPECT_GT(last.x, 3.0f);
    EXPECT_LT(last.x, 7.0f);

    level.ShutAtEndRtc();
    // A cycle with no elapsed time delivers the shut request without advancing the player.
    env.sm->Cycle(0.0f);
    EXPECT_FALSE(agent->GetPlayer()->IsActive());
    EXPECT_TRUE(agent->IsEnded());
    // The player's stop ran the track to its end; the camera is back at its last picture.
    const Vec3f after = cam->GetWorldTranslation();
    EXPECT_NEAR(after.x, last.x, 1e-4f);
    EXPECT_NEAR(after.z, last.z, 1e-4f);
    EXPECT_FLOAT_EQ(camObject->GetFov(), lastFov);
}

// Speak poses (node message 45) reach the character under the message's node: 4 before the
// talk, 5 while it is spoken, none for any other pose; a node without son is ignored.
TEST(BasicRtcAgent_Z, SpeakPosesQueueTheCharactersPassengerState)
{
    RtcEnv env;
    Rtc_ZHdl rtc = env.MakeRtc("DB:>Talk_RTC.TRTC", Plain(1.0f));
    const long slot = env.gm().AddRtc(0, rtc, Name_Z("BasicRtcAgent_Z"));
    auto* agent = dynamic_cast<BasicRtcAgent_Z*>(env.Slot(slot));
    ASSERT_NE(agent, nullptr);
    // A character agent whose move component holds the queued state.
    ABC_AgentHdl figure = env.sm->NewAgent(Name_Z("Other_Z"), "Figure");
    auto* other = dynamic_cast<Other_Z*>(figure.GetPtr());
    ASSERT_NE(other, nullptr);
    OtherMove_Z* move = other->GetOtherMove();
    ASSERT_NE(move, nullptr);
    Node_ZHdl holder = env.New<Node_ZHdl>("Node", "TalkHolder");
    Node_ZHdl body = env.New<Node_ZHdl>("Node", "TalkBody");
    // The message names the holder; the character is found through the holder's son "TalkBody".
    body->GetAgent() = BaseObject_ZHdl(figure);
    holder->AddSon(body, 0);
    // A node with no son, so the pose reaches no character.
    Node_ZHdl lonely = env.New<Node_ZHdl>("Node", "TalkLonely");

    const struct {
        const char* pose;
        Node_ZHdl node;
        bool queued;
        s32 state;
    } cases[] = {
        {"PRE_WAIT_SPEAK", holder, true, 4},
        {"WAIT_SPEAK", holder, true, 5},
        {"LAUGH", holder, true, -1},
        {"WAIT_SPEAK", lonely, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pose);
        move->Update(0.0f);   // takes what an earlier case queued
        ASSERT_FALSE(move->IsStatePending());
        RegMessage_Z m;
        m.m_Id = MSG_RTC_SPEAK_POSE;
        m.m_Name = Name_Z(c.pose);
        m.m_Node = c.node;
        // Delivers the node message directly to the agent.
        agent->NodeMessage(m, 0);
        EXPECT_EQ(move->IsStatePending(), c.queued);
        if (c.queued) {
            EXPECT_EQ(s32(move->GetNextState()), c.state);
        }
    }
    // The figure agent is removed so it does not outlive the test's environment.
    env.sm->RemoveAgent(figure);
}

// A player whose cut-scene binds a node showing the Lod "Pommet" (without a skeleton) when dog.
class CapEnv : public RtcEnv {
public:
    CapEnv()
    {
        // An object library holding a node named "DetectiveCap" with a mesh, added to the system
        // data.
        lib = New<GameObj_ZHdl>("GameObj", "CapLib");
        gData.m_pSystemDatas->AddObjectLib(lib);
        Node_ZHdl cap = New<Node_ZHdl>("Node", "DetectiveCap");
        cap->SetObject(Object_ZHdl(New<Object_ZHdl>("Mesh", "CapMesh")));
        // The cap node is initialised before it joins the library.
        cap->InitNode();
        lib->AddObject(cap);
    }
    // Starts a cut-scene whose one binding shows the Lod "Pommet" when dog is true and "Minou"
    // otherwise, and returns its player, or null if no agent got the slot.
    BasicRtcPlayer_Z* Play(bool dog, u8 presents)
    {
        // The current save slot's bytes; `presents` is written at offset 9, the only value the
        // cases vary besides the Lod.
        u8* bytes = record().GetBytes() + SaveData::SLOT_OFFSET + SaveData::SLOT_SIZE * u32(record().GetCurrentSlotIndex());
        bytes[9] = presents;
        Node_ZHdl tpl = New<Node_ZHdl>("Node", dog ? "DogTpl" : "CatTpl");
        tpl->SetObject(Object_ZHdl(New<Lod_ZHdl>("Lod", dog ? "Pommet" : "Minou")));
        // Kept for the environment's life so the templates outlive the cut-scene that binds them.
        templates.push_back(tpl);
        RtcRecord r = Plain(0.5f);
        r.bindings = {{"", dog ? "DogTpl" : "CatTpl", -1, 0, dog ? "DogTpl" : "CatTpl", "", ""}};
        // The track is named "Dog" in both cases, so only the Lod tells the players apart.
        RtcNodeTrackRecord track;
        track.name = "Dog";
        track.binding = 0;
        KeyHermiteVec3 k0, k1;
        // The bound node moves from x 0 to x 3 over time 0 to 30.
        k0.value = {0.0f, 0.0f, 0.0f};
        k1.time = 30;
        k1.value = {3.0f, 0.0f, 0.0f};
        track.position.keys = {k0, k1};
        r.nodes.push_back(track);
        Rtc_ZHdl rtc = MakeRtc(dog ? "DB:>Dog_RTC.TRTC" : "DB:>Cat_RTC.TRTC", r);
        const long slot = gm().AddRtc(0, rtc, Name_Z("BasicRtcAgent_Z"));
        level().StartLoadedRtc(slot, 0, Node_ZHdl(), Name_Z("BasicRtcAgent_Z"));
        RtcAgent_Z* agent = Slot(slot);
        return agent ? dynamic_cast<BasicRtcPlayer_Z*>((RtcPlayer_Z*)agent->GetPlayer()) : nullptr;
    }
    GameObj_ZHdl lib;
    std::vector<Node_ZHdl> templates;
};

TEST(BasicRtcPlayer_Z, TheCapGoesOnTheDogWithTwoPresentsAndLeavesAtTheStop)
{
    struct Case {
        const char* what;
        bool dog;
        u8 presents;
        bool cap;
    } cases[] = {{"dog, two presents", true, 2, true}, {"dog, one present", true, 1, false}, {"no dog", false, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh environment per case, so no cap or template carries over.
        CapEnv env;
        BasicRtcPlayer_Z* player = env.Play(c.dog, c.presents);
        ASSERT_NE(player, nullptr);
        // One tick lets the player attach the cap, or not.
        env.Tick();
        EXPECT_EQ(player->GetCapAgent().IsValid(), c.cap);
        if (c.cap) {
            // The node of the binding the player took as the dog.
            Node_Z* dog = player->GetBindings()[player->GetDogBinding()].m_Node;
            Agent_Z* capAgent = player->GetCapAgent();
            Node_Z* cap = capAgent->GetNode();
            ASSERT_NE(cap, nullptr);
            // The cap node is a son of the dog's node.
            EXPECT_EQ((Node_Z*)cap->GetFather(), dog);
            // NOTE: without a skeleton the head link stays empty and the cap keeps to the dog's node.
            EXPECT_EQ(player->GetNbBoneLinks(), BasicRtcPlayer_Z::NB_BONE_LINKS);
            EXPECT_FALSE(player->GetBoneLink(BasicRtcPlayer_Z::HEAD_LINK).bone.IsValid());
            // After about ten ticks the dog is near x 1, past the 0.3 checked below.
            for (int i = 0; i < 10; ++i) env.Tick();
            EXPECT_GT(dog->GetWorldTranslation().x, 0.3f);
            // Parented to the dog's node, the cap moves with it.
            EXPECT_NEAR(cap->GetWorldMatrix()->m[3][0], dog->GetWorldMatrix()->m[3][0], 1e-5f);
        }
        // A copy of the handle taken before the end, which shows whether the agent is removed at
        // the stop.
        Agent_ZHdl cap = player->GetCapAgent();
        ASSERT_GE(env.TickUntil([&] { return env.level().GetCurrentRtc() < 0; }), 0);
        EXPECT_FALSE(cap.IsValid()) << "removed at the stop";
    }
}

} // namespace LevelAgentRtc_testSuite
