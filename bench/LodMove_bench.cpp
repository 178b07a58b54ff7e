// One frame of 50 characters walking on a ground shaped like the sample's slab (16 x 16
// units of 8 x 8 quads), through the character mover's pipeline, against the two segment and
// two sphere queries per character that its collision step issues, bare: the ratio is the
// mover's own cost.
#include "BenchRatio.h"
#include "BenchGround.h"
#include "BenchWorld.h"
#include "Core/MemoryManager_Z.h"
#include "Geometry/Lod_Z.h"
#include "Move/LodMove_Z.h"
#include <vector>

namespace {

constexpr int CHARACTERS = 50, COLUMNS = 10, QUADS = 8;
constexpr f32 HALF = 8.0f, RADIUS = 0.3f, DT = 1.0f / 60.0f, SPEED = 2.0f;

// A character's level-of-detail object: its collision sphere only.
class BenchBody_Z : public Lod_Z {
    REGISTRY_CLASS_Z(BenchBody_Z, Lod_Z)
public:
    void SetColSphere(const Sphere_Z& s)
    {
        if (!m_pVolumes[COL_SPHERE]) m_pVolumes[COL_SPHERE] = new (AllocL_Z(sizeof(Sphere_Z), "Lod volume")) Sphere_Z;
        *static_cast<Sphere_Z*>(m_pVolumes[COL_SPHERE]) = s;
        m_BSphere = s;
    }
};
HANDLE_CLASS_Z(BenchBody_Z)

struct Scene : MoverScene<LodMove_Z> {
    const Vec3f centre{0.0f, RADIUS, 0.0f};

    Scene()
        : MoverScene("LodMove", HALF, RADIUS, CHARACTERS, COLUMNS, Vec2f(1.3f, 2.6f), Vec2f(-6.1f, -6.1f), QUADS, 0.0f,
                     [](MoverScene& s) {   // each character's body: its collision sphere
                         ClassManager_Z& cm = *gData.m_pClassManager;
                         cm.Register<BenchBody_Z>("BenchBody", "Lod");
                         BenchBody_ZHdl body = cm.NewObject(Name_Z("BenchBody"), Name_Z("Body"));
                         body->SetColSphere(Sphere_Z(Vec3f(0.0f, RADIUS, 0.0f), RADIUS));
                         for (Node_ZHdl& n : s.nodes) n->SetObject(Object_ZHdl(body));
                     })
    {
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// The driver's pipeline for each character, walking along +x from its start.
void BM_CharacterFrame(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) s.DriveAll(Vec3f(SPEED, 0.0f, 0.0f), DT);
}
BENCHMARK(BM_CharacterFrame);

// The same queries per character, bare: the two ground probes and the body and foot spheres.
void BM_BareQueries(benchmark::State& state)
{
    Scene& s = TheScene();
    World_Z* w = s.world;
    const Vec3f step(SPEED * DT, 0.0f, 0.0f), down(0.0f, -1.0f, 0.0f), feet(0.0f, RADIUS + 0.05f, 0.0f);
    const u64 lineInclude = 0x00008FE000000002ull, lineExclude = 0x0000000400000008ull;
    const u64 sphereInclude = 0x00028FE400000002ull, sphereExclude = 0x8;
    for (auto _ : state) {
        for (size_t i = 0; i < s.movers.size(); ++i) {
            const Vec3f p = s.starts[i];
            Node_Z* own = s.nodes[i];
            own->SetFlags(own->GetFlags() & ~NODE_COLLIDABLE);     // as the mover leaves itself out
            ColLineResult_Z hit;
            ColSphereResultArray_Z contacts;
            w->GetCollisionLines(Segment_Z(p + s.centre, down, RADIUS), hit, lineInclude, lineExclude, NODE_COLLIDABLE,
                                 NODE_NOT_DRAWN);
            w->GetCollisionSphere(Sphere_Z(p + step + s.centre, RADIUS), contacts, sphereInclude, sphereExclude,
                                  NODE_COLLIDABLE, NODE_NOT_DRAWN);
            w->GetCollisionSphere(Sphere_Z(p + step + feet, RADIUS), contacts, sphereInclude, sphereExclude,
                                  NODE_COLLIDABLE, NODE_NOT_DRAWN);
            w->GetCollisionLines(Segment_Z(p + step + s.centre, down, RADIUS + 0.0001f), hit, lineInclude, lineExclude,
                                 NODE_COLLIDABLE, NODE_NOT_DRAWN);
            own->SetFlags(own->GetFlags() | NODE_COLLIDABLE);
            benchmark::DoNotOptimize(hit.m_HasHit);
        }
    }
}
BENCHMARK(BM_BareQueries);

} // namespace

int main(int argc, char** argv) { return RunWithRatios(argc, argv, {{"BM_CharacterFrame", "BM_BareQueries"}}); }
