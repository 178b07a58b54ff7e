// Main_Z: program start-up and shutdown, the frame loop, the frame step, pause and the
// reset / power / menu requests. Portable steps live in Main_Z.cpp, console-specific
// ones (InitProgram, the LowLevel* steps, EndFrame, the callbacks) in RVLMain_Z.cpp.
// Everything runs on the main thread except the four callbacks, which only store the
// request word. Nothing here allocates beyond the managers it creates.
#pragma once
#include "Types.h"

struct GameHooks_Z;

// --- Start-up and shutdown ----------------------------------------------------------------
// The console program's main: runs the engine with that game (null: none); ends by rebooting.
int     EngineMain(int argc, char** argv, const GameHooks_Z* game);
bool    InitProgram(int argc, char** argv); // flags, console, math, disc, callbacks
void    RegisterMainCommands();             // the nine commands of main
bool    ProgramInit();                      // registry, console managers, portable managers, game (GameHooks_Z.h)
bool    LowLevelInitProgram();              // console managers
void    LowLevelPostScriptInitProgram();    // the home-button menu's Init, last start-up step
void    LowLevelBootChecks();               // nothing
void    CloseProgram();                     // deletes the managers in the fixed order
void    LowLevelCloseProgram();
void    PrintMemoryStatus(const char* marker);   // marker only
// Start-up's answer to a manager that cannot be allocated: a report on stderr, then the
// program ends with HOST_EXIT_OUT_OF_MEMORY (returns only under a test exit hook).
void    ProgramOutOfMemory(const char* what, unsigned long size);

// Creates a manager into its slot; false (after ProgramOutOfMemory) when the heap is full.
template <class T, class S, class... A>
bool NewManager(S*& slot, const char* what, A... args)
{
    T* object = new T(args...);
    slot = object;
    if (!object) ProgramOutOfMemory(what, sizeof(T));
    return object != nullptr;
}

// --- Frame loop ------------------------------------------------------------------------
u32     ProgramMain();                      // start-up, boot scripts, then frames; 1 if the loop ends
// True while a script the boot script opened is still open (waiting for a big file or a
// "Pause"): ProgramMain starts the start script only after it has ended.
bool    BootScriptRunning();
void    _CoreMainLoop();                    // one frame
bool    EndFrame();                         // acts on a pending request; false: keep going
// Between console commands: acts at once on a pending power-off, as EndFrame would, so a
// long script (boot scripts run before the first frame) cannot hold back SIGINT/SIGTERM.
// True when one was pending (the call returns only under a test exit hook).
bool    HonourPowerOff();
void    LowLevelUpdateProgram(f32 dt);      // home-button menu, then asynchronous reads
void    LowLevelUpdateStream(f32 dt, char force);   // nothing
f32     GetAbsoluteTime();                  // tick counter in seconds; wraps with it
f32     GetFrameStep();                     // step measured at the end of the previous frame
void    SetFrameStep(f32 step);             // tests restore it; 1/60 s before the first frame

void    ProgramPause();                     // does not nest: one resume undoes any number
void    ProgramUnPause();
void    StreamPause();                      // big-file streaming; nothing without a stream agent
void    StreamUnPause();

// --- Reset request word ---------------------------------------------------------------------
enum : u32 {
    RESET_REQUEST_NONE      = 0,
    RESET_REQUEST_RESET     = 1,
    RESET_REQUEST_POWER_OFF = 2,
    RESET_REQUEST_MENU      = 3,
};
u32     GetResetRequest();
void    ContinueGameCallback();             // 0
void    RestartGameCallback();              // 1
void    PowerOffCallback();                 // 2
void    ReturnToMainMenuCallback();         // 3

// --- Console commands of main -----------------------------------------------------------------
char    CmdExit();                          // "Exit": power-off
char    CmdSetFrame();                      // "SetFrame" n: fixed step n/60 s; 0 real time
constexpr f32 MAX_FIXED_FRAME = 240000000.0f;   // greatest n: n/60 s in ms fits 32 bits

