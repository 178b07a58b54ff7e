/*
 * Builds and tears down the engine state in gData. Start sets the game hooks and tables, then the
 * class manager and, with the scene option, the matrix pool, world manager and system data. Stop
 * deletes them in an order that lets collected nodes return their matrix slots first.
 */
#include "Support/TestEngine.h"
#include "Core/GameHooks_Z.h"
#include "Core/HandleManager_Z.h"
#include "Core/Mat4x4Buffer_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/Name_Z.h"
#include "System/SystemDatas_Z.h"
#include "Render/WorldManager_Z.h"

void StartTestEngine(const TestEngineOptions& options)
{
    SetGameHooks(options.game);
    InitNameZTable();
    MathInitTables();
    gData.m_pClassManager = new ClassManager_Z;
    if (options.classes) RegisterClasses();
    if (options.scene) {
        gData.m_pMatrixBuffer = new Mat4x4Buffer_Z;
        gData.m_pWorldManager = new WorldManager_Z;
        gData.m_pSystemDatas = new SystemDatas_Z;
    }
}

void StopTestEngine(const TestEngineOptions& options)
{
    if (options.scene) {
        // The world manager and system data go before the collection, and the matrix pool goes
        // after it.
        delete gData.m_pWorldManager;
        gData.m_pWorldManager = nullptr;
        delete gData.m_pSystemDatas;
        gData.m_pSystemDatas = nullptr;
    }
    HandleManager_Z::SetCleanAllDatas(nullptr);
    CollectEverything();   // nodes give back their matrix slots before the pool goes
    if (options.scene) {
        delete gData.m_pMatrixBuffer;
        gData.m_pMatrixBuffer = nullptr;
    }
    delete gData.m_pClassManager;
    gData.m_pClassManager = nullptr;
}

void CollectEverything()
{
    // Clearing every root marker leaves nothing held, so CheckHandles collects every object.
    for (int r = 0; r < HANDLE_ROOT_COUNT; ++r) HandleManager_Z::SetRootMarker(HandleRoot_Z(r), nullptr);
    gData.m_pClassManager->CheckHandles();
}

void StartQuietEngine(const TestEngineOptions& options)
{
    gData.m_pConsole = new QuietConsole;   // kept to the end, as the engine keeps its own
    StartTestEngine(options);
}
