// The object mover: its fresh state, the per-frame flag clearing, starting positions and
// links, the ground step, the shadow probe, trigger volumes and the contact messages.
#include "Support/MoverTestEnv.h"
#include "Core/ClassManager_Z.h"
#include "Render/Node_Z.h"

namespace {
// Recorded contact messages carry this value when the mover sends no parameter of its own; the
// expected lists below compare it exactly, so it has to match the mover's own no-parameter value.
constexpr f32 NO_PARAM = -1612.0f;
}

TEST(ObjectMove_Z, AFreshMoverHasOneObjectDefaultFlagsNoSpeedAndNoShadowHeight)
{
    MoverEnv env;
    BaseObject_ZHdl h = env.cm().NewObject(Name_Z("ObjectMove"));
    ObjectMove_Z* m = dynamic_cast<ObjectMove_Z*>(h.GetPtr());
    ASSERT_NE(m, nullptr);
    // The whole flag word is compared, so any default mode added to the class makes this check
    // fail.
    EXPECT_EQ(m->GetFlag(0), 0xC000u);
    ExpectVec(m->GetLastEffectiveSpeed(0), 0, 0, 0, 0.0f);
    ExpectVec(m->GetLastEffectiveAccel(0), 0, 0, 0, 0.0f);
    // The shadow height starts at -1. The shadow-probe tests below use -1 as a starting height for
    // which a ground height is still found.
    EXPECT_EQ(m->GetShadowHeight(), -1.0f);
    EXPECT_EQ(m->GetGroup(), ACTIVABLE_GROUP_MOVE);
    // Objects are walked by index from GetFirstObject until GetNextObject returns -1, so a loop
    // over this mover visits only object 0.
    EXPECT_EQ(m->GetFirstObject(), 0);
    EXPECT_EQ(m->GetNextObject(0), -1);
    EXPECT_TRUE(m->IsObject(7));
    EXPECT_FALSE(m->IsLodMove());
    EXPECT_FALSE(m->IsObjects());

    // A thrown-object mover adds its modes; Abort out of flight says nothing.
    BaseObject_ZHdl t = env.cm().NewObject(Name_Z("ObjectThrow"));
    ObjectThrow_Z* th = dynamic_cast<ObjectThrow_Z*>(t.GetPtr());
    ASSERT_NE(th, nullptr);
    // The thrown-object mover keeps the base defaults and ORs its own mode bits over them, so the
    // full word shows that neither set is lost.
    EXPECT_EQ(th->GetFlag(0), 0xC000u | 0x23E00u);
    th->Abort();
    // MoveLog gathers the messages of recording agents, so an empty log means Abort sent nothing.
    EXPECT_TRUE(MoveLog().empty());
}

TEST(ObjectMove_Z, ComputeNewPosClearsThePerFrameBitsAndKeepsTheModes)
{
    MoverEnv env;
    Node_ZHdl n = env.Place("Box", env.Ball("BoxObj"), Vec3f(1, 2, 3));
    RecMove_Z* a = env.Agent<RecMove_Z>("RecMove_Z", n);
    ObjectMove_Z* m = MoverEnv::MoverOf<ObjectMove_Z>(a);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetAgentPtr(), a);
    // These are the bits that must survive ComputeNewPos. 0xFFFFFE3F drops bits 6 to 8 (0x40,
    // 0x80, 0x100), and 0x3F00000000 keeps only bits 32 to 37 of the high half. So bit 38
    // (0x4000000000) and everything above it is cleared each frame.
    const u64 modes = 0x0000003F00000000ull | 0xFFFFFE3Full;
    // Setting every bit lets a single call reveal which bits are per-frame and which are modes.
    m->EnableFlag(~0ull, 0);
    // GetLastEffectiveSpeed returns a reference, so this assignment sets the speed that the next
    // step integrates.
    m->GetLastEffectiveSpeed(0) = Vec3f(4, 5, 6);
    const Vec3f pos = m->GetPos(0);
    Vec3f newPos, front;
    // With a zero time step the position does not move, and the front falls back to +z.
    m->ComputeNewPos(pos, newPos, front, 0.0f, 0);
    ExpectVec(newPos, 1, 2, 3, 1e-6f);
    ExpectVec(front, 0, 0, 1, 1e-6f);
    EXPECT_EQ(m->GetFlag(0), modes);
    EXPECT_TRUE(m->IsFlagEnable(MOVE_THROWN, 0));
    EXPECT_FALSE(m->IsFlagEnable(0x40 | 0x80 | 0x100, 0));
    EXPECT_FALSE(m->IsFlagEnable(0x0000004000000000ull, 0));
    m->ComputeNewPos(pos, newPos, front, 0.5f, 0);
    // Worked: (1,2,3) + (4,5,6) * 0.5 = (3, 4.5, 6), so the stored speed is applied linearly over
    // the step.
    ExpectVec(newPos, 3, 4.5f, 6, 1e-5f);
    // The heartbeat of this class does not keep the speed.
    m->Heartbeat(0.1f);
    ExpectVec(m->GetLastEffectiveSpeed(0), 0, 0, 0, 0.0f);
}

TEST(ObjectMove_Z, StartingPositionsAndLinks)
{
    MoverEnv env;
    Node_ZHdl shelf = env.Place("Shelf", env.Ball("ShelfObj"), Vec3f(0, 1, 0));
    Node_ZHdl n = env.Place("Box", env.Ball("BoxObj"), Vec3f(2, 0, 0));
    RecMove_Z* a = env.Agent<RecMove_Z>("RecMove_Z", n);
    ObjectMove_Z* m = MoverEnv::MoverOf<ObjectMove_Z>(a);
    ASSERT_NE(m, nullptr);
    Node_Z* root = env.world->GetRoot();

    // ChangeLink moves it under the shelf keeping its place; Reset brings back father and place.
    m->ChangeLink(n, shelf, 1);
    EXPECT_EQ(n->GetFather().GetPtr(), shelf.GetPtr());
    ExpectVec(n->GetWorldTranslation(), 2, 0, 0, 1e-5f);
    // The mover is moved away before Reset, so Reset has to restore both the root as father and
    // the place stored at creation, not just undo the link.
    m->SetPos(Vec3f(5, 5, 5), 0);
    n->Update();
    m->Reset();
    EXPECT_EQ(n->GetFather().GetPtr(), root);
    ExpectVec(n->GetWorldTranslation(), 2, 0, 0, 1e-5f);

    // A fixed father stays: ChangeLink does nothing, FatherUnLinked still makes it fall.
    n->SetFlags(n->GetFlags() | NODE_LINK_LOCKED);
    m->ChangeLink(n, shelf, 1);
    EXPECT_EQ(n->GetFather().GetPtr(), root);
    m->FatherUnLinked(0);
    // Even with the link locked, FatherUnLinked starts the fall by setting the acceleration to
    // gravity (0, -9.8, 0).
    ExpectVec(m->GetLastEffectiveAccel(0), 0, -9.8f, 0, 0.0f);
    // The lock is cleared so the next ChangeLink can move the node again.
    n->SetFlags(n->GetFlags() & ~NODE_LINK_LOCKED);

    // FatherUnLinked hangs it under the root of its tree.
    m->ChangeLink(n, shelf, 1);
    // Unlinking from the shelf hangs the node under the root and keeps its world place at (2,0,0).
    m->FatherUnLinked(0);
    EXPECT_EQ(n->GetFather().GetPtr(), root);
    ExpectVec(n->GetWorldTranslation(), 2, 0, 0, 1e-5f);
}

TEST(ObjectMove_Z, KeepOnGroundRestsTheSphereOnGroundWithinFiveUnits)
{
    struct Case { f32 groundBelowCentre; bool rests; };
    for (const Case c : {Case{3.0f, true}, Case{6.0f, false}}) {
        MoverEnv env;
        // The sphere's centre at y = 0.5 above the node; off the grid's cell boundaries, where
        // a vertical probe finds no candidate.
        Node_ZHdl n = env.Place("Box", env.Ball("BoxObj"), Vec3f(0.5f, 10, 0.5f));
        // Worked: the sphere centre is at 10 + 0.5 = 10.5. A gap of 3 puts the ground at 7.5,
        // within the five-unit reach. A gap of 6 puts it at 4.5, which is out of reach, so the
        // node stays at 10.
        const f32 groundY = 10.5f - c.groundBelowCentre;
        env.Ground("Ground", groundY);
        RecMove_Z* a = env.Agent<RecMove_Z>("RecMove_Z", n);
        ObjectMove_Z* m = MoverEnv::MoverOf<ObjectMove_Z>(a);
        ASSERT_NE(m, nullptr);
        m->EnableFlag(MOVE_KEEP_ON_GROUND, 0);
        // With the dynamic mode off, only the ground step moves the position.
        m->DisableFlag(MOVE_DYNAMIC, 0);
        const Vec3f pos = m->GetPos(0);
        Vec3f newPos = pos, aim, front;
        m->DisableCollision(0.0f, 0);
        m->UpdateCollision(env.world, pos, newPos, aim, front, 0.0f, 0);
        m->RestoreCollision(0);
        if (c.rests) {
            // For 7.5 this gives 7.5 - 0.5 + 0.5 = 7.5, so the sphere's bottom touches the ground.
            ExpectVec(newPos, 0.5f, groundY - 0.5f + 0.5f, 0.5f, 1e-4f);   // hit y - offset y + radius
        } else {
            ExpectVec(newPos, 0.5f, 10, 0.5f, 0.0f);
        }
        // Scenery hit while resting: 73 from itself.
        EXPECT_EQ(MoverEnv::Count(a, MOVE_MSG_HIT_SCENERY), 0) << "the base step reports nothing";
    }
}

TEST(ObjectMove_Z, AnObjectWithoutSphereRunsNoCollisionStep)
{
    MoverEnv env;
    Node_ZHdl n = env.Place("Bare", Object_ZHdl(), Vec3f(0, 1, 0));
    env.Ground("Ground", 0.0f);
    RecMove_Z* a = env.Agent<RecMove_Z>("RecMove_Z", n);
    ObjectMove_Z* m = MoverEnv::MoverOf<ObjectMove_Z>(a);
    ASSERT_NE(m, nullptr);
    // Ground, volume and depth modes are all enabled, so an empty ColTestCalls shows that the
    // missing sphere alone skips every query.
    m->EnableFlag(MOVE_KEEP_ON_GROUND | MOVE_COL_VOLUME | MOVE_DEPTH, 0);
    ColTestCalls().clear();
    Vec3f pos = m->GetPos(0), newPos = pos, aim, front;
    m->UpdateCollision(env.world, pos, newPos, aim, front, 0.0f, 0);
    ExpectVec(newPos, 0, 1, 0, 0.0f);
    EXPECT_TRUE(ColTestCalls().empty());
}

TEST(ObjectMove_Z, ContactMessagesFollowTheHitAndTheOtherAgent)
{
    MoverEnv env;
    Node_ZHdl n = env.Place("Box", env.Ball("BoxObj"), Vec3f(0, 0, 0));
    Node_ZHdl plainNode = env.Place("Plain", env.Ball("PlainObj"), Vec3f(3, 0, 0));
    Node_ZHdl movingNode = env.Place("Moving", env.Ball("MovingObj"), Vec3f(-3, 0, 0));
    RecMove_Z* own = env.Agent<RecMove_Z>("RecMove_Z", n);
    RecPlain_Z* plain = env.Agent<RecPlain_Z>("RecPlain_Z", plainNode);
    RecMove_Z* moving = env.Agent<RecMove_Z>("RecMove_Z", movingNode);
    ObjectMove_Z* m = MoverEnv::MoverOf<ObjectMove_Z>(own);
    ObjectMove_Z* other = MoverEnv::MoverOf<ObjectMove_Z>(moving);
    ASSERT_TRUE(m && other);
    // The agent cases use this combined word. The scenery case uses 0x2 alone and the depth case
    // uses 0x8.
    const u64 agentHit = ColFlagHigh(0x8000) | 0x2;
    struct Case { const char* what; Node_Z* node; u64 flags; std::vector<MoveMsg> want; };
    // The sender is always the own agent. A hit agent without collision messages gives the own
    // agent as the source, while a moving agent is named as the source. A depth-surface hit sends
    // nothing.
    const Case cases[] = {
        {"scenery", nullptr, 0x2, {{own, MOVE_MSG_HIT_SCENERY, own, NO_PARAM}}},
        {"depth surface", nullptr, 0x8, {}},
        {"agent without collision messages", plainNode, agentHit, {{own, MOVE_MSG_HIT_AGENT, own, NO_PARAM}}},
        {"moving agent", movingNode, agentHit, {{own, MOVE_MSG_HIT_AGENT, moving, NO_PARAM}}},
    };
    for (const Case& c : cases) {
        MoveLog().clear();
        m->UpdateCollisionMsg(c.node, Vec3f(0, 0, 0), c.flags, 0);
        EXPECT_EQ(MoveLog(), c.want) << c.what;
    }
    // The plain agent received none of these messages.
    EXPECT_TRUE(MoverEnv::To(plain).empty());

    // An object flagged to stop others holds the other still for a frame.
    m->EnableFlag(MOVE_STOPS_OTHERS, 0);
    m->UpdateCollisionMsg(movingNode, Vec3f(0, 0, 0), agentHit, 0);
    EXPECT_TRUE(other->IsFlagEnable(MOVE_STOPPED, 0));
    EXPECT_TRUE(m->IsFlagEnable(MOVE_STOPPED_OTHER, 0));
    // A depth-surface line hit marks the depth bit and its origin.
    m->DisableFlag(~0ull, 0);
    ColLineResult_Z hit;
    hit.m_Point = Vec3f(0, 2, 0);
    hit.m_Normal = Vec3f(0, 1, 0);
    hit.m_CollisionFlag = 0x8;
    hit.m_pNode = nullptr;
    // A depth-surface hit (flag 0x8) returns 1 and sets the depth bit.
    EXPECT_EQ(m->UpdateCollisionLineFlag(hit, Vec3f(0, 0.5f, 0), 0), 1);
    EXPECT_TRUE(m->IsFlagEnable(MOVE_UNDER_DEPTH, 0));
}

TEST(ObjectMove_Z, TheShadowProbeFindsGroundWithinTenUnitsOrClearsTheShadow)
{
    for (const bool ground : {true, false}) {
        MoverEnv env;
        Node_ZHdl n = env.Place("Box", env.Ball("BoxObj"), Vec3f(0.5f, 4, 0.5f));
        if (ground) env.Ground("Ground", 0.0f);
        else env.Ground("Ground", -20.0f);
        RecMove_Z* a = env.Agent<RecMove_Z>("RecMove_Z", n);
        ObjectMove_Z* m = MoverEnv::MoverOf<ObjectMove_Z>(a);
        ASSERT_NE(m, nullptr);
        m->EnableFlag(MOVE_SHADOW, 0);
        // When nothing is found, this starting height stays unchanged.
        m->SetShadowHeight(1.5f);
        n->SetFlags(n->GetFlags() | NODE_CAST_SHADOW);
        m->UpdateShadow(env.world, 0.0f, 0);
        if (ground) {
            // From the top of the shadow sphere (its centre + 0.1) down to the ground.
            EXPECT_NEAR(m->GetShadowHeight(), 4.5f + 0.1f, 1e-4f);
            EXPECT_TRUE(n->GetFlags() & NODE_CAST_SHADOW);
        } else {
            EXPECT_EQ(m->GetShadowHeight(), 1.5f);
            // When no ground is found, the node stops casting a shadow.
            EXPECT_FALSE(n->GetFlags() & NODE_CAST_SHADOW);
        }
    }
}

// The probe looks 10 units down from the top of the shadow sphere (its centre, 4.5 high here,
// + 0.1), whatever length the last ground height gives its first step.
TEST(ObjectMove_Z, TheShadowProbeSearchesTheWholeTenUnits)
{
    struct Case { f32 lastHeight, depth; bool found; };
    const Case cases[] = {
        {-1.0f, 7.5f, true}, {-1.0f, 9.5f, true},  {-1.0f, 10.5f, false},     // first step 2.0
        {1.5f, 9.8f, true},  {1.5f, 10.3f, false},                           // first step 1.6
        {9.95f, 9.99f, true}, {12.0f, 10.2f, false},                         // first step just under 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "last height " << c.lastHeight << ", ground " << c.depth << " down");
        MoverEnv env;
        Node_ZHdl n = env.Place("Box", env.Ball("BoxObj"), Vec3f(0.5f, 4, 0.5f));
        // The ground sits c.depth below the sphere top at 4.6, so a found height equals c.depth.
        // 10.5 and 10.3 lie past ten units, and 9.99 just inside.
        env.Ground("Ground", 4.6f - c.depth);
        ObjectMove_Z* m = MoverEnv::MoverOf<ObjectMove_Z>(env.Agent<RecMove_Z>("RecMove_Z", n));
        ASSERT_NE(m, nullptr);
        m->EnableFlag(MOVE_SHADOW, 0);
        m->SetShadowHeight(c.lastHeight);
        n->SetFlags(n->GetFlags() | NODE_CAST_SHADOW);
        m->UpdateShadow(env.world, 0.0f, 0);
        EXPECT_NEAR(m->GetShadowHeight(), c.found ? c.depth : c.lastHeight, 1e-4f);
        EXPECT_EQ((n->GetFlags() & NODE_CAST_SHADOW) != 0, c.found);
    }
}

// Bringing the node back to its starting father never takes it out of its tree: not when that
// father is gone, was none, or has left the world; a node out of any tree goes back under it.
TEST(ObjectMove_Z, RestoringTheStartingFatherKeepsTheNodeInItsTree)
{
    enum Twist { SHELF_IN_WORLD, SHELF_TAKEN_OUT, NO_FATHER_STORED, NODE_OUT_OF_TREE };
    struct Case { const char* what; Twist twist; bool underShelf; };
    const Case cases[] = {
        {"the shelf still in the world", SHELF_IN_WORLD, true},
        {"the shelf taken out of the world", SHELF_TAKEN_OUT, false},
        {"no father when stored", NO_FATHER_STORED, false},
        {"the node out of any tree", NODE_OUT_OF_TREE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MoverEnv env;
        Node_ZHdl shelf = env.Place("Shelf", env.Ball("ShelfObj"), Vec3f(0, 1, 0));
        Node_ZHdl n = env.Place("Box", env.Ball("BoxObj"), Vec3f(2, 0, 0));
        ObjectMove_Z* m = MoverEnv::MoverOf<ObjectMove_Z>(env.Agent<RecMove_Z>("RecMove_Z", n));
        ASSERT_NE(m, nullptr);
        Node_Z* root = env.world->GetRoot();
        m->ChangeLink(n, shelf, 1);
        // Removing the node before StoreStartingPos stores no father. The node is then added back
        // under the root.
        if (c.twist == NO_FATHER_STORED) n->Remove(0);
        m->StoreStartingPos(0);
        if (c.twist == NO_FATHER_STORED) root->AddSon(n, 1);
        else m->ChangeLink(n, root, 1);
        // Once the shelf has left the world, Reset keeps the node under the root instead.
        if (c.twist == SHELF_TAKEN_OUT) shelf->Remove(0);
        // A node out of any tree is put back under the stored shelf.
        if (c.twist == NODE_OUT_OF_TREE) n->Remove(0);
        m->Reset();
        if (c.underShelf) {
            EXPECT_EQ(n->GetFather().GetPtr(), shelf.GetPtr());
        } else {
            EXPECT_EQ(n->GetFather().GetPtr(), root);
        }
        EXPECT_EQ(n->GetRoot().GetPtr(), root);          // in the world's tree in every case
    }
}

namespace {
// A trigger-like object answering the sphere sweep with one crossing of a chosen kind.
class CrossingObject_Z : public ColTestObject_Z {
    REGISTRY_CLASS_Z(CrossingObject_Z, ColTestObject_Z)
public:
    // Per the cases below, 1 is a crossing in, 3 a crossing out, and 2 a stay inside. Each case
    // sets this before the sweep.
    u32 crossing = 1;
    s32 GetCollisions(Node_Z* node, const Sphere_Z&, const Vec3f&, float, ColLineResult_Z* results, long nbFree,
                      unsigned long long, unsigned long long) override
    {
        // With no room in the results, no crossing is reported.
        if (nbFree < 1) return 0;
        results[0].m_HasHit = 1;
        results[0].m_pNode = node;
        results[0].m_pObject = this;
        results[0].m_VolumeCrossing = crossing;
        return 1;
    }
};
HANDLE_CLASS_Z(CrossingObject_Z)
} // namespace

TEST(ObjectMove_Z, TriggerVolumesWithoutMessagesOfTheirOwnSend59And60WithTheObjectIndex)
{
    MoverEnv env;
    env.cm().Register<CrossingObject_Z>("CrossingObject", "ColTestObject");
    CrossingObject_ZHdl vol(env.cm().NewObject(Name_Z("CrossingObject"), Name_Z("VolObj")));
    // A radius-2 sphere at the origin encloses the box at the origin.
    vol->Set(Sphere_Z(Vec3f(0, 0, 0), 2.0f));
    Node_ZHdl volNode = env.Place("Vol", vol);
    Node_ZHdl n = env.Place("Box", env.Ball("BoxObj"), Vec3f(0, 0, 0));
    RecMove_Z* own = env.Agent<RecMove_Z>("RecMove_Z", n);
    RecPlain_Z* volAgent = env.Agent<RecPlain_Z>("RecPlain_Z", volNode);
    ObjectMove_Z* m = MoverEnv::MoverOf<ObjectMove_Z>(own);
    ASSERT_NE(m, nullptr);
    struct Case { u32 crossing; char inside; std::vector<MoveMsg> want; };
    const Case cases[] = {
        {1, 0, {{own, MOVE_MSG_VOLUME_IN, volAgent, 0.0f}}},
        {3, 0, {{own, MOVE_MSG_VOLUME_OUT, volAgent, 0.0f}}},
        {2, 0, {}},
        {2, 1, {{own, MOVE_MSG_VOLUME_INSIDE, volAgent, 0.0f}}},
    };
    for (const Case& c : cases) {
        vol->crossing = c.crossing;
        MoveLog().clear();
        // The last argument is the inside flag. Crossing kind 2 sends a message only when it is
        // set. The message parameter is 0, which matches the single object index 0.
        m->UpdateCollisionVolume(env.world, Vec3f(0, 0, 0), Vec3f(0, 0.1f, 0), 0, c.inside);
        EXPECT_EQ(MoveLog(), c.want) << c.crossing << " " << int(c.inside);
    }
}

TEST(Game_Z, SetPersoCameraDropsThePlayerOnTheGroundAheadOfItsCamera)
{
    for (const bool ground : {true, false}) {
        MoverEnv env;
        if (ground) env.Ground("Ground", -1.0f);
        env.AddModel("Hero");
        ASSERT_TRUE(env.Run("SetGame W 1"));
        env.Run("AddGamePlayer W 1 Hero");
        env.Run("ActivateGame W");
        Game_Z* g = env.gm().GetGame(0);
        ASSERT_NE(g, nullptr);
        ASSERT_TRUE(g->GetPlayerMover(0).IsValid());
        // The camera off the grid's cell boundaries.
        Node_Z* camera = g->GetCameraNode(0);
        ASSERT_NE(camera, nullptr);
        // The camera is placed at (0.5, 0, 0.5) with its rotation unchanged, so the drop point
        // depends only on the camera's forward axis.
        camera->SetTranslation(Vec3f(0.5f, 0.0f, 0.5f));
        camera->Changed();
        camera->Update();
        Node_Z* player = env.world->GetNodeByName(Name_Z("PLAYER01"));
        ASSERT_NE(player, nullptr);
        // The player starts away from the drop point, so a move onto the ground shows up. Without
        // ground it stays here.
        player->SetTranslation(Vec3f(-2, 0, -2));
        player->Changed();
        player->Update();
        env.Run("SetPersoCamera 0");
        player->Update();
        // Three units along the camera's forward axis (the third row of its rotation).
        const Mat3x3& r = camera->GetRotInWorld();
        // Worked: the drop point is the camera position plus three times the third rotation row.
        // Only x and z are checked, because y comes from the ground at -1.
        const Vec3f ahead = Vec3f(0.5f, 0.0f, 0.5f) + Vec3f(r.m[2][0], r.m[2][1], r.m[2][2]) * 3.0f;
        if (ground) {
            ExpectVec(player->GetWorldTranslation(), ahead.x, -1.0f, ahead.z, 1e-4f);
        } else {
            ExpectVec(player->GetWorldTranslation(), -2, 0, -2, 1e-5f);
        }
    }
}
