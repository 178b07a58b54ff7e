// Movie.h: the movie kit calls the engine makes, by the kit's names. Platform/Movie plays
// them with FFmpeg: the container is probed (the ".bik" name says nothing), the video is
// decoded and copied into a video buffer as YUV 4:2:2 (bytes Y0 U Y1 V, as GXCopyDisp writes
// it), and the sound is resampled to 32 kHz and played on one AX voice of its own.
// Main thread only. Frames are numbered from 1; a freshly opened movie stands on frame 1.
//
// Timing follows the host clock (Host.h): frame n is due n - 1 frame times after the first
// decode. Under the virtual clock a movie is never early and never late, so a loop that
// decodes, shows and ends its frame advances one movie frame per display frame.
#pragma once
#include "Types.h"

struct MovieStream_Z;       // the decoder's state (Platform/Movie)

struct BINK {
    u32            Width;           // pixels of the picture
    u32            Height;
    u32            Frames;          // frame count
    u32            FrameNum;        // current frame, 1 .. Frames
    u32            FrameRateNum;    // frames per second as a fraction
    u32            FrameRateDiv;
    u32            Paused;          // 1 between BinkPause(1) and BinkPause(0)
    MovieStream_Z* stream;
};
typedef BINK* HBINK;

// Flags of BinkCopyToBuffer. Only the YUY2 layout exists on this host: the others are taken
// as it (the engine asks for it anyway).
#define BINKSURFACEYUY2   0x0000000D
#define BINKCOPYALL       0x80000000
#define BINKNOSKIP        0x00080000

typedef void* (*BINKMEMALLOC)(u32 bytes);
typedef void  (*BINKMEMFREE)(void* ptr);
typedef void* (*BINKSNDOPEN)(u32 param);
typedef void* (*RADARAMALLOC)(u32 bytes);
typedef void  (*RADARAMFREE)(void* ptr);

#ifdef __cplusplus
extern "C" {
#endif

// --- Set-up ----------------------------------------------------------------------------
// NOTE: FFmpeg allocates from the host; the hooks are kept (BinkGetMemoryHooks) but not
// called. The sound always goes to an AX voice; the open function and the aux-memory hooks
// are only recorded.
void* BinkOpenAX(u32 param);
s32   BinkSetSoundSystem(BINKSNDOPEN open, RADARAMALLOC aramAlloc, RADARAMFREE aramFree);
void  BinkSetMemory(BINKMEMALLOC alloc, BINKMEMFREE free);

// --- A movie ---------------------------------------------------------------------------
// Opens a movie below the disc root (paths as DVDOpen takes them). Null, with a line on
// stderr, when the file is missing, unreadable, refused or holds no video. flags: none used.
HBINK BinkOpen(const char* path, u32 flags);
void  BinkClose(HBINK movie);                     // null ignored; its voice is freed
// Decodes the current frame (and tops up the sound). 0 on success, -1 when it cannot be
// decoded (the last good picture stays).
s32   BinkDoFrame(HBINK movie);
// Non-zero when the current frame is late already (its display time is over): the caller
// drops it. Never under the virtual clock, never for the last frame.
s32   BinkShouldSkip(HBINK movie);
void  BinkNextFrame(HBINK movie);                 // to the next frame; nothing on the last
// Non-zero while it is too early to show the next frame. NOTE: when it answers 1 it first
// sleeps on the host clock (at most 1 ms, never past the due time), so a loop on it does
// not spin. Never early under the virtual clock, nor while paused.
s32   BinkWait(HBINK movie);
// Copies the decoded picture into a YUV 4:2:2 buffer of destPitch bytes a row and destHeight
// rows, its top-left at pixel (x, y); what falls outside the buffer is cut off. x is taken
// down to an even pixel (two pixels share their chroma). 0 on success, -1 when nothing was
// decoded yet or the arguments cannot place it.
s32   BinkCopyToBuffer(HBINK movie, void* dest, s32 destPitch, u32 destHeight, u32 x, u32 y, u32 flags);
// The key frame at or before frame (1 .. Frames; out of range is held to it). flags: 1 as the
// engine passes it (the nearest key frame not after).
u32   BinkGetKeyFrame(HBINK movie, u32 frame, s32 flags);
// Makes frame (1 .. Frames, held to it) the current one; the next BinkDoFrame decodes it.
// The sound restarts at that frame's time.
void  BinkGoto(HBINK movie, u32 frame, s32 flags);
s32   BinkPause(HBINK movie, s32 pause);          // sound stopped and clock held while paused
// Track 0's volume: 0 silent .. 32768 full (larger is held to full).
void  BinkSetVolume(HBINK movie, u32 track, s32 volume);

#ifdef __cplusplus
}
#endif

// --- Host seams (tests, benchmarks) ---------------------------------------------------------
// Samples of the movie's sound (32 kHz mono) handed to its voice so far.
u64   BinkHostSoundWritten(HBINK movie);
// The voice's volume as set on its mix (0 .. 0x8000); 0 when it has none.
u16   BinkHostVoiceVolume(HBINK movie);
void  BinkGetMemoryHooks(BINKMEMALLOC* alloc, BINKMEMFREE* free);
