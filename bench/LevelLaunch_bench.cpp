// One level launch of the program on the sample data: the hub as the start script makes it,
// then the level agent's LaunchNextEffectiveLevel for the town (level 9): the hub's teardown,
// the handle collection CheckHandles(1) and the start of the town's script. One run; prints
// "LaunchNextEffectiveLevel: T ms = F frames of 1/60 s" (processor time).
#include "Agents/ABC_ScriptManager.h"
#include "BenchBoot.h"
#include "Agents/GameManager_Z.h"
#include "Agents/StreamAgent_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/GameHooks_Z.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Shell/MainGame_Z.h"
#include "Shell/ScriptManager_Z.h"
#include "Host.h"
#include "HostDisc.h"
#include "HostGx.h"
#include <cstdio>
#include <cstdlib>
#include <time.h>

namespace {

double CpuSeconds() { return BenchCpuSeconds(); }

void Frame() { BenchMainFrame("LevelLaunch"); }

bool Boot()
{
    HostResetForTests();
    VIHostSetVirtualRetrace(true);
    HostConfig().virtualClock = true;
    SetGameHooks(GetMainGameHooks());
    if (!HostDiscSetRoot(POMMET_SAMPLE_DATA) || !InitProgram(0, nullptr)) return false;
    RegisterMainCommands();
    if (!ProgramInit()) return false;
    gData.m_pScriptManager->InterpBoot();
    gData.m_pScriptManager->InterpStart();
    ClassManager_Z& cm = *gData.m_pClassManager;
    for (int i = 0; i < 240 && (cm.IsLoadingBigFile() || !gData.m_pGameManager->GetNbGames()); ++i) Frame();
    for (int i = 0; i < 30; ++i) Frame();
    return gData.m_pGameManager->GetNbGames() > 0;
}

} // namespace

int main()
{
    if (!Boot()) {
        std::fprintf(stderr, "LevelLaunch : the sample did not start\n");
        return 1;
    }
    LevelAgent_Z* level = GetGameLevelAgent();
    if (!level) {
        std::fprintf(stderr, "LevelLaunch : no level agent\n");
        return 1;
    }
    level->SetCurrentLevel(9);
    const double t0 = CpuSeconds();
    level->LaunchNextEffectiveLevel();
    const double ms = 1000.0 * (CpuSeconds() - t0);
    std::printf("LaunchNextEffectiveLevel: %.3f ms = %.3f frames of 1/60 s\n", ms, ms * 60.0 / 1000.0);
    for (int i = 0; i < 10; ++i) Frame();
    return 0;
}
