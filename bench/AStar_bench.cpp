// The incremental A* of the route agent on a 500-vertex, 1,000-arc graph (a jittered 25 x 20
// lattice with its row and column arcs and 45 diagonals), corner to corner, against a plain
// A* with a binary heap over the same graph and the same costs (each arc its user weight,
// 1.0; h the squared distance to the goal). Reports expansions per second and the bytes of
// the engine's pools. BM_AStar_Pools makes the search of lattices of 500 to 8,000 vertices,
// sized as the route agent sizes it, and reports its bytes per graph size.
#include "BenchRatio.h"
#include "BenchWorld.h"
#include "Core/LoadBounds_Z.h"
#include "Move/AStar_Z.h"
#include "Move/Graph_Z.h"
#include "PathWriters.h"
#include <cstdio>
#include <cstdlib>
#include <map>
#include <queue>
#include <vector>

namespace {

constexpr int COLUMNS = 25, ROWS = 20, DIAGONALS = 45;

GraphRecord BenchGraph()
{
    std::vector<SceneVec3> points;
    unsigned seed = 12345;
    auto jitter = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return float((seed >> 16) & 0x7FFF) / 32768.0f * 0.4f - 0.2f;
    };
    for (int r = 0; r < ROWS; ++r)
        for (int c = 0; c < COLUMNS; ++c) points.push_back({float(c) + jitter(), 0.0f, float(r) + jitter()});
    std::vector<std::pair<uint32_t, uint32_t>> arcs;
    for (int r = 0; r < ROWS; ++r)
        for (int c = 0; c + 1 < COLUMNS; ++c) arcs.push_back({uint32_t(r * COLUMNS + c), uint32_t(r * COLUMNS + c + 1)});
    for (int r = 0; r + 1 < ROWS; ++r)
        for (int c = 0; c < COLUMNS; ++c) arcs.push_back({uint32_t(r * COLUMNS + c), uint32_t((r + 1) * COLUMNS + c)});
    for (int k = 0; k < DIAGONALS; ++k) {
        const int r = (k * 7) % (ROWS - 1), c = (k * 11) % (COLUMNS - 1);
        arcs.push_back({uint32_t(r * COLUMNS + c), uint32_t((r + 1) * COLUMNS + c + 1)});
    }
    GraphRecord g;
    g.levels.push_back(MakeGraphLevel(points, arcs, 8));
    return g;
}

// A plain lattice of columns x rows vertices with its row and column arcs.
GraphRecord Lattice(int columns, int rows)
{
    std::vector<SceneVec3> points;
    std::vector<std::pair<uint32_t, uint32_t>> arcs;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            points.push_back({float(c), 0.0f, float(r)});
            const uint32_t v = uint32_t(r * columns + c);
            if (c + 1 < columns) arcs.push_back({v, v + 1});
            if (r + 1 < rows) arcs.push_back({v, v + uint32_t(columns)});
        }
    GraphRecord g;
    g.levels.push_back(MakeGraphLevel(points, arcs, 8));
    return g;
}

Graph_ZHdl LoadBenchGraph(const char* name, const GraphRecord& rec)
{
    StartQuietEngine({.scene = true});
    PayloadWriter w;
    WriteGraph(w, name, PathHead(KIND_GRAPH), rec);
    Graph_ZHdl graph = gData.m_pClassManager->NewObject(Name_Z("Graph"), Name_Z(name));
    std::vector<uint8_t> bytes = w.Data();
    void* cursor = bytes.data();
    LoadBounds_Z bounds(bytes.data(), bytes.size());
    graph->Load(&cursor);
    if (bounds.IsFailed() || graph->GetIndLevel(0)->GetNbArcs() != rec.levels[0].arcs.size()) {
        std::fprintf(stderr, "AStar_bench: the bench graph %s did not load\n", name);
        std::abort();
    }
    graph->EndLoad();
    return graph;
}

Graph_Z* TheGraph()
{
    static Graph_ZHdl graph;
    if (!graph.IsValid()) graph = LoadBenchGraph("BenchGraph", BenchGraph());
    return graph;
}

void BM_AStar_Engine(benchmark::State& state)
{
    GraphLevel_Z* l = TheGraph()->GetIndLevel(0);
    AStar_Z search(2 * l->GetNbVertices(), 2 * l->GetNbArcs());
    GraphVertex_Z *start = l->GetVertex(0), *goal = l->GetVertex(l->GetNbVertices() - 1);
    GraphPath_Z path;
    int64_t expansions = 0;
    for (auto _ : state) {
        search.Init(start, goal, nullptr, nullptr);
        do ++expansions;
        while (!search.Do());
        search.FormatResult(path);
        benchmark::DoNotOptimize(path.GetSize());
    }
    state.counters["expansions/s"] = benchmark::Counter(double(expansions), benchmark::Counter::kIsRate);
    state.counters["path"] = double(path.GetSize());
    state.counters["pool_bytes"] = double(search.GetPoolBytes());
}

// Making the search of a lattice of the given columns x rows, then one corner-to-corner
// route on it: the pool's bytes, in all and per vertex, against the graph's size.
void BM_AStar_Pools(benchmark::State& state)
{
    static std::map<int64_t, Graph_ZHdl> graphs;
    const int columns = int(state.range(0)), rows = int(state.range(1));
    Graph_ZHdl& graph = graphs[columns * 100000 + rows];
    if (!graph.IsValid()) graph = LoadBenchGraph(("Lattice" + std::to_string(columns * rows)).c_str(), Lattice(columns, rows));
    GraphLevel_Z* l = graph->GetIndLevel(0);
    GraphPath_Z path;
    u64 bytes = 0;
    for (auto _ : state) {
        AStar_Z search(2 * l->GetNbVertices(), 2 * l->GetNbArcs());
        if (!search.IsValid()) {
            state.SkipWithError("the search was refused");
            break;
        }
        bytes = search.GetPoolBytes();
        search.Init(l->GetVertex(0), l->GetVertex(l->GetNbVertices() - 1), nullptr, nullptr);
        while (!search.Do()) {}
        search.FormatResult(path);
        benchmark::DoNotOptimize(path.GetSize());
    }
    state.counters["vertices"] = double(l->GetNbVertices());
    state.counters["arcs"] = double(l->GetNbArcs());
    state.counters["pool_bytes"] = double(bytes);
    state.counters["bytes/vertex"] = double(bytes) / double(l->GetNbVertices());
    state.counters["path"] = double(path.GetSize());
}

// The reference: the same graph as adjacency lists, a binary heap of (f, vertex) with stale
// entries skipped, the same costs and estimate.
void BM_AStar_BinaryHeap(benchmark::State& state)
{
    GraphLevel_Z* l = TheGraph()->GetIndLevel(0);
    const u32 n = l->GetNbVertices();
    std::vector<Vec3f> pos(n);
    std::vector<std::vector<std::pair<u32, f32>>> adjacency(n);
    for (u32 i = 0; i < n; ++i) {
        GraphVertex_Z* v = l->GetVertex(i);
        pos[i] = v->m_Position;
        for (s32 a = 0; a < v->GetNbArcs(); ++a)
            adjacency[i].push_back({u32(v->GetFarEnd(a) - l->GetVertex(0)), v->GetUserWeight(a)});
    }
    const u32 start = 0, goal = n - 1;
    std::vector<f32> g(n);
    std::vector<u32> parent(n);
    std::vector<u8> closed(n);
    typedef std::pair<f32, u32> Entry;
    std::vector<u32> path;
    int64_t expansions = 0;
    for (auto _ : state) {
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        std::fill(g.begin(), g.end(), 3.0e38f);
        std::fill(closed.begin(), closed.end(), 0);
        g[start] = 0.0f;
        parent[start] = start;
        open.push({(pos[goal] - pos[start]).GetNorm2(), start});
        while (!open.empty()) {
            const u32 v = open.top().second;
            open.pop();
            if (closed[v]) continue;
            closed[v] = 1;
            ++expansions;
            if (v == goal) break;
            for (const auto& [w, cost] : adjacency[v]) {
                const f32 ng = g[v] + cost;
                if (closed[w] || ng >= g[w]) continue;
                g[w] = ng;
                parent[w] = v;
                open.push({ng + (pos[goal] - pos[w]).GetNorm2(), w});
            }
        }
        path.clear();
        for (u32 v = goal; closed[goal]; v = parent[v]) {
            path.push_back(v);
            if (v == start) break;
        }
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["expansions/s"] = benchmark::Counter(double(expansions), benchmark::Counter::kIsRate);
    state.counters["path"] = double(path.size());
}

} // namespace

BENCHMARK(BM_AStar_Engine);
BENCHMARK(BM_AStar_BinaryHeap);
BENCHMARK(BM_AStar_Pools)->Args({25, 20})->Args({50, 40})->Args({100, 80})->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv, {{"BM_AStar_Engine", "BM_AStar_BinaryHeap"}});
}
