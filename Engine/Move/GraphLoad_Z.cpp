// Graph_Z and GraphLevel_Z: the loading
// The "Graph" resource: the object head, then big-endian: a dropped word, the level count,
// a kept word, the levels and a closing marker. Markers are words read and dropped. Every
// stored index becomes a pointer into the same level's arrays, so each one is checked.
#include "Move/Graph_Z.h"
#include "Core/Sys_Z.h"
#include "Core/SceneLoad_Z.h"
#include <cstdio>

namespace {

// These are the smallest byte counts per record, passed with each count to SceneLoadCheckCount_Z
// before the arrays are sized by that count.
constexpr u64 MIN_LEVEL_BYTES = 68;     // counts, markers, box and an empty volume list
constexpr u64 MIN_VERTEX_BYTES = 24;
constexpr u64 ARC_BYTES = 40;
constexpr u64 MIN_VOLUME_BYTES = 25;

// Reads one word and drops it; its value is never compared.
void Marker(void** ppData)
{
    u32 dropped;
    Sys_Z::Read(ppData, dropped);
}

} // namespace

bool GraphVolume_Z::Serialize(void** ppData, const char* who)
{
    u32 n;
    Sys_Z::Read(ppData, n);
    // Outline points take two components each and planes take four, checked at 8 and 16 bytes.
    if (!SceneLoadCheckCount_Z(ppData, n, 8, who, "volume outline point")) return false;
    m_Outline.SetSize(s32(n));
    for (Vec2f& p : m_Outline) {
        Sys_Z::Read(ppData, p.x);
        Sys_Z::Read(ppData, p.y);
    }
    Sys_Z::Read(ppData, n);
    if (!SceneLoadCheckCount_Z(ppData, n, 16, who, "volume plane")) return false;
    m_Planes.SetSize(s32(n));
    for (Vec4f& p : m_Planes) {
        Sys_Z::Read(ppData, p.x);
        Sys_Z::Read(ppData, p.y);
        Sys_Z::Read(ppData, p.z);
        Sys_Z::Read(ppData, p.w);
    }
    Sys_Z::Read(ppData, m_Values[0]);
    Sys_Z::Read(ppData, m_Values[1]);
    Sys_Z::Read(ppData, m_Byte);
    Sys_Z::Read(ppData, m_Value);
    Sys_Z::Read(ppData, m_Word);
    // The result comes from the shared load-failure state, so a read that ran out anywhere in the
    // volume shows up here.
    return !SceneLoadFailed_Z();
}

bool GraphLevel_Z::Load(void** ppData, const char* who)
{
    // Every later failure reports its reason, empties the level and returns false.
    auto fail = [&](const char* reason) {
        SceneLoadFail_Z(ppData, who, reason);
        Clear();
        return false;
    };

    // Header: vertex count, a dropped word, arc count, a dropped word.
    u32 nbVertices, nbArcs, unused;
    Sys_Z::Read(ppData, nbVertices);
    Sys_Z::Read(ppData, unused);
    Sys_Z::Read(ppData, nbArcs);
    Sys_Z::Read(ppData, unused);
    if (!SceneLoadCheckCount_Z(ppData, nbVertices, MIN_VERTEX_BYTES, who, "vertex") ||
        !SceneLoadCheckCount_Z(ppData, nbArcs, ARC_BYTES, who, "arc")) {
        Clear();
        return false;
    }
    // The level is emptied before Init, so arrays from an earlier load are not kept.
    Clear();
    if (!Init(nbVertices, nbArcs)) return fail("no memory for the level");
    m_nVertices = nbVertices;
    m_nArcs = nbArcs;

    // A level without vertices has no vertex section and no markers around it.
    if (nbVertices) {
        // Search keys: distinct and below twice the vertex count (the search's table size).
        DynArray_Z<u8, 32, 1, 0> keys;
        // One flag per possible search index: with 3 vertices, indexes 0 to 5 are allowed, each
        // only once.
        keys.SetSize(s32(2 * nbVertices));
        for (u8& k : keys) k = 0;
        Marker(ppData);
        for (u32 i = 0; i < nbVertices; ++i) {
            GraphVertex_Z& v = m_pVertices[i];
            Sys_Z::Read(ppData, v.m_Word2);
            u8 nbOwn;
            Sys_Z::Read(ppData, nbOwn);
            // The own-arc count is one byte, so a vertex lists at most 255 arcs. Each index
            // becomes a pointer into m_pArcs, which Init allocated before the arc records are
            // read.
            v.m_Arcs.SetSize(nbOwn);
            for (GraphArc_Z*& arc : v.m_Arcs) {
                u32 index;
                Sys_Z::Read(ppData, index);
                if (index >= nbArcs) {
                    return fail(SceneLoadWhy_Z("vertex %u names arc %u of %u", i, index, nbArcs));
                }
                arc = &m_pArcs[index];
            }
            Sys_Z::Read(ppData, v.m_Index);
            // The signed index is refused when it is negative, at or past twice the vertex count,
            // or already taken.
            if (v.m_Index < 0 || u32(v.m_Index) >= 2 * nbVertices || keys[v.m_Index]) {
                return fail(SceneLoadWhy_Z("vertex %u has search index %d (used, or not below %u)", i,
                                           int(v.m_Index), 2 * nbVertices));
            }
            keys[v.m_Index] = 1;
            Sys_Z::Read(ppData, v.m_Word0);
            Sys_Z::Read(ppData, v.m_Position);
            u8 nbExtra;
            Sys_Z::Read(ppData, nbExtra);
            v.m_Extra.SetSize(nbExtra);
            for (u8& b : v.m_Extra) Sys_Z::Read(ppData, b);
            // Checked after each vertex, so a record that ran out of data stops the load there.
            if (SceneLoadFailed_Z()) return fail("vertex records");
        }
        Marker(ppData);
    }

    u32 perSide, present;
    Sys_Z::Read(ppData, perSide);
    Sys_Z::Read(ppData, present);
    Marker(ppData);
    // Both values are stored even when the grid below is not read.
    m_nBucketsPerSide = perSide;
    m_nBucketsPresent = present;

    SceneLoadWhy_Z why;
    // Turns a stored vertex index into a pointer and leaves the reason in why for fail.
    auto vertexAt = [&](u32 index, GraphVertex_Z*& out, const char* what, u32 owner) {
        // A level without vertices keeps its arcs with open ends: nothing lists them.
        if (!nbVertices) {
            out = nullptr;
            return true;
        }
        if (index >= nbVertices) {
            why = SceneLoadWhy_Z("%s %u names vertex %u of %u", what, owner, index, nbVertices);
            return false;
        }
        out = &m_pVertices[index];
        return true;
    };
    for (u32 i = 0; i < nbArcs; ++i) {
        GraphArc_Z& arc = m_pArcs[i];
        Sys_Z::Read(ppData, arc.m_Words[0]);
        Sys_Z::Read(ppData, arc.m_Words[1]);
        u32 from, to;
        Sys_Z::Read(ppData, from);
        Sys_Z::Read(ppData, to);
        // Both ends are checked before the handles are read, and a bad end fails the whole level.
        if (!vertexAt(from, arc.m_pFrom, "arc", i) || !vertexAt(to, arc.m_pTo, "arc", i)) return fail(why);
        Sys_Z::Read(ppData, arc.m_FromHandle);
        Sys_Z::Read(ppData, arc.m_ToHandle);
    }

    Marker(ppData);
    Sys_Z::Read(ppData, m_BoxMin);
    Sys_Z::Read(ppData, m_BoxMax);

    u32 nbVolumes;
    Sys_Z::Read(ppData, nbVolumes);
    if (!SceneLoadCheckCount_Z(ppData, nbVolumes, MIN_VOLUME_BYTES, who, "volume")) {
        Clear();
        return false;
    }
    m_Volumes.SetSize(s32(nbVolumes));
    for (GraphVolume_Z& volume : m_Volumes)
        if (!volume.Serialize(ppData, who)) {
            Clear();
            return false;
        }
    Marker(ppData);

    // The grid is read only when there are vertices and both present and perSide are non-zero;
    // otherwise only the closing marker follows.
    if (nbVertices && present && perSide) {
        // Row flags, then each existing row's cell flags, then each existing cell's bucket.
        if (!SceneLoadCheckCount_Z(ppData, perSide, 1, who, "bucket row")) {
            Clear();
            return false;
        }
        m_pppBuckets = (GraphBucket_Z***)AllocL_Z(perSide * sizeof(GraphBucket_Z**), "Graph buckets");
        if (!m_pppBuckets) return fail("no memory for the bucket grid");
        // Rows start null, so rows that are not flagged, or not yet reached at a failure, stay
        // null.
        for (u32 r = 0; r < perSide; ++r) m_pppBuckets[r] = nullptr;
        DynArray_Z<u8, 32, 1, 0> rows;
        rows.SetSize(s32(perSide));
        // All row flags come first, before any row's cell flags.
        for (u8& r : rows) Sys_Z::Read(ppData, r);
        for (u32 r = 0; r < perSide; ++r) {
            if (!rows[s32(r)]) continue;
            if (!SceneLoadCheckCount_Z(ppData, perSide, 1, who, "bucket cell")) {
                Clear();
                return false;
            }
            GraphBucket_Z** row = (GraphBucket_Z**)AllocL_Z(perSide * sizeof(GraphBucket_Z*), "Graph buckets");
            if (!row) return fail("no memory for the bucket grid");
            m_pppBuckets[r] = row;
            // A cell gets a bucket only when its flag byte is set; the bucket's vertices come in
            // the next pass.
            for (u32 c = 0; c < perSide; ++c) {
                u8 has;
                Sys_Z::Read(ppData, has);
                row[c] = nullptr;
                if (has && !(row[c] = new GraphBucket_Z)) return fail("no memory for the bucket grid");
            }
        }
        // Second pass: the vertex lists of the buckets just made, row by row, then column by
        // column.
        for (u32 r = 0; r < perSide; ++r) {
            GraphBucket_Z** row = m_pppBuckets[r];
            if (!row) continue;
            for (u32 c = 0; c < perSide; ++c) {
                if (!row[c]) continue;
                u32 n;
                Sys_Z::Read(ppData, n);
                // Each vertex index takes 4 bytes.
                if (!SceneLoadCheckCount_Z(ppData, n, 4, who, "bucket vertex")) {
                    Clear();
                    return false;
                }
                // A flagged cell with no vertices loses its bucket, so every remaining bucket
                // holds at least one vertex.
                if (!n) {
                    delete row[c];
                    row[c] = nullptr;
                    continue;
                }
                row[c]->m_Vertices.SetSize(s32(n));
                for (GraphVertex_Z*& v : row[c]->m_Vertices) {
                    u32 index;
                    Sys_Z::Read(ppData, index);
                    if (!vertexAt(index, v, "bucket of row", r)) return fail(why);
                }
            }
        }
    }
    Marker(ppData);
    // This catches a read that ran out in the grid or the markers.
    if (SceneLoadFailed_Z()) {
        Clear();
        return false;
    }
    return true;
}

void Graph_Z::Load(void** ppData)
{
    Object_Z::Load(ppData);
    char who[32];
    // The label used in every report: the name's id as eight hex digits.
    snprintf(who, sizeof(who), "Graph %08X", m_Name.m_ID);
    // After the object head come a dropped word, the level count and a kept word.
    Marker(ppData);
    u32 nbLevels;
    Sys_Z::Read(ppData, nbLevels);
    Sys_Z::Read(ppData, m_KeptWord);
    if (!SceneLoadCheckCount_Z(ppData, nbLevels, MIN_LEVEL_BYTES, who, "level")) {
        SetNbLevels(0);
        return;
    }
    // Levels are resized only when the count differs. With the same count the existing levels are
    // reloaded, each one emptying itself first.
    if (nbLevels != m_nLevels && !SetNbLevels(nbLevels)) {
        SceneLoadFail_Z(ppData, who, "no memory for the levels");
        SetNbLevels(0);
        return;
    }
    // The first level that fails drops all levels, earlier good ones included.
    for (u32 i = 0; i < m_nLevels; ++i)
        if (!m_pLevels[i].Load(ppData, who)) {
            SetNbLevels(0);
            return;
        }
    Marker(ppData);
    // A run-out in the last level's tail or in the closing marker also drops every level.
    if (SceneLoadFailed_Z()) SetNbLevels(0);
}
