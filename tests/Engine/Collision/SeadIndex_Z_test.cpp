// The voxel index of patch surfaces, read from the data kit's record: its marking of voxels
// by sphere and by segment, the batches of patch indices and the refusal of bad records.
#include "Collision/SeadIndex_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Support/TestEngine.h"
#include "SurfaceWriters.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

// n x n x n voxels of side 1 over [0, n]^3 (the box centred on (n/2, n/2, n/2)); voxel k
// lists the patches of lists[k] (by default patch k alone).
SeadIndexRecord Cube(int n, std::vector<std::vector<int16_t>> lists = {}, uint32_t patches = 0)
{
    SeadIndexRecord r;
    const int count = n * n * n;
    if (lists.empty())
        for (int k = 0; k < count; ++k) lists.push_back({int16_t(k)});
    for (const auto& l : lists) {
        r.voxels.push_back({int16_t(r.indices.size()), int16_t(l.size()), 0});
        r.indices.insert(r.indices.end(), l.begin(), l.end());
    }
    r.bitCount = patches ? patches : uint32_t(count);
    r.cell = {1, 1, 1};
    r.origin = {n / 2.0f, n / 2.0f, n / 2.0f};
    r.counts = {n, n, n};
    r.size = {float(n), float(n), float(n)};
    return r;
}

struct SeadIndex_ZTest : ::testing::Test {
    TestEngine<> engine;
    SeadIndex_Z index;

    bool Read(const SeadIndexRecord& r, bool truncate = false)
    {
        PayloadWriter w;
        WriteSeadIndex(w, r);
        std::vector<uint8_t> bytes = w.Data();
        if (truncate) bytes.resize(bytes.size() - 3);
        void* cursor = bytes.data();
        LoadBounds_Z bounds(bytes.data(), bytes.size());
        const bool kept = index.Load(&cursor);
        if (kept) {
            EXPECT_FALSE(bounds.IsFailed());
            EXPECT_EQ((uint8_t*)cursor - bytes.data(), (std::ptrdiff_t)bytes.size());
        }
        return kept;
    }
    std::vector<short> All()
    {
        std::vector<short> out;
        short batch[32];
        s16 n;
        while ((n = index.GetIndexList(batch, 32)) > 0) out.insert(out.end(), batch, batch + n);
        return out;
    }
};

} // namespace

TEST_F(SeadIndex_ZTest, RecordRoundTrips)
{
    SeadIndexRecord r = Cube(2, {{0, 1}, {1}, {}, {2}, {}, {}, {}, {3}}, 40);
    r.unused = 0x12345678;
    r.axes = {SceneVec3{0, 0, 1}, SceneVec3{1, 0, 0}, SceneVec3{0, 1, 0}};
    ASSERT_TRUE(Read(r));
    ASSERT_EQ(index.GetVoxels().GetSize(), 8);
    EXPECT_EQ(index.GetVoxels()[0].m_Count, 2);
    EXPECT_EQ(index.GetVoxels()[3].m_First, 3);
    EXPECT_EQ(index.GetPatchIndices().GetSize(), 5);
    EXPECT_EQ(index.GetPatchIndices()[4], 3);
    EXPECT_EQ(index.GetNbPatches(), 40);
    EXPECT_EQ(index.m_Unused, 0x12345678u);
    EXPECT_EQ(index.m_Axes[0].z, 1.0f);
    EXPECT_EQ(index.m_Axes[2].y, 1.0f);
    EXPECT_EQ(index.m_Counts.y, 2);
    EXPECT_EQ(index.m_Size.z, 2.0f);
}

TEST_F(SeadIndex_ZTest, BadRecordsAreRefused)
{
    struct Case {
        const char* what;
        SeadIndexRecord record;
        bool truncate;
    };
    SeadIndexRecord beyond = Cube(2);
    beyond.voxels[7] = {7, 2, 0};                   // runs past the 8 indices
    SeadIndexRecord outside = Cube(2);
    outside.indices[3] = 8;                         // 8 patches only
    SeadIndexRecord negative = Cube(2);
    negative.indices[0] = -1;
    SeadIndexRecord counts = Cube(2);
    counts.counts = {2, 2, 3};
    const Case cases[] = {{"truncated", Cube(2), true},
                          {"list beyond the indices", beyond, false},
                          {"patch beyond the bits", outside, false},
                          {"negative patch", negative, false},
                          {"voxel count", counts, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Read(c.record, c.truncate));
        EXPECT_TRUE(engine.Said("SeadIndex : "));
        EXPECT_EQ(index.GetVoxels().GetSize(), 0);
        index.SetZone(Vec3f(1, 1, 1), 5.0f);        // an empty index marks nothing
        EXPECT_TRUE(All().empty());
    }
}

TEST_F(SeadIndex_ZTest, RayCastMissesOutsideAndDegenerateSegments)
{
    ASSERT_TRUE(Read(Cube(3)));
    // Wholly on one side of the box: rejected by the clipping.
    EXPECT_EQ(index.RayCast(Segment_Z(Vec3f(-2, 1, 1), Vec3f(-1, 2, 2))), 0);
    EXPECT_TRUE(All().empty());
    // Inside the box but shorter than 1e-6 once clipped.
    EXPECT_EQ(index.RayCast(Segment_Z(Vec3f(1.5f, 1.5f, 1.5f), Vec3f(0, 1, 0), 5e-7f)), 0);
    // Crossing the box: 1, the voxels along x at y = z = 1.
    EXPECT_EQ(index.RayCast(Segment_Z(Vec3f(-1, 1.5f, 1.5f), Vec3f(4, 1.5f, 1.5f))), 1);
    EXPECT_EQ(All(), (std::vector<short>{12, 13, 14}));
}

TEST_F(SeadIndex_ZTest, DiagonalThroughCornersStepsXThenYThenZ)
{
    ASSERT_TRUE(Read(Cube(3)));
    ASSERT_EQ(index.RayCast(Segment_Z(Vec3f(0.5f, 0.5f, 0.5f), Vec3f(2.5f, 2.5f, 2.5f))), 1);
    // (0,0,0) (1,0,0) (1,1,0) (1,1,1) (2,1,1) (2,2,1) (2,2,2), stored at x + 3 (z + 3 y).
    EXPECT_EQ(All(), (std::vector<short>{0, 1, 10, 13, 14, 23, 26}));
}

TEST_F(SeadIndex_ZTest, VoxelsSharingAPatchGiveItOnce)
{
    // Voxels 0 and 1 both list patch 5; voxel 1 also lists patch 2.
    std::vector<std::vector<int16_t>> lists(8);
    lists[0] = {5};
    lists[1] = {5, 2};
    ASSERT_TRUE(Read(Cube(2, lists, 8)));
    index.SetZone(Vec3f(1.0f, 0.5f, 0.5f), 0.4f);    // x voxels 0 and 1, y and z voxel 0
    EXPECT_EQ(All(), (std::vector<short>{2, 5}));
}

TEST_F(SeadIndex_ZTest, BatchesComeInOrderAndEndWithZero)
{
    std::vector<int16_t> forty;
    for (int16_t k = 39; k >= 0; --k) forty.push_back(k);
    ASSERT_TRUE(Read(Cube(1, {forty}, 40)));
    index.SetZone(Vec3f(0.5f, 0.5f, 0.5f), 0.1f);
    short batch[32];
    ASSERT_EQ(index.GetIndexList(batch, 32), 32);
    EXPECT_EQ(batch[0], 0);
    EXPECT_EQ(batch[31], 31);
    ASSERT_EQ(index.GetIndexList(batch, 32), 8);
    EXPECT_EQ(batch[7], 39);
    EXPECT_EQ(index.GetIndexList(batch, 32), 0);
    EXPECT_EQ(index.GetIndexList(batch, 32), 0);
}

TEST_F(SeadIndex_ZTest, ZonesMarkOnlyVoxelsInsideTheBox)
{
    ASSERT_TRUE(Read(Cube(3)));
    // Centred outside beyond x = 0, reaching 0.2 into the box at y = z = 1.5.
    index.SetZone(Vec3f(-0.2f, 1.5f, 1.5f), 0.4f);
    EXPECT_EQ(All(), (std::vector<short>{12}));
    // Wholly outside: nothing.
    index.SetZone(Vec3f(-5, 1.5f, 1.5f), 1.0f);
    EXPECT_TRUE(All().empty());
}

TEST_F(SeadIndex_ZTest, IsIntersectTestsTheLineAheadOfTheOrigin)
{
    ASSERT_TRUE(Read(Cube(3)));
    EXPECT_EQ(index.IsIntersect(Segment_Z(Vec3f(-5, 1, 1), Vec3f(1, 0, 0), 1.0f)), 1);   // short but aimed at it
    EXPECT_EQ(index.IsIntersect(Segment_Z(Vec3f(5, 1, 1), Vec3f(1, 0, 0), 1.0f)), 0);    // box behind
    EXPECT_EQ(index.IsIntersect(Segment_Z(Vec3f(-5, 5, 1), Vec3f(1, 0, 0), 1.0f)), 0);   // passes above
}
