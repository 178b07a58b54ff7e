// Pad.h: the remote libraries the engine calls, by the console libraries' names: the
// remote driver (WPAD: probing, connections, extensions, speaker and motor), the pointer
// and motion layer (KPAD: samples of buttons, pointer and acceleration) and the speaker
// encoder (WENC). Back-ends (chosen by App, see Host.h): none (no remote), the SDL2 mouse
// and keys as remote 0, or the scripted file of --input. The remote state is kept under
// the stand-in's own lock: every call is safe from any thread, alarm handlers included.
// Callbacks (extension and speaker results) run on the main thread at its next probe or
// read in a new frame, holding the interrupt lock, as driver callbacks run with
// interrupts off; they are never called with the stand-in's lock held.
#pragma once
#include "Types.h"

#ifdef __cplusplus
extern "C" {
#endif

// --- Remote driver (WPAD) -----------------------------------------------------------------
#define WPAD_MAX_CONTROLLERS 4

// Probe and command results.
enum {
    WPAD_ERR_NONE          = 0,
    WPAD_ERR_NO_CONTROLLER = -1,
    WPAD_ERR_BUSY          = -2,
    WPAD_ERR_TRANSFER      = -3,
    WPAD_ERR_INVALID       = -4,
    WPAD_ERR_CORRUPTED     = -7,
};

// Driver states of WPADGetStatus.
enum { WPAD_STATE_DISABLED = 0, WPAD_STATE_SETUP = 3 };

// Attached-device types of WPADProbe and of the extension callback.
enum {
    WPAD_DEV_CORE        = 0,     // a bare remote
    WPAD_DEV_FREESTYLE   = 1,     // an extension plugged in
    WPAD_DEV_FUTURE      = 251,
    WPAD_DEV_NOT_SUPPORTED = 252,
    WPAD_DEV_NOT_FOUND   = 253,   // the extension was pulled out
    WPAD_DEV_UNKNOWN     = 255,   // still being identified
};

// Button bits of the hold, trigger and release words.
enum {
    WPAD_BUTTON_LEFT  = 0x0001,
    WPAD_BUTTON_RIGHT = 0x0002,
    WPAD_BUTTON_DOWN  = 0x0004,
    WPAD_BUTTON_UP    = 0x0008,
    WPAD_BUTTON_PLUS  = 0x0010,
    WPAD_BUTTON_2     = 0x0100,
    WPAD_BUTTON_1     = 0x0200,
    WPAD_BUTTON_B     = 0x0400,
    WPAD_BUTTON_A     = 0x0800,
    WPAD_BUTTON_MINUS = 0x1000,
    WPAD_BUTTON_HOME  = 0x8000,
};

// Speaker commands of WPADControlSpeaker; motor commands of WPADControlMotor.
enum { WPAD_SPEAKER_OFF = 0, WPAD_SPEAKER_ON = 1, WPAD_SPEAKER_MUTE = 2, WPAD_SPEAKER_UNMUTE = 3, WPAD_SPEAKER_PLAY = 4 };
enum { WPAD_MOTOR_STOP = 0, WPAD_MOTOR_RUMBLE = 1 };

typedef void* (*WPADAlloc)(u32 size);
typedef BOOL  (*WPADFree)(void* block);
typedef void  (*WPADExtensionCallback)(s32 chan, s32 type);
typedef void  (*WPADCallback)(s32 chan, s32 result);

// The driver keeps the pair for its work memory (the host allocates nothing through it).
void  WPADRegisterAllocator(WPADAlloc alloc, WPADFree release);
s32   WPADGetStatus(void);                          // WPAD_STATE_SETUP once KPADInit ran
// WPAD_ERR_NONE with a remote on the channel, WPAD_ERR_BUSY while it answers late, a data
// error (-3, -4, -7), else WPAD_ERR_NO_CONTROLLER. type (may be null): the attached device.
s32   WPADProbe(s32 chan, u32* type);
// Called when the channel's extension changes; returns the previous callback. Null removes it.
WPADExtensionCallback WPADSetExtensionCallback(s32 chan, WPADExtensionCallback callback);
void  WPADDisconnect(s32 chan);                     // the remote on the channel drops its link
void  WPADSetAcceptConnection(BOOL accept);
// Sends a speaker command; callback (may be null) receives the result later. Returns
// WPAD_ERR_NONE when the command was taken, WPAD_ERR_NO_CONTROLLER with no remote.
s32   WPADControlSpeaker(s32 chan, u32 command, WPADCallback callback);
BOOL  WPADIsSpeakerEnabled(s32 chan);               // a remote whose speaker can be used
BOOL  WPADCanSendStreamData(s32 chan);              // speaker on and not muted
s32   WPADSendStreamData(s32 chan, const void* data, u32 length);   // at most 20 bytes
void  WPADControlMotor(s32 chan, u32 command);

// --- Pointer and motion (KPAD) ----------------------------------------------------------------
#define KPAD_MAX_READ_BUFS 16

typedef struct { f32 x, y; } KPADVec2;
typedef struct { f32 x, y, z; } KPADVec3;

typedef struct KPADStatus {
    u32      hold;          // buttons held
    u32      trig;          // pressed since the previous sample
    u32      release;       // released since the previous sample
    KPADVec3 acc;           // acceleration in g
    f32      acc_value;     // its length
    KPADVec2 pos;           // pointer, -1..1 on both axes (y down)
    KPADVec2 vec;           // pointer movement since the previous sample
    f32      speed;         // its length
    u8       dev_type;      // WPAD_DEV_CORE for a bare remote
    s8       wpad_err;      // the probe result when the sample was taken
    s8       dpd_valid_fg;  // non-zero when the pointer sees the screen
    u8       pad;
} KPADStatus;

void  KPADInit(void);
// Up to length samples of the channel, newest first; answers how many (0: none new).
s32   KPADRead(s32 chan, KPADStatus* samples, u32 length);
void  KPADSetPosParam(s32 chan, f32 playRadius, f32 sensitivity);

// --- Speaker encoder (WENC) ------------------------------------------------------------------
typedef struct { u8 data[32]; } WENCInfo;   // the encoder state between packets
enum { WENC_FLAG_FIRST = 0, WENC_FLAG_CONT = 1 };
// Encodes samples 16-bit samples into 4-bit codes, two to a byte; answers the bytes
// written to out, (samples + 1) / 2 (0 for no sample).
s32   WENCGetEncodeData(WENCInfo* info, u32 flag, const s16* pcm, s32 samples, u8* out);

#ifdef __cplusplus
}
#endif
