// One collision step of 200 falling thrown-object movers over a ground (the swept sphere, the
// support probe, the dynamic push, the trigger volumes and the shadow probe each issues),
// against the same five world queries issued bare: the ratio is the movers' own cost.
#include "BenchRatio.h"
#include "BenchGround.h"
#include "BenchWorld.h"
#include "Move/ObjectThrow_Z.h"
#include <vector>

namespace {

constexpr int MOVERS = 200, COLUMNS = 20;
constexpr f32 HALF = 50.0f, RADIUS = 0.5f, DT = 1.0f / 60.0f;

struct Scene : MoverScene<ObjectThrow_Z> {
    Scene()
        : MoverScene("ObjectThrow", HALF, RADIUS, MOVERS, COLUMNS, Vec2f(4.0f, 4.0f), Vec2f(-39.7f, -19.7f), 1, 0.3f,
                     [](MoverScene& s) {   // two ground triangles; the movers start 3 units up
                         for (Node_ZHdl& n : s.nodes) n->SetTranslation(n->GetTranslation() + Vec3f(0.0f, 3.0f, 0.0f));
                     })
    {
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// The driver's pipeline for each mover, falling at 2 units per second from its start.
void BM_MoverStep(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) s.DriveAll(Vec3f(0.0f, -2.0f, 0.0f), DT);
}
BENCHMARK(BM_MoverStep);

// The same five queries per object, bare.
void BM_BareQueries(benchmark::State& state)
{
    Scene& s = TheScene();
    World_Z* w = s.world;
    const Vec3f centre(0.0f, RADIUS, 0.0f), fall(0.0f, -2.0f * DT, 0.0f);
    for (auto _ : state) {
        for (size_t i = 0; i < s.movers.size(); ++i) {
            const Vec3f c = s.starts[i] + centre;
            ColLineResult_Z hit;
            ColSphereResultArray_Z contacts;
            ColLineResult_Z slots[8];
            w->GetCollisionMovingSphere(c, c + fall, RADIUS, hit, 0x000001E000000002ull, 0x0000F00000000008ull,
                                        NODE_COLLIDABLE, NODE_NOT_DRAWN);
            w->GetCollisionLines(Segment_Z(c + fall, Vec3f(0.0f, -1.0f, 0.0f), RADIUS + 0.2f), hit,
                                 0x0001860000000002ull, 0x8, NODE_COLLIDABLE, NODE_NOT_DRAWN);
            w->GetCollisionSphere(Sphere_Z(c + fall, RADIUS), contacts, 0x00002E0000000000ull, 0x0000000200000000ull,
                                  NODE_COLLIDABLE, NODE_NOT_DRAWN);
            w->GetCollisions(Sphere_Z(c, RADIUS), c + fall, 0.01f, slots, 8, 0x0000000800000000ull, 0,
                             NODE_COLLIDABLE, NODE_NOT_DRAWN);
            w->GetCollisionLines(Segment_Z(c + fall + Vec3f(0.0f, 0.1f, 0.0f), Vec3f(0.0f, -1.0f, 0.0f), 2.0f), hit,
                                 0x2, 0x0000876400000408ull, NODE_COLLIDABLE, NODE_NOT_DRAWN);
            benchmark::DoNotOptimize(hit.m_HasHit);
        }
    }
}
BENCHMARK(BM_BareQueries);

} // namespace

int main(int argc, char** argv) { return RunWithRatios(argc, argv, {{"BM_MoverStep", "BM_BareQueries"}}); }
