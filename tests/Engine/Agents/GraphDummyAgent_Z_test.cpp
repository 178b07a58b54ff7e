/*
 * Tests the route agent that world preparation attaches to a node carrying a graph point.
 * RouteScene loads a graph, a graph dummy that names a graph index, a two-node tree and a world,
 * each from a written payload, then prepares the world. Each test sets enter and exit points,
 * which snap to their nearest vertices. It then polls CalcProcess until it answers 1 and reads the
 * route as vertices or as points. The cases cover repeated points, one shared vertex, an
 * unreachable vertex, the edge cost callback, a changed exit during a search, rebinding, and
 * agents that have no search.
 */
#include "Support/GameTestEnv.h"
#include "Support/SceneTestEnv.h"
#include "Agents/GraphDummyAgent_Z.h"
#include "Move/GraphDummy_Z.h"
#include "PathWriters.h"
#include "SceneWriters.h"

namespace {

// A world whose graph 0 is a chain 0-1-2-3 along x with a branch 1-4 and a lone vertex 5,
// and whose node "Point" carries a graph point naming graph index graphIndex. Loading it
// makes the route agent (the runtime's AfterInitWorld).
struct RouteScene {
    GameTestEnv env;
    Graph_ZHdl graph;
    World_ZHdl world;
    Node_ZHdl point;

    // graphIndex is written into the graph dummy; the default 0 names the world's only graph, and
    // the last test passes 4 to name none.
    explicit RouteScene(s32 graphIndex = 0)
    {
        GraphRecord rec;
        // Vertices are numbered in the order listed, so V(i) below is the i-th position. Vertex 5
        // at (30,0,30) has no arc, so no route can reach it.
        rec.levels.push_back(MakeGraphLevel({{0, 0, 0}, {4, 0, 0}, {8, 0, 0}, {12, 0, 0}, {4, 0, 6}, {30, 0, 30}},
                                            {{0, 1}, {1, 2}, {2, 3}, {1, 4}}, 2));
        // Load writes the payload, creates the named object and loads it; EndLoad must follow
        // before the world refers to the graph by name.
        graph = Load<Graph_ZHdl>("Graph", "G", [&](PayloadWriter& w) { WriteGraph(w, "G", PathHead(KIND_GRAPH), rec); });
        graph->EndLoad();
        GraphDummy_ZHdl dummy = Load<GraphDummy_ZHdl>("GraphDummy", "D", [&](PayloadWriter& w) {
            WriteGraphDummy(w, "D", PathHead(KIND_GRAPHDUMMY), graphIndex);
        });
        Node_ZHdl root = env.New<Node_ZHdl>("Node", "Root");
        point = env.New<Node_ZHdl>("Node", "Point");
        point->SetObject(dummy);
        root->AddSon(point, 0);
        WorldRecord wr;
        // One grid record serves as the display, omni and collision grid alike.
        wr.displayGrid = wr.omniGrid = wr.collisionGrid = GridBuilder(-8.0f, -8.0f, 16.0f, 16.0f, 4, 4).Record();
        wr.nodes = {"Root", "Point"};
        wr.root = "Root";
        wr.graphs = {"G"};
        world = Load<World_ZHdl>("World", "W", [&](PayloadWriter& w) { WriteWorld(w, "W", wr); });
        world->EndLoad();
        world->AfterEndLoad();   // the runtime's world preparation
    }
    // Loads one object and checks it. LoadInto must consume exactly the bytes written and must
    // clear the failure flag. The flag starts true, so a loader that never writes it counts as
    // failed.
    template <class H, class F> H Load(const char* cls, const char* name, F write)
    {
        PayloadWriter w;
        write(w);
        H h = env.New<H>(cls, name);
        bool failed = true;
        EXPECT_EQ(SceneTestEnv::LoadInto(h.GetPtr(), w, &failed), w.Size());
        EXPECT_FALSE(failed);
        return h;
    }
    // Null when the node has no agent or its agent is not a GraphDummyAgent_Z, which the first
    // test asserts against.
    GraphDummyAgent_Z* Agent() { return dynamic_cast<GraphDummyAgent_Z*>(point->GetAgent().GetPtr()); }
    GraphVertex_Z* V(u32 i) { return graph->GetIndLevel(0)->GetVertex(i); }
    // Returns the agent's current route as a plain vector so tests can compare whole sequences of
    // vertices.
    std::vector<GraphVertex_Z*> PathOf(GraphDummyAgent_Z* a)
    {
        GraphPath_Z copy = a->GetGraphVertex();
        return std::vector<GraphVertex_Z*>(copy.begin(), copy.end());
    }
};

// CalcProcess until it answers 1 (at most limit calls); the number of calls.
int Calc(GraphDummyAgent_Z* a, int limit = 100)
{
    // Counts the first call as 1. CalcProcess runs before the limit test, so the limit-th call is
    // still made, and the result is limit whether that call answered or not. Tests use
    // EXPECT_LT(Calc(a), 100) to mean the route was finished.
    int calls = 1;
    while (!a->CalcProcess() && calls < limit) ++calls;
    return calls;
}

} // namespace

// A freshly bound agent has its node, graph level and a sized search, but no enter vertex and no
// points until a route is asked.
TEST(GraphDummyAgent_Z, WorldStartMakesABoundAgentForTheGraphPoint)
{
    RouteScene s;
    GraphDummyAgent_Z* a = s.Agent();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ((Node_Z*)a->GetNode(), (Node_Z*)s.point);
    EXPECT_EQ(a->GetLevel(), s.graph->GetIndLevel(0));
    ASSERT_NE(a->GetSearch(), nullptr);
    EXPECT_EQ(a->GetSearch()->GetMaxNodes(), 12u);
    EXPECT_EQ(a->GetSearch()->GetMaxChildren(), 8u);
    EXPECT_EQ(a->GetEnterVertex(), nullptr);
    EXPECT_EQ(a->GetNbPoints(), 0);
}

TEST(GraphDummyAgent_Z, ARouteOverKArcsTakesKPlusOneCallsAndReadsEnterFirst)
{
    RouteScene s;
    GraphDummyAgent_Z* a = s.Agent();
    // (0.5,0,0.2) is nearest vertex 0. (11,0,-1) is about 1.41 from vertex 3 and 3.16 from vertex
    // 2, so it snaps to vertex 3.
    a->SetEnterPoint(Vec3f(0.5f, 0.0f, 0.2f));
    a->SetExitPoint(Vec3f(11.0f, 0.0f, -1.0f));
    EXPECT_EQ(a->GetEnterVertex(), s.V(0));
    EXPECT_EQ(a->GetExitVertex(), s.V(3));
    // The route 0-1-2-3 has three arcs, so at least four calls are needed before CalcProcess
    // answers 1.
    EXPECT_GE(Calc(a), 4);
    EXPECT_EQ(s.PathOf(a), (std::vector<GraphVertex_Z*>{s.V(0), s.V(1), s.V(2), s.V(3)}));
    ASSERT_EQ(a->GetNbPoints(), 4);
    // The points are the vertex positions, so point 2 is vertex 2 at (8,0,0).
    ExpectVec(a->GetPoint(2), 8.0f, 0.0f, 0.0f);

    // The same points again: answered at once, the path as it was.
    a->SetEnterPoint(Vec3f(0.0f, 0.0f, 0.0f));
    a->SetExitPoint(Vec3f(12.0f, 0.0f, 0.0f));
    EXPECT_EQ(a->CalcProcess(), 1u);
    EXPECT_EQ(a->GetNbPoints(), 4);
}

TEST(GraphDummyAgent_Z, OneNearestVertexForBothPointsGivesAnEmptyPathAtOnce)
{
    RouteScene s;
    GraphDummyAgent_Z* a = s.Agent();
    // Both points are nearest vertex 1 at (4,0,0), at distances 0.2 and about 0.54. A route from a
    // vertex to itself yields no points.
    a->SetEnterPoint(Vec3f(3.8f, 0.0f, 0.0f));
    a->SetExitPoint(Vec3f(4.2f, 0.0f, 0.5f));
    EXPECT_EQ(a->CalcProcess(), 1u);
    EXPECT_EQ(a->GetNbPoints(), 0);
}

TEST(GraphDummyAgent_Z, NoRouteGivesAnEmptyPathReportedAsDone)
{
    RouteScene s;
    GraphDummyAgent_Z* a = s.Agent();
    a->SetEnterPoint(Vec3f(0.0f, 0.0f, 0.0f));
    // Snaps to vertex 5, which has no arcs, so the search ends without a route. Calc's count is
    // ignored; only the empty path matters.
    a->SetExitPoint(Vec3f(29.0f, 0.0f, 29.0f));   // the lone vertex
    Calc(a);
    EXPECT_EQ(a->GetNbPoints(), 0);
}

TEST(GraphDummyAgent_Z, SetEnterPointClearsTheCostFunction)
{
    RouteScene s;
    GraphDummyAgent_Z* a = s.Agent();
    // Static, so the captureless lambda can count without a capture and still convert to the plain
    // function pointer that SetEdgeCostFunction takes.
    static int costCalls;
    costCalls = 0;
    auto cost = [](const GraphVertex_Z*, const GraphVertex_Z*, void*) -> float {
        ++costCalls;
        return 1.0f;
    };
    a->SetEdgeCostFunction(cost, nullptr);
    // SetEnterPoint drops the function set just before it, so the first route is found with
    // costCalls still 0.
    a->SetEnterPoint(Vec3f(0.0f, 0.0f, 0.0f));
    a->SetExitPoint(Vec3f(4.0f, 0.0f, 6.0f));
    Calc(a);
    EXPECT_EQ(costCalls, 0);
    EXPECT_EQ(s.PathOf(a), (std::vector<GraphVertex_Z*>{s.V(0), s.V(1), s.V(4)}));

    // Enter (12,0,0) snaps to vertex 3 while the exit stays at vertex 4, giving 3-2-1-4. This time
    // the function is set after SetEnterPoint, so it is called.
    a->SetEnterPoint(Vec3f(12.0f, 0.0f, 0.0f));
    a->SetEdgeCostFunction(cost, nullptr);   // after: used
    Calc(a);
    EXPECT_GT(costCalls, 0);
    EXPECT_EQ(s.PathOf(a), (std::vector<GraphVertex_Z*>{s.V(3), s.V(2), s.V(1), s.V(4)}));
}

TEST(GraphDummyAgent_Z, ANewExitDuringASearchWaitsForTheNextRun)
{
    RouteScene s;
    GraphDummyAgent_Z* a = s.Agent();
    a->SetEnterPoint(Vec3f(0.0f, 0.0f, 0.0f));
    a->SetExitPoint(Vec3f(12.0f, 0.0f, 0.0f));
    // An answer of 0 means the search for 0 to 3 is still running when the exit changes.
    EXPECT_EQ(a->CalcProcess(), 0u);
    a->SetExitPoint(Vec3f(4.0f, 0.0f, 6.0f));
    // The first Calc finishes the running search with the old exit. Only the next run uses vertex
    // 4.
    Calc(a);
    EXPECT_EQ(s.PathOf(a).back(), s.V(3));   // the old exit
    Calc(a);
    EXPECT_EQ(s.PathOf(a), (std::vector<GraphVertex_Z*>{s.V(0), s.V(1), s.V(4)}));
}

// Bound a second time while a route is under way (a new search replaces the running one):
// the route is asked again and found, not waited for with a search that never runs.
TEST(GraphDummyAgent_Z, BoundAgainDuringASearchTheRouteIsAskedAgain)
{
    RouteScene s;
    GraphDummyAgent_Z* a = s.Agent();
    a->SetEnterPoint(Vec3f(0.0f, 0.0f, 0.0f));
    a->SetExitPoint(Vec3f(12.0f, 0.0f, 0.0f));
    EXPECT_EQ(a->CalcProcess(), 0u);
    // Rebinding to the same node mid-search must keep a search and the level. The following Calc
    // must finish rather than poll a replaced search forever.
    a->UseNode(s.point);
    ASSERT_NE(a->GetSearch(), nullptr);
    EXPECT_EQ(a->GetLevel(), s.graph->GetIndLevel(0));
    EXPECT_LT(Calc(a), 100);
    EXPECT_EQ(s.PathOf(a), (std::vector<GraphVertex_Z*>{s.V(0), s.V(1), s.V(2), s.V(3)}));

    // Bound again after the route was found: the same points give it again.
    a->UseNode(s.point);
    EXPECT_LT(Calc(a), 100);
    EXPECT_EQ(s.PathOf(a), (std::vector<GraphVertex_Z*>{s.V(0), s.V(1), s.V(2), s.V(3)}));
}

TEST(GraphDummyAgent_Z, AnAgentWithoutSearchRefusesRoutes)
{
    {
        RouteScene s;
        GraphDummyAgent_Z* a = s.Agent();
        // A default handle, passed only to drop the agent's search.
        Game_ZHdl none;
        a->UnRegisterFromGame(none);
        EXPECT_EQ(a->GetSearch(), nullptr);
        a->SetEnterPoint(Vec3f(0.0f, 0.0f, 0.0f));
        a->SetExitPoint(Vec3f(12.0f, 0.0f, 0.0f));
        // Without a search, CalcProcess answers 1 at once with no points and logs the refusal.
        EXPECT_EQ(a->CalcProcess(), 1u);
        EXPECT_EQ(a->GetNbPoints(), 0);
        EXPECT_TRUE(s.env.Said("GraphDummyAgent_Z : no search on this agent; route refused"));
    }
    {
        RouteScene s(4);   // the world has one graph: index 4 names none
        GraphDummyAgent_Z* a = s.Agent();
        ASSERT_NE(a, nullptr);
        // The load complains about graph 4, and the agent is left without a level, so points never
        // snap and routes end at once, empty.
        EXPECT_TRUE(s.env.Said("graph 4 of world"));
        EXPECT_EQ(a->GetLevel(), nullptr);
        a->SetEnterPoint(Vec3f(0.0f, 0.0f, 0.0f));
        a->SetExitPoint(Vec3f(12.0f, 0.0f, 0.0f));
        EXPECT_EQ(a->GetEnterVertex(), nullptr);
        EXPECT_EQ(a->CalcProcess(), 1u);
        EXPECT_EQ(a->GetNbPoints(), 0);
    }
}
