/*
 * Reads the remotes through the WPAD and KPAD drivers each frame, turning each channel's probe
 * result into a device status, a screen pointer and button flags, and feeds the accelerometer
 * samples to a per-axis stroke detector whose strokes go to MovementRecognitionInput. It also
 * drives each remote's speaker as a small state machine: a command is sent with
 * WPADControlSpeaker, the driver's answer callback moves the state on, and a periodic alarm
 * started by the first playing speaker pulls PCM from the m_Output hooks, encodes it and streams
 * it. Driver callbacks carry no object and reach the service through sOwner, which the constructor
 * and Init set and the destructor clears. The methods that touch speaker state run with interrupts
 * disabled through InterruptsOff, since the callbacks and the alarm share it. Init registers the
 * allocator, starts KPAD, waits a bounded time for the driver and resets the stroke and speaker
 * state.
 */
#include "Services/RVLInput_Z.h"
#include "Ax.h"
#include "Sc.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Renderer_Z.h"
#include "Services/HomeButtonManager_Z.h"
#include <cmath>
#include <cstring>

namespace {

// The driver's callbacks carry no object: they reach the one service through this link.
RVLInput_Z* sOwner = nullptr;

// Driver memory comes from the engine heap aligned to 32 bytes; the free hook reports success
// unconditionally.
void* WPadAlloc(u32 size) { return AllocAlignL_Z(size, 32, "WPad Memory"); }
BOOL WPadFree(void* block)
{
    Free_Z(block);
    return 1;
}

// Once the destructor clears sOwner, driver callbacks are dropped, so a late answer never reaches
// a destroyed service.
void OnExtension(s32 chan, s32 type)
{
    if (sOwner) sOwner->ExtensionConnection(chan, type);
}
// A speaker command's answer handed to the service's handler for that command.
template <void (RVLInput_Z::*Handler)(s32, s32)>
void Forward(s32 chan, s32 result)
{
    if (sOwner) (sOwner->*Handler)(chan, result);
}
// Each instantiation is a plain function with the driver's callback signature that forwards to one
// member handler.
constexpr auto OnSpeakerOn = Forward<&RVLInput_Z::SpeakerOnCallback>;
constexpr auto OnSpeakerOff = Forward<&RVLInput_Z::SpeakerOffCallback>;
constexpr auto OnSpeakerMute = Forward<&RVLInput_Z::SpeakerMuteCallback>;
constexpr auto OnSpeakerUnmute = Forward<&RVLInput_Z::SpeakerUnmuteCallback>;
constexpr auto OnSpeakerPlay = Forward<&RVLInput_Z::SpeakerPlayCallback>;
// The alarm's user data is the service, set when the speaker feed starts.
void OnSpeakerAlarm(OSAlarm* alarm)
{
    if (RVLInput_Z* input = static_cast<RVLInput_Z*>(alarm->userData)) input->UpdateSpeaker();
}

// Picks the handler that receives the answer to a speaker command; any command not listed,
// WPAD_SPEAKER_PLAY among them, is answered through the play handler.
WPADCallback CallbackOf(u32 command)
{
    switch (command) {
    case WPAD_SPEAKER_OFF: return OnSpeakerOff;
    case WPAD_SPEAKER_ON: return OnSpeakerOn;
    case WPAD_SPEAKER_MUTE: return OnSpeakerMute;
    case WPAD_SPEAKER_UNMUTE: return OnSpeakerUnmute;
    default: return OnSpeakerPlay;
    }
}

// Guards every per-channel table index: only 0 to NB_CHANNELS - 1 pass.
bool ValidChannel(long ch) { return ch >= 0 && ch < RVLInput_Z::NB_CHANNELS; }

char CmdAddInputDevice()
{
    // Acts only when the engine's input service is this class; the command reports success either
    // way.
    if (RVLInput_Z* input = dynamic_cast<RVLInput_Z*>(gData.m_pInput)) input->AddWPadDevice();
    return 1;
}

// The interrupt lock for one scope.
struct InterruptsOff {
    // Interrupts are disabled when the object is built and the saved level restored when it leaves
    // scope, so nested locks unwind in reverse order and an early return still unlocks.
    BOOL level = OSDisableInterrupts();
    ~InterruptsOff() { OSRestoreInterrupts(level); }
};

} // namespace

RVLInput_Z::RVLInput_Z()
{
    // A probe result of -1 marks a channel not yet probed and a read count of -1 one never read.
    for (s32 ch = 0; ch < NB_CHANNELS; ++ch) {
        m_Probe[ch] = -1;
        m_DevType[ch] = 0;
        m_NbRead[ch] = -1;
    }
    std::memset(m_KPad, 0, sizeof(m_KPad));
    std::memset(m_KPadSaved, 0, sizeof(m_KPadSaved));
    OSCreateAlarm(&m_SpeakerAlarm);
    // An empty output installs the AX remote defaults for all three hooks.
    SetRemoteOutput(RemoteOutput_Z{});
    // Set here as well as in Init so callbacks registered before Init already reach this object.
    sOwner = this;
    if (Console_Z* console = gData.m_pConsole) console->AddCommand("AddInputDevice", CmdAddInputDevice, "Adds a RVL gamepad.");
}

RVLInput_Z::~RVLInput_Z()
{
    // Under the lock: the feed is not running on the alarm thread while the alarm goes.
    InterruptsOff off;
    OSCancelAlarm(&m_SpeakerAlarm);
    // Cleared only while it still points here, so another instance keeps its link.
    if (sOwner == this) sOwner = nullptr;
}

void RVLInput_Z::SetRemoteOutput(const RemoteOutput_Z& output)
{
    InterruptsOff off;
    // Each null hook falls back to the AX remote function, so UpdateSpeaker calls all three
    // without a null check.
    m_Output.samplesLeft = output.samplesLeft ? output.samplesLeft : AXRmtGetSamplesLeft;
    m_Output.getSamples = output.getSamples ? output.getSamples : AXRmtGetSamples;
    m_Output.advance = output.advance ? output.advance : AXRmtAdvancePtr;
}

void RVLInput_Z::Init()
{
    sOwner = this;
    WPADRegisterAllocator(WPadAlloc, WPadFree);
    KPADInit();
    // NOTE: the wait for the driver is bounded: a driver that never sets up leaves the
    // remotes unread with a message instead of hanging the start-up.
    m_bDriverReady = false;
    // Each poll that finds the driver not yet set up yields the thread; after DRIVER_READY_POLLS
    // tries m_bDriverReady stays false.
    for (s32 i = 0; i < DRIVER_READY_POLLS; ++i) {
        if (WPADGetStatus() == WPAD_STATE_SETUP) {
            m_bDriverReady = true;
            break;
        }
        OSYieldThread();
    }
    if (!m_bDriverReady) ConsoleReport("RVLInput_Z : the remote driver did not set up; remotes are not read\n");
    for (s32 ch = 0; ch < NB_CHANNELS; ++ch) {
        m_Probe[ch] = -1;
        m_NbRead[ch] = -1;
    }
    m_bConnectionsClosed = 0;
    m_bHomeRequest = 0;
    m_bRecognitionOn = 0;
    // Stroke thresholds go back to their defaults and every axis is cleared before any sample is
    // read.
    m_fDeparture = STROKE_DEPARTURE;
    m_fClamp = STROKE_CLAMP;
    m_fCalm = STROKE_CALM;
    m_fSaturation = STROKE_SATURATION;
    m_nCalmSamples = STROKE_CALM_SAMPLES;
    m_fAccumulatorLimit = STROKE_ACCUMULATOR_LIMIT;
    for (auto& channel : m_Strokes)
        for (StrokeAxis& a : channel) a = StrokeAxis{};
    // Interrupts stay off to the end of Init, so no answer handler or alarm sees the speakers half
    // reset; the alarm is cancelled and created again to drop any pending period.
    InterruptsOff off;
    for (Speaker& s : m_Speakers) s = Speaker{};
    m_nActiveSpeakers = 0;
    m_bSpeakerFeedOn = 0;
    OSCancelAlarm(&m_SpeakerAlarm);
    OSCreateAlarm(&m_SpeakerAlarm);
}

void RVLInput_Z::Shut()
{
    {
        // The feed alarm stops first, under the lock, so no stream data goes out while the
        // speakers are switched off.
        InterruptsOff off;
        OSCancelAlarm(&m_SpeakerAlarm);
        m_bSpeakerFeedOn = 0;
    }
    for (s32 ch = 0; ch < NB_CHANNELS; ++ch) {
        // No answer handler is given, so the speaker records keep their values.
        WPADControlSpeaker(ch, WPAD_SPEAKER_OFF, nullptr);
        WPADControlMotor(ch, WPAD_MOTOR_STOP);
    }
    // Each remote record is disabled, dropping its connection and marking it not connected, before
    // the pads are reset.
    for (int i = 0; i < m_Devices.GetSize(); ++i)
        if (m_Devices[i].m_nType == INPUT_DEVICE_REMOTE) DisableJoystick(i);
    ResetPads();
}

// ---------------------------------------------------------------- devices

void RVLInput_Z::AddWPadDevice()
{
    // Without a console argument the remote goes on channel 0.
    long channel = 0;
    if (Console_Z* console = gData.m_pConsole)
        if (console->GetNbArg() > 1) channel = (long)console->GetArgValue(1);
    // NOTE: a channel outside 0-3 would index the per-channel tables out of range: refused.
    if (!ValidChannel(channel)) {
        ConsoleReport("AddInputDevice : no remote channel %ld\n", channel);
        return;
    }
    InputDevice d;
    d.m_nStatus = INPUT_STATUS_NO_REMOTE;
    // Only a channel 0 remote starts active; others are read once EnableJoystick marks them
    // enabled.
    d.m_bActive = channel == 0 ? 1 : 0;
    d.m_nType = INPUT_DEVICE_REMOTE;
    d.m_nChannel = (s32)channel;
    d.m_pAttached = &d;     // set again to the stored record
    AppendDevice(d);
    WPADSetExtensionCallback((s32)channel, OnExtension);
}

void RVLInput_Z::EnableJoystick(long device)
{
    InputDevice* d = GetDevice(device);
    if (!d || !ValidChannel(d->m_nChannel)) return;
    WPADSetExtensionCallback(d->m_nChannel, OnExtension);
    // Only a not-connected record moves to enabled, which is enough for UpdateInput to start
    // reading it; other statuses stay.
    if (d->m_nStatus == INPUT_STATUS_NO_REMOTE) d->m_nStatus = INPUT_STATUS_ENABLED;
}

void RVLInput_Z::DisableJoystick(long device)
{
    InputDevice* d = GetDevice(device);
    if (!d || !ValidChannel(d->m_nChannel)) return;
    WPADDisconnect(d->m_nChannel);
    WPADSetExtensionCallback(d->m_nChannel, nullptr);
    // The probe result goes back to -1, so GetKPadStatus answers null for the channel until it is
    // probed again.
    m_Probe[d->m_nChannel] = -1;
    d->m_nStatus = INPUT_STATUS_NO_REMOTE;
    d->m_bActive = 0;
}

s32 RVLInput_Z::GetDeviceStatus(long device)
{
    // NOTE: an index 0-3 past the last record answers -1 too instead of reading past the table.
    if (device < 0 || device > 3) return -1;
    const InputDevice* d = GetDevice(device);
    return d ? d->m_nStatus : -1;
}

long RVLInput_Z::GetPointerInputId(long player)
{
    // Answers the index in m_Devices of the first remote record on that channel, or -1.
    for (int i = 0; i < m_Devices.GetSize(); ++i)
        if (m_Devices[i].m_nType == INPUT_DEVICE_REMOTE && m_Devices[i].m_nChannel == player) return i;
    return -1;
}

KPADStatus* RVLInput_Z::GetKPadStatus(long channel)
{
    // Samples are handed out only while the last probe found the remote; index 0 is the newest of
    // up to KPAD_MAX_READ_BUFS entries.
    if (!ValidChannel(channel) || m_Probe[channel] != WPAD_ERR_NONE) return nullptr;
    return m_KPad[channel];
}

s32 RVLInput_Z::GetProbeResult(long channel) const
{
    return ValidChannel(channel) ? m_Probe[channel] : -1;
}

u32 RVLInput_Z::GetDeviceType(long channel) const
{
    return ValidChannel(channel) ? m_DevType[channel] : 0;
}

char RVLInput_Z::IsButtonPressed(unsigned char code)
{
    return InputPlatForm_Z::IsButtonPressed(code);
}

void RVLInput_Z::ExtensionConnection(long channel, long type)
{
    InputDevice* d = nullptr;
    // The first active remote record on the channel takes the change. An unknown type changes
    // nothing, a bare remote or no extension means OK with the callback registered again, and any
    // other type marks an extension.
    for (int i = 0; i < m_Devices.GetSize() && !d; ++i)
        if (m_Devices[i].m_nType == INPUT_DEVICE_REMOTE && m_Devices[i].m_bActive && m_Devices[i].m_nChannel == channel)
            d = &m_Devices[i];
    if (!d || type == WPAD_DEV_UNKNOWN) return;
    if (type == WPAD_DEV_CORE || type == WPAD_DEV_NOT_FOUND) {
        d->m_nStatus = INPUT_STATUS_OK;
        WPADSetExtensionCallback((s32)channel, OnExtension);
    } else {
        d->m_nStatus = INPUT_STATUS_EXTENSION;
    }
}

// ---------------------------------------------------------------- per-frame read

void RVLInput_Z::UpdateInput(f32)
{
    // Each remote record that is active or enabled is read once, and a status change is reported
    // on the console.
    for (int i = 0; i < m_Devices.GetSize(); ++i) {
        InputDevice& d = m_Devices[i];
        if (d.m_nType != INPUT_DEVICE_REMOTE || !(d.m_bActive || d.m_nStatus == INPUT_STATUS_ENABLED)) continue;
        const s32 before = d.m_nStatus;
        UpdateWPaddle((short)i);
        if (d.m_nStatus != before) ReportStatus(d);
    }
    // While the HOME menu is open, channels with no active remote are disconnected and the
    // stray-remote check below is skipped.
    if (HomeMenuOpen()) {
        for (s32 ch = 0; ch < NB_CHANNELS; ++ch) {
            bool used = false;
            for (int i = 0; i < m_Devices.GetSize(); ++i)
                if (m_Devices[i].m_nType == INPUT_DEVICE_REMOTE && m_Devices[i].m_bActive && m_Devices[i].m_nChannel == ch)
                    used = true;
            if (!used) WPADDisconnect(ch);
        }
        return;
    }
    // A remote that connects on a channel nobody reads is dropped again.
    for (s32 ch = 1; ch < NB_CHANNELS; ++ch) {
        // Channel 0 is never checked here. A channel whose last probe was not negative is skipped;
        // a remote found on a free channel gets its probe set back to -1, so the check repeats
        // next frame.
        if (m_Probe[ch] >= 0) continue;
        m_Probe[ch] = WPADProbe(ch, &m_DevType[ch]);
        if (m_Probe[ch] == WPAD_ERR_NONE) {
            m_Probe[ch] = -1;
            WPADDisconnect(ch);
        }
    }
}

// A remote's connection as the player sees it, said once per change (console output only).
void RVLInput_Z::ReportStatus(const InputDevice& d)
{
    switch (d.m_nStatus) {
    case INPUT_STATUS_OK: ConsoleReport("RVLInput_Z : remote %d connected\n", (int)d.m_nChannel); break;
    case INPUT_STATUS_NO_REMOTE: ConsoleReport("RVLInput_Z : remote %d not connected\n", (int)d.m_nChannel); break;
    case INPUT_STATUS_EXTENSION: ConsoleReport("RVLInput_Z : remote %d has an extension plugged in\n", (int)d.m_nChannel); break;
    default: ConsoleReport("RVLInput_Z : remote %d does not answer\n", (int)d.m_nChannel); break;
    }
}

void RVLInput_Z::CloseConnections()
{
    if (m_bConnectionsClosed) return;
    WPADSetAcceptConnection(0);
    m_bConnectionsClosed = 1;
}

s32 RVLInput_Z::UpdateWPaddle(short device)
{
    // Probes the channel, reads up to KPAD_MAX_READ_BUFS samples with the newest at index 0 and
    // keeps a copy of the newest, then sets the record's status, flags and pointer; answers 0 when
    // the remote is usable and -1 otherwise.
    InputDevice* d = GetDevice(device);
    if (!d || !ValidChannel(d->m_nChannel)) return -1;
    const s32 ch = d->m_nChannel;
    const s32 previous = m_Probe[ch];
    s32 result = WPADProbe(ch, &m_DevType[ch]);
    m_Probe[ch] = result;
    const s32 n = KPADRead(ch, m_KPad[ch], KPAD_MAX_READ_BUFS);
    m_NbRead[ch] = n;
    if (n > 0) m_KPadSaved[ch] = m_KPad[ch][0];
    const bool menu = HomeMenuOpen();
    // With the HOME menu open, a busy answer right after a connected one is taken as connected.
    if (menu && result == WPAD_ERR_BUSY && previous == WPAD_ERR_NONE) {
        result = WPAD_ERR_NONE;
        m_Probe[ch] = WPAD_ERR_NONE;
    }

    bool failed = false;
    switch (result) {
    case WPAD_ERR_BUSY:
    case WPAD_ERR_TRANSFER:
    case WPAD_ERR_INVALID:
    case WPAD_ERR_CORRUPTED:
        // A frozen remote rather than garbage: the last good sample stands in.
        m_KPad[ch][0] = m_KPadSaved[ch];
        // A busy remote gets its pointer parameters set again and its extension callback
        // registered, and a device type other than the bare remote marks an extension; the other
        // errors mark the record in error.
        if (result == WPAD_ERR_BUSY) {
            KPADSetPosParam(ch, 0.1f, 0.7f);
            WPADSetExtensionCallback(ch, OnExtension);
            if (m_DevType[ch] != WPAD_DEV_CORE) d->m_nStatus = INPUT_STATUS_EXTENSION;
        } else {
            d->m_nStatus = INPUT_STATUS_ERROR;
        }
        // Any answer from a remote, good or frozen, closes the driver to new connections once.
        CloseConnections();
        break;
    case WPAD_ERR_NONE:
        CloseConnections();
        break;
    default:
        // With no remote on the channel, connections are opened again if they were closed, so a
        // remote can pair back.
        if (m_bConnectionsClosed) {
            WPADSetAcceptConnection(1);
            m_bConnectionsClosed = 0;
        }
        d->m_nStatus = INPUT_STATUS_NO_REMOTE;
        failed = true;
        break;
    }

    // Analog values and button flags are cleared every frame, so a failed read leaves no button
    // held.
    d->m_fValue = 0.0f;
    d->m_nValue0 = -1;
    d->m_nValue1 = -1;
    std::memset(d->m_Flags, 0, sizeof(d->m_Flags));
    d->m_Values[0] = d->m_Values[1] = d->m_Values[2] = 0;
    d->m_nValue2 = 0;
    d->m_bActive = 1;
    // A busy read counts as failed this frame, yet the probe is recorded as connected so
    // GetKPadStatus still hands out the saved sample; only in this case the pointer keeps its last
    // place.
    if (result == WPAD_ERR_BUSY) {
        failed = true;
        m_Probe[ch] = WPAD_ERR_NONE;
    } else {
        d->m_nPointerX = 0;
        d->m_nPointerY = 0;
        if (result != WPAD_ERR_NONE) failed = true;
    }
    // An extension's buttons are still read, but it gives no pointer and no strokes.
    if (d->m_nStatus == INPUT_STATUS_EXTENSION) {
        GetButtons(device);
        failed = true;
    }
    if (failed) return -1;
    d->m_nStatus = INPUT_STATUS_OK;
    // With the menu open the remote is OK but moves no pointer.
    if (menu) return 0;

    const KPADStatus& newest = m_KPad[ch][0];
    // Without a renderer the screen is taken as 640 by 480.
    f32 w = 640.0f, h = 480.0f;
    if (Renderer_Z* r = gData.m_pRenderer) {
        w = (f32)r->GetScreenWidth();
        h = (f32)r->GetScreenHeight();
    }
    f32 left = 0.0f, right = w;
    // On a 16:9 display the pointer span widens by 107 on both sides. For a 640-wide screen pos.x
    // -1 maps to -107, 1 to 747, and 0 to -107 + 1 x 854 x 0.5 = 320; pos.y runs from 0 at -1 to h
    // at 1.
    if (SCGetAspectRatio() == SC_ASPECT_RATIO_16x9) {
        left = -107.0f;
        right = w + 107.0f;
    }
    d->m_nPointerX = (s16)(s32)(left + (newest.pos.x + 1.0f) * (right - left) * 0.5f);
    d->m_nPointerY = (s16)(s32)((newest.pos.y + 1.0f) * h * 0.5f);
    GetButtons(device);
    // Strokes are looked for only when the oldest sample of this read came from a bare remote.
    if (n > 0 && m_KPad[ch][n - 1].dev_type == WPAD_DEV_CORE) UpdateRecognitionProcess(ch, d);
    return 0;
}

void RVLInput_Z::GetButtons(short device)
{
    // Sets flags from the newest sample's held bits; flags are only set here, and clearing is left
    // to UpdateWPaddle's per-frame reset. m_bHomeRequest is only raised here, and Init clears it.
    InputDevice* d = GetDevice(device);
    if (!d || !ValidChannel(d->m_nChannel)) return;
    const u32 hold = m_KPad[d->m_nChannel][0].hold;
    struct Map { u32 bit; u8 index; };
    static const Map kMap[] = {
        {WPAD_BUTTON_B, INPUT_BUTTON_B},         {WPAD_BUTTON_A, INPUT_BUTTON_A},
        {WPAD_BUTTON_MINUS, INPUT_BUTTON_MINUS}, {WPAD_BUTTON_PLUS, INPUT_BUTTON_PLUS},
        {WPAD_BUTTON_1, INPUT_BUTTON_1},         {WPAD_BUTTON_2, INPUT_BUTTON_2},
    };
    for (const Map& m : kMap)
        if (hold & m.bit) d->m_Flags[m.index] = 0xFF;
    // Opposite directions exclude each other: up beats down, left beats right.
    if (hold & WPAD_BUTTON_UP) d->m_Flags[INPUT_BUTTON_UP] = 0xFF;
    else if (hold & WPAD_BUTTON_DOWN) d->m_Flags[INPUT_BUTTON_DOWN] = 0xFF;
    if (hold & WPAD_BUTTON_LEFT) d->m_Flags[INPUT_BUTTON_LEFT] = 0xFF;
    else if (hold & WPAD_BUTTON_RIGHT) d->m_Flags[INPUT_BUTTON_RIGHT] = 0xFF;
    // An open menu, or its forbidden icon on screen, holds HOME back.
    if ((hold & WPAD_BUTTON_HOME) && !HomeMenuOpen() && !HomeIconShown()) m_bHomeRequest = 1;
}

// ---------------------------------------------------------------- stroke detector

namespace {

s32 SignOf(f32 v) { return v > 0.0f ? 1 : v < 0.0f ? -1 : 0; }

// Axis 0 is acceleration x, any other axis y; the pointer lets the detector write the clamped
// value back into the sample.
f32* AxisValue(KPADStatus& s, s32 axis) { return axis == 0 ? &s.acc.x : &s.acc.y; }

// The axis goes back to rest: everything cleared and the history filled with v.
void Rest(RVLInput_Z::StrokeAxis& a, f32 v)
{
    a.state = RVLInput_Z::STROKE_IDLE;
    a.accIndex = a.emitIndex = 0;
    for (f32& x : a.acc) x = 0.0f;
    a.calm = 0;
    a.sign = 0;
    for (f32& h : a.history) h = v;
}

// After sending: Idle with the history at the sample's value.
void GoIdle(RVLInput_Z::StrokeAxis& a, f32 v)
{
    // Unlike Rest, accumulator slots, ring indices, calm count and sign are kept.
    a.state = RVLInput_Z::STROKE_IDLE;
    for (f32& h : a.history) h = v;
}

} // namespace

void RVLInput_Z::UpdateRecognitionProcess(long channel, InputDevice* device)
{
    if (!ValidChannel(channel)) return;
    // Uses the sample count of the channel's last KPADRead.
    RecogniseStrokes(channel, m_KPad[channel], m_NbRead[channel], device);
}

void RVLInput_Z::RecogniseStrokes(long channel, KPADStatus* samples, s32 n, InputDevice* device)
{
    // The x and y axes each run a state machine. An axis is Idle until a sample leaves one of its
    // last four values by more than m_fDeparture. It is then in Stroke while the area of its
    // deviation from the starting value grows. It becomes Turned when the sign reverses or the
    // area passes m_fAccumulatorLimit, which moves on to the next of four ring slots. Each filled
    // slot not yet sent goes to MovementRecognitionInput after the sample that filled it.
    if (!ValidChannel(channel) || !samples || n <= 0) return;
    if (n > KPAD_MAX_READ_BUFS) n = KPAD_MAX_READ_BUFS;
    StrokeAxis* axes = m_Strokes[channel];
    // Values are clamped to plus or minus m_fClamp and written back into the samples, so callers
    // see the clamped readings.
    auto clamp = [this](f32 v) { return v > m_fClamp ? m_fClamp : v < -m_fClamp ? -m_fClamp : v; };
    if (!m_bRecognitionOn) {
        // With recognition off each axis rests at the newest clamped value, so turning it on
        // starts from the current pose.
        for (s32 k = 0; k < 2; ++k) Rest(axes[k], clamp(*AxisValue(samples[0], k)));
        return;
    }
    const f32 deadZone = m_fDeparture * 0.5f;
    for (s32 i = n - 1; i >= 0; --i) {   // oldest first
        KPADStatus& sample = samples[i];
        for (s32 k = 0; k < 2; ++k) {
            StrokeAxis& a = axes[k];
            f32* value = AxisValue(sample, k);
            const f32 v = clamp(*value);
            *value = v;
            if (a.state == STROKE_IDLE) {
                // The first history value further than m_fDeparture starts a stroke. With
                // departure 0.5, history 0,0,0,0 and v 0.7, the sign is +1, the base 0, and the
                // slot gets 0.35, half the first step, a triangle's area.
                for (f32 h : a.history) {
                    if (fabsf(v - h) <= m_fDeparture) continue;
                    a.sign = SignOf(v - h);
                    a.base = h;
                    a.state = STROKE_STROKE;
                    a.acc[a.accIndex] = (v - h) / 2.0f;
                    break;
                }
            } else {
                // The dead zone: x near 0 counts as 0. NOTE: y is tested near -1.0 (the remote
                // lying flat reads -1 g on y) and -1.0 is substituted, the centre it is tested
                // against, as x substitutes its own centre 0.
                auto still = [&](f32 x) {
                    const f32 centre = k == 0 ? 0.0f : -1.0f;
                    return fabsf(x - centre) < deadZone ? centre : x;
                };
                const f32 cur = still(v), prev = still(a.history[0]);
                const f32 dev = cur - a.base, pdev = prev - a.base, step = cur - prev;
                // Calm means near the starting value, or a small step on an unsaturated plateau
                // away from it.
                const bool calm = fabsf(dev) < m_fCalm ||
                                  (fabsf(step) < m_fCalm && fabsf(v) < m_fSaturation && fabsf(dev) > m_fCalm);
                if (calm) {
                    ++a.calm;
                } else if (a.state == STROKE_RECOGNISED) {
                    if (SignOf(dev) == a.sign && a.sign != 0) {
                        a.state = STROKE_STROKE;
                        a.calm = 0;
                    } else {
                        ++a.calm;
                    }
                }
                // After m_nCalmSamples calm samples the slot is zeroed and the base moves to the
                // sample; a Turned axis keeps its state so its finished slot is still sent.
                if (a.calm >= m_nCalmSamples) {
                    a.acc[a.accIndex] = 0.0f;
                    a.sign = 0;
                    a.calm = 0;
                    a.base = v;
                    if (a.state != STROKE_TURNED) {
                        a.state = STROKE_IDLE;
                        for (f32& h : a.history) h = v;
                    }
                }
                // An axis that just came to rest accumulates nothing more.
                if (a.state != STROKE_TURNED && a.state != STROKE_IDLE) {
                    // A deviation of exactly 0 counts as a reversal, as does one of the opposite
                    // sign.
                    const bool reversed = a.sign != 0 && (dev == 0.0f || SignOf(dev) == -a.sign);
                    if (reversed || fabsf(a.acc[a.accIndex]) > m_fAccumulatorLimit) {
                        // The next of four slots opens (index 3 wraps to 0), the sign flips, and
                        // the calm count restarts at 1 when the deviation is already within
                        // m_fCalm.
                        a.accIndex = (a.accIndex + 1) & 3;
                        a.calm = fabsf(dev) <= m_fCalm ? 1 : 0;
                        a.sign = -a.sign;
                        a.acc[a.accIndex] += dev / 2.0f;
                        if (a.state == STROKE_STROKE) a.state = STROKE_TURNED;
                    } else {
                        // Trapezoid step: the mean of the previous and current deviation. With
                        // pdev 0.2 and dev 0.4 the slot grows by 0.3.
                        a.acc[a.accIndex] += (pdev + dev) / 2.0f;
                    }
                }
            }
            // History keeps the last four clamped values, newest at index 0.
            for (s32 h = 3; h > 0; --h) a.history[h] = a.history[h - 1];
            a.history[0] = v;
        }
        // Send what is pending: both axes together, else the pending one alone.
        // NOTE: the original sent y whenever x was not Turned, also when x alone was pending
        // (turned while Recognised): y's empty or stale accumulator went out in x's place and
        // y became Recognised without a stroke. The pending axis is sent.
        StrokeAxis& x = axes[0];
        StrokeAxis& y = axes[1];
        // An axis is pending when it just turned or when its send index lags its fill index.
        const bool xPending = x.state == STROKE_TURNED || x.emitIndex != x.accIndex;
        const bool yPending = y.state == STROKE_TURNED || y.emitIndex != y.accIndex;
        if (!xPending && !yPending) continue;
        const bool sendX = xPending;
        const bool sendY = yPending;
        // Areas are truncated toward zero: 2.7 sends 2 and -0.9 sends 0. An axis that is not
        // pending sends 0.
        const short dx = sendX ? (short)(s32)x.acc[x.emitIndex] : 0;
        const short dy = sendY ? (short)(s32)y.acc[y.emitIndex] : 0;
        const char took = MovementRecognitionInput(dx, dy, device);
        for (s32 k = 0; k < 2; ++k) {
            if (!(k == 0 ? sendX : sendY)) continue;
            StrokeAxis& a = axes[k];
            // Each sent slot is cleared and the send index steps round the ring of four.
            a.acc[a.emitIndex] = 0.0f;
            a.emitIndex = (a.emitIndex + 1) & 3;
            const f32 v = *AxisValue(sample, k);
            // An axis whose send index wrapped to 0 while calming, or whose stroke was refused,
            // goes idle at this sample's value; a stroke that was taken leaves it Recognised.
            if (a.emitIndex == 0 && a.calm > 0) GoIdle(a, v);
            else if (took) a.state = STROKE_RECOGNISED;
            else GoIdle(a, v);
        }
    }
}

// ---------------------------------------------------------------- speakers

void RVLInput_Z::SendSpeaker(s32 ch, u32 command)
{
    // The driver's answer goes to the handler CallbackOf picks for the command.
    WPADControlSpeaker(ch, command, CallbackOf(command));
}

void RVLInput_Z::LowerActiveCount()
{
    // The count never stays below 0, and reaching 0 stops the feed alarm. Callers hold the
    // interrupt lock.
    if (--m_nActiveSpeakers <= 0) {
        m_nActiveSpeakers = 0;
        OSCancelAlarm(&m_SpeakerAlarm);
        m_bSpeakerFeedOn = 0;
    }
}

void RVLInput_Z::PlaySound(long ch)
{
    if (!ValidChannel(ch)) return;
    InterruptsOff off;
    Speaker& s = m_Speakers[ch];
    // A speaker already on or starting is just told to play; an off or stopping one is switched on
    // first, and SpeakerOnCallback then sends the play command.
    if (s.state != SPEAKER_OFF && s.state != SPEAKER_STOPPING) {
        s.play = SPEAKER_PLAY_PLAYING;
        SendSpeaker((s32)ch, WPAD_SPEAKER_PLAY);
    } else {
        s.state = SPEAKER_STARTING;
        s.play = SPEAKER_PLAY_PLAYING;
        SendSpeaker((s32)ch, WPAD_SPEAKER_ON);
    }
}

void RVLInput_Z::StopSoundLocked(long ch)
{
    // Callers must hold the interrupt lock. A working speaker is switched off and its sound
    // dropped, with SpeakerOffCallback finishing the stop; one already off or stopping only lowers
    // the active count.
    Speaker& s = m_Speakers[ch];
    if (s.state != SPEAKER_OFF && s.state != SPEAKER_STOPPING) {
        s.state = SPEAKER_STOPPING;
        s.play = SPEAKER_PLAY_NONE;
        SendSpeaker((s32)ch, WPAD_SPEAKER_OFF);
    } else {
        LowerActiveCount();
    }
}

void RVLInput_Z::StopSound(long ch)
{
    if (!ValidChannel(ch)) return;
    InterruptsOff off;
    StopSoundLocked(ch);
}

void RVLInput_Z::MuteSpeaker(long ch) { SetSpeakerMute(ch, 1); }

void RVLInput_Z::UnmuteSpeaker(long ch) { SetSpeakerMute(ch, 0); }

// Only a speaker with a sound started is told; the driver's answer ends the state.
void RVLInput_Z::SetSpeakerMute(long ch, u8 muted)
{
    if (!ValidChannel(ch)) return;
    InterruptsOff off;
    Speaker& s = m_Speakers[ch];
    // A speaker with no sound started is not told anything.
    if (s.play == SPEAKER_PLAY_NONE) return;
    s.state = muted ? SPEAKER_MUTING : SPEAKER_UNMUTING;
    s.muted = muted;
    SendSpeaker((s32)ch, muted ? WPAD_SPEAKER_MUTE : WPAD_SPEAKER_UNMUTE);
}

void RVLInput_Z::PauseAllSpeaker(char pause)
{
    InterruptsOff off;
    for (s32 ch = 0; ch < NB_CHANNELS; ++ch) {
        Speaker& s = m_Speakers[ch];
        // Pausing switches each playing speaker off but keeps it marked paused, which
        // SpeakerOffCallback leaves as it is.
        if (pause && s.play == SPEAKER_PLAY_PLAYING) {
            s.play = SPEAKER_PLAY_PAUSED;
            s.state = SPEAKER_STOPPING;
            SendSpeaker(ch, WPAD_SPEAKER_OFF);
        } else if (!pause && s.play == SPEAKER_PLAY_PAUSED) {
            // Off first: its callback switches the speaker on again and plays.
            s.play = SPEAKER_PLAY_PLAYING;
            s.state = SPEAKER_STARTING;
            SendSpeaker(ch, WPAD_SPEAKER_OFF);
        }
    }
}

void RVLInput_Z::StopAllSpeaker()
{
    InterruptsOff off;
    for (s32 ch = 0; ch < NB_CHANNELS; ++ch) StopSoundLocked(ch);
}

char RVLInput_Z::IsSpeakerMuted(long ch) const
{
    if (!ValidChannel(ch)) return 0;
    // The getters take the lock because the answer handlers and the alarm write these fields.
    InterruptsOff off;
    return m_Speakers[ch].muted;
}

s32 RVLInput_Z::GetSpeakerState(long ch) const
{
    if (!ValidChannel(ch)) return -1;
    InterruptsOff off;
    return m_Speakers[ch].state;
}

s32 RVLInput_Z::GetPlayState(long ch) const
{
    if (!ValidChannel(ch)) return -1;
    InterruptsOff off;
    return m_Speakers[ch].play;
}

s8 RVLInput_Z::GetActiveSpeakerCount() const
{
    InterruptsOff off;
    return m_nActiveSpeakers;
}

bool RVLInput_Z::IsSpeakerFeedRunning() const
{
    InterruptsOff off;
    return m_bSpeakerFeedOn != 0;
}

void RVLInput_Z::SpeakerOffCallback(s32 ch, s32 result)
{
    if (!ValidChannel(ch)) return;
    InterruptsOff off;
    Speaker& s = m_Speakers[ch];
    // A busy or failed transfer sends off again. A stopping speaker ends off, its sound dropped
    // unless paused, and the active count falls; a starting one, as on resume, is switched on.
    if (result == WPAD_ERR_BUSY || result == WPAD_ERR_TRANSFER) {
        SendSpeaker(ch, WPAD_SPEAKER_OFF);
        return;
    }
    if (s.state == SPEAKER_STOPPING) {
        s.state = SPEAKER_OFF;
        if (s.play == SPEAKER_PLAY_PLAYING) s.play = SPEAKER_PLAY_NONE;
        LowerActiveCount();
    } else if (s.state == SPEAKER_STARTING) {
        SendSpeaker(ch, WPAD_SPEAKER_ON);
    }
}

void RVLInput_Z::SpeakerOnCallback(s32 ch, s32 result)
{
    if (!ValidChannel(ch)) return;
    InterruptsOff off;
    // A speaker no longer enabled or a remote that is gone stops the sound; any other failure
    // retries the on command.
    if (!WPADIsSpeakerEnabled(ch) || result == WPAD_ERR_NO_CONTROLLER) {
        StopSoundLocked(ch);
        return;
    }
    if (result != WPAD_ERR_NONE) {
        SendSpeaker(ch, WPAD_SPEAKER_ON);
        return;
    }
    // Once on, the speaker counts as active and is told to play.
    ++m_nActiveSpeakers;
    m_Speakers[ch].state = SPEAKER_ON;
    SendSpeaker(ch, WPAD_SPEAKER_PLAY);
}

void RVLInput_Z::SpeakerPlayCallback(s32 ch, s32 result)
{
    if (!ValidChannel(ch)) return;
    InterruptsOff off;
    if (!WPADIsSpeakerEnabled(ch) || result == WPAD_ERR_NO_CONTROLLER) {
        StopSoundLocked(ch);
        return;
    }
    if (result == WPAD_ERR_BUSY || result == WPAD_ERR_TRANSFER) {
        SendSpeaker(ch, WPAD_SPEAKER_PLAY);
        return;
    }
    Speaker& s = m_Speakers[ch];
    s.state = SPEAKER_PLAYING;
    // Playing restarts the encoder state, so the next packet is encoded as the first of a stream.
    s.encoder = WENCInfo{};
    s.firstPacket = 1;
    ++m_nActiveSpeakers;
    // The first playing speaker starts the periodic alarm at SPEAKER_PERIOD_NS from now; later
    // ones join the running feed.
    if (!m_bSpeakerFeedOn) {
        m_bSpeakerFeedOn = 1;
        OSSetAlarmUserData(&m_SpeakerAlarm, this);
        OSSetPeriodicAlarm(&m_SpeakerAlarm, OSGetTime(), OSNanosecondsToTicks(SPEAKER_PERIOD_NS), OnSpeakerAlarm);
    }
}

void RVLInput_Z::SpeakerMuteCallback(s32 ch, s32 result)
{
    SpeakerMuteResult(ch, result, WPAD_SPEAKER_MUTE, SPEAKER_MUTED);
}

void RVLInput_Z::SpeakerUnmuteCallback(s32 ch, s32 result)
{
    SpeakerMuteResult(ch, result, WPAD_SPEAKER_UNMUTE, SPEAKER_UNMUTED);
}

// Mute and unmute answer alike: a lost remote stops its sound, a busy one is asked again.
void RVLInput_Z::SpeakerMuteResult(s32 ch, s32 result, u32 command, s32 state)
{
    if (!ValidChannel(ch)) return;
    InterruptsOff off;
    if (!WPADIsSpeakerEnabled(ch) || result == WPAD_ERR_NO_CONTROLLER) {
        StopSoundLocked(ch);
        return;
    }
    if (result == WPAD_ERR_BUSY || result == WPAD_ERR_TRANSFER) {
        SendSpeaker(ch, command);
        return;
    }
    // Success sets the speaker to the muted or unmuted state the command asked for.
    m_Speakers[ch].state = state;
}

void RVLInput_Z::UpdateSpeaker()
{
    // Runs from the feed alarm once per period.
    InterruptsOff off;
    // When the output has no samples left, every speaker is stopped and nothing is sent.
    if (m_Output.samplesLeft() < 1) {
        for (s32 ch = 0; ch < NB_CHANNELS; ++ch) StopSoundLocked(ch);
        return;
    }
    for (s32 ch = 0; ch < NB_CHANNELS; ++ch) {
        Speaker& s = m_Speakers[ch];
        // Only enabled speakers with a sound playing get data; a muted speaker still counts as
        // playing.
        if (!WPADIsSpeakerEnabled(ch) || s.play != SPEAKER_PLAY_PLAYING) continue;
        s16 pcm[SPEAKER_SAMPLES];
        const s32 got = m_Output.getSamples(ch, pcm, SPEAKER_SAMPLES);
        // Samples go out only when the driver can take stream data; otherwise this period's
        // samples are skipped for the channel.
        if (got > 0 && WPADCanSendStreamData(ch)) {
            u8 packet[SPEAKER_PACKET_BYTES];
            const s32 bytes = WENCGetEncodeData(&s.encoder, s.firstPacket ? WENC_FLAG_FIRST : WENC_FLAG_CONT, pcm,
                                                got < SPEAKER_SAMPLES ? got : SPEAKER_SAMPLES, packet);
            s.firstPacket = 0;
            // An encoder that yields nothing switches the speaker off without an answer handler,
            // so its record stays unchanged.
            if (bytes < 1) WPADControlSpeaker(ch, WPAD_SPEAKER_OFF, nullptr);
            else WPADSendStreamData(ch, packet, (u32)(bytes < SPEAKER_PACKET_BYTES ? bytes : SPEAKER_PACKET_BYTES));
        }
        // A short read, fewer samples than a full block, ends the channel's sound.
        if (got < SPEAKER_SAMPLES) StopSoundLocked(ch);
    }
    // The shared output moves on by one full block per period, whatever each channel took.
    m_Output.advance(SPEAKER_SAMPLES);
}
