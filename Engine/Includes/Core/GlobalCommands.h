// GlobalCommands: the engine's global console commands and the memory and sound report
// commands of main. Handlers follow the console convention: no parameters, 1 when done,
// 0 to have the help text printed.
#pragma once
#include "Types.h"

void    RegisterGlobalCommands();   // ends with the game's commands (GameHooks_Z)
void    RegisterDebugCommand();     // the debug tools, called by RegisterGlobalCommands

// Frozen picture: "DontFreezeDisplay" releases it at the end of the next frame, "FreezeDisplay"
// copies the current picture and shows it; CmdDisplayOnFast (the cut-scene start) drops it at once.
char    CmdDisplayOn();
char    CmdDisplayOff();
char    CmdDisplayOnFast();

// Debug commands (the console's argument count includes the command word).
char    CmdSetFullScreen();
char    CmdDisplayWire();           // n = 2: debug bit 2 set by a nonzero number, cleared by 0
char    CmdPosPersoDebug();         // the same with debug bit 8
char    CmdEnableProfiler();        // the same with debug bit 4
char    CmdMakeRenderDebug();
char    CmdScreenShot();
char    CmdSetGammaRamp();          // none: the defaults 0, 1, 1; three numbers
char    CmdSetBrightness();         // none: 0.0
char    CmdSetContrast();           // none: 1.0
char    CmdSetGamma();              // none: 1.0
// n = 2, a device index below the input service's device count (negative refused): its
// start-button code swapped between 2 and 4.
char    CmdSwapStartButton();
char    CmdCleanTempPic();
char    CmdSetJob();                // PROGRAMER 0, GRAPHIST 1, SCRIPTER 2, MUSICIAN 3, PLAYER 4
char    CmdSwitchScreenMode();
char    CmdSwitchViewportMode();
char    CmdSwitchViewportSize();
char    CmdDisplayFps();            // debug bit 16 toggled, and the on-screen frame rate with it
// True once "DisplayFps" turned the on-screen frame rate on (off at start-up, although the
// start-up debug word already holds bit 16).
bool    IsFrameRateShown();
char    CmdDisplayFrameBar();       // 32
char    CmdDisableConsole();        // 64
char    CmdDisableMenu();           // 128
char    CmdDisableConsoleWindow();  // console flag 1 and debug bit 64 together; always 0
char    CmdNbHandle();              // handle records in use, of the table, and live objects

// NOTE: the console printed nothing for these; here they print what a long run needs watched.
char    CmdPrintMemBlocs();         // each heap's used and free blocks by size class
char    CmdInfoBloc();              // the auxiliary blocks; with a 0x address, the heap block holding it
char    CmdPrintMemStatus();        // each heap's bytes and blocks used and free, and its largest free
char    CmdPrintSoundStats();       // tracks in use, voices running, one line per track in use
