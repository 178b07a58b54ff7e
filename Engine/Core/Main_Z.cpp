// Portable start-up, shutdown, the frame loop and pause.
#include "Core/Main_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Name_Z.h"
#include "Core/Console_Z.h"
#include "Core/ConsoleInterp_Z.h"
#include "Core/GameHooks_Z.h"
#include "Core/GlobalCommands.h"
#include "Core/LanguageManager_Z.h"
#include "Core/Mat4x4Buffer_Z.h"
#include "System/ObjectBankManager_Z.h"
#include "Core/RVLGlobals.h"
#include "System/SystemDatas_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Core/ActivableManager_Z.h"
#include "Agents/GameManager_Z.h"
#include "Agents/StreamAgent_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Collision/ColSurfaceCache_Z.h"
#include "Collision/ColSurfaceDatasCache_Z.h"
#include "Collision/PointsCache_Z.h"
#include "Geometry/EffectManager_Z.h"
#include "Geometry/ParticlesManager_Z.h"
#include "Render/MaterialManager_Z.h"
#include "Render/Renderer_Z.h"
#include "Render/WorldManager_Z.h"
#include "Services/CursorManager_Z.h"
#include "Services/InputPlatForm_Z.h"
#include "Services/LipSyncManager_Z.h"
#include "Services/Movie_Z.h"
#include "Services/PackManager_Z.h"
#include "Services/RVLSaveManager_Z.h"
#include "Services/SoundManager_Z.h"
#include "Services/XMPlayer_Z.h"
#include "Host.h"
#include "Os.h"

namespace {
// The game of this run; null: none.
const GameHooks_Z* sGame = nullptr;

// The step measured at the end of the previous frame; what every update of a frame gets.
f32 sFrameStep = 1.0f / 60.0f;

template <class T>
void DeleteSlot(T*& slot)
{
    delete slot;
    slot = nullptr;
}

// The stream file of the runtime's stream agent, when both exist.
StreamFile_Z* GetStreamFile()
{
    if (!gData.m_pScriptManager) return nullptr;
    StreamAgent_Z* agent = dynamic_cast<StreamAgent_Z*>(gData.m_pScriptManager->GetStreamAgent().GetPtr());
    return agent ? (StreamFile_Z*)agent->GetStreamFile() : nullptr;
}
}

void SetGameHooks(const GameHooks_Z* game) { sGame = game; }
const GameHooks_Z* GetGameHooks() { return sGame; }

f32 GetFrameStep() { return sFrameStep; }
void SetFrameStep(f32 step) { sFrameStep = step; }

void PrintMemoryStatus(const char*) {}

void ProgramOutOfMemory(const char* what, unsigned long size)
{
    // NOTE: the original went on with a null slot; stopping here says what ran out.
    if (size)
        OSReport("FATAL: start-up cannot allocate the %s (%lu bytes): out of memory\n", what, size);
    else
        OSReport("FATAL: start-up cannot allocate the %s: out of memory\n", what);
    HostExit(HOST_EXIT_OUT_OF_MEMORY);
}

bool ProgramInit()
{
    PrintMemoryStatus("Target Init");
    InitNameZTable();
    gData.m_nDebugFlags = DEBUG_FRAMERATE;
    gData.m_pScriptManager = nullptr;
    if (!NewManager<ClassManager_Z>(gData.m_pClassManager, "class manager")) return false;
    RegisterClasses();
    if (!LowLevelInitProgram()) return false;
    if (!NewManager<MaterialManager_Z>(gData.m_pMaterialManager, "material manager")) return false;
    if (!NewManager<WorldManager_Z>(gData.m_pWorldManager, "world manager")) return false;
    if (!NewManager<LanguageManager_Z>(gData.m_pLanguageManager, "language manager")) return false;
    if (!NewManager<ColSurfaceCache_Z>(gData.m_pColSurfaceCache, "collision surface cache")) return false;
    if (!NewManager<ColSurfaceDatasCache_Z>(gData.m_pColSurfaceDatasCache, "collision surface data cache")) return false;
    if (!NewManager<PointsCache_Z>(gData.m_pPointsCache, "points cache")) return false;
    if (!NewManager<Mat4x4Buffer_Z>(gData.m_pMatrixBuffer, "matrix pool")) return false;
    if (!NewManager<ActivableManager_Z>(gData.m_pActivableManager, "activable manager")) return false;
    if (!NewManager<GameManager_Z>(gData.m_pGameManager, "game manager")) return false;
    if (!NewManager<AnimationManager_Z>(gData.m_pAnimationManager, "animation manager")) return false;
    if (!NewManager<LipSyncManager_Z>(gData.m_pLipSyncManager, "lip-sync manager")) return false;
    if (!NewManager<EffectManager_Z>(gData.m_pEffectManager, "effect manager")) return false;
    if (!NewManager<SystemDatas_Z>(gData.m_pSystemDatas, "system data")) return false;
    if (!NewManager<ObjectBankManager_Z>(gData.m_pObjectBankManager, "object bank manager")) return false;
    if (!NewManager<ParticlesManager_Z>(gData.m_pParticlesManager, "particle manager", "ParticlesManager")) return false;
    if (!NewManager<PackManager_Z>(gData.m_pPackManager, "pack manager")) return false;

    PrintMemoryStatus("Engine Init");
    if (sGame && sGame->GameProgramInit && !sGame->GameProgramInit()) return false;
    PrintMemoryStatus("Game Init");
    // No game, no agent runtime: the engine runs without one.
    if (gData.m_pScriptManager) gData.m_pScriptManager->Init();

    if (!NewManager<CursorManager_Z>(gData.m_pCursorManager, "cursor manager")) return false;
    gData.m_pCursorManager->Init();
    gData.m_pRenderer->InitViewport(1);
    RegisterGlobalCommands();
    LowLevelPostScriptInitProgram();
    return true;
}

void CloseProgram()
{
    // Null-safe: also tidies up after a start-up that stopped half-way.
    LowLevelCloseProgram();
    if (gData.m_pConsole) {
        gData.m_pConsole->Reset();
        gData.m_pConsole->CloseConsole();
    }
    DeleteSlot(gData.m_pObjectBankManager);
    DeleteSlot(gData.m_pSystemDatas);
    DeleteSlot(gData.m_pAnimationManager);
    DeleteSlot(gData.m_pPointsCache);
    DeleteSlot(gData.m_pColSurfaceDatasCache);
    DeleteSlot(gData.m_pColSurfaceCache);
    DeleteSlot(gData.m_pWorldManager);
    if (gData.m_pRenderer) gData.m_pRenderer->Shut();
    DeleteSlot(gData.m_pRenderer);
    DeleteSlot(gData.m_pGameManager);
    DeleteSlot(gData.m_pEffectManager);
    DeleteSlot(gData.m_pXMPlayer);
    if (gData.m_pInput) gData.m_pInput->Shut();
    DeleteSlot(gData.m_pInput);
    DeleteSlot(gData.m_pCursorManager);
    if (gData.m_pPackManager) gData.m_pPackManager->Shut();
    DeleteSlot(gData.m_pPackManager);
    DeleteSlot(gData.m_pMatrixBuffer);
    DeleteSlot(gData.m_pSaveManager);
    DeleteSlot(gData.m_pMaterialManager);
    DeleteSlot(gData.m_pActivableManager);
    if (gData.m_pSoundManager) gData.m_pSoundManager->Shut();
    DeleteSlot(gData.m_pSoundManager);
    DeleteSlot(gData.m_pLipSyncManager);
    if (gData.m_pMovie) gData.m_pMovie->Shut();
    DeleteSlot(gData.m_pMovie);
    DeleteSlot(gData.m_pParticlesManager);
    if (sGame && sGame->GameProgramClose) sGame->GameProgramClose();
    if (gData.m_pClassManager) {
        gData.m_pClassManager->CheckHandles();
        gData.m_pClassManager->CheckRemainingObjects();
    }
    DeleteSlot(gData.m_pClassManager);
    // The language manager and the asynchronous-file manager are never deleted.
}

bool BootScriptRunning()
{
    const Console_Z* console = gData.m_pConsole;
    return console && console->m_pInterp && console->m_pInterp->GetNbScripts() > 0;
}

u32 ProgramMain()
{
    if (!ProgramInit()) return 0;
    // NOTE: host addition: the --define symbols are set before the boot scripts, so that their
    // "#if NAME" blocks see them.
    if (Console_Z* console = gData.m_pConsole)
        for (const std::string& name : HostConfig().defines) console->InterpCommand(("#set " + name).c_str());
    if (gData.m_pScriptManager) gData.m_pScriptManager->InterpBoot();
    LowLevelBootChecks();
    bool started = false;
    for (;;) {
        // NOTE: the start script begins once the boot script has ended. A boot script that
        // waits for a big file (the wrist-strap pictures) would otherwise be overtaken by the
        // start script, which runs first at every update and whose loads release those pictures.
        if (!started && !BootScriptRunning()) {
            started = true;
            if (gData.m_pScriptManager) gData.m_pScriptManager->InterpStart();
            // NOTE: host addition: the --exec command lines run after the boot scripts.
            for (const std::string& line : HostConfig().exec) gData.m_pConsole->InterpCommand(line.c_str());
        }
        // The big-file stream runs once before the frame, and again within it.
        if (StreamFile_Z* file = GetStreamFile())
            if (file->IsActive()) file->Update(0.0f);
        _CoreMainLoop();
        if (EndFrame()) break;
    }
    CloseProgram();
    return 1;
}

void _CoreMainLoop()
{
    // Every update before the measurement gets the previous frame's step.
    f32 dt = sFrameStep;
    if (gData.m_pRenderer) gData.m_pRenderer->BeginRender();
    gData.m_fDeltaTime = dt;
    if (gData.m_pInput) gData.m_pInput->UpdateInput(dt);
    if (gData.m_pCursorManager) gData.m_pCursorManager->Update(dt);
    if (sGame && sGame->UpdateScriptInput) sGame->UpdateScriptInput(dt);
    if (gData.m_pScriptManager) gData.m_pScriptManager->Cycle(dt);
    if (gData.m_pGameManager) gData.m_pGameManager->Update(dt);
    if (gData.m_pActivableManager) gData.m_pActivableManager->Update(dt);
    if (gData.m_pEffectManager) gData.m_pEffectManager->Update(dt);
    if (gData.m_pSoundManager) gData.m_pSoundManager->Update(dt);
    if (gData.m_pLipSyncManager) gData.m_pLipSyncManager->Update(dt);
    if (gData.m_pRenderer) gData.m_pRenderer->Draw();
    if (gData.m_pParticlesManager) gData.m_pParticlesManager->Update(dt);
    LowLevelUpdateProgram(dt);
    sFrameStep = gData.GetDeltaTime();
    if (gData.m_pConsole) gData.m_pConsole->Update(sFrameStep);
    if (gData.m_pRenderer) gData.m_pRenderer->EndRender();
}

void ProgramPause()
{
    gData.m_bPaused = 1;
    if (gData.m_pScriptManager) gData.m_pScriptManager->BeginPause();
    if (gData.m_pActivableManager) gData.m_pActivableManager->BeginPause();
    if (gData.m_pMaterialManager) gData.m_pMaterialManager->m_bPaused = 1;
    if (gData.m_pGameManager) gData.m_pGameManager->m_bPaused = 1;
    if (gData.m_pSoundManager) gData.m_pSoundManager->PauseSfx();
}

void ProgramUnPause()
{
    if (gData.m_pScriptManager) gData.m_pScriptManager->EndPause();
    if (gData.m_pActivableManager) gData.m_pActivableManager->EndPause();
    if (gData.m_pMaterialManager) gData.m_pMaterialManager->m_bPaused = 0;
    if (gData.m_pGameManager) gData.m_pGameManager->m_bPaused = 0;
    if (gData.m_pSoundManager) gData.m_pSoundManager->UnPauseSfx();
    gData.m_bPaused = 0;
}

void StreamPause()
{
    if (StreamFile_Z* file = GetStreamFile()) file->Deactivate();
}

void StreamUnPause()
{
    if (StreamFile_Z* file = GetStreamFile()) file->Activate();
}

char CmdSetFrame()
{
    Console_Z* console = gData.m_pConsole;
    // NOTE: a step that cannot be taken is refused with the help text rather than ignored as
    // if done: no argument or more than one, no number (nan, inf, 1e30), a negative one, or one
    // whose n/60 s in whole milliseconds would not fit the 32-bit clock.
    if (console->GetNbArg() != 2) {
        console->MessageBold("SetFrame : one frame count is expected; the step stays");
        return 0;
    }
    const f32 n = console->GetArgValue(1);
    if (!console->IsArgNumber(1) || !(n >= 0.0f)) {
        console->MessageBold("SetFrame : %s is no frame count of 0 or more; the step stays", console->GetArgText(1));
        return 0;
    }
    if (!(n <= MAX_FIXED_FRAME)) {
        console->MessageBold("SetFrame : %s is beyond %.0f frames; the step stays", console->GetArgText(1),
                             (double)MAX_FIXED_FRAME);
        return 0;
    }
    gData.m_fFixedFrame = n;
    return 1;
}
