// Patch surfaces in the collision queries, on surfaces made by the data kit: a flat 2 x 2
// surface of side 4 on y = 0 with a wall edge along x at z = 1, with and without its voxel
// index.
#include "Support/SurfaceTestEnv.h"
#include "Move/ObjectMove_Z.h"
#include "Collision/ObjectCollisionTools_Z.h"
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Wraps ColFlagHigh so the include and exclude masks below read as surface bits next to
// INCLUDE_GROUND.
constexpr u64 SurfHigh(u32 bits) { return ColFlagHigh(bits); }

// Four patches of side 2 over [0, 4] x [0, 4], the wall edge from (0, 0, 1) to (4, 0, 1).
SurfaceCollisionRecord FourPatches(bool withIndex, const char* material = "Ground")
{
    // Patch 0 covers [0,2] x [0,2] and patch 3 covers [2,4] x [2,4], as the tessellation test
    // shows.
    SurfaceCollisionRecord s = MakeFlatSurface(2, 2, 2.0f, 0.0f, 0.0f, 0.0f, material);
    AddSurfaceEdge(s, {0, 0, 1}, {4, 0, 1});
    // Tree and bound are built after the edge is added, so both take it in; the voxel index is
    // built last, over the finished surface.
    BuildSurfaceTree(s);
    FitSurfaceBound(s);
    if (withIndex) BuildSeadIndex(s, 4, 1, 4);
    return s;
}

struct Surface_ZCollision : ::testing::Test {
    SurfaceEnv se;

    // Starts from an empty result so each query is judged alone; answer receives
    // GetCollisionLines' own return, which the cases check against m_HasHit.
    ColLineResult_Z Line(Surface_Z* s, Node_Z* n, const Segment_Z& seg, u64 include, u64 exclude, u8* answer = nullptr)
    {
        ColLineResult_Z r = EmptyLineResult();
        const u8 a = s->GetCollisionLines(n, n->GetObjectDatas(), seg, r, include, exclude);
        if (answer) *answer = a;
        return r;
    }
};

} // namespace

TEST_F(Surface_ZCollision, SegmentsHitPatchesAndEdgesByTheMasks)
{
    for (bool withIndex : {true, false}) {
        SCOPED_TRACE(withIndex ? "with index" : "without index");
        SurfaceRVL_ZHdl s = se.Surface(withIndex ? "Indexed" : "Plain", FourPatches(withIndex));
        Node_ZHdl n = se.Place(withIndex ? "IndexedNode" : "PlainNode", s, Vec3f(10.0f, 1.0f, 0.0f));
        // The node at (10,1,0) maps local (3,0,3) to world (13,1,3), where this segment lands on
        // patch 3 at distance 4.
        const Segment_Z down = Down(13.0f, 3.0f);                                 // onto patch 3
        // At local x 2 the segment runs from z -1 to 3 and meets the wall at z 1 after 2 units.
        const Segment_Z across(Vec3f(12.0f, 1.5f, -1.0f), Vec3f(12.0f, 1.5f, 3.0f)); // through the wall
        struct Case {
            const char* what;
            const Segment_Z& seg;
            u64 include, exclude;
            bool hit;
            u32 high;
            s32 element;
            f32 distance;
        };
        const Case cases[] = {
            {"patch", down, INCLUDE_GROUND, 0, true, 0, 3, 4.0f},
            {"wrong class", down, 0x4, 0, false, 0, 0, 0.0f},
            {"class excluded", down, INCLUDE_GROUND, 0x2, false, 0, 0, 0.0f},
            {"wall", across, INCLUDE_GROUND | SurfHigh(0x4), 0, true, 0x4, 0, 2.0f},
            {"wall without 0x4", across, INCLUDE_GROUND, 0, false, 0, 0, 0.0f},
            {"0x2 keeps edges", across, INCLUDE_GROUND | SurfHigh(0x4), SurfHigh(0x2), true, 0x4, 0, 2.0f},
            {"0x2 drops patches", down, INCLUDE_GROUND | SurfHigh(0x4), SurfHigh(0x2), false, 0, 0, 0.0f},
            {"0x2 | 0x4 answers nothing", across, INCLUDE_GROUND | SurfHigh(0x4), SurfHigh(0x2 | 0x4), false, 0, 0, 0.0f},
            {"0x2 | 0x4 on patches", down, INCLUDE_GROUND | SurfHigh(0x4), SurfHigh(0x2 | 0x4), false, 0, 0, 0.0f},
        };
        // Patches answer INCLUDE_GROUND unless a low exclude of 0x2 is set, and a low include of
        // 0x4 misses them. The wall answers only with high 0x4 included and reports 0x4 as its
        // high flags. Excluding high 0x2 drops patches but keeps edges, and excluding high 0x2 |
        // 0x4 drops both.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            u8 answer;
            const ColLineResult_Z r = Line(s, n, c.seg, c.include, c.exclude, &answer);
            EXPECT_EQ(answer, c.hit ? 1 : 0);
            ASSERT_EQ(r.m_HasHit, c.hit ? 1 : 0);
            if (!c.hit) continue;
            // Element is the patch index (3) for a patch hit and the edge index (0) for the wall.
            EXPECT_EQ(r.GetHighFlags(), c.high);
            EXPECT_EQ(r.m_Element, c.element);
            EXPECT_NEAR(r.m_Distance, c.distance, 1e-4f);
            EXPECT_EQ(r.m_pNode, (Node_Z*)n);
            EXPECT_EQ(r.m_pObject, (Object_Z*)s);
            EXPECT_EQ(r.m_pObjectDatas, (ObjectDatas_Z*)n->GetObjectDatas());
            // Patch coordinates are always defined: the cell's for a patch, 0 for an edge.
            EXPECT_TRUE(r.m_U >= 0.0f && r.m_U <= 1.0f && r.m_V >= 0.0f && r.m_V <= 1.0f);
        }
        // Point and normal come back in world space: local (3,0,3) through the node is (13,1,3),
        // facing +y.
        const ColLineResult_Z r = Line(s, n, down, INCLUDE_GROUND, 0);
        ExpectVec(r.m_Point, 13.0f, 1.0f, 3.0f);
        ExpectVec(r.m_Normal, 0.0f, 1.0f, 0.0f);
    }
}

TEST_F(Surface_ZCollision, NearestHitWinsAndAnEarlierNearerOneStays)
{
    SurfaceRVL_ZHdl s = se.Surface("Flat", FourPatches(true));
    Node_ZHdl n = se.Place("FlatNode", s);
    // Slanting down through the wall at z = 1 before reaching the ground at z = 3.
    const Segment_Z slant(Vec3f(1.0f, 1.0f, 0.0f), Vec3f(1.0f, -1.0f, 4.0f));
    ColLineResult_Z r = Line(s, n, slant, INCLUDE_GROUND | SurfHigh(0x4), 0);
    EXPECT_EQ(r.GetHighFlags(), 0x4u);
    // y falls from 1 to -1 over z 0 to 4, so at the wall's z 1 it is 1 - 0.5 = 0.5.
    ExpectVec(r.m_Point, 1.0f, 0.5f, 1.0f);
    // A kept hit nearer than this surface's stays, but the surface still answers 1.
    r.m_Distance = 0.1f;
    EXPECT_EQ(s->GetCollisionLines(n, n->GetObjectDatas(), slant, r, INCLUDE_GROUND | SurfHigh(0x4), 0), 1);
    // The wall's distance along the slant is larger than 0.1, so the kept result is not
    // overwritten.
    EXPECT_EQ(r.m_Distance, 0.1f);
}

TEST_F(Surface_ZCollision, SignBitOfThePatchWordFillsTheHighWordOnlyWithoutIndex)
{
    for (bool withIndex : {true, false}) {
        SCOPED_TRACE(withIndex ? "with index" : "without index");
        // Material word with the sign bit set.
        se.Material("Slide", 0x80000002u);
        SurfaceRVL_ZHdl s = se.Surface(withIndex ? "Indexed" : "Plain", FourPatches(withIndex, "Slide"));
        Node_ZHdl n = se.Place(withIndex ? "IndexedNode" : "PlainNode", s);
        ColLineResult_Z r = Line(s, n, Down(1.0f, 1.0f), INCLUDE_GROUND, 0);
        ASSERT_TRUE(r.m_HasHit);
        // The indexed surface keeps the 32-bit word as it is; the plain one sign-extends it into
        // the high word.
        EXPECT_EQ(r.m_CollisionFlag, withIndex ? 0x80000002ull : 0xFFFFFFFF80000002ull);
        // A high include bit alone matches the sign-extended word, not the low word alone.
        r = Line(s, n, Down(1.0f, 1.0f), SurfHigh(0x10000), 0);
        // Only the sign-extended high word holds 0x10000, so only the plain surface answers.
        EXPECT_EQ(r.m_HasHit, withIndex ? 0 : 1);
    }
}

TEST_F(Surface_ZCollision, FlatPatchTessellatesIntoTwentyFivePointsAndEqualNormals)
{
    SurfaceRVL_ZHdl s = se.Surface("Flat", FourPatches(true));
    Node_ZHdl n = se.Place("FlatNode", s);
    const Vec4f* slot = s->GetCollisionPtr(3, n->GetObjectDatas());   // over [2, 4] x [2, 4]
    // A side-2 patch split into 4 quads per side gives a 5 x 5 grid with step 0.5, stored row by
    // row: row i along z, column j along x.
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            SCOPED_TRACE(testing::Message() << "point " << i << ", " << j);
            ExpectVec(slot[i * 5 + j], 2.0f + 0.5f * float(j), 0.0f, 2.0f + 0.5f * float(i));
        }
    // The 25 points are followed by 32 normals, two triangles for each of the 16 quads. A 0.5 x
    // 0.5 quad's triangle has area 0.125, and w holds 0.25.
    for (int k = 0; k < 32; ++k) {
        SCOPED_TRACE(testing::Message() << "normal " << k);
        ExpectVec(slot[25 + k], 0.0f, 1.0f, 0.0f);
        EXPECT_NEAR(slot[25 + k].w, 0.25f, 1e-5f);      // twice the triangle's area
    }
    // The first call takes one cache slot and records it in patch 3's entry; the second returns
    // the same pointer without taking another.
    EXPECT_NE(s->GetPatchCaches()[3].m_ColSlot, Surface_Z::NO_SLOT);
    EXPECT_EQ(se.Cache().GetNbUsed(), 1);
    EXPECT_EQ(s->GetCollisionPtr(3, n->GetObjectDatas()), slot);   // cached: the same slot
}

TEST_F(Surface_ZCollision, PointFromPatchCoordinatesStaysInTheLastQuad)
{
    SurfaceRVL_ZHdl s = se.Surface("Flat", FourPatches(false));
    Node_ZHdl n = se.Place("FlatNode", s);
    // Patch 0 spans [0,2] x [0,2]: u 0.25 gives x 0.5 and v 0.5 gives z 1.
    ExpectVec(s->GetLocalCoordFromPatchIdAndUV(n->GetObjectDatas(), 0, Vec2f(0.25f, 0.5f)), 0.5f, 0.0f, 1.0f);
    ExpectVec(s->GetLocalCoordFromPatchIdAndUV(n->GetObjectDatas(), 0, Vec2f(0.0f, 0.0f)), 0.0f, 0.0f, 0.0f);
    // u = v = 1: 1e-4 of a quad side (0.5) short of the last grid point (2, 0, 2) on both sides.
    const Vec3f p = s->GetLocalCoordFromPatchIdAndUV(n->GetObjectDatas(), 0, Vec2f(1.0f, 1.0f));
    EXPECT_NEAR(p.x, 2.0f - 0.5e-4f, 2e-6f);
    EXPECT_NEAR(p.z, 2.0f - 0.5e-4f, 2e-6f);
    // Strict less-than: u = v = 1 never reaches the grid's last line, so the point stays inside
    // the last quad.
    EXPECT_LT(p.x, 2.0f);
    EXPECT_LT(p.z, 2.0f);
}

TEST_F(Surface_ZCollision, MoreThanFiftyPatchesReuseTheOldestSlots)
{
    // 64 patches of side 1, patch p at row p / 8 and column p % 8.
    SurfaceCollisionRecord rec = MakeFlatSurface(8, 8, 1.0f);
    SurfaceRVL_ZHdl s = se.Surface("Wide", rec);
    Node_ZHdl n = se.Place("WideNode", s);
    const Vec4f* first = s->GetCollisionPtr(0, n->GetObjectDatas());
    for (u16 p = 1; p < 64; ++p) s->GetCollisionPtr(p, n->GetObjectDatas());
    EXPECT_EQ(se.Cache().GetNbUsed(), 50);
    // The cache holds 50 slots, so the 64 - 50 = 14 oldest, patches 0 to 13, lost theirs, and
    // patches 14 to 63 keep theirs.
    for (int p = 0; p < 64; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(s->GetPatchCaches()[p].m_ColSlot == Surface_Z::NO_SLOT, p < 14);
    }
    // Patch 0's slot went to patch 50 (row 6, column 2): the old pointer holds patch 50 now.
    ExpectVec(first[0], 2.0f, 0.0f, 6.0f);
    // A sweep over the whole surface still finds the ground under its end.
    ColLineResult_Z r = EmptyLineResult();
    // A capsule of radius 0.5 from y 3 moving 4 down touches y 0 with its center at 0.5, after 3 -
    // 0.5 = 2.5. Patch 0 answers although its slot went to patch 50.
    ASSERT_EQ(s->GetCollisionMovingSphere(n, n->GetObjectDatas(), Capsule_Z(Vec3f(0.5f, 3.0f, 0.5f), 4.0f,
                                                                          Vec3f(0.0f, -1.0f, 0.0f), 0.5f),
                                          r, INCLUDE_GROUND, 0),
              1);
    EXPECT_NEAR(r.m_Point.y, 0.5f, 1e-4f);
    EXPECT_NEAR(r.m_Distance, 2.5f, 1e-4f);
    EXPECT_EQ(r.m_Element, 0);
    EXPECT_TRUE(r.m_U >= 0.0f && r.m_U <= 1.0f && r.m_V >= 0.0f && r.m_V <= 1.0f);
}

TEST_F(Surface_ZCollision, InstancesWithTheirOwnPointsNeverShareASlot)
{
    SurfaceCollisionRecord rec = FourPatches(false);
    SurfaceRVL_ZHdl s = se.Surface("Moving", rec, 0x4);
    ASSERT_EQ(s->GetSeadIndex(), nullptr);
    // Two instances, their deformed points 1 and 2 above the surface's.
    std::vector<Node_ZHdl> nodes;
    for (int k = 0; k < 2; ++k) {
        SurfaceDataRVL_ZHdl d = se.Data(k ? "MovingData1" : "MovingData0", s);
        Object_ZHdl none;
        // Each instance takes a points-cache entry, is moved to the front and gets the surface's
        // points raised by k + 1.
        d->SetCacheEntry(se.Points().GetFreeEntry(d, 0), none);
        se.Points().MoveToFront(d->GetCacheSlot());
        Vec3f* pts = se.Points().GetPoints(d->GetCacheSlot());
        for (int i = 0; i < s->GetPoints().GetSize(); ++i) pts[i] = s->GetPoints()[i] + Vec3f(0.0f, float(k + 1), 0.0f);
        nodes.push_back(se.Place(k ? "MovingNode1" : "MovingNode0", s, Vec3f(0.0f, 0.0f, 0.0f), d));
    }
    const Vec4f* a = s->GetCollisionPtr(0, nodes[0]->GetObjectDatas());
    const Vec4f* b = s->GetCollisionPtr(0, nodes[1]->GetObjectDatas());
    // Each instance builds its own patch from its own points, y 1 and y 2. These slots are counted
    // in the datas cache while the shared cache stays empty.
    EXPECT_NE(a, b);
    EXPECT_EQ(a[0].y, 1.0f);
    EXPECT_EQ(b[0].y, 2.0f);
    EXPECT_EQ(se.Cache().GetNbUsed(), 0);
    EXPECT_EQ(se.DatasCache().GetNbUsed(), 2);
    for (int k = 0; k < 2; ++k) {
        const ColLineResult_Z r = Line(s, nodes[size_t(k)], Down(1.0f, 1.0f), INCLUDE_GROUND, 0);
        ASSERT_TRUE(r.m_HasHit);
        EXPECT_NEAR(r.m_Point.y, float(k + 1), 1e-5f);
    }
    // Dropping an instance's caches frees its slots.
    static_cast<SurfaceDatas_Z*>((ObjectDatas_Z*)nodes[0]->GetObjectDatas())->InvalidCache();
    // From 2 to 1: only node 0's slot was freed.
    EXPECT_EQ(se.DatasCache().GetNbUsed(), 1);
}

TEST_F(Surface_ZCollision, SphereQueriesGatherPatchAndEdgeContacts)
{
    SurfaceRVL_ZHdl s = se.Surface("Flat", FourPatches(true));
    Node_ZHdl n = se.Place("FlatNode", s);
    ColSphereResultArray_Z list;
    list.SetSize(0);
    // Resting 0.3 above the middle of patch 0, 0.6 from the wall's plane.
    ASSERT_EQ(s->GetCollisionSphere(n, n->GetObjectDatas(), Sphere_Z(Vec3f(1.1f, 0.3f, 1.6f), 0.5f), list,
                                    INCLUDE_GROUND | SurfHigh(0x4), 0),
              1);
    ASSERT_GT(list.GetSize(), 0);
    f32 nearest = 1e9f;
    for (s32 i = 0; i < list.GetSize(); ++i) {
        EXPECT_EQ(list[i].m_pNode, (Node_Z*)n);
        EXPECT_EQ(list[i].m_CollisionFlag, INCLUDE_GROUND);     // the material's word, no wall
        EXPECT_GE(list[i].m_Distance, 0.3f - 1e-4f);
        nearest = std::min(nearest, list[i].m_Distance);
    }
    // Center 0.3 above y 0 gives 0.3. The wall's plane at z 1 is 0.6 away, beyond the radius of
    // 0.5, so every contact carries the material's word.
    EXPECT_NEAR(nearest, 0.3f, 1e-4f);
    list.SetSize(0);
    // Now the ground is 0.8 below, out of reach, and the wall's plane is 0.3 from the center,
    // within the radius.
    ASSERT_EQ(s->GetCollisionSphere(n, n->GetObjectDatas(), Sphere_Z(Vec3f(1.1f, 0.8f, 1.3f), 0.5f), list,
                                    INCLUDE_GROUND | SurfHigh(0x4), 0),
              1);
    bool wall = false;
    for (s32 i = 0; i < list.GetSize(); ++i) wall |= list[i].m_CollisionFlag == COLFLAG_EDGE_HIT;
    EXPECT_TRUE(wall);
    list.SetSize(0);
    // Excluding high 0x2 | 0x4 removes both patches and edges, so the surface answers 0.
    EXPECT_EQ(s->GetCollisionSphere(n, n->GetObjectDatas(), Sphere_Z(Vec3f(1.1f, 0.8f, 1.3f), 0.5f), list,
                                    INCLUDE_GROUND | SurfHigh(0x4), SurfHigh(0x2 | 0x4)),
              0);
}

TEST_F(Surface_ZCollision, DeepEdgeTreesLoseNoEdge)
{
    // Twenty walls along x at z = 20 - k; the tree is a chain twenty deep whose last
    // element holds the nearest wall.
    SurfaceCollisionRecord rec = FourPatches(false);
    rec.edges.clear();
    rec.clingEdges.clear();
    // Wall k lies at z 20 - k, so wall 19 at z 1 is the first one a segment from z -1 crosses.
    for (int k = 0; k < 20; ++k) AddSurfaceEdge(rec, {0, 0, float(20 - k)}, {4, 0, float(20 - k)});
    rec.tree.clear();
    // Node k has left k + 1 and right k, each sphere covering all walls; only node 19 carries 0x4.
    for (int k = 0; k < 20; ++k) {
        SurfaceTreeRecord t;
        t.sphere = {{2, 0, 10}, 30};
        t.flags = 0x2 | (k == 19 ? 0x4 : 0);
        t.left = int16_t(k + 1);
        t.right = int16_t(k);
        rec.tree.push_back(t);
    }
    FitSurfaceBound(rec);
    SurfaceRVL_ZHdl s = se.Surface("Walls", rec);
    Node_ZHdl n = se.Place("WallsNode", s);
    const ColLineResult_Z r =
        Line(s, n, Segment_Z(Vec3f(2.0f, 1.0f, -1.0f), Vec3f(2.0f, 1.0f, 30.0f)), SurfHigh(0x4), SurfHigh(0x2));
    ASSERT_TRUE(r.m_HasHit);
    EXPECT_EQ(r.m_Element, 19);
    EXPECT_NEAR(r.m_Point.z, 1.0f, 1e-5f);
}

TEST_F(Surface_ZCollision, ClingLinesFindTheEdgeAlsoWhenParallel)
{
    SurfaceRVL_ZHdl s = se.Surface("Flat", FourPatches(true));
    // The node lifts the surface to y 2, so the edge runs from (0,2,1) to (4,2,1).
    Node_ZHdl n = se.Place("FlatNode", s, Vec3f(0.0f, 2.0f, 0.0f));
    Segment_Z segs[2] = {Segment_Z(Vec3f(1.0f, 2.5f, 1.05f), Vec3f(1.0f, 1.5f, 1.05f)),    // across the edge line
                         Segment_Z(Vec3f(0.5f, 2.05f, 1.0f), Vec3f(2.5f, 2.05f, 1.0f))};   // along it, 0.05 above
    ClingLineResult_Z res[2];
    for (ClingLineResult_Z& r : res) {
        r.m_HasHit = 0;
        r.m_pNode = nullptr;
        r.m_pObject = nullptr;
    }
    Sphere_Z around(Vec3f(1.0f, 2.0f, 1.0f), 2.0f);
    ASSERT_EQ(s->GetClingLines(n, n->GetObjectDatas(), segs, around, 2, res), 1);
    ASSERT_TRUE(res[0].m_HasHit);
    // Segment 0 at z 1.05 passes 0.05 from the edge line and meets it at (1,2,1), one quarter
    // along the 4-long edge, hence 0.25.
    EXPECT_NEAR(res[0].m_Distance, 0.05f, 1e-5f);
    ExpectVec(res[0].m_Point, 1.0f, 2.0f, 1.0f);
    EXPECT_NEAR(res[0].m_EdgeParam, 0.25f, 1e-5f);
    ExpectVec(res[0].m_Normal, 0.0f, 0.0f, 1.0f);           // d x up for flag 0
    ASSERT_TRUE(res[1].m_HasHit);
    // The parallel segment still gives finite values: 0.05 above edge 0.
    EXPECT_TRUE(std::isfinite(res[1].m_Distance) && std::isfinite(res[1].m_EdgeParam));
    EXPECT_NEAR(res[1].m_Distance, 0.05f, 1e-5f);
    EXPECT_EQ(res[1].m_pObject, (Object_Z*)s);
    EXPECT_EQ(res[1].m_EdgeIndex, 0u);
}

TEST_F(Surface_ZCollision, EdgeLengthsAndParametersConvert)
{
    SurfaceRVL_ZHdl s = se.Surface("Flat", FourPatches(false));
    Mat4x4 m;
    m.SetIdentity();
    // A translation of 3 in y, in the matrix's last row.
    m.m[3][1] = 3.0f;
    Vec3f pos;
    // Length 1 along the 4-long edge is t = 0.25, at (1,3,1) after the lift.
    EXPECT_NEAR(s->GetEdgePosAndTFromLen(m, 0, 1.0f, pos), 0.25f, 1e-5f);
    ExpectVec(pos, 1.0f, 3.0f, 1.0f);
    // A length past the end is held to t = 1 and the edge's end point.
    EXPECT_EQ(s->GetEdgePosAndTFromLen(m, 0, 9.0f, pos), 1.0f);       // past the end
    ExpectVec(pos, 4.0f, 3.0f, 1.0f);
    // t 0.6 gives length 0.6 · 4 = 2.4.
    EXPECT_NEAR(s->GetEdgeLengthAndPosFromT(m, 0, 0.6f, &pos), 2.4f, 1e-4f);
    ExpectVec(pos, 2.4f, 3.0f, 1.0f);
    EXPECT_NEAR(s->GetEdgeLengthAndPosFromT(m, 0, 1.0f, nullptr), 4.0f, 1e-4f);
    EXPECT_EQ(s->GetEdgeLengthAndPosFromT(m, 7, 0.5f, nullptr), 0.0f);  // no such edge
}

TEST_F(Surface_ZCollision, HiddenInstancesAnswerNothing)
{
    SurfaceRVL_ZHdl s = se.Surface("Flat", FourPatches(true));
    Node_ZHdl n = se.Place("FlatNode", s);
    // The hidden flag sits on the instance's datas, not on the surface.
    n->GetObjectDatas()->EnableFlag(DATAFLAG_HIDDEN);
    EXPECT_FALSE(Line(s, n, Down(1.0f, 1.0f), INCLUDE_GROUND, 0).m_HasHit);
}

TEST_F(Surface_ZCollision, CollisionDataNamingMissingEntriesIsDropped)
{
    SurfaceCollisionRecord rec = FourPatches(false);
    SurfaceRVL_ZHdl s = se.Surface("Flat", rec);
    // Index 5 names an entry this one-edge surface lacks, so the check fails, reports under
    // "Surface : " and empties both the tree and the edge table.
    s->GetTree()[0].m_Left = 5;          // one collision edge only
    EXPECT_FALSE(s->CheckCollisionData());
    EXPECT_TRUE(se.env.Scene().Said("Surface : "));
    EXPECT_EQ(s->GetTree().GetSize(), 0);
    EXPECT_EQ(s->GetEdgeCols().GetSize(), 0);
}

// A mover standing on a patch keeps the patch coordinates of its support point: on a deforming
// node the point is taken again from the patch, elsewhere from the node's matrix.
TEST_F(Surface_ZCollision, AMoverLinkedToAPatchTakesItsPointFromThePatchOnlyOnADeformingNode)
{
    SurfaceRVL_ZHdl s = se.Surface("Flat", FourPatches(false));
    Node_ZHdl n = se.Place("FlatNode", s);
    ObjectMove_ZHdl m = se.env.Keep(se.env.Scene().New<ObjectMove_ZHdl>("ObjectMove", "Mover"));
    ColLineResult_Z hit;
    hit.m_pNode = n;
    hit.m_Point = Vec3f(9.0f, 9.0f, 9.0f);        // not on the patch: shows where the point came from
    hit.m_Element = 0;
    hit.m_U = 0.25f;
    hit.m_V = 0.5f;
    hit.m_CollisionFlag = ColFlagHigh(COLFLAG_HI_PATCH_UV);
    hit.m_pObject = s;
    hit.m_pObjectDatas = n->GetObjectDatas();
    struct Case { bool deforming; Vec3f local; };
    // On the deforming node the point comes from patch 0 at u 0.25, v 0.5, which is (0.5,0,1). On
    // the rigid one it equals the hit point (9,9,9).
    for (const Case c : {Case{true, Vec3f(0.5f, 0.0f, 1.0f)}, Case{false, Vec3f(9.0f, 9.0f, 9.0f)}}) {
        SCOPED_TRACE(c.deforming ? "deforming node" : "rigid node");
        // Only NODE_SURFACE_LINK changes between the cases.
        n->SetFlags(c.deforming ? (n->GetFlags() | NODE_SURFACE_LINK) : (n->GetFlags() & ~u32(NODE_SURFACE_LINK)));
        m->InitLinkCollisionNode(hit, Vec3f(0.0f, 0.0f, 1.0f), 0);
        Vec3f contact, local, offset;
        EXPECT_EQ(m->GetLinkCollisionNode(contact, local, offset, 0), (Node_Z*)n);
        ExpectVec(local, c.local.x, c.local.y, c.local.z);
        // The contact is the hit point in both cases.
        ExpectVec(contact, 9.0f, 9.0f, 9.0f);
    }
}

// A segment hit's patch coordinates name the hit point itself on the tessellated patch, so a
// support standing still on a deforming patch is not pulled anywhere.
TEST_F(Surface_ZCollision, ASegmentHitsPatchCoordinatesGiveBackItsPoint)
{
    se.Material("Moving", 0x80000002u);       // sign bit: the hit carries the patch-coordinate bit
    SurfaceRVL_ZHdl s = se.Surface("Flat", FourPatches(false, "Moving"));
    Node_ZHdl n = se.Place("FlatNode", s, Vec3f(10.0f, 1.0f, 0.0f));
    n->SetFlags(n->GetFlags() | NODE_SURFACE_LINK);
    ObjectMove_ZHdl m = se.env.Keep(se.env.Scene().New<ObjectMove_ZHdl>("ObjectMove", "Mover"));
    struct Case { const char* what; f32 x, z; };
    const Case cases[] = {
        {"first triangle of a quad", 10.1f, 0.2f},
        {"second triangle of a quad", 10.45f, 0.4f},
        {"on a quad's diagonal", 10.25f, 0.25f},
        {"on a grid line", 11.0f, 0.3f},
        {"near a patch's far corner", 11.99f, 1.99f},
        {"another patch", 13.3f, 2.7f},
    };
    // Quads are 0.5 wide, so after the node's x 10 the cases fall in each triangle of a quad, on
    // its diagonal, on a grid line, near a patch corner and on patch 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SurfHigh(0x10000) matches through the sign-extended high word this plain surface gives.
        ColLineResult_Z r = Line(s, n, Down(c.x, c.z), SurfHigh(0x10000), 0);
        ASSERT_TRUE(r.m_HasHit);
        ASSERT_TRUE(r.m_CollisionFlag & SurfHigh(COLFLAG_HI_PATCH_UV));
        ExpectVec(r.m_Point, c.x, 1.0f, c.z);
        // Patch id and u, v mapped back through the world matrix must give the hit point within
        // 1e-4.
        const Vec3f back = s->GetLocalCoordFromPatchIdAndUV(n->GetObjectDatas(), u32(r.m_Element), Vec2f(r.m_U, r.m_V));
        ExpectVec(*n->GetWorldMatrix() * back, c.x, 1.0f, c.z, 1e-4f);
        // The patch has not moved: the support carries the mover nowhere.
        m->InitLinkCollisionNode(r, Vec3f(0.0f, 0.0f, 1.0f), 0);
        Vec3f front(0.0f, 0.0f, 1.0f), aim = r.m_Point + front;
        // Nothing moved since InitLinkCollisionNode, so the displacement is zero.
        ExpectVec(m->GetCollisionNodeDepl(r.m_Point, front, aim, 0), 0.0f, 0.0f, 0.0f, 1e-4f);
    }
}
