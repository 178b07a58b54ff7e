// Hbm.h: the HOME-button menu library calls the engine makes, by the library's names.
// The host's menu is an overlay of its own, drawn through GX: three choices side by side
// (1 return to the system menu, 2 reset, 3 back to the game), picked with the remote's
// pointer and A; HOME pressed again also goes back to the game. It needs none of the
// library's archives, tables or sounds: the buffers of the set-up record may be null.
// Main thread only. The menu keeps no pointer to the caller's buffers past HBMDelete.
#pragma once
#include "Types.h"
#include "Pad.h"

#ifdef __cplusplus
extern "C" {
#endif

// Sound events handed to the sound callback (the host's menu makes no sound and sends none).
typedef s32 (*HBMSoundCallback)(s32 event, s32 num);

// The set-up record of HBMCreate.
typedef struct HBMDataInfo {
    const void*      layoutBuf;         // the layout archive of the language (unused by the host)
    const void*      spkSeBuf;          // the speaker sound archive (unused)
    const void*      msgBuf;            // the message table (unused)
    const void*      configBuf;         // the configuration text (unused)
    void*            mem;               // work area (unused)
    HBMSoundCallback sound_callback;
    s32              backFlag;
    s32              region;            // the console language the layout was picked for
    s32              cursor;
    u32              configBufSize;
    u32              memSize;
    f32              frameDelta;        // 1.2 at 50 Hz PAL, else 1.0
    f32              adjustX, adjustY;  // layout squeeze at 16:9 (1.3684211), else 1.0
    u32              reserved[4];
} HBMDataInfo;

// One remote as the menu sees it each frame.
typedef struct HBMKPadData {
    KPADStatus* kpad;                   // the channel's samples, newest first; null: no remote
    f32         pos_x, pos_y;           // pointer, -1..1 (y down)
    u32         use_devtype;            // the attached device type of the last probe
} HBMKPadData;
typedef struct HBMControllerData {
    HBMKPadData wiiCon[4];
} HBMControllerData;

// HBMGetSelectBtnNum's answers.
enum {
    HBM_SELECT_NULL    = -1,            // still open
    HBM_SELECT_HOMEBTN = 0,             // HOME pressed again: back to the game
    HBM_SELECT_BTN1    = 1,             // return to the system menu
    HBM_SELECT_BTN2    = 2,             // reset
    HBM_SELECT_BTN3    = 3,             // back to the game
};

void HBMCreate(const HBMDataInfo* info);    // keeps the record's adjustment and frame factor
void HBMDelete(void);
void HBMInit(void);                         // opens the menu: nothing selected, pointer hidden
void HBMSetAdjustFlag(BOOL on);             // squeeze the layout by adjustX (16:9)
// One frame of the menu from the controllers. Negative while the menu runs; the selected
// choice (>= 0) once it has closed, also answered by HBMGetSelectBtnNum.
s32  HBMCalc(const HBMControllerData* controllers);
// Draws the menu through GX in the orthographic space the caller set: x right, y up, about
// 304 units each way from the centre (304 x adjustX with the adjust flag) and 228 up and down.
void HBMDraw(void);
s32  HBMGetSelectBtnNum(void);
void HBMStartBlackOut(void);                // the menu fades to black and closes; recorded

void HBMCreateSound(void* soundData, void* memBuf, u32 memSize);   // no sound on the host
void HBMDeleteSound(void);
void HBMUpdateSound(void);

#ifdef __cplusplus
}
#endif
