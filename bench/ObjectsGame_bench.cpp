// The per-game object driver: one visibility pass over 500 movers in 4 viewports against the
// bare frustum tests of the same spheres (stopping at the first view that sees each), and the
// skeleton collision of 8 overlapping characters (20 bone spheres each, none touching)
// against a naive loop over every pair of spheres of every pair of characters.
#include "BenchRatio.h"
#include "Agents/ABC_ScriptManager.h"
#include "Agents/Agent_Z.h"
#include "Agents/ObjectsGame_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/PlayAnim_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/Skel_Z.h"
#include "Move/ObjectMove_Z.h"
#include "Render/Node_Z.h"
#include "Render/Object_Z.h"
#include "Render/Renderer_Z.h"
#include "Render/Viewport_Z.h"
#include "Support/TestEngine.h"
#include <vector>

namespace {

// Each character has two sphere lists of NB_SPHERES bones, so 20 bone spheres in all.
constexpr int NB_MOVERS = 500, NB_VIEWS = 4, NB_CHARACTERS = 8, NB_SPHERES = 10;

// The frame clears, the end-of-frame wait and the data cleanup are empty here, so the renderer
// gives viewports and frustums without doing that frame work.
class BenchRenderer : public Renderer_Z {
public:
    void ClearZBuffer(long, long, long, long) override {}
    void ClearFrameBuffer(long, long, long, long) override {}
    void WaitEndFrame() override {}
    void CleanAllDatas() override {}
};

// Boot and start do nothing; this gives a script manager for the NewAgent call made for each
// character.
class BenchRuntime : public ABC_ScriptManager {
public:
    void InterpBoot() override {}
    void InterpStart() override {}
};

// A mover whose world sphere is given.
class BenchMove_Z : public ObjectMove_Z {
    REGISTRY_CLASS_Z(BenchMove_Z, ObjectMove_Z)
public:
    // Returns the stored sphere and reports it as valid, so each mover's sphere is exactly the one
    // copied into Bench::spheres.
    bool GetBSphereInWorld(Sphere_Z& s) override
    {
        s = sphere;
        return true;
    }
    // Starts as a unit sphere at the origin; setup replaces it with a random one.
    Sphere_Z sphere{Vec3f(0.0f, 0.0f, 0.0f), 1.0f};
};

class SkinKind_Z : public Object_Z {
    REGISTRY_CLASS_Z(SkinKind_Z, Object_Z)
public:
    // The type is set to OBJECT_SKIN so that the character nodes carry a skin object.
    SkinKind_Z() { m_Type = OBJECT_SKIN; }
};

// nodes and skels are filled in character order, and the naive loop pairs them by that index. keep
// holds a handle to the cameras, movers, bones, players and agents made in setup.
struct Bench {
    ObjectsGame_ZHdl driver;
    std::vector<BaseObject_ZHdl> keep;
    std::vector<Sphere_Z> spheres;
    ObjectsGame_ZHdl skelDriver;
    std::vector<Node_Z*> nodes;
    std::vector<Skel_Z*> skels;
};

// A fixed seed, so every run scatters the movers and characters the same way.
unsigned g_Seed = 12345;
float Rand(float lo, float hi)
{
    g_Seed = g_Seed * 1103515245u + 12345u;
    // Bits 16 to 30 give 0 to 32767; dividing by 32768 gives [0, 1), which is then scaled to [lo,
    // hi). For example, 16384 in Rand(-30, 30) gives 0.5 x 60 - 30 = 0.
    return lo + float((g_Seed >> 16) & 0x7FFF) / 32768.0f * (hi - lo);
}

template <class H> H New(const char* cls, const char* name = nullptr)
{
    // The name overload of NewObject is used only when a name is given.
    return H(name ? gData.m_pClassManager->NewObject(Name_Z(cls), Name_Z(name)) : gData.m_pClassManager->NewObject(Name_Z(cls)));
}

// Built once on first use and never freed, so all four benchmarks share one engine and scene. The
// renderer and its NB_VIEWS viewports must exist before the camera loop hands each viewport its
// camera.
Bench& TheBench()
{
    static Bench* b = nullptr;
    if (b) return *b;
    StartQuietEngine({.scene = true});
    ClassManager_Z& cm = *gData.m_pClassManager;
    cm.Register<BenchMove_Z>("BenchMove", "ObjectMove");
    cm.Register<SkinKind_Z>("SkinKind", "Object");
    gData.m_pScriptManager = new BenchRuntime;
    gData.m_pAnimationManager = new AnimationManager_Z;
    gData.m_pAnimationManager->ReserveMsgArray();
    gData.m_pRenderer = new BenchRenderer;
    gData.m_pRenderer->Init(640, 480);
    gData.m_pRenderer->InitViewport(NB_VIEWS);
    b = new Bench;

    // Four cameras at the corners of a 40 m square, the movers scattered over it.
    b->driver = New<ObjectsGame_ZHdl>("ObjectsGame");
    b->driver->SetNbVp(NB_VIEWS, 0);
    for (int v = 0; v < NB_VIEWS; ++v) {
        Node_ZHdl camera = New<Node_ZHdl>("Node");
        // Bit 0 of v picks x and bit 1 picks z: v = 0 gives (-20, -20), 1 gives (20, -20), 2 gives
        // (-20, 20) and 3 gives (20, 20), all at a height of 1.
        camera->SetTranslation(Vec3f(v & 1 ? 20.0f : -20.0f, 1.0f, v & 2 ? 20.0f : -20.0f));
        camera->InitNode();
        gData.m_pRenderer->GetViewport(v)->SetCamera(camera);
        b->keep.push_back(camera);
    }
    for (int i = 0; i < NB_MOVERS; ++i) {
        BaseObject_ZHdl h = cm.NewObject(Name_Z("BenchMove"));
        BenchMove_Z* m = static_cast<BenchMove_Z*>(h.GetPtr());
        // Centres are in x and z from -30 to 30 and y from 0 to 3, with radii from 0.2 to 1.5. The
        // copy in spheres lets the bare benchmark test the same spheres.
        m->sphere = Sphere_Z(Vec3f(Rand(-30.0f, 30.0f), Rand(0.0f, 3.0f), Rand(-30.0f, 30.0f)), Rand(0.2f, 1.5f));
        b->spheres.push_back(m->sphere);
        b->driver->AddGameObject(ObjectMove_ZHdl(h), 0);
        b->keep.push_back(h);
    }

    // Eight characters within a metre of each other, their bone spheres 2 cm across.
    b->skelDriver = New<ObjectsGame_ZHdl>("ObjectsGame");
    for (int c = 0; c < NB_CHARACTERS; ++c) {
        Object_ZHdl skin = New<Object_ZHdl>("SkinKind");
        skin->GetBSphere() = Sphere_Z(Vec3f(0.0f, 0.0f, 0.0f), 2.0f);
        Node_ZHdl node = New<Node_ZHdl>("Node");
        node->SetObject(skin);
        Skel_ZHdl skel = New<Skel_ZHdl>("Skel");
        node->SetObjectDatas(skel);
        // Each offset is within ±0.5 in x and z, which puts all characters within a metre of each
        // other.
        node->SetTranslation(Vec3f(Rand(-0.5f, 0.5f), 0.0f, Rand(-0.5f, 0.5f)));
        node->InitNode();
        ABC_AgentHdl agent = gData.m_pScriptManager->NewAgent(Name_Z("Agent_Z"), nullptr);
        node->GetAgent() = agent;
        for (int list = 0; list < 2; ++list)
            for (int s = 0; s < NB_SPHERES; ++s) {
                Node_ZHdl bone = New<Node_ZHdl>("Node");
                // Neighbouring characters differ by (0.013, 0, 0.05) in bone position for the same
                // s and list, about 0.052 apart, which is more than the 0.02 sum of two 0.01
                // radii.
                bone->SetTranslation(Vec3f(float(s) * 0.1f + float(c) * 0.013f, float(list), float(c) * 0.05f));
                bone->InitNode();
                SphereCol_Z sc;
                sc.m_Bone = bone;
                sc.m_Sphere = Sphere_Z(Vec3f(0.0f, 0.0f, 0.0f), 0.01f);
                skel->GetSphereList(list).Add(sc);
                b->keep.push_back(bone);
            }
        PlayAnim_ZHdl player = New<PlayAnim_ZHdl>("PlayAnim");
        player->SetNode(node);
        player->Activate();
        // The skeleton driver is given the characters only through these players.
        b->skelDriver->AddGamePlayAnim(player);
        b->keep.push_back(player);
        b->keep.push_back(agent);
        b->nodes.push_back(node);
        b->skels.push_back(skel);
    }
    return *b;
}

void BM_Driver_Visibility(benchmark::State& state)
{
    Bench& b = TheBench();
    for (auto _ : state) b.driver->UpdateVisibility();
    state.counters["movers"] = NB_MOVERS;
}

void BM_Bare_SphereVsFrustrum(benchmark::State& state)
{
    Bench& b = TheBench();
    int seen = 0;
    for (auto _ : state) {
        seen = 0;
        Frustrum_Z* f[NB_VIEWS];
        const Mat4x4* m[NB_VIEWS];
        for (int v = 0; v < NB_VIEWS; ++v) {
            Viewport_Z* vp = gData.m_pRenderer->GetViewport(v);
            // The frustums are refreshed inside the timed loop, once per view per iteration.
            vp->UpdateFrustrum();
            f[v] = vp->GetFrustrum();
            m[v] = static_cast<Node_Z*>(vp->GetCamera())->GetInverseWorldMatrix();
        }
        for (const Sphere_Z& s : b.spheres)
            for (int v = 0; v < NB_VIEWS; ++v) {
                unsigned long flags = 0;
                // Flags start at zero for every test, and the first view that sees a sphere ends
                // the loop for it.
                if (Viewport_Z::SphereVsFrustrum(*f[v], *m[v], s, flags)) {
                    ++seen;
                    break;
                }
            }
        benchmark::DoNotOptimize(seen);
    }
    // The count from the last iteration.
    state.counters["seen"] = seen;
}

void BM_Driver_SkelCollision(benchmark::State& state)
{
    Bench& b = TheBench();
    for (auto _ : state) {
        b.skelDriver->UpdateSkelCollision(nullptr);
        // The message array reserved at setup is swapped after every collision pass.
        gData.m_pAnimationManager->SwapMsgArray();
    }
}

// Every sphere of both lists of every character against those of every other, each taken to
// the world through its bone and node matrices.
void BM_Naive_AllSpheres(benchmark::State& state)
{
    Bench& b = TheBench();
    int contacts = 0;
    for (auto _ : state) {
        contacts = 0;
        // With j < i each pair of characters comes once: 28 pairs x 2 lists x 10 x 10 = 5600
        // sphere tests an iteration. Spheres are only tested against the same list of the other
        // character.
        for (int i = 0; i < NB_CHARACTERS; ++i)
            for (int j = 0; j < i; ++j)
                for (int list = 0; list < 2; ++list)
                    for (SphereCol_Z& sa : b.skels[i]->GetSphereList(list))
                        for (SphereCol_Z& sb : b.skels[j]->GetSphereList(list)) {
                            // Both world matrices are rebuilt for every sphere pair, inside the
                            // innermost loop.
                            const Mat4x4 ma = *b.nodes[i]->GetWorldMatrix() * *sa.m_Bone->GetWorldMatrix();
                            const Mat4x4 mb = *b.nodes[j]->GetWorldMatrix() * *sb.m_Bone->GetWorldMatrix();
                            const Vec3f d = ma * sa.m_Sphere.m_Center - mb * sb.m_Sphere.m_Center;
                            const f32 r = sa.m_Sphere.m_Radius + sb.m_Sphere.m_Radius;
                            // Comparing squared distance with the squared radius sum avoids a
                            // square root; here r is 0.01 + 0.01 = 0.02.
                            contacts += d.GetNorm2() < r * r;
                        }
        benchmark::DoNotOptimize(contacts);
    }
    state.counters["contacts"] = contacts;
}

} // namespace

BENCHMARK(BM_Driver_Visibility);
BENCHMARK(BM_Bare_SphereVsFrustrum);
BENCHMARK(BM_Driver_SkelCollision);
BENCHMARK(BM_Naive_AllSpheres);

int main(int argc, char** argv)
{
    // Each pair is divided as the first benchmark's time over the second's.
    return RunWithRatios(argc, argv, {{"BM_Driver_Visibility", "BM_Bare_SphereVsFrustrum"},
                                      {"BM_Driver_SkelCollision", "BM_Naive_AllSpheres"}});
}
