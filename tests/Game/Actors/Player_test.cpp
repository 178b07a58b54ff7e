// The dog: the player mover's set-up, resets and state machine, and the player agent's ids,
// input binding and behaviours.
#include "Support/ShellTestEnv.h"
#include "Support/TestConsoles.h"
#include "Actors/PlayerMove_Z.h"
#include "Actors/Player_Z.h"
#include "Missions/DiscoveryLogicAgent_Z.h"
#include "Missions/MissionLogicAgent_Z.h"
#include "Shell/GameParameters.h"
#include "ABC_Message_Game.h"
#include "Anim_Symbol_Game.h"
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace Player_testSuite {

// A mover that counts its input reads and arrivals and lets a test set its path.
class ProbeMove : public PlayerMove_Z {
    REGISTRY_CLASS_Z(ProbeMove, PlayerMove_Z)
public:
    void GetInput(f32) override { ++inputs; }
    void AtWalkEnd() override
    {
        ++arrivals;
        PlayerMove_Z::AtWalkEnd();
    }
    void Ground(bool b80, bool b40)
    {
        m_MoveFlags &= ~(MOVE_HI_GROUND_80 | MOVE_HI_GROUND_40);
        if (b80) m_MoveFlags |= MOVE_HI_GROUND_80;
        if (b40) m_MoveFlags |= MOVE_HI_GROUND_40;
    }
    // Walking a track of length len toward a destination of type dest.
    void Walk(f32 len, s32 dest)
    {
        m_nPlayerState = PS_WALK;
        m_bWalking = 1;
        m_fPathLength = len;
        m_fWalkedDist = 1.0f;
        m_nDestinationType = dest;
        m_nSplineState = SS_Finish;
        m_bButtonHeld = 1;
        m_CurSubStates = PM_StateWalk;
    }
    void SetSubStates(u64 mask) { m_CurSubStates = mask; }
    void SetStateRaw(s32 s) { m_nPlayerState = s; }
    void SetButton(u8 held) { m_bButtonHeld = held; }
    int inputs = 0;
    int arrivals = 0;
};
HANDLE_CLASS_Z(ProbeMove)

// A player that keeps the animations it is asked.
class TestPlayer : public Player_Z {
    AGENT_CLASS_Z(TestPlayer, Player_Z)
public:
    static void InitClass() { Player_Z::InitClass(); DeclareClass<TestPlayer>({}); }
    void SetAnim(long a, long) override { anims.push_back(a); }
    std::vector<long> anims;
protected:
    f32 GetAnimTime(long anim) override { return anim == ANIM_CHECK_OBJECT ? 1.5f : 0.0f; }
};
HANDLE_CLASS_Z(TestPlayer)

// A mission logic whose game runs or not.
class TestMission : public MissionLogicAgent_Z {
    AGENT_CLASS_Z(TestMission, MissionLogicAgent_Z)
public:
    static void InitClass() { MissionLogicAgent_Z::InitClass(); DeclareClass<TestMission>({}); }
    void ResetInteractiveObject(char) override { ++resets; }
    int resets = 0;
};
HANDLE_CLASS_Z(TestMission)

// Keeps the status lines.
class StatusConsole : public QuietConsole {
public:
    void DisplayStatus(u32 channel, const char* text) override { lines.push_back({channel, text}); }
    std::vector<std::pair<u32, std::string>> lines;
};

struct PlayerEnv : ShellTestEnv {
    PlayerEnv()
    {
        cm().Register<ProbeMove>("ProbeMove", "PlayerMove");
        TestPlayer::InitClass();
        cm().Register<TestPlayer>("TestPlayer", "Player_Z");
        TestMission::InitClass();
        cm().Register<TestMission>("TestMission", "MissionLogicAgent_Z");
    }
    ~PlayerEnv()
    {
        TestPlayer::CleanClass();
        TestMission::CleanClass();
    }
    template <class A> A* NewAgent(const char* cls, const char* name)
    {
        kept.push_back(sm->NewAgent(Name_Z(cls), name));
        return dynamic_cast<A*>(kept.back().GetPtr());
    }
    ProbeMove* NewMove()
    {
        moves.push_back(cm().NewObject(Name_Z("ProbeMove")));
        return dynamic_cast<ProbeMove*>(moves.back().GetPtr());   // Init-ed by the registry
    }
    template <class A> A* SetLogic(const char* cls)
    {
        A* logic = NewAgent<A>(cls, "Logic");
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(logic->GetHandle()));
        return logic;
    }
    void Deliver(ABC_Agent* a, int id)
    {
        a->Receive(id, BaseObject_ZHdl(), MSG_NO_PARAM);
        sm->Cycle(0.0f);
    }
    std::vector<ABC_AgentHdl> kept;
    std::vector<BaseObject_ZHdl> moves;
};

// ---- The mover ------------------------------------------------------------------------------

// Init's rest values: flags, camera focus from word 6 of the first game parameters, the
// long-wait delay of 5 to 10 s, state -1 with next 0, no path, no click effect.
TEST(PlayerMove_Z, InitLeavesTheRestValues)
{
    PlayerEnv env;
    ProbeMove* m = env.NewMove();
    EXPECT_EQ(m->GetMoveFlags() & PlayerMove_Z::MOVE_LOW_FLAGS, PlayerMove_Z::MOVE_LOW_FLAGS);
    EXPECT_TRUE(m->GetMoveFlags() & PlayerMove_Z::MOVE_HI_STICK);
    EXPECT_EQ(m->GetPlayerState(), PS_UNKNOWN);
    EXPECT_EQ(m->GetNextPlayerState(), PS_WAIT);
    EXPECT_EQ(m->GetSplineState(), PlayerMove_Z::SS_Over);
    EXPECT_EQ(m->GetPathLength(), -1.0f);
    EXPECT_EQ(m->GetClickAccount(), -1);
    EXPECT_EQ(m->GetWaitVariant(), 0);
    EXPECT_TRUE(m->IsIdleLook());
    EXPECT_TRUE(m->AreSubStatesEnabled());
    EXPECT_GE(m->GetLongWaitTimer(), 5.0f);
    EXPECT_LE(m->GetLongWaitTimer(), 10.0f);
    EXPECT_EQ(m->GetPathLift().y, 0.0f);
    EXPECT_EQ(m->GetNbCollectableNames(), 1);
    EXPECT_EQ(m->GetCameraFocusOffset().y, 0.0f);   // no game parameters
    m->Init();   // once per creation: a second one appends "UNKNOWN" again
    EXPECT_EQ(m->GetNbCollectableNames(), 2);
}

// Reset keeps the state and the track; only sub-states, parameters, picks and the wait
// variant go back. ResetForTeleport drops the path and the state.
TEST(PlayerMove_Z, ResetKeepsTheWalkAndResetForTeleportDropsIt)
{
    PlayerEnv env;
    ProbeMove* m = env.NewMove();
    m->Walk(5.0f, TARGET_GROUND);
    m->WaitBecomesDefeat();
    m->Reset();
    EXPECT_EQ(m->GetPlayerState(), PS_WALK);
    EXPECT_EQ(m->GetPathLength(), 5.0f);
    EXPECT_TRUE(m->IsWalking());
    EXPECT_EQ(m->GetWaitVariant(), 0);
    EXPECT_EQ(m->GetCurrentSubStates(), 0u);
    m->ResetForTeleport();
    EXPECT_EQ(m->GetPlayerState(), PS_UNKNOWN);
    EXPECT_EQ(m->GetPathLength(), -1.0f);
    EXPECT_FALSE(m->IsWalking());
    EXPECT_FALSE(m->IsButtonHeld());
    EXPECT_EQ(m->GetSplineState(), PlayerMove_Z::SS_Over);
}

// Both ground bits give state 0 from -1; either clear gives -1 from any state but not while
// a cut-scene holds the dog. The status lines of channel 17 follow; states 3, 5, 7 leave none.
TEST(PlayerMove_Z, GroundBitsDriveStateMinusOneAndZeroOutsideCutScenes)
{
    PlayerEnv env;
    ConsoleScope<StatusConsole> console;
    ProbeMove* m = env.NewMove();
    const struct { bool b80, b40; s32 before, after; } cases[] = {
        {true, true, PS_UNKNOWN, PS_WAIT},
        {true, true, PS_WALK, PS_WALK},
        {true, false, PS_WAIT, PS_UNKNOWN},
        {false, true, PS_WALK, PS_UNKNOWN},
        {false, false, PS_INTERACT, PS_UNKNOWN},
    };
    for (const auto& c : cases) {
        m->SetPlayerState(c.before);
        m->Walk(-1.0f, TARGET_NONE);
        m->SetPlayerState(c.before);
        m->Ground(c.b80, c.b40);
        m->Update(0.016f);
        EXPECT_EQ(m->GetPlayerState(), c.after) << c.b80 << c.b40 << " from " << c.before;
    }
    m->SetPlayerState(PS_WAIT);
    m->RtcIsRunning(1);
    m->Ground(false, false);
    m->Update(0.016f);
    EXPECT_EQ(m->GetPlayerState(), PS_SPEAK_HOLD);
    m->Update(0.016f);
    EXPECT_EQ(m->GetPlayerState(), PS_SPEAK_HOLD);

    console.console.lines.clear();
    for (s32 s : {PS_UNKNOWN, PS_WAIT, PS_ROTATE, PS_FACE_OBJECT, PS_INTERACT, PS_FACE_OTHER, PS_SPEAK_POSE}) {
        m->RtcIsRunning(0);
        m->RtcIsRunning(1);
        m->SetPlayerState(s);
        m->Update(0.016f);
    }
    std::vector<std::string> said;
    for (const auto& [channel, text] : console.console.lines)
        if (channel == 17) said.push_back(text);
    EXPECT_EQ(said, (std::vector<std::string>{"PState:unknown", "PState:wait", "PState:rotate", "PState:interact"}));
}

// Input is read only while a mission logic agent's game runs, and never in states 3 to 8.
TEST(PlayerMove_Z, InputIsReadOnlyWhileAMissionGameRuns)
{
    PlayerEnv env;
    ProbeMove* m = env.NewMove();
    m->Ground(true, true);
    m->Update(0.016f);
    EXPECT_EQ(m->inputs, 0);   // no logic agent at all
    TestMission* logic = env.SetLogic<TestMission>("TestMission");
    m->Update(0.016f);
    EXPECT_EQ(m->inputs, 0);   // its game does not run
    logic->InitGameTime();
    const struct { s32 state; int reads; } cases[] = {
        {PS_WAIT, 1}, {PS_ROTATE, 1}, {PS_FACE_OBJECT, 0}, {PS_INTERACT, 0}, {PS_FACE_OTHER, 0},
        {PS_TALK, 0}, {PS_SPEAK_HOLD, 0}, {PS_CLICK_SELF, 1},
    };
    for (const auto& c : cases) {
        m->SetPlayerState(c.state);
        m->inputs = 0;
        m->Update(0.016f);
        EXPECT_EQ(m->inputs, c.reads) << c.state;
    }
    logic->EndGame(0);
    m->SetPlayerState(PS_WAIT);
    m->inputs = 0;
    m->Update(0.016f);
    EXPECT_EQ(m->inputs, 0);
}

// Outside the hub an arrival keeps state 2 and its steps run once, not every frame; a new
// walk arrives once again.
TEST(PlayerMove_Z, OutsideTheHubTheArrivalStepsRunOncePerArrival)
{
    PlayerEnv env;
    TestMission* logic = env.SetLogic<TestMission>("TestMission");
    logic->InitGameTime();
    ProbeMove* m = env.NewMove();
    m->Ground(true, true);
    m->Walk(-1.0f, TARGET_GROUND);
    m->SetButton(0);
    for (int i = 0; i < 5; ++i) m->Update(0.016f);
    EXPECT_EQ(m->arrivals, 1);
    EXPECT_EQ(m->GetPlayerState(), PS_WALK);
    EXPECT_FALSE(m->IsWalking());
    EXPECT_EQ(m->GetPathLength(), -1.0f);
    m->Walk(-1.0f, TARGET_GROUND);
    m->SetButton(0);
    for (int i = 0; i < 3; ++i) m->Update(0.016f);
    EXPECT_EQ(m->arrivals, 2);
}

// Under the hub's own class the arrival acts by destination type: ground -> 0 with the build
// over; a character -> 5; an object not in reach -> the object let go and -1.
TEST(PlayerMove_Z, UnderTheHubTheArrivalActsByDestinationType)
{
    PlayerEnv env;
    MissionLogicAgent_Z* hub = env.SetLogic<MissionLogicAgent_Z>("DiscoveryLogicAgent_Z");
    ASSERT_NE(hub, nullptr);
    hub->InitGameTime();
    ProbeMove* m = env.NewMove();
    m->Ground(true, true);
    const struct { s32 dest, state; } cases[] = {
        {TARGET_GROUND, PS_WAIT}, {TARGET_OTHER, PS_FACE_OTHER}, {TARGET_OBJECT, PS_UNKNOWN}, {TARGET_SELF, PS_WALK},
    };
    for (const auto& c : cases) {
        m->Walk(-1.0f, c.dest);
        m->SetButton(0);
        m->Update(0.016f);
        EXPECT_EQ(m->GetPlayerState(), c.state) << c.dest;
        EXPECT_EQ(m->GetSplineState() == PlayerMove_Z::SS_Over, c.dest == TARGET_GROUND || c.dest == TARGET_OBJECT)
            << c.dest;
    }
}

// SetPlayerState(-1) and a cut-scene that began in -1 clear the path, the destination and
// the button; other states are only set.
TEST(PlayerMove_Z, StateMinusOneAndACutSceneFromItClearThePath)
{
    PlayerEnv env;
    ProbeMove* m = env.NewMove();
    auto expectCleared = [&](const char* what) {
        EXPECT_EQ(m->GetDestinationType(), TARGET_NONE) << what;
        EXPECT_EQ(m->GetNextPlayerState(), PS_UNKNOWN) << what;
        EXPECT_EQ(m->GetSplineState(), PlayerMove_Z::SS_Over) << what;
        EXPECT_EQ(m->GetPathLength(), -1.0f) << what;
        EXPECT_EQ(m->GetWalkedDist(), 0.0f) << what;
        EXPECT_FALSE(m->IsWalking()) << what;
        EXPECT_FALSE(m->IsButtonHeld()) << what;
        EXPECT_EQ(m->GetCurrentSubStates() & PlayerMove_Z::PM_StateWalk, 0u) << what;
        EXPECT_EQ(m->GetPreviousSubStates(), PlayerMove_Z::PM_StateWalk) << what;
    };
    m->Walk(5.0f, TARGET_GROUND);
    m->SetPlayerState(PS_INTERACT);
    EXPECT_TRUE(m->IsWalking());
    EXPECT_EQ(m->GetPathLength(), 5.0f);
    m->SetPlayerState(PS_UNKNOWN);
    expectCleared("SetPlayerState(-1)");

    // A cut-scene that began in -1 (the path still set) clears it all at its end.
    m->Walk(5.0f, TARGET_GROUND);
    m->SetStateRaw(PS_UNKNOWN);
    m->RtcIsRunning(1);
    EXPECT_EQ(m->GetPlayerState(), PS_SPEAK_POSE);
    EXPECT_EQ(m->GetNextPlayerState(), PS_UNKNOWN);
    EXPECT_TRUE(m->IsRtcRunning());
    EXPECT_TRUE(m->IsWalking());
    m->RtcIsRunning(0);
    EXPECT_EQ(m->GetPlayerState(), PS_UNKNOWN);
    EXPECT_FALSE(m->IsRtcRunning());
    expectCleared("cut-scene from -1");

    // One that began walking gives the walk back.
    m->Walk(5.0f, TARGET_GROUND);
    m->RtcIsRunning(1);
    EXPECT_EQ(m->GetNextPlayerState(), PS_WALK);
    m->RtcIsRunning(0);
    EXPECT_EQ(m->GetPlayerState(), PS_WALK);
    EXPECT_TRUE(m->IsWalking());
    EXPECT_EQ(m->GetNextPlayerState(), PS_UNKNOWN);
}

// The victory and defeat waits clear a running wait so that it begins again with their
// animation; without a running wait only the variant changes.
TEST(PlayerMove_Z, WaitBecomesVictoryOrDefeat)
{
    PlayerEnv env;
    ProbeMove* m = env.NewMove();
    m->SetSubStates(PlayerMove_Z::PM_StateWait);
    m->WaitBecomesVictory();
    EXPECT_EQ(m->GetWaitVariant(), 1);
    EXPECT_EQ(m->GetCurrentSubStates(), 0u);
    EXPECT_EQ(m->GetPreviousSubStates(), PlayerMove_Z::PM_StateWait);
    m->SetSubStates(PlayerMove_Z::PM_StateWalk);
    m->WaitBecomesDefeat();
    EXPECT_EQ(m->GetWaitVariant(), 2);
    EXPECT_EQ(m->GetCurrentSubStates(), PlayerMove_Z::PM_StateWalk);
}

// ---- The player agent ---------------------------------------------------------------------

// The flags, the mover it makes, the ids, the collision messages.
TEST(Player_Z, MakesItsMoverAndKeepsItsIds)
{
    PlayerEnv env;
    TestPlayer* p = env.NewAgent<TestPlayer>("TestPlayer", "Dog");
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->HasFlags(AGENT_FLAG_OBJECT_MOVE));
    EXPECT_FALSE(p->HasFlags(AGENT_FLAG_THROWABLE));
    EXPECT_FALSE(p->HasFlags(AGENT_FLAG_LOD_MOVE));
    EXPECT_TRUE(p->HasFlags(AGENT_FLAG_SEQUENCE_MIX));
    EXPECT_TRUE(p->GetFlags() & (u64(1) << 32));
    ASSERT_NE(p->GetPlayerMove(), nullptr);
    EXPECT_EQ(env.cm().GetClassName(p->GetObjectMove()), Name_Z("PlayerMove"));
    const struct { long id; s32 player; u8 member; } ids[] = {{2, 2, 2}, {-1, -1, 255}, {0x102, 0x102, 2}};
    for (const auto& c : ids) {
        p->SetPlayerId(c.id);
        EXPECT_EQ(p->GetPlayerId(), c.player);
        EXPECT_EQ(p->GetGameMemberId(), c.member);
    }
    int in = 0, out = 0;
    EXPECT_TRUE(p->GetCollisionMessageIn(in));
    EXPECT_TRUE(p->GetCollisionMessageOut(out));
    EXPECT_EQ(in, 108);
    EXPECT_EQ(out, 109);
}

// SetInputId keeps the old id; SuspendInput unbinds and keeps it, RestoreInput binds it
// again; without ids RestoreInput takes the viewport's, else 0.
TEST(Player_Z, SuspendAndRestoreInputMoveTheIdsAndTheBinding)
{
    PlayerEnv env;
    ScriptInputManager_Z* input = gData.m_pScriptInputManager;
    TestPlayer* p = env.NewAgent<TestPlayer>("TestPlayer", "Dog");
    p->SetInputId(1);
    EXPECT_EQ(p->GetInputId(), 1);
    EXPECT_EQ(p->GetSavedInputId(), -1);
    p->RestoreInput();
    EXPECT_EQ(input->GetCurrentContext(1), INPUT_CONTEXT_PLAYER);
    p->SuspendInput();
    EXPECT_EQ(p->GetInputId(), -1);
    EXPECT_EQ(p->GetSavedInputId(), 1);
    EXPECT_EQ(input->GetCurrentContext(1), INPUT_CONTEXT_NULL);
    p->SuspendInput();   // already suspended
    EXPECT_EQ(p->GetSavedInputId(), 1);
    p->RestoreInput();
    EXPECT_EQ(p->GetInputId(), 1);
    EXPECT_EQ(p->GetSavedInputId(), -1);
    EXPECT_EQ(input->GetCurrentContext(1), INPUT_CONTEXT_PLAYER);

    const struct { long viewport; s32 bound; } cases[] = {{2, 2}, {-1, 0}};
    for (const auto& c : cases) {
        TestPlayer* q = env.NewAgent<TestPlayer>("TestPlayer", "Other");
        q->SetViewportId(c.viewport);
        q->RestoreInput();
        EXPECT_EQ(q->GetInputId(), c.bound);
        EXPECT_EQ(q->GetSavedInputId(), -1);
        EXPECT_EQ(input->GetCurrentContext(c.bound), INPUT_CONTEXT_PLAYER);
    }
}

// 36 before any 35 does nothing; 35, 35, 36 hold the dog once and let it go once.
TEST(Player_Z, TheCutScenePairAnswersOneStartAndOneEnd)
{
    PlayerEnv env;
    TestPlayer* p = env.NewAgent<TestPlayer>("TestPlayer", "Dog");
    PlayerMove_Z* m = p->GetPlayerMove();
    ASSERT_NE(m, nullptr);
    m->SetPlayerState(PS_WAIT);
    m->SetNextPlayerState(PS_WAIT);
    env.Deliver(p, MSG_RTC_END);
    EXPECT_FALSE(m->IsRtcRunning());
    EXPECT_EQ(m->GetNextPlayerState(), PS_WAIT);   // RtcIsRunning(0) would have cleared it
    env.Deliver(p, MSG_RTC_START);
    EXPECT_TRUE(m->IsRtcRunning());
    EXPECT_EQ(m->GetPlayerState(), PS_SPEAK_POSE);
    EXPECT_EQ(m->GetNextPlayerState(), PS_UNKNOWN);
    m->SetPlayerState(PS_SPEAK_HOLD);
    env.Deliver(p, MSG_RTC_START);
    EXPECT_EQ(m->GetPlayerState(), PS_SPEAK_HOLD);  // a second start would have made it 7
    env.Deliver(p, MSG_RTC_END);
    EXPECT_FALSE(m->IsRtcRunning());
    EXPECT_EQ(m->GetPlayerState(), PS_UNKNOWN);     // the teleport reset's state, restored
    m->SetPlayerState(PS_WAIT);
    env.Deliver(p, MSG_RTC_END);
    EXPECT_EQ(m->GetPlayerState(), PS_WAIT);
}

// 352 twice within the check plays 263 once and sets state 4; 353 comes after the check
// animation's length, plays the idle and lets the next check in.
TEST(Player_Z, ASecondObjectCheckDuringTheCheckIsIgnored)
{
    PlayerEnv env;
    TestPlayer* p = env.NewAgent<TestPlayer>("TestPlayer", "Dog");
    PlayerMove_Z* m = p->GetPlayerMove();
    p->anims.clear();
    p->Receive(MSG_CHECK_OBJECT, BaseObject_ZHdl(), MSG_NO_PARAM);
    p->Receive(MSG_CHECK_OBJECT, BaseObject_ZHdl(), MSG_NO_PARAM);
    env.sm->Cycle(0.0f);
    EXPECT_EQ(p->anims, (std::vector<long>{ANIM_CHECK_OBJECT}));
    EXPECT_EQ(m->GetPlayerState(), PS_INTERACT);
    env.sm->Cycle(1.0f);
    env.Deliver(p, MSG_CHECK_OBJECT);
    EXPECT_EQ(p->anims.size(), 1u);
    env.sm->Cycle(0.6f);
    env.sm->Cycle(0.0f);
    EXPECT_EQ(p->anims, (std::vector<long>{ANIM_CHECK_OBJECT, ANIM_IDLE}));
    env.Deliver(p, MSG_CHECK_OBJECT);
    EXPECT_EQ(p->anims, (std::vector<long>{ANIM_CHECK_OBJECT, ANIM_IDLE, ANIM_CHECK_OBJECT}));
}

// 209 in state 9 takes the stored next state and clears it; in any other state nothing.
TEST(Player_Z, TheClickAnimationsEndRestoresTheNextStateOnlyInStateNine)
{
    PlayerEnv env;
    TestPlayer* p = env.NewAgent<TestPlayer>("TestPlayer", "Dog");
    PlayerMove_Z* m = p->GetPlayerMove();
    m->SetPlayerState(PS_CLICK_SELF);
    m->SetNextPlayerState(PS_WAIT);
    env.Deliver(p, MSG_ANIM_END);
    EXPECT_EQ(m->GetPlayerState(), PS_WAIT);
    EXPECT_EQ(m->GetNextPlayerState(), PS_UNKNOWN);
    m->SetPlayerState(PS_WALK);
    m->SetNextPlayerState(PS_WAIT);
    env.Deliver(p, MSG_ANIM_END);
    EXPECT_EQ(m->GetPlayerState(), PS_WALK);
    EXPECT_EQ(m->GetNextPlayerState(), PS_WAIT);
}

} // namespace Player_testSuite
