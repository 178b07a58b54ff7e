// The dog's own frame on the sample world, as its mover runs it: the pointer ray, the speed
// and track step, the ground probe and the positional step with the animation sub-states.
// Walking a track against standing still, and a walking frame that also takes one step of the
// route search on the sample's graph against one that does not; the ratios come from one run.
// The sample hub's dog is handed a mover of this program's own class (the game's, with its fields
// reachable) bound to its node and its description.
#include "BenchRatio.h"
#include "BenchBoot.h"
#include "Actors/PlayerMove_Z.h"
#include "Agents/GameManager_Z.h"
#include "Agents/Game_Z.h"
#include "Agents/GraphDummyAgent_Z.h"
#include "Agents/MovingAgent_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/GameHooks_Z.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include "Shell/MainGame_Z.h"
#include "Host.h"
#include "HostDisc.h"
#include "HostGx.h"
#include <cstdio>
#include <cstdlib>

namespace {

constexpr f32 DT = 1.0f / 60.0f;

void Frame() { BenchMainFrame("DogFrame"); }

class BenchDogMove : public PlayerMove_Z {
    REGISTRY_CLASS_Z(BenchDogMove, PlayerMove_Z)
public:
    // A built track from the dog's place to target, walked from its start.
    bool WalkTo(const Vec3f& target)
    {
        m_PickResult.m_Point = target;
        m_bCanWalk = 1;
        m_nSplineState = SS_Init;
        m_bPathReady = 0;
        if (!BuildSpline() || m_fPathLength <= 0.0f) return false;
        m_bPathReady = 1;
        m_bWalking = 1;
        m_nPlayerState = 2;
        return true;
    }
    void Stand()
    {
        m_bWalking = 0;
        m_fPathLength = -1.0f;
        m_nPlayerState = 0;
    }
    // One frame of the dog's mover: pointer ray, speed step, track step, ground probe,
    // positional step (sub-states). A walk that reaches its end starts its track again.
    void DogFrame(const Vec3f& start)
    {
        UpdatePickInfo(WALK_PICK_MASK);
        UpdateSpeed(DT);
        if (m_bWalking && GetWalkDistRatio() >= 1.0f) {
            m_fWalkedDist = 0.0f;
            SetPos(start, 0);
        }
        const Vec3f pos = GetPos(0);
        Vec3f newPos, front;
        ComputeNewPos(pos, newPos, front, DT, 0);
        Vec3f ground = newPos;
        ProbeGround(ground);
        newPos.y = ground.y;
        EnableFlag(MOVE_HI_GROUND_80 | MOVE_HI_GROUND_40, 0);
        Update(pos, newPos, newPos + front, DT, 0);
        benchmark::DoNotOptimize(m_fEffectiveSpeed);
    }
};
HANDLE_CLASS_Z(BenchDogMove)

struct Sample {
    BenchDogMove* dog = nullptr;
    GraphDummyAgent_Z* route = nullptr;
    Vec3f start;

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
        gData.m_pConsole->InterpCommand("#set HUB");   // straight into the hub, where the dog is
        if (!BenchRunBootScript(Frame)) Fail("the boot script does not end");
        gData.m_pScriptManager->InterpStart();
        ClassManager_Z& cm = *gData.m_pClassManager;
        for (int i = 0; i < 240 && (cm.IsLoadingBigFile() || !gData.m_pGameManager->GetNbGames()); ++i) Frame();
        for (int i = 0; i < 30; ++i) Frame();
        Game_Z* game = gData.m_pGameManager->GetNbGames() ? (Game_Z*)gData.m_pGameManager->GetGame(0) : nullptr;
        World_Z* world = game ? (World_Z*)game->GetWorld() : nullptr;
        MovingAgent_Z* agent = game ? dynamic_cast<MovingAgent_Z*>(game->GetPlayerAgent(0).GetPtr()) : nullptr;
        Node_Z* node = agent ? (Node_Z*)agent->GetNode() : nullptr;
        if (!world || !node) Fail("no sample dog");
        PlayerMove_Z* own = dynamic_cast<PlayerMove_Z*>(agent->GetObjectMove().GetPtr());
        cm.Register<BenchDogMove>("BenchDogMove", "PlayerMove");
        BaseObject_ZHdl mover = cm.NewObject(Name_Z("BenchDogMove"));
        dog = dynamic_cast<BenchDogMove*>(mover.GetPtr());
        if (!dog) Fail("no bench mover");
        dog->Init();
        agent->SetObjectMove(mover);
        Node_ZHdl nodeHdl(node->GetHandle());
        dog->SetNodeObject(nodeHdl);
        if (own) dog->SetCharacterDescription(own->GetCharacterDescription());
        dog->ResetUpdateSpeedMethod();
        start = dog->GetPos(0);
        Node_Z* point = world->GetNodeByName(Name_Z("SampleGraphPoint"));
        route = point ? dynamic_cast<GraphDummyAgent_Z*>(point->GetAgent().GetPtr()) : nullptr;
        if (!route) Fail("no route agent on the sample's graph point");
    }
    [[noreturn]] static void Fail(const char* what)
    {
        std::fprintf(stderr, "DogFrame : %s\n", what);
        std::exit(1);
    }
};

Sample& S()
{
    static Sample s;
    return s;
}

void BM_DogStanding(benchmark::State& state)
{
    Sample& s = S();
    s.dog->SetPos(s.start, 0);
    s.dog->Stand();
    for (auto _ : state) s.dog->DogFrame(s.start);
}
BENCHMARK(BM_DogStanding);

void Walk(benchmark::State& state, bool searchStep)
{
    Sample& s = S();
    s.dog->SetPos(s.start, 0);
    if (!s.dog->WalkTo(s.start + Vec3f(4.0f, 0.0f, -3.0f))) {
        state.SkipWithError("no track on the sample's ground");
        return;
    }
    for (auto _ : state) {
        if (searchStep) {
            // A new route each frame: its first expansion is the step a detour costs a frame.
            s.route->SetEnterPoint(Vec3f(-6.0f, 0.0f, 2.0f));
            s.route->SetExitPoint(Vec3f(6.0f, 0.0f, 2.0f));
            benchmark::DoNotOptimize(s.route->CalcProcess());
        }
        s.dog->DogFrame(s.start);
    }
}

void BM_DogWalking(benchmark::State& state) { Walk(state, false); }
void BM_DogWalkingWithSearchStep(benchmark::State& state) { Walk(state, true); }
BENCHMARK(BM_DogWalking);
BENCHMARK(BM_DogWalkingWithSearchStep);

} // namespace

int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv,
                         {{"BM_DogWalking", "BM_DogStanding"}, {"BM_DogWalkingWithSearchStep", "BM_DogWalking"}});
}
