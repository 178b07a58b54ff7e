// Mix.h: the console's mixer library, by its names: per-voice input level, fader, pan and
// auxiliary sends in tenths of a decibel over the voices of Ax.h. Setters record; the main
// mix levels of a voice change at MIXUpdateSettings (called from the audio-frame callback).
// Gain of a level L: 10^(L/200); -904 and below is silence. Pan 0..127 (64 centre) is
// constant-power. Any thread; shares the lock of Ax.h.
#pragma once
#include "Types.h"
#include "Ax.h"

enum { MIX_SOUND_MODE_MONO = 0, MIX_SOUND_MODE_STEREO = 1, MIX_SOUND_MODE_SURROUND = 2 };
#define MIX_LEVEL_SILENT (-904)
#define MIX_MEM_SIZE     17280        // bytes the console mixer asks of its caller

#ifdef __cplusplus
extern "C" {
#endif

// The mixer keeps its own state on the host; the memory is not used. A second call is
// tolerated and changes nothing.
void  MIXInit(void);
void  MIXInitSpecifyMem(void* memory);
void  MIXQuit(void);
void  MIXSetSoundMode(u32 mode);
u32   MIXGetSoundMode(void);

// A channel per voice: aux mode, input, the three aux sends, pan, span, fader.
void  MIXInitChannel(AXVPB* voice, u32 mode, int input, int auxA, int auxB, int auxC, int pan, int span,
                     int fader);
void  MIXReleaseChannel(AXVPB* voice);
void  MIXSetInput(AXVPB* voice, int level);
int   MIXGetInput(const AXVPB* voice);
void  MIXSetFader(AXVPB* voice, int level);
int   MIXGetFader(const AXVPB* voice);
void  MIXSetPan(AXVPB* voice, int pan);
int   MIXGetPan(const AXVPB* voice);
// Applies the recorded settings to the voices' main mix levels.
void  MIXUpdateSettings(void);

#ifdef __cplusplus
}
#endif
