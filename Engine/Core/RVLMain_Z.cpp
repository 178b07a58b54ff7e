// Console-specific start-up and shutdown, the end of frame with its reset, power and
// menu requests, and the program's main.
#include "Core/Main_Z.h"
#include "Core/AramManager_Z.h"
#include "Core/AsyncManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/GameHooks_Z.h"
#include "Core/GlobalCommands.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "System/WristStrap_Z.h"
#include "Geometry/RVLParticlesManager_Z.h"
#include "Geometry/SurfaceCache_Z.h"
#include "Geometry/SurfaceDatasCache_Z.h"
#include "Render/RVLRenderer_Z.h"
#include "Render/TextureManager_Z.h"
#include "Services/HomeButtonManager_Z.h"
#include "Services/MovieRVL_Z.h"
#include "Services/RVLInput_Z.h"
#include "Services/RVLSaveManager_Z.h"
#include "Services/RVLSoundManager_Z.h"
#include "Dvd.h"
#include "Hbm.h"
#include "Host.h"
#include "Os.h"
#include "Vi.h"
#include <atomic>

namespace {
// Written by the callbacks (signal or button context), read by EndFrame.
std::atomic<u32> sResetRequest{RESET_REQUEST_NONE};

template <class T>
void DeleteSlot(T*& slot)
{
    delete slot;
    slot = nullptr;
}

// Shuts sound and input, blackens the screen, then reboots, powers off or leaves for the
// menu (returns only under a test exit hook).
void ActOnRequest(u32 request);
}

u32 GetResetRequest() { return sResetRequest; }
void ContinueGameCallback() { sResetRequest = RESET_REQUEST_NONE; }
void RestartGameCallback() { sResetRequest = RESET_REQUEST_RESET; }
void PowerOffCallback() { sResetRequest = RESET_REQUEST_POWER_OFF; }
void ReturnToMainMenuCallback() { sResetRequest = RESET_REQUEST_MENU; }

int EngineMain(int argc, char** argv, const GameHooks_Z* game)
{
    SetGameHooks(game);
    if (!InitProgram(argc, argv)) return 1;
    RegisterMainCommands();
    ProgramMain();
    if (gData.m_pConsole) {
        delete gData.m_pConsole;
        gData.m_pConsole = nullptr;
    }
    OSRestart(0);
    return 0;
}

void RegisterMainCommands()
{
    Console_Z* console = gData.m_pConsole;
    console->AddCommand("Exit", CmdExit, "No Comment");
    console->AddCommand("SetFrame", CmdSetFrame, "No Comment");
    console->AddCommand("PrintMemBlocs", CmdPrintMemBlocs, "No Comment");
    console->AddCommand("InfoBloc", CmdInfoBloc, "No Comment");
    console->AddCommand("PrintMemStatus", CmdPrintMemStatus, "No Comment");
    console->AddCommand("PrintSoundStats", CmdPrintSoundStats, "No Comment");
    console->AddCommand("OpenWristStrapBF", CmdOpenWristStrapBF, "No Comment");
    console->AddCommand("DisplayWristStrapImage", CmdDisplayWristStrapImage, "No Comment");
    console->AddCommand("CloseWristStrapBF", CmdCloseWristStrapBF, "No Comment");
}

bool InitProgram(int, char**)
{
    gData.m_nFlags = 0;
    const GameHooks_Z* game = GetGameHooks();
    if (game && game->GetFlagsFromGame) game->GetFlagsFromGame();
    gData.m_nFlags |= 0x8000;
    // NOTE: host option --console turns on the output that the game's word silences.
    if (HostConfig().console) gData.m_nFlags &= ~FLAG_CONSOLE_OFF;

    if (!NewManager<RVLConsole_Z>(gData.m_pConsole, "console")) return false;
    if (!gData.m_pConsole->InitConsole()) {
        OSReport("FATAL: the console could not start\n");
        HostExit(HOST_EXIT_CONSOLE_FAILURE);
        return false;
    }
    gData.m_pConsole->Init();
    if (game && game->ProgramPreInit) game->ProgramPreInit();
    MathInitTables();
    gData.m_szBFPath[0] = 0;
    DVDInit();
    // NOTE: the host has no paired-single unit, so there are no quantisation registers to set.
    sResetRequest = RESET_REQUEST_NONE;
    OSSetResetCallback(RestartGameCallback);
    OSSetPowerCallback(PowerOffCallback);
    return true;
}

bool LowLevelInitProgram()
{
    if (!NewManager<AramManager_Z>(gData.m_pAramManager, "auxiliary memory manager")) return false;
    gData.m_pAramManager->Init();
    if (!NewManager<RVLRenderer_Z>(gData.m_pRenderer, "renderer")) return false;
    gData.m_pRenderer->Init(640, 480);
    if (!NewManager<SurfaceCache_Z>(gData.m_pSurfaceCache, "surface cache")) return false;
    if (!NewManager<SurfaceDatasCache_Z>(gData.m_pSurfaceDatasCache, "surface data cache")) return false;
    if (!NewManager<RVLParticlesManager_Z>(gData.m_pParticlesRVLManager, "console particle manager", "ParticlesRVLManager"))
        return false;
    if (!NewManager<TextureManager_Z>(gData.m_pTextureManager, "texture manager")) return false;
    gData.m_pTextureManager->Init();
    if (!NewManager<RVLInput_Z>(gData.m_pInput, "input service")) return false;
    gData.m_pInput->Init();
    if (!NewManager<RVLSoundManager_Z>(gData.m_pSoundManager, "sound service")) return false;
    gData.m_pSoundManager->Init();
    if (!NewManager<MovieRVL_Z>(gData.m_pMovie, "movie player")) return false;
    gData.m_pMovie->Init();
    // Its Init waits for the very end of start-up.
    if (!NewManager<HomeButtonManager_Z>(gData.m_pHomeButtonManager, "home-button manager")) return false;
    if (!NewManager<RVLSaveManager_Z>(gData.m_pSaveManager, "save service")) return false;
    gData.m_pSaveManager->Init();
    if (!NewManager<AsyncManager_Z>(gData.m_pAsyncManager, "asynchronous file manager")) return false;
    gData.m_pAsyncManager->Init();
    return true;
}

void LowLevelPostScriptInitProgram()
{
    gData.m_pHomeButtonManager->Init();
}

void LowLevelBootChecks() {}

void LowLevelCloseProgram()
{
    DeleteSlot(gData.m_pSurfaceCache);
    DeleteSlot(gData.m_pSurfaceDatasCache);
    DeleteSlot(gData.m_pParticlesRVLManager);
    DeleteSlot(gData.m_pTextureManager);
    DeleteSlot(gData.m_pAramManager);
    DeleteSlot(gData.m_pHomeButtonManager);
}

void LowLevelUpdateProgram(f32 dt)
{
    if (gData.m_pHomeButtonManager) gData.m_pHomeButtonManager->Update(dt, 0);
    if (gData.m_pAsyncManager) gData.m_pAsyncManager->Update(dt);
}

void LowLevelUpdateStream(f32, char) {}

f32 GetAbsoluteTime()
{
    return (f32)OSGetTick() / (f32)OS_TIMER_CLOCK;
}

bool EndFrame()
{
    // NOTE: host addition: the frame count, the virtual clock and --frames move here.
    HostEndFrame();

    u32 request = sResetRequest;
    // NOTE: the host's own ways out (SIGINT, the window's close, --frames) end the program
    // even while the fatal disc-error screen has the power button do nothing.
    if (HostQuitRequested()) request = RESET_REQUEST_POWER_OFF;
    if (request == RESET_REQUEST_RESET && HomeMenuOpen()) {
        // The open menu takes the reset.
        HBMStartBlackOut();
        sResetRequest = RESET_REQUEST_NONE;
        return false;
    }
    if (request == RESET_REQUEST_NONE) return false;
    ActOnRequest(request);
    return false;
}

bool HonourPowerOff()
{
    if (sResetRequest != RESET_REQUEST_POWER_OFF) return false;
    ActOnRequest(RESET_REQUEST_POWER_OFF);
    return true;
}

namespace {
void ActOnRequest(u32 request)
{
    if (gData.m_pSoundManager) gData.m_pSoundManager->Shut();
    if (gData.m_pInput) gData.m_pInput->Shut();
    VISetBlack(1);
    VIFlush();
    VIWaitForRetrace();

    switch (request) {
    case RESET_REQUEST_RESET:
        // NOTE: the disc check before the reboot is dropped: the host disc is always ready.
        sResetRequest = RESET_REQUEST_NONE;
        OSRestart(0);
        break;
    case RESET_REQUEST_POWER_OFF:
        OSShutdownSystem();
        break;
    case RESET_REQUEST_MENU:
        OSReturnToMenu();
        break;
    default:
        break;
    }
}
}

char CmdExit()
{
    OSShutdownSystem();
    return 1;
}
