/*
 * Checks that a point cloud record loads back point by point, that a record too short for its
 * point count is refused without keeping points, and that the geometry size comes from the
 * smallest and largest coordinates.
 */
#include "Geometry/Points_Z.h"
#include "Geometry/PointsDatas_Z.h"
#include "AnimWriters.h"
#include "Support/AnimTestEnv.h"
#include <gtest/gtest.h>

TEST(Points_Z, RecordRoundTripsPointByPoint)
{
    AnimTestEnv env;
    PointsRecord rec;
    rec.head.kind = 6;
    rec.head.sphere = {{1, 2, 3}, 4};
    rec.points = {{1.5f, -2.0f, 3.25f}, {-0.125f, 8.0f, 1e6f}};
    PayloadWriter w;
    WritePoints(w, "Cloud", rec);
    Points_ZHdl p = env.New<Points_ZHdl>("Points", "Cloud");
    LoadResult r = LoadBytes(*(Points_Z*)p, w);
    EXPECT_EQ(r.read, w.Size());
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(p->GetGeometryType(), 6);
    ASSERT_EQ(p->GetPoints().GetSize(), 2);
    for (size_t i = 0; i < rec.points.size(); ++i) {
        EXPECT_EQ(p->GetPoints()[int(i)].x, rec.points[i].x);
        EXPECT_EQ(p->GetPoints()[int(i)].y, rec.points[i].y);
        EXPECT_EQ(p->GetPoints()[int(i)].z, rec.points[i].z);
    }
    EXPECT_EQ(p->GetNbNormals(), 0);

    // A count the record cannot hold keeps no point.
    std::vector<uint8_t> cut = w.Data();
    // Dropping the last byte leaves the record one byte short of its two points.
    cut.resize(cut.size() - 1);
    Points_ZHdl q = env.New<Points_ZHdl>("Points", "Cut");
    EXPECT_TRUE(LoadBytes(*(Points_Z*)q, cut).failed);
    EXPECT_EQ(q->GetPoints().GetSize(), 0);
    // The refusal is logged with the point count the record claimed.
    EXPECT_TRUE(env.Said("Points : malformed record: point count 2 exceeds the record"));
}

TEST(Points_Z, GeometrySizeFromTheExtremes)
{
    AnimTestEnv env;
    Points_ZHdl p = env.New<Points_ZHdl>("Points", "P");
    Vec3f min, max;
    // With no points, min stays at 99999 and max at -99999 on each axis, and the size comes back
    // as 199998.
    ExpectVec(p->GetGeometrySize(min, max), 199998.0f, 199998.0f, 199998.0f);
    ExpectVec(min, 99999.0f, 99999.0f, 99999.0f);
    ExpectVec(max, -99999.0f, -99999.0f, -99999.0f);
    p->GetPoints().Add(Vec3f(1, 2, 3));
    // A single point is both extremes, so the size is 0 on each axis.
    ExpectVec(p->GetGeometrySize(min, max), 0, 0, 0);
    p->GetPoints().Add(Vec3f(-1, 5, 3.5f));
    // From (1, 2, 3) and (-1, 5, 3.5) the size is max minus min: (2, 3, 0.5).
    ExpectVec(p->GetGeometrySize(min, max), 2, 3, 0.5f);
    ExpectVec(min, -1, 2, 3);
    ExpectVec(max, 1, 5, 3.5f);
}
