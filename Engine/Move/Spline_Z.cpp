// Spline_Z: building, measuring and evaluating
// Splines: building, measuring, ordering into a track and evaluating by ratio or distance.
// Every curve point is the power form ((a t + b) t + c) t + d, in that Horner order.
#include "Move/Spline_Z.h"

Spline_Z::Spline_Z()
{
    m_Type = OBJECT_SPLINE;
    m_Flags |= OBJFLAG_NO_COLLISION_GRID;
    m_Words[0] = m_Words[1] = m_Words[2] = m_Words[3] = 0;
}

Spline_Z::~Spline_Z()
{
    m_Splines.Flush();
    m_Points.Flush();
}

// A zero best length lets BuildTrack run again, and clearing m_bInWorld lets LocalToWorld
// transform the new points.
void Spline_Z::ClearContent()
{
    m_Splines.Flush();
    m_Points.Flush();
    m_BestLength = 0.0f;
    m_bInWorld = false;
}

// ---------------------------------------------------------------- curve

void Spline_Z::GetParam(long segment, Vec3f& a, Vec3f& b, Vec3f& c, Vec3f& d) { Coefficients(s32(segment), a, b, c, d); }

// These are the Bezier control points start, out handle, in handle and end in power form. At t = 0
// the sum gives p0, and at t = 1, a + b + c + d sums to exactly p3.
void Spline_Z::Coefficients(s32 segment, Vec3f& a, Vec3f& b, Vec3f& c, Vec3f& d) const
{
    const Spline& s = m_Splines[segment];
    const Vec3f& p0 = m_Points[s.m_Start];
    const Vec3f& p1 = m_Points[s.m_OutHandle];
    const Vec3f& p2 = m_Points[s.m_InHandle];
    const Vec3f& p3 = m_Points[s.m_End];
    a = -p0 + p1 * 3.0f - p2 * 3.0f + p3;
    b = p0 * 3.0f - p1 * 6.0f + p2 * 3.0f;
    c = p0 * -3.0f + p1 * 3.0f;
    d = p0;
}

static inline Vec3f Horner(const Vec3f& a, const Vec3f& b, const Vec3f& c, const Vec3f& d, f32 t)
{
    return ((a * t + b) * t + c) * t + d;
}

Vec3f Spline_Z::Eval(s32 segment, f32 t) const
{
    Vec3f a, b, c, d;
    Coefficients(segment, a, b, c, d);
    return Horner(a, b, c, d, t);
}

// Samples the curve in t steps of 0.125 and stores each chord's ends and length. The segment
// length is the polyline sum, which never exceeds the true arc. ParamOfDistance and
// GetDirectionOnTrack map distances to t through these chords.
void Spline_Z::CalcLength(long segment)
{
    Vec3f a, b, c, d;
    GetParam(segment, a, b, c, d);
    Spline& s = m_Splines[int(segment)];
    Vec3f prev = d;
    s.m_Length = 0.0f;
    for (int k = 1; k <= Spline::NB_CHORDS; ++k) {
        const f32 t = f32(k) * 0.125f;
        const Vec3f p = Horner(a, b, c, d, t);
        SplineChord& chord = s.m_Chords[k - 1];
        chord.m_From = prev;
        chord.m_To = p;
        chord.m_Length = (p - prev).GetNorm();
        s.m_Length += chord.m_Length;
        prev = p;
    }
}

void Spline_Z::CalcLengthOfBestSpline()
{
    m_BestLength = 0.0f;
    for (const Spline& s : m_Splines) m_BestLength += s.m_Length;
}

// Measures the curve only up to tEnd, with the crossing chord taken in proportion. For tEnd 0.3,
// two full chords are added, then the chord ending at 0.375 adds (0.3 + 0.125 - 0.375) / 0.125 =
// 0.4 of its length.
f32 Spline_Z::CalcSplineLen(Vec3f& a, Vec3f& b, Vec3f& c, Vec3f& d, float tEnd)
{
    Vec3f prev = d;
    f32 total = 0.0f;
    for (int k = 1; k <= Spline::NB_CHORDS; ++k) {
        const f32 t = f32(k) * 0.125f;
        const Vec3f p = Horner(a, b, c, d, t);
        const f32 chord = (p - prev).GetNorm();
        if (tEnd < 0.999999f && t > tEnd) {
            total += chord * (tEnd + (0.125f - t)) / 0.125f;
            break;
        }
        total += chord;
        prev = p;
    }
    return total;
}

// ---------------------------------------------------------------- building

void Spline_Z::BuildSpline(const SplinePointArray_Z& points)
{
    ClearContent();
    const int n = points.GetSize();
    // The given points keep indices 0..n-1, and the handles are appended after them. Segment i
    // runs from point i to point i+1.
    if (n < 2) return;   // NOTE: no chain without two points: an empty spline
    m_Points.SetReserve(n);
    for (const Vec3f& p : points) m_Points.Add(p);

    auto addPoint = [this](const Vec3f& p) { return s32(m_Points.Add(p)); };
    auto addSegment = [this](s32 start, s32 end, s32 out) {
        Spline s = {};
        s.m_Start = start;
        s.m_End = end;
        s.m_OutHandle = out;
        s.m_InHandle = end;
        return m_Splines.Add(s);
    };

    // The first out handle sits one sixth of the way towards point 1: half the difference, then
    // divided by 3.
    addSegment(0, 1, addPoint(m_Points[0] + ((m_Points[1] - m_Points[0]) * 0.5f) / 3.0f));
    for (int i = 1; i <= n - 2; ++i) {
        const Vec3f prev = m_Points[i - 1], here = m_Points[i], next = m_Points[i + 1];
        // The tangent direction at an inner point comes from its neighbours. The in handle lies
        // half the incoming chord length along it and the out handle half the outgoing length,
        // each divided by 3. For (0,0,0), (2,0,0) and (4,0,0), the handles are at x 5/3 and 7/3.
        Vec3f D = (next - prev) * 0.5f;
        const f32 a = (here - prev).GetNorm();
        f32 len = D.GetNorm();
        if (len != 0.0f) D = D / len;
        D = D * (0.5f * a);
        m_Splines[i - 1].m_InHandle = addPoint(here - D / 3.0f);
        const f32 b = (next - here).GetNorm();
        // If the incoming chord has length 0, D is already zero here, so the out handle lands on
        // the point itself.
        len = D.GetNorm();
        if (len != 0.0f) D = D / len;
        D = D * (0.5f * b);
        addSegment(i, i + 1, addPoint(here + D / 3.0f));
    }
    const Vec3f last = m_Points[n - 1], beforeLast = m_Points[n - 2];
    // This also covers n = 2, where the loop does not run and segment 0 still holds its end point
    // as the in handle from addSegment.
    m_Splines[n - 2].m_InHandle = addPoint(last - ((last - beforeLast) * 0.5f) / 3.0f);

    for (int i = 0; i < m_Splines.GetSize(); ++i) CalcLength(i);
    CalcLengthOfBestSpline();
}

// Each offset places a handle relative to its own point. offsets[2k] is added to point k and
// offsets[2k+1] to point k+1. For n = 3, four offsets give handle points 3 to 6.
void Spline_Z::BuildSpline(const SplinePointArray_Z& points, const SplinePointArray_Z& offsets)
{
    ClearContent();
    const int n = points.GetSize();
    // NOTE: no chain without two points and two offsets per segment: an empty spline.
    if (n < 2 || offsets.GetSize() < 2 * (n - 1)) return;
    m_Points.SetReserve(n + 2 * (n - 1));
    for (const Vec3f& p : points) m_Points.Add(p);
    for (int k = 0; k < n - 1; ++k) {
        Spline s = {};
        s.m_Start = k;
        s.m_End = k + 1;
        s.m_OutHandle = m_Points.Add(m_Points[k] + offsets[2 * k]);
        s.m_InHandle = m_Points.Add(m_Points[k + 1] + offsets[2 * k + 1]);
        m_Splines.Add(s);
    }
    for (int i = 0; i < m_Splines.GetSize(); ++i) CalcLength(i);
    CalcLengthOfBestSpline();
}

// ---------------------------------------------------------------- track

void Spline_Z::SortSplinesIntoBestSpline(char throughBranches)
{
    // Orders the segments into one chain by walking shared endpoints. A segment walked backwards
    // is reversed so that each one starts where the previous one ended. Segments the walk never
    // reaches are dropped, while every point stays.
    const int np = m_Points.GetSize(), ns = m_Splines.GetSize();
    if (ns == 0 || np == 0) return;

    // Per point, the segments having it as start or end, in segment order (a segment from a
    // point to itself is listed twice there).
    DynArray_Z<s32, 32, 1, 0> first, count, lists, walk;
    DynArray_Z<u8, 32, 1, 0> visited, reversed;
    first.SetSize(np + 1);
    count.SetSize(np);
    for (int p = 0; p < np; ++p) count[p] = 0;
    for (const Spline& s : m_Splines) {
        ++count[s.m_Start];
        ++count[s.m_End];
    }
    first[0] = 0;
    // This is a prefix sum: counts [1,2,1] give first [0,1,3,4], and the slots of point p are
    // lists[first[p] .. first[p+1]-1].
    for (int p = 0; p < np; ++p) first[p + 1] = first[p] + count[p];
    lists.SetSize(2 * ns);
    // The counts are reused as fill cursors, and after the fill they hold each point's segment
    // count again.
    for (int p = 0; p < np; ++p) count[p] = 0;
    for (int i = 0; i < ns; ++i) {
        const Spline& s = m_Splines[i];
        lists[first[s.m_Start] + count[s.m_Start]++] = i;
        lists[first[s.m_End] + count[s.m_End]++] = i;
    }
    visited.SetSize(ns);
    reversed.SetSize(ns);
    for (int i = 0; i < ns; ++i) visited[i] = reversed[i] = 0;

    s32 start = -1;
    // A point on exactly one segment is an open chain's end. If there is none, the chain is taken
    // as a loop.
    for (int p = 0; p < np && start < 0; ++p)
        if (count[p] == 1) start = p;
    if (start < 0) {
        start = 0;
        // NOTE: a loop whose point 0 lies on no segment (a handle) would drop every segment;
        // the walk then starts at the first point that lies on one.
        for (int p = 0; p < np && count[start] == 0; ++p) start = p;
    }
    if (count[start] == 0) return;

    const s32 s0 = lists[first[start]];
    visited[s0] = 1;
    walk.Add(s0);
    s32 current;
    // When the start point is the first segment's end, that segment is walked backwards.
    if (count[m_Splines[s0].m_End] == 1) {
        reversed[s0] = 1;
        current = m_Splines[s0].m_Start;
    } else {
        current = m_Splines[s0].m_End;
    }
    // Without throughBranches, the walk stops on reaching a point shared by three or more
    // segments. With it, the walk takes the first unvisited segment there in segment order.
    while (throughBranches || count[current] <= 2) {
        s32 next = -1;
        for (s32 k = 0; k < count[current] && next < 0; ++k)
            if (!visited[lists[first[current] + k]]) next = lists[first[current] + k];
        if (next < 0) break;
        visited[next] = 1;
        walk.Add(next);
        if (m_Splines[next].m_Start == current) {
            current = m_Splines[next].m_End;
        } else {
            reversed[next] = 1;
            current = m_Splines[next].m_Start;
        }
    }

    DynArray_Z<Spline, 32, 1, 0> ordered;
    ordered.SetReserve(walk.GetSize());
    for (s32 i : walk) {
        Spline s = m_Splines[i];
        if (reversed[i]) {
            // Swapping the handles together with the ends keeps the out handle next to the new
            // start, so the same curve is traced backwards.
            const s32 start0 = s.m_Start, out0 = s.m_OutHandle;
            s.m_Start = s.m_End;
            s.m_End = start0;
            s.m_OutHandle = s.m_InHandle;
            s.m_InHandle = out0;
        }
        ordered.Add(s);
    }
    m_Splines = ordered;
}

void Spline_Z::BuildTrack(char throughBranches)
{
    // Runs only while the best length is 0. Loaded data and either BuildSpline normally set it, so
    // the segments are then kept as they stand.
    if (m_BestLength != 0.0f) return;
    SortSplinesIntoBestSpline(throughBranches);
    for (int i = 0; i < m_Splines.GetSize(); ++i) CalcLength(i);
    CalcLengthOfBestSpline();
    const int ns = m_Splines.GetSize();
    // Two segments always share their middle point, so closure is only judged from three segments
    // up.
    if (ns >= 3) {
        const Spline& a = m_Splines[0];
        const Spline& z = m_Splines[ns - 1];
        if (a.m_Start == z.m_Start || a.m_Start == z.m_End || a.m_End == z.m_Start || a.m_End == z.m_End)
            EnableFlag(SPLINE_FLAG_CLOSED_TRACK);
    }
}

// ---------------------------------------------------------------- evaluation

s32 Spline_Z::GetSplineId(float ratio)
{
    // With lengths [4,6] and ratio 0.5 the distance is 5, and the sums 4 then 10 stop at segment
    // 1. Ratio 1 also gives 1. A negative ratio or an empty spline gives -1.
    const f32 d = m_BestLength * ratio;
    s32 i = 0;
    f32 sum = 0.0f;
    while (i < m_Splines.GetSize() && !(sum > d)) sum += m_Splines[i++].m_Length;
    return i - 1;
}

// into is the distance from the segment's start: in the example above, 5 - (10 - 6) = 1. Past the
// end, the last segment is returned with into beyond its length.
s32 Spline_Z::FindSegment(float ratio, f32& into) const
{
    const f32 d = m_BestLength * ratio;
    s32 i = 0;
    f32 sum = 0.0f;
    while (i < m_Splines.GetSize() && !(sum > d)) sum += m_Splines[i++].m_Length;
    if (i == 0) {
        // NOTE: a negative ratio would address the segment before the first: the first point.
        into = 0.0f;
        return 0;
    }
    into = d - (sum - m_Splines[i - 1].m_Length);
    return i - 1;
}

// t is interpolated linearly inside the chord that contains into. With eight chords of length 1,
// into 2.5 gives 0.25 + 0.125 * 0.5 = 0.3125. Distances at or past the chord total give 1.
f32 Spline_Z::ParamOfDistance(const Spline& s, f32 into)
{
    f32 c = 0.0f, t = 0.0f;
    for (const SplineChord& chord : s.m_Chords) {
        if (c + chord.m_Length > into) {
            if (chord.m_Length > 0.0f) t += 0.125f * (into - c) / chord.m_Length;
            return t;
        }
        t += 0.125f;
        c += chord.m_Length;
    }
    return 1.0f;
}

f32 Spline_Z::GetValueOnTrack(float ratio, Vec3f& pos)
{
    if (m_Splines.GetSize() == 0) return 0.0f;
    f32 into;
    const s32 i = FindSegment(ratio, into);
    pos = Eval(i, ParamOfDistance(m_Splines[i], into));
    return into;
}

// The distance is scaled by the norm of (m[0][0], m[1][0], m[2][0]), which is the node's scale
// when that scale is uniform.
f32 Spline_Z::GetValueOnTrack(const Node_ZHdl& node, float ratio, Vec3f& pos)
{
    const f32 into = GetValueOnTrack(ratio, pos);
    Node_Z* n = node;
    Mat4x4* m = n ? n->GetWorldMatrix() : nullptr;
    if (!m) return into;
    pos = *m * pos;
    return into * Vec3f(m->m[0][0], m->m[1][0], m->m[2][0]).GetNorm();
}

// Uses >= so that into at a chord's end stays in that chord. dir is an unnormalised curve
// difference from the chord's start t0. When into sits at t0, t moves one whole chord further so
// that dir is not zero. Past every chord, dir is left as it was.
f32 Spline_Z::GetDirectionOnTrack(float ratio, Vec3f& dir)
{
    if (m_Splines.GetSize() == 0) return -1.0f;
    f32 into;
    const s32 i = FindSegment(ratio, into);
    const Spline& s = m_Splines[i];
    f32 c = 0.0f, t = 0.0f;
    for (const SplineChord& chord : s.m_Chords) {
        if (c + chord.m_Length >= into) {
            const f32 t0 = t, e = into - c;
            // NOTE: a chord of length 0 adds nothing instead of dividing by zero.
            t = t0 + (chord.m_Length > 0.0f ? 0.125f * e / chord.m_Length : 0.0f);
            if (e < 0.000001f) t += 0.125f;
            dir = Eval(i, t) - Eval(i, t0);
            return into;
        }
        t += 0.125f;
        c += chord.m_Length;
    }
    return into;
}

// Extends straight out from an end point, away from its handle, by |best length * e|, capped at
// the handle distance. With ratio 1.2, best 50 and the handle 4 away, pos moves 4 and 10 is
// returned. Every ratio of 0 or above is measured from the last end.
f32 Spline_Z::GetValueOutTrack(float ratio, Vec3f& pos)
{
    const int ns = m_Splines.GetSize();
    if (ns == 0) return 0.0f;
    Vec3f h;
    f32 e;
    if (ratio < 0.0f) {
        const Spline& s = m_Splines[0];
        pos = m_Points[s.m_Start];
        h = pos - m_Points[s.m_OutHandle];
        e = -ratio;
    } else {
        const Spline& s = m_Splines[ns - 1];
        pos = m_Points[s.m_End];
        h = pos - m_Points[s.m_InHandle];
        e = ratio - 1.0f;
    }
    const f32 dist = std::fabs(m_BestLength * e);
    const f32 len = h.GetNorm();
    if (len < 0.000001f) return 0.0f;
    pos += (h / len) * Min(dist, len);
    return dist;
}

// segment and segmentStart carry over between calls, so a growing distance resumes from the
// current segment. The search only moves forward. A segment of -1 or one past the end restarts it
// at 0.
void Spline_Z::GetPos(long& segment, float& segmentStart, float distance, Vec3f& pos)
{
    const int ns = m_Splines.GetSize();
    if (ns == 0) {
        segment = 0;
        segmentStart = 0.0f;
        return;
    }
    if (segment < 0 || segment >= ns) {   // NOTE: a cursor past the array starts again too
        segment = 0;
        segmentStart = 0.0f;
    }
    while (segment < ns && segmentStart + m_Splines[int(segment)].m_Length <= distance) {
        segmentStart += m_Splines[int(segment)].m_Length;
        ++segment;
    }
    if (segment >= ns) {
        // NOTE: a distance at or past the end stays on the last segment: its end point.
        segment = ns - 1;
        // Stepping back makes into at least the last length, so ParamOfDistance returns 1. With
        // lengths [4,6] and distance 12, the result is segment 1 with into 8.
        segmentStart -= m_Splines[ns - 1].m_Length;
    }
    pos = Eval(s32(segment), ParamOfDistance(m_Splines[int(segment)], distance - segmentStart));
}

// Each segment from first to last is sampled at steps points. The sample whose chord start is
// nearest wins, and ties go to the later sample. The arc run includes that chord, so the ratio
// refers to the chord's end, and direction is the unnormalised chord. A first out of range
// searches every segment.
f32 Spline_Z::GetTrackRatioFromNearestPoint(Vec3f point, float& distance, unsigned long& segment, Vec3f& direction,
                                            long first, long last, unsigned long steps)
{
    const long ns = m_Splines.GetSize();
    distance = FAR_DISTANCE;
    segment = 0;
    const f32 dt = 1.0f / f32(steps);
    if (first < 0 || first >= ns) {
        first = 0;
        last = ns - 1;
    }
    if (last >= ns) last = ns - 1;
    f32 run = 0.0f, best = 0.0f;
    // Segments before first add their stored lengths, while sampled chords add their own. The two
    // differ when steps is not 8.
    for (long s = 0; s < first; ++s) run += m_Splines[int(s)].m_Length;
    for (long s = first; s <= last; ++s) {
        Vec3f a, b, c, d;
        GetParam(s, a, b, c, d);
        Vec3f prev = m_Points[m_Splines[int(s)].m_Start];
        for (unsigned long k = 1; k <= steps; ++k) {
            const Vec3f p = Horner(a, b, c, d, f32(k) * dt);
            const Vec3f chord = p - prev;
            run += chord.GetNorm();
            const f32 away = (point - prev).GetNorm();
            if (away <= distance) {
                segment = (unsigned long)s;
                distance = away;
                best = run;
                direction = chord;
            }
            prev = p;
        }
    }
    // NOTE: a spline without a track (best length 0) answers ratio 0 instead of 0 / 0.
    if (m_BestLength == 0.0f) return 0.0f;
    return best / m_BestLength;
}

// ---------------------------------------------------------------- placement

void Spline_Z::LocalToWorld(const Node_ZHdl& node)
{
    // Runs once until ClearContent. Handles are transformed with the other points. Lengths are
    // scaled by the first-column norm instead of being re-measured. The sphere radius uses the
    // norm of the vector (m[2][0], m[2][1], m[2][2]).
    if (m_bInWorld) return;
    Node_Z* n = node;
    Mat4x4* mp = n ? n->GetWorldMatrix() : nullptr;
    if (!mp) return;
    const Mat4x4& m = *mp;
    const f32 scale = Vec3f(m.m[0][0], m.m[1][0], m.m[2][0]).GetNorm();
    for (Vec3f& p : m_Points) p = m * p;
    for (Spline& s : m_Splines) {
        s.m_Length *= scale;
        for (SplineChord& c : s.m_Chords) {
            c.m_From = m * c.m_From;
            c.m_To = m * c.m_To;
            c.m_Length *= scale;
        }
    }
    CalcLengthOfBestSpline();
    m_BSphere.m_Center = m * m_BSphere.m_Center;
    m_BSphere.m_Radius *= Vec3f(m.m[2][0], m.m[2][1], m.m[2][2]).GetNorm();
    m_bInWorld = true;
}
