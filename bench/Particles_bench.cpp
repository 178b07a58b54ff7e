// Particles and patch surfaces per frame, as ratios in one run: a 256-particle spray updated
// and drawn (its list queued and the transparent pass run) against an empty frame of the same
// pass; a 200-patch surface drawn with warm grid caches against a frame that fills every grid.
#include "BenchLoad.h"
#include "BenchRatio.h"
#include "Support/TestEngine.h"
#include "Anim/MaterialAnim_Z.h"
#include "Agents/Camera_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Geometry/ParticlesDataRVL_Z.h"
#include "Geometry/ParticlesManager_Z.h"
#include "Geometry/Particles_Z.h"
#include "Geometry/SuperSpray_Z.h"
#include "Geometry/SurfaceCache_Z.h"
#include "Geometry/SurfaceDataRVL_Z.h"
#include "Geometry/SurfaceRVL_Z.h"
#include "Render/MaterialManager_Z.h"
#include "Render/RVLRenderer_Z.h"
#include "Render/TextureManager_Z.h"
#include "HostGx.h"
#include "ParticleWriters.h"
#include "SurfaceWriters.h"
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// info is one draw context shared by every draw; Context rewrites its per-node fields before each
// one.
struct Scene {
    RVLRenderer_Z* renderer = nullptr;
    Node_ZHdl camera, sprayNode, surfaceNode;
    Particles_ZHdl system;
    SuperSpray_ZHdl spray;
    SurfaceRVL_ZHdl surface;
    MaterialAnim_ZHdl anim;
    Material_ZHdl material;
    DrawInfo_Z info;

    Scene()
    {
        StartQuietEngine({.scene = true});
        VIHostSetVirtualRetrace(true);
        gData.m_pTextureManager = new TextureManager_Z;
        gData.m_pMaterialManager = new MaterialManager_Z;
        gData.m_pParticlesManager = new ParticlesManager_Z("ParticlesManager");
        // The surface cache, particles manager, material manager and texture manager are created
        // before any record is loaded.
        gData.m_pSurfaceCache = new SurfaceCache_Z(1000);
        renderer = new RVLRenderer_Z;
        gData.m_pRenderer = renderer;
        renderer->Init(640, 480);
        // One 640 x 480 viewport; both benchmark pairs draw through viewport 0.
        renderer->InitViewport(1);
        ClassManager_Z& cm = *gData.m_pClassManager;
        camera = cm.NewObject(Name_Z("Node"), Name_Z("BenchCamera"));
        Camera_ZHdl c = cm.NewObject(Name_Z("Camera"), Name_Z("BenchCamera"));
        c->SetFov(1.0471976f);
        c->SetNearClip(1.0f);
        c->SetFarClip(600.0f);
        c->SetTarget(Vec3f(0.0f, 0.0f, 10.0f));
        camera->SetObject(c);
        camera->InitNode();
        Viewport_Z* vp = renderer->GetViewport(0);
        vp->SetCamera(camera);
        vp->UpdateFrustrum();
        info.m_pViewport = vp;
        info.m_pCameraNode = camera;
        info.m_pCamera = c;
        // Taken once after the camera's InitNode. The camera never moves, so Context reuses this
        // matrix for every draw.
        info.m_WorldToCamera = *camera->GetInverseWorldMatrix();

        material = cm.NewObject(Name_Z("Material"), Name_Z("BenchDrop"));
        material->SetOpacity(0.8f);
        anim = cm.NewObject(Name_Z("MaterialAnim"), Name_Z("BenchDropAnim"));
        // The spray record and the surface record both name BenchDropAnim, so they share this
        // material.
        anim->SetMaterial(material);

        // The spray: 256 particles alive once primed, thrown up and falling back.
        ParticlesRecord p;
        p.head.kind = 20;
        p.capacity = 256;
        p.rate = 200;
        p.speed = 3.0f;
        p.polarSpread = 0.4f;
        p.azimuthSpread = 3.1415927f;
        p.lifetime = 1.5f;
        p.width = p.height = 0.1f;
        p.gravity = 4.0f;
        p.flags = 0x1 | 0x8;
        p.wobbleAmplitude = 0.05f;
        p.wobblePeriod = 0.5f;
        p.material = "BenchDropAnim";
        PayloadWriter w;
        WriteParticles(w, "BenchSpray", p);
        system = LoadBenchRecord<Particles_ZHdl>("Particles", "BenchSpray", w);
        PayloadWriter d;
        // The data record is sized for the same 256 particles as the system's capacity.
        WriteParticlesData(d, "BenchSprayData", {}, 256);
        sprayNode = cm.NewObject(Name_Z("Node"), Name_Z("BenchSprayNode"));
        sprayNode->SetObject(Object_ZHdl(system->GetHandle()));
        sprayNode->SetObjectDatas(ObjectDatas_ZHdl(LoadBenchRecord<ParticlesDataRVL_ZHdl>("ParticlesData", "BenchSprayData", d)->GetHandle()));
        sprayNode->SetTranslation(Vec3f(0.0f, -1.0f, 8.0f));
        sprayNode->InitNode();
        spray = cm.NewObject(Name_Z("SuperSpray"), Name_Z("BenchSpray"));
        spray->SetNode(sprayNode);
        spray->Reset();
        spray->Replay();
        // 120 steps of 1/60 s run two seconds of the spray before any timing, which is longer than
        // the 1.5 s lifetime set above.
        for (int i = 0; i < 120; ++i) spray->Update(1.0f / 60.0f);

        // The surface: 20 x 10 patches of a rolling field in front of the camera.
        SurfaceRecord s = MakeHeightSurface(
            20, 10, 1.0f, -10.0f, 5.0f, "BenchDropAnim",
            [](float x, float z) { return -1.5f + 0.4f * std::sin(x) * std::cos(0.7f * z); },
            [](float, float) { return SceneVec3{0.5f, 0.8f, 0.4f}; });
        PayloadWriter sw;
        WriteSurface(sw, "BenchField", s);
        // The shared material is made opaque while the surface loads and set back to 0.8
        // afterwards.
        material->SetOpacity(1.0f);
        surface = LoadBenchRecord<SurfaceRVL_ZHdl>("Surface", "BenchField", sw);
        surfaceNode = cm.NewObject(Name_Z("Node"), Name_Z("BenchFieldNode"));
        surfaceNode->SetObject(Object_ZHdl(surface->GetHandle()));
        surfaceNode->SetObjectDatas(ObjectDatas_ZHdl(cm.NewObject(Name_Z("SurfaceDatas"), Name_Z("BenchFieldData"))));
        surfaceNode->InitNode();
        material->SetOpacity(0.8f);
    }

    void Context(Node_Z* node, const Sphere_Z& sphere)
    {
        info.m_pNode = node;
        // Local to camera is the stored world-to-camera matrix times the node's world matrix. Clip
        // flags, touching lights and fog are cleared so that every draw starts alike.
        ConcatMat4x4(&info.m_WorldToCamera, node->GetWorldMatrix(), &info.m_LocalToCamera);
        info.m_nClipFlags = 0;
        info.m_CameraSphere = sphere;
        info.m_nNbTouchingLights = 0;
        info.m_pFog = nullptr;
    }
};

Scene& S()
{
    static Scene s;
    return s;
}

void BM_Particles_SprayFrame(benchmark::State& state)
{
    Scene& s = S();
    RVLRenderer_Z* r = s.renderer;
    // Render begin and end stay outside the loop, so the timed part is only the update, the
    // queueing and the transparent pass.
    r->BeginRender();
    r->SetActiveViewport(0);
    ParticlesDataRVL_Z* data = dynamic_cast<ParticlesDataRVL_Z*>((ObjectDatas_Z*)s.sprayNode->GetObjectDatas());
    for (auto _ : state) {
        s.spray->Update(1.0f / 60.0f);
        s.Context(s.sprayNode, Sphere_Z(Vec3f(0.0f, 0.0f, 8.0f), 3.0f));
        data->Draw(s.info);
        r->DrawTransparent();
        // GXDrawDone waits until the queued drawing is done, so the drawing is counted inside the
        // iteration.
        GXDrawDone();
    }
    r->EndRender();
}

void BM_Particles_EmptyFrame(benchmark::State& state)
{
    Scene& s = S();
    RVLRenderer_Z* r = s.renderer;
    r->BeginRender();
    r->SetActiveViewport(0);
    for (auto _ : state) {
        // The same pass with nothing queued, as the denominator of the spray ratio.
        r->DrawTransparent();
        GXDrawDone();
    }
    r->EndRender();
}

void DrawField(Scene& s, bool fill)
{
    // The surface is drawn with the shared material opaque, and the value stays that way after the
    // call.
    s.material->SetOpacity(1.0f);
    // InvalidCache makes the draw that follows fill its grids again.
    if (fill) s.surface->InvalidCache();
    s.Context(s.surfaceNode, Sphere_Z(Vec3f(0.0f, -1.5f, 10.0f), 12.0f));
    s.surface->Draw(s.info, s.surfaceNode->GetObjectDatas());
    GXDrawDone();
}

void BM_Surface_WarmFrame(benchmark::State& state)
{
    Scene& s = S();
    s.renderer->BeginRender();
    s.renderer->SetActiveViewport(0);
    // One filling draw before the loop warms the caches, so each timed draw finds them filled.
    DrawField(s, true);
    for (auto _ : state) DrawField(s, false);
    s.renderer->EndRender();
}

void BM_Surface_FillingFrame(benchmark::State& state)
{
    Scene& s = S();
    s.renderer->BeginRender();
    s.renderer->SetActiveViewport(0);
    // Every iteration invalidates the cache first, so every draw pays for filling all the grids.
    for (auto _ : state) DrawField(s, true);
    s.renderer->EndRender();
}

} // namespace

BENCHMARK(BM_Particles_SprayFrame);
BENCHMARK(BM_Particles_EmptyFrame);
BENCHMARK(BM_Surface_WarmFrame);
BENCHMARK(BM_Surface_FillingFrame);

int main(int argc, char** argv)
{
    // Pairs of numerator and denominator: spray over empty frame, and warm surface over filling
    // surface.
    return RunWithRatios(argc, argv,
                         {{"BM_Particles_SprayFrame", "BM_Particles_EmptyFrame"}, {"BM_Surface_WarmFrame", "BM_Surface_FillingFrame"}});
}
