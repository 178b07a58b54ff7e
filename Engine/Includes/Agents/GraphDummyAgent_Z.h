// GraphDummyAgent_Z: the agent of a graph-point node ("GraphDummyAgent_Z" on "Agent_Z"). It
// answers route questions on level 0 of the graph its node's GraphDummy_Z names: set the
// enter and exit positions (each snaps to the nearest vertex), optionally a cost function,
// then call CalcProcess once per update until it answers 1 (one search expansion per call)
// and read the path, enter vertex first.
// Made by the script manager at world start (AfterInitWorld) for every node of kind 19.
// Owns its search (AStar_Z, main heap) and holds its graph by handle while bound. Main
// thread only; one caller's route at a time.
#pragma once
#include "Agents/Agent_Z.h"
#include "Move/AStar_Z.h"

HANDLE_CLASS_Z(GraphDummyAgent_Z)

class GraphDummyAgent_Z : public Agent_Z {
    AGENT_CLASS_Z(GraphDummyAgent_Z, Agent_Z)
public:
                    GraphDummyAgent_Z();
                    ~GraphDummyAgent_Z() override;
    static void     InitClass();                    // the base's, then no behaviour of its own
    void            Init() override;                // unbound: no level, no search, no vertices
    int             MarkHandles() override;         // and the graph

    // Binds the graph named by the node's object and makes a search sized for its level 0
    // (2 x vertices nodes, 2 x arcs children). A node naming no graph leaves the agent unbound.
    // Bound again, the agent asks a route under way again with its new search; the points
    // and path of another level are dropped.
    void            UseNode(Node_ZHdl& node) override;
    void            UnRegisterFromGame(Game_ZHdl& game) override;   // deletes the search

    void            SetEnterPoint(const Vec3f& position);   // also clears the cost function
    void            SetExitPoint(const Vec3f& position);
    void            SetEdgeCostFunction(AStarCostFunction_Z costFunction, void* user);
    // 0 while a search is under way, 1 when the path is current (empty when there is no
    // route). NOTE: an agent without a search (unbound, or after UnRegisterFromGame) refuses
    // the route with a message: 1 and an empty path.
    u32             CalcProcess();

    s32             GetNbPoints() const             { return m_Path.GetSize(); }
    Vec3f           GetPoint(long i) const          { return m_Path[int(i)]->m_Position; }   // no range check
    GraphPath_Z     GetGraphVertex() const;         // a copy of the path
    GraphVertex_Z*  GetEnterVertex() const          { return m_pEnter; }
    GraphVertex_Z*  GetExitVertex() const           { return m_pExit; }
    GraphLevel_Z*   GetLevel() const                { return m_pLevel; }
    AStar_Z*        GetSearch() const               { return m_pSearch; }

private:
    u8              m_bStarted = 0;                 // a search was started and not yet collected
    AStar_Z*        m_pSearch = nullptr;
    GraphLevel_Z*   m_pLevel = nullptr;             // level 0 of m_Graph
    u8              m_bEnterUnchanged = 0;
    u8              m_bExitUnchanged = 0;
    u8              m_bSearching = 0;
    GraphPath_Z     m_Path;                         // enter first, exit last
    GraphVertex_Z*  m_pEnter = nullptr;
    GraphVertex_Z*  m_pExit = nullptr;
    AStarCostFunction_Z m_pCostFunction = nullptr;
    void*           m_pUser = nullptr;
    // NOTE: the graph is held while bound so that the level, the vertices of the path and the
    // search never outlive it.
    Graph_ZHdl      m_Graph;
};
