// AStar_Z: an A* route search between two vertices of one navigation-graph level, one node
// expansion per Do() so that a search spreads over frames. The cost of an arc is the squared
// length times the caller's cost function, or without one the vertex's user weight for the
// arc; the estimate h is the squared straight-line distance to the goal.
// Owned by the graph path agent (GraphDummyAgent_Z), one per level it serves. Every pool is
// made once by the constructor in the main heap (the nodes and the vertex table); a search
// allocates nothing. The search records no children, so no child-link slots are made and a
// closed node that gets a smaller g is not carried further: the pools grow with the vertex
// count alone. The open and closed lists are threaded through the
// nodes with s16 links: relative distances in the node pool. Main thread only.
#pragma once
#include "Move/Graph_Z.h"

typedef float (*AStarCostFunction_Z)(const GraphVertex_Z* from, const GraphVertex_Z* to, void* user);
typedef DynArray_Z<GraphVertex_Z*, 4, 1, 0> GraphPath_Z;

// The node interface of a search tree.
class SearchNode_Z : public HeapObject_Z {
public:
    virtual                 ~SearchNode_Z() = default;
    virtual SearchNode_Z*   GetParent() = 0;
    virtual u32             GetChildCount() = 0;
    virtual SearchNode_Z*   GetIndChild(u32 i) = 0;
    virtual void            SetParent(SearchNode_Z* parent) = 0;
    virtual void            Reset() = 0;
};

class AStar_Z : public HeapObject_Z {
public:
    // Links span a signed 16-bit distance: the pool may hold at most this many nodes.
    static constexpr u32 MAX_POOL_NODES = 32768;

    class NODE : public SearchNode_Z {
    public:
        SearchNode_Z*   GetParent() override        { return Linked(s16(m_LinkWord >> 16)); }
        u32             GetChildCount() override    { return 0; }          // children are not recorded
        SearchNode_Z*   GetIndChild(u32) override   { return nullptr; }
        void            SetParent(SearchNode_Z* parent) override;
        void            Reset() override;           // vertex and links cleared

        NODE*           GetNext()                   { return Linked(s16(m_LinkWord & 0xFFFF)); }
        void            SetNext(NODE* next);
        NODE*           Parent()                    { return Linked(s16(m_LinkWord >> 16)); }

        GraphVertex_Z*  m_pVertex = nullptr;
        f32             m_F = 0.0f;                 // g + h: the open list's key
        f32             m_G = 0.0f;                 // best known cost from the start
        f32             m_H = 0.0f;                 // squared distance to the goal
        u32             m_LinkWord = 0;             // parent high 16 bits, next low 16 bits

    private:
        NODE*           Linked(s16 distance)        { return distance ? this + distance : nullptr; }
        static s16      DistanceTo(const NODE* from, const SearchNode_Z* to);
    };

    // Pools for maxNodes vertex keys; maxChildren is only kept (GetMaxChildren). NOTE: the pool
    // holds two nodes more than maxNodes (the list heads), so a level of one vertex can still be
    // searched; a pool an s16 link cannot span, or one the heap refuses, leaves the search
    // unusable (IsValid false, console message).
                    AStar_Z(unsigned long maxNodes, unsigned long maxChildren);
    virtual         ~AStar_Z();
    bool            IsValid() const                 { return m_pNodes != nullptr; }

    // Starts a search (abandoning a running one). A start vertex whose index has no place in
    // the table makes the search fail on its first Do (console message).
    virtual void    Init(const GraphVertex_Z* start, const GraphVertex_Z* goal, AStarCostFunction_Z costFunction,
                         void* user);
    // One expansion: 1 when the search has ended (found or failed), 0 while it goes on or
    // when no search runs.
    virtual u32     Do();
    virtual void    AcknowledgeCompletion();        // running = 0, result = the current node
    // After the end of a search: the route from the goal back to the start (empty after a
    // failed one). Nothing while a search runs.
    virtual void    FormatResult(GraphPath_Z& path);

    void            GenerateSuccessors(NODE* node, const GraphVertex_Z* goal);
    void            GenerateSucc(NODE* parent, const GraphVertex_Z* vertex, const GraphVertex_Z* goal, float cost);
    void            Insert(NODE* node);
    // A closed node was improved. The search records no children, so there is nothing below
    // it to carry the improvement to.
    void            PropagateDown(NODE* node);

    u8              IsRunning() const               { return m_bRunning; }
    NODE*           GetResult() const               { return m_pResult; }
    u32             GetMaxNodes() const             { return m_nMaxNodes; }
    u32             GetMaxChildren() const          { return m_nMaxChildren; }
    u32             GetNbPoolNodes() const          { return m_nPoolCapacity; }
    u32             GetNbNodesUsed() const          { return m_nPoolUsed; }
    // Bytes of the pools and the table made by the constructor.
    u64             GetPoolBytes() const;

private:
    struct VertexEntry {
        NODE*       m_pOpen;
        NODE*       m_pClosed;
    };

    NODE*           NewNode();                      // null when the pool is exhausted
    VertexEntry*    EntryOf(const GraphVertex_Z* v);    // null for an index without a place

    NODE*           m_pResult = nullptr;
    const GraphVertex_Z* m_pStart = nullptr;
    const GraphVertex_Z* m_pGoal = nullptr;
    u8              m_bRunning = 0;
    u8              m_bSaidDropped = 0;             // one message per search for dropped neighbours
    AStarCostFunction_Z m_pCostFunction = nullptr;
    void*           m_pUser = nullptr;
    NODE*           m_pNodes = nullptr;             // node pool
    u32             m_nPoolCapacity = 0;
    u32             m_nPoolUsed = 0;
    u32             m_nMaxNodes = 0;
    u32             m_nMaxChildren = 0;
    const GraphVertex_Z* m_pTarget = nullptr;
    NODE*           m_pStartNode = nullptr;
    NODE*           m_pCurrent = nullptr;
    NODE*           m_pOpenHead = nullptr;
    NODE*           m_pClosedHead = nullptr;
    VertexEntry*    m_pTable = nullptr;             // maxNodes entries by vertex index (as u16)
};
