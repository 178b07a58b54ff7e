#include "Support/PathTestEnv.h"
#include "Move/AStar_Z.h"
#include <memory>

namespace {

// A search over level 0 sized as the path agent sizes it.
std::unique_ptr<AStar_Z> SearchFor(GraphLevel_Z* l)
{
    return std::unique_ptr<AStar_Z>(new AStar_Z(2 * l->GetNbVertices(), 2 * l->GetNbArcs()));
}

// Runs Do until it answers 1 (at most limit calls); the number of calls.
int RunSearch(AStar_Z& a, int limit = 1000)
{
    int calls = 1;
    while (!a.Do() && calls < limit) ++calls;
    return calls;
}

std::vector<GraphVertex_Z*> Path(AStar_Z& a)
{
    GraphPath_Z p;
    a.FormatResult(p);
    return std::vector<GraphVertex_Z*>(p.begin(), p.end());
}

} // namespace

TEST(AStar_Z, StartEqualToGoalEndsOnTheFirstDoWithThatVertex)
{
    SceneTestEnv env;
    Graph_ZHdl g = LoadGraph(env, OneLevel(MakeGraphLevel({{0, 0, 0}, {1, 0, 0}}, {{0, 1}}, 0)));
    GraphLevel_Z* l = g->GetIndLevel(0);
    auto a = SearchFor(l);
    a->Init(l->GetVertex(1), l->GetVertex(1), nullptr, nullptr);
    EXPECT_EQ(a->Do(), 1u);
    EXPECT_EQ(Path(*a), std::vector<GraphVertex_Z*>{l->GetVertex(1)});
    EXPECT_EQ(a->Do(), 0u);   // idle again
}

TEST(AStar_Z, AChainOfKArcsTakesKPlusOneExpansions)
{
    SceneTestEnv env;
    Graph_ZHdl g = LoadGraph(
        env, OneLevel(MakeGraphLevel({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, 0)));
    GraphLevel_Z* l = g->GetIndLevel(0);
    auto a = SearchFor(l);
    a->Init(l->GetVertex(0), l->GetVertex(4), nullptr, nullptr);
    EXPECT_EQ(RunSearch(*a), 5);
    const std::vector<GraphVertex_Z*> want = {l->GetVertex(4), l->GetVertex(3), l->GetVertex(2), l->GetVertex(1),
                                              l->GetVertex(0)};
    EXPECT_EQ(Path(*a), want);   // goal first
    EXPECT_EQ(Path(*a), want);   // and again until the next Init
}

TEST(AStar_Z, AnUnreachableGoalEndsWithAnEmptyPathOnceEveryReachableVertexIsClosed)
{
    SceneTestEnv env;
    Graph_ZHdl g = LoadGraph(env, OneLevel(MakeGraphLevel({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {9, 0, 0}}, {{0, 1}, {1, 2}}, 0)));
    GraphLevel_Z* l = g->GetIndLevel(0);
    auto a = SearchFor(l);
    a->Init(l->GetVertex(0), l->GetVertex(3), nullptr, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a->Do(), 0u) << i;
    EXPECT_EQ(a->Do(), 1u);
    EXPECT_EQ(a->GetResult(), nullptr);
    GraphPath_Z path;
    path.Add(l->GetVertex(2));
    a->FormatResult(path);
    EXPECT_EQ(path.GetSize(), 0);
}

TEST(AStar_Z, EqualKeysExpandTheNewestFirst)
{
    SceneTestEnv env;
    // S reaches A and B at equal cost and equal distance to the goal G, which both reach.
    // Arc order inserts A first; B, the newer, is expanded first and becomes G's parent.
    Graph_ZHdl g = LoadGraph(
        env, OneLevel(MakeGraphLevel({{0, 0, 0}, {1, 0, 1}, {1, 0, -1}, {10, 0, 0}}, {{0, 1}, {0, 2}, {1, 3}, {2, 3}}, 0)));
    GraphLevel_Z* l = g->GetIndLevel(0);
    auto a = SearchFor(l);
    a->Init(l->GetVertex(0), l->GetVertex(3), nullptr, nullptr);
    RunSearch(*a);
    EXPECT_EQ(Path(*a), (std::vector<GraphVertex_Z*>{l->GetVertex(3), l->GetVertex(2), l->GetVertex(0)}));
}

TEST(AStar_Z, ArcCostsComeFromTheWeightsOrTheCostFunction)
{
    SceneTestEnv env;
    // Two ways from S (0) to G (3): through A (1) above, or through B (2) below.
    Graph_ZHdl g = LoadGraph(
        env, OneLevel(MakeGraphLevel({{0, 0, 0}, {1, 0, 1}, {1, 0, -1}, {2, 0, 0}}, {{0, 1}, {0, 2}, {1, 3}, {2, 3}}, 0)));
    GraphLevel_Z* l = g->GetIndLevel(0);
    GraphVertex_Z *S = l->GetVertex(0), *A = l->GetVertex(1), *B = l->GetVertex(2), *G = l->GetVertex(3);
    auto a = SearchFor(l);

    // Weights: S's arc to B (its second) made dear; the route goes through A.
    S->m_Weights[1] = 50.0f;
    a->Init(S, G, nullptr, nullptr);
    RunSearch(*a);
    EXPECT_EQ(Path(*a), (std::vector<GraphVertex_Z*>{G, A, S}));

    // A cost function multiplies the squared length: make A's side dear instead.
    static GraphVertex_Z* dear;
    dear = A;
    auto cost = [](const GraphVertex_Z* from, const GraphVertex_Z* to, void* user) -> float {
        ++*(int*)user;
        return (from == dear || to == dear) ? 100.0f : 1.0f;
    };
    int calls = 0;
    a->Init(S, G, cost, &calls);
    RunSearch(*a);
    EXPECT_EQ(Path(*a), (std::vector<GraphVertex_Z*>{G, B, S}));
    EXPECT_GT(calls, 0);
}

TEST(AStar_Z, FormatResultLeavesThePathAloneWhileTheSearchRuns)
{
    SceneTestEnv env;
    Graph_ZHdl g = LoadGraph(env, OneLevel(MakeGraphLevel({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1}, {1, 2}}, 0)));
    GraphLevel_Z* l = g->GetIndLevel(0);
    auto a = SearchFor(l);
    a->Init(l->GetVertex(0), l->GetVertex(2), nullptr, nullptr);
    EXPECT_EQ(a->Do(), 0u);
    GraphPath_Z path;
    path.Add(l->GetVertex(1));
    a->FormatResult(path);
    ASSERT_EQ(path.GetSize(), 1);
    EXPECT_EQ(path[0], l->GetVertex(1));
}

TEST(AStar_Z, PoolsAreMadeOnceAndBoundedByTheLinks)
{
    AStar_Z small(12, 10);
    EXPECT_TRUE(small.IsValid());
    EXPECT_EQ(small.GetNbPoolNodes(), 14u);          // the two list heads come on top
    EXPECT_EQ(small.GetMaxChildren(), 10u);
    AStar_Z manyArcs(12, 60000);                     // the children asked for cost nothing
    EXPECT_EQ(manyArcs.GetPoolBytes(), small.GetPoolBytes());
    AStar_Z widest(AStar_Z::MAX_POOL_NODES - 2, 0);
    EXPECT_TRUE(widest.IsValid());

    SceneTestEnv env;   // a pool an s16 link cannot span: refused, and a search on it ends at once
    AStar_Z tooWide(AStar_Z::MAX_POOL_NODES - 1, 0);
    EXPECT_FALSE(tooWide.IsValid());
    EXPECT_TRUE(env.Said("more than a 16-bit link spans"));
    Graph_ZHdl g = LoadGraph(env, OneLevel(MakeGraphLevel({{0, 0, 0}, {1, 0, 0}}, {{0, 1}}, 0)));
    GraphLevel_Z* l = g->GetIndLevel(0);
    tooWide.Init(l->GetVertex(0), l->GetVertex(1), nullptr, nullptr);
    EXPECT_FALSE(tooWide.IsRunning());
    EXPECT_EQ(tooWide.Do(), 0u);
    EXPECT_EQ(Path(tooWide).size(), 0u);
}

TEST(AStar_Z, VertexIndicesWithoutAPlaceInTheTableAreRefused)
{
    SceneTestEnv env;
    Graph_ZHdl g = LoadGraph(env, OneLevel(MakeGraphLevel({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
                                                          {{0, 1}, {1, 2}, {2, 3}}, 0)));
    GraphLevel_Z* l = g->GetIndLevel(0);
    AStar_Z small(2, 6);   // room for the keys 0 and 1 only

    small.Init(l->GetVertex(0), l->GetVertex(3), nullptr, nullptr);
    EXPECT_EQ(RunSearch(small), 3);   // 0 and 1 expanded, 2 refused: the open list runs empty
    EXPECT_EQ(Path(small).size(), 0u);
    EXPECT_TRUE(env.Said("vertex index 2 has no place among 2"));

    small.Init(l->GetVertex(3), l->GetVertex(0), nullptr, nullptr);
    EXPECT_EQ(small.Do(), 1u);   // the start itself has no place
    EXPECT_EQ(Path(small).size(), 0u);
    EXPECT_TRUE(env.Said("start vertex index 3 has no place"));
}

// A level of 8,000 vertices (a 100 x 80 lattice, 15,820 arcs) sized as the path agent sizes
// its search: the pools grow with the vertices alone, and the search runs.
TEST(AStar_Z, ALargeLevelIsSearchedWithPoolsOfItsVertexCount)
{
    SceneTestEnv env;
    constexpr int COLUMNS = 100, ROWS = 80;
    std::vector<SceneVec3> points;
    std::vector<std::pair<uint32_t, uint32_t>> arcs;
    for (int r = 0; r < ROWS; ++r)
        for (int c = 0; c < COLUMNS; ++c) {
            points.push_back({float(c), 0.0f, float(r)});
            const uint32_t v = uint32_t(r * COLUMNS + c);
            if (c + 1 < COLUMNS) arcs.push_back({v, v + 1});
            if (r + 1 < ROWS) arcs.push_back({v, v + COLUMNS});
        }
    Graph_ZHdl g = LoadGraph(env, OneLevel(MakeGraphLevel(points, arcs, 0)));
    GraphLevel_Z* l = g->GetIndLevel(0);
    ASSERT_EQ(l->GetNbVertices(), 8000u);
    auto a = SearchFor(l);
    ASSERT_TRUE(a->IsValid()) << env.console.Text();
    EXPECT_LT(a->GetPoolBytes(), 2u << 20);          // nodes and table: under 2 MB
    a->Init(l->GetVertex(0), l->GetVertex(8000 - 1), nullptr, nullptr);
    RunSearch(*a, 20000);
    const std::vector<GraphVertex_Z*> path = Path(*a);
    ASSERT_GE(path.size(), size_t(COLUMNS + ROWS - 1));
    EXPECT_EQ(path.front(), l->GetVertex(8000 - 1));
    EXPECT_EQ(path.back(), l->GetVertex(0));
    EXPECT_FALSE(env.Said("AStar :")) << env.console.Text();
}
