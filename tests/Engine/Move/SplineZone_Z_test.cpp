/*
 * Tests for the spline-zone geometry. Each test builds a SplineZoneRecord with OneZone over a
 * small outline and lays a one-cell grid over it with OneCell. LoadZone then writes the record as
 * a payload and loads it back, and the test queries GetZone or the loaded accessors. GetZone
 * answers 1 and writes a zone index when a zone listed in the point's cell holds the point;
 * otherwise it answers 0 and leaves the index as it was. Each test owns its own SceneTestEnv,
 * whose Said checks the messages a failed load leaves.
 */
#include "Support/PathTestEnv.h"
#include "Move/SplineZone_Z.h"

namespace {

// Corners of an axis-aligned rectangle in the y = 0 plane, listed in order around its outline so
// that neighbouring corners share a border.
std::vector<SceneVec3> Square(float x0, float z0, float x1, float z1)
{
    return {{x0, 0.0f, z0}, {x1, 0.0f, z0}, {x1, 0.0f, z1}, {x0, 0.0f, z1}};
}

// One grid cell over [originX, originX + width] x [originZ, originZ + width] listing zones.
void OneCell(SplineZoneRecord& z, float originX, float originZ, float width, std::vector<uint16_t> zones)
{
    z.originX = originX;
    z.originZ = originZ;
    // The grid keeps reciprocal extents. With origin -1 and width 6 the reciprocal is 1/6, so the
    // single cell spans -1 to 5 on both axes, and the 0 to 4 squares used below lie well inside
    // it.
    z.invExtentX = z.invExtentZ = 1.0f / width;
    z.columns = z.rows = 1;
    z.cells = {std::move(zones)};
}

SplineZone_ZHdl LoadZone(SceneTestEnv& env, const SplineZoneRecord& rec, bool* failed = nullptr)
{
    // The zone record follows a spline-zone path head under the name "Z". When failed is given,
    // the load reports through it whether the record was refused.
    PayloadWriter w;
    WriteSplineZone(w, "Z", PathHead(KIND_SPLINEZONE), rec);
    return LoadPath<SplineZone_ZHdl>(env, "SplineZone", "Z", w, failed);
}

} // namespace

TEST(SplineZone_Z, StackedZonesPickTheNearestAbove)
{
    SceneTestEnv env;
    const struct {
        float first, second;    // heights of the two zones, the point at y = 0
        // Both zones share one outline and differ only in height, with the point at y = 0. When
        // either zone lies above the point, the answer is the lowest zone above it: 2 beats 5, and
        // 3 beats -1. When both lie below, the answer is zone 0 in either order, even where zone 1
        // (-1 against -4) is nearer.
        long zone;
    } cases[] = {{2.0f, 5.0f, 0}, {5.0f, 2.0f, 1}, {-1.0f, 3.0f, 1}, {3.0f, -1.0f, 0}, {-1.0f, -4.0f, 0}, {-4.0f, -1.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.second);
        SplineZoneRecord rec = OneZone(Square(0.0f, 0.0f, 4.0f, 4.0f), c.first);
        // The second zone copies the first one's borders, so only the height set on the next line
        // tells the two apart.
        rec.zones.push_back(rec.zones[0]);
        rec.zones[1].height = c.second;
        // The cell lists both zones, so GetZone has to choose between them.
        OneCell(rec, -1.0f, -1.0f, 6.0f, {0, 1});
        SplineZone_ZHdl z = LoadZone(env, rec);
        // -7 is never a valid zone, so the check below proves GetZone wrote the index.
        long zone = -7;
        EXPECT_EQ(z->GetZone(Vec3f(2.0f, 0.0f, 2.0f), zone), 1u);
        EXPECT_EQ(zone, c.zone);
    }
}

TEST(SplineZone_Z, PointsOutsideTheGridOrTheZones)
{
    SceneTestEnv env;
    SplineZoneRecord rec = OneZone(Square(0.0f, 0.0f, 4.0f, 4.0f), 0.0f);
    OneCell(rec, -1.0f, -1.0f, 6.0f, {0});
    SplineZone_ZHdl z = LoadZone(env, rec);
    EXPECT_EQ(z->GetGeometryType(), OBJECT_SPLINEZONE);
    // The cases include a point a whole 65,536 cells left of the origin, which must still come out
    // outside the grid. A point on the square's lower border z = 0 counts as outside, while one on
    // its upper border z = 4 counts as inside. The edge cases therefore pin which side of a border
    // owns the boundary.
    const struct {
        const char* name;
        Vec3f p;
        u32 inside;
    } cases[] = {
        {"inside", Vec3f(1.0f, 0.0f, 1.0f), 1},
        {"left of the origin", Vec3f(-1.5f, 0.0f, 2.0f), 0},
        {"65,536 cells left of the origin", Vec3f(-393216.5f, 0.0f, 2.0f), 0},
        {"beyond the far edge", Vec3f(2.0f, 0.0f, 5.5f), 0},
        {"in the grid, outside the zone", Vec3f(4.5f, 0.0f, 2.0f), 0},
        {"on the lower horizontal border", Vec3f(2.0f, 0.0f, 0.0f), 0},
        {"on the upper horizontal border", Vec3f(2.0f, 0.0f, 4.0f), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        long zone = -7;
        EXPECT_EQ(z->GetZone(c.p, zone), c.inside);
        EXPECT_EQ(zone, c.inside ? 0 : -7);   // untouched when nothing holds the point
    }
}

TEST(SplineZone_Z, AVertexAtThePointsDepthCountsTheEdgeItTops)
{
    SceneTestEnv env;
    // A diamond; the point's z equals the z of its left and right corners.
    SplineZoneRecord rec = OneZone({{2, 0, 0}, {4, 0, 2}, {2, 0, 4}, {0, 0, 2}}, 0.0f);
    OneCell(rec, -1.0f, -1.0f, 6.0f, {0});
    SplineZone_ZHdl z = LoadZone(env, rec);
    long zone = -1;
    // Both points share the depth z = 2 of the diamond's left and right corners, so the line
    // through them passes exactly through a vertex. Both come out inside, and 4.5 beyond the right
    // corner comes out outside, so the vertex is not counted twice.
    EXPECT_EQ(z->GetZone(Vec3f(3.0f, 0.0f, 2.0f), zone), 1u);
    EXPECT_EQ(z->GetZone(Vec3f(1.0f, 0.0f, 2.0f), zone), 1u);
    EXPECT_EQ(z->GetZone(Vec3f(4.5f, 0.0f, 2.0f), zone), 0u);
}

TEST(SplineZone_Z, BordersPastTheSixteenthAreWalkedEndToStart)
{
    SceneTestEnv env;
    // Seventeen corners around a circle; the closing segment is stored from corner 0 to
    // corner 16, so walked end to start it closes the outline.
    std::vector<SceneVec3> corners;
    for (int k = 0; k < 17; ++k) {
        const float a = float(k) * 6.2831853f / 17.0f;
        corners.push_back({5.0f + 4.0f * std::cos(a), 0.0f, 5.0f + 4.0f * std::sin(a)});
    }
    SplineZoneRecord rec = OneZone(corners, 0.0f);
    ASSERT_EQ(rec.zones[0].border.size(), 17u);
    EXPECT_EQ(rec.zones[0].orientation, 0xFFFF);
    // Reversing a cubic segment needs both its end indices and its handle indices swapped. The
    // curve stays the same; only its stored direction changes.
    std::swap(rec.spline.segments[16].start, rec.spline.segments[16].end);
    std::swap(rec.spline.segments[16].outHandle, rec.spline.segments[16].inHandle);
    // Origin 0 and width 10 cover the whole circle, which is centred at (5, 5) with radius 4.
    OneCell(rec, 0.0f, 0.0f, 10.0f, {0});
    SplineZone_ZHdl z = LoadZone(env, rec);
    long zone = -1;
    EXPECT_EQ(z->GetZone(Vec3f(5.0f, 0.0f, 5.0f), zone), 1u);
    // Right of the closing edge: its ray crosses that edge too, so it is outside.
    EXPECT_EQ(z->GetZone(Vec3f(9.5f, 0.0f, 4.3f), zone), 0u);
}

TEST(SplineZone_Z, ReadsItsZonesAndGridAsStored)
{
    SceneTestEnv env;
    SplineZoneRecord rec = OneZone(Square(0.0f, 0.0f, 4.0f, 4.0f), 1.5f);
    rec.zones[0].second = {7, 8, 9};
    rec.zones[0].kept = 0xBEEF;
    rec.secondX = 3.0f;
    rec.secondZ = -3.0f;
    rec.originX = -2.0f;
    rec.originZ = -4.0f;
    rec.invExtentX = 0.125f;
    rec.invExtentZ = 0.25f;
    rec.columns = 2;
    rec.rows = 3;
    // Two columns by three rows make six cells. Cell 2 names zone 0 twice, and the loaded cell
    // keeps both entries.
    rec.cells = {{0}, {}, {0, 0}, {}, {}, {0}};
    SplineZone_ZHdl z = LoadZone(env, rec);
    ASSERT_EQ(z->GetNbZones(), 1);
    const SplineZone& zone = z->GetZoneRecord(0);
    EXPECT_EQ(zone.m_Border.GetSize(), 4);
    ASSERT_EQ(zone.m_Second.GetSize(), 3);
    EXPECT_EQ(zone.m_Second[2], 9);
    EXPECT_EQ(zone.m_Orientation, 0xF);
    EXPECT_EQ(zone.m_Kept, 0xBEEF);
    EXPECT_EQ(zone.m_Height, 1.5f);
    EXPECT_EQ(z->GetGridSecond().x, 3.0f);
    // The grid's z extent is read back as the y of a two-component value, here invExtentZ = 0.25.
    EXPECT_EQ(z->GetGridInvExtent().y, 0.25f);
    EXPECT_EQ(z->GetNbColumns(), 2);
    EXPECT_EQ(z->GetNbRows(), 3);
    EXPECT_EQ(z->GetCell(2).GetSize(), 2);
    EXPECT_EQ(z->GetCell(5).GetSize(), 1);
}

TEST(SplineZone_Z, ABadRecordFailsToLoadWithAMessage)
{
    const struct {
        const char* name;
        void (*spoil)(SplineZoneRecord&);
        const char* said;
    } cases[] = {
        {"border naming a missing segment", [](SplineZoneRecord& r) { r.zones[0].border[2] = 4; }, "names segment 4"},
        {"cell naming a missing zone", [](SplineZoneRecord& r) { r.cells[0] = {0, 1}; }, "names zone 1"},
        {"negative grid", [](SplineZoneRecord& r) { r.columns = -1; }, "grid of -1"},
        {"more cells than the record holds",
         [](SplineZoneRecord& r) {
             // A million cells need far more cell data than the record carries.
             r.columns = 1000;
             r.rows = 1000;
         },
         "exceeds the record"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneTestEnv env;
        SplineZoneRecord rec = OneZone(Square(0.0f, 0.0f, 4.0f, 4.0f), 0.0f);
        OneCell(rec, -1.0f, -1.0f, 6.0f, {0});
        c.spoil(rec);
        bool failed = false;
        SplineZone_ZHdl z = LoadZone(env, rec, &failed);
        EXPECT_TRUE(failed);
        EXPECT_TRUE(env.Said(c.said));
        EXPECT_EQ(z->GetNbZones(), 0);
        long zone = -1;
        EXPECT_EQ(z->GetZone(Vec3f(2.0f, 0.0f, 2.0f), zone), 0u);
    }
    // A bare spline followed by a zone count of one million, with nothing after it, so the count
    // alone must trip the size check.
    SceneTestEnv env;   // a zone count beyond the record
    PayloadWriter w;
    WriteSpline(w, "Z", PathHead(KIND_SPLINEZONE), SplineRecord());
    w.U32(1000000);
    bool failed = false;
    LoadPath<SplineZone_ZHdl>(env, "SplineZone", "Z", w, &failed);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(env.Said("zone count 1000000 exceeds the record"));
}
