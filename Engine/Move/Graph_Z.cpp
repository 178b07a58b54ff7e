// Graph_Z and GraphLevel_Z: the levels and their lookups
// Navigation graphs: levels, their arrays and bucket grid, the nearest-vertex lookup and the
// edge tests between vertices.
#include "Move/Graph_Z.h"

// ---------------------------------------------------------------- vertices

GraphVertex_Z* GraphVertex_Z::GetFarEnd(s32 i) const
{
    // The arc slot may be empty, which gives null. Otherwise the endpoint that is not this vertex
    // is returned. An arc from this vertex to itself returns this vertex.
    const GraphArc_Z* arc = m_Arcs[i];
    if (!arc) return nullptr;
    return arc->m_pFrom == this ? arc->m_pTo : arc->m_pFrom;
}

// A linear scan over this vertex's arcs that returns the first arc whose far end is other. A null
// other, or no such arc, gives null.
GraphArc_Z* GraphVertex_Z::GetDirectEdgeWith(const GraphVertex_Z* other) const
{
    if (!other) return nullptr;
    for (s32 i = 0; i < m_Arcs.GetSize(); ++i)
        if (m_Arcs[i] && GetFarEnd(i) == other) return m_Arcs[i];
    return nullptr;
}

bool GraphVertex_Z::HasDirectEdgeWith(const GraphVertex_Z* other) const { return GetDirectEdgeWith(other) != nullptr; }

// ---------------------------------------------------------------- levels

GraphLevel_Z::~GraphLevel_Z() { Clear(); }

// Buckets go first, then the volumes and both arrays. Counts and capacities are all zeroed, so a
// later SetCounts clamps to 0 until Init allocates again.
void GraphLevel_Z::Clear()
{
    EmptyBuckets();
    m_Volumes.Flush();
    delete[] m_pVertices;
    m_pVertices = nullptr;
    delete[] m_pArcs;
    m_pArcs = nullptr;
    m_nVertices = m_nArcs = 0;
    m_nAllocatedVertices = m_nAllocatedArcs = 0;
}

// Replaces both arrays and leaves the buckets and volumes as they are. The used counts start at 0
// and are set afterwards through SetCounts. A zero request counts as success with a null array.
// Each capacity is recorded only when its array exists. The result is 1 when every requested array
// exists and 0 otherwise.
u32 GraphLevel_Z::Init(unsigned long vertices, unsigned long arcs)
{
    delete[] m_pVertices;
    delete[] m_pArcs;
    m_pVertices = vertices ? new GraphVertex_Z[vertices] : nullptr;
    m_pArcs = arcs ? new GraphArc_Z[arcs] : nullptr;
    m_nVertices = m_nArcs = 0;
    const bool ok = (m_pVertices || !vertices) && (m_pArcs || !arcs);
    m_nAllocatedVertices = m_pVertices ? u32(vertices) : 0;
    m_nAllocatedArcs = m_pArcs ? u32(arcs) : 0;
    return ok ? 1 : 0;
}

// Clamps to the allocated capacity. For example, a capacity of 10 with a request of 12 leaves 10
// in use.
void GraphLevel_Z::SetCounts(u32 vertices, u32 arcs)
{
    m_nVertices = Min(vertices, m_nAllocatedVertices);
    m_nArcs = Min(arcs, m_nAllocatedArcs);
}

// The grid is square, m_nBucketsPerSide rows by m_nBucketsPerSide cells. Each bucket is deleted,
// each row array and the row table are released with Free_Z, and null rows are skipped.
// m_nBucketsPerSide itself is left unchanged.
void GraphLevel_Z::EmptyBuckets()
{
    if (!m_pppBuckets) return;
    for (u32 r = 0; r < m_nBucketsPerSide; ++r) {
        GraphBucket_Z** row = m_pppBuckets[r];
        if (!row) continue;
        for (u32 c = 0; c < m_nBucketsPerSide; ++c) delete row[c];
        Free_Z(row);
    }
    Free_Z(m_pppBuckets);
    m_pppBuckets = nullptr;
}

// Returns null for a missing grid, an out-of-range index or a null row. An in-range cell may
// itself be null.
const GraphBucket_Z* GraphLevel_Z::GetBucket(u32 row, u32 cell) const
{
    if (!m_pppBuckets || row >= m_nBucketsPerSide || cell >= m_nBucketsPerSide || !m_pppBuckets[row]) return nullptr;
    return m_pppBuckets[row][cell];
}

// Only the first m_nVertices vertices get weights, each vertex getting sets × its arc count, all
// set to 1.0. For example, 2 sets and 3 arcs give 6 weights. Any earlier weights are flushed.
void GraphLevel_Z::AllocUserWeights(unsigned long sets)
{
    for (u32 i = 0; i < m_nVertices; ++i) {
        GraphVertex_Z& v = m_pVertices[i];
        v.m_Weights.Flush();
        v.m_Weights.SetSize(s32(sets * u32(v.GetNbArcs())));
        for (f32& w : v.m_Weights) w = 1.0f;
    }
}

// The nearest of count vertices given by at(i): strictly nearer replaces, from 1e11 (as f32).
template <class At> static GraphVertex_Z* Nearest(const Vec3f& p, u32 count, At at)
{
    GraphVertex_Z* found = nullptr;
    f32 best = 99999997952.0f;
    for (u32 i = 0; i < count; ++i) {
        GraphVertex_Z* v = at(i);
        // Squared distances keep the same ordering without a square root.
        const f32 d = (v->m_Position - p).GetNorm2();
        // Only a strictly smaller distance replaces, so among equal distances the earliest vertex
        // wins. A count of 0 returns null.
        if (d < best) {
            best = d;
            found = v;
        }
    }
    return found;
}

GraphVertex_Z* GraphLevel_Z::GetNearestNode(const Vec3f& p) const
{
    // The bucket path is tried first and the full scan is the fallback. Grid rows index x and
    // cells index z.
    if (m_pppBuckets && m_nBucketsPerSide) {
        const f32 n = f32(m_nBucketsPerSide);
        // The cell edge is the larger of the two per-side extents, so the square grid covers the
        // whole box. For example, with x spanning 0..100, z spanning 0..50 and 10 buckets per
        // side, the cell is 10. The point (35, _, 12) then gives u = 3.5 and v = 1.2, which is
        // bucket (3, 1).
        const f32 cell = Max((m_BoxMax.x - m_BoxMin.x) / n, (m_BoxMax.z - m_BoxMin.z) / n);
        const f32 u = (p.x - m_BoxMin.x) / cell, v = (p.z - m_BoxMin.z) / cell;
        // Points outside the grid, or below its minimum corner, skip the buckets and use the full
        // scan.
        if (0.0f <= u && u < n && 0.0f <= v && v < n) {
            if (const GraphBucket_Z* bucket = GetBucket(u32(u), u32(v))) {
                const DynArray_Z<GraphVertex_Z*, 4, 1, 0>& list = bucket->m_Vertices;
                // A lone vertex is returned without any distance test.
                if (list.GetSize() == 1) return list[0];
                // An empty bucket makes Nearest return null, and control falls through to the full
                // scan.
                if (GraphVertex_Z* found = Nearest(p, u32(list.GetSize()), [&list](u32 i) { return list[s32(i)]; }))
                    return found;
            }
        }
    }
    // A full scan over every vertex in use on the level.
    return Nearest(p, m_nVertices, [this](u32 i) { return &m_pVertices[i]; });
}

// ---------------------------------------------------------------- graph

Graph_Z::Graph_Z() : Graph_Z(1) {}

Graph_Z::Graph_Z(unsigned long levels)
{
    m_Type = OBJECT_GRAPH;
    SetNbLevels(u32(levels));
}

Graph_Z::~Graph_Z() { SetNbLevels(0); }

// The old levels are destroyed, and each one clears itself. The result is false only when a
// nonzero count produced no array; in that case the graph is left with zero levels.
bool Graph_Z::SetNbLevels(u32 count)
{
    delete[] m_pLevels;
    m_pLevels = count ? new GraphLevel_Z[count] : nullptr;
    m_nLevels = m_pLevels ? count : 0;
    return m_nLevels == count;
}

void Graph_Z::EndLoad()
{
    Object_Z::EndLoad();
    // After the base load, each level gets one weight set per arc, with every weight at 1.0.
    for (u32 i = 0; i < m_nLevels; ++i) m_pLevels[i].AllocUserWeights(1);
}
