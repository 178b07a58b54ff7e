/*
 * Tests the world's collision queries (line, swept sphere, sphere contacts, multi-slot sweep and
 * cling lines) and the static contact filter. Each test builds test objects with a bounding sphere
 * and scripted triangles, contacts or sweep answers. It hangs them under the world root and runs
 * an update so they are filed in grid cells, then runs queries. It checks both the returned record
 * and the global call record, which logs every object the world asks (node, query slot name,
 * masks, capsule, free slots). The call record is cleared in set-up, tear-down and before each
 * case, so counts and order reflect only the query under test.
 */
#include "Render/World_Z.h"
#include "Support/ColTestObject.h"
#include "Support/SceneTestEnv.h"
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The suite's set-up: the scene environment with the test object class, a world whose grids
// are 4 x 4 cells of 4 units over [-8, 8] x [-8, 8], and the call record emptied.
class WorldCollision_Z : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The class is registered before any object is made, because Object() creates instances by
        // the class name "ColTestObject".
        env = std::make_unique<SceneTestEnv>();
        ColTestObject_Z::Register(env->Manager());
        world = env->NewWorld();
        ColTestCalls().clear();
    }
    void TearDown() override
    {
        // Clears in the reverse of set-up order: the call record, then the world handle, then the
        // environment that made it.
        ColTestCalls().clear();
        world = World_ZHdl();
        env.reset();
    }

    ColTestObject_ZHdl Object(const char* name, const Sphere_Z& sphere)
    {
        // The bounding sphere set here is what decides which grid cells Place() files the node in.
        ColTestObject_ZHdl o = env->New<ColTestObject_ZHdl>("ColTestObject", name);
        o->Set(sphere);
        return o;
    }
    // A node under the root at t showing obj, filed in the grids by a world update.
    Node_ZHdl Place(const char* name, const Object_ZHdl& obj, const Vec3f& t = Vec3f(0, 0, 0))
    {
        Node_ZHdl n = env->NewNode(name);
        n->SetTranslation(t);
        n->SetObject(obj);
        world->GetRoot()->AddSon(n, 0);
        // The update is what files the node into the grid cells.
        world->Update(0.0f);
        return n;
    }
    // The up-facing triangle (x0, z0) (x0, z0 + 4) (x0 + 4, z0) at height y, in local space.
    static ColTestObject_Z::Tri Tri(f32 x0, f32 y, f32 z0)
    {
        // The triangle covers the points with (x - x0) + (z - z0) <= 4. For Tri(0, 0, 0), (1, 1)
        // lies inside and (3, 3) lies beside it.
        return {Vec3f(x0, y, z0), Vec3f(x0, y, z0 + 4), Vec3f(x0 + 4, y, z0)};
    }
    std::vector<std::string> Slots(Node_Z* node) const
    {
        // Keeps the slot names logged for this node, in call order. A node asked once per query
        // yields one entry per query.
        std::vector<std::string> out;
        for (const ColTestCall& c : ColTestCalls())
            if (c.node == node) out.push_back(c.slot);
        return out;
    }

    static constexpr u64 INC = 0x2;             // the movers' class bit
    static constexpr u64 EXC = 0x8;
    // Default node masks: a node must carry the collidable flag and must not carry the not-drawn
    // flag to be asked.
    static constexpr u32 NODE_INC = NODE_COLLIDABLE;
    static constexpr u32 NODE_EXC = NODE_NOT_DRAWN;

    std::unique_ptr<SceneTestEnv> env;
    World_ZHdl world;
};

} // namespace

TEST_F(WorldCollision_Z, ANodeSpanningThreeByTwoCellsIsHandedOverOnceByEveryQuery)
{
    Node_ZHdl wide = Place("Wide", Object("WideObj", Sphere_Z(Vec3f(-2, 0, -4), 3)));
    // The sphere spans x in [-5, 1] and z in [-7, -1]. Over cells of 4 starting at -8, that gives
    // columns 0 to 2 and rows 0 to 1, with the end bounds exclusive.
    ASSERT_EQ(wide->GetCollisionCells(), (Rect_Z{0, 0, 3, 2}));   // 3 columns, 2 rows

    ColLineResult_Z line;
    // Every query below crosses several of the node's six cells. The expectation is still one call
    // per query, so a node filed in many cells is asked only once per query.
    world->GetCollisionLines(Segment_Z(Vec3f(-8, 5, -8), Vec3f(8, -5, 8)), line, INC, EXC, NODE_INC, NODE_EXC);
    world->GetCollisionMovingSphere(Vec3f(-7, 1, -7), Vec3f(7, 1, 7), 1.0f, line, INC, EXC, NODE_INC, NODE_EXC);
    ColSphereResultArray_Z contacts;
    world->GetCollisionSphere(Sphere_Z(Vec3f(0, 0, 0), 8), contacts, INC, EXC, NODE_INC, NODE_EXC);
    ColLineResult_Z slots[4];
    world->GetCollisions(Sphere_Z(Vec3f(0, 0, 0), 1), Vec3f(0, -1, 0), 8.0f, slots, 4, INC, EXC, NODE_INC, NODE_EXC);
    EXPECT_EQ(Slots(wide), (std::vector<std::string>{"lines", "moving", "sphere", "collisions"}));
    // The masks reach the object as given.
    for (const ColTestCall& c : ColTestCalls()) {
        EXPECT_EQ(c.include, INC);
        EXPECT_EQ(c.exclude, EXC);
    }
}

TEST_F(WorldCollision_Z, TheNearestHitOverAllCandidatesWins)
{
    ColTestObject_ZHdl low = Object("Low", Sphere_Z(Vec3f(1, 0, 1), 3));
    low->m_Tris = {Tri(0, 0, 0)};
    ColTestObject_ZHdl high = Object("High", Sphere_Z(Vec3f(1, 0, 1), 3));
    high->m_Tris = {Tri(0, 2, 0)};
    Node_ZHdl nLow = Place("NLow", low);
    Node_ZHdl nHigh = Place("NHigh", high, Vec3f(0, 0.5f, 0));   // its face at y = 2.5
    Place("NLowAgain", low);                                      // met last, farther: no change

    ColLineResult_Z r;
    // The segment falls from y = 10. The high face at 2.5 is 7.5 away and the low face at 0 is 10
    // away, so the high node wins whichever order the candidates are met in.
    ASSERT_EQ(world->GetCollisionLines(Segment_Z(Vec3f(1, 10, 1), Vec3f(1, -10, 1)), r, INC, EXC, NODE_INC, NODE_EXC), 1);
    EXPECT_EQ(r.m_pNode, (Node_Z*)nHigh);
    EXPECT_EQ(r.m_pObject, (Object_Z*)high);
    EXPECT_NEAR(r.m_Distance, 7.5f, 1e-4f);
    ExpectVec(r.m_Point, 1, 2.5f, 1, 1e-4f);
    ExpectVec(r.m_Normal, 0, 1, 0, 1e-4f);
    EXPECT_EQ(r.m_Element, 0);
    // The flag reported equals INC, the class bit the query asked for.
    EXPECT_EQ(r.m_CollisionFlag, 0x2u);
    // "NLowAgain" shares the object but is a separate node, so nLow itself is asked exactly once.
    EXPECT_EQ(Slots(nLow).size(), 1u);

    // The swept sphere stops its centre one radius above the higher face.
    ASSERT_EQ(world->GetCollisionMovingSphere(Vec3f(1, 10, 1), Vec3f(1, -10, 1), 0.5f, r, INC, EXC, NODE_INC, NODE_EXC),
              1);
    EXPECT_EQ(r.m_pNode, (Node_Z*)nHigh);
    // With radius 0.5 the centre stops at 2.5 + 0.5 = 3.0, which is 10 - 3 = 7 along the sweep.
    EXPECT_NEAR(r.m_Distance, 7.0f, 1e-4f);
    ExpectVec(r.m_Point, 1, 3.0f, 1, 1e-4f);

    // A class the material does not carry finds nothing.
    EXPECT_EQ(world->GetCollisionLines(Segment_Z(Vec3f(1, 10, 1), Vec3f(1, -10, 1)), r, 0x4, 0, NODE_INC, NODE_EXC), 0);
}

TEST_F(WorldCollision_Z, AMissLeavesHasHitZeroAndTheRestOfTheRecordAsItWas)
{
    ColTestObject_ZHdl o = Object("Far", Sphere_Z(Vec3f(1, 0, 1), 3));
    o->m_Tris = {Tri(0, 0, 0)};
    Node_ZHdl n = Place("N", o);

    ColLineResult_Z r;
    // A marker value that no query is expected to touch; expectKept checks it is still 2.
    r.m_VolumeCrossing = 2;
    ASSERT_EQ(world->GetCollisionLines(Segment_Z(Vec3f(1, 10, 1), Vec3f(1, -10, 1)), r, INC, EXC, NODE_INC, NODE_EXC), 1);
    // Snapshot after a real hit, so the fields hold non-default values for the misses to preserve.
    const ColLineResult_Z before = r;
    auto expectKept = [&before](const ColLineResult_Z& now) {
        EXPECT_EQ(now.m_HasHit, 0);
        ExpectVec(now.m_Point, before.m_Point.x, before.m_Point.y, before.m_Point.z, 0.0f);
        EXPECT_EQ(now.m_Distance, before.m_Distance);
        ExpectVec(now.m_Normal, before.m_Normal.x, before.m_Normal.y, before.m_Normal.z, 0.0f);
        EXPECT_EQ(now.m_Element, before.m_Element);
        EXPECT_EQ(now.m_U, before.m_U);
        EXPECT_EQ(now.m_V, before.m_V);
        EXPECT_EQ(now.m_CollisionFlag, before.m_CollisionFlag);
        EXPECT_EQ(now.m_pNode, before.m_pNode);
        EXPECT_EQ(now.m_pObject, before.m_pObject);
        EXPECT_EQ(now.m_pObjectDatas, before.m_pObjectDatas);
        EXPECT_EQ(now.m_VolumeCrossing, 2u);
    };
    // A second query with the same record, beside the triangle (x + z > 4).
    EXPECT_EQ(world->GetCollisionLines(Segment_Z(Vec3f(3, 10, 3), Vec3f(3, -10, 3)), r, INC, EXC, NODE_INC, NODE_EXC), 0);
    expectKept(r);
    // One call from the first (hitting) query and one from the miss.
    EXPECT_EQ(Slots(n).size(), 2u);

    // Set by hand so that the swept-sphere miss is seen to clear it.
    r.m_HasHit = 1;
    // The sweep ends at y = 5, far above the face at y = 0, so nothing is met.
    EXPECT_EQ(world->GetCollisionMovingSphere(Vec3f(3, 10, 3), Vec3f(3.1f, 5, 3), 0.5f, r, INC, EXC, NODE_INC, NODE_EXC), 0);
    expectKept(r);
}

TEST_F(WorldCollision_Z, EqualDistancesGoToTheCandidateMetFirstInGridOrder)
{
    // Two objects with the same triangle at the same place: "Wide" is filed in the cells
    // (1..2, 1..2), "Small" only in cell (2, 2), after "Wide", so it heads that cell's list.
    ColTestObject_ZHdl wideObj = Object("WideObj", Sphere_Z(Vec3f(1, 0, 1), 3));
    ColTestObject_ZHdl smallObj = Object("SmallObj", Sphere_Z(Vec3f(2, 0, 2), 0.5f));
    wideObj->m_Tris = smallObj->m_Tris = {Tri(0, 0, 0)};
    Node_ZHdl wide = Place("Wide", wideObj);
    Node_ZHdl small = Place("Small", smallObj);
    // Wide spans x and z in [-2, 4]. Its upper bound 4 falls exactly on a cell edge, so cell 3 is
    // not included and the range stays 1..2.
    ASSERT_EQ(wide->GetCollisionCells(), (Rect_Z{1, 1, 3, 3}));
    ASSERT_EQ(small->GetCollisionCells(), (Rect_Z{2, 2, 3, 3}));

    struct Case { const char* name; Vec3f from, to; Node_Z* holder; std::vector<Node_Z*> order; };
    const Case cases[] = {
        // Cells (1,1) (2,1) (1,2) (2,2): "Wide" is met in (1,1).
        {"across four cells", Vec3f(-1, 4, -1), Vec3f(3, -4, 3), wide, {wide, small}},
        // Cell (2,2) alone: the node filed last comes first.
        {"inside one cell", Vec3f(1.5f, 4, 1.5f), Vec3f(1.5f, -4, 1.5f), small, {small, wide}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColTestCalls().clear();
        ColLineResult_Z r;
        // The hit is at y = 0, halfway along, at (1, 0, 1). That point is inside both triangles,
        // so both candidates give the same distance.
        ASSERT_EQ(world->GetCollisionLines(Segment_Z(c.from, c.to), r, INC, EXC, NODE_INC, NODE_EXC), 1);
        EXPECT_EQ(r.m_pNode, c.holder);
        std::vector<Node_Z*> order;
        for (const ColTestCall& call : ColTestCalls()) order.push_back(call.node);
        // In the first case Wide appears once even though it is filed in cell (2, 2) as well, so a
        // node already asked is not asked again.
        EXPECT_EQ(order, c.order);
    }
}

// Fault mended: by the bare cell range a vertical segment exactly on a cell boundary met no
// cell and found nothing (a shadow probe straight down through an object at the origin).
TEST_F(WorldCollision_Z, AVerticalSegmentExactlyOnACellBoundaryFindsTheGround)
{
    // The triangle covers x + z <= 4 from -2, so every probe point below is over the face. The
    // sphere of radius 3 puts the node in cells 1..2 on both axes, which meet at 0.
    ColTestObject_ZHdl o = Object("Ground", Sphere_Z(Vec3f(0, 0, 0), 3));
    o->m_Tris = {{Vec3f(-2, 0, -2), Vec3f(-2, 0, 6), Vec3f(6, 0, -2)}};
    Node_ZHdl n = Place("Ground", o);
    struct Case { const char* name; f32 x, z; u8 hit; };
    const Case cases[] = {
        {"x on the boundary 0", 0.0f, 1.0f, 1},
        {"z on the boundary 0", 1.0f, 0.0f, 1},
        {"both on boundaries", 0.0f, 0.0f, 1},
        {"inside a cell", 0.01f, 1.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColTestCalls().clear();
        ColLineResult_Z r;
        EXPECT_EQ(world->GetCollisionLines(Segment_Z(Vec3f(c.x, 5, c.z), Vec3f(c.x, -5, c.z)), r, INC, EXC, NODE_INC,
                                           NODE_EXC),
                  c.hit);
        // Even on the edge shared by two or four cells, the node is asked exactly once per hit.
        EXPECT_EQ(Slots(n).size(), size_t(c.hit));
    }
}

TEST_F(WorldCollision_Z, NodeMasksAndNodesWithoutObjectDecideWhoIsAsked)
{
    ColTestObject_ZHdl o = Object("O", Sphere_Z(Vec3f(1, 0, 1), 1));
    Node_ZHdl n = Place("N", o);
    // A node filed by hand without an object is skipped.
    Node_ZHdl bare = env->NewNode("Bare");
    // The node is filed in all 16 cells. The returned chain is kept so the entry can be removed at
    // the end.
    const s32 bareChain = world->GetCollisionGrid().Ref(bare, Rect_Z{0, 0, 4, 4});

    struct Case { const char* name; u32 setFlags, clearFlags, include, exclude; bool asked; };
    const Case cases[] = {
        {"collidable, the usual masks", 0, 0, NODE_COLLIDABLE, NODE_NOT_DRAWN, true},
        {"not drawn", NODE_NOT_DRAWN, 0, NODE_COLLIDABLE, NODE_NOT_DRAWN, false},
        {"not collidable", 0, NODE_COLLIDABLE, NODE_COLLIDABLE, NODE_NOT_DRAWN, false},
        {"no bit of the include mask", 0, 0, 0x1, 0, false},
        {"an empty include mask", 0, 0, 0, 0, false},
        {"another include bit", NODE_CAST_SHADOW, 0, NODE_CAST_SHADOW, 0, true},
    };
    const u32 flags = n->GetFlags();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the node's original flags, so changes from one case do not carry
        // into the next.
        n->SetFlags((flags | c.setFlags) & ~c.clearFlags);
        ColTestCalls().clear();
        ColLineResult_Z r;
        world->GetCollisionLines(Segment_Z(Vec3f(1, 5, 1), Vec3f(1, -5, 1)), r, INC, EXC, c.include, c.exclude);
        world->GetCollisionMovingSphere(Vec3f(1, 5, 1), Vec3f(1, -5, 1), 0.5f, r, INC, EXC, c.include, c.exclude);
        ColSphereResultArray_Z contacts;
        world->GetCollisionSphere(Sphere_Z(Vec3f(1, 0, 1), 1), contacts, INC, EXC, c.include, c.exclude);
        ColLineResult_Z slot;
        world->GetCollisions(Sphere_Z(Vec3f(1, 0, 1), 1), Vec3f(0, 1, 0), 1.0f, &slot, 1, INC, EXC, c.include, c.exclude);
        // The object-less node in every cell never adds a call: only the placed node can be
        // counted, once per query.
        EXPECT_EQ(ColTestCalls().size(), c.asked ? 4u : 0u);
    }
    // Restore the flags and unfile the hand-made entry before tear-down releases the world.
    n->SetFlags(flags);
    world->GetCollisionGrid().UnRef(bareChain, bare);
}

TEST_F(WorldCollision_Z, TheSweptSphereQueryBuildsItsCapsuleAndWidensItsRectangle)
{
    // Only reached through the radius margin: the sweep runs along z = -2.5, the node's cell
    // row starts at z = 0.
    Node_ZHdl n = Place("N", Object("O", Sphere_Z(Vec3f(1, 0, 1), 0.5f)));
    ColLineResult_Z r;
    // The end is (2.5, 1, -0.5). With radius 0.1 the swept box reaches z = -0.4, short of the
    // node's cell row, which starts at z = 0.
    world->GetCollisionMovingSphere(Vec3f(1, 1, -2.5f), Vec3f(1, 1, -2.5f) + Vec3f(3, 0, 4) * 0.5f, 0.1f, r, INC, EXC,
                                    NODE_INC, NODE_EXC);
    EXPECT_TRUE(ColTestCalls().empty());
    // With radius 0.6 the box reaches z = -0.5 + 0.6 = 0.1, just inside the node's row.
    world->GetCollisionMovingSphere(Vec3f(1, 1, -2.5f), Vec3f(2.5f, 1, -0.5f), 0.6f, r, INC, EXC, NODE_INC, NODE_EXC);
    ASSERT_EQ(Slots(n).size(), 1u);
    // The move is (1.5, 0, 2) of length 2.5, so the unit direction is (0.6, 0, 0.8). The capsule
    // origin is the start point.
    const Capsule_Z& cap = ColTestCalls()[0].capsule;
    ExpectVec(cap.m_Origin, 1, 1, -2.5f);
    EXPECT_NEAR(cap.m_Length, 2.5f, 1e-4f);
    ExpectVec(cap.m_Direction, 0.6f, 0, 0.8f, 1e-4f);
    EXPECT_FLOAT_EQ(cap.m_Radius, 0.6f);

    // A sphere that does not move meets nothing and asks no one.
    ColTestCalls().clear();
    r.m_HasHit = 1;
    EXPECT_EQ(world->GetCollisionMovingSphere(Vec3f(1, 1, 1), Vec3f(1, 1, 1), 1.0f, r, INC, EXC, NODE_INC, NODE_EXC), 0);
    EXPECT_EQ(r.m_HasHit, 0);
    EXPECT_TRUE(ColTestCalls().empty());
}

TEST_F(WorldCollision_Z, AZeroLengthSegmentHitsNothing)
{
    ColTestObject_ZHdl o = Object("O", Sphere_Z(Vec3f(1, 0, 1), 3));
    o->m_Tris = {Tri(0, 0, 0), {Vec3f(1, -1, 1), Vec3f(1, 1, 1), Vec3f(1, 0, 3)}};   // one flat, one standing
    Node_ZHdl n = Place("N", o);
    // One point above the flat face, one on both faces, and one on the standing face. None of them
    // is a hit.
    for (const Vec3f& at : {Vec3f(1, 1, 1), Vec3f(1, 0, 1), Vec3f(1, 0.5f, 2)}) {
        ColLineResult_Z r;
        EXPECT_EQ(world->GetCollisionLines(Segment_Z(at, at), r, INC, EXC, NODE_INC, NODE_EXC), 0);
    }
    // The node is still asked for each zero-length query; only the result is empty.
    EXPECT_EQ(Slots(n).size(), 3u);
}

TEST_F(WorldCollision_Z, ASphereQueryKeeps128ContactsTheLastSlotHoldingTheLastWritten)
{
    std::vector<Node_ZHdl> nodes;
    for (int k = 0; k < 3; ++k) {
        // Centres at x = -6, -2, 2 and z = -6 with radius 1 put the three nodes in columns 0, 1
        // and 2 of row 0.
        ColTestObject_ZHdl o = Object("Many", Sphere_Z(Vec3f(-6.0f + 4 * k, 0, -6), 1));
        for (int i = 0; i < 50; ++i) {
            ColSphereResult_Z c;
            c.m_Point = Vec3f(f32(k), 0, f32(i));
            c.m_Distance = f32(k * 100 + i);
            c.m_Normal = Vec3f(0, 1, 0);
            c.m_CollisionFlag = u64(k);
            o->m_Contacts.push_back(c);
        }
        nodes.push_back(Place("M", o, Vec3f(0, 0, 0)));
    }
    ColSphereResultArray_Z contacts;
    ASSERT_EQ(world->GetCollisionSphere(Sphere_Z(Vec3f(0, 0, -6), 8), contacts, INC, EXC, NODE_INC, NODE_EXC), 1);
    ASSERT_EQ(contacts.GetSize(), 128);
    // Grid order puts the three nodes left to right: 50 + 50 + 27 in order, then the last one.
    for (int s = 0; s < 127; ++s) {
        SCOPED_TRACE(s);
        // Slot s holds contact s % 50 of node s / 50. For example, s = 120 gives 2 * 100 + 20 =
        // 220.
        EXPECT_FLOAT_EQ(contacts[s].m_Distance, f32((s / 50) * 100 + s % 50));
    }
    // 150 contacts are offered but only 128 are kept. Each contact past the 127th overwrites slot
    // 127, so the final one, 249, stays there.
    EXPECT_FLOAT_EQ(contacts[127].m_Distance, 249.0f);
    EXPECT_EQ(contacts[127].m_pNode, (Node_Z*)nodes[2]);

    // Nothing met: an empty list and 0.
    EXPECT_EQ(world->GetCollisionSphere(Sphere_Z(Vec3f(6, 0, 6), 1), contacts, INC, EXC, NODE_INC, NODE_EXC), 0);
    // The list is emptied by the miss rather than keeping the 128 earlier contacts.
    EXPECT_EQ(contacts.GetSize(), 0);
}

TEST_F(WorldCollision_Z, TheMergeOptionJoinsContactsAtOnePointAndDropsHiddenOnes)
{
    auto contact = [](Vec3f p, f32 d, Vec3f n, u64 flag) {
        ColSphereResult_Z c;
        c.m_Point = p;
        c.m_Distance = d;
        c.m_Normal = n;
        c.m_CollisionFlag = flag;
        return c;
    };
    ColTestObject_ZHdl o = Object("O", Sphere_Z(Vec3f(1, 0, 1), 1));
    o->m_Contacts = {
        contact(Vec3f(5, 5, 0), 3.0f, Vec3f(0, 0, 1), 4),           // in front: kept second
        contact(Vec3f(0, 0, 0), 1.0f, Vec3f(1, 0, 0), 1),           // nearest
        contact(Vec3f(0, 0, 5e-5f), 1.5f, Vec3f(0, 1, 0), 2),       // the same point: merged
        contact(Vec3f(-1, -1, 0), 2.0f, Vec3f(0, 1, 0), 3),         // behind the merged plane
    };
    Node_ZHdl n = Place("N", o);
    ColSphereResultArray_Z out;
    ASSERT_EQ(world->GetCollisionSphere(Sphere_Z(Vec3f(1, 0, 1), 1), out, INC, EXC, NODE_INC, NODE_EXC), 1);
    ASSERT_EQ(out.GetSize(), 4);   // without the option: as written
    EXPECT_FLOAT_EQ(out[0].m_Distance, 3.0f);

    // Sorted by distance, the nearest is (0,0,0). The point 5e-5 away merges with it, and the two
    // normals average to (1, 1, 0) / sqrt(2). Measured against that plane, (-1, -1, 0) gives a dot
    // product of about -1.41 and is dropped, while (5, 5, 0) gives about 7.07 and is kept.
    ASSERT_EQ(world->GetCollisionSphere(Sphere_Z(Vec3f(1, 0, 1), 1), out, INC | ColFlagHigh(COLFLAG_HI_MERGE_CONTACTS), EXC,
                                        NODE_INC, NODE_EXC),
              1);
    ASSERT_EQ(out.GetSize(), 2);
    EXPECT_FLOAT_EQ(out[0].m_Distance, 1.0f);
    ExpectVec(out[0].m_Point, 0, 0, 0);
    ExpectVec(out[0].m_Normal, 0.70710677f, 0.70710677f, 0, 1e-5f);
    // The merged contact keeps the nearest contact's point and flag; only its normal changes.
    EXPECT_EQ(out[0].m_CollisionFlag, 1u);
    EXPECT_EQ(out[0].m_pNode, (Node_Z*)n);
    EXPECT_FLOAT_EQ(out[1].m_Distance, 3.0f);
    ExpectVec(out[1].m_Normal, 0, 0, 1, 1e-5f);
}

TEST(WorldCollision_ZFilter, FilterSphereResultCases)
{
    auto contact = [](Vec3f p, f32 d, Vec3f n) {
        ColSphereResult_Z c;
        c.m_Point = p;
        c.m_Distance = d;
        c.m_Normal = n;
        c.m_CollisionFlag = 0;
        return c;
    };
    struct Case {
        const char* name;
        std::vector<ColSphereResult_Z> raw;
        std::vector<f32> keptDistances;
        std::vector<Vec3f> keptNormals;
    };
    const Vec3f up(0, 1, 0), side(1, 0, 0);
    // Rules shown by the cases: output is in ascending distance, and equal distances keep written
    // order. Points under 1e-4 apart merge. A contact on or behind a kept contact's tangent plane
    // is dropped, while one 2e-4 in front is kept. Distances of 10000 or more and NaN distances
    // are dropped.
    const Case cases[] = {
        {"empty", {}, {}, {}},
        {"nearest first", {contact(Vec3f(2, 0, 0), 2, up), contact(Vec3f(0, 0, 0), 1, side)}, {1, 2}, {side, up}},
        // The same distance twice at two points: the first one written comes first.
        {"equal distances", {contact(Vec3f(3, 0, 0), 1, up), contact(Vec3f(-3, 1, 0), 1, side)}, {1, 1}, {up, side}},
        {"just under 1e-4 apart: merged",
         {contact(Vec3f(0, 0, 0), 1, up), contact(Vec3f(0, 0, 9e-5f), 1, side)}, {1}, {Vec3f(0.70710677f, 0.70710677f, 0)}},
        {"on the tangent plane: dropped", {contact(Vec3f(0, 0, 0), 1, up), contact(Vec3f(5, 0, 0), 2, side)}, {1}, {up}},
        {"just in front of it: kept", {contact(Vec3f(0, 0, 0), 1, up), contact(Vec3f(5, 2e-4f, 0), 2, side)}, {1, 2}, {up, side}},
        {"10000 and beyond never selected",
         {contact(Vec3f(0, 0, 0), 10000, up), contact(Vec3f(0, 5, 0), 20000, up), contact(Vec3f(0, 9, 0), 3, side)},
         {3}, {side}},
        {"a distance that is no number", {contact(Vec3f(0, 0, 0), NAN, up), contact(Vec3f(0, 5, 0), 2, side)}, {2}, {side}},
        // Normals that cancel keep the nearest contact's own.
        {"opposite normals at one point", {contact(Vec3f(0, 0, 0), 1, up), contact(Vec3f(0, 0, 0), 1, -up)}, {1}, {up}},
        // Kept, but it neither merges nor hides anything; the loop still ends.
        {"a point that is no number", {contact(Vec3f(NAN, 0, 0), 1, up), contact(Vec3f(0, 5, 0), 2, side)}, {1, 2},
         {up, side}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColSphereResultArray_Z raw, out;
        for (const ColSphereResult_Z& r : c.raw) raw.Add(r);
        // Static: it reads raw and writes out, with no world needed.
        World_Z::FilterSphereResult(raw, out);
        ASSERT_EQ(out.GetSize(), int(c.keptDistances.size()));
        for (int i = 0; i < out.GetSize(); ++i) {
            EXPECT_FLOAT_EQ(out[i].m_Distance, c.keptDistances[i]);
            ExpectVec(out[i].m_Normal, c.keptNormals[i].x, c.keptNormals[i].y, c.keptNormals[i].z, 1e-5f);
        }
    }
}

TEST_F(WorldCollision_Z, GetCollisionsStopsOnceItsSlotsAreWritten)
{
    // Five candidates in five cells of the first row, met left to right; their answers.
    const s32 answers[] = {1, 0, 1, 1, 1};
    std::vector<Node_ZHdl> nodes;
    for (int k = 0; k < 4; ++k) {
        // Four candidates in columns 0 to 3 of row 0; the fifth lies in column 0 of row 1.
        ColTestObject_ZHdl o = Object("S", Sphere_Z(Vec3f(-6.0f + 4 * k, 0, -6), 1));
        o->m_SweepAnswer = answers[k];
        nodes.push_back(Place("S", o));
    }
    ColTestObject_ZHdl last = Object("S", Sphere_Z(Vec3f(-6, 0, -2), 1));   // second row
    last->m_SweepAnswer = answers[4];
    nodes.push_back(Place("S", last));

    ColLineResult_Z slots[3];
    // The sweep length of 8 makes the rectangle cover both rows, so the fifth node would be met if
    // the loop went on.
    ASSERT_EQ(world->GetCollisions(Sphere_Z(Vec3f(0, 0, -4), 0.1f), Vec3f(0, -1, 0), 8.0f, slots, 3, INC, EXC, NODE_INC,
                                   NODE_EXC),
              1);
    std::vector<s32> freeSeen;
    // The free-slot counts are 3, then 2 after node 0 writes one, 2 again after node 1 writes
    // none, and 1 after node 2. Node 3 fills the last slot, so the loop stops before the fifth.
    for (const ColTestCall& c : ColTestCalls()) freeSeen.push_back(c.nbFree);
    EXPECT_EQ(freeSeen, (std::vector<s32>{3, 2, 2, 1}));   // the fifth is never asked
    EXPECT_EQ(slots[0].m_pNode, (Node_Z*)nodes[0]);
    EXPECT_EQ(slots[1].m_pNode, (Node_Z*)nodes[2]);
    EXPECT_EQ(slots[2].m_pNode, (Node_Z*)nodes[3]);

    // No slot: nobody is asked. The length, not the radius, sizes the rectangle.
    ColTestCalls().clear();
    EXPECT_EQ(world->GetCollisions(Sphere_Z(Vec3f(0, 0, -4), 0.1f), Vec3f(0, -1, 0), 8.0f, slots, 0, INC, EXC, NODE_INC,
                                   NODE_EXC),
              0);
    EXPECT_TRUE(ColTestCalls().empty());
    // Radius 100 with length 0.01 reaches only cell (0, 0), so only node 0 is asked.
    EXPECT_EQ(world->GetCollisions(Sphere_Z(Vec3f(-6, 0, -6), 100.0f), Vec3f(0, -1, 0), 0.01f, slots, 3, INC, EXC,
                                   NODE_INC, NODE_EXC),
              1);
    ASSERT_EQ(ColTestCalls().size(), 1u);
    EXPECT_EQ(ColTestCalls()[0].node, (Node_Z*)nodes[0]);

    // Candidates that write nothing: 0.
    ColTestCalls().clear();
    // This probe reaches only node 1's cell, and node 1 answers 0.
    EXPECT_EQ(world->GetCollisions(Sphere_Z(Vec3f(-2, 0, -6), 0.1f), Vec3f(0, -1, 0), 0.01f, slots, 3, INC, EXC,
                                   NODE_INC, NODE_EXC),
              0);
    EXPECT_EQ(ColTestCalls().size(), 1u);
}

TEST_F(WorldCollision_Z, GetClingLinesAnswersZeroAndAsksNoOne)
{
    ColTestObject_ZHdl o = Object("O", Sphere_Z(Vec3f(1, 0, 1), 3));
    o->m_Tris = {Tri(0, 0, 0)};
    Place("N", o);
    Segment_Z segs[2] = {Segment_Z(Vec3f(1, 5, 1), Vec3f(1, -5, 1)), Segment_Z(Vec3f(0, 1, 0), Vec3f(3, 1, 0))};
    ClingLineResult_Z results[2];
    // A byte pattern that lets memcmp show that no byte of the results is written.
    std::memset(results, 0x5a, sizeof results);
    ClingLineResult_Z before[2];
    std::memcpy(before, results, sizeof results);
    EXPECT_EQ(world->GetClingLines(segs, 2, results, NODE_INC, NODE_EXC), 0);
    EXPECT_EQ(std::memcmp(before, results, sizeof results), 0);
    EXPECT_TRUE(ColTestCalls().empty());
}

TEST_F(WorldCollision_Z, SphereQueryOverTrianglesGivesWorldContacts)
{
    ColTestObject_ZHdl o = Object("O", Sphere_Z(Vec3f(1, 0, 1), 3));
    o->m_Tris = {Tri(0, 0, 0)};
    Node_ZHdl n = Place("N", o, Vec3f(0, 1, 0));   // the face at y = 1
    ColSphereResultArray_Z contacts;
    // The face is at world y = 1, so a centre at 1.5 touches it 0.5 away at (1, 1, 1). This shows
    // the local triangle is moved by the node's translation.
    ASSERT_EQ(world->GetCollisionSphere(Sphere_Z(Vec3f(1, 1.5f, 1), 1), contacts, INC, EXC, NODE_INC, NODE_EXC), 1);
    ASSERT_EQ(contacts.GetSize(), 1);
    ExpectVec(contacts[0].m_Point, 1, 1, 1, 1e-5f);
    EXPECT_NEAR(contacts[0].m_Distance, 0.5f, 1e-5f);
    ExpectVec(contacts[0].m_Normal, 0, 1, 0, 1e-5f);
    EXPECT_EQ(contacts[0].m_pNode, (Node_Z*)n);
    // At y = 2.5 the face is 1.5 away, beyond the radius of 1.
    EXPECT_EQ(world->GetCollisionSphere(Sphere_Z(Vec3f(1, 2.5f, 1), 1), contacts, INC, EXC, NODE_INC, NODE_EXC), 0);
}

TEST_F(WorldCollision_Z, MoreCandidatesThanTheZoneListHoldsAreCutWithoutOverflow)
{
    // 4,100 nodes filed by hand in one cell: the query asks the 4,096 the list holds.
    ColTestObject_ZHdl o = Object("O", Sphere_Z(Vec3f(1, 0, 1), 1));
    o->m_Tris = {Tri(0, 0, 0)};
    std::vector<std::pair<Node_ZHdl, s32>> filed;
    // The nodes are filed by hand, so InitNode is called here instead of going through Place().
    for (int i = 0; i < SeadHandle_Z::MAX_ZONE_NODES + 4; ++i) {
        Node_ZHdl n = env->NewNode("Crowd");
        n->SetObject(o);
        n->InitNode();
        filed.push_back({n, world->GetCollisionGrid().Ref(n, Rect_Z{2, 2, 3, 3})});
    }
    ColLineResult_Z r;
    EXPECT_EQ(world->GetCollisionLines(Segment_Z(Vec3f(1, 5, 1), Vec3f(1, -5, 1)), r, INC, EXC, NODE_INC, NODE_EXC), 1);
    // All 4,100 nodes share one cell, yet exactly MAX_ZONE_NODES are asked, and the hit is still
    // found among them.
    EXPECT_EQ(ColTestCalls().size(), size_t(SeadHandle_Z::MAX_ZONE_NODES));
    // Each hand-filed entry is removed with its own chain before tear-down.
    for (auto& [n, chain] : filed) world->GetCollisionGrid().UnRef(chain, n);
}
