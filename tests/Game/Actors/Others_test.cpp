// The other characters: their mover's long idles and states, their cut-scene behaviours and
// placing, and the old man's chained talks.
#include "Support/ShellTestEnv.h"
#include "Actors/Mr_Tinkel.h"
#include "Actors/OtherMove_Z.h"
#include "Actors/Other_Z.h"
#include "Actors/PlayerMove_Z.h"
#include "Missions/DiscoveryLogicAgent_Z.h"
#include "Shell/LevelAgent_Z.h"
#include "Core/SystemObjects_Z.h"
#include "System/SystemDatas_Z.h"
#include "ABC_Message_Game.h"
#include "Anim_Symbol_Game.h"
#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace Others_testSuite {

// A mover whose animation lengths the test gives (symbol -> duration / speed; 0: none).
class TimedMove : public OtherMove_Z {
    REGISTRY_CLASS_Z(TimedMove, OtherMove_Z)
public:
    std::map<long, f32> times;
protected:
    f32 GetAnimTime(long anim) override
    {
        auto it = times.find(anim);
        return it == times.end() ? 0.0f : it->second;
    }
};
HANDLE_CLASS_Z(TimedMove)

// A character that keeps the animations it is asked and the cut-scenes it plays.
class TestOther : public Other_Z {
    AGENT_CLASS_Z(TestOther, Other_Z)
public:
    static void InitClass() { Other_Z::InitClass(); DeclareClass<TestOther>({}); }
    void SetAnim(long a, long) override { anims.push_back({'s', a}); }
    void AddAnim(long a, long) override { anims.push_back({'a', a}); }
    std::vector<std::pair<char, long>> anims;
    std::vector<std::pair<long, u32>> played;
protected:
    void PlayRtc(long n, u32 flags) override { if (n != -1) played.push_back({n, flags}); }
};
HANDLE_CLASS_Z(TestOther)

class TestTinkel : public Mr_Tinkel {
    AGENT_CLASS_Z(TestTinkel, Mr_Tinkel)
public:
    static void InitClass() { Mr_Tinkel::InitClass(); DeclareClass<TestTinkel>({}); }
    std::vector<std::pair<long, u32>> played;
protected:
    void PlayRtc(long n, u32 flags) override { if (n != -1) played.push_back({n, flags}); }
};
HANDLE_CLASS_Z(TestTinkel)

// A hub logic that keeps what it is asked and the messages 36 it gets.
class TestHub : public DiscoveryLogicAgent_Z {
    AGENT_CLASS_Z(TestHub, DiscoveryLogicAgent_Z)
public:
    static void InitClass() { DiscoveryLogicAgent_Z::InitClass(); DeclareClass<TestHub>({}); }
    void HideCurrentStoryOthers(char hide) override { hides.push_back(hide); }
    void Receive(int id, const BaseObject_ZHdl& sender, float p) override
    {
        if (id == MSG_RTC_END) ends.push_back(p);
        DiscoveryLogicAgent_Z::Receive(id, sender, p);
    }
    std::vector<int> hides;
    std::vector<float> ends;
};
HANDLE_CLASS_Z(TestHub)

class VolumeSound : public SoundManager_Z {
public:
    void SetMusicVol(float v) override { volume = v; volumes.push_back(v); }
    float GetMusicVol() override { return volume; }
    float volume = 0.8f;
    std::vector<float> volumes;
};

struct OthersEnv : ShellTestEnv {
    OthersEnv()
    {
        TestOther::InitClass();
        cm().Register<TestOther>("TestOther", "Other_Z");
        TestTinkel::InitClass();
        cm().Register<TestTinkel>("TestTinkel", "Mr_Tinkel");
        TestHub::InitClass();
        cm().Register<TestHub>("TestHub", "DiscoveryLogicAgent_Z");
        cm().Register<TimedMove>("TimedMove", "OtherMove");
        delete gData.m_pSoundManager;
        sound = new VolumeSound;
        gData.m_pSoundManager = sound;
    }
    ~OthersEnv()
    {
        TestOther::CleanClass();
        TestTinkel::CleanClass();
        TestHub::CleanClass();
    }
    template <class A> A* NewAgent(const char* cls, const char* name)
    {
        kept.push_back(sm->NewAgent(Name_Z(cls), name));
        return dynamic_cast<A*>(kept.back().GetPtr());
    }
    // A mover of the given animation lengths in place of the character's own.
    TimedMove* GiveMove(Other_Z* other, std::map<long, f32> times)
    {
        BaseObject_ZHdl h = cm().NewObject(Name_Z("TimedMove"));
        TimedMove* m = dynamic_cast<TimedMove*>(h.GetPtr());
        m->times = std::move(times);
        m->SetAgent(BaseObject_ZHdl(other->GetHandle()));
        other->SetObjectMove(h);
        return m;
    }
    TestHub* SetHub()
    {
        TestHub* hub = NewAgent<TestHub>("TestHub", "Hub");
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(hub->GetHandle()));
        return hub;
    }
    SaveSlot Slot() { return ((LevelAgent_Z*)sm->GetLevelAgent())->GetCurrentSaveState()->GetCurrentSlot(); }
    void Deliver(ABC_Agent* a, int id)
    {
        a->Receive(id, BaseObject_ZHdl(), MSG_NO_PARAM);
        sm->Cycle(0.0f);
    }
    VolumeSound* sound = nullptr;
    std::vector<ABC_AgentHdl> kept;
};

// Long idles rounded to whole idle loops of 2.0 s (a long idle lasting 3.0 s).
TEST(OtherMove_Z, TheLongIdleTimeIsRoundedToWholeIdleLoops)
{
    OthersEnv env;
    TestOther* other = env.NewAgent<TestOther>("TestOther", "Figure");
    ASSERT_NE(other, nullptr);
    TimedMove* m = env.GiveMove(other, {{ANIM_IDLE, 2.0f}, {ANIM_LONG_IDLE_1, 3.0f}, {ANIM_SPEAK, 4.0f}});
    const struct { long first; float wanted; float hold; } cases[] = {
        {-1, 5.0f + 5.0f * 0.5f, 6.0f},             // Random() = 0.5: 7.5 s, three loops
        {ANIM_LONG_IDLE_1, 6.5f, 5.0f},             // 3.0 + one loop
        {ANIM_LONG_IDLE_1, 2.5f, 5.0f},             // the remainder below 0: the long idle's own length
        {ANIM_LONG_IDLE_1, 4.0f, 3.0f},             // a loop longer than what is left: none
    };
    for (const auto& c : cases) {
        m->SetLongTime(c.first, ANIM_IDLE, c.wanted);
        EXPECT_FLOAT_EQ(m->GetHoldTime(), c.hold) << c.first << " " << c.wanted;
    }
}

// No idle loop to round on (no animation, no duration or speed 0): no division, a 5 to 10 s hold.
TEST(OtherMove_Z, WithoutAnIdleLoopLengthTheHoldIsFiveToTenSeconds)
{
    OthersEnv env;
    TestOther* other = env.NewAgent<TestOther>("TestOther", "Figure");
    TimedMove* m = env.GiveMove(other, {{ANIM_LONG_IDLE_1, 3.0f}});
    for (float wanted : {7.5f, 0.0f, 30.0f}) {
        m->SetLongTime(-1, ANIM_IDLE, wanted);
        EXPECT_TRUE(std::isfinite(m->GetHoldTime()));
        EXPECT_GE(m->GetHoldTime(), 5.0f);
        EXPECT_LE(m->GetHoldTime(), 10.0f);
    }
    m->SetLongTime(ANIM_LONG_IDLE_1, ANIM_IDLE, 7.5f);
    EXPECT_FLOAT_EQ(m->GetHoldTime(), 7.5f);
}

// The idle plays first, a long idle (27 or 28, then the loop queued) when the hold is over;
// the last of two queued states wins; Reset keeps a seated character seated.
TEST(OtherMove_Z, IdleThenLongIdleAndTheLastQueuedStateWins)
{
    OthersEnv env;
    TestOther* other = env.NewAgent<TestOther>("TestOther", "Figure");
    TimedMove* m = env.GiveMove(other, {{ANIM_IDLE, 2.0f}, {ANIM_LONG_IDLE_1, 3.0f}, {ANIM_LONG_IDLE_2, 3.0f}});
    m->Init();
    m->Update(0.1f);
    ASSERT_EQ(other->anims.size(), 1u);
    EXPECT_EQ(other->anims[0], std::make_pair('s', long(ANIM_IDLE)));
    const f32 hold = m->GetHoldTime();
    EXPECT_GE(hold, 4.0f);
    EXPECT_LE(hold, 10.0f);
    EXPECT_FLOAT_EQ(std::fmod(hold, 2.0f), 0.0f);
    for (f32 t = 0.1f; t <= hold + 0.15f; t += 0.1f) m->Update(0.1f);
    ASSERT_EQ(other->anims.size(), 3u) << hold << " " << m->GetStateTimer() << " " << m->GetHoldTime();
    EXPECT_TRUE(other->anims[1].second == ANIM_LONG_IDLE_1 || other->anims[1].second == ANIM_LONG_IDLE_2);
    EXPECT_EQ(other->anims[2], std::make_pair('a', long(ANIM_IDLE)));

    m->SetNextState(OtherMove_Z::STATE_SPEAK);
    m->SetNextState(OtherMove_Z::STATE_SIT_DOWN);
    m->Update(0.1f);
    EXPECT_EQ(m->GetPassengerState(), OtherMove_Z::STATE_SEATED);
    EXPECT_EQ(other->anims.back(), std::make_pair('a', long(ANIM_SEATED)));
    const f32 seatedHold = m->GetHoldTime();
    m->Reset();
    EXPECT_EQ(m->GetPassengerState(), OtherMove_Z::STATE_SEATED);
    EXPECT_EQ(m->GetHoldTime(), seatedHold);
    EXPECT_FALSE(m->IsStatePending());
}

// Both cut-scene behaviours start active: a 36 before any 35 runs the end once (the idle
// queued); then 35 holds the mover once, a second 35 does nothing.
TEST(Other_Z, AnEndBeforeAnyStartRunsTheEndOnce)
{
    OthersEnv env;
    TestOther* other = env.NewAgent<TestOther>("TestOther", "Figure");
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->HasFlags(AGENT_FLAG_LOD_MOVE));
    EXPECT_TRUE(other->HasFlags(AGENT_FLAG_SEQUENCE_MIX));
    OtherMove_Z* m = other->GetOtherMove();
    ASSERT_NE(m, nullptr);
    env.Deliver(other, MSG_RTC_END);
    EXPECT_TRUE(m->IsStatePending());
    EXPECT_EQ(m->GetNextState(), OtherMove_Z::STATE_IDLE);
    m->Update(0.0f);
    env.Deliver(other, MSG_RTC_END);
    EXPECT_FALSE(m->IsStatePending());
    env.Deliver(other, MSG_RTC_START);
    EXPECT_TRUE(m->IsRtcRunning());
    EXPECT_EQ(m->GetNextState(), OtherMove_Z::STATE_RTC_START);
    m->Update(0.0f);
    env.Deliver(other, MSG_RTC_START);
    EXPECT_FALSE(m->IsStatePending());
    env.Deliver(other, MSG_RTC_END);
    EXPECT_EQ(m->GetNextState(), OtherMove_Z::STATE_IDLE);
    EXPECT_FALSE(m->IsRtcRunning());
}

// Without a talk cut-scene the talk goes back to the logic as message 36 at once.
TEST(Other_Z, ATalkWithoutCutSceneIsAnEndedTalk)
{
    OthersEnv env;
    TestHub* hub = env.SetHub();
    TestOther* other = env.NewAgent<TestOther>("TestOther", "Figure");
    other->TalkWithPlayer();
    env.sm->Cycle(0.0f);
    ASSERT_EQ(hub->ends.size(), 1u);
    EXPECT_EQ(hub->ends[0], MSG_NO_PARAM);
    EXPECT_TRUE(other->played.empty());
    other->SetTalkRtcId(12);
    other->TalkWithPlayer();
    ASSERT_EQ(other->played.size(), 1u);
    EXPECT_EQ(other->played[0], std::make_pair(12L, u32(6)));
    EXPECT_EQ(hub->GetRtcKind(), MissionLogicAgent_Z::RTC_FREE_TALK);
}

// Facing the Pommet node turns about y by Atan2(dx, dz); both at one point keep the turn.
TEST(Other_Z, FacingTurnsTowardThePommetNodeAndKeepsItWhenBothShareAPoint)
{
    OthersEnv env;
    World_ZHdl w = env.NewWorld("W");
    Node_ZHdl node = env.AddNode(w, "Figure", Object_ZHdl());
    Node_ZHdl mark = env.AddNode(w, "Mark", Object_ZHdl());
    node->SetTranslation(Vec3f(1.0f, 0.0f, 1.0f));
    mark->SetTranslation(Vec3f(2.0f, 5.0f, 2.0f));
    w->GetRoot()->Changed();
    w->GetRoot()->Update();
    TestOther* other = env.NewAgent<TestOther>("TestOther", "Figure");
    other->UseNode(node);
    EXPECT_EQ(other->FacePlayer(), 0.0f);          // no Pommet node yet
    other->SetPommetNode(mark);
    const f32 h = other->FacePlayer();
    EXPECT_NEAR(h, 0.7853982f, 2e-3f);
    const Quat turned = node->GetRotation();
    EXPECT_NEAR(turned.y, std::sin(h / 2.0f), 2e-3f);
    mark->SetTranslation(Vec3f(1.0f, 0.0f, 1.0f));
    w->GetRoot()->Changed();
    w->GetRoot()->Update();
    EXPECT_EQ(other->FacePlayer(), 0.0f);
    EXPECT_EQ(node->GetRotation().y, turned.y);
    EXPECT_EQ(node->GetRotation().w, turned.w);
}

// The old man's story: three keys play t + 2, then t + 3; at t + 3's start the story is told
// and a save asked for; at its end both show again.
TEST(Mr_Tinkel, ThreeKeysTellTheStoryInTwoCutScenes)
{
    OthersEnv env;
    TestHub* hub = env.SetHub();
    TestTinkel* man = env.NewAgent<TestTinkel>("TestTinkel", "OldMan");
    ASSERT_NE(man, nullptr);
    man->SetTalkRtcId(40);
    SaveSlot slot = env.Slot();
    slot.SetOldManState(1);
    slot.Set8(10, 3);
    man->TalkWithPlayer();
    ASSERT_EQ(man->played.size(), 1u);
    EXPECT_EQ(man->played[0].first, 42);
    env.Deliver(man, MSG_RTC_START);
    EXPECT_EQ(slot.GetOldManState(), 1);
    env.Deliver(man, MSG_RTC_END);
    ASSERT_EQ(man->played.size(), 2u);
    EXPECT_EQ(man->played[1], std::make_pair(43L, u32(6)));
    EXPECT_EQ(hub->IsSaveOnExit(), 0);
    env.Deliver(man, MSG_RTC_START);
    EXPECT_EQ(slot.GetOldManState(), 2);
    EXPECT_EQ(hub->IsSaveOnExit(), 1);
    env.Deliver(man, MSG_RTC_END);
    EXPECT_EQ(man->GetChainStep(), -1);
    EXPECT_EQ(man->played.size(), 2u);
}

// Later talk with three presents: t + 4, then t + 6 with the story characters hidden and the
// music at 0, given back at its end; four keys only play the reminder.
TEST(Mr_Tinkel, ThreePresentsPlayTheSecondEndingWithTheMusicMuted)
{
    OthersEnv env;
    TestHub* hub = env.SetHub();
    TestTinkel* man = env.NewAgent<TestTinkel>("TestTinkel", "OldMan");
    man->SetTalkRtcId(40);
    SaveSlot slot = env.Slot();
    slot.SetOldManState(2);
    slot.Set8(9, 3);
    man->TalkWithPlayer();
    env.Deliver(man, MSG_RTC_START);
    env.Deliver(man, MSG_RTC_END);
    ASSERT_EQ(man->played.size(), 2u);
    EXPECT_EQ(man->played[0].first, 44);
    EXPECT_EQ(man->played[1], std::make_pair(46L, u32(10)));
    EXPECT_EQ(hub->hides, std::vector<int>({1}));
    env.sound->volume = 0.8f;
    env.Deliver(man, MSG_RTC_START);
    EXPECT_EQ(env.sound->volume, 0.0f);
    env.Deliver(man, MSG_RTC_END);
    EXPECT_EQ(env.sound->volumes, std::vector<float>({0.0f, 0.8f}));
    EXPECT_EQ(hub->hides, std::vector<int>({1, 0}));
    EXPECT_EQ(man->GetChainStep(), -1);

    TestTinkel* again = env.NewAgent<TestTinkel>("TestTinkel", "OldMan2");
    again->SetTalkRtcId(40);
    slot.SetOldManState(1);
    slot.Set8(10, 4);
    again->TalkWithPlayer();
    ASSERT_EQ(again->played.size(), 1u);
    EXPECT_EQ(again->played[0].first, 41);
    EXPECT_EQ(again->GetChainStep(), -1);
}

// Without a logic agent or a player the start step still tells the story; the flag, the
// player's node and mover are left alone.
TEST(Mr_Tinkel, WithoutLogicOrPlayerTheStoryStillAdvances)
{
    OthersEnv env;
    TestTinkel* man = env.NewAgent<TestTinkel>("TestTinkel", "OldMan");
    man->SetTalkRtcId(40);
    SaveSlot slot = env.Slot();
    slot.SetOldManState(1);
    slot.Set8(10, 3);
    man->TalkWithPlayer();
    env.Deliver(man, MSG_RTC_START);
    env.Deliver(man, MSG_RTC_END);
    env.Deliver(man, MSG_RTC_START);
    EXPECT_EQ(slot.GetOldManState(), 2);
    env.Deliver(man, MSG_RTC_END);
    EXPECT_EQ(man->GetChainStep(), -1);
}

// A cap wearer: the figure of the dog that wears the detective cap.
class CapFigure : public Other_Z {
    AGENT_CLASS_Z(CapFigure, Other_Z)
public:
    static void InitClass() { Other_Z::InitClass(); DeclareClass<CapFigure>({}); }
    void Init() override
    {
        Other_Z::Init();
        m_bAttachedCap = 1;
    }
};
HANDLE_CLASS_Z(CapFigure)

// The system objects with the cap's model only.
class CapObjects : public SystemObjects_Z {
public:
    BaseObject_ZHdl GetObjectByName(const Name_Z& name) const override
    {
        return name == Name_Z("DetectiveCap") ? BaseObject_ZHdl(model) : BaseObject_ZHdl();
    }
    Light_ZHdl& GetDefaultLight() override { return light; }
    void AddExtGameObj(const GameObj_ZHdl&) override {}
    void RemoveExtGameObj(const GameObj_ZHdl&) override {}
    Node_ZHdl model;
    Light_ZHdl light;
    static inline CapObjects* current = nullptr;
};

// A wearer without a head bone: the cap is made, but with no bone matrix to read it is not
// drawn, whatever the presents; a wearer with fewer than two presents never shows it.
TEST(OtherMove_Z, ACapWithoutHeadBoneIsNotDrawn)
{
    OthersEnv env;
    CapFigure::InitClass();
    env.cm().Register<CapFigure>("CapFigure", "Other_Z");
    CapObjects objects;
    CapObjects::current = &objects;
    SystemObjects_Z::SetHook([]() -> SystemObjects_Z* { return CapObjects::current; });
    World_ZHdl w = env.NewWorld("W");
    EXPECT_TRUE(env.gm().AddGame(w, "W", 1, 1, Name_Z("CameraAgent_Z")));
    objects.model = env.New<Node_ZHdl>("Node", "DetectiveCap");
    objects.model->SetObject(env.New<Object_ZHdl>("Mesh", "CapMesh"));
    Node_ZHdl node = env.AddNode(w, "Wearer", Object_ZHdl());
    SaveSlot slot = env.Slot();
    slot.Set8(9, 3);
    CapFigure* figure = env.NewAgent<CapFigure>("CapFigure", "Wearer");
    ASSERT_NE(figure, nullptr);
    figure->UseNode(node);
    OtherMove_Z* m = figure->GetOtherMove();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->IsCapWearer(), 1);
    Agent_Z* cap = m->GetCapAgent();
    ASSERT_NE(cap, nullptr);
    Node_Z* capNode = cap->GetNode();
    ASSERT_NE(capNode, nullptr);
    EXPECT_FALSE(capNode->GetFlags() & NODE_NOT_DRAWN);     // three presents: shown
    ASSERT_NE(m->GetHeadLink(), nullptr);
    EXPECT_FALSE(m->GetHeadLink()->m_Bone.IsValid());
    m->UpdateAttachedObject();
    EXPECT_TRUE(capNode->GetFlags() & NODE_NOT_DRAWN);
    slot.Set8(9, 1);
    m->HideAttachedObject(0);
    EXPECT_TRUE(capNode->GetFlags() & NODE_NOT_DRAWN);
    SystemObjects_Z::SetHook([]() -> SystemObjects_Z* { return gData.m_pSystemDatas; });
    CapObjects::current = nullptr;
    CapFigure::CleanClass();
}

} // namespace Others_testSuite
