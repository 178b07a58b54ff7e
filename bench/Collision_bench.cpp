// What the collision grid buys: segment and swept-sphere queries of a world holding 10,000
// triangles in 200 nodes, against a loop of the same primitive tests over every triangle.
// The nodes' object answers as the geometry kinds do: the query carried into its space, a
// bounding-sphere rejection, the primitive tests over its 50 triangles.
#include "BenchRatio.h"
#include "BenchWorld.h"
#include "Collision/CollisionTool_Z.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// 200 nodes at 20 to a row make 10 rows; 50 triangles per node matches the 5 x 5 quads of
// PatchTriangles, two each, and QUERIES is the length of both query lists that the benchmarks
// cycle through.
constexpr int NODES = 200, COLUMNS = 20, TRIS_PER_NODE = 50, QUERIES = 256;
// The grids cover [-100, 100]^2; the node centres run from x = -95 to 95 and z = -90 to 90, so
// each patch of radius 5.7 stays inside.
constexpr f32 HALF = 100.0f;

// Corners are Vec4f with w = 1, the form the primitive tests take.
struct Tri {
    Vec4f a, b, c;
};

// 5 x 5 quads over [-4, 4]^2, gently bent, as 50 up-facing triangles.
std::vector<Tri> PatchTriangles()
{
    // Corner (i, j) lies 1.6 apart from -4 to 4; the height 0.1 * x * z / 4 bends the patch, e.g.
    // (4, 4) rises to 0.4 and (-4, 4) sinks to -0.4, so the farthest corner is sqrt(32.16) ≈ 5.67
    // from the centre.
    auto at = [](int i, int j) {
        const f32 x = -4.0f + 1.6f * f32(i), z = -4.0f + 1.6f * f32(j);
        return Vec4f(x, 0.1f * x * z / 4.0f, z, 1.0f);
    };
    std::vector<Tri> tris;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            // Each quad is split along its diagonal from (i, j + 1) to (i + 1, j).
            tris.push_back({at(i, j), at(i, j + 1), at(i + 1, j)});
            tris.push_back({at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
        }
    return tris;
}

// Nearest hit of a swept sphere against one triangle's face, edges and corners.
bool SweepTri(const Capsule_Z& cap, const Tri& t, CollisionReport_Z& best, bool found)
{
    // `one` holds each test's report; take copies it into best only on a hit nearer than best, and
    // best is not read until found is true, so its starting content does not matter.
    CollisionReport_Z one;
    auto take = [&](u8 hit) {
        if (hit && (!found || one.m_Distance < best.m_Distance)) {
            best = one;
            found = true;
        }
    };
    take(MovingSphereVSTri(cap, t.a, t.b, t.c, one));
    const Vec4f p[3] = {t.a, t.b, t.c};
    for (int k = 0; k < 3; ++k) {
        take(MovingSphereVSEdge(cap, p[k], p[(k + 1) % 3], one));
        take(MovingSphereVSVertex(cap, p[k], one));
    }
    // Returning found lets the caller thread it through every triangle, keeping the nearest hit
    // across all of them.
    return found;
}

class BenchTriObject_Z : public Object_Z {
    REGISTRY_CLASS_Z(BenchTriObject_Z, Object_Z)
public:
    BenchTriObject_Z() { m_Type = OBJECT_MESH; }   // filed in the collision grid

    // Triangles in the object's own space, shared by all 200 nodes that use this one object.
    std::vector<Tri> m_Tris;

    u8 GetCollisionLines(Node_Z* node, ObjectDatas_Z* data, const Segment_Z& seg, ColLineResult_Z& result,
                         unsigned long long, unsigned long long) override
    {
        // The segment is carried into node space; the nodes here are only translated, so local
        // distances compare with those of other nodes.
        const Segment_Z local = *node->GetInverseWorldMatrix() * seg;
        // The bounding-sphere test skips the 50 triangle tests for a segment that misses the
        // patch.
        if (!SegmentVsSphere(local, m_BSphere)) return 0;
        CollisionReport_Z best{}, one;
        bool found = false;
        for (const Tri& t : m_Tris)
            if (SegmentVsTri(local, t.a, t.b, t.c, one) && (!found || one.m_Distance < best.m_Distance)) {
                best = one;
                found = true;
            }
        if (!found) return 0;
        // Keep merges this node's nearest hit with those already in result from other nodes.
        Keep(node, data, best, result);
        return 1;
    }
    u8 GetCollisionMovingSphere(Node_Z* node, ObjectDatas_Z* data, const Capsule_Z& cap, ColLineResult_Z& result,
                                unsigned long long, unsigned long long) override
    {
        const Capsule_Z local = *node->GetInverseWorldMatrix() * cap;
        // Same rejection as the segment query, for the swept sphere.
        if (!SphereVsCapsule(m_BSphere, local)) return 0;
        CollisionReport_Z best{};
        bool found = false;
        for (const Tri& t : m_Tris) found = SweepTri(local, t, best, found);
        if (!found) return 0;
        Keep(node, data, best, result);
        return 1;
    }

private:
    void Keep(Node_Z* node, ObjectDatas_Z* data, const CollisionReport_Z& hit, ColLineResult_Z& result)
    {
        // A hit no nearer than the one already in result is dropped, so on a tie the earlier node
        // stays.
        if (result.m_HasHit && !(hit.m_Distance < result.m_Distance)) return;
        // The point takes the full world matrix; the normal, a direction, takes it without
        // translation.
        result.m_Point = *node->GetWorldMatrix() * hit.m_Point;
        result.m_Distance = hit.m_Distance;
        result.m_Normal = node->GetWorldMatrix()->MulWithoutTrans(hit.m_Normal);
        result.m_pNode = node;
        result.m_pObject = this;
        result.m_pObjectDatas = data;
        result.m_HasHit = 1;
    }
};
HANDLE_CLASS_Z(BenchTriObject_Z)

struct Query {
    Vec3f from, to;
};

// Built once by S(): the world answers through the grid, while `all` holds the same triangles for
// the plain loop.
struct Scene {
    World_ZHdl world;
    std::vector<Tri> all;                   // every triangle in world space
    std::vector<Query> probes, sweeps;
    static constexpr f32 RADIUS = 0.5f;

    Scene()
    {
        // The engine must run before classes are registered and objects made by name.
        StartQuietEngine({.scene = true});
        ClassManager_Z& cm = *gData.m_pClassManager;
        // Registering the class lets NewObject make it from its name just below.
        cm.Register<BenchTriObject_Z>("BenchTriObject", "Object");
        world = cm.NewObject(Name_Z("World"), Name_Z("Bench"));
        // 16 cells over 200 units: each grid cell is 12.5 units wide.
        for (SeadHandle_Z* g : {&world->GetDisplayGrid(), &world->GetOmniGrid(), &world->GetCollisionGrid()})
            g->Init(Vec2f(-HALF, -HALF), Vec2f(2.0f * HALF, 2.0f * HALF), 16, 16);
        Node_ZHdl root = cm.NewObject(Name_Z("Node"), Name_Z("Root"));
        world->SetRoot(root);
        world->GetNodeList().Add(root);
        gData.m_pWorldManager->AddWorld(world);

        BenchTriObject_ZHdl patch(cm.NewObject(Name_Z("BenchTriObject"), Name_Z("Patch")));
        patch->m_Tris = PatchTriangles();
        patch->GetBSphere() = Sphere_Z(VEC3F_NULL, 5.7f);
        for (int i = 0; i < NODES; ++i) {
            // Node 0 sits at (-95, 0, -90), node 199 at (95, 0, 90).
            const Vec3f at(-95.0f + 10.0f * f32(i % COLUMNS), 0.0f, -90.0f + 20.0f * f32(i / COLUMNS));
            Node_ZHdl n = cm.NewObject(Name_Z("Node"), Name_Z("N"));
            n->SetTranslation(at);
            n->SetObject(patch);
            root->AddSon(n, 0);
            // Moved applies the node's translation so the loop's copy matches what the grid query
            // sees after its matrix.
            for (const Tri& t : patch->m_Tris) all.push_back({Moved(t.a, at), Moved(t.b, at), Moved(t.c, at)});
        }
        // The world is updated once here, before any query reads it.
        root->Changed();
        world->Update(0.0f);
        // 200 nodes x 50 triangles must give 10,000.
        if (all.size() != size_t(NODES * TRIS_PER_NODE)) abort();

        // A fixed seed gives the same queries on every run, so timings compare between runs.
        InitRandom(7);
        auto coord = []() { return -HALF + 2.0f * HALF * Random(); };
        for (int q = 0; q < QUERIES; ++q) {
            const f32 x = coord(), z = coord();
            // Probes fall straight from y = 10 to -10, across the patches' height range of about
            // ±0.4.
            probes.push_back({Vec3f(x, 10.0f, z), Vec3f(x, -10.0f, z)});
            // Sweeps drop from y = 2 to -1 while drifting up to 3 units in x and z.
            sweeps.push_back({Vec3f(x, 2.0f, z), Vec3f(x + 3.0f * Random(), -1.0f, z + 3.0f * Random())});
        }
        Check();
    }

    static Vec4f Moved(const Vec4f& p, const Vec3f& t) { return Vec4f(p.x + t.x, p.y + t.y, p.z + t.z, 1.0f); }

    // The two ways must agree before they are timed.
    void Check()
    {
        int hits = 0;
        for (int q = 0; q < QUERIES; ++q) {
            ColLineResult_Z r;
            CollisionReport_Z b;
            // Only whether each way hit is compared, not the points or the distances.
            const bool grid = WorldSegment(probes[q], r), brute = BruteSegment(probes[q], b);
            const bool gridS = WorldSweep(sweeps[q], r), bruteS = BruteSweep(sweeps[q], b);
            if (grid != brute || gridS != bruteS) {
                std::fprintf(stderr, "Collision_bench : the grid and the loop disagree on query %d\n", q);
                abort();
            }
            hits += grid + gridS;
        }
        std::printf("Collision_bench : %d of %d queries hit\n", hits, 2 * QUERIES);
    }

    bool WorldSegment(const Query& q, ColLineResult_Z& r)
    {
        return world->GetCollisionLines(Segment_Z(q.from, q.to), r, 0x2, 0, NODE_COLLIDABLE, NODE_NOT_DRAWN);
    }
    bool WorldSweep(const Query& q, ColLineResult_Z& r)
    {
        return world->GetCollisionMovingSphere(q.from, q.to, RADIUS, r, 0x2, 0, NODE_COLLIDABLE, NODE_NOT_DRAWN);
    }
    bool BruteSegment(const Query& q, CollisionReport_Z& best) const
    {
        const Segment_Z seg(q.from, q.to);
        CollisionReport_Z one;
        bool found = false;
        for (const Tri& t : all)
            if (SegmentVsTri(seg, t.a, t.b, t.c, one) && (!found || one.m_Distance < best.m_Distance)) {
                best = one;
                found = true;
            }
        return found;
    }
    bool BruteSweep(const Query& q, CollisionReport_Z& best) const
    {
        const Vec3f d = q.to - q.from;
        const f32 length = d.GetNorm();
        // The length is at least 3, since every sweep drops 3 units in y, so the division is
        // defined.
        const Capsule_Z cap(q.from, length, d * (1.0f / length), RADIUS);
        bool found = false;
        for (const Tri& t : all) found = SweepTri(cap, t, best, found);
        return found;
    }
};

Scene& S()
{
    // A function-local static: the scene is built when the first benchmark runs and shared by the
    // rest.
    static Scene s;
    return s;
}

// Cycles through the scene's queries of one kind, answered one way.
template <class Result, class Answer> void Cycle(benchmark::State& state, Answer answer)
{
    Scene& s = S();
    Result r;
    // q steps through 0 to 255 and wraps, so successive iterations answer different queries.
    int q = 0;
    for (auto _ : state) {
        // DoNotOptimize keeps the answer from being dropped as unused.
        benchmark::DoNotOptimize(answer(s, q, r));
        q = (q + 1) % QUERIES;
    }
}

void BM_Collision_WorldSegment(benchmark::State& state)
{
    Cycle<ColLineResult_Z>(state, [](Scene& s, int q, ColLineResult_Z& r) { return s.WorldSegment(s.probes[q], r); });
}

void BM_Collision_BruteSegment(benchmark::State& state)
{
    Cycle<CollisionReport_Z>(state, [](Scene& s, int q, CollisionReport_Z& b) { return s.BruteSegment(s.probes[q], b); });
}

void BM_Collision_WorldSweep(benchmark::State& state)
{
    Cycle<ColLineResult_Z>(state, [](Scene& s, int q, ColLineResult_Z& r) { return s.WorldSweep(s.sweeps[q], r); });
}

void BM_Collision_BruteSweep(benchmark::State& state)
{
    Cycle<CollisionReport_Z>(state, [](Scene& s, int q, CollisionReport_Z& b) { return s.BruteSweep(s.sweeps[q], b); });
}

} // namespace

BENCHMARK(BM_Collision_WorldSegment);
BENCHMARK(BM_Collision_BruteSegment);
BENCHMARK(BM_Collision_WorldSweep);
BENCHMARK(BM_Collision_BruteSweep);

int main(int argc, char** argv)
{
    // Each pair prints grid time over loop time; below 1 means the grid is faster.
    return RunWithRatios(argc, argv, {{"BM_Collision_WorldSegment", "BM_Collision_BruteSegment"},
                                      {"BM_Collision_WorldSweep", "BM_Collision_BruteSweep"}});
}
