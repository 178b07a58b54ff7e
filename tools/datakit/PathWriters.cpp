/*
 * Builds and serialises path objects: splines, spline zones (also written as occluders, cull masks
 * and camera zones) and navigation graphs. The builders fill records from plain point lists.
 * SmoothSpline and StraightSpline make Bezier handles, PolygonZones and OneZone make zones with a
 * one-cell grid, and MakeGraphLevel makes vertices, arcs and a bucket grid. Builders measure
 * splines with MeasureSpline before returning. Each writer starts with the object head; the zone
 * writers reuse WriteSpline, so a zone payload is a spline payload followed by its zones, grid and
 * any camera data.
 */
#include "PathWriters.h"
#include <algorithm>
#include <cmath>

namespace {

// Set in the head of splines, spline zones, occluders and cull masks by PathHead.
constexpr uint16_t OBJFLAG_NO_COLLISION_GRID = 0x20;

// Small component-wise vector helpers used by the builders below.
SceneVec3 Sub(const SceneVec3& a, const SceneVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
SceneVec3 Plus(const SceneVec3& a, const SceneVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
SceneVec3 Scale(const SceneVec3& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float Length(const SceneVec3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// The cubic through P0, P1, P2, P3 at t (Bernstein form).
SceneVec3 Bezier(const SceneVec3& p0, const SceneVec3& p1, const SceneVec3& p2, const SceneVec3& p3, float t)
{
    // The four weights always sum to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
    const float u = 1.0f - t;
    const float b0 = u * u * u, b1 = 3.0f * u * u * t, b2 = 3.0f * u * t * t, b3 = t * t * t;
    return {b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x, b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y,
            b0 * p0.z + b1 * p1.z + b2 * p2.z + b3 * p3.z};
}

// Writes the point count and points, then the segment count and each segment with its chords, then
// s.words and bestLength. No count precedes s.words.
void SplinePayload(PayloadWriter& w, const SplineRecord& s)
{
    w.U32(uint32_t(s.points.size()));
    for (const SceneVec3& p : s.points) WriteSceneVec(w, p);
    w.U32(uint32_t(s.segments.size()));
    for (const SplineSegmentRecord& seg : s.segments) {
        w.S32(seg.start);
        w.S32(seg.end);
        w.S32(seg.outHandle);
        w.S32(seg.inHandle);
        w.U32(seg.unused);
        w.F32(seg.length);
        for (const SplineChordRecord& c : seg.chords) {
            WriteSceneVec(w, c.from);
            WriteSceneVec(w, c.to);
            w.F32(c.length);
        }
    }
    for (uint32_t word : s.words) w.U32(word);
    w.F32(s.bestLength);
}

void U16List(PayloadWriter& w, const std::vector<uint16_t>& list)
{
    w.U32(uint32_t(list.size()));
    for (uint16_t v : list) w.U16(v);
}

} // namespace

// Only these four kinds get the no-collision-grid flag; any other kind keeps the default head
// flags.
ObjectHeadRecord PathHead(uint16_t kind, const SceneSphere& sphere)
{
    ObjectHeadRecord head;
    head.kind = kind;
    head.sphere = sphere;
    if (kind == KIND_SPLINE || kind == KIND_SPLINEZONE || kind == KIND_OCCLUDER || kind == KIND_CULLMASK)
        head.flags = OBJFLAG_NO_COLLISION_GRID;
    return head;
}

// ---------------------------------------------------------------- splines

void WriteSpline(PayloadWriter& w, const std::string& objectName, const ObjectHeadRecord& head, const SplineRecord& s)
{
    WriteObjectHead(w, objectName, head);
    SplinePayload(w, s);
}

// Approximates each segment's length by eight chords at t = 1/8 to 8/8, stores the chords and adds
// them up. bestLength is the sum over all segments. For a segment from (0,0,0) to (8,0,0) with
// handles at thirds, the curve moves uniformly, so each chord is 1 and the length is 8.
void MeasureSpline(SplineRecord& s)
{
    s.bestLength = 0.0f;
    for (SplineSegmentRecord& seg : s.segments) {
        // outHandle is the control point next to the start and inHandle the one next to the end.
        // at() throws std::out_of_range if any index is outside points.
        const SceneVec3 &p0 = s.points.at(size_t(seg.start)), &p1 = s.points.at(size_t(seg.outHandle)),
                        &p2 = s.points.at(size_t(seg.inHandle)), &p3 = s.points.at(size_t(seg.end));
        seg.length = 0.0f;
        SceneVec3 prev = p0;
        for (int k = 1; k <= 8; ++k) {
            const SceneVec3 p = Bezier(p0, p1, p2, p3, float(k) * 0.125f);
            // The chord index is unchecked, so seg.chords must hold at least eight entries.
            SplineChordRecord& c = seg.chords[size_t(k - 1)];
            c.from = prev;
            c.to = p;
            c.length = Length(Sub(p, prev));
            seg.length += c.length;
            prev = p;
        }
        s.bestLength += seg.length;
    }
}

// Makes a curve through every point of P. Fewer than two points gives an empty spline. Handle
// points are appended after the input points, so indices 0 to n-1 stay the given points.
SplineRecord SmoothSpline(const std::vector<SceneVec3>& P)
{
    SplineRecord s;
    const size_t n = P.size();
    if (n < 2) return s;
    s.points = P;
    auto add = [&s](const SceneVec3& p) {
        s.points.push_back(p);
        return int32_t(s.points.size() - 1);
    };
    std::vector<int32_t> out(n - 1), in(n - 1);
    // The first handle lies a sixth of the way along the first chord; for P0 = (0,0,0) and P1 =
    // (6,0,0), it is (1,0,0).
    out[0] = add(Plus(P[0], Scale(Sub(P[1], P[0]), 1.0f / 6.0f)));
    for (size_t i = 1; i + 1 < n; ++i) {
        // The tangent at an inner point follows the line between its two neighbours, scaled to
        // unit length. If the neighbours coincide, D stays zero and both handles sit on the point.
        SceneVec3 D = Scale(Sub(P[i + 1], P[i - 1]), 0.5f);
        const float len = Length(D);
        if (len != 0.0f) D = Scale(D, 1.0f / len);
        // Each handle is set back along the tangent by a sixth (0.5 / 3) of the adjacent chord's
        // length; a chord of 6 puts the handle 1 unit from the point.
        in[i - 1] = add(Sub(P[i], Scale(D, 0.5f * Length(Sub(P[i], P[i - 1])) / 3.0f)));
        out[i] = add(Plus(P[i], Scale(D, 0.5f * Length(Sub(P[i + 1], P[i])) / 3.0f)));
    }
    // The last in-handle mirrors the first out-handle: a sixth of the way back along the last
    // chord.
    in[n - 2] = add(Sub(P[n - 1], Scale(Sub(P[n - 1], P[n - 2]), 1.0f / 6.0f)));
    for (size_t k = 0; k + 1 < n; ++k) {
        SplineSegmentRecord seg;
        seg.start = int32_t(k);
        seg.end = int32_t(k + 1);
        seg.outHandle = out[k];
        seg.inHandle = in[k];
        s.segments.push_back(seg);
    }
    MeasureSpline(s);
    return s;
}

// Makes straight segments between consecutive corners, and from the last corner back to the first
// when closed. With no corners there are no segments. One corner, when closed, gives one
// zero-length segment from point 0 to itself, because (0 + 1) % 1 is 0.
SplineRecord StraightSpline(const std::vector<SceneVec3>& corners, bool closed)
{
    SplineRecord s;
    const size_t n = corners.size();
    s.points = corners;
    const size_t spans = closed ? n : (n ? n - 1 : 0);
    for (size_t k = 0; k < spans; ++k) {
        const size_t a = k, b = (k + 1) % n;
        const SceneVec3 d = Sub(corners[b], corners[a]);
        SplineSegmentRecord seg;
        seg.start = int32_t(a);
        seg.end = int32_t(b);
        // Handles at one and two thirds keep each segment a straight line crossed at even speed.
        s.points.push_back(Plus(corners[a], Scale(d, 1.0f / 3.0f)));
        seg.outHandle = int32_t(s.points.size() - 1);
        s.points.push_back(Plus(corners[a], Scale(d, 2.0f / 3.0f)));
        seg.inHandle = int32_t(s.points.size() - 1);
        s.segments.push_back(seg);
    }
    MeasureSpline(s);
    return s;
}

// ---------------------------------------------------------------- spline zones

void WriteSplineZone(PayloadWriter& w, const std::string& objectName, const ObjectHeadRecord& head,
                     const SplineZoneRecord& z)
{
    // The zone payload starts with the same head and spline as WriteSpline writes.
    WriteSpline(w, objectName, head, z.spline);
    w.U32(uint32_t(z.zones.size()));
    for (const SplineZoneZoneRecord& zone : z.zones) {
        U16List(w, zone.border);
        U16List(w, zone.second);
        w.U16(zone.orientation);
        w.U16(zone.kept);
        w.F32(zone.height);
    }
    w.F32(z.originX);
    w.F32(z.originZ);
    w.F32(z.secondX);
    w.F32(z.secondZ);
    w.F32(z.invExtentX);
    w.F32(z.invExtentZ);
    // The cell lists follow with no count of their own.
    w.S32(z.columns);
    w.S32(z.rows);
    for (const std::vector<uint16_t>& cell : z.cells) U16List(w, cell);
}

// Takes the head by value and overrides only its kind, so the caller's head is left unchanged; the
// payload is the plain spline-zone one.
void WriteOccluder(PayloadWriter& w, const std::string& objectName, ObjectHeadRecord head, const SplineZoneRecord& z)
{
    head.kind = KIND_OCCLUDER;
    WriteSplineZone(w, objectName, head, z);
}

void WriteCullMask(PayloadWriter& w, const std::string& objectName, ObjectHeadRecord head, const SplineZoneRecord& z)
{
    head.kind = KIND_CULLMASK;
    WriteSplineZone(w, objectName, head, z);
}

// After the spline-zone payload come the camera records, each followed by its edge's length and
// direction, and then the index lists.
void WriteCameraZone(PayloadWriter& w, const std::string& objectName, ObjectHeadRecord head, const CameraZoneFileRecord& z)
{
    head.kind = KIND_CAMERAZONE;
    WriteSplineZone(w, objectName, head, z.zone);
    const SplineRecord& s = z.zone.spline;
    w.U32(uint32_t(z.records.size()));
    for (const CameraZoneCamRecord& r : z.records) {
        for (float f : {r.yaw, r.fov, r.height, r.distance, r.fog, r.farClip, r.nearClip, r.spare}) w.F32(f);
        for (float f : r.fogColor) w.F32(f);
        w.U16(r.flags);
        w.U16(r.edgeSpline);
        w.U16(r.point);
        w.U16(r.reserved);
        // The edge direction is taken in the XZ plane from the endpoints of segment edgeSpline,
        // ignoring y. For ends (0,0,0) and (3,5,4), the length is 5 and the direction is (0.6, 0,
        // 0.8). A segment or point index out of range leaves all three values at 0.
        float length = 0.0f, dx = 0.0f, dz = 0.0f;
        if (r.edgeSpline < s.segments.size()) {
            const SplineSegmentRecord& seg = s.segments[r.edgeSpline];
            if (seg.start >= 0 && size_t(seg.start) < s.points.size() && seg.end >= 0 && size_t(seg.end) < s.points.size()) {
                const SceneVec3 a = s.points[size_t(seg.start)], b = s.points[size_t(seg.end)];
                dx = b.x - a.x;
                dz = b.z - a.z;
                length = std::sqrt(dx * dx + dz * dz);
                if (length > 0.0f) {
                    dx /= length;
                    dz /= length;
                }
            }
        }
        w.F32(length);
        w.F32(dx);
        w.F32(0.0f);
        w.F32(dz);
    }
    w.U32(uint32_t(z.lists.size()));
    for (const std::vector<uint16_t>& list : z.lists) {
        w.U32(uint32_t(list.size()));
        for (uint16_t i : list) w.U16(i);
    }
}

// Makes one zone per closed outline of point indices. Each edge is stored once even when two
// outlines share it, and a zone's border lists edge indices. For squares A = [0,1,2,3] and B =
// [2,1,4,5], A stores edge (1,2), and B's first edge (2,1) reuses it in reverse.
SplineZoneRecord PolygonZones(const std::vector<SceneVec3>& points, const std::vector<std::vector<uint16_t>>& outlines,
                              float height)
{
    SplineZoneRecord z;
    z.spline.points = points;
    std::vector<std::pair<uint16_t, uint16_t>> edges;
    for (const std::vector<uint16_t>& outline : outlines) {
        SplineZoneZoneRecord zone;
        for (size_t k = 0; k < outline.size(); ++k) {
            const uint16_t a = outline[k], b = outline[(k + 1) % outline.size()];
            size_t found = edges.size();
            bool forward = true;
            for (size_t e = 0; e < edges.size(); ++e) {
                // The search stops at the first stored edge matching in either direction; a
                // reversed match clears forward.
                if (edges[e] == std::make_pair(a, b)) found = e;
                else if (edges[e] == std::make_pair(b, a)) found = e, forward = false;
                if (found != edges.size()) break;
            }
            if (found == edges.size()) edges.push_back({a, b});
            zone.border.push_back(uint16_t(found));
            // Bit k marks border edge k as running in its stored direction. Only the first 16
            // edges fit the 16-bit mask, so later edges of a longer outline leave no bit.
            if (forward && k < 16) zone.orientation = uint16_t(zone.orientation | (1u << k));
        }
        zone.height = height;
        z.zones.push_back(zone);
    }
    for (const auto& [a, b] : edges) {
        SplineSegmentRecord seg;
        seg.start = a;
        seg.end = b;
        // Handles on the endpoints keep each edge straight, so the measured length is the distance
        // between its ends.
        seg.outHandle = a;
        seg.inHandle = b;
        z.spline.segments.push_back(seg);
    }
    MeasureSpline(z.spline);
    // The grid box covers X and Z only; with no points, it sits at 0.
    float minX = points.empty() ? 0.0f : points[0].x, maxX = minX;
    float minZ = points.empty() ? 0.0f : points[0].z, maxZ = minZ;
    for (const SceneVec3& c : points) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minZ = std::min(minZ, c.z);
        maxZ = std::max(maxZ, c.z);
    }
    z.originX = minX;
    z.originZ = minZ;
    // Extents below 1 are raised to 1, so a flat or empty outline still has a cell and no division
    // by zero; a box 0.5 wide gives an invExtentX of 1.
    z.invExtentX = 1.0f / std::max(maxX - minX, 1.0f);
    z.invExtentZ = 1.0f / std::max(maxZ - minZ, 1.0f);
    // A single grid cell lists every zone, 0 to outlines.size() - 1.
    z.columns = z.rows = 1;
    std::vector<uint16_t> all;
    for (size_t i = 0; i < outlines.size(); ++i) all.push_back(uint16_t(i));
    z.cells = {all};
    return z;
}

// Makes one zone from a closed straight outline. All of its edges run forward and are marked so in
// the first 16 orientation bits, and the single cell holds zone 0.
SplineZoneRecord OneZone(const std::vector<SceneVec3>& corners, float height)
{
    SplineZoneRecord z;
    z.spline = StraightSpline(corners, true);
    SplineZoneZoneRecord zone;
    for (size_t k = 0; k < z.spline.segments.size(); ++k) {
        zone.border.push_back(uint16_t(k));
        if (k < 16) zone.orientation = uint16_t(zone.orientation | (1u << k));
    }
    zone.height = height;
    z.zones.push_back(zone);
    float minX = corners.empty() ? 0.0f : corners[0].x, maxX = minX;
    float minZ = corners.empty() ? 0.0f : corners[0].z, maxZ = minZ;
    for (const SceneVec3& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minZ = std::min(minZ, c.z);
        maxZ = std::max(maxZ, c.z);
    }
    // A flat outline (a wall seen from above) still gets a cell of some width.
    const float width = std::max(maxX - minX, 1.0f), depth = std::max(maxZ - minZ, 1.0f);
    z.originX = minX;
    z.originZ = minZ;
    z.invExtentX = 1.0f / width;
    z.invExtentZ = 1.0f / depth;
    z.columns = z.rows = 1;
    z.cells = {{0}};
    return z;
}

// ---------------------------------------------------------------- graphs

void WriteGraph(PayloadWriter& w, const std::string& objectName, const ObjectHeadRecord& head, const GraphRecord& g)
{
    WriteObjectHead(w, objectName, head);
    // The layout is the dropped word, the level count and keptWord, then each level, and a final 0
    // word.
    w.U32(g.dropped);
    w.U32(uint32_t(g.levels.size()));
    w.U32(g.keptWord);
    for (const GraphLevelRecord& l : g.levels) {
        w.U32(uint32_t(l.vertices.size()));
        w.U32(l.unusedVertexWord);
        w.U32(uint32_t(l.arcs.size()));
        w.U32(l.unusedArcWord);
        // The vertex block, framed by 0 words, is written only when the level has vertices.
        if (!l.vertices.empty()) {
            w.U32(0);
            for (const GraphVertexRecord& v : l.vertices) {
                w.U32(v.word2);
                // The arc and extra counts are single bytes, so each must stay at 255 or fewer.
                w.U8(uint8_t(v.arcs.size()));
                for (uint32_t a : v.arcs) w.U32(a);
                w.S16(v.index);
                w.U32(v.word0);
                WriteSceneVec(w, v.position);
                w.U8(uint8_t(v.extra.size()));
                for (uint8_t b : v.extra) w.U8(b);
            }
            w.U32(0);
        }
        w.U32(l.bucketsPerSide);
        w.U32(l.bucketsPresent);
        w.U32(0);
        for (const GraphArcRecord& a : l.arcs) {
            w.U32(a.words[0]);
            w.U32(a.words[1]);
            w.U32(a.from);
            w.U32(a.to);
            WriteSceneVec(w, a.fromHandle);
            WriteSceneVec(w, a.toHandle);
        }
        w.U32(0);
        WriteSceneVec(w, l.boxMin);
        WriteSceneVec(w, l.boxMax);
        w.U32(uint32_t(l.volumes.size()));
        for (const GraphVolumeRecord& v : l.volumes) {
            w.U32(uint32_t(v.outline.size()));
            for (const auto& p : v.outline) {
                w.F32(p[0]);
                w.F32(p[1]);
            }
            w.U32(uint32_t(v.planes.size()));
            for (const auto& p : v.planes)
                for (float f : p) w.F32(f);
            w.F32(v.values[0]);
            w.F32(v.values[1]);
            w.U8(v.byte);
            w.F32(v.value);
            w.U32(v.word);
        }
        w.U32(0);
        // The bucket grid is written under the same conditions MakeGraphLevel uses to build it, in
        // three passes: a flag for each row, then a flag for each cell of present rows, then the
        // vertex list of each present cell.
        if (!l.vertices.empty() && l.bucketsPresent && l.bucketsPerSide) {
            for (const GraphBucketRowRecord& r : l.rows) w.U8(r.present ? 1 : 0);
            for (const GraphBucketRowRecord& r : l.rows)
                if (r.present)
                    for (const GraphBucketCellRecord& c : r.cells) w.U8(c.present ? 1 : 0);
            for (const GraphBucketRowRecord& r : l.rows)
                if (r.present)
                    for (const GraphBucketCellRecord& c : r.cells)
                        if (c.present) {
                            w.U32(uint32_t(c.vertices.size()));
                            for (uint32_t v : c.vertices) w.U32(v);
                        }
        }
        w.U32(0);
    }
    w.U32(0);
}

// A placeholder object: the head followed only by the index of a graph.
void WriteGraphDummy(PayloadWriter& w, const std::string& objectName, const ObjectHeadRecord& head, int32_t graphIndex)
{
    WriteObjectHead(w, objectName, head);
    w.S32(graphIndex);
}

// Vertex i takes points[i] and index i. Each arc is straight, with handles at its thirds, and its
// index is added to both endpoints' arc lists, once for a loop. at() throws if an arc names a
// missing point.
GraphLevelRecord MakeGraphLevel(const std::vector<SceneVec3>& points,
                                const std::vector<std::pair<uint32_t, uint32_t>>& arcs, uint32_t perSide)
{
    GraphLevelRecord l;
    for (size_t i = 0; i < points.size(); ++i) {
        GraphVertexRecord v;
        v.index = int16_t(i);
        v.position = points[i];
        l.vertices.push_back(v);
    }
    for (size_t k = 0; k < arcs.size(); ++k) {
        GraphArcRecord a;
        a.from = arcs[k].first;
        a.to = arcs[k].second;
        const SceneVec3 p = points.at(a.from), q = points.at(a.to), d = Sub(q, p);
        a.fromHandle = Plus(p, Scale(d, 1.0f / 3.0f));
        a.toHandle = Plus(p, Scale(d, 2.0f / 3.0f));
        l.arcs.push_back(a);
        l.vertices[a.from].arcs.push_back(uint32_t(k));
        if (a.to != a.from) l.vertices[a.to].arcs.push_back(uint32_t(k));
    }
    // The bounding box spans all three axes; with no points, it keeps its default.
    if (!points.empty()) {
        l.boxMin = l.boxMax = points[0];
        for (const SceneVec3& p : points) {
            l.boxMin = {std::min(l.boxMin.x, p.x), std::min(l.boxMin.y, p.y), std::min(l.boxMin.z, p.z)};
            l.boxMax = {std::max(l.boxMax.x, p.x), std::max(l.boxMax.y, p.y), std::max(l.boxMax.z, p.z)};
        }
    }
    l.bucketsPerSide = perSide;
    // A level with no buckets or no points gets no rows, and bucketsPresent keeps its default.
    if (perSide == 0 || points.empty()) return l;
    l.bucketsPresent = 1;
    l.rows.resize(perSide);
    const float n = float(perSide);
    // Cells are square, sized by the longer of the X and Z spans. For a 10 by 4 box with perSide
    // 5, a cell is 2, so a point 9 along X falls in row 4 and one 4 along Z in cell 2.
    const float cell = std::max((l.boxMax.x - l.boxMin.x) / n, (l.boxMax.z - l.boxMin.z) / n);
    auto slot = [&](float d) {
        // Offsets below 0 go to slot 0 and those past the grid to the last slot. A zero cell size
        // (all points at one X and Z) puts every point in slot 0.
        const float s = cell > 0.0f ? d / cell : 0.0f;
        return std::min(uint32_t(std::max(s, 0.0f)), perSide - 1);
    };
    for (size_t i = 0; i < points.size(); ++i) {
        // Rows are indexed by X and cells by Z. A row is marked present and given its perSide
        // cells only when its first point arrives.
        GraphBucketRowRecord& row = l.rows[slot(points[i].x - l.boxMin.x)];
        if (!row.present) {
            row.present = true;
            row.cells.resize(perSide);
        }
        GraphBucketCellRecord& c = row.cells[slot(points[i].z - l.boxMin.z)];
        c.present = true;
        c.vertices.push_back(uint32_t(i));
    }
    return l;
}
