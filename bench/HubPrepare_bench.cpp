// The hub's preparation ("StartTheGame": the HUD built from the layout "Discovery", the
// objects' registration, the pointer's receiver, the gesture file, the fade-in) against one
// whole frame of the program, both on the sample Town; the ratio comes from one run. Each
// preparation starts from a torn-down HUD and a frame that has taken in the previous one's
// messages, outside the timing.
#include "BenchRatio.h"
#include "BenchBoot.h"
#include "Missions/DiscoveryLogicAgent_Z.h"
#include "Agents/GameManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/GameHooks_Z.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Shell/MainGame_Z.h"
#include "Shell/MenuManager.h"
#include "Shell/ScriptManager_Z.h"
#include "Host.h"
#include "HostDisc.h"
#include "HostGx.h"
#include <cstdio>
#include <cstdlib>

namespace {

// Each preparation adds the saving notice's help text: a fixed count keeps the list small.
constexpr int PREPARATIONS = 400;

void Frame() { BenchMainFrame("HubPrepare"); }

struct Sample {
    DiscoveryLogicAgent_Z* hub = nullptr;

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
        gData.m_pConsole->InterpCommand("#set HUB");       // straight into the Town
        gData.m_pConsole->InterpCommand("#set NOINTRO");   // without its opening cut-scene
        if (!BenchRunBootScript(Frame)) Fail("the boot script does not end");
        gData.m_pScriptManager->InterpStart();
        ClassManager_Z& cm = *gData.m_pClassManager;
        for (int i = 0; i < 240 && (cm.IsLoadingBigFile() || !gData.m_pGameManager->GetNbGames()); ++i) Frame();
        for (int i = 0; i < 30; ++i) Frame();
        hub = dynamic_cast<DiscoveryLogicAgent_Z*>(GetGameLogicAgent());
        if (!hub) {
            // A Town script that does not make the hub agent yet: made as its script would.
            for (const char* file : {"Discovery.hud", "Discovery1.77.hud", "TRAIN.hud"})
                if (ScriptManager_Z* sm = GetGameScriptManager()) sm->AddHUDFile(file);
            gData.m_pConsole->InterpCommand("SetGameLogicAgent SampleWorld DiscoveryLogicAgent_Z");
            gData.m_pConsole->InterpCommand("StartTheGame");
            hub = dynamic_cast<DiscoveryLogicAgent_Z*>(GetGameLogicAgent());
        }
        if (!hub) Fail("no hub logic agent in the Town");
        // Past the fade-in: the hub runs, so a preparation adds no second player.
        for (int i = 0; i < 600 && !hub->IsRunning(); ++i) Frame();
        if (!hub->IsRunning()) {
            const MenuManager* menu = GetGameMenuManager();
            std::fprintf(stderr, "HubPrepare : ready %d, fade %ld running %d\n", int(hub->IsReady()),
                         menu ? menu->GetFadeId() : -1L, menu ? int(menu->IsFadeRunning()) : -1);
            Fail("the hub does not start");
        }
    }
    [[noreturn]] static void Fail(const char* what)
    {
        std::fprintf(stderr, "HubPrepare : %s\n", what);
        std::exit(1);
    }
};

Sample& S()
{
    static Sample s;
    return s;
}

void BM_HubPrepareGame(benchmark::State& state)
{
    Sample& s = S();
    for (auto _ : state) {
        state.PauseTiming();
        Frame();
        s.hub->ResetInGameManager();
        state.ResumeTiming();
        s.hub->PrepareGame();
    }
    Frame();        // after the timing: the last preparation's messages taken in
}
BENCHMARK(BM_HubPrepareGame)->Iterations(PREPARATIONS);

void BM_HubFrame(benchmark::State& state)
{
    S();
    for (auto _ : state) Frame();
}
BENCHMARK(BM_HubFrame);

} // namespace

int main(int argc, char** argv) { return RunWithRatios(argc, argv, {{"BM_HubPrepareGame", "BM_HubFrame"}}); }
