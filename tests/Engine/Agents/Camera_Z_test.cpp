/*
 * Tests the camera object, its camera agent and that agent's manipulator, all built through
 * GameTestEnv. CameraScene places a camera on a node in a world, and LookFrom moves that node and
 * runs one world update. The node's world matrix is then compared row by row against
 * BuildLookAtMatrix, against a roll applied to it, or against the place of a followed node. The
 * agent tests create agents through the runtime registry and keep their handles in a vector so
 * they stay alive. They send cut-scene start and end messages and run one runtime cycle before
 * reading whether the manipulator is active.
 */
#include "Agents/Camera_Z.h"
#include "Agents/CameraAgent_Z.h"
#include "Agents/CameraEngineZone_Z.h"
#include "Support/GameTestEnv.h"
#include "ABC_Message_Engine.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

// Tolerance for matrix entries that come out of normalisation and sine or cosine, where exact
// equality would fail on rounding.
constexpr float kEps = 1e-4f;

// Checks only the first three columns of a row; the row index in the message tells which row
// failed when this is called inside a loop.
void ExpectRow(const Mat4x4& m, int row, const Vec3f& v)
{
    EXPECT_NEAR(m.m[row][0], v.x, kEps) << "row " << row;
    EXPECT_NEAR(m.m[row][1], v.y, kEps) << "row " << row;
    EXPECT_NEAR(m.m[row][2], v.z, kEps) << "row " << row;
}

// Gives a row's first three columns as a vector, so rows of a reference matrix can be passed to
// ExpectRow or combined, as the roll test does.
Vec3f Row(const Mat4x4& m, int row) { return Vec3f(m.m[row][0], m.m[row][1], m.m[row][2]); }

// A world with a camera node at the origin.
struct CameraScene {
    // The world and the camera object must exist before AddNode, which needs both; the three
    // handles stay as members so every case of a test reuses the same node.
    explicit CameraScene(GameTestEnv& env)
    {
        world = env.NewWorld("CamWorld");
        cam = env.New<Camera_ZHdl>("Camera", "Cam");
        node = env.AddNode(world, "CamNode", Object_ZHdl(cam));
    }
    // Moves the node to p and lets the world update it (which turns it to the target).
    const Mat4x4& LookFrom(const Vec3f& p)
    {
        // Every call runs one 1/60 s update. The returned reference points into the node, so the
        // next LookFrom overwrites what an earlier caller holds.
        node->SetTranslation(p);
        node->Changed();
        world->Update(1.0f / 60.0f);
        return *node->GetWorldMatrix();
    }
    // Shared by all cases of a test, so each case depends on SetTarget plus LookFrom fully
    // replacing the orientation left by the case before.
    World_ZHdl world;
    Camera_ZHdl cam;
    Node_ZHdl node;
};

} // namespace

TEST(Camera_Z, DefaultsAndPlainFields)
{
    GameTestEnv env;
    Camera_ZHdl cam = env.New<Camera_ZHdl>("Camera", "Cam");
    // The geometry type is compared as u16, the type the getter is checked against.
    EXPECT_EQ(cam->GetGeometryType(), u16(OBJECT_CAMERA));
    EXPECT_EQ(cam->GetFlags(), 0x20u);
    EXPECT_EQ(cam->GetBSphere().m_Center, Vec3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(cam->GetBSphere().m_Radius, 1.0f);
    EXPECT_FLOAT_EQ(cam->GetFov(), 0.8726646f);
    EXPECT_EQ(cam->GetRoll(), 0.0f);
    EXPECT_EQ(cam->GetNearClip(), 1.0f);
    EXPECT_EQ(cam->GetFarClip(), 60.0f);
    // The default stored target is one unit down -Z from the origin, the same direction the "on
    // the camera" case expects when no direction can be formed.
    EXPECT_EQ(cam->GetTarget(), Vec3f(0.0f, 0.0f, -1.0f));
    // No target node by default, so only the stored point steers the camera.
    EXPECT_FALSE(cam->GetTargetNode().IsValid());
    EXPECT_EQ(cam->GetFog(), 0.0f);
    EXPECT_EQ(cam->GetFogColor(), Vec3f(0.0f, 0.0f, 0.0f));

    // Plain stores: no validation, whatever a cut-scene track writes.
    cam->SetFov(-2.0f);
    cam->SetRoll(7.0f);
    cam->SetNearClip(0.0f);
    cam->SetFarClip(600.0f);
    cam->SetFog(0.5f);
    cam->SetFogColor(Vec3f(0.1f, 0.2f, 0.3f));
    cam->GetTarget() = Vec3f(4.0f, 5.0f, 6.0f);   // a reference to the stored point
    EXPECT_EQ(cam->GetFov(), -2.0f);
    EXPECT_EQ(cam->GetRoll(), 7.0f);
    EXPECT_EQ(cam->GetNearClip(), 0.0f);
    EXPECT_EQ(cam->GetFarClip(), 600.0f);
    EXPECT_EQ(cam->GetFog(), 0.5f);
    EXPECT_EQ(cam->GetFogColor(), Vec3f(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(cam->GetTarget(), Vec3f(4.0f, 5.0f, 6.0f));
}

TEST(Camera_Z, TurnsItsNodeTowardTheTarget)
{
    GameTestEnv env;
    CameraScene s(env);
    // Each expected dir is target minus position, normalised. For "diagonal", (3,0,4) has length
    // 5, giving (0.6,0,0.8). For "up and back", (2,2,4) minus (2,-1,0) is (0,3,4), which also
    // divides by 5.
    const struct {
        const char* what;
        Vec3f position, target;
        Vec3f dir;     // expected viewing axis (third row)
    } cases[] = {
        {"ahead", {0, 0, 0}, {0, 0, -10}, {0, 0, -1}},
        {"to the side", {1, 2, 3}, {5, 2, 3}, {1, 0, 0}},
        {"diagonal", {0, 0, 0}, {3, 0, 4}, {0.6f, 0, 0.8f}},
        {"up and back", {2, -1, 0}, {2, 2, 4}, {0, 0.6f, 0.8f}},
        {"straight up", {0, 0, 0}, {0, 9, 0}, {0, 1, 0}},
        {"on the camera", {1, 1, 1}, {1, 1, 1}, {0, 0, -1}},   // no direction: looks down -Z
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.cam->SetTarget(c.target);
        const Mat4x4& m = s.LookFrom(c.position);
        Mat4x4 look;
        // The reference uses world up (0,1,0). In "straight up" the direction is parallel to up,
        // so that case only asks the camera to agree with BuildLookAtMatrix, and the NaN loop
        // below checks every entry.
        BuildLookAtMatrix(c.dir, Vec3f(0.0f, 1.0f, 0.0f), look);
        for (int r = 0; r < 3; ++r) ExpectRow(m, r, Row(look, r));
        ExpectRow(m, 3, c.position);   // the node keeps its own translation
        // The node's stored rotation must agree with the upper 3x3 of its world matrix, not only
        // the matrix itself.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(s.node->GetRotInWorld().m[i][j], m.m[i][j], kEps);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) EXPECT_FALSE(std::isnan(m.m[r][k]));
    }
    // Each update raises the inverse-matrix flag of the node it turns.
    s.node->SetFlags(s.node->GetFlags() & ~u32(NODE_INV_MATRIX_DIRTY));
    s.cam->UpdateObject(s.node, nullptr);
    EXPECT_TRUE(s.node->GetFlags() & NODE_INV_MATRIX_DIRTY);
}

TEST(Camera_Z, RollTurnsTheImageAboutTheViewingAxis)
{
    GameTestEnv env;
    CameraScene s(env);
    // An off-axis target gives side, up and dir rows with several nonzero parts, so a wrong roll
    // formula cannot pass by accident.
    s.cam->SetTarget(Vec3f(3.0f, 1.0f, -4.0f));
    // Copied by value, because the reference LookFrom returns is overwritten by the updates inside
    // the loop.
    Mat4x4 look = s.LookFrom(Vec3f(0.0f, 1.0f, 0.0f));   // roll 0: exactly the look-at matrix
    const Vec3f side = Row(look, 0), up = Row(look, 1), dir = Row(look, 2);
    const float kPi = 3.14159265f;
    // Expected rows are side·cos+up·sin and up·cos−side·sin. At π/2 the new side is the old up and
    // the new up is the old −side; at π both are negated.
    for (float roll : {kPi / 2.0f, -kPi / 4.0f, kPi}) {
        SCOPED_TRACE(roll);
        s.cam->SetRoll(roll);
        const Mat4x4& m = s.LookFrom(Vec3f(0.0f, 1.0f, 0.0f));
        const float c = std::cos(roll), sn = std::sin(roll);
        ExpectRow(m, 0, side * c + up * sn);
        ExpectRow(m, 1, up * c - side * sn);
        ExpectRow(m, 2, dir);   // the viewing axis stays
        ExpectRow(m, 3, Vec3f(0.0f, 1.0f, 0.0f));
    }
}

TEST(Camera_Z, TargetNodeIsFollowedAndItsLastPlaceKept)
{
    GameTestEnv env;
    CameraScene s(env);
    Node_ZHdl aim = env.AddNode(s.world, "Aim", Object_ZHdl());
    aim->SetTranslation(Vec3f(10.0f, 0.0f, 0.0f));
    aim->Changed();
    // The stored point (0,0,-5) is replaced on update by the aim node's place (10,0,0), so the
    // view turns to +X and GetTarget reads (10,0,0).
    s.cam->SetTarget(Vec3f(0.0f, 0.0f, -5.0f));
    s.cam->SetTargetNode(aim);
    ExpectRow(s.LookFrom(Vec3f(0.0f, 0.0f, 0.0f)), 2, Vec3f(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(s.cam->GetTarget(), Vec3f(10.0f, 0.0f, 0.0f));

    // Moving the followed node alone changes the view on the next update, here to +Z.
    aim->SetTranslation(Vec3f(0.0f, 0.0f, 10.0f));
    aim->Changed();
    ExpectRow(s.LookFrom(Vec3f(0.0f, 0.0f, 0.0f)), 2, Vec3f(0.0f, 0.0f, 1.0f));

    // Without the link the camera keeps looking at the last place copied.
    s.cam->SetTargetNode(Node_ZHdl());
    aim->SetTranslation(Vec3f(-10.0f, 0.0f, 0.0f));
    aim->Changed();
    // From (0,0,2) the kept point (0,0,10) lies along +Z, while the unlinked aim node at (-10,0,0)
    // would give a direction with a negative X part.
    ExpectRow(s.LookFrom(Vec3f(0.0f, 0.0f, 2.0f)), 2, Vec3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(s.cam->GetTarget(), Vec3f(0.0f, 0.0f, 10.0f));
}

// ---------------------------------------------------------------- camera agent

namespace {

// One row of the cut-scene table. The parameter is read as a viewport number and compared with the
// agent's viewport 2.
struct CameraAgentCase {
    const char* what;
    u32 agentFlags;           // raised after Init
    bool startSuspended;
    int message;              // 35 or 36
    float param;
    u32 senderFlags;          // 0: a plain sender; ~0u: no sender
    bool expectRunning;       // the manipulator afterwards
};

// A game's camera agent that wants no zone engine.
class BareCamera_Z : public CameraAgent_Z {
    AGENT_CLASS_Z(BareCamera_Z, CameraAgent_Z)
public:
    // Clearing this flag in the constructor is what leaves the agent without a manipulator, as the
    // last test checks.
    BareCamera_Z() { ClearFlags(AGENT_FLAG_CAMERA_ZONE); }
    // The base class is set up before this class is declared with an empty list. The env registers
    // the class by name before NewAgent can make one.
    static void InitClass() { CameraAgent_Z::InitClass(); DeclareClass<BareCamera_Z>({}); }
};

// Made as the game makes them: the registry's creation runs Init.
CameraAgent_Z* NewCameraAgent(GameTestEnv& env, std::vector<ABC_AgentHdl>& keep, const char* cls = "CameraAgent_Z")
{
    // The handle kept in keep holds the agent alive, so the returned pointer is only valid while
    // that vector holds it; dynamic_cast yields null for a class that is not a CameraAgent_Z.
    keep.push_back(env.runtime->NewAgent(cls));
    return dynamic_cast<CameraAgent_Z*>((ABC_Agent*)keep.back());
}

} // namespace

// A start message stops the manipulator only when its truncated parameter is 2, as with 2.9, the
// sender lacks AGENT_FLAG_RTC_NO_CAMERA, and the agent is not run-in-pause; a missing sender still
// stops it. An end message restarts it unless the viewport differs or the agent is held.
TEST(CameraAgent_Z, CutScenesSuspendAndRestoreTheCameraOfTheirViewport)
{
    GameTestEnv env;
    std::vector<ABC_AgentHdl> keep;
    const CameraAgentCase cases[] = {
        {"start on its viewport", 0, false, MSG_RTC_START, 2.0f, 0, false},
        {"start, parameter truncated", 0, false, MSG_RTC_START, 2.9f, 0, false},
        {"start without a sender", 0, false, MSG_RTC_START, 2.0f, ~0u, false},
        {"start on another viewport", 0, false, MSG_RTC_START, 1.0f, 0, true},
        {"start from a cut-scene that leaves cameras", 0, false, MSG_RTC_START, 2.0f, AGENT_FLAG_RTC_NO_CAMERA, true},
        {"start, agent runs in pause", AGENT_FLAG_RUN_IN_PAUSE, false, MSG_RTC_START, 2.0f, 0, true},
        {"end on its viewport", 0, true, MSG_RTC_END, 2.0f, 0, true},
        {"end from a cut-scene that leaves cameras", 0, true, MSG_RTC_END, 2.0f, AGENT_FLAG_RTC_NO_CAMERA, true},
        {"end on another viewport", 0, true, MSG_RTC_END, 0.0f, 0, false},
        {"end, agent held", AGENT_FLAG_HELD, true, MSG_RTC_END, 2.0f, 0, false},
    };
    for (const CameraAgentCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh agent per case keeps flags and run state from carrying over, while keep grows
        // across cases.
        CameraAgent_Z* a = NewCameraAgent(env, keep);
        CameraEngine_Z* engine = a->GetCameraManipulator(0);
        ASSERT_NE(engine, nullptr);
        a->SetViewport(2);
        EXPECT_EQ(engine->GetViewport(), 2);
        // Restore first gives every case the same active starting point before the optional
        // Suspend.
        a->Restore();
        if (c.startSuspended) a->Suspend();
        EXPECT_EQ(engine->IsActive(), !c.startSuspended);
        a->SetFlags(c.agentFlags);
        BaseObject_ZHdl sender;
        // With ~0u the sender handle stays empty.
        if (c.senderFlags != ~0u) {
            keep.push_back(env.runtime->NewAgent("RecOther_Z"));
            keep.back()->SetFlags(c.senderFlags);
            sender = keep.back()->GetHandle();
        }
        a->Receive(c.message, sender, c.param);
        env.runtime->Cycle(1.0f / 60.0f);
        EXPECT_EQ(engine->IsActive(), c.expectRunning);
        // A stopped manipulator goes with a sleeping agent.
        if (!c.expectRunning) {
            EXPECT_EQ(a->GetRunState(), ABC_Agent::AGENT_ASLEEP);
        }
    }
}

TEST(CameraAgent_Z, EveryLaterCutSceneIsHandledTheSameWay)
{
    GameTestEnv env;
    std::vector<ABC_AgentHdl> keep;
    CameraAgent_Z* a = NewCameraAgent(env, keep);
    CameraEngine_Z* engine = a->GetCameraManipulator(0);
    a->SetViewport(0);
    a->Restore();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Parameter 0.0 matches viewport 0; the empty sender handle counts like any other sender.
        a->Receive(MSG_RTC_START, BaseObject_ZHdl(), 0.0f);
        env.runtime->Cycle(1.0f / 60.0f);
        EXPECT_FALSE(engine->IsActive());
        a->Receive(MSG_RTC_END, BaseObject_ZHdl(), 0.0f);
        env.runtime->Cycle(1.0f / 60.0f);
        EXPECT_TRUE(engine->IsActive());
    }
}

TEST(CameraAgent_Z, ManipulatorAccessAndTheAgentWithoutOne)
{
    GameTestEnv env;
    std::vector<ABC_AgentHdl> keep;
    CameraAgent_Z* a = NewCameraAgent(env, keep);
    // A freshly created CameraAgent_Z carries the camera-zone flag, and its manipulator is a
    // CameraEngineZone_Z.
    EXPECT_TRUE(a->HasFlags(AGENT_FLAG_CAMERA_ZONE));
    CameraEngine_ZHdl engine = a->GetCameraManipulator(0);
    ASSERT_TRUE(engine.IsValid());
    EXPECT_NE(dynamic_cast<CameraEngineZone_Z*>(engine.GetPtr()), nullptr);
    EXPECT_EQ(a->GetNbCameraManipulator(), 0);              // even with one
    // Index 5 is past the reported count of 0, yet it returns the same manipulator as index 0.
    EXPECT_EQ(a->GetCameraManipulator(5).GetPtr(), engine.GetPtr());
    Game_ZHdl game;
    // Registering with an empty game handle leaves the engine with no game.
    a->RegisterWithGame(game);
    EXPECT_FALSE(engine->GetGame().IsValid());
    EXPECT_FALSE(a->SetLodMove(LodMove_ZHdl()));

    // Without flag 0x400 there is no manipulator: everything acts on the agent alone.
    env.RegisterAgent<BareCamera_Z>("BareCamera_Z", "CameraAgent_Z");
    CameraAgent_Z* bare = NewCameraAgent(env, keep, "BareCamera_Z");
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->GetCameraManipulator(0).IsValid());
    bare->SetViewport(1);
    // These calls have no manipulator to pass on to; the test asserts only the run state that
    // follows.
    bare->InterpMessage(82, 1.0f);
    bare->Reset();
    bare->RegisterWithGame(game);
    EXPECT_FALSE(bare->SetLodMove(LodMove_ZHdl()));
    bare->Restore();
    // Restore wakes the agent and Suspend puts it to sleep even without a manipulator.
    EXPECT_EQ(bare->GetRunState(), ABC_Agent::AGENT_WOKEN);
    env.runtime->Cycle(1.0f / 60.0f);
    bare->Suspend();
    EXPECT_EQ(bare->GetRunState(), ABC_Agent::AGENT_ASLEEP);
    bare->Receive(MSG_RTC_START, BaseObject_ZHdl(), -1.0f);   // its viewport reads as -1: nothing to stop
    env.runtime->Cycle(1.0f / 60.0f);
}
