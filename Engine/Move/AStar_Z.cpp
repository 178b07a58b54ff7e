// The incremental A* search: pools made once, one expansion per Do, an open list sorted by
// f (the newest first among equals) and a closed list, both threaded with s16 links.
#include "Move/AStar_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include <cstdarg>
#include <cstdio>
#include <new>

namespace {

f32 SquaredDistance(const GraphVertex_Z* a, const GraphVertex_Z* b) { return (a->m_Position - b->m_Position).GetNorm2(); }

} // namespace

// ---------------------------------------------------------------- nodes

s16 AStar_Z::NODE::DistanceTo(const NODE* from, const SearchNode_Z* to)
{
    return to ? s16(static_cast<const NODE*>(to) - from) : 0;   // one pool: always within an s16
}

void AStar_Z::NODE::SetParent(SearchNode_Z* parent)
{
    m_LinkWord = (u32(u16(DistanceTo(this, parent))) << 16) | (m_LinkWord & 0xFFFF);
}

void AStar_Z::NODE::SetNext(NODE* next)
{
    m_LinkWord = (m_LinkWord & 0xFFFF0000u) | u16(DistanceTo(this, next));
}

void AStar_Z::NODE::Reset()
{
    m_pVertex = nullptr;
    m_LinkWord = 0;
}

// ---------------------------------------------------------------- search object

AStar_Z::AStar_Z(unsigned long maxNodes, unsigned long maxChildren)
{
    const u64 capacity = u64(maxNodes) + 2;
    if (capacity > MAX_POOL_NODES) {
        ConsoleReport("AStar : %lu nodes are more than a 16-bit link spans; no search", maxNodes);
        return;
    }
    m_nMaxNodes = u32(maxNodes);
    // NOTE: the search records no child, so no child-link slots are made: (2 x vertices + 2)
    // x (2 x arcs + 1) of them, never read, would grow with the square of the level.
    m_nMaxChildren = u32(Min<u64>(maxChildren, 0xFFFFFFFFu));
    m_pTable = maxNodes ? (VertexEntry*)AllocL_Z(maxNodes * sizeof(VertexEntry), "AStar table") : nullptr;
    NODE* nodes = new NODE[capacity];
    if ((maxNodes && !m_pTable) || !nodes) {
        ConsoleReport("AStar : no memory for a search of %lu nodes; no search", maxNodes);
        delete[] nodes;
        Free_Z(m_pTable);
        m_pTable = nullptr;
        return;
    }
    m_pNodes = nodes;
    m_nPoolCapacity = u32(capacity);
}

AStar_Z::~AStar_Z()
{
    Free_Z(m_pTable);
    delete[] m_pNodes;
}

u64 AStar_Z::GetPoolBytes() const
{
    return u64(m_nPoolCapacity) * sizeof(NODE) + u64(m_nMaxNodes) * sizeof(VertexEntry);
}

AStar_Z::NODE* AStar_Z::NewNode()
{
    if (m_nPoolUsed >= m_nPoolCapacity) return nullptr;
    NODE* n = &m_pNodes[m_nPoolUsed++];
    n->Reset();
    n->m_F = n->m_G = n->m_H = 0.0f;
    return n;
}

AStar_Z::VertexEntry* AStar_Z::EntryOf(const GraphVertex_Z* v)
{
    const u32 index = u16(v->m_Index);
    return index < m_nMaxNodes ? &m_pTable[index] : nullptr;
}

void AStar_Z::Init(const GraphVertex_Z* start, const GraphVertex_Z* goal, AStarCostFunction_Z costFunction, void* user)
{
    m_pStart = start;
    m_pGoal = goal;
    m_pCostFunction = costFunction;
    m_pUser = user;
    m_bRunning = 1;
    m_bSaidDropped = 0;
    m_pResult = nullptr;
    m_pCurrent = nullptr;
    m_pTarget = goal;
    if (!IsValid()) {
        // NOTE: a search the constructor could not make ends at once, failed.
        m_bRunning = 0;
        return;
    }
    for (u32 i = 0; i < m_nMaxNodes; ++i) m_pTable[i] = {nullptr, nullptr};
    m_nPoolUsed = 0;
    m_pOpenHead = NewNode();
    m_pClosedHead = NewNode();
    m_pStartNode = NewNode();
    VertexEntry* entry = start ? EntryOf(start) : nullptr;
    if (!entry) {
        // NOTE: a start outside the table would be written past it: the open list stays
        // empty and the first Do reports a failed search.
        if (start) ConsoleReport("AStar : start vertex index %d has no place among %u; no route", int(start->m_Index), m_nMaxNodes);
        return;
    }
    NODE* n = m_pStartNode;
    n->m_G = 0.0f;
    n->m_H = goal ? SquaredDistance(goal, start) : 0.0f;
    n->m_F = n->m_G + n->m_H;
    n->m_pVertex = const_cast<GraphVertex_Z*>(start);
    m_pOpenHead->SetNext(n);
    entry->m_pOpen = n;
}

u32 AStar_Z::Do()
{
    if (!m_bRunning) return 0;
    NODE* n = m_pOpenHead->GetNext();
    if (n) {
        m_pOpenHead->SetNext(n->GetNext());
        VertexEntry* entry = EntryOf(n->m_pVertex);
        entry->m_pOpen = nullptr;
        n->SetNext(m_pClosedHead->GetNext());
        m_pClosedHead->SetNext(n);
        entry->m_pClosed = n;
    }
    m_pCurrent = n;
    if (!n || n->m_pVertex == m_pGoal) {
        AcknowledgeCompletion();
        return 1;
    }
    GenerateSuccessors(n, m_pTarget);
    return 0;
}

void AStar_Z::AcknowledgeCompletion()
{
    m_bRunning = 0;
    m_pResult = m_pCurrent;
}

void AStar_Z::GenerateSuccessors(NODE* node, const GraphVertex_Z* goal)
{
    GraphVertex_Z* v = node ? node->m_pVertex : nullptr;
    if (!v) return;
    for (s32 i = 0; i < v->GetNbArcs(); ++i) {
        if (!v->GetArc(i)) continue;
        GraphVertex_Z* w = v->GetFarEnd(i);
        if (!w) continue;
        f32 cost;
        if (m_pCostFunction) {
            if (w == v) {
                cost = 0.0f;
            } else {
                cost = SquaredDistance(w, v);
                if (v->HasDirectEdgeWith(w)) cost *= m_pCostFunction(v, w, m_pUser);
            }
        } else {
            cost = v->GetUserWeight(i);
        }
        GenerateSucc(node, w, goal, cost);
    }
}

void AStar_Z::GenerateSucc(NODE* parent, const GraphVertex_Z* vertex, const GraphVertex_Z* goal, float cost)
{
    if (!parent || !vertex) return;
    const f32 g = parent->m_G + cost;
    VertexEntry* entry = EntryOf(vertex);
    if (!entry) {
        // NOTE: an index without a place in the table would be written past it: refused.
        if (!m_bSaidDropped) ConsoleReport("AStar : vertex index %d has no place among %u; dropped", int(vertex->m_Index), m_nMaxNodes);
        m_bSaidDropped = 1;
        return;
    }
    if (NODE* o = entry->m_pOpen) {
        if (g < o->m_G) {
            o->SetParent(parent);
            o->m_G = g;
            o->m_F = g + o->m_H;
        }
        return;
    }
    if (NODE* c = entry->m_pClosed) {
        if (g < c->m_G) {
            c->SetParent(parent);
            c->m_G = g;
            c->m_F = g + c->m_H;
            PropagateDown(c);
        }
        return;
    }
    NODE* n = NewNode();
    if (!n) {
        // NOTE: the original dropped the neighbour without a trace.
        if (!m_bSaidDropped) ConsoleReport("AStar : node pool of %u full; a neighbour is dropped", m_nPoolCapacity);
        m_bSaidDropped = 1;
        return;
    }
    n->SetParent(parent);
    n->m_G = g;
    n->m_H = goal ? SquaredDistance(goal, vertex) : 0.0f;
    n->m_F = g + n->m_H;
    n->m_pVertex = const_cast<GraphVertex_Z*>(vertex);
    Insert(n);
}

void AStar_Z::Insert(NODE* node)
{
    NODE* prev = m_pOpenHead;
    NODE* cur = prev->GetNext();
    while (cur && cur->m_F < node->m_F) {
        prev = cur;
        cur = cur->GetNext();
    }
    node->SetNext(cur);
    prev->SetNext(node);
    EntryOf(node->m_pVertex)->m_pOpen = node;
}

void AStar_Z::PropagateDown(NODE*)
{
    // Children are never recorded: an improved closed node has nothing below it to carry
    // the improvement to.
}

void AStar_Z::FormatResult(GraphPath_Z& path)
{
    if (m_bRunning) return;
    path.Flush();
    // NOTE: at most one step per pool node: negative costs could otherwise close a loop of parents.
    u32 steps = 0;
    for (NODE* n = m_pResult; n && steps < m_nPoolCapacity; n = n->Parent(), ++steps) path.Add(n->m_pVertex);
}
