// The per-frame costs of a world of 1,024 mesh nodes on a 16 x 16 grid: an update of an
// unchanged tree (one flag test on the root), an update after one node moved (its matrix,
// its object and a grid test), and a zone query over a quarter of the grid.
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/Mat4x4Buffer_Z.h"
#include "Core/RVLGlobals.h"
#include "System/SystemDatas_Z.h"
#include "Render/World_Z.h"
#include "Render/WorldManager_Z.h"
#include "BenchWorld.h"
#include "Geometry/Mesh_Z.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>

namespace {

struct Scene {
    World_ZHdl world;
    std::vector<Node_ZHdl> nodes;
    Scene()
    {
        StartQuietEngine({.scene = true});
        Node_ZHdl root = MakeBenchWorld(world, 64.0f, 1.0f, 1024, 32, Vec2f(4.0f, 4.0f), Vec2f(-62.0f, -62.0f), &nodes);
        root->Changed();
        world->Update(0.0f);
        if (world->GetDisplayGrid().SetZone(Vec2f(-32.0f, -32.0f), Vec2f(32.0f, 32.0f)) != 256) abort();
    }
};

Scene& S()
{
    static Scene s;
    return s;
}

void BM_World_UpdateUnchanged(benchmark::State& state)
{
    Scene& s = S();
    for (auto _ : state) s.world->Update(1.0f / 60.0f);
}

void BM_World_UpdateOneMoved(benchmark::State& state)
{
    Scene& s = S();
    Node_Z* n = s.nodes[517];
    f32 x = 0.0f;
    for (auto _ : state) {
        x = x > 3.0f ? 0.0f : x + 0.25f;   // stays mostly in its cells, sometimes leaves them
        n->SetTranslation(Vec3f(x, 0.0f, 2.0f));
        n->Changed();
        s.world->Update(1.0f / 60.0f);
    }
}

void BM_World_SetZoneQuarter(benchmark::State& state)
{
    Scene& s = S();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.world->GetDisplayGrid().SetZone(Vec2f(-32.0f, -32.0f), Vec2f(32.0f, 32.0f)));
}

} // namespace

BENCHMARK(BM_World_UpdateUnchanged);
BENCHMARK(BM_World_UpdateOneMoved);
BENCHMARK(BM_World_SetZoneQuarter);
