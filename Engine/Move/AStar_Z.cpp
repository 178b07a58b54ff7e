// The incremental A* search: pools made once, one expansion per Do, an open list sorted by
// f (the newest first among equals) and a closed list, both threaded with s16 links.
#include "Move/AStar_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include <cstdarg>
#include <cstdio>
#include <new>

namespace {

constexpr u64 MAX_LINK_POOL_BYTES = 0x7FFFFFFF;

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
    // Slots past the child count are never read: only the used ones are cleared (all of them
    // would cost maximum children + 1 writes per node taken from the pool).
    const u32 used = m_ChildWord & 0xFFFF;
    m_ChildWord &= 0xFFFF0000u;
    for (u32 i = 0; m_pChildren && i < used; ++i) m_pChildren[i] = 0;
}

// ---------------------------------------------------------------- search object

AStar_Z::AStar_Z(unsigned long maxNodes, unsigned long maxChildren)
{
    const u64 capacity = u64(maxNodes) + 2;
    const u64 slots = u64(maxChildren) + 1;
    if (capacity > MAX_POOL_NODES) {
        ConsoleReport("AStar : %lu nodes are more than a 16-bit link spans; no search", maxNodes);
        return;
    }
    if (capacity * slots * sizeof(s16) > MAX_LINK_POOL_BYTES) {
        ConsoleReport("AStar : %lu link slots per node are too many; no search", maxChildren);
        return;
    }
    m_nMaxNodes = u32(maxNodes);
    m_nMaxChildren = u32(maxChildren);
    m_nLinkSlots = capacity * slots;
    m_pLinks = (s16*)AllocL_Z(m_nLinkSlots * sizeof(s16), "AStar links");
    m_pTable = maxNodes ? (VertexEntry*)AllocL_Z(maxNodes * sizeof(VertexEntry), "AStar table") : nullptr;
    NODE* nodes = new NODE[capacity];
    if (!m_pLinks || (maxNodes && !m_pTable) || !nodes) {
        ConsoleReport("AStar : no memory for a search of %lu nodes; no search", maxNodes);
        delete[] nodes;
        Free_Z(m_pLinks);
        Free_Z(m_pTable);
        m_pLinks = nullptr;
        m_pTable = nullptr;
        m_nLinkSlots = 0;
        return;
    }
    const u32 slotWord = u32(Min<u64>(slots, 0xFFFF)) << 16;
    for (u64 i = 0; i < capacity; ++i) {
        nodes[i].m_pChildren = m_pLinks + i * slots;
        nodes[i].m_ChildWord = slotWord;
    }
    for (u64 i = 0; i < m_nLinkSlots; ++i) m_pLinks[i] = 0;
    m_pNodes = nodes;
    m_nPoolCapacity = u32(capacity);
}

AStar_Z::~AStar_Z()
{
    Free_Z(m_pTable);
    delete[] m_pNodes;
    Free_Z(m_pLinks);
}

u64 AStar_Z::GetPoolBytes() const
{
    return u64(m_nPoolCapacity) * sizeof(NODE) + m_nLinkSlots * sizeof(s16) + u64(m_nMaxNodes) * sizeof(VertexEntry);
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
    m_nWorkCount = 0;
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

void AStar_Z::PropagateDown(NODE* node)
{
    // Children are never recorded: the work stack only ever holds the improved node itself.
    m_nWorkCount = 0;
    m_WorkStack[m_nWorkCount++] = node;
    while (m_nWorkCount) {
        NODE* n = m_WorkStack[--m_nWorkCount];
        for (u32 i = 0; i < n->GetChildCount() && m_nWorkCount < WORK_STACK_SIZE; ++i)
            if (NODE* child = static_cast<NODE*>(n->GetIndChild(i))) m_WorkStack[m_nWorkCount++] = child;
    }
}

void AStar_Z::FormatResult(GraphPath_Z& path)
{
    if (m_bRunning) return;
    path.Flush();
    // NOTE: at most one step per pool node: negative costs could otherwise close a loop of parents.
    u32 steps = 0;
    for (NODE* n = m_pResult; n && steps < m_nPoolCapacity; n = n->Parent(), ++steps) path.Add(n->m_pVertex);
}
