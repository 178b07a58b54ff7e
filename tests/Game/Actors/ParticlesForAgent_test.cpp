// The particles an agent's animation messages start, pause and stop: one agent per effect and
// nodes, the messages of a cycle read start, stop, pause, a start winning over a pause.
#include "Support/ShellTestEnv.h"
#include "Actors/GameMember_Z.h"
#include "Actors/ParticlesForAgentInterface_Z.h"
#include "Agents/GameObj_Z.h"
#include "Agents/ParticlesAgent_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/PlayParticles_Z.h"
#include "Anim/RegMessage_Z.h"
#include "System/SystemDatas_Z.h"
#include "ABC_Message_Game.h"
#include <gtest/gtest.h>

namespace ParticlesForAgent_testSuite {

class TestMember : public GameMember_Z {
    AGENT_CLASS_Z(TestMember, GameMember_Z)
public:
    static void InitClass() { GameMember_Z::InitClass(); DeclareClass<TestMember>({}); }
};
HANDLE_CLASS_Z(TestMember)

// A member, the effect "SPARKS" in the system data and one animation record naming it on
// the node "PAW".
struct SparksEnv : ShellTestEnv {
    struct AnimGuard {
        AnimGuard() { gData.m_pAnimationManager = new AnimationManager_Z; }
        ~AnimGuard()
        {
            delete gData.m_pAnimationManager;
            gData.m_pAnimationManager = nullptr;
        }
    };
    AnimGuard anim;
    GameObj_ZHdl lib;
    Node_ZHdl model, paw;
    s32 handle = -1;
    TestMember* member = nullptr;
    ABC_AgentHdl memberHdl;

    SparksEnv()
    {
        TestMember::InitClass();
        cm().Register<TestMember>("TestMember", "GameMember_Z");
        cm().Register<KindObject_Z>("KindObject", "Object");
        if (!sm->GetMainGame().IsValid()) gm().AddGame(NewWorld("Main"), "Main", 1, 1, Name_Z("CameraAgent_Z"));
        lib = New<GameObj_ZHdl>("GameObj", "Fx");
        gData.m_pSystemDatas->AddObjectLib(lib);
        model = New<Node_ZHdl>("Node", "SPARKS");
        KindObject_ZHdl o = New<KindObject_ZHdl>("KindObject", "SPARKS");
        o->SetKind(OBJECT_PARTICLES);
        model->SetObject(o);
        model->InitNode();
        lib->AddObject(model);
        paw = New<Node_ZHdl>("Node", "PAW");
        paw->InitNode();
        RegMessage_Z* reg = gData.m_pAnimationManager->NewRegMessage(handle);
        if (reg) {
            reg->m_Name = Name_Z("SPARKS");
            reg->m_Node = paw;
        }
        memberHdl = sm->NewAgent(Name_Z("TestMember"), "Member");
        member = dynamic_cast<TestMember*>(memberHdl.GetPtr());
        if (member) member->ActivateCategory(CATEGORY_PARTICLES);
    }
    ~SparksEnv()
    {
        if (ABC_Agent* a = memberHdl) sm->RemoveAgent(a);
        TestMember::CleanClass();
    }
    // The messages of one cycle, in order, each with the record's handle unless given.
    void Cycle(std::initializer_list<std::pair<int, f32>> messages)
    {
        for (const auto& m : messages) member->Receive(m.first, BaseObject_ZHdl(), m.second);
        sm->Cycle(0.0f);
    }
    ParticlesForAgentInterface_Z& list() { return member->GetParticlesList(); }
    PlayParticles_Z* player(int i)
    {
        ParticlesAgent_Z* p = list().GetParticles(i);
        return p ? (PlayParticles_Z*)p->GetPlayParticles() : nullptr;
    }
};

TEST(ParticlesForAgent, TwoStartsInTwoCyclesReplayOneAgentTwice)
{
    SparksEnv env;
    ASSERT_NE(env.member, nullptr);
    ASSERT_GE(env.handle, 0);
    const f32 h = f32(env.handle);
    env.Cycle({{MSG_PARTICLES_START, h}});
    ASSERT_EQ(env.list().GetNbParticles(), 1);
    ParticlesAgent_Z* first = env.list().GetParticles(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->HasFlags(0x20000));   // it runs on in a pause
    PlayParticles_Z* p = env.player(0);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsEmitting());
    p->SetEmitting(false);
    env.Cycle({{MSG_PARTICLES_START, h}});
    ASSERT_EQ(env.list().GetNbParticles(), 1);
    EXPECT_EQ(env.list().GetParticles(0), first);
    EXPECT_TRUE(p->IsEmitting());   // replayed again
}

TEST(ParticlesForAgent, AStartWinsOverAPauseOfTheSameCycleAndAPauseAloneStopsEmitting)
{
    SparksEnv env;
    ASSERT_NE(env.member, nullptr);
    const f32 h = f32(env.handle);
    // The pause arrives first: the start is still read first and wins.
    env.Cycle({{MSG_PARTICLES_PAUSE, h}, {MSG_PARTICLES_START, h}});
    ASSERT_EQ(env.list().GetNbParticles(), 1);
    PlayParticles_Z* p = env.player(0);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsEmitting());
    env.Cycle({{MSG_PARTICLES_PAUSE, h}});
    EXPECT_FALSE(p->IsEmitting());
    // A stop and a start of one cycle: reset, then replayed.
    env.Cycle({{MSG_PARTICLES_START, h}, {MSG_PARTICLES_STOP, h}});
    EXPECT_TRUE(p->IsEmitting());
    EXPECT_EQ(env.list().GetNbParticles(), 1);
}

TEST(ParticlesForAgent, AStartOutsideTheRecordRangeDoesNothing)
{
    SparksEnv env;
    ASSERT_NE(env.member, nullptr);
    for (f32 param : {512.0f, -1612.0f, -0.5f}) {
        env.Cycle({{MSG_PARTICLES_START, param}, {MSG_PARTICLES_STOP, param}, {MSG_PARTICLES_PAUSE, param}});
        EXPECT_EQ(env.list().GetNbParticles(), 0) << param;
    }
    env.Cycle({{MSG_PARTICLES_START, 0.0f}});   // record 0 names the effect: it starts
    EXPECT_EQ(env.list().GetNbParticles(), env.handle == 0 ? 1 : 0);
}

} // namespace ParticlesForAgent_testSuite
