// The remote driver, pointer layer and speaker encoder stand-ins. One lock keeps the
// remote state; a new frame (seen at the first probe or read in it) applies the scripted
// events or samples SDL, takes one sample per connected remote and delivers the callbacks
// queued since the previous frame, holding the interrupt lock and not the state's lock.
#include "Pad.h"
#include "PadInternal.h"
#include "Host.h"
#include "Os.h"
#include "../Host/HostInternal.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// The state of one remote, changed only under sMutex. hold and pos are what the next sample
// reports, while lastHold and lastPos are what the previous sample reported, so a sample's trig,
// release and vec are differences between the two. ring keeps up to KPAD_MAX_READ_BUFS samples,
// and count tells how many of them KPADRead has not yet taken.
struct Channel {
    bool        connected = false;
    // What WPADProbe answers while the remote is connected; any value but WPAD_ERR_NONE also keeps
    // Pump from taking a sample for this remote.
    s32         forcedProbe = WPAD_ERR_NONE;
    u32         extType = WPAD_DEV_CORE;
    u32         hold = 0;
    u32         lastHold = 0;
    KPADVec2    pos{0.0f, 0.0f};
    KPADVec2    lastPos{0.0f, 0.0f};
    // A remote at rest reads 1 along z, so an untouched remote's acc_value is 1.
    KPADVec3    acc{0.0f, 0.0f, 1.0f};
    s8          valid = 1;
    KPADStatus  ring[KPAD_MAX_READ_BUFS];   // newest first
    u32         count = 0;
    WPADExtensionCallback extension = nullptr;
    bool        speakerOn = false;
    bool        speakerMuted = false;
    // What WPADControlSpeaker passes to its callback for a connected remote; only the scripted
    // speaker event changes it.
    s32         speakerResult = WPAD_ERR_NONE;
    u32         streamBytes = 0;
    u32         streamPackets = 0;
    // The last command given to WPADControlMotor, or -1 before any; HostPadMotor reports it.
    s32         motor = -1;
};

// A callback that the next Pump runs outside sMutex. The code that queues it sets exactly one of
// result and extension.
struct Pending {
    s32                   chan;
    s32                   value;
    WPADCallback          result;      // a speaker command's callback, or
    WPADExtensionCallback extension;   // an extension change
};

// Guards every variable below and every Channel. Pump lets go of it before it calls SDL or any
// queued callback.
std::mutex            sMutex;
Channel               sChannels[WPAD_MAX_CONTROLLERS];
std::vector<Pending>  sPending;
HostPadBackend_Z      sBackend = HOST_PAD_NONE;
HostInputScript_Z     sScript;
// Index of the first script event not yet applied; the events are sorted by frame, so it only
// moves forward.
size_t                sNextEvent = 0;
// The frame that Pump last ran for. It starts at 0 while Pump's frames start at 1, so the first
// call always does its work.
u32                   sPumpedFrame = 0;
// How many more WPADGetStatus calls answer DISABLED before one answers SETUP; at ~0u it never
// counts down.
u32                   sNotReadyCalls = 0;
bool                  sAccept = true;

bool ValidChannel(s32 chan) { return chan >= 0 && chan < WPAD_MAX_CONTROLLERS; }

// Drops unread samples and the speaker state but keeps the buttons, pointer, extension type and
// forced probe result, so a remote that connects again starts from them.
void DropLink(Channel& c)
{
    c.connected = false;
    c.count = 0;
    c.speakerOn = false;
    c.speakerMuted = false;
}

// Under sMutex.
void ApplyEvent(const HostInputEvent_Z& e)
{
    // The channel is used without a check here; HostInputParse accepts only 0 to
    // WPAD_MAX_CONTROLLERS - 1.
    Channel& c = sChannels[e.channel];
    switch (e.kind) {
    case HOST_INPUT_CONNECT:
        c.connected = true;
        break;
    case HOST_INPUT_DISCONNECT:
        DropLink(c);
        break;
    case HOST_INPUT_PROBE:
        c.forcedProbe = e.value;
        break;
    case HOST_INPUT_EXTENSION:
        c.extType = (u32)e.value;
        // Queued rather than called because sMutex is held here; the same Pump swaps the queue out
        // and calls it after this frame's samples are taken.
        if (c.extension) sPending.push_back({e.channel, e.value, nullptr, c.extension});
        break;
    case HOST_INPUT_POINTER:
        c.pos = {e.x, e.y};
        // The script reader sets value to 1 when a pointer line gives no third number.
        c.valid = (s8)(e.value != 0);
        break;
    case HOST_INPUT_BUTTONS:
        c.hold = (u32)e.value;
        break;
    case HOST_INPUT_ACCEL:
        c.acc = {e.x, e.y, e.z};
        break;
    case HOST_INPUT_SPEAKER:
        c.speakerResult = e.value;
        break;
    }
}

s32 ProbeResult(const Channel& c)
{
    return c.connected ? c.forcedProbe : WPAD_ERR_NO_CONTROLLER;
}

// Under sMutex: one new sample, newest first, the oldest dropped beyond 16.
void TakeSample(Channel& c)
{
    // Buttons are compared with the last sample: with hold 0x0C and lastHold 0x08, trig is 0x04
    // and release is 0.
    KPADStatus s{};
    s.hold = c.hold;
    s.trig = c.hold & ~c.lastHold;
    s.release = c.lastHold & ~c.hold;
    s.acc = c.acc;
    s.acc_value = std::sqrt(c.acc.x * c.acc.x + c.acc.y * c.acc.y + c.acc.z * c.acc.z);
    s.pos = c.pos;
    s.vec = {c.pos.x - c.lastPos.x, c.pos.y - c.lastPos.y};
    s.speed = std::sqrt(s.vec.x * s.vec.x + s.vec.y * s.vec.y);
    // A missing or unknown extension is reported as the bare remote.
    s.dev_type = (u8)(c.extType == WPAD_DEV_NOT_FOUND || c.extType == WPAD_DEV_UNKNOWN ? (u32)WPAD_DEV_CORE : c.extType);
    s.wpad_err = (s8)ProbeResult(c);
    s.dpd_valid_fg = c.valid;
    // Moves every entry one place older, which overwrites the entry in the last slot.
    std::memmove(&c.ring[1], &c.ring[0], sizeof(KPADStatus) * (KPAD_MAX_READ_BUFS - 1));
    c.ring[0] = s;
    if (c.count < KPAD_MAX_READ_BUFS) ++c.count;
    c.lastHold = c.hold;
    c.lastPos = c.pos;
}

// Main thread: the work of a new frame, once per frame.
void Pump()
{
    // HostEndFrame counts the frames already ended, so this is the frame in progress: 1 before the
    // first HostEndFrame, which is the first frame a script line may name.
    const u32 frame = HostGetFrameCount() + 1;
    std::vector<Pending> due;
    pad::SdlSample sdl;
    bool haveSdl = false;
    {
        std::lock_guard<std::mutex> lock(sMutex);
        // A second probe or read in the same frame returns here, so each frame applies its events
        // and takes its samples once.
        if (frame == sPumpedFrame) return;
        sPumpedFrame = frame;
        haveSdl = sBackend == HOST_PAD_SDL;
    }
    if (haveSdl) sdl = pad::SampleSdl();   // outside the lock: SDL may take its time
    {
        std::lock_guard<std::mutex> lock(sMutex);
        if (sBackend == HOST_PAD_SCRIPT) {
            // Applies every event due by this frame, including any whose frame has already gone
            // by.
            while (sNextEvent < sScript.events.size() && sScript.events[sNextEvent].frame <= frame)
                ApplyEvent(sScript.events[sNextEvent++]);
        } else if (haveSdl) {
            Channel& c = sChannels[0];
            if (sdl.connected && !c.connected) c.connected = true;
            // SDL reports no remote without a video subsystem, and then remote 0 drops its link.
            if (!sdl.connected) DropLink(c);
            c.hold = sdl.hold;
            // Outside the picture the last position is kept and valid goes to 0.
            if (sdl.valid) c.pos = sdl.pos;
            c.valid = sdl.valid ? 1 : 0;
            c.acc = sdl.acc;
        }
        // A remote that answers busy or garbled delivers no new sample.
        for (Channel& c : sChannels)
            if (c.connected && c.forcedProbe == WPAD_ERR_NONE) TakeSample(c);
        // The queue is taken under the lock and called outside it: std::mutex is not recursive, so
        // a callback that calls WPAD or KPAD would otherwise deadlock.
        due.swap(sPending);
    }
    if (due.empty()) return;
    const BOOL level = OSDisableInterrupts();
    for (const Pending& p : due) {
        if (p.result) p.result(p.chan, p.value);
        else if (p.extension) p.extension(p.chan, p.value);
    }
    OSRestoreInterrupts(level);
}

} // namespace

// ---------------------------------------------------------------- WPAD

extern "C" void WPADRegisterAllocator(WPADAlloc, WPADFree) {}

// With sNotReadyCalls at 3, the first three calls answer DISABLED and the fourth one answers
// SETUP.
extern "C" s32 WPADGetStatus(void)
{
    std::lock_guard<std::mutex> lock(sMutex);
    if (sNotReadyCalls == 0) return WPAD_STATE_SETUP;
    if (sNotReadyCalls != ~0u) --sNotReadyCalls;
    return WPAD_STATE_DISABLED;
}

extern "C" s32 WPADProbe(s32 chan, u32* type)
{
    if (!ValidChannel(chan)) return WPAD_ERR_NO_CONTROLLER;
    // Called before the lock is taken, since Pump takes sMutex itself.
    Pump();
    std::lock_guard<std::mutex> lock(sMutex);
    const Channel& c = sChannels[chan];
    if (type) *type = c.connected ? c.extType : (u32)WPAD_DEV_NOT_FOUND;
    return ProbeResult(c);
}

extern "C" WPADExtensionCallback WPADSetExtensionCallback(s32 chan, WPADExtensionCallback callback)
{
    if (!ValidChannel(chan)) return nullptr;
    std::lock_guard<std::mutex> lock(sMutex);
    WPADExtensionCallback previous = sChannels[chan].extension;
    sChannels[chan].extension = callback;
    return previous;
}

extern "C" void WPADDisconnect(s32 chan)
{
    if (!ValidChannel(chan)) return;
    std::lock_guard<std::mutex> lock(sMutex);
    DropLink(sChannels[chan]);
}

extern "C" void WPADSetAcceptConnection(BOOL accept)
{
    // NOTE: the setting is only recorded: scripted remotes connect when their script says.
    std::lock_guard<std::mutex> lock(sMutex);
    sAccept = accept != 0;
}

// The speaker state changes only when the answer is WPAD_ERR_NONE. The return value tells only
// whether the remote is connected, while the callback gets speakerResult.
extern "C" s32 WPADControlSpeaker(s32 chan, u32 command, WPADCallback callback)
{
    if (!ValidChannel(chan)) return WPAD_ERR_NO_CONTROLLER;
    std::lock_guard<std::mutex> lock(sMutex);
    Channel& c = sChannels[chan];
    const s32 result = c.connected ? c.speakerResult : WPAD_ERR_NO_CONTROLLER;
    if (result == WPAD_ERR_NONE) {
        switch (command) {
        case WPAD_SPEAKER_OFF: c.speakerOn = false; c.speakerMuted = false; break;
        case WPAD_SPEAKER_ON: c.speakerOn = true; break;
        case WPAD_SPEAKER_MUTE: c.speakerMuted = true; break;
        case WPAD_SPEAKER_UNMUTE: c.speakerMuted = false; break;
        default: break;
        }
    }
    // The result always comes back, also for a missing remote, so that no state waits for ever.
    if (callback) sPending.push_back({chan, result, callback, nullptr});
    return c.connected ? WPAD_ERR_NONE : WPAD_ERR_NO_CONTROLLER;
}

extern "C" BOOL WPADIsSpeakerEnabled(s32 chan)
{
    if (!ValidChannel(chan)) return 0;
    std::lock_guard<std::mutex> lock(sMutex);
    // Enabled means connected here; whether the speaker is on plays no part.
    return sChannels[chan].connected;
}

extern "C" BOOL WPADCanSendStreamData(s32 chan)
{
    if (!ValidChannel(chan)) return 0;
    std::lock_guard<std::mutex> lock(sMutex);
    const Channel& c = sChannels[chan];
    return c.connected && c.speakerOn && !c.speakerMuted;
}

extern "C" s32 WPADSendStreamData(s32 chan, const void* data, u32 length)
{
    // A packet over 20 bytes is refused. The data is not kept: only its bytes and packets are
    // counted, for HostPadStreamBytes and HostPadStreamPackets.
    if (!ValidChannel(chan) || !data || length > 20) return WPAD_ERR_INVALID;
    std::lock_guard<std::mutex> lock(sMutex);
    Channel& c = sChannels[chan];
    if (!c.connected || !c.speakerOn) return WPAD_ERR_NO_CONTROLLER;
    c.streamBytes += length;
    ++c.streamPackets;
    return WPAD_ERR_NONE;
}

extern "C" void WPADControlMotor(s32 chan, u32 command)
{
    if (!ValidChannel(chan)) return;
    std::lock_guard<std::mutex> lock(sMutex);
    sChannels[chan].motor = (s32)command;
}

// ---------------------------------------------------------------- KPAD

extern "C" void KPADInit(void) {}

// Copies at most length samples, newest first, and then empties the ring, so samples beyond length
// are lost. A disconnected remote gives 0.
extern "C" s32 KPADRead(s32 chan, KPADStatus* samples, u32 length)
{
    if (!ValidChannel(chan) || !samples) return 0;
    Pump();
    std::lock_guard<std::mutex> lock(sMutex);
    Channel& c = sChannels[chan];
    if (!c.connected) return 0;
    const u32 n = c.count < length ? c.count : length;
    std::memcpy(samples, c.ring, sizeof(KPADStatus) * n);
    c.count = 0;
    return (s32)n;
}

extern "C" void KPADSetPosParam(s32, f32, f32) {}

// ---------------------------------------------------------------- WENC

extern "C" s32 WENCGetEncodeData(WENCInfo* info, u32 flag, const s16* pcm, s32 samples, u8* out)
{
    if (!info || !pcm || !out || samples <= 0) return 0;
    // A plain delta code: 4 bits of the step from the last decoded value, in steps of 2048.
    s32 last = 0;
    // Unless this is the first block, encoding goes on from the last decoded value that the
    // previous call left in info->data.
    if (flag != WENC_FLAG_FIRST) std::memcpy(&last, info->data, sizeof(last));
    for (s32 i = 0; i < samples; ++i) {
        // The division truncates toward zero: from last 0, a sample of 5000 gives code 2 and last
        // 4096, and -20000 gives -9, which is clamped to -8.
        s32 code = (pcm[i] - last) / 2048;
        code = code < -8 ? -8 : code > 7 ? 7 : code;
        last += code * 2048;
        const u8 nibble = (u8)(code & 0xF);
        // Even samples fill the high nibble and odd ones the low nibble, so each byte holds two
        // samples.
        if (i % 2 == 0) out[i / 2] = (u8)(nibble << 4);
        else out[i / 2] |= nibble;
    }
    std::memcpy(info->data, &last, sizeof(last));
    // Bytes written, rounded up: 5 samples give 3 bytes.
    return (samples + 1) / 2;
}

// ---------------------------------------------------------------- host seams

void HostPadSetBackend(HostPadBackend_Z backend)
{
    std::lock_guard<std::mutex> lock(sMutex);
    sBackend = backend;
}

// Installing a script also switches the back-end to it and restarts from its first event.
void HostPadSetScript(const HostInputScript_Z& script)
{
    std::lock_guard<std::mutex> lock(sMutex);
    sScript = script;
    // A stable sort keeps the file's order among the events of one frame, so a later line in the
    // same frame wins.
    std::stable_sort(sScript.events.begin(), sScript.events.end(),
                     [](const HostInputEvent_Z& a, const HostInputEvent_Z& b) { return a.frame < b.frame; });
    sNextEvent = 0;
    sBackend = HOST_PAD_SCRIPT;
}

void HostPadSetNotReadyCalls(u32 calls)
{
    std::lock_guard<std::mutex> lock(sMutex);
    sNotReadyCalls = calls;
}

bool HostPadIsConnected(s32 chan)
{
    if (!ValidChannel(chan)) return false;
    std::lock_guard<std::mutex> lock(sMutex);
    return sChannels[chan].connected;
}

bool HostPadAcceptsConnections()
{
    std::lock_guard<std::mutex> lock(sMutex);
    return sAccept;
}

u32 HostPadStreamBytes(s32 chan)
{
    if (!ValidChannel(chan)) return 0;
    std::lock_guard<std::mutex> lock(sMutex);
    return sChannels[chan].streamBytes;
}

u32 HostPadStreamPackets(s32 chan)
{
    if (!ValidChannel(chan)) return 0;
    std::lock_guard<std::mutex> lock(sMutex);
    return sChannels[chan].streamPackets;
}

s32 HostPadMotor(s32 chan)
{
    if (!ValidChannel(chan)) return -1;
    std::lock_guard<std::mutex> lock(sMutex);
    return sChannels[chan].motor;
}

// Puts every remote and all the module's state back to its starting values, pending callbacks
// included.
void HostPadResetForTests()
{
    std::lock_guard<std::mutex> lock(sMutex);
    for (Channel& c : sChannels) c = Channel{};
    sPending.clear();
    sBackend = HOST_PAD_NONE;
    sScript = HostInputScript_Z{};
    sNextEvent = 0;
    sPumpedFrame = 0;
    sNotReadyCalls = 0;
    sAccept = true;
}
