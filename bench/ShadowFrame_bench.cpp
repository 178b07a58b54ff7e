// A frame of the program on the sample data with 8 projected shadows against the same frame
// with none: the sample world as its start script makes it plus 7 clones of its crate in the
// camera's view, each with the mover the game gives it. The movers' shadow probe meets patch
// surfaces only and the sample's ground is a mesh, so each crate is handed the ground below it
// once, as its mover would hand it over a surface, and its probe is turned off. Without
// shadows the 8 crates' nodes carry the no-shadow flag, so no request is queued. One raster
// thread. The counter "copies" is the frame-buffer copies per frame (the frame's own, the corner
// the shadow pass saves, and one per shadow); the ratio printed at the end is the frame with 8
// shadows over the frame without.
#include "BenchRatio.h"
#include "Agents/ABC_ScriptManager.h"
#include "BenchBoot.h"
#include "Agents/GameManager_Z.h"
#include "Agents/MovingAgent_Z.h"
#include "Collision/ColLineResult_Z.h"
#include "Collision/ObjectCollisionTools_Z.h"
#include "Move/ObjectMove_Z.h"
#include "Agents/Game_Z.h"
#include "Agents/StreamAgent_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/GameHooks_Z.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"
#include "Render/ObjectDatas_Z.h"
#include "Render/World_Z.h"
#include "Shell/MainGame_Z.h"
#include "Host.h"
#include "HostDisc.h"
#include "HostGx.h"
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void Frame() { BenchMainFrame("ShadowFrame"); }

struct Sample {
    std::vector<Node_Z*> casters;

    Sample()
    {
        HostResetForTests();
        VIHostSetVirtualRetrace(true);
        HostConfig().virtualClock = true;
        GXHostSetThreads(1);
        SetGameHooks(GetMainGameHooks());
        if (!HostDiscSetRoot(POMMET_SAMPLE_DATA) || !InitProgram(0, nullptr)) Fail("the program does not start");
        RegisterMainCommands();
        if (!ProgramInit()) Fail("the program does not start");
        if (!BenchRunBootScript(Frame)) Fail("the boot script does not end");
        gData.m_pScriptManager->InterpStart();
        ClassManager_Z& cm = *gData.m_pClassManager;
        for (int i = 0; i < 240 && (cm.IsLoadingBigFile() || !gData.m_pGameManager->GetNbGames()); ++i) Frame();
        Game_Z* game = gData.m_pGameManager->GetNbGames() ? (Game_Z*)gData.m_pGameManager->GetGame(0) : nullptr;
        World_Z* world = game ? (World_Z*)game->GetWorld() : nullptr;
        Node_Z* crate = world ? (Node_Z*)world->GetNodeByName(Name_Z("SampleCrate")) : nullptr;
        Node_Z* root = world ? (Node_Z*)world->GetRoot() : nullptr;
        if (!crate || !root) Fail("no sample crate");
        casters.push_back(crate);
        // Seven more in view behind the crate, two rows across the picture.
        const Vec3f base = crate->GetWorldTranslation();
        for (int i = 0; i < 7; ++i) {
            Node_ZHdl clone;
            crate->Clone(clone, 1);
            Node_Z* c = clone;
            if (!c) Fail("the crate does not clone");
            char name[32];
            std::snprintf(name, sizeof(name), "ShadowCrate%d", i);
            c->SetName(Name_Z(name), 1);
            const f32 x = i < 4 ? -2.4f + 1.6f * f32(i) : -1.6f + 1.6f * f32(i - 4);
            const f32 z = i < 4 ? -2.0f : -4.0f;
            c->SetTranslation(Vec3f(base.x + x, base.y, base.z + z));
            root->AddSon(clone, 0);
            world->GetAllNodes();
            root->Update();
            if (!game->SetAgentToNode(clone, Name_Z()).IsValid()) Fail("a crate gets no agent");
            casters.push_back(c);
        }
        for (int i = 0; i < 30; ++i) Frame();
        for (Node_Z* c : casters) {
            MovingAgent_Z* agent = dynamic_cast<MovingAgent_Z*>(c->GetAgent().GetPtr());
            ObjectMove_Z* mover = agent ? (ObjectMove_Z*)agent->GetObjectMove() : nullptr;
            Sphere_Z sphere;
            if (!mover || !mover->GetSphere(sphere, MOVE_SPHERE_SHADOW, 0)) Fail("a crate has no shadow sphere");
            mover->DisableFlag(MOVE_SHADOW | MOVE_MIRROR, 0);
            // Beside the slab's vertices, where its strips meet.
            const Vec3f top = sphere.m_Center + Vec3f(0.05f, 0.1f, 0.05f);
            ColLineResult_Z hit = EmptyLineResult();
            if (!world->GetCollisionLines(Segment_Z(top, Vec3f(0.0f, -1.0f, 0.0f), 10.0f), hit,
                                          ColFlagHigh(COLFLAG_HI_MESH) | 0x2, 0x8, NODE_COLLIDABLE, NODE_NOT_DRAWN))
                Fail("no ground under a crate");
            c->GetObjectDatas()->SetShadowData(c, top, hit, sphere.m_Radius);
        }
        Frame();
    }
    [[noreturn]] static void Fail(const char* what)
    {
        std::fprintf(stderr, "ShadowFrame : %s\n", what);
        std::exit(1);
    }
    void Shadows(bool on)
    {
        for (Node_Z* n : casters) n->SetFlags(on ? n->GetFlags() & ~NODE_NO_SHADOW : n->GetFlags() | NODE_NO_SHADOW);
    }
};

Sample& S()
{
    static Sample s;
    return s;
}

void RunFrames(benchmark::State& state, bool shadows)
{
    Sample& s = S();
    s.Shadows(shadows);
    Frame();
    GXHostResetStats();
    u64 frames = 0;
    for (auto _ : state) {
        Frame();
        ++frames;
    }
    GXHostStats st;
    GXHostGetStats(&st);
    state.counters["copies"] = frames ? double(st.copies) / double(frames) : 0.0;
}

void BM_SampleFrame_EightShadows(benchmark::State& state) { RunFrames(state, true); }
void BM_SampleFrame_NoShadow(benchmark::State& state) { RunFrames(state, false); }

BENCHMARK(BM_SampleFrame_EightShadows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleFrame_NoShadow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv, {{"BM_SampleFrame_EightShadows", "BM_SampleFrame_NoShadow"}});
}
