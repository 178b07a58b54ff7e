// GameHooks_Z: everything the engine calls of the game, as one table of functions that
// App/main.cpp hands to EngineMain; the engine library never links the game. A null table
// is no game (engine tests, fuzz targets and benchmarks): start-up then creates no game
// managers and no agent runtime, and the frame loop runs without them. A null entry is a
// step the game does not take. The table is read, never copied: it must outlive the run.
#pragma once
#include "Types.h"

struct GameHooks_Z {
    void (*GetFlagsFromGame)();         // InitProgram, first: stores the game's option word in gData
    void (*ProgramPreInit)();           // InitProgram, after the console: the scrambled files' key
    void (*RegisterGameClasses)();      // end of RegisterClasses: the game's class rows
    // ProgramInit, after the engine's managers: the game's managers, at least the agent
    // runtime (gData.m_pScriptManager). False when one cannot be made (after
    // ProgramOutOfMemory): start-up stops.
    bool (*GameProgramInit)();
    void (*RegisterGameCommands)();     // end of RegisterGlobalCommands
    void (*UpdateScriptInput)(f32 dt);  // every frame, after the cursors, before the runtime's cycle
    void (*GameProgramClose)();         // CloseProgram, after the engine's managers: the game's go
};

// The game of this run; null (the default) is no game. EngineMain sets it; tests that start
// the engine with a game set it before InitProgram and put null back afterwards.
void                SetGameHooks(const GameHooks_Z* game);
const GameHooks_Z*  GetGameHooks();
