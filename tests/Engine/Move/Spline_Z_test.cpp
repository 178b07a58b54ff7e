/*
 * Tests for Spline_Z, a list of cubic segments. Each segment names start, end and two handle
 * points by index and carries eight measured chords. Some tests build the spline from points with
 * BuildSpline; others write a SplineRecord, by Chain or by hand, and load it through LoadSpline.
 * The tests cover lookups by ratio (a fraction of the best length), positions and directions on
 * and past the track, the nearest-point search, the move to world space, segment ordering by
 * BuildTrack, and refusal of malformed records.
 */
#include "Support/PathTestEnv.h"

namespace {

// Chords of a segment summed in order, as CalcSplineLen adds them.
f32 ChordSum(const Spline& s, int n)
{
    // CalcSplineLen at a chord boundary is such a prefix sum; for example, t = 0.5 ends chord 4 of
    // 8.
    f32 total = 0.0f;
    for (int k = 0; k < n; ++k) total += s.m_Chords[k].m_Length;
    return total;
}

// A chain record over points on the x axis with the given segments (start, end), each with
// straight handles, measured, and with the given best length (0: no track).
SplineRecord Chain(const std::vector<SceneVec3>& points, const std::vector<std::pair<int, int>>& segments, float best)
{
    SplineRecord r;
    r.points = points;
    for (auto [a, b] : segments) {
        SplineSegmentRecord s;
        s.start = a;
        s.end = b;
        // Copied out before the push_back calls below, which may reallocate r.points and would
        // leave references into it dangling.
        const SceneVec3 p = points[size_t(a)], q = points[size_t(b)];
        // Handles at one and two thirds of the straight line make the cubic a straight line
        // traversed at even speed. Positions along a Chain segment are therefore linear in t, and
        // the tests can check them exactly.
        r.points.push_back({p.x + (q.x - p.x) / 3.0f, p.y + (q.y - p.y) / 3.0f, p.z + (q.z - p.z) / 3.0f});
        // Each handle index is the index of the point just appended.
        s.outHandle = int32_t(r.points.size() - 1);
        r.points.push_back({p.x + 2.0f * (q.x - p.x) / 3.0f, p.y + 2.0f * (q.y - p.y) / 3.0f,
                            p.z + 2.0f * (q.z - p.z) / 3.0f});
        s.inHandle = int32_t(r.points.size() - 1);
        r.segments.push_back(s);
    }
    // Fills the segment and chord lengths, which the loaded spline then reads as stored.
    MeasureSpline(r);
    r.bestLength = best;
    return r;
}

std::vector<SceneVec3> OnX(std::initializer_list<float> xs)
{
    std::vector<SceneVec3> out;
    for (float x : xs) out.push_back({x, 0.0f, 0.0f});
    return out;
}

} // namespace

TEST(Spline_Z, ConstructorGivesAnEmptySplineOfKindTwoKeptOutOfTheCollisionGrid)
{
    SceneTestEnv env;
    Spline_ZHdl s = env.New<Spline_ZHdl>("Spline", "S");
    EXPECT_EQ(s->GetGeometryType(), OBJECT_SPLINE);
    EXPECT_TRUE(s->GetFlags() & OBJFLAG_NO_COLLISION_GRID);
    EXPECT_EQ(s->GetNbSplines(), 0);
    EXPECT_EQ(s->GetBestLength(), 0.0f);
}

TEST(Spline_Z, TwoPointsGiveOneStraightSegmentWithHandlesAtOneSixthAndFiveSixths)
{
    SceneTestEnv env;
    Spline_ZHdl s = env.New<Spline_ZHdl>("Spline", "S");
    s->BuildSpline(Points({Vec3f(0.0f, 0.0f, 0.0f), Vec3f(6.0f, 0.0f, 12.0f)}));
    ASSERT_EQ(s->GetNbSplines(), 1);
    // The two given points plus one out handle and one in handle.
    ASSERT_EQ(s->GetNbPoints(), 4);
    const Spline& seg = *s->GetSpline(0);
    EXPECT_EQ(seg.m_Start, 0);
    EXPECT_EQ(seg.m_End, 1);
    // For the span (6, 0, 12), a sixth is (1, 0, 2) and five sixths is (5, 0, 10). The length of
    // the straight segment is sqrt(6² + 12²) = sqrt(180).
    ExpectVec(*s->GetPoint(seg.m_OutHandle), 1.0f, 0.0f, 2.0f);
    ExpectVec(*s->GetPoint(seg.m_InHandle), 5.0f, 0.0f, 10.0f);
    EXPECT_NEAR(s->GetBestLength(), std::sqrt(180.0f), 1e-4f);
    EXPECT_EQ(s->GetBestLength(), seg.m_Length);
}

TEST(Spline_Z, ThreeEvenCollinearPointsGiveAStraightTrackAsLongAsTheirSpan)
{
    SceneTestEnv env;
    Spline_ZHdl s = env.New<Spline_ZHdl>("Spline", "S");
    s->BuildSpline(Points({Vec3f(0.0f, 1.0f, 0.0f), Vec3f(2.0f, 1.0f, 0.0f), Vec3f(4.0f, 1.0f, 0.0f)}));
    ASSERT_EQ(s->GetNbSplines(), 2);
    // Each given point gets a handle toward each neighbour: 3 points + 2 × 2 handles = 7.
    EXPECT_EQ(s->GetNbPoints(), 3 * 3 - 2);
    EXPECT_NEAR(s->GetBestLength(), 4.0f, 1e-4f);
    for (int i = 0; i < s->GetNbPoints(); ++i) {
        EXPECT_NEAR(s->GetPoint(i)->y, 1.0f, 1e-6f);
        EXPECT_NEAR(s->GetPoint(i)->z, 0.0f, 1e-6f);
    }
    // Handle order: out of segment 0, then the middle point's in and out, then the last in.
    ExpectVec(*s->GetPoint(3), 2.0f / 6.0f, 1.0f, 0.0f);
    ExpectVec(*s->GetPoint(4), 2.0f - 2.0f / 6.0f, 1.0f, 0.0f);
    ExpectVec(*s->GetPoint(5), 2.0f + 2.0f / 6.0f, 1.0f, 0.0f);
    ExpectVec(*s->GetPoint(6), 4.0f - 2.0f / 6.0f, 1.0f, 0.0f);
}

TEST(Spline_Z, GivenOffsetsBecomeTheHandlesUnscaled)
{
    SceneTestEnv env;
    Spline_ZHdl s = env.New<Spline_ZHdl>("Spline", "S");
    s->BuildSpline(Points({Vec3f(0.0f, 0.0f, 0.0f), Vec3f(4.0f, 0.0f, 0.0f)}),
                   Points({Vec3f(0.0f, 0.0f, 3.0f), Vec3f(0.0f, 0.0f, -3.0f)}));
    ASSERT_EQ(s->GetNbSplines(), 1);
    // The offsets are added to their points: 0 + (0, 0, 3) and (4, 0, 0) + (0, 0, -3). The curve
    // therefore bows out and runs longer than the 4-unit chord.
    ExpectVec(*s->GetPoint(s->GetSpline(0)->m_OutHandle), 0.0f, 0.0f, 3.0f);
    ExpectVec(*s->GetPoint(s->GetSpline(0)->m_InHandle), 4.0f, 0.0f, -3.0f);
    EXPECT_GT(s->GetBestLength(), 4.0f);

    // Too few points or offsets: an empty spline, nothing addressed outside the arrays.
    s->BuildSpline(Points({Vec3f(0.0f, 0.0f, 0.0f)}));
    EXPECT_EQ(s->GetNbSplines(), 0);
    s->BuildSpline(Points({Vec3f(0.0f, 0.0f, 0.0f), Vec3f(1.0f, 0.0f, 0.0f)}), Points({Vec3f(0.0f, 0.0f, 1.0f)}));
    EXPECT_EQ(s->GetNbSplines(), 0);
    // Preset so that the check can prove an empty spline leaves the output untouched.
    Vec3f pos(7.0f, 7.0f, 7.0f);
    EXPECT_EQ(s->GetValueOnTrack(0.5f, pos), 0.0f);
    ExpectVec(pos, 7.0f, 7.0f, 7.0f);
}

TEST(Spline_Z, CalcSplineLenTakesTheChordsUpToTheParameter)
{
    SceneTestEnv env;
    Spline_ZHdl s = env.New<Spline_ZHdl>("Spline", "S");
    s->BuildSpline(Points({Vec3f(0.0f, 0.0f, 0.0f), Vec3f(2.0f, 0.0f, 3.0f), Vec3f(5.0f, 1.0f, 0.0f)}));
    Vec3f a, b, c, d;
    s->GetParam(0, a, b, c, d);
    const Spline& seg = *s->GetSpline(0);
    EXPECT_FLOAT_EQ(Spline_Z::CalcSplineLen(a, b, c, d, 0.5f), ChordSum(seg, 4));
    EXPECT_FLOAT_EQ(Spline_Z::CalcSplineLen(a, b, c, d, 0.9999995f), seg.m_Length);   // that close to 1: all 8
    // 0.3 × 8 chords = 2.4, so the answer is two whole chords plus 0.4 of the third.
    EXPECT_FLOAT_EQ(Spline_Z::CalcSplineLen(a, b, c, d, 0.3f), ChordSum(seg, 2) + seg.m_Chords[2].m_Length * 0.4f);
}

TEST(Spline_Z, GetSplineIdAnswersMinusOneBelowAndTheLastIndexAbove)
{
    SceneTestEnv env;
    // The segment lengths 2, 2 and 4 over a best length of 8 put the segment boundaries at ratios
    // 0.25 and 0.5.
    Spline_ZHdl s = LoadSpline(env, Chain(OnX({0, 2, 4, 8}), {{0, 1}, {1, 2}, {2, 3}}, 8.0f));
    const struct {
        float ratio;
        s32 id;
    } cases[] = {{-0.5f, -1}, {0.0f, 0}, {0.24f, 0}, {0.25f, 1}, {0.75f, 2}, {1.0f, 2}, {1.5f, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        EXPECT_EQ(s->GetSplineId(c.ratio), c.id);
    }
}

TEST(Spline_Z, OnTrackBoundariesEndsAndBeyond)
{
    SceneTestEnv env;
    SplineRecord r = Chain(OnX({0, 2, 8}), {{0, 1}, {1, 2}}, 8.0f);
    r.segments[0].length = 2.0f;
    r.segments[1].length = 6.0f;
    Spline_ZHdl s = LoadSpline(env, r);
    Vec3f pos;
    // The answer is the distance into the current segment. Ratio 0.625 is 5 of 8 units, which is 3
    // into the second segment, at x = 5.
    EXPECT_EQ(s->GetValueOnTrack(0.25f, pos), 0.0f);   // on the boundary: t = 0 of the second
    ExpectVec(pos, 2.0f, 0.0f, 0.0f);
    EXPECT_EQ(s->GetValueOnTrack(0.0f, pos), 0.0f);
    ExpectVec(pos, 0.0f, 0.0f, 0.0f);
    // At ratio 1.5 the returned distance runs past the second segment's length of 6, while the
    // position stays clamped to the end point.
    EXPECT_GT(s->GetValueOnTrack(1.5f, pos), 6.0f);
    ExpectVec(pos, 8.0f, 0.0f, 0.0f);
    EXPECT_EQ(s->GetValueOnTrack(-0.5f, pos), 0.0f);   // below 0: the first point
    ExpectVec(pos, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(s->GetValueOnTrack(0.625f, pos), 3.0f, 1e-5f);
    EXPECT_NEAR(pos.x, 5.0f, 1e-4f);

    // Carried into a node's world space; the distance scales with the node.
    Node_ZHdl n = env.NodeAt("N", Vec3f(10.0f, 0.0f, -1.0f));
    EXPECT_NEAR(s->GetValueOnTrack(n, 0.625f, pos), 3.0f, 1e-4f);   // the scale by the fast root
    ExpectVec(pos, 15.0f, 0.0f, -1.0f, 1e-4f);
}

TEST(Spline_Z, DirectionIsTheChordSecant)
{
    SceneTestEnv env;
    Spline_ZHdl s = env.New<Spline_ZHdl>("Spline", "S");
    Vec3f dir(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(s->GetDirectionOnTrack(0.0f, dir), -1.0f);   // empty: unchanged
    ExpectVec(dir, 1.0f, 2.0f, 3.0f);

    s->BuildSpline(Points({Vec3f(0.0f, 0.0f, 0.0f), Vec3f(2.0f, 0.0f, 3.0f), Vec3f(5.0f, 1.0f, 0.0f)}));
    EXPECT_EQ(s->GetDirectionOnTrack(0.0f, dir), 0.0f);
    const SplineChord& first = s->GetSpline(0)->m_Chords[0];
    const Vec3f chord = first.m_To - first.m_From;
    EXPECT_EQ(dir.x, chord.x);
    EXPECT_EQ(dir.y, chord.y);
    EXPECT_EQ(dir.z, chord.z);
}

TEST(Spline_Z, OutOfTrackFollowsTheEndHandleButNeverFartherThanItIsLong)
{
    SceneTestEnv env;
    const struct {
        const char* name;
        float outX, inX, ratio, result;
        float posX;
    } cases[] = {
        {"half before, long handle", 60.0f, 40.0f, -0.5f, 50.0f, -50.0f},
        {"half before, short handle", 20.0f, 40.0f, -0.5f, 50.0f, -20.0f},
        {"zero handle", 0.0f, 40.0f, -0.5f, 0.0f, 0.0f},
        {"exactly the end", 60.0f, 40.0f, 1.0f, 0.0f, 100.0f},
        {"a fifth after", 60.0f, 40.0f, 1.2f, 20.0f, 120.0f},
    };
    // One straight segment from 0 to 100 with a best length of 100. Ratio -0.5 asks for 50 units
    // before the start, and the position moves back from the start along the out handle's line, by
    // no more than the handle's length: -50 with a 60-long handle, only -20 with a 20-long one. A
    // zero handle gives 0 for both the distance and the position. Ratio 1.2 lies 20 past the end,
    // which is within the 60-long in handle, so the position is 120.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SplineRecord r;
        r.points = {{0.0f, 0.0f, 0.0f}, {c.outX, 0.0f, 0.0f}, {c.inX, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}};
        SplineSegmentRecord seg;
        seg.start = 0;
        seg.outHandle = 1;
        seg.inHandle = 2;
        seg.end = 3;
        r.segments = {seg};
        MeasureSpline(r);
        r.bestLength = 100.0f;
        Spline_ZHdl s = LoadSpline(env, r);
        Vec3f pos;
        EXPECT_NEAR(s->GetValueOutTrack(c.ratio, pos), c.result, 1e-4f);
        ExpectVec(pos, c.posX, 0.0f, 0.0f, 1e-4f);
    }
}

TEST(Spline_Z, GetPosWalksForwardAndStaysAtTheEnd)
{
    SceneTestEnv env;
    SplineRecord r = Chain(OnX({0, 2, 8}), {{0, 1}, {1, 2}}, 8.0f);
    r.segments[0].length = 2.0f;
    r.segments[1].length = 6.0f;
    Spline_ZHdl s = LoadSpline(env, r);
    // Segment -1 with start 0 begins the walk before the first segment. Between calls, start holds
    // the track distance at which the current segment begins.
    long segment = -1;
    float start = 0.0f;
    Vec3f pos;
    s->GetPos(segment, start, 1.0f, pos);
    EXPECT_EQ(segment, 0);
    EXPECT_NEAR(pos.x, 1.0f, 1e-4f);
    // Distance 5 passes the 2-unit first segment, so the walk steps to segment 1, records its
    // start of 2, and lands 3 into it at x = 5.
    s->GetPos(segment, start, 5.0f, pos);
    EXPECT_EQ(segment, 1);
    EXPECT_EQ(start, 2.0f);
    EXPECT_NEAR(pos.x, 5.0f, 1e-4f);
    s->GetPos(segment, start, 20.0f, pos);   // past the end: the end point, on the last segment
    EXPECT_EQ(segment, 1);
    EXPECT_EQ(start, 2.0f);
    ExpectVec(pos, 8.0f, 0.0f, 0.0f);
}

TEST(Spline_Z, NearestPointAnswersTheRatioOfTheChordEnd)
{
    SceneTestEnv env;
    Spline_ZHdl s = env.New<Spline_ZHdl>("Spline", "S");
    s->BuildSpline(Points({Vec3f(0.0f, 0.0f, 0.0f), Vec3f(2.0f, 0.0f, 3.0f), Vec3f(5.0f, 1.0f, 0.0f)}));
    float distance;
    unsigned long segment = 9;
    Vec3f direction;
    // The query sits exactly on chord 0's start. Yet the ratio answered is that of the chord's
    // end, its length over the best length, and the direction is the raw chord vector.
    const f32 ratio = s->GetTrackRatioFromNearestPoint(Vec3f(0.0f, 0.0f, 0.0f), distance, segment, direction, -1, -1, 8);
    EXPECT_EQ(distance, 0.0f);
    EXPECT_EQ(segment, 0u);
    const SplineChord& first = s->GetSpline(0)->m_Chords[0];
    EXPECT_FLOAT_EQ(ratio, first.m_Length / s->GetBestLength());
    ExpectVec(direction, first.m_To.x - first.m_From.x, first.m_To.y - first.m_From.y, first.m_To.z - first.m_From.z);

    // The last point is never a candidate (only chord starts are): the sample before it is.
    s->GetTrackRatioFromNearestPoint(Vec3f(5.0f, 1.0f, 0.0f), distance, segment, direction, -1, -1, 400);
    EXPECT_EQ(segment, 1u);
    EXPECT_GT(distance, 0.0f);
    EXPECT_LT(distance, 0.05f);
}

TEST(Spline_Z, LocalToWorldCarriesTheSplineOnceOnly)
{
    SceneTestEnv env;
    Spline_ZHdl s = env.New<Spline_ZHdl>("Spline", "S");
    s->BuildSpline(Points({Vec3f(0.0f, 0.0f, 0.0f), Vec3f(2.0f, 0.0f, 0.0f)}));
    const f32 length = s->GetBestLength();
    // The node moves the spline by (10, 0, 5) with unit scale.
    Node_ZHdl n = env.NodeAt("N", Vec3f(10.0f, 0.0f, 5.0f));
    s->LocalToWorld(n);
    s->LocalToWorld(n);   // NOTE: a second call would move it again
    EXPECT_TRUE(s->IsInWorld());
    ExpectVec(*s->GetPoint(0), 10.0f, 0.0f, 5.0f);
    ExpectVec(*s->GetPoint(1), 12.0f, 0.0f, 5.0f);
    // The chord ends are carried into world space along with the points and the bounding sphere.
    ExpectVec(s->GetSpline(0)->m_Chords[7].m_To, 12.0f, 0.0f, 5.0f);
    ExpectVec(s->GetBSphere().m_Center, 10.0f, 0.0f, 5.0f);
    EXPECT_NEAR(s->GetBestLength(), length, 1e-4f);   // scaled by 1, through the fast root

    s->BuildSpline(Points({Vec3f(0.0f, 0.0f, 0.0f), Vec3f(2.0f, 0.0f, 0.0f)}));   // built again: once more
    // Rebuilding clears the in-world state, so the next LocalToWorld moves the new points once
    // more.
    EXPECT_FALSE(s->IsInWorld());
    s->LocalToWorld(n);
    ExpectVec(*s->GetPoint(0), 10.0f, 0.0f, 5.0f);
}

// ---- Tracks -----------------------------------------------------------------------------

TEST(Spline_Z, TrackOrdersAScrambledChainAndSwapsTheReversedSegments)
{
    SceneTestEnv env;
    // The chain 0-1-2-3 stored as 3->2, 0->1, 2->1.
    SplineRecord r = Chain(OnX({0, 1, 2, 3}), {{3, 2}, {0, 1}, {2, 1}}, 0.0f);
    Spline_ZHdl s = LoadSpline(env, r);
    s->BuildTrack(0);
    ASSERT_EQ(s->GetNbSplines(), 3);
    const struct {
        int start, end, out, in;
    } want[] = {{0, 1, r.segments[1].outHandle, r.segments[1].inHandle},
                {1, 2, r.segments[2].inHandle, r.segments[2].outHandle},
                {2, 3, r.segments[0].inHandle, r.segments[0].outHandle}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Spline& seg = *s->GetSpline(i);
        EXPECT_EQ(seg.m_Start, want[i].start);
        EXPECT_EQ(seg.m_End, want[i].end);
        EXPECT_EQ(seg.m_OutHandle, want[i].out);
        EXPECT_EQ(seg.m_InHandle, want[i].in);
    }
    // A best length of 0 in the record means no track, so BuildTrack measures one: three unit
    // segments make 3. At ratio 0.5 the position then lies at x = 1.5.
    EXPECT_NEAR(s->GetBestLength(), 3.0f, 1e-4f);
    EXPECT_FALSE(s->GetFlags() & SPLINE_FLAG_CLOSED_TRACK);
    Vec3f pos;
    s->GetValueOnTrack(0.5f, pos);
    EXPECT_NEAR(pos.x, 1.5f, 1e-4f);
}

TEST(Spline_Z, TrackDirectionOfOneAndTwoSegments)
{
    SceneTestEnv env;
    // One segment: its end also lies on one segment only, so the walk takes it reversed.
    SplineRecord one = Chain(OnX({0, 4}), {{0, 1}}, 0.0f);
    Spline_ZHdl s = LoadSpline(env, one);
    s->BuildTrack(0);
    ASSERT_EQ(s->GetNbSplines(), 1);
    EXPECT_EQ(s->GetSpline(0)->m_Start, 1);
    EXPECT_EQ(s->GetSpline(0)->m_End, 0);
    EXPECT_EQ(s->GetSpline(0)->m_OutHandle, one.segments[0].inHandle);
    EXPECT_EQ(s->GetSpline(0)->m_InHandle, one.segments[0].outHandle);

    Spline_ZHdl two = LoadSpline(env, Chain(OnX({0, 4, 6}), {{0, 1}, {1, 2}}, 0.0f));
    two->BuildTrack(0);
    ASSERT_EQ(two->GetNbSplines(), 2);
    EXPECT_EQ(two->GetSpline(0)->m_Start, 0);
    // With two segments the walk starts at point 0 and keeps both segments in stored direction,
    // ending at point 2.
    EXPECT_EQ(two->GetSpline(1)->m_End, 2);
}

TEST(Spline_Z, AStoredTrackIsLeftAsItIs)
{
    SceneTestEnv env;
    // The nonzero best length of 42 makes BuildTrack leave both that length and the stored order,
    // with 3→2 still first.
    SplineRecord r = Chain(OnX({0, 1, 2, 3}), {{3, 2}, {0, 1}, {2, 1}}, 42.0f);
    Spline_ZHdl s = LoadSpline(env, r);
    s->BuildTrack(1);
    EXPECT_EQ(s->GetBestLength(), 42.0f);
    ASSERT_EQ(s->GetNbSplines(), 3);
    EXPECT_EQ(s->GetSpline(0)->m_Start, 3);
    EXPECT_EQ(s->GetSpline(1)->m_Start, 0);
}

TEST(Spline_Z, ClosedTrackFlagFromThreeSegmentsUp)
{
    SceneTestEnv env;
    const std::vector<SceneVec3> square = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
    Spline_ZHdl loop4 = LoadSpline(env, Chain(square, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, 0.0f));
    loop4->BuildTrack(0);
    EXPECT_EQ(loop4->GetNbSplines(), 4);
    EXPECT_TRUE(loop4->GetFlags() & SPLINE_FLAG_CLOSED_TRACK);
    // Four sides of a 4-unit square close back on point 0, so the track is flagged closed, with a
    // length of 16.
    EXPECT_NEAR(loop4->GetBestLength(), 16.0f, 1e-4f);

    // Two segments out and back between the same points are kept but not flagged closed.
    Spline_ZHdl loop2 = LoadSpline(env, Chain(square, {{0, 1}, {1, 0}}, 0.0f));
    loop2->BuildTrack(0);
    EXPECT_EQ(loop2->GetNbSplines(), 2);
    EXPECT_FALSE(loop2->GetFlags() & SPLINE_FLAG_CLOSED_TRACK);

    // A loop whose point 0 lies on no segment still keeps its segments.
    std::vector<SceneVec3> shifted = {{9, 9, 9}};
    shifted.insert(shifted.end(), square.begin(), square.end());
    // Point 0 is on no segment, so the walk has to begin elsewhere; the whole loop of four is
    // still kept.
    Spline_ZHdl loopAway = LoadSpline(env, Chain(shifted, {{1, 2}, {2, 3}, {3, 4}, {4, 1}}, 0.0f));
    loopAway->BuildTrack(0);
    EXPECT_EQ(loopAway->GetNbSplines(), 4);
}

TEST(Spline_Z, TheWalkStopsAtAThreeWayPointUnlessThroughBranches)
{
    SceneTestEnv env;
    const std::vector<SceneVec3> star = {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {2, 0, 2}};
    // Point 1 joins three segments: to point 0, to point 2 and to point 3.
    const std::vector<std::pair<int, int>> segments = {{0, 1}, {1, 2}, {1, 3}};
    Spline_ZHdl stop = LoadSpline(env, Chain(star, segments, 0.0f));
    // With argument 0 the walk ends at the three-way point, and BuildTrack drops the segments it
    // did not walk, leaving only 0→1 with length 2.
    stop->BuildTrack(0);
    ASSERT_EQ(stop->GetNbSplines(), 1);   // the others are gone
    EXPECT_EQ(stop->GetSpline(0)->m_End, 1);
    EXPECT_NEAR(stop->GetBestLength(), 2.0f, 1e-4f);

    Spline_ZHdl through = LoadSpline(env, Chain(star, segments, 0.0f));
    // With argument 1 the walk continues through point 1 along 1→2 rather than 1→3.
    through->BuildTrack(1);
    ASSERT_EQ(through->GetNbSplines(), 2);   // on along the lowest-numbered segment
    EXPECT_EQ(through->GetSpline(1)->m_Start, 1);
    EXPECT_EQ(through->GetSpline(1)->m_End, 2);
}

// ---- Reading ----------------------------------------------------------------------------

TEST(Spline_Z, ReadsItsRecordAsStored)
{
    SceneTestEnv env;
    SplineRecord r = Chain(OnX({0, 3}), {{0, 1}}, 3.0f);
    // These words and the unused segment field are not read by the spline itself, and they come
    // back exactly as written.
    r.words = {1, 2, 3, 0xDEADBEEF};
    r.segments[0].unused = 77;
    Spline_ZHdl s = LoadSpline(env, r);
    ASSERT_EQ(s->GetNbSplines(), 1);
    ASSERT_EQ(s->GetNbPoints(), 4);
    EXPECT_EQ(s->GetKeptWords()[3], 0xDEADBEEFu);
    EXPECT_EQ(s->GetSpline(0)->m_Unused, 77u);
    EXPECT_EQ(s->GetSpline(0)->m_Chords[5].m_Length, r.segments[0].chords[5].length);
    // The stored best length is used as read and is not remeasured.
    EXPECT_EQ(s->GetBestLength(), 3.0f);
}

TEST(Spline_Z, ABadRecordFailsToLoadWithAMessage)
{
    // Each case breaks point indexing. An end index of 9 or a handle of -1 is out of range, and
    // cutting the points to 2 strands both handles. The load must fail with the message and leave
    // no segments and no points.
    const struct {
        const char* name;
        void (*spoil)(SplineRecord&);
        const char* said;
    } cases[] = {
        {"segment naming a point past the array", [](SplineRecord& r) { r.segments[0].end = 9; }, "names point 9"},
        {"negative handle", [](SplineRecord& r) { r.segments[0].outHandle = -1; }, "names point -1"},
        {"too many points", [](SplineRecord& r) { r.points.resize(2); }, "names point"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneTestEnv env;
        SplineRecord r = Chain(OnX({0, 3}), {{0, 1}}, 3.0f);
        c.spoil(r);
        bool failed = false;
        Spline_ZHdl s = LoadSpline(env, r, &failed);
        EXPECT_TRUE(failed);
        EXPECT_TRUE(env.Said(c.said));
        EXPECT_EQ(s->GetNbSplines(), 0);
        EXPECT_EQ(s->GetNbPoints(), 0);
    }
    // These payloads are hand-written with nothing after the count of 100,000. For countAt 1, a
    // zero point count comes first, so it is the segment count that overruns.
    for (uint32_t countAt : {0u, 1u}) {   // a point count, then a segment count, beyond the record
        SCOPED_TRACE(countAt);
        SceneTestEnv env;
        PayloadWriter w;
        WriteObjectHead(w, "S", PathHead(KIND_SPLINE));
        if (countAt == 1) w.U32(0);
        w.U32(100000);
        w.U32(0);
        bool failed = false;
        Spline_ZHdl s = LoadPath<Spline_ZHdl>(env, "Spline", "S", w, &failed);
        EXPECT_TRUE(failed);
        EXPECT_TRUE(env.Said("exceeds the record"));
        EXPECT_EQ(s->GetNbPoints(), 0);
    }
}
