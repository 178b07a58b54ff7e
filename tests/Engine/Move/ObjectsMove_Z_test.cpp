// The multi-object mover: its slot store, live times, reset, the swept-sphere step and its
// bound, removal through an object bank, the hit-message protocol and the shadow probe.
#include "Support/MoverTestEnv.h"
#include "Core/RVLGlobals.h"
#include "Move/ObjectsBounce_Z.h"
#include "Move/ObjectsMove_Z.h"
#include "Render/Node_Z.h"
#include "System/ObjectBankManager_Z.h"
#include <cmath>
#include <memory>

namespace ObjectsMove_Z_testSuite {

// Exact parameter value that several expected messages carry; compared with operator== as part of
// each MoveMsg.
constexpr f32 NOPARAM = -1612.0f;
// Step of one sixtieth of a second for the frame tests.
constexpr f32 DT = 1.0f / 60.0f;

// A multi-object mover whose removal frees the slot; it notes removals, ended live times and
// end-of-collision steps, and keeps the normal of the last hit.
class CountObjects_Z : public ObjectsMove_Z {
    REGISTRY_CLASS_Z(CountObjects_Z, ObjectsMove_Z)
public:
    // Frees the slot, so the object leaves iteration and Add can reuse the slot; the plain mover's
    // removal without a bank keeps it, as the reset test shows.
    void RemoveObjectMove(s32 i) override
    {
        removed.push_back(i);
        FreeSlot(i);
    }
    // Only notes the slot; the object stays live and keeps moving.
    void EndLiveTimeObject(s32 i) override { ended.push_back(i); }
    // Counts every end-of-collision step, then runs the base behaviour unchanged.
    void EndUpdateCollision(World_Z* world, const Vec3f& pos, const Vec3f& start, const Vec3f& newPos, f32 dt,
                            s32 i) override
    {
        ++endSteps;
        ObjectsMove_Z::EndUpdateCollision(world, pos, start, newPos, dt, i);
    }
    std::vector<s32> removed, ended;
    int endSteps = 0;
};
HANDLE_CLASS_Z(CountObjects_Z)

// Bouncing objects that count their contacts.
class CountBounce_Z : public ObjectsBounce_Z {
    REGISTRY_CLASS_Z(CountBounce_Z, ObjectsBounce_Z)
public:
    // Counts every reaction to a contact, then bounces as the base does.
    u8 UpdateObjectsMove(const ColLineResult_Z& hit, Vec3f& heading, Vec3f& newPos, s32 i) override
    {
        ++contacts;
        return ObjectsBounce_Z::UpdateObjectsMove(hit, heading, newPos, i);
    }
    int contacts = 0;
};
HANDLE_CLASS_Z(CountBounce_Z)

// A collision object whose sweep answer is a contact 0.1 along the sweep with a set normal.
class FixedHit_Z : public ColTestObject_Z {
    REGISTRY_CLASS_Z(FixedHit_Z, ColTestObject_Z)
public:
    // Every sweep against this object hits 0.1 along the capsule's direction, with the set normal,
    // flag 0x2 and element 0; the two trailing filter arguments are ignored.
    u8 GetCollisionMovingSphere(Node_Z* node, ObjectDatas_Z* data, const Capsule_Z& cap, ColLineResult_Z& result,
                                unsigned long long, unsigned long long) override
    {
        result.m_Point = cap.m_Origin + cap.m_Direction * 0.1f;
        result.m_Distance = 0.1f;
        result.m_Normal = normal;
        result.m_Element = 0;
        result.m_CollisionFlag = 0x2;
        result.m_pNode = node;
        result.m_pObject = this;
        result.m_pObjectDatas = data;
        result.m_HasHit = 1;
        return 1;
    }
    // Straight up by default; the slope test overwrites it.
    Vec3f normal{0.0f, 1.0f, 0.0f};
};
HANDLE_CLASS_Z(FixedHit_Z)

struct Objects {
    MoverEnv env;
    Objects()
    {
        // Each test class is registered under its base class name so that New can create it by
        // name.
        env.cm().Register<CountObjects_Z>("CountObjects", "ObjectsMove");
        env.cm().Register<CountBounce_Z>("CountBounce", "ObjectsBounce");
        env.cm().Register<FixedHit_Z>("FixedHit", "ColTestObject");
    }
    template <class H> H Mover(const char* cls, const char* name = "Movers")
    {
        H h = env.New<H>(cls, name);
        h->Init();
        return h;
    }
    static ObjectMove Record(const Node_ZHdl& node, const Vec3f& speed = Vec3f(0, 0, 0), u64 flags = 0)
    {
        ObjectMove r;
        r.m_Node = node;
        r.m_Speed = speed;
        r.m_MoveFlags = flags;
        return r;
    }
    // One frame: the heartbeat, then the driver's pipeline object by object.
    void Frame(ObjectsMove_Z* m, f32 dt)
    {
        // The heartbeat runs once for the whole mover, before any object moves.
        m->Heartbeat(dt);
        for (s32 k = m->GetFirstObject(); k >= 0; k = m->GetNextObject(k)) {
            const Vec3f pos = m->GetPos(k);
            Vec3f newPos, dir;
            m->ComputeNewPos(pos, newPos, dir, dt, k);
            // The target starts at the free-flight position; the collision step may pull it back.
            Vec3f target = newPos;
            m->DisableCollision(dt, k);
            m->UpdateCollision(env.world, pos, newPos, target, dir, dt, k);
            // The collision step can remove the object, so a slot that is gone skips the rest of
            // the pipeline.
            if (!m->IsObject(k)) continue;
            m->Update(pos, newPos, target, dt, k);
            Node_ZHdl node = m->GetNodeObject(k);
            // The node handle may be empty, in which case there is nothing to update.
            if (Node_Z* n = node) n->Update();
            m->UpdateShadow(env.world, dt, k);
            m->RestoreCollision(k);
        }
    }
};

TEST(ObjectsMove_Z, AnEmptyStoreAnswersNothingAndAddReusesTheLowestFreedSlot)
{
    Objects t;
    CountObjects_ZHdl m = t.Mover<CountObjects_ZHdl>("CountObjects");
    Sphere_Z s;
    EXPECT_EQ(m->GetFirstObject(), -1);
    EXPECT_FALSE(m->GetBSphereInWorld(s));
    // An update with no slots at all must do nothing and leave no live objects.
    m->Update(0.5f);
    EXPECT_EQ(m->GetNbLive(), 0);
    EXPECT_FALSE(m->IsObject(0));
    EXPECT_EQ(m->GetFlag(0) & MOVE_OBJECTS, 0u);      // the kind flags are the mover's, not an object's
    // Every bit of the mask 0x2e02 is set in the mover's own flags after Init.
    EXPECT_EQ(m->GetMoveFlags() & 0x2e02, 0x2e02u);

    m->SetNodeObjectNb(4);
    EXPECT_EQ(m->GetFirstObject(), -1);
    EXPECT_FALSE(m->GetBSphereInWorld(s));
    Node_ZHdl n[5];
    const char* names[5] = {"A", "B", "C", "D", "E"};
    for (int k = 0; k < 5; ++k) n[k] = t.env.Place(names[k], t.env.Ball(names[k]), Vec3f(f32(k), 0, 0));
    EXPECT_EQ(m->Add(Objects::Record(n[0])), 0);
    EXPECT_EQ(m->Add(Objects::Record(n[1])), 1);
    EXPECT_EQ(m->Add(Objects::Record(n[2])), 2);
    m->GetRecord(1).m_fLiveTime = 3.0f;
    // Slot 1 is removed before slot 0, to show that reuse follows slot order, not removal order.
    m->RemoveObjectMove(1);
    m->RemoveObjectMove(0);
    EXPECT_FALSE(m->IsObject(1));
    // A freed slot holds the default record.
    EXPECT_FLOAT_EQ(m->GetRecord(1).m_fLiveTime, -1.0f);
    EXPECT_FALSE(m->GetRecord(1).m_Node.IsValid());
    // Add takes the lowest free slot: 0, then 1, then the first one past the live 2, which is 3.
    EXPECT_EQ(m->Add(Objects::Record(n[3])), 0);
    EXPECT_EQ(m->Add(Objects::Record(n[4])), 1);
    EXPECT_EQ(m->Add(Objects::Record(n[0])), 3);
    std::vector<s32> live;
    for (s32 i = m->GetFirstObject(); i >= 0; i = m->GetNextObject(i)) live.push_back(i);
    // Iteration visits live slots in ascending order.
    EXPECT_EQ(live, (std::vector<s32>{0, 1, 2, 3}));
    EXPECT_EQ(m->GetNodeObjectId(n[3]), 0);
    EXPECT_EQ(m->GetNodeObject(1).GetPtr(), n[4].GetPtr());
    // A node that is not one of the live objects: -1, and its contact changes nothing.
    Node_ZHdl stranger = t.env.Place("Stranger", t.env.Ball("StrangerObj"));
    EXPECT_EQ(m->GetNodeObjectId(stranger), -1);
    // The contact is refused with -1, and the loop below confirms no live slot received it.
    EXPECT_EQ(m->SetCollideData(stranger, ObjectMoveCollData_Z{Vec3f(9, 9, 9), 1, Vec3f(0, 0, 0)}), -1);
    for (s32 i = 0; i < 4; ++i) EXPECT_NE(m->GetCollideData(i).m_Point.x, 9.0f);
    // A live node's contact goes to its slot and returns that slot's index, 1.
    EXPECT_EQ(m->SetCollideData(n[4], ObjectMoveCollData_Z{Vec3f(9, 9, 9), 1, Vec3f(0, 0, 0)}), 1);
    EXPECT_FLOAT_EQ(m->GetCollideData(1).m_Point.x, 9.0f);
    // The bounding sphere covers every live object (balls of radius 0.5 at x = 0 .. 4).
    ASSERT_TRUE(m->GetBSphereInWorld(s));
    EXPECT_LE(s.m_Center.x - s.m_Radius, -0.5f + 1e-3f);
    EXPECT_GE(s.m_Center.x + s.m_Radius, 3.5f - 1e-3f);
}

TEST(ObjectsMove_Z, ASlotAddedBeyondTheSizedCountHasItsOwnPerObjectEntries)
{
    Objects t;
    CountObjects_ZHdl m = t.Mover<CountObjects_ZHdl>("CountObjects");
    m->SetNodeObjectNb(1);
    Node_ZHdl a = t.env.Place("A", t.env.Ball("AObj"), Vec3f(0, 0, 0));
    Node_ZHdl b = t.env.Place("B", t.env.Ball("BObj"), Vec3f(2, 0, 0));
    EXPECT_EQ(m->Add(Objects::Record(a)), 0);
    // Slot 1 lies past the sized count of 1; the slot count grows to 2.
    EXPECT_EQ(m->Add(Objects::Record(b)), 1);
    EXPECT_EQ(m->GetNbSlots(), 2);
    // Setting slot 1's contact leaves slot 0's at zero.
    m->SetCollideData(ObjectMoveCollData_Z{Vec3f(1, 2, 3), 0, Vec3f(0, 0, 0)}, 1);
    ExpectVec(m->GetCollideData(1).m_Point, 1, 2, 3, 0.0f);
    ExpectVec(m->GetCollideData(0).m_Point, 0, 0, 0, 0.0f);
    // Object 1's starting position is its own.
    m->StoreStartingPos(0);
    m->StoreStartingPos(1);
    m->SetPos(Vec3f(5, 5, 5), 1);
    b->Update();
    m->RestoreStartingPos(1);
    ExpectVec(b->GetWorldTranslation(), 2, 0, 0, 1e-5f);
    ExpectVec(a->GetWorldTranslation(), 0, 0, 0, 1e-5f);
}

TEST(ObjectsMove_Z, LiveTimesEndOnTheUpdateTheyFallBelowZero)
{
    struct Case {
        f32 live;
        std::vector<int> endedOn;       // updates (from 1) that ended it
    };
    // With dt 0.2, a live time of 0.5 goes 0.3, 0.1, -0.1 and ends on update 3; a live time of 0
    // goes to -0.2 on update 1; -1 never ends. Each ends only once, though it stays below zero
    // afterwards.
    const Case cases[] = {{0.5f, {3}}, {0.0f, {1}}, {-1.0f, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.live);
        Objects t;
        CountObjects_ZHdl m = t.Mover<CountObjects_ZHdl>("CountObjects");
        m->SetNodeObjectNb(1);
        ObjectMove r = Objects::Record(t.env.Place("A", t.env.Ball("AObj")));
        r.m_fLiveTime = c.live;
        r.m_Accel = Vec3f(0, -10, 0);
        m->Add(r);
        std::vector<int> endedOn;
        for (int u = 1; u <= 6; ++u) {
            const size_t before = m->ended.size();
            m->Update(0.2f);
            if (m->ended.size() != before) endedOn.push_back(u);
        }
        EXPECT_EQ(endedOn, c.endedOn);
        // The object still integrates after its live time ended: -10 × 0.2 × 6 updates = -12.
        ExpectVec(m->GetLastEffectiveSpeed(0), 0, -12, 0, 1e-4f);   // speed += acceleration x dt
    }
}

TEST(ObjectsMove_Z, ResetVisitsEachLiveObjectOnce)
{
    Objects t;
    // Without a bank the plain mover's removal keeps the slot: the reset still ends.
    ObjectsMove_ZHdl plain = t.Mover<ObjectsMove_ZHdl>("ObjectsMove");
    plain->SetNodeObjectNb(2);
    plain->Add(Objects::Record(t.env.Place("A", t.env.Ball("AObj"))));
    plain->Add(Objects::Record(t.env.Place("B", t.env.Ball("BObj"))));
    // With no bank, the plain mover's removal keeps both slots, yet the reset still returns.
    plain->Reset();
    EXPECT_EQ(plain->GetNbLive(), 2);
    // A removal that frees the slot: every live object goes, each once.
    CountObjects_ZHdl m = t.Mover<CountObjects_ZHdl>("CountObjects", "Counting");
    m->SetNodeObjectNb(3);
    // The nodes are taken from the plain mover as A, B, A, and slot 1 is then freed.
    for (int k = 0; k < 3; ++k) m->Add(Objects::Record(plain->GetNodeObject(k % 2)));
    m->RemoveObjectMove(1);
    m->removed.clear();
    m->Reset();
    // The reset removes slots 0 and 2, each once, and never the slot already freed.
    EXPECT_EQ(m->removed, (std::vector<s32>{0, 2}));
    EXPECT_EQ(m->GetFirstObject(), -1);
}

TEST(ObjectsMove_Z, TheSweepEndsItsStepOnlyWhenTheObjectMoved)
{
    Objects t;
    CountObjects_ZHdl m = t.Mover<CountObjects_ZHdl>("CountObjects");
    m->SetNodeObjectNb(1);
    // A ball at rest with sweep on, so its first frame moves nothing.
    m->Add(Objects::Record(t.env.Place("A", t.env.Ball("AObj", 0.25f), Vec3f(0, 1, 0)), Vec3f(0, 0, 0), MOVE_SWEEP_400));
    t.Frame(m, DT);
    EXPECT_EQ(m->endSteps, 0);                      // remaining 0: no end-of-collision step
    // Speed 1 along x makes the next frame move, which brings one end-of-collision step.
    m->GetLastEffectiveSpeed(0) = Vec3f(1, 0, 0);
    t.Frame(m, DT);
    EXPECT_EQ(m->endSteps, 1);
    // Without sweep options the step ends at once, moved or not.
    m->DisableFlag(MOVE_SWEEP_400, 0);
    m->GetLastEffectiveSpeed(0) = Vec3f(0, 0, 0);
    t.Frame(m, DT);
    EXPECT_EQ(m->endSteps, 2);
}

TEST(ObjectsMove_Z, ContactsAreClassedByTheSlopeLimitAndItsEqualIsAWall)
{
    const f32 limit = ObjectMove_Z::GetSlopeLimit();
    struct Case {
        f32 ny;
        u64 contact;
    };
    // A normal with y exactly at the limit is a wall, just above it is ground, exactly at minus
    // the limit is again a wall, and just below that is ceiling.
    const Case cases[] = {{limit, MOVE_CONTACT_WALL},
                          {std::nextafter(limit, 2.0f), MOVE_CONTACT_GROUND},
                          {-limit, MOVE_CONTACT_WALL},
                          {std::nextafter(-limit, -2.0f), MOVE_CONTACT_CEILING}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ny);
        Objects t;
        FixedHit_ZHdl obstacle = t.env.New<FixedHit_ZHdl>("FixedHit", "Obstacle");
        // A sphere of radius 20 around the origin, so the ball's sweep always reaches the
        // obstacle.
        obstacle->Set(Sphere_Z(Vec3f(0, 0, 0), 20.0f));
        // A unit normal with the chosen y, tilted toward -z.
        obstacle->normal = Vec3f(0.0f, c.ny, -std::sqrt(1.0f - c.ny * c.ny));
        t.env.Place("ObstacleNode", obstacle);
        CountObjects_ZHdl m = t.Mover<CountObjects_ZHdl>("CountObjects");
        m->SetNodeObjectNb(1);
        // The ball moves 3 along z with sweep on; FixedHit answers its first sweep with the set
        // normal.
        m->Add(Objects::Record(t.env.Place("A", t.env.Ball("AObj", 0.25f), Vec3f(0, 1, 0)), Vec3f(0, 0, 3),
                               MOVE_SWEEP_400));
        t.Frame(m, DT);
        // The plain reaction removed it at its first hit; the freed record keeps its flags.
        EXPECT_EQ(m->removed, (std::vector<s32>{0}));
        EXPECT_EQ(m->GetRecord(0).m_MoveFlags & (MOVE_CONTACT_WALL | MOVE_CONTACT_GROUND | MOVE_CONTACT_CEILING),
                  c.contact);
    }
}

TEST(ObjectsMove_Z, APlainMoverWithABankRemovesAnObjectAtItsFirstHitWithoutOneItKeepsMoving)
{
    Objects t;
    t.env.Wall("Wall", 3.0f);
    // The global bank manager is set for this test and reset to null at its end.
    auto banks = std::make_unique<ObjectBankManager_Z>();
    gData.m_pObjectBankManager = banks.get();
    {
        // No bank: the hit removes nothing; the object stays at the wall, its speed unchanged.
        ObjectsMove_ZHdl m = t.Mover<ObjectsMove_ZHdl>("ObjectsMove");
        m->SetNodeObjectNb(1);
        Node_ZHdl node = t.env.Place("Loose", t.env.Ball("LooseObj", 0.25f), Vec3f(0, 1, 0));
        m->Add(Objects::Record(node, Vec3f(0, 0, 6), MOVE_SWEEP_400));
        // Sixty frames at 6 units a second cover 6 units, more than the 2.74 to the wall.
        for (int f = 0; f < 60; ++f) t.Frame(m, DT);
        EXPECT_TRUE(m->IsObject(0));
        EXPECT_TRUE(m->IsFlagEnable(MOVE_CONTACT_WALL, 0));
        EXPECT_NEAR(node->GetWorldTranslation().z, 3.0f - 0.25f - 0.01f, 2e-3f);
        // The plain reaction leaves the speed exactly as it was.
        ExpectVec(m->GetLastEffectiveSpeed(0), 0, 0, 6, 0.0f);
    }
    {
        // A bank: the first hit gives the node back to it and frees the slot.
        ObjectsMove_ZHdl m = t.Mover<ObjectsMove_ZHdl>("ObjectsMove", "Banked");
        // A bank holding one node; the node comes back to it when the object is removed.
        const s32 bank = banks->NewBank(1);
        m->SetObjectBank(bank);
        m->SetNodeObjectNb(1);
        Node_ZHdl node = banks->GetFreeNode();
        ASSERT_TRUE(node.IsValid());
        node->SetObject(t.env.Ball("BankedObj", 0.25f));
        node->SetTranslation(Vec3f(0, 1, 0));
        // The node is linked to the world root, the node list rebuilt and the world updated before
        // Add, so its world position is valid.
        t.env.world->GetRoot()->AddSon(node, 0);
        t.env.world->GetAllNodes();
        t.env.world->Update(0.0f);
        m->Add(Objects::Record(node, Vec3f(0, 0, 6), MOVE_SWEEP_400));
        // The test's own handle is dropped so that only the mover's record and the bank refer to
        // the node.
        node = Node_ZHdl();
        int frames = 0;
        while (m->IsObject(0) && frames < 60) {
            t.Frame(m, DT);
            ++frames;
        }
        EXPECT_FALSE(m->IsObject(0));
        // At 0.1 per frame the 2.74 to the wall take some 27 frames.
        EXPECT_GT(frames, 10);                      // it flew to the wall first
        // The bank's node is free again and the record no longer holds it.
        EXPECT_FALSE(banks->IsBankNodeInUse(0));
        EXPECT_FALSE(m->GetRecord(0).m_Node.IsValid());
    }
    // Handles are checked while the bank manager is still installed.
    t.env.cm().CheckHandles();
    gData.m_pObjectBankManager = nullptr;
}

TEST(ObjectsMove_Z, TheContactsOfOneFrameAreBounded)
{
    Objects t;
    // Walls at z 1 and z -1, 2 apart.
    t.env.Wall("Far", 1.0f);
    // The facing wall at z = -1, facing +z.
    t.env.Tris("Near", {{Vec3f(-8, -7.6f, -1), Vec3f(8, -7.6f, -1), Vec3f(-8, 8.4f, -1)},
                        {Vec3f(8, 8.4f, -1), Vec3f(-8, 8.4f, -1), Vec3f(8, -7.6f, -1)}},
               Sphere_Z(Vec3f(0, 0, -1), 12.0f));
    CountBounce_ZHdl m = t.Mover<CountBounce_ZHdl>("CountBounce");
    m->SetNodeObjectNb(1);
    Node_ZHdl node = t.env.Place("Ball", t.env.Ball("BallObj", 0.25f), Vec3f(0, 1, 0));
    // Speed 600 with dt 0.1 asks for 60 units in one frame; factors of 1 keep the full speed at
    // every bounce.
    ObjectMove r = Objects::Record(node, Vec3f(0, 0, 600), MOVE_SWEEP_400);
    r.m_fWallFactor = 1.0f;
    r.m_fGroundFactor = 1.0f;
    m->Add(r);
    t.Frame(m, 0.1f);                               // 60 units between walls 2 apart
    // Contacts stop at the bound; the ball is still live and ends 0.26 from one of the two walls.
    EXPECT_EQ(m->contacts, ObjectsMove_Z::MAX_SWEEP_CONTACTS);
    EXPECT_TRUE(m->IsObject(0));
    EXPECT_NEAR(std::fabs(node->GetWorldTranslation().z), 1.0f - 0.25f - 0.01f, 2e-3f);
}

TEST(ObjectsMove_Z, HitMessagesGoToThePartiesOfTheHit)
{
    Objects t;
    Node_ZHdl ownNode = t.env.Place("Own", t.env.Ball("OwnObj"), Vec3f(0, 0, -4));
    Node_ZHdl throwerNode = t.env.Place("Thrower", t.env.Ball("ThrowerObj"), Vec3f(-4, 0, 0));
    Node_ZHdl targetNode = t.env.Place("Target", t.env.Ball("TargetObj"), Vec3f(4, 0, 0));
    Node_ZHdl victimNode = t.env.Place("Victim", t.env.Ball("VictimObj"), Vec3f(0, 0, 4));
    Node_ZHdl rockNode = t.env.Place("Rock", t.env.Ball("RockObj"), Vec3f(4, 0, 4));
    Node_ZHdl objNode = t.env.Place("Obj", t.env.Ball("ObjObj"), Vec3f(0, 0, 0));
    RecPlain_Z* own = t.env.Agent<RecPlain_Z>("RecPlain_Z", ownNode);
    RecThrow_Z* thrower = t.env.Agent<RecThrow_Z>("RecThrow_Z", throwerNode);
    RecThrow_Z* target = t.env.Agent<RecThrow_Z>("RecThrow_Z", targetNode);
    RecThrow_Z* victim = t.env.Agent<RecThrow_Z>("RecThrow_Z", victimNode);
    ASSERT_TRUE(own && thrower && target && victim);
    ObjectsMove_ZHdl m = t.Mover<ObjectsMove_ZHdl>("ObjectsMove");
    // Messages for the mover's own side go to the agent on Own.
    m->SetAgent(own->GetHandle());
    // The two numbers are the hit messages sent to the hit agent and to the thrower.
    m->SetHitMessages(300, 301);
    m->SetNodeObjectNb(2);
    m->Add(Objects::Record(rockNode));
    const s32 i = m->Add(Objects::Record(objNode));
    ASSERT_EQ(i, 1);
    // The parameter that messages to the own agent carry.
    const f32 self = 1.0f;
    const u64 agentHit = ColFlagHigh(0x8000) | 0x2;

    struct Case {
        const char* name;
        bool withThrower;
        Node_Z* hit;
        u64 flags;
        std::vector<MoveMsg> expected;
    };
    const Case cases[] = {
        {"scenery", true, rockNode, 0x2,
         {{thrower, 0, m, NOPARAM}, {target, 71, m, NOPARAM}, {own, 0, rockNode, self}}},
        // The victim's single mover answers its contact number, 0.
        {"victim", true, victimNode, agentHit, {{victim, 300, thrower, 0.0f}, {thrower, 301, victim, NOPARAM}}},
        {"target", true, targetNode, agentHit,
         {{target, 300, thrower, 0.0f},
          {thrower, 70, target, NOPARAM},
          {own, 70, m, NOPARAM},
          {thrower, 301, target, NOPARAM}}},
        {"victim, no thrower", false, victimNode, agentHit, {{victim, 300, own, self}}},
        {"no agent", true, rockNode, agentHit, {{thrower, 301, rockNode, NOPARAM}, {own, 301, rockNode, self}}},
        {"own thrower", true, throwerNode, agentHit, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its own thrower (or none), the same target and the speed (0, 0, 2), which
        // the contact data must keep.
        m->GetRecord(i).m_Thrower = c.withThrower ? thrower->GetObjectMove() : ObjectMove_ZHdl();
        m->GetRecord(i).m_Target = target->GetObjectMove();
        m->GetRecord(i).m_Speed = Vec3f(0, 0, 2);
        MoveLog().clear();
        // Every case uses the contact point (1, 2, 3).
        m->UpdateCollisionMsg(c.hit, Vec3f(1, 2, 3), c.flags, i);
        EXPECT_EQ(MoveLog(), c.expected);
        // The contact is kept for the object whatever was sent.
        ExpectVec(m->GetCollideData(i).m_Point, 1, 2, 3, 0.0f);
        ExpectVec(m->GetCollideData(i).m_Speed, 0, 0, 2, 0.0f);
    }
}

TEST(ObjectsMove_Z, TheShadowProbeStepsDownTenUnitsAtMostAndARestingObjectIsProbedOnceMore)
{
    // The probe's lengths and tops for a ball whose probe top stands `above` the ground.
    struct Case {
        f32 above;
        f32 height;                     // the object's last shadow height
        std::vector<f32> lengths;
        bool found;
    };
    // One probe of 2, then eight of 1: ten units in all.
    const std::vector<f32> search = {2, 1, 1, 1, 1, 1, 1, 1, 1};
    // A probe top 9.5 above the ground is within reach of the ten units, 10.5 is not; a last
    // height of 9.5 takes a single probe of 9.5 + 0.1 = 9.6, and a last height of 20 takes a
    // single probe just under 10.
    const Case cases[] = {{9.5f, -1.0f, search, true},
                          {10.5f, -1.0f, search, false},
                          {9.5f, 9.5f, {9.6f}, true},
                          {3.0f, 20.0f, {9.999999f}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.above);
        SCOPED_TRACE(c.height);
        Objects t;
        Node_ZHdl ground = t.env.Ground("Ground", 0.0f);
        ObjectsMove_ZHdl m = t.Mover<ObjectsMove_ZHdl>("ObjectsMove");
        m->SetNodeObjectNb(1);
        // Ball of radius 0.5: its sphere's top probe starts 0.6 above the node (off the grid's
        // cell lines, where a vertical probe finds nothing).
        Node_ZHdl node = t.env.Place("Ball", t.env.Ball("BallObj"), Vec3f(0.3f, c.above - 0.6f, 0.2f));
        // The cast-shadow flag is set first, so the check below shows whether the probe kept it or
        // cleared it.
        node->SetFlags(node->GetFlags() | NODE_CAST_SHADOW);
        ObjectMove r = Objects::Record(node, Vec3f(0, 0, 0), MOVE_SHADOW);
        r.m_fShadowHeight = c.height;
        m->Add(r);
        ColTestCalls().clear();
        m->UpdateShadow(t.env.world, DT, 0);
        std::vector<f32> lengths;
        f32 y = c.above;
        // Only line probes against the ground count; each must start where the one before it
        // ended, from the top down.
        for (const ColTestCall& call : ColTestCalls()) {
            if (call.node != ground.GetPtr() || call.slot != "lines") continue;
            lengths.push_back(call.segment.m_Length);
            EXPECT_NEAR(call.segment.m_Origin.y, y, 1e-4f);
            y -= call.segment.m_Length;
        }
        ASSERT_EQ(lengths.size(), c.lengths.size());
        for (size_t k = 0; k < lengths.size(); ++k) EXPECT_NEAR(lengths[k], c.lengths[k], 1e-4f) << k;
        EXPECT_EQ((node->GetFlags() & NODE_CAST_SHADOW) != 0, c.found);
        if (c.found) {
            // When the ground is found, the record's shadow height becomes the distance from the
            // probe top to it; otherwise the old height stays.
            EXPECT_NEAR(m->GetRecord(0).m_fShadowHeight, c.above, 1e-4f);
        } else {
            EXPECT_FLOAT_EQ(m->GetRecord(0).m_fShadowHeight, c.height);
        }
    }

    // Came to rest this frame (0x80): probed once more, then left as it is.
    Objects t;
    Node_ZHdl ground = t.env.Ground("Ground", 0.0f);
    ObjectsMove_ZHdl m = t.Mover<ObjectsMove_ZHdl>("ObjectsMove");
    m->SetNodeObjectNb(1);
    m->Add(Objects::Record(t.env.Place("Ball", t.env.Ball("BallObj"), Vec3f(0.3f, 1, 0.2f)), Vec3f(0, 0, 0),
                           MOVE_SHADOW | MOVE_MIRROR | MOVE_CAME_TO_REST));
    auto probes = [&] {
        int n = 0;
        for (const ColTestCall& call : ColTestCalls()) n += call.node == ground.GetPtr() && call.slot == "lines";
        return n;
    };
    ColTestCalls().clear();
    m->UpdateShadow(t.env.world, DT, 0);
    // One more probe, after which the shadow and mirror flags are cleared.
    EXPECT_EQ(probes(), 1);
    EXPECT_FALSE(m->IsFlagEnable(MOVE_SHADOW | MOVE_MIRROR, 0));
    ColTestCalls().clear();
    m->UpdateShadow(t.env.world, DT, 0);
    // With those flags off, later calls probe nothing.
    EXPECT_EQ(probes(), 0);
}

} // namespace ObjectsMove_Z_testSuite
