// The object driver's frame (the movers' heartbeat, then the driver's pass) with a bouncing
// mover of 64 live objects over a ground, against the same frame with the mover declared but
// no object live: the ratio is the cost of 64 bouncing objects.
#include "BenchRatio.h"
#include "BenchGround.h"
#include "BenchWorld.h"
#include "Agents/Game_Z.h"
#include "Agents/ObjectsGame_Z.h"
#include "Move/ObjectsBounce_Z.h"
#include <vector>

namespace {

constexpr int OBJECTS = 64, COLUMNS = 8;
constexpr f32 HALF = 50.0f, RADIUS = 0.25f, DT = 1.0f / 60.0f;

struct Driven {
    Game_ZHdl game;
    ObjectsBounce_ZHdl mover;
};

struct Scene {
    World_ZHdl world;
    std::vector<Node_ZHdl> nodes;
    Driven many, none;

    Scene()
    {
        StartQuietEngine({.scene = true});
        ClassManager_Z& cm = *gData.m_pClassManager;
        cm.Register<BenchGround_Z>("BenchGround", "Object");
        Node_ZHdl root = MakeBenchWorld(world, HALF, RADIUS, OBJECTS, COLUMNS, Vec2f(2.0f, 2.0f), Vec2f(-7.3f, -7.3f), &nodes);
        Node_ZHdl ground = cm.NewObject(Name_Z("Node"), Name_Z("Ground"));
        BenchGround_ZHdl flat = cm.NewObject(Name_Z("BenchGround"), Name_Z("GroundObj"));
        flat->Build(HALF, 4, 0.3f);
        ground->SetObject(Object_ZHdl(flat));
        root->AddSon(ground, 0);
        for (Node_ZHdl& n : nodes) n->SetTranslation(n->GetTranslation() + Vec3f(0.0f, 1.0f, 0.0f));
        world->GetAllNodes();
        world->Update(0.0f);
        for (Driven* d : {&many, &none}) {
            d->game = cm.NewObject(Name_Z("Game"), Name_Z(d == &many ? "Many" : "None"));
            d->game->GetWorld() = world;
            d->game->Init();
            d->mover = cm.NewObject(Name_Z("ObjectsBounce"));
            d->mover->Init();
            d->mover->SetNodeObjectNb(OBJECTS);
            d->mover->Activate();
            d->game->GetObjectsGame()->AddGameObject(ObjectMove_ZHdl(d->mover), GAMEOBJ_KEEP);
        }
        // Straight up and down with no loss: they bounce for as long as the benchmark runs.
        for (Node_ZHdl& n : nodes) {
            ObjectMove r;
            r.m_Node = n;
            r.m_Speed = Vec3f(0.0f, -3.0f, 0.0f);
            r.m_Accel = Vec3f(0.0f, -9.8f, 0.0f);
            r.m_fGroundFactor = 1.0f;
            r.m_fWallFactor = 1.0f;
            r.m_fRestSpeed = 0.0f;
            r.m_MoveFlags = MOVE_SWEEP_400 | MOVE_SHADOW;
            many.mover->Add(r);
        }
    }
    void Frame(Driven& d)
    {
        d.mover->Heartbeat(DT);
        d.game->GetObjectsGame()->Update(DT);
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_Driver_64Bouncing(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) s.Frame(s.many);
    state.counters["live"] = s.many.mover->GetNbLive();
}
BENCHMARK(BM_Driver_64Bouncing);

void BM_Driver_NoObject(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) s.Frame(s.none);
}
BENCHMARK(BM_Driver_NoObject);

} // namespace

int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv, {{"BM_Driver_64Bouncing", "BM_Driver_NoObject"}});
}
