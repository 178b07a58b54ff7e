// Camera zones: the reader and the data kit's writer, the lookup, the blend and the fixed
// layout, the triggers, and the world's lookup over its zones.
#include "Support/PathTestEnv.h"
#include "SceneWriters.h"
#include "Agents/CameraZone_Z.h"
#include "Render/World_Z.h"
#include <gtest/gtest.h>
#include <cmath>

// This suite's own names, apart from the suites compiled with it in one unit.
namespace CameraZoneZSuite {

namespace {

constexpr float kEps = 1e-4f;
constexpr float kFovAdd = 0.0872665f;

// Three zones side by side along x, each 4 x 4: A over x in [0, 4], B over [4, 8], C over
// [8, 12], z in [0, 4]; points 8 and 9 are fix or focus points. Segments (PolygonZones):
// 0 (0,0,0)->(4,0,0), 1 (4,0,0)->(4,0,4), 2 (4,0,4)->(0,0,4), 3 (0,0,4)->(0,0,0), ...
const std::vector<SceneVec3> kStrip = {{0, 0, 0},  {4, 0, 0}, {8, 0, 0}, {12, 0, 0}, {0, 0, 4},
                                       {4, 0, 4},  {8, 0, 4}, {12, 0, 4}, {2, 5, 10}, {6, 3, -6}};

CameraZoneCamRecord Edge(uint16_t segment, float distance, float height, float yaw = 0.0f, uint16_t flags = 0,
                         uint16_t point = 8)
{
    CameraZoneCamRecord r;
    r.edgeSpline = segment;
    r.distance = distance;
    r.height = height;
    r.yaw = yaw;
    r.flags = flags;
    r.point = point;
    r.fov = 0.5f;
    r.farClip = 100.0f;
    r.nearClip = 0.5f;
    return r;
}

CameraZoneFileRecord Strip(std::vector<CameraZoneCamRecord> records, std::vector<std::vector<uint16_t>> lists)
{
    CameraZoneFileRecord z;
    z.zone = PolygonZones(kStrip, {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}}, 10.0f);
    z.records = std::move(records);
    z.lists = std::move(lists);
    return z;
}

CameraZone_ZHdl LoadCameraZone(SceneTestEnv& env, const CameraZoneFileRecord& rec, const char* name = "CZ",
                               bool* failed = nullptr)
{
    PayloadWriter w;
    WriteCameraZone(w, name, PathHead(KIND_CAMERAZONE), rec);
    return LoadPath<CameraZone_ZHdl>(env, "CameraZone", name, w, failed);
}

// The records of zone A, looked up at p, blended with the look point p.
bool Blend(CameraZone_Z* z, const Vec3f& lookupAt, const Vec3f& p, CameraZoneInterpolData_Z& out)
{
    CameraZoneData_Z data;
    if (!z->GetCameraZoneData(lookupAt, data)) return false;
    return z->GetCameraZoneInterpol(p, p, data, out);
}

} // namespace

TEST(CameraZone_Z, TheDataKitsRecordsReadBack)
{
    SceneTestEnv env;
    CameraZoneCamRecord r = Edge(2, 3.0f, 1.5f, 0.25f, 0x8006, 9);
    r.fog = 0.75f;
    r.spare = 7.0f;
    r.fogColor = {0.1f, 0.2f, 0.3f, 0.4f};
    r.reserved = 0x1234;
    CameraZone_ZHdl z = LoadCameraZone(env, Strip({r, Edge(0, 1.0f, 1.0f)}, {{0, 1}, {1}, {}}));
    ASSERT_TRUE(z.IsValid());
    EXPECT_EQ(z->GetGeometryType(), OBJECT_CAMERAZONE);
    EXPECT_EQ(z->GetNbZones(), 3);
    ASSERT_EQ(z->GetNbRecords(), 2);
    const CameraZoneRecord_Z& a = z->GetRecord(0);
    EXPECT_EQ(a.m_Yaw, 0.25f);
    EXPECT_EQ(a.m_Fov, 0.5f);
    EXPECT_EQ(a.m_Height, 1.5f);
    EXPECT_EQ(a.m_Distance, 3.0f);
    EXPECT_EQ(a.m_Fog, 0.75f);
    EXPECT_EQ(a.m_FarClip, 100.0f);
    EXPECT_EQ(a.m_NearClip, 0.5f);
    EXPECT_EQ(a.m_Spare, 7.0f);
    EXPECT_EQ(a.m_FogColor.b, 0.3f);
    EXPECT_EQ(a.m_FogColor.a, 0.4f);
    EXPECT_EQ(a.m_Flags, 0x8006);
    EXPECT_EQ(a.m_EdgeSpline, 2);
    EXPECT_EQ(a.m_Point, 9);
    EXPECT_EQ(a.m_Reserved, 0x1234);
    // Segment 2 runs from (4, 0, 4) to (0, 0, 4): measured by the kit.
    EXPECT_FLOAT_EQ(a.m_EdgeLength, 4.0f);
    EXPECT_EQ(a.m_EdgeDir, Vec3f(-1.0f, 0.0f, 0.0f));
    ASSERT_EQ(z->GetNbZoneLists(), 3);
    EXPECT_EQ(z->GetZoneList(0).GetSize(), 2);
    EXPECT_EQ(z->GetZoneList(0)[1], 1);
    EXPECT_EQ(z->GetZoneList(2).GetSize(), 0);
}

// NOTE: the reader refuses records and lists naming nothing (the original took them as read).
TEST(CameraZone_Z, ABadFileIsRefusedWithAMessage)
{
    const struct {
        const char* name;
        CameraZoneFileRecord rec;
        const char* said;
    } cases[] = {
        {"edge segment", Strip({Edge(99, 1, 1)}, {{0}, {}, {}}), "record 0 names segment 99"},
        {"point", Strip({Edge(0, 1, 1, 0, 0, 10)}, {{0}, {}, {}}), "record 0 names point 10"},
        {"fewer lists than zones", Strip({Edge(0, 1, 1)}, {{0}, {}}), "2 record lists for 3 zones"},
        {"more lists than zones", Strip({Edge(0, 1, 1)}, {{0}, {}, {}, {}}), "4 record lists for 3 zones"},
        {"record index", Strip({Edge(0, 1, 1)}, {{0}, {1}, {}}), "zone 1 names record 1 of 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneTestEnv env;
        bool failed = false;
        CameraZone_ZHdl z = LoadCameraZone(env, c.rec, "CZ", &failed);
        EXPECT_TRUE(failed);
        EXPECT_TRUE(env.Said(c.said)) << env.console.Text();
        EXPECT_EQ(z->GetNbRecords(), 0);
        EXPECT_EQ(z->GetNbZoneLists(), 0);
        CameraZoneData_Z data;
        EXPECT_FALSE(z->GetCameraZoneData(Vec3f(2.0f, 0.0f, 2.0f), data));
    }
    // A record count beyond what the record holds.
    SceneTestEnv env;
    PayloadWriter w;
    WriteCameraZone(w, "CZ", PathHead(KIND_CAMERAZONE), Strip({Edge(0, 1, 1)}, {{0}, {}, {}}));
    std::vector<uint8_t> bytes = w.Data();
    bytes.resize(bytes.size() - 20);
    PayloadWriter cut;
    cut.Bytes(bytes.data(), bytes.size());
    bool failed = false;
    CameraZone_ZHdl z = LoadPath<CameraZone_ZHdl>(env, "CameraZone", "CZ", cut, &failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(z->GetNbRecords(), 0);
}

TEST(CameraZone_Z, LookupTakesAtMostFourRecords)
{
    SceneTestEnv env;
    std::vector<CameraZoneCamRecord> records(5, Edge(0, 1, 1));
    CameraZone_ZHdl z = LoadCameraZone(env, Strip(records, {{0, 1, 2, 3}, {}, {0, 1, 2, 3, 4}}));
    CameraZoneData_Z data;
    ASSERT_TRUE(z->GetCameraZoneData(Vec3f(2.0f, 0.0f, 2.0f), data));
    EXPECT_EQ(data.m_Zone, 0);
    EXPECT_EQ(data.m_Count, 4);
    EXPECT_EQ(data.m_Indices[3], 3);
    EXPECT_EQ(data.m_CameraZone.GetPtr(), z.GetPtr());

    // Five records: no data. No zone there: none either.
    CameraZoneData_Z five;
    EXPECT_FALSE(z->GetCameraZoneData(Vec3f(10.0f, 0.0f, 2.0f), five));
    CameraZoneData_Z outside;
    EXPECT_FALSE(z->GetCameraZoneData(Vec3f(20.0f, 0.0f, 2.0f), outside));

    // No record: the lookup succeeds, the blend gives no placement.
    CameraZoneData_Z none;
    ASSERT_TRUE(z->GetCameraZoneData(Vec3f(6.0f, 0.0f, 2.0f), none));
    EXPECT_EQ(none.m_Count, 0);
    CameraZoneInterpolData_Z out;
    EXPECT_FALSE(z->GetCameraZoneInterpol(Vec3f(6.0f, 0.0f, 2.0f), Vec3f(6.0f, 0.0f, 2.0f), none, out));
}

// The weights show in the blended distance R: records of distances 2, 6 and 10 in edge mode,
// all turned to +z (segment 0 with yaw 0, segment 2 with yaw pi, segment 1 with yaw pi/2), so
// the camera stands at p + (0, 0, R) and H above the look point.
TEST(CameraZone_Z, BlendWeights)
{
    SceneTestEnv env;
    const float pi = 3.14159265f;
    CameraZone_ZHdl z = LoadCameraZone(
        env, Strip({Edge(0, 2.0f, 1.0f), Edge(2, 6.0f, 3.0f, pi), Edge(1, 10.0f, 5.0f, pi / 2.0f), Edge(0, 6.0f, 3.0f)},
                   {{0, 1}, {0}, {0, 1, 2}}));
    const float d10 = std::sqrt(10.0f), d18 = std::sqrt(18.0f);
    const struct {
        const char* name;
        Vec3f lookupAt, p;
        float R;
    } cases[] = {
        {"two at equal distances weigh 0.5 each", Vec3f(2, 0, 2), Vec3f(2, 0, 2), 4.0f},
        {"two: the nearer weighs more", Vec3f(2, 0, 2), Vec3f(2, 0, 1), 0.75f * 2.0f + 0.25f * 6.0f},
        {"one weighs 1 whatever its distance", Vec3f(6, 0, 2), Vec3f(6, 0, 3), 2.0f},
        // Beyond the end of segment 0 its distance is to (4, 0, 0); before the start of
        // segment 2, to (4, 0, 4).
        {"past an edge's ends", Vec3f(2, 0, 2), Vec3f(7, 0, 1), (d18 * 2.0f + d10 * 6.0f) / (d10 + d18)},
        {"three: inverse distances", Vec3f(10, 0, 2), Vec3f(2, 0, 1), (2.0f * 6.0f + 6.0f * 2.0f + 10.0f * 3.0f) / 11.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CameraZoneInterpolData_Z out;
        ASSERT_TRUE(Blend(z, c.lookupAt, c.p, out));
        EXPECT_EQ(out.m_Flag, 1);
        EXPECT_NEAR(out.m_Distance, c.R, kEps);
        EXPECT_NEAR(out.m_Height, c.R / 2.0f, kEps);       // heights are half the distances
        EXPECT_NEAR(out.m_Fov, 0.5f + kFovAdd, kEps);
        EXPECT_NEAR(out.m_FarClip, 100.0f, kEps);
        EXPECT_NEAR(out.m_FogColor.a, 1.0f, kEps);          // (0, 0, 0, 1) plus the zero colours
        EXPECT_EQ(out.m_Target, c.p);
        EXPECT_NEAR(out.m_Position.x, c.p.x, kEps);
        EXPECT_NEAR(out.m_Position.z, c.p.z + c.R, kEps);
        EXPECT_NEAR(out.m_Position.y, c.p.y + c.R / 2.0f, kEps);
    }
}

// NOTE: a position on an edge takes that record's whole weight (shared among several): the
// plain formulas divide by zero there. Directions that cancel give no placement.
TEST(CameraZone_Z, APositionOnAnEdgeTakesItsWholeWeight)
{
    SceneTestEnv env;
    const float pi = 3.14159265f;
    CameraZone_ZHdl z = LoadCameraZone(
        env, Strip({Edge(0, 2.0f, 1.0f), Edge(2, 6.0f, 3.0f, pi), Edge(1, 10.0f, 5.0f, pi / 2.0f), Edge(0, 6.0f, 3.0f),
                    Edge(2, 6.0f, 3.0f)},
                   {{0, 3}, {1, 4}, {0, 1, 2}}));
    const struct {
        const char* name;
        Vec3f lookupAt, p;
        float R;
    } cases[] = {
        {"three, on the first edge", Vec3f(10, 0, 2), Vec3f(2, 0, 0), 2.0f},
        {"three, on the corner of two edges", Vec3f(10, 0, 2), Vec3f(4, 0, 0), 6.0f},   // (2 + 10) / 2
        {"two, both on their edge", Vec3f(2, 0, 2), Vec3f(2, 0, 0), 4.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CameraZoneInterpolData_Z out;
        ASSERT_TRUE(Blend(z, c.lookupAt, c.p, out));
        EXPECT_NEAR(out.m_Distance, c.R, kEps);
        EXPECT_TRUE(std::isfinite(out.m_Position.x) && std::isfinite(out.m_Position.z));
        EXPECT_NEAR(out.m_Position.z, c.p.z + c.R, kEps);
    }
    // Segment 2 with yaw 0 turns to -z, against segment 2 with yaw pi at equal weights: no
    // direction.
    CameraZoneInterpolData_Z out;
    EXPECT_FALSE(Blend(z, Vec3f(6, 0, 2), Vec3f(2, 0, 2), out));
}

TEST(CameraZone_Z, FixAndFocusModes)
{
    SceneTestEnv env;
    const float r2 = std::sqrt(2.0f);
    CameraZone_ZHdl z = LoadCameraZone(env, Strip({Edge(0, 2.0f, 1.0f, 0, 0x4004, 8), Edge(2, 6.0f, 3.0f, 0, 0x4004, 9),
                                                   Edge(0, 2.0f, 1.0f, 0, 0x0002, 8), Edge(0, 2.0f, 1.0f, 0, 0x4006, 8),
                                                   Edge(1, 2.0f, 1.0f)},
                                                  {{0, 1}, {2}, {3, 4}}));
    const Vec3f p(2, 0, 2);
    // Fix records with their triggers raised still stand the camera on the weighted fix points.
    CameraZoneInterpolData_Z out;
    ASSERT_TRUE(Blend(z, Vec3f(2, 0, 2), p, out));
    EXPECT_NEAR(out.m_Position.x, 4.0f, kEps);   // ((2, 5, 10) + (6, 3, -6)) / 2
    EXPECT_NEAR(out.m_Position.y, 4.0f, kEps);
    EXPECT_NEAR(out.m_Position.z, 2.0f, kEps);

    // Focus: on the far side of the followed position from the focus point (2, 5, 10), at the
    // record's distance and height.
    ASSERT_TRUE(Blend(z, Vec3f(6, 0, 2), p, out));
    EXPECT_NEAR(out.m_Position.x, 2.0f, kEps);
    EXPECT_NEAR(out.m_Position.z, 0.0f, kEps);
    EXPECT_NEAR(out.m_Position.y, 1.0f, kEps);

    // A fix record with its fix trigger raised takes the focus mode beside an edge record
    // turned to -x: half (0, 0, -1) and half (-1, 0, 0), distance 2, height 1.
    ASSERT_TRUE(Blend(z, Vec3f(10, 0, 2), p, out));
    EXPECT_NEAR(out.m_Position.x, 2.0f - r2, kEps);
    EXPECT_NEAR(out.m_Position.z, 2.0f - r2, kEps);
    EXPECT_NEAR(out.m_Position.y, 1.0f, kEps);
    // Reset clears the trigger: fix mode, towards the fix point, its distance 8 and height 5.
    z->Reset();
    ASSERT_TRUE(Blend(z, Vec3f(10, 0, 2), p, out));
    EXPECT_NEAR(out.m_Distance, 5.0f, kEps);
    EXPECT_NEAR(out.m_Height, 3.0f, kEps);
    EXPECT_NEAR(out.m_Position.x, 2.0f - 5.0f / r2, kEps);
    EXPECT_NEAR(out.m_Position.z, 2.0f + 5.0f / r2, kEps);
    EXPECT_NEAR(out.m_Position.y, 3.0f, kEps);
}

TEST(CameraZone_Z, TriggersAndReset)
{
    SceneTestEnv env;
    CameraZone_ZHdl z = LoadCameraZone(env, Strip({Edge(0, 1, 1, 0, 0xC006), Edge(0, 1, 1, 0, 0x3FFF)}, {{0, 1}, {}, {}}));
    EXPECT_EQ(z->GetTriggerFlag(0), 0xC006);
    z->Reset();
    EXPECT_EQ(z->GetTriggerFlag(0), 0x0006);
    EXPECT_EQ(z->GetTriggerFlag(1), 0x3FFF);
    z->EnableTriggerFlag(1, CAMZONE_FLAG_FOCUS_TRIGGER);
    EXPECT_EQ(z->GetTriggerFlag(1), 0xBFFF);
    z->EnableTriggerFlag(5, CAMZONE_FLAG_FIX_TRIGGER);   // no such record: nothing
    EXPECT_EQ(z->GetTriggerFlag(5), 0);
    z->Reset();
    EXPECT_EQ(z->GetTriggerFlag(1), 0x3FFF);
    // The lookup copies the master records as they stand.
    z->EnableTriggerFlag(0, CAMZONE_FLAG_FIX_TRIGGER);
    CameraZoneData_Z data;
    ASSERT_TRUE(z->GetCameraZoneData(Vec3f(2, 0, 2), data));
    EXPECT_EQ(data.m_Records[0].m_Flags, 0x4006);
}

// Two zones, one of them a triangle (0, 0, 0), (4, 0, 0), (0, 0, 4): the camera stands on the
// corner opposite record 0's edge and looks at its point.
TEST(CameraZone_Z, FixedLayoutOfTwoZones)
{
    SceneTestEnv env;
    CameraZoneFileRecord rec;
    rec.zone = PolygonZones({{0, 0, 0}, {4, 0, 0}, {0, 0, 4}, {8, 0, 0}, {8, 0, 4}, {4, 0, 4}, {1, 1, 1}},
                            {{1, 3, 4, 5}, {0, 1, 2}}, 10.0f);
    // Segments: 0..3 the square, 4 (0)->(1), 5 (1)->(2), 6 (2)->(0).
    const struct {
        const char* name;
        uint16_t edge;
        Vec3f corner;
    } cases[] = {
        {"edge 0-1", 4, Vec3f(0, 0, 4)},
        {"edge 1-2", 5, Vec3f(0, 0, 0)},
        {"edge 2-0", 6, Vec3f(4, 0, 0)},
        {"an edge of the square: the triangle's spline 1", 0, Vec3f(0, 0, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CameraZoneCamRecord r = Edge(c.edge, 9.0f, 9.0f, 0, 0, 6);
        rec.records = {r, Edge(6, 1, 1, 0, 0, 6)};
        rec.lists = {{0, 1}, {0}};
        CameraZone_ZHdl z = LoadCameraZone(env, rec, c.name);
        CameraZoneInterpolData_Z out;
        out.m_Flag = 7;
        ASSERT_TRUE(Blend(z, Vec3f(6, 0, 2), Vec3f(6, 0, 2), out));
        EXPECT_EQ(out.m_Flag, 0);
        EXPECT_EQ(out.m_Position, c.corner);
        EXPECT_EQ(out.m_Target, Vec3f(1, 1, 1));
        EXPECT_NEAR(out.m_Fov, 0.5f + kFovAdd, kEps);
        EXPECT_NEAR(out.m_Height, -1.0f, kEps);
        EXPECT_NEAR(out.m_Distance, (c.corner - Vec3f(1, 1, 1)).GetNorm(), kEps);
    }
    // Two zones without a triangle: no placement.
    rec.zone = PolygonZones(kStrip, {{0, 1, 5, 4}, {1, 2, 6, 5}}, 10.0f);
    rec.records = {Edge(0, 1, 1)};
    rec.lists = {{0}, {0}};
    CameraZone_ZHdl z = LoadCameraZone(env, rec, "squares");
    CameraZoneInterpolData_Z out;
    EXPECT_FALSE(Blend(z, Vec3f(2, 0, 2), Vec3f(2, 0, 2), out));
}

TEST(World_Z, GetCameraZoneTriesTheLastZoneFirst)
{
    SceneTestEnv env;
    CameraZone_ZHdl first = LoadCameraZone(env, Strip({Edge(0, 1, 1)}, {{0}, {0}, {}}), "First");
    CameraZone_ZHdl last = LoadCameraZone(env, Strip({Edge(0, 1, 1)}, {{0}, {}, {0, 0, 0, 0, 0}}), "Last");
    WorldRecord rec;
    rec.displayGrid = rec.omniGrid = rec.collisionGrid = GridBuilder(-8.0f, -8.0f, 16.0f, 16.0f, 4, 4).Record();
    rec.cameraZones = {"First", "Last"};
    PayloadWriter w;
    WriteWorld(w, "W", rec);
    World_ZHdl world = LoadPath<World_ZHdl>(env, "World", "W", w);
    world->EndLoad();
    ASSERT_EQ(world->GetNbCameraZones(), 2);
    const struct {
        const char* name;
        Vec3f p;
        long id;
        CameraZone_Z* found;
    } cases[] = {
        {"both hold it: the last", Vec3f(2, 0, 2), -1, last},
        {"only zone 0 asked", Vec3f(2, 0, 2), 0, first},
        {"the last has five records there: the first", Vec3f(10, 0, 2), -1, first},
        {"the last is empty there, the first has data", Vec3f(6, 0, 2), -1, last},
        {"only zone 1 asked", Vec3f(6, 0, 2), 1, last},
        {"no such zone", Vec3f(2, 0, 2), 2, nullptr},
        {"outside every zone", Vec3f(20, 0, 2), -1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CameraZoneData_Z data;
        EXPECT_EQ(world->GetCameraZone(c.p, data, c.id), c.found != nullptr);
        if (c.found) {
            EXPECT_EQ(data.m_CameraZone.GetPtr(), c.found);
        }
    }
}

} // namespace CameraZoneZSuite
