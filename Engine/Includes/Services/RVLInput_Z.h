// RVLInput_Z: the console input service (gData.m_pInput): reads up to four remotes through
// the remote driver and pointer layer, fills the device records, raises the HOME request and
// streams the mixer's remote output to the remotes' speakers from a periodic alarm.
// Made once at start-up; the sample buffers are fixed inside the object. The speaker records
// are shared with the alarm and the driver's callbacks: they are touched only under the
// interrupt lock. Everything else is main-thread only.
#pragma once
#include "Types.h"
#include "Os.h"
#include "Pad.h"
#include "Services/InputPlatForm_Z.h"

// Speaker states.
enum : s32 {
    SPEAKER_OFF = 0, SPEAKER_STOPPING = 1, SPEAKER_STARTING = 2, SPEAKER_ON = 3, SPEAKER_MUTED = 4,
    SPEAKER_MUTING = 5, SPEAKER_UNMUTED = 6, SPEAKER_UNMUTING = 7, SPEAKER_PLAYING = 8,
};
// Play states.
enum : s32 { SPEAKER_PLAY_NONE = 0, SPEAKER_PLAY_PAUSED = 1, SPEAKER_PLAY_PLAYING = 2 };

// Where the speaker feed takes its samples: the mixer's remote output by default.
struct RemoteOutput_Z {
    s32 (*samplesLeft)();
    s32 (*getSamples)(s32 chan, s16* buffer, s32 count);
    s32 (*advance)(s32 count);
};

class RVLInput_Z : public InputPlatForm_Z {
public:
    static constexpr s32 NB_CHANNELS = 4;
    static constexpr s32 SPEAKER_SAMPLES = 39;         // one packet of the feed
    static constexpr s32 SPEAKER_PACKET_BYTES = 20;
    static constexpr OSTime SPEAKER_PERIOD_NS = 6666667;   // 150 packets a second
    // Polls of the driver's status before Init gives up (the host answers at once).
    static constexpr s32 DRIVER_READY_POLLS = 100000;

                    RVLInput_Z();                  // registers "AddInputDevice"
                    ~RVLInput_Z() override;
    void            Init() override;
    void            Shut() override;
    void            UpdateInput(f32 dt) override;
    char            IsButtonPressed(unsigned char code) override;
    void            EnableJoystick(long device) override;
    void            DisableJoystick(long device) override;
    s32             GetDeviceStatus(long device) override;   // records 0-3; else -1
    long            GetPointerInputId(long player) override; // first record on that channel; -1

    void            AddWPadDevice();               // channel: the command's argument, else 0
    s32             UpdateWPaddle(short device);   // 0 read, -1 failed
    void            GetButtons(short device);
    KPADStatus*     GetKPadStatus(long channel);   // null unless the last probe answered 0
    char            IsHomeButtonMenuCall() const    { return m_bHomeRequest; }
    void            ClearHomeButtonMenuCall()       { m_bHomeRequest = 0; }
    void            ExtensionConnection(long channel, long type);
    bool            IsDriverReady() const           { return m_bDriverReady; }
    s32             GetProbeResult(long channel) const;
    u32             GetDeviceType(long channel) const;   // attached device of the last probe

    // The remote speakers the sound output drives (channel 0..3; others ignored).
    void            PlaySound(long ch);
    void            StopSound(long ch);
    void            MuteSpeaker(long ch);
    void            UnmuteSpeaker(long ch);
    void            PauseAllSpeaker(char pause);
    void            StopAllSpeaker();
    char            IsSpeakerMuted(long ch) const;
    s32             GetSpeakerState(long ch) const; // -1 for a bad channel
    s32             GetPlayState(long ch) const;
    s8              GetActiveSpeakerCount() const;
    bool            IsSpeakerFeedRunning() const;
    // Driver callbacks and the feed (alarm context).
    void            SpeakerOnCallback(s32 ch, s32 result);
    void            SpeakerOffCallback(s32 ch, s32 result);
    void            SpeakerMuteCallback(s32 ch, s32 result);
    void            SpeakerUnmuteCallback(s32 ch, s32 result);
    void            SpeakerPlayCallback(s32 ch, s32 result);
    void            UpdateSpeaker();
    void            SetRemoteOutput(const RemoteOutput_Z& output);   // null members: the mixer's
    const OSAlarm&  GetSpeakerAlarm() const         { return m_SpeakerAlarm; }

protected:
    void            SpeakerMuteResult(s32 ch, s32 result, u32 command, s32 state);
    void            SetSpeakerMute(long ch, u8 muted);
    // The stroke detector of the gesture recogniser, over this frame's samples of a channel.
    virtual void    UpdateRecognitionProcess(long channel, InputDevice* device);
    // The detector over n samples (newest first, as the pointer layer gives them); the
    // clamped accelerations are written back. Channel 0..3.
    void            RecogniseStrokes(long channel, KPADStatus* samples, s32 n, InputDevice* device);

public:
    // Stroke-detector parameters, in g and samples.
    static constexpr f32 STROKE_DEPARTURE = 0.3f;      // half of it is the dead zone
    static constexpr f32 STROKE_CLAMP = 3.3f;
    static constexpr f32 STROKE_CALM = 0.5f;
    static constexpr f32 STROKE_SATURATION = 1.1f;
    static constexpr s32 STROKE_CALM_SAMPLES = 40;
    static constexpr f32 STROKE_ACCUMULATOR_LIMIT = 100.0f;
    enum StrokeState : s32 { STROKE_IDLE, STROKE_STROKE, STROKE_TURNED, STROKE_RECOGNISED };
    struct StrokeAxis {
        s32         state = STROKE_IDLE;
        f32         history[4] = {};       // [0] newest
        f32         base = 0.0f;
        s32         sign = 0;
        f32         acc[4] = {};
        s32         accIndex = 0;
        s32         emitIndex = 0;
        s32         calm = 0;
    };
    const StrokeAxis& GetStrokeAxis(long channel, s32 axis) const { return m_Strokes[channel & 3][axis & 1]; }

private:
    struct Speaker {
        s32         state = SPEAKER_OFF;
        s32         play = SPEAKER_PLAY_NONE;
        u8          muted = 0;
        u8          firstPacket = 0;
        WENCInfo    encoder{};
    };

    void            CloseConnections();
    void            ReportStatus(const InputDevice& d);
    void            StopSoundLocked(long ch);
    void            SendSpeaker(s32 ch, u32 command);
    void            LowerActiveCount();

    // Per channel, the x and y axes of the stroke detector (z is never analysed).
    StrokeAxis      m_Strokes[NB_CHANNELS][2];
    f32             m_fDeparture = STROKE_DEPARTURE;
    f32             m_fClamp = STROKE_CLAMP;
    f32             m_fCalm = STROKE_CALM;
    f32             m_fSaturation = STROKE_SATURATION;
    s32             m_nCalmSamples = STROKE_CALM_SAMPLES;
    f32             m_fAccumulatorLimit = STROKE_ACCUMULATOR_LIMIT;
    s32             m_Probe[NB_CHANNELS];
    u32             m_DevType[NB_CHANNELS];
    s32             m_NbRead[NB_CHANNELS];
    KPADStatus      m_KPad[NB_CHANNELS][KPAD_MAX_READ_BUFS];
    KPADStatus      m_KPadSaved[NB_CHANNELS];
    u8              m_bConnectionsClosed = 0;
    u8              m_bHomeRequest = 0;
    bool            m_bDriverReady = false;
    // Shared with the alarm and the driver callbacks (interrupt lock).
    OSAlarm         m_SpeakerAlarm{};
    u8              m_bSpeakerFeedOn = 0;
    s8              m_nActiveSpeakers = 0;
    Speaker         m_Speakers[NB_CHANNELS];
    RemoteOutput_Z  m_Output;
};
