// The renderer's frame over a generated world of 2,000 mesh nodes and 48 omni lights on a
// 16 x 16 display grid, seen from a camera above one corner looking across it: the world draw
// of one viewport (display-grid query, frustum and omni tests, the draw calls), and a whole
// frame (begin, every viewport, the copy to the video buffer) on an immediate retrace.
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/Mat4x4Buffer_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "System/SystemDatas_Z.h"
#include "Agents/Camera_Z.h"
#include "Render/Omni_Z.h"
#include "Render/RVLRenderer_Z.h"
#include "Render/World_Z.h"
#include "Render/WorldManager_Z.h"
#include "BenchWorld.h"
#include "HostGx.h"
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

struct Scene {
    World_ZHdl world;
    Node_ZHdl camera;
    RVLRenderer_Z* renderer = nullptr;
    Scene()
    {
        StartQuietEngine({.scene = true});
        VIHostSetVirtualRetrace(true);
        ClassManager_Z& cm = *gData.m_pClassManager;
        Node_ZHdl root = MakeBenchWorld(world, 128.0f, 1.5f, 2000, 50, Vec2f(5.0f, 6.0f), Vec2f(-124.0f, -120.0f));
        for (int i = 0; i < 48; ++i) {
            Node_ZHdl n = cm.NewObject(Name_Z("Node"), Name_Z("Lamp"));
            Omni_ZHdl omni = cm.NewObject(Name_Z("Omni"), Name_Z("Lamp"));
            omni->SetRange(Omni_Z::GetTargetType(), 12.0f);
            n->SetObject(omni);
            n->SetTranslation(Vec3f(f32(i % 8) * 30.0f - 110.0f, 4.0f, f32(i / 8) * 40.0f - 110.0f));
            root->AddSon(n, 0);
        }
        camera = cm.NewObject(Name_Z("Node"), Name_Z("Cam"));
        camera->SetObject(cm.NewObject(Name_Z("Camera"), Name_Z("Cam")));
        camera->SetTranslation(Vec3f(-120.0f, 20.0f, -130.0f));
        Quat turn(0.7853982f, Vec3f(0.0f, 1.0f, 0.0f));   // looking across the grid's diagonal
        camera->SetRotation(turn);
        root->AddSon(camera, 0);
        root->Changed();
        world->Update(0.0f);
        world->GetAllNodes();
        world->ReinitOmnis();
        if (world->GetOmniList().GetSize() != 48) abort();

        renderer = new RVLRenderer_Z;
        gData.m_pRenderer = renderer;
        renderer->Init(640, 480);
        renderer->InitViewport(1);
        renderer->GetViewport(0)->SetCamera(camera);
        renderer->SetWorldToVp(0, world);
    }
};

Scene& S()
{
    static Scene s;
    return s;
}

void BM_WorldDraw_Viewport(benchmark::State& state)
{
    Scene& s = S();
    s.renderer->BeginRender();
    for (auto _ : state) s.renderer->Draw(0);
    s.renderer->EndRender();
    state.counters["nodes"] = benchmark::Counter(f64(s.world->GetDisplayGrid().GetNbZoneNodes()));
}

void BM_WorldDraw_Frame(benchmark::State& state)
{
    Scene& s = S();
    for (auto _ : state) {
        s.renderer->BeginRender();
        s.renderer->Draw();
        s.renderer->EndRender();
    }
}

} // namespace

BENCHMARK(BM_WorldDraw_Viewport);
BENCHMARK(BM_WorldDraw_Frame);
