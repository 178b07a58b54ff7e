// Graph_Z: a navigation graph (kind 18, "Graph" under "ResourceObject"): per level, vertices
// (points in the world) joined by undirected arcs that carry the two handle points of the
// curve along them, a bounding box, a square bucket grid that finds the vertex nearest to a
// point quickly, and polygonal volumes kept for the game. Worlds list their graphs; a
// graph-point node (GraphDummy_Z) names one by index, and its agent searches level 0 (AStar_Z).
// Created by the class registry and filled by Load; from then on only the user weights
// change (AllocUserWeights). Levels, vertices, arcs, buckets and volumes live in the main
// heap and go with the graph. Lookups allocate nothing. Main thread only.
#pragma once
#include "Render/Object_Z.h"
#include "Core/DynArray_Z.h"

#include "Move/Graph_ZHdl.h"

struct GraphVertex_Z;

// One arc of a level; undirected for the search: each vertex lists the arcs that touch it.
struct GraphArc_Z : public HeapObject_Z {
    GraphVertex_Z*  m_pFrom = nullptr;              // vertices of the same level
    GraphVertex_Z*  m_pTo = nullptr;
    Vec3f           m_FromHandle;                   // control point next to from
    Vec3f           m_ToHandle;                     // control point next to to
    u32             m_Words[2] = {0, 0};            // kept for the graph's users
};

struct GraphVertex_Z : public HeapObject_Z {
                    GraphVertex_Z() = default;      // index -1, no arc; the position is not set

    // The other end of arc i of this vertex's list: from, or to when from is this vertex.
    GraphVertex_Z*  GetFarEnd(s32 i) const;
    bool            HasDirectEdgeWith(const GraphVertex_Z* other) const;
    GraphArc_Z*     GetDirectEdgeWith(const GraphVertex_Z* other) const;   // the first; null when none
    s32             GetNbArcs() const               { return m_Arcs.GetSize(); }
    GraphArc_Z*     GetArc(s32 i) const             { return m_Arcs[i]; }
    // Weight of arc i in the first set; 1.0 when no weights were given.
    f32             GetUserWeight(s32 i) const      { return i < m_Weights.GetSize() ? m_Weights[i] : 1.0f; }

    u32             m_Word0 = 0;                    // kept for the graph's users
    u32             m_Word1 = 0;                    // 0, not read with the resource
    u32             m_Word2 = 0;                    // kept for the graph's users
    s16             m_Index = -1;                   // key in the search tables: distinct, below 2 x vertices
    DynArray_Z<GraphArc_Z*, 4, 1, 0> m_Arcs;        // arcs of this level touching the vertex
    DynArray_Z<f32, 4, 1, 0> m_Weights;             // sets x arc count (AllocUserWeights)
    DynArray_Z<u8, 4, 1, 0>  m_Extra;               // extra bytes kept for the graph's users
    Vec3f           m_Position;
};

// A polygonal volume of a level, kept for the graph's users.
class GraphVolume_Z {
public:
                    GraphVolume_Z() = default;
    virtual         ~GraphVolume_Z() = default;
    // One volume record; false (with a message) when a count exceeds the record.
    bool            Serialize(void** ppData, const char* who);

    DynArray_Z<Vec2f, 8, 1, 0> m_Outline;
    DynArray_Z<Vec4f, 8, 1, 0> m_Planes;
    f32             m_Values[2] = {0.0f, 0.0f};
    u8              m_Byte = 0;
    f32             m_Value = 0.0f;
    u32             m_Word = 0;
};

// One cell of the bucket grid: the vertices filed there.
struct GraphBucket_Z : public HeapObject_Z {
    DynArray_Z<GraphVertex_Z*, 4, 1, 0> m_Vertices;
};

class GraphLevel_Z : public HeapObject_Z {
public:
                    GraphLevel_Z() = default;
                    ~GraphLevel_Z();
    GraphLevel_Z(const GraphLevel_Z&) = delete;
    GraphLevel_Z&   operator=(const GraphLevel_Z&) = delete;

    // New vertex and arc arrays of those sizes (the old ones freed); counts 0, allocated
    // counts the sizes. 1 when both exist (or are empty by request).
    u32             Init(unsigned long vertices, unsigned long arcs);
    // One level record; false (with a message, the level emptied) when a count or index does
    // not fit the record or the level.
    bool            Load(void** ppData, const char* who);

    // Nearest vertex: within the point's bucket when it has one (a single vertex answers
    // without a distance test), else over every vertex; first of equals; null without vertices.
    GraphVertex_Z*  GetNearestNode(const Vec3f& point) const;
    GraphArc_Z*     GetIndEdge(unsigned long i) const   { return i < m_nArcs ? &m_pArcs[i] : nullptr; }
    void            AllocUserWeights(unsigned long sets);   // every weight 1.0
    void            EmptyBuckets();

    u32             GetNbVertices() const           { return m_nVertices; }
    GraphVertex_Z*  GetVertex(u32 i) const          { return &m_pVertices[i]; }   // i below the count
    u32             GetNbArcs() const               { return m_nArcs; }
    u32             GetNbAllocatedVertices() const  { return m_nAllocatedVertices; }
    u32             GetNbAllocatedArcs() const      { return m_nAllocatedArcs; }
    bool            HasBuckets() const              { return m_pppBuckets != nullptr; }
    u32             GetBucketsPerSide() const       { return m_nBucketsPerSide; }
    u32             GetBucketsPresent() const       { return m_nBucketsPresent; }
    // The bucket of row x, cell z; null when none.
    const GraphBucket_Z* GetBucket(u32 row, u32 cell) const;
    const Vec3f&    GetBoxMin() const               { return m_BoxMin; }
    const Vec3f&    GetBoxMax() const               { return m_BoxMax; }
    s32             GetNbVolumes() const            { return m_Volumes.GetSize(); }
    const GraphVolume_Z& GetVolume(s32 i) const     { return m_Volumes[i]; }

    // For graphs built by code (tools, tests): the counts once the arrays are filled.
    void            SetCounts(u32 vertices, u32 arcs);
    void            SetBox(const Vec3f& min, const Vec3f& max) { m_BoxMin = min; m_BoxMax = max; }

private:
    void            Clear();

    GraphVertex_Z*  m_pVertices = nullptr;
    u32             m_nVertices = 0;
    GraphArc_Z*     m_pArcs = nullptr;
    u32             m_nArcs = 0;
    u32             m_nAllocatedVertices = 0;
    u32             m_nAllocatedArcs = 0;
    GraphBucket_Z*** m_pppBuckets = nullptr;        // N rows, each null or N cells, each null or a bucket
    u32             m_nBucketsPerSide = 0;
    u32             m_nBucketsPresent = 0;
    DynArray_Z<GraphVolume_Z, 8, 1, 0> m_Volumes;
    Vec3f           m_BoxMin = Vec3f(0.0f, 0.0f, 0.0f);
    Vec3f           m_BoxMax = Vec3f(0.0f, 0.0f, 0.0f);
};

class Graph_Z : public Object_Z {
    REGISTRY_CLASS_Z(Graph_Z, Object_Z)
public:
                    Graph_Z();                      // one empty level (the registry's factory)
    explicit        Graph_Z(unsigned long levels);  // kind 18, that many empty levels
                    ~Graph_Z() override;
    // The object head, then the levels. A count beyond the record or an index naming no
    // vertex or arc refuses the record (console message); the graph is then left empty.
    void            Load(void** ppData) override;
    void            EndLoad() override;             // one weight set on every level

    // Level i; null when there is no such level.
    GraphLevel_Z*   GetIndLevel(unsigned long i) const  { return i < m_nLevels ? &m_pLevels[i] : nullptr; }
    u32             GetNbLevels() const             { return m_nLevels; }
    u32             GetKeptWord() const             { return m_KeptWord; }

private:
    bool            SetNbLevels(u32 count);

    GraphLevel_Z*   m_pLevels = nullptr;
    u32             m_nLevels = 0;
    u32             m_KeptWord = 0;                 // read with the resource; read by no operation
};
