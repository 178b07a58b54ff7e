// Moving, throwable, breakable and level-of-detail agents with a stand-in mover.
#include "Support/GameTestEnv.h"
#include "Engine/Agents/StandInMove.h"
#include "Agents/Breakable_Z.h"
#include "Agents/LodAgent_Z.h"
#include "Agents/MovingAgent_Z.h"
#include "Agents/Throwable_Z.h"
#include "Agents/ParticlesAgent_Z.h"
#include "Agents/VolumeAgent_Z.h"
#include "Anim/PlayParticles_Z.h"
#include "Render/ObjectDatas_Z.h"
#include "Move/LodMove_Z.h"
#include "Move/ObjectsBreak_Z.h"
#include "Move/VehiculeMove_Z.h"
#include "ABC_Message_Engine.h"
#include <gtest/gtest.h>
#include <typeinfo>

namespace {

// Logs its throw hooks into the receipt log.
class LogThrowable_Z : public Throwable_Z {
    // Overrides both throw hooks to push their names into ReceiptLog, so tests can read which
    // hooks ran and in what order.
    AGENT_CLASS_Z(LogThrowable_Z, Throwable_Z)
public:
    // The base class is initialised before this class is declared, as each agent class here does.
    static void InitClass() { Throwable_Z::InitClass(); DeclareClass<LogThrowable_Z>({}); }
    void ThrowBegin() override { ReceiptLog().push_back("ThrowBegin"); }
    void ThrowEnd() override { ReceiptLog().push_back("ThrowEnd"); }
};

class Vehicule_Z : public LodAgent_Z {
    AGENT_CLASS_Z(Vehicule_Z, LodAgent_Z)
public:
    // This flag is its only difference from LodAgent_Z, yet the class table below expects a
    // VehiculeMove_Z mover for it rather than a LodMove_Z.
    Vehicule_Z() { SetFlags(AGENT_FLAG_VEHICULE); }
    static void InitClass() { LodAgent_Z::InitClass(); DeclareClass<Vehicule_Z>({}); }
};

class MovingEnv : public GameTestEnv {
public:
    MovingEnv()
    {
        // Registered under their base class names so the runtime can build them by name in
        // Agent().
        RegisterAgent<LogThrowable_Z>("LogThrowable_Z", "Throwable_Z");
        RegisterAgent<Vehicule_Z>("Vehicule_Z", "LodAgent_Z");
        // Lets Mover() build StandInMove objects by name from the class manager.
        RegisterStandInMove(cm());
    }
    template <class A> A* Agent(const char* cls)
    {
        // The handle is kept in agents so the agent lives as long as the environment. The cast
        // returns null when the class built is not an A.
        ABC_AgentHdl h = runtime->NewAgent(Name_Z(cls), nullptr);
        agents.push_back(h);
        return dynamic_cast<A*>(h.GetPtr());
    }
    StandInMove_Z* Mover()
    {
        BaseObject_ZHdl h = cm().NewObject(Name_Z("StandInMove"));
        movers.push_back(h);
        return dynamic_cast<StandInMove_Z*>(h.GetPtr());
    }
    // Sends every message first and then runs a single Cycle(0), so all of them are handled in the
    // same execution.
    void Deliver(ABC_Agent* a, std::initializer_list<std::pair<int, float>> messages)
    {
        for (auto [id, p] : messages) runtime->Send(id, a, p);
        runtime->Cycle(0.0f);
    }
    std::vector<ABC_AgentHdl> agents;
    std::vector<BaseObject_ZHdl> movers;
};

} // namespace

TEST(MovingAgent_Z, FlagsAndMoversFollowTheClass)
{
    MovingEnv env;
    struct Case {
        const char* cls;
        const std::type_info& mover;
        u32 set, clear;
    };
    // Each row gives the class, the exact mover type expected, the flags that must all be set, and
    // the flags that must all be clear.
    const Case cases[] = {
        {"MovingAgent_Z", typeid(ObjectMove_Z), 0x400001, 0x4},
        {"Throwable_Z", typeid(ObjectThrow_Z), 0x400004, 0x1},
        {"Breakable_Z", typeid(ObjectThrow_Z), 0x400044, 0x1},
        {"LodAgent_Z", typeid(LodMove_Z), 0x400008, 0x5},
        {"Vehicule_Z", typeid(VehiculeMove_Z), 0x400018, 0x5},
    };
    for (const Case& c : cases) {
        MovingAgent_Z* a = env.Agent<MovingAgent_Z>(c.cls);
        ASSERT_NE(a, nullptr) << c.cls;
        EXPECT_TRUE(a->HasFlags(c.set)) << c.cls;
        EXPECT_EQ(a->GetFlags() & c.clear, 0u) << c.cls;
        BaseObject_Z* m = a->GetObjectMove();
        ASSERT_NE(m, nullptr) << c.cls;
        // typeid compares the dynamic type exactly, so a mover of a derived class would fail the
        // row.
        EXPECT_TRUE(typeid(*m) == c.mover) << c.cls << " " << typeid(*m).name();
    }
    LodAgent_Z* lod = env.Agent<LodAgent_Z>("LodAgent_Z");
    // An unbound level-of-detail agent reports -1 for both its viewport and input ids.
    EXPECT_EQ(lod->GetViewportId(), -1);
    EXPECT_EQ(lod->GetInputId(), -1);
    EXPECT_NE(dynamic_cast<LodMove_Z*>(lod->GetLodMove().GetPtr()), nullptr);
    EXPECT_NE(dynamic_cast<VehiculeMove_Z*>(env.Agent<LodAgent_Z>("Vehicule_Z")->GetObjectMove().GetPtr()), nullptr);
    Breakable_Z* b = env.Agent<Breakable_Z>("Breakable_Z");
    EXPECT_NE(dynamic_cast<ObjectsBreak_Z*>(b->GetBreaker().GetPtr()), nullptr);
}

TEST(MovingAgent_Z, FatherUnlinkedPassesTheTruncatedIndex)
{
    MovingEnv env;
    MovingAgent_Z* a = env.Agent<MovingAgent_Z>("MovingAgent_Z");
    StandInMove_Z* m = env.Mover();
    a->SetObjectMove(m->GetHandle());
    // The float parameter is truncated to an index: 2.9 reaches the mover as 2.
    env.Deliver(a, {{MSG_FATHER_UNLINKED, 2.9f}});
    EXPECT_EQ(m->log, std::vector<std::string>{"FatherUnLinked 2"});
}

TEST(Throwable_Z, ThrownAndLandedInOneExecution)
{
    MovingEnv env;
    LogThrowable_Z* a = env.Agent<LogThrowable_Z>("LogThrowable_Z");
    // Start and end in one cycle: both hooks run in order, and the thrown flag is already cleared
    // afterwards.
    env.Deliver(a, {{MSG_THROW_START, MSG_NO_PARAM}, {MSG_THROW_END, MSG_NO_PARAM}});
    EXPECT_EQ(ReceiptLog(), (std::vector<std::string>{"ThrowBegin", "ThrowEnd"}));
    EXPECT_FALSE(a->HasFlags(AGENT_FLAG_THROWN));
}

TEST(Throwable_Z, AThrownObjectKeepsMovingWhileItsGameIsSuspended)
{
    MovingEnv env;
    LogThrowable_Z* a = env.Agent<LogThrowable_Z>("LogThrowable_Z");
    StandInMove_Z* m = env.Mover();
    a->SetObjectMove(m->GetHandle());
    // Restore activates the mover, which the assertion checks before the throw starts.
    a->Restore();
    ASSERT_TRUE(m->IsActive());
    env.Deliver(a, {{MSG_THROW_START, MSG_NO_PARAM}});
    EXPECT_TRUE(a->HasFlags(AGENT_FLAG_THROWN));
    // While thrown, Suspend leaves the mover running. After THROW_END the same call stops it.
    a->Suspend();
    EXPECT_TRUE(m->IsActive());
    env.Deliver(a, {{MSG_THROW_END, MSG_NO_PARAM}});
    a->Suspend();
    EXPECT_FALSE(m->IsActive());
}

TEST(Throwable_Z, ACollisionEndsTheFlightOnlyWithoutAnExemptOwner)
{
    MovingEnv env;
    LogThrowable_Z* a = env.Agent<LogThrowable_Z>("LogThrowable_Z");
    StandInMove_Z* m = env.Mover();
    StandInMove_Z* owner = env.Mover();
    a->SetObjectMove(m->GetHandle());
    m->SetOwnerNoCollision(ObjectMove_ZHdl(owner->GetHandle()));
    // 70 is used only as a message id to make the active contact message set.
    a->SetCollisionMessageContactActive(70);
    // A hit before any throw must leave the mover's log empty.
    env.Deliver(a, {{MSG_HIT_SCENERY, MSG_NO_PARAM}});      // not thrown: ignored
    env.Deliver(a, {{MSG_THROW_START, MSG_NO_PARAM}});
    env.Deliver(a, {{MSG_HIT_AGENT, MSG_NO_PARAM}});        // the owner is still exempt
    EXPECT_TRUE(m->log.empty());
    // id only receives the message id; the checks read just the returned flag.
    int id = 0;
    EXPECT_TRUE(a->GetCollisionMessageContactActive(id));
    m->SetOwnerNoCollision(ObjectMove_ZHdl());
    // With the exempt owner cleared, a hit ends the mover's live time and clears the active
    // contact message.
    env.Deliver(a, {{MSG_HIT_SCENERY, MSG_NO_PARAM}});
    EXPECT_EQ(m->log, std::vector<std::string>{"EndLiveTimeObject"});
    EXPECT_FALSE(a->GetCollisionMessageContactActive(id));
}

TEST(Throwable_Z, TheDefaultThrow)
{
    MovingEnv env;
    Throwable_Z* a = env.Agent<Throwable_Z>("Throwable_Z");
    ObjectMoveData_Z r;
    // Set beforehand so the check at the end shows that GetThrowParameters resets the thrower to
    // an invalid handle.
    r.m_Thrower = ObjectMove_ZHdl(env.Mover()->GetHandle());
    a->GetThrowParameters(&r);
    EXPECT_FLOAT_EQ(r.m_fGravity, -9.8f);
    const float head[3] = {0.0f, -1.0f, 0.0f};
    const float aim[7] = {0.0f, 12.0f, 12.0f, 0.0f, 0.0f, -1.0f, -1.0f};
    EXPECT_FLOAT_EQ(r.m_fGroundFactor, head[0]);
    EXPECT_FLOAT_EQ(r.m_fLiveTime, head[1]);
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(r.m_fAim[i], aim[i]) << i;
    EXPECT_FLOAT_EQ(r.m_fWallFactor, 1.1f);
    EXPECT_FLOAT_EQ(r.m_fRestSpeed, 2.0f);
    EXPECT_EQ(r.m_nAimIndex, -1);
    EXPECT_FLOAT_EQ(r.m_fAimFactor, 1.0f);
    EXPECT_FALSE(r.m_Thrower.IsValid());
}

TEST(Breakable_Z, ResetMendsItAndStopsTheBreaker)
{
    MovingEnv env;
    Breakable_Z* b = env.Agent<Breakable_Z>("Breakable_Z");
    // The agent is made broken, thrown and run-in-pause, with both contact messages set and its
    // breaker running, so Reset has every piece to undo.
    b->SetFlags(AGENT_FLAG_BROKEN | AGENT_FLAG_THROWN | AGENT_FLAG_RUN_IN_PAUSE);
    b->SetCollisionMessageContactActive(5);
    b->SetCollisionMessageContactPassive(6);
    b->GetBreaker()->Activate();
    b->Reset();
    EXPECT_EQ(b->GetFlags() & 0x38000u, 0u);
    int id = 0;
    EXPECT_FALSE(b->GetCollisionMessageContactActive(id));
    EXPECT_FALSE(b->GetCollisionMessageContactPassive(id));
    EXPECT_FALSE(b->GetBreaker()->IsActive());
}

TEST(Breakable_Z, ABrokenObjectStaysStillOnRestore)
{
    MovingEnv env;
    Breakable_Z* b = env.Agent<Breakable_Z>("Breakable_Z");
    StandInMove_Z* m = env.Mover();
    b->SetObjectMove(m->GetHandle());
    // Broken before Restore, so Restore must leave the already active mover stopped rather than
    // start it.
    b->SetFlags(AGENT_FLAG_BROKEN);
    m->Activate();
    b->Restore();
    EXPECT_FALSE(m->IsActive());
    EXPECT_FALSE(b->GetBreaker()->IsActive());      // the breaker has no piece left
}

TEST(Breakable_Z, UnregisteringWithdrawsMoverBreakerAndNode)
{
    MovingEnv env;
    World_ZHdl w = env.NewWorld("W");
    // The command starts a game that GetGame(0) then returns.
    env.Run("SetGame W 1");
    Game_Z* g = env.gm().GetGame(0);
    ASSERT_NE(g, nullptr);
    ObjectsGame_Z* og = g->GetObjectsGame();
    Breakable_Z* b = env.Agent<Breakable_Z>("Breakable_Z");
    Node_ZHdl node = env.AddNode(w, "Pot", env.Obj(OBJECT_MESH, "PotMesh"));
    b->UseNode(node);
    Game_ZHdl gh(g->GetHandle());
    const s32 before = og->GetNbGameObjects();
    const s32 nodesBefore = og->GetNbNodes();
    // Registering adds two game objects, the breaker and the mover, and leaves the node count
    // unchanged; unregistering must return both counts.
    b->RegisterWithGame(gh);
    EXPECT_EQ(og->GetNbGameObjects(), before + 2);  // the breaker and the mover
    EXPECT_EQ(og->GetNbNodes(), nodesBefore);       // the mover replaces the node
    EXPECT_EQ(b->GetBreaker()->GetAgent().GetPtr(), static_cast<BaseObject_Z*>(b));
    b->UnRegisterFromGame(gh);
    EXPECT_EQ(og->GetNbGameObjects(), before);
    EXPECT_EQ(og->GetNbNodes(), nodesBefore);
}

TEST(ParticlesAgent_Z, FollowPauseAndVisibility)
{
    MovingEnv env;
    World_ZHdl w = env.NewWorld("W");
    ParticlesAgent_Z* p = env.Agent<ParticlesAgent_Z>("ParticlesAgent_Z");
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->GetPlayParticles().IsValid());
    Node_ZHdl node = env.AddNode(w, "Smoke", env.Obj(OBJECT_PARTICLES, "SmokeSystem"));
    ObjectDatas_ZHdl data = env.cm().NewObject(Name_Z("MeshData"));
    node->SetObjectDatas(data);
    p->UseNode(node);
    // The particles name is taken from the name of the node's object.
    EXPECT_EQ(p->GetParticlesName().m_ID, Name_Z("SmokeSystem").m_ID);
    EXPECT_EQ(p->GetPlayParticles()->GetNode().GetPtr(), node.GetPtr());

    // Follow(a, null): the node takes a's world position.
    Node_ZHdl a = env.AddNode(w, "Chimney", Object_ZHdl());
    a->SetTranslation(Vec3f(1.0f, 2.0f, 3.0f));
    a->InitNode();
    // Before any Follow call, DoFollow must leave the node at the origin.
    p->DoFollow();                          // nothing followed yet: nothing moves
    EXPECT_FLOAT_EQ(node->GetWorldTranslation().x, 0.0f);
    p->Follow(a, nullptr);
    const Vec3f at = node->GetWorldTranslation();
    EXPECT_NEAR(at.x, 1.0f, 1e-4f);
    EXPECT_NEAR(at.y, 2.0f, 1e-4f);
    EXPECT_NEAR(at.z, 3.0f, 1e-4f);

    // Pause stops the emission only; Suspend stops the player and hides the node's data.
    p->Restore();
    p->Pause();
    EXPECT_TRUE(p->GetPlayParticles()->IsActive());
    EXPECT_FALSE(p->GetPlayParticles()->IsEmitting());
    p->Resume();
    EXPECT_TRUE(p->GetPlayParticles()->IsEmitting());
    p->Suspend();
    EXPECT_FALSE(p->GetPlayParticles()->IsActive());
    EXPECT_NE(data->GetFlags() & DATAFLAG_HIDDEN, 0u);
    p->Restore();
    EXPECT_EQ(data->GetFlags() & DATAFLAG_HIDDEN, 0u);
    // With RUN_IN_PAUSE set, Suspend leaves the particle player running.
    p->SetFlags(AGENT_FLAG_RUN_IN_PAUSE);
    p->Suspend();
    EXPECT_TRUE(p->GetPlayParticles()->IsActive());
}

TEST(VolumeAgent_Z, ParametersOutsideTheVolumeAnswerNothing)
{
    MovingEnv env;
    World_ZHdl w = env.NewWorld("W");
    VolumeAgent_Z* v = env.Agent<VolumeAgent_Z>("VolumeAgent_Z");
    Node_ZHdl node = env.AddNode(w, "NotAVolume", env.Obj(OBJECT_MESH, "Box"));
    v->UseNode(node);
    // The node's object is a mesh, so there is no volume: parameter reads fall back to 0 and an
    // invalid handle, and StartAnims has nothing to start.
    EXPECT_EQ(v->GetVolume(), nullptr);
    EXPECT_FLOAT_EQ(v->GetFloatParam(0), 0.0f);
    EXPECT_FALSE(v->GetNodeParam(3).IsValid());
    v->StartAnims(Agent_ZHdl());            // nothing to start
}
