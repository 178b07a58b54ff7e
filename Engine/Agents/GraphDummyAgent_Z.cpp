/*
 * Keeps an A* route across level 0 of a world graph, chosen by the GraphDummy_Z object on the
 * agent's node. UseNode resolves that graph and builds a search sized to its level. SetEnterPoint
 * and SetExitPoint snap positions to the nearest vertices and record whether the vertex changed.
 * CalcProcess starts the search once both points are set, steps it on each call and copies the
 * finished route into m_Path, which GetGraphVertex hands out as a copy.
 */
#include "Agents/GraphDummyAgent_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Move/GraphDummy_Z.h"
#include "Render/World_Z.h"
#include "Render/WorldManager_Z.h"

GraphDummyAgent_Z::GraphDummyAgent_Z() = default;

GraphDummyAgent_Z::~GraphDummyAgent_Z()
{
    delete m_pSearch;
    m_pSearch = nullptr;
    m_Path.Flush();
}

void GraphDummyAgent_Z::InitClass()
{
    Agent_Z::InitClass();
    DeclareClass<GraphDummyAgent_Z>({});
}

void GraphDummyAgent_Z::Init()
{
    Agent_Z::Init();
    m_bStarted = m_bSearching = 0;
    m_bEnterUnchanged = m_bExitUnchanged = 0;
    m_pSearch = nullptr;
    m_pLevel = nullptr;
    m_pEnter = m_pExit = nullptr;
    m_pCostFunction = nullptr;
    m_pUser = nullptr;
}

int GraphDummyAgent_Z::MarkHandles()
{
    if (!Agent_Z::MarkHandles()) return 0;
    // The graph handle is marked only after the base succeeds; a base failure returns 0 without
    // marking it.
    if (BaseObject_Z* g = m_Graph) g->MarkHandles();
    return 1;
}

void GraphDummyAgent_Z::UseNode(Node_ZHdl& node)
{
    Agent_Z::UseNode(node);
    Node_Z* n = node;
    GraphDummy_Z* dummy = n ? dynamic_cast<GraphDummy_Z*>(n->GetObject().GetPtr()) : nullptr;
    WorldManager_Z* wm = gData.m_pWorldManager;
    // The world id must lie within the manager's slot range and name a live world before GetWorld
    // is trusted.
    if (!dummy || !wm || n->GetWorldId() < 0 || n->GetWorldId() >= wm->GetNbSlots() || !wm->IsWorld(n->GetWorldId()))
        return;
    World_Z* world = wm->GetWorld(n->GetWorldId());
    Graph_ZHdl graph = world->GetIndGraph(dummy->GetGraphIndex());
    if (!graph.IsValid()) {
        ConsoleReport("GraphDummyAgent_Z : graph %d of world %08X does not exist; no route there",
                      int(dummy->GetGraphIndex()), world->GetName().m_ID);
        return;
    }
    GraphLevel_Z* level = graph->GetIndLevel(0);
    if (!level) return;
    // Any previous search is dropped even when the level is the same, so an unfinished route is
    // abandoned.
    delete m_pSearch;
    m_pSearch = nullptr;
    // The new search is not running: a route under way is asked again from the start. Points
    // and path of another level would outlive their graph: they are dropped.
    m_bStarted = m_bSearching = 0;
    m_bEnterUnchanged = m_bExitUnchanged = 0;
    // On the same level, points and path stay usable.
    if (level != m_pLevel) {
        m_pEnter = m_pExit = nullptr;
        m_Path.Flush();
    }
    m_Graph = graph;
    m_pLevel = level;
    // Capacities are doubled: a level with 100 vertices and 250 arcs gives 200 and 500.
    m_pSearch = new AStar_Z(2 * level->GetNbVertices(), 2 * level->GetNbArcs());
    // A search that fails IsValid is deleted, so CalcProcess reports a refusal instead of using
    // it.
    if (m_pSearch && !m_pSearch->IsValid()) {
        delete m_pSearch;
        m_pSearch = nullptr;
    }
}

void GraphDummyAgent_Z::UnRegisterFromGame(Game_ZHdl&)
{
    delete m_pSearch;
    m_pSearch = nullptr;
    // Points and path survive; routes are refused until UseNode builds a new search.
    m_bStarted = m_bSearching = 0;
}

void GraphDummyAgent_Z::SetEnterPoint(const Vec3f& position)
{
    GraphVertex_Z* v = m_pLevel ? m_pLevel->GetNearestNode(position) : nullptr;
    m_bEnterUnchanged = v == m_pEnter;
    m_pEnter = v;
    // Setting the enter point resets the cost function, so SetEdgeCostFunction must be called
    // after it.
    m_pCostFunction = nullptr;
    m_pUser = nullptr;
}

void GraphDummyAgent_Z::SetExitPoint(const Vec3f& position)
{
    GraphVertex_Z* v = m_pLevel ? m_pLevel->GetNearestNode(position) : nullptr;
    m_bExitUnchanged = v == m_pExit;
    m_pExit = v;
}

void GraphDummyAgent_Z::SetEdgeCostFunction(AStarCostFunction_Z costFunction, void* user)
{
    m_pCostFunction = costFunction;
    m_pUser = user;
}

u32 GraphDummyAgent_Z::CalcProcess()
{
    // Equal points, including both null, mean an empty route.
    if (m_pEnter == m_pExit) {
        m_Path.Flush();
        return 1;
    }
    // With neither point moved and nothing running, the existing path is kept.
    if (m_bEnterUnchanged && m_bExitUnchanged && !m_bStarted && !m_bSearching) return 1;
    if (!m_bStarted && m_pEnter && m_pExit) {
        if (!m_pSearch) {
            ConsoleReport("GraphDummyAgent_Z : no search on this agent; route refused");
            m_Path.Flush();
            return 1;
        }
        m_bStarted = 1;
        // The exit vertex is passed first and the enter vertex second.
        m_pSearch->Init(m_pExit, m_pEnter, m_pCostFunction, m_pUser);
        m_bSearching = 1;
    }
    if (!m_bSearching) return 1;
    // A zero from Do leaves both flags set, so the next call continues the same search.
    if (!m_pSearch->Do()) return 0;
    m_bStarted = m_bSearching = 0;
    // The old path is cleared so the new result replaces it.
    m_Path.Flush();
    m_pSearch->FormatResult(m_Path);
    return 1;
}

GraphPath_Z GraphDummyAgent_Z::GetGraphVertex() const
{
    GraphPath_Z copy;
    copy.SetReserve(m_Path.GetSize());
    for (GraphVertex_Z* v : m_Path) copy.Add(v);
    return copy;
}
