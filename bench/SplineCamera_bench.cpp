// The hub's spline camera against the engine's zone camera, each updating viewport 0's camera
// for the sample hub's dog standing in the ramp's camera zone; the snapped spline camera too.
// The ratios come from one run. Both cameras are made here, beside the hub's own, and given
// its viewport and the dog's mover.
#include "BenchRatio.h"
#include "BenchBoot.h"
#include "Actors/SplineCamera_Z.h"
#include "Agents/CameraEngineZone_Z.h"
#include "Agents/CameraZone_Z.h"
#include "Agents/GameManager_Z.h"
#include "Agents/Game_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/GameHooks_Z.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Move/LodMove_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include "Shell/MainGame_Z.h"
#include "Host.h"
#include "HostDisc.h"
#include "HostGx.h"
#include <cstdio>
#include <cstdlib>

namespace {

// One step of a 60 Hz frame, passed to every Update so the zone camera and the spline camera
// advance by the same time and their ratios compare like with like.
constexpr f32 DT = 1.0f / 60.0f;

void Frame() { BenchMainFrame("SplineCamera"); }

// Built once through S(), so the program's start, the hub's loading and the making of both cameras
// are never timed. The handles hold the two cameras made by the class manager; spline and zone are
// typed views of what those handles point to.
struct Sample {
    BaseObject_ZHdl splineHdl, zoneHdl;
    SplineCamera_Z* spline = nullptr;
    CameraEngineZone_Z* zone = nullptr;

    Sample()
    {
        // The order matters: host state is reset first, then the virtual retrace and clock are
        // set, so frames advance without waiting on real time. One raster thread is used, and the
        // game hooks are set before InitProgram runs.
        HostResetForTests();
        VIHostSetVirtualRetrace(true);
        HostConfig().virtualClock = true;
        GXHostSetThreads(1);
        SetGameHooks(GetMainGameHooks());
        if (!HostDiscSetRoot(POMMET_SAMPLE_DATA) || !InitProgram(0, nullptr)) Fail("the program does not start");
        RegisterMainCommands();
        if (!ProgramInit()) Fail("the program does not start");
        gData.m_pConsole->InterpCommand("#set HUB");   // straight into the hub, where the dog is
        if (!BenchRunBootScript(Frame)) Fail("the boot script does not end");
        gData.m_pScriptManager->InterpStart();
        ClassManager_Z& cm = *gData.m_pClassManager;
        // Frames are pumped for at most 240 frames, while the big file is still loading or no game
        // exists yet. The next line then adds 30 more frames before the dog is looked up.
        for (int i = 0; i < 240 && (cm.IsLoadingBigFile() || !gData.m_pGameManager->GetNbGames()); ++i) Frame();
        for (int i = 0; i < 30; ++i) Frame();
        Game_Z* game = gData.m_pGameManager->GetNbGames() ? (Game_Z*)gData.m_pGameManager->GetGame(0) : nullptr;
        // If there is no game, this yields an empty handle, so the check below fails instead of
        // dereferencing nothing.
        LodMove_ZHdl mover = game ? game->GetPlayerMover(0) : LodMove_ZHdl();
        LodMove_Z* m = mover;
        if (!m) Fail("no sample dog");
        // In the ramp's camera zone, at its foot.
        const Vec3f start = m->GetPos(0);
        // Only x and z are moved, to (-1.5, -3.0); the dog keeps its starting height. Its node is
        // then updated after the mover has been moved.
        m->SetPos(Vec3f(-1.5f, start.y, -3.0f), 0);
        if (Node_Z* dog = m->GetNodeObject(0)) dog->Update();
        World_ZHdl worldHdl = game->GetWorld();
        World_Z* world = worldHdl;
        CameraZoneData_Z data;
        // The zone lookup uses the dog's new position and the mover's camera id. If no zone is
        // found there, the run stops rather than timing cameras that have no zone to follow.
        if (!world || !world->GetCameraZone(m->GetPos(0), data, m->GetCameraId())) Fail("the dog stands in no camera zone");
        // Both cameras are made by class name. The dynamic_cast gives null if the object made is
        // not of the expected type, and that is caught just below.
        splineHdl = cm.NewObject(Name_Z("SplineCamera"));
        zoneHdl = cm.NewObject(Name_Z("CameraEngineZone"));
        spline = dynamic_cast<SplineCamera_Z*>(splineHdl.GetPtr());
        zone = dynamic_cast<CameraEngineZone_Z*>(zoneHdl.GetPtr());
        if (!spline || !zone) Fail("no cameras");
        // Both cameras get the hub's first viewport and the dog's mover, so they update the same
        // camera for the same target.
        for (CameraEngine_Z* c : {(CameraEngine_Z*)spline, (CameraEngine_Z*)zone}) {
            c->SetViewport(game->GetFirstVp());
            c->SetLodMove(mover);
            c->Deactivate();   // updated only here
        }
    }
    // Exits the process with status 1, since no benchmark in this file can run without the sample.
    [[noreturn]] static void Fail(const char* what)
    {
        std::fprintf(stderr, "SplineCamera : %s\n", what);
        std::exit(1);
    }
};

Sample& S()
{
    static Sample s;
    return s;
}

void BM_ZoneCameraUpdate(benchmark::State& state)
{
    Sample& s = S();
    // Each iteration makes one update of the same zone camera. Nothing moves the dog between
    // iterations.
    for (auto _ : state) s.zone->Update(DT);
}
BENCHMARK(BM_ZoneCameraUpdate);

// Snap is set before the loop and reset to 0 after it, so the next benchmark starts unsnapped
// whatever the previous one used. Release is set to 0 before each run.
void SplineUpdate(benchmark::State& state, u8 snap)
{
    Sample& s = S();
    s.spline->SetSnap(snap);
    s.spline->SetRelease(0);
    for (auto _ : state) s.spline->Update(DT);
    s.spline->SetSnap(0);
}

void BM_SplineCameraUpdate(benchmark::State& state) { SplineUpdate(state, 0); }
void BM_SplineCameraUpdateSnapped(benchmark::State& state) { SplineUpdate(state, 1); }
BENCHMARK(BM_SplineCameraUpdate);
BENCHMARK(BM_SplineCameraUpdateSnapped);

} // namespace

int main(int argc, char** argv)
{
    // Both ratios divide by the zone camera's time, so a value below 1 means the spline camera
    // updates faster.
    return RunWithRatios(argc, argv,
                         {{"BM_SplineCameraUpdate", "BM_ZoneCameraUpdate"},
                          {"BM_SplineCameraUpdateSnapped", "BM_ZoneCameraUpdate"}});
}
