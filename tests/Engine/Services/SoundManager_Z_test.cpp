/*
 * Tests the console sound manager running over the null audio sink, covering how volumes become
 * mixer input, how tracks are handed out, stolen and rewound, range and pan from the viewport
 * camera, remote speakers and their alarms, stops, pauses and fades, voice blocks built in code,
 * sharing of auxiliary memory blocks, and the memory, sound and music console commands. The
 * fixture puts the auxiliary memory manager, a renderer with one camera viewport and the lip-sync
 * manager into gData before it creates and initialises the sound manager. TearDown shuts the
 * manager and drops every sound and node handle before the engine collects and the managers are
 * deleted. MakeSound encodes a tone as ADPCM, writes it as a payload, loads it into a new Sound
 * object and keeps a handle in `sounds`. Frame runs one manager update.
 */
#include "Agents/Agent_Z.h"
#include "Core/AramManager_Z.h"
#include "Core/GlobalCommands.h"
#include "Core/MemStatus_Z.h"
#include "Core/Sys_Z.h"
#include "Support/FakeClock.h"
#include "Host.h"
#include "Mix.h"
#include "Os.h"
#include "Render/Node_Z.h"
#include "Render/Renderer_Z.h"
#include "Services/LipSyncManager_Z.h"
#include "Services/RVLSoundManager_Z.h"
#include "Services/SoundRVL_Z.h"
#include "SoundWriters.h"
#include "Support/TestEngine.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

// Overrides only the buffer clears, the end-of-frame wait and the data cleanup, each with an empty
// body, so the renderer can be initialised and given a viewport for the sound tests without
// drawing.
class SoundTestRenderer : public Renderer_Z {
public:
    void ClearZBuffer(long, long, long, long) override {}
    void ClearFrameBuffer(long, long, long, long) override {}
    void WaitEndFrame() override {}
    void CleanAllDatas() override {}
};

// The console sound service over the null audio sink, with aux memory, one viewport whose
// camera sits at the origin of world 0, and lip-sync.
class SoundManagerTest : public ::testing::Test {
protected:
    // Everything the sound manager reaches through gData is in place before its Init runs, and the
    // test stops at once if Init does not return 1.
    void SetUp() override
    {
        // Called at both ends of every test so each one starts from a fresh host state.
        HostResetForTests();
        clock = std::make_unique<FakeClock>();
        env = std::make_unique<TestEngine<>>();
        gData.m_pAramManager = new AramManager_Z;
        gData.m_pAramManager->Init();
        gData.m_pRenderer = new SoundTestRenderer;
        gData.m_pRenderer->Init(640, 480);
        gData.m_pRenderer->InitViewport(1);
        // The camera sits at the origin of world 0, so the distances and sides in the positioned
        // tests are measured from there.
        camera = MakeNode("Camera", 0.0f, 0.0f, 0.0f, 0);
        gData.m_pRenderer->GetViewport(0)->SetCamera(camera);
        gData.m_pLipSyncManager = new LipSyncManager_Z;
        sm = new RVLSoundManager_Z;
        gData.m_pSoundManager = sm;
        ASSERT_EQ(sm->Init(), 1);
    }
    // Shut runs first, and the handles the fixture and the viewport hold are released before
    // env->Collect, so the engine and the managers are torn down with no handle left on their
    // objects.
    void TearDown() override
    {
        sm->Shut();
        sounds.clear();
        nodes.clear();
        gData.m_pRenderer->GetViewport(0)->SetCamera(Node_ZHdl());
        camera = Node_ZHdl();
        env->Collect();
        delete sm;
        gData.m_pSoundManager = nullptr;
        delete gData.m_pLipSyncManager;
        gData.m_pLipSyncManager = nullptr;
        delete gData.m_pRenderer;
        gData.m_pRenderer = nullptr;
        env.reset();
        delete gData.m_pAramManager;
        gData.m_pAramManager = nullptr;
        clock.reset();
        HostResetForTests();
    }

    Node_ZHdl MakeNode(const char* name, f32 x, f32 y, f32 z, long world)
    {
        Node_ZHdl n(gData.m_pClassManager->NewObject(Name_Z("Node"), Name_Z(name)));
        Place(n, x, y, z);
        n->SetWorldId(world, 0);
        return n;
    }

    // The node's translation and, when it has one, its world matrix's.
    static void Place(Node_ZHdl& n, f32 x, f32 y, f32 z)
    {
        n->SetTranslation(Vec3f{x, y, z});
        // Row 3 of the world matrix is given the same translation, so code that reads the node's
        // place from either source sees the same point.
        if (Mat4x4* m = n->GetWorldMatrix()) {
            m->SetIdentity();
            m->m[3][0] = x;
            m->m[3][1] = y;
            m->m[3][2] = z;
        }
    }

    // The default of 14 × 40 samples fills 40 whole ADPCM frames of 14 samples each; a length of
    // -1 gives a sound with no known length.
    Sound_ZHdl MakeSound(const char* name, u32 flags, f32 length, u32 samples = 14 * 40)
    {
        SoundRecord r;
        r.flags = flags;
        r.length = length;
        r.adpcm = EncodeAdpcm(MakeTone(400.0f, 9000.0f, samples, 32000));
        PayloadWriter w;
        WriteSound(w, name, r);
        Sound_ZHdl s(gData.m_pClassManager->NewObject(Name_Z("Sound"), Name_Z(name)));
        // The bytes stay alive in this vector until Load has read them through the cursor, and the
        // bounds object over them records any read past their end, which the EXPECT after Load
        // checks.
        std::vector<u8> bytes = w.Data();
        void* cursor = bytes.data();
        LoadBounds_Z bounds(bytes.data(), bytes.size());
        s->Load(&cursor);
        EXPECT_FALSE(bounds.IsFailed());
        // The fixture keeps a handle, so the sound lives until TearDown clears `sounds` unless a
        // test clears it sooner.
        sounds.push_back(s);
        return s;
    }

    // The AX voice of the emitter on the given track.
    AXVPB* Voice(s32 track) { return sm->GetEmiter(track).m_pVoice; }
    void Frame(f32 dt = 1.0f / 60.0f) { sm->Update(dt); }

    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<TestEngine<>> env;
    RVLSoundManager_Z* sm = nullptr;
    Node_ZHdl camera;
    std::vector<Sound_ZHdl> sounds;
    std::vector<Node_ZHdl> nodes;
};

} // namespace

// With the effects volume at 0.5, 0 and 1 the mixer input is -103, -900 and 0, and it changes only
// when a Frame runs after SetSfxVol.
TEST_F(SoundManagerTest, EffectsVolumeBecomesTheMixerInputOfAFlatSound)
{
    EXPECT_EQ(RVLSoundManager_Z::VolumeToMixer(0.5f), -103);
    Sound_ZHdl s = MakeSound("Flat", 0, 1.0f);
    const s32 track = sm->PlaySound(s, 0, Node_ZHdl(), Node_ZHdl());
    ASSERT_GE(track, 1);
    struct Case { f32 sfx; int input; };
    for (const Case& c : {Case{0.5f, -103}, Case{0.0f, -900}, Case{1.0f, 0}}) {
        SCOPED_TRACE(c.sfx);
        sm->SetSfxVol(c.sfx);
        Frame();
        EXPECT_EQ(MIXGetInput(Voice(track)), c.input);
    }
    // SetSfxVol clamps to 0..1: 1.5 is kept as 1 and -1 as 0.
    for (const auto& [asked, kept] : {std::pair{1.5f, 1.0f}, std::pair{-1.0f, 0.0f}, std::pair{0.25f, 0.25f}}) {
        sm->SetSfxVol(asked);
        EXPECT_EQ(sm->GetSfxVol(), kept);
    }
    // The voice really sounds once started: its samples reach the mix.
    sm->SetSfxVol(1.0f);
    Frame();
    std::vector<s16> out;
    // Renders four frames of output; counting samples louder than 1000 in magnitude shows the tone
    // reached the mix, not silence.
    ASSERT_TRUE(HostAudioRender(4, out));
    int loud = 0;
    for (s16 v : out) loud += std::abs(v) > 1000;
    EXPECT_GT(loud, 50);
}

TEST_F(SoundManagerTest, TracksAreStolenFromTheOldestOneFrameLaterNeverTrackZero)
{
    Sound_ZHdl s = MakeSound("Many", 0, 5.0f, 14 * 2000);
    std::vector<s32> tracks;
    // A long sound, so no track ends by itself during the test.
    for (int i = 0; i < 31; ++i) tracks.push_back(sm->PlaySound(s, 0, Node_ZHdl(), Node_ZHdl()));
    for (int i = 0; i < 31; ++i) EXPECT_EQ(tracks[i], i + 1);   // track 0 is never handed out
    EXPECT_EQ(sm->PlaySound(s, 0, Node_ZHdl(), Node_ZHdl()), -1);   // all of age 0
    // One update ages every track; only then can a busy track be stolen.
    Frame();
    // All equally old: the lowest index goes; then the next lowest.
    EXPECT_EQ(sm->PlaySound(s, 0, Node_ZHdl(), Node_ZHdl()), 1);
    EXPECT_EQ(sm->PlaySound(s, 0, Node_ZHdl(), Node_ZHdl()), 2);
    EXPECT_TRUE(sm->IsTrackFree(0));
}

TEST_F(SoundManagerTest, TheSameSoundOnTheSameNodesRewindsItsTrack)
{
    Sound_ZHdl s = MakeSound("Again", 0, 1.0f);
    Node_ZHdl dog = MakeNode("Dog", 2.0f, 0.0f, 0.0f, 0);
    // The sound plays with play flags 15 on the dog node, 2 units from the camera.
    const s32 track = sm->PlaySound(s, 15, dog, Node_ZHdl());
    ASSERT_GE(track, 1);
    Frame();
    std::vector<s16> out;
    // Rendering moves the voice past its start, so the rewind that follows can be told apart from
    // a voice that never moved.
    HostAudioRender(3, out);
    const u32 moved = AXGetVoiceCurrentAddr(Voice(track));
    EXPECT_EQ(sm->PlaySound(s, 15, dog, Node_ZHdl()), track);
    // The start address of the voice block is its 32-bit current address split into high and low
    // halves; a rewound voice is back on it.
    const SoundVoiceBlock_Z* b = static_cast<SoundRVL_Z*>((Sound_Z*)s)->GetVoiceBlock();
    const u32 first = (u32(b->addr.currentAddressHi) << 16) | b->addr.currentAddressLo;
    EXPECT_NE(moved, first);
    EXPECT_EQ(AXGetVoiceCurrentAddr(Voice(track)), first);
    EXPECT_EQ(sm->GetTrack(track).m_fAge, 0.0f);
    EXPECT_TRUE(sm->IsSoundPlaying(s, dog, Node_ZHdl()));
    // Another reference node is another sound.
    Node_ZHdl bone = MakeNode("Bone", 0.0f, 0.0f, 0.0f, 0);
    EXPECT_NE(sm->PlaySound(s, 15, dog, bone), track);
}

TEST_F(SoundManagerTest, PositionedSoundsAreSilentFrom24PlayTo36AndStopBeyond)
{
    Sound_ZHdl s = MakeSound("Far", 0, 5.0f, 14 * 2000);
    // At 24 units from the camera the sound is in play range but has no volume left.
    Node_ZHdl emitter = MakeNode("Emitter", 24.0f, 0.0f, 0.0f, 0);
    const s32 track = sm->PlaySound(s, 15, emitter, Node_ZHdl());
    ASSERT_GE(track, 1);
    Frame();
    EXPECT_LE(MIXGetInput(Voice(track)), -900);       // nothing left of the volume: silent
    // MIXUpdateSettings pushes the mixer settings into the voice, so its left and right mix
    // volumes sum to 0.
    MIXUpdateSettings();
    AXPBMIX mix;
    AXGetVoiceMix(Voice(track), &mix);
    EXPECT_EQ(mix.vL + mix.vR, 0);
    // 35.5 units along Z: the track is still kept.
    Place(emitter, 0.0f, 0.0f, 35.5f);
    Frame();
    EXPECT_FALSE(sm->IsTrackFree(track));
    // At 12.5 units the volume is 0.5, and a pan above the centre value 64 puts the sound to the
    // right.
    Place(emitter, 12.5f, 0.0f, 0.0f);
    Frame();
    EXPECT_EQ(MIXGetInput(Voice(track)), RVLSoundManager_Z::VolumeToMixer(0.5f));
    EXPECT_GT(MIXGetPan(Voice(track)), 64);          // to the camera's right
    // Past 36 units the track is stopped and freed, and moving the emitter back near the camera
    // does not bring it back.
    Place(emitter, 36.5f, 0.0f, 0.0f);
    Frame();
    EXPECT_TRUE(sm->IsTrackFree(track));             // stopped and freed
    Place(emitter, 1.0f, 0.0f, 0.0f);
    Frame();
    EXPECT_TRUE(sm->IsTrackFree(track));             // and not back when the camera comes near
    // A new play beyond range is refused with -1, and so is one on a node in world 1, which no
    // viewport camera watches.
    Node_ZHdl beyond = MakeNode("Beyond", 0.0f, 0.0f, -37.0f, 0);
    EXPECT_EQ(sm->PlaySound(s, 15, beyond, Node_ZHdl()), -1);
    Node_ZHdl elsewhere = MakeNode("Elsewhere", 1.0f, 0.0f, 0.0f, 1);   // no camera in world 1
    EXPECT_EQ(sm->PlaySound(s, 15, elsewhere, Node_ZHdl()), -1);
}

TEST_F(SoundManagerTest, ASoundStraightAboveTheCameraIsCentred)
{
    Sound_ZHdl s = MakeSound("Above", 0, 5.0f, 14 * 2000);
    // Straight above the camera the pan is 0, which the mixer holds as its centre value 64.
    Node_ZHdl above = MakeNode("Above", 0.0f, 3.0f, 0.0f, 0);
    const s32 track = sm->PlaySound(s, 15, above, Node_ZHdl());
    ASSERT_GE(track, 1);
    Frame();
    EXPECT_EQ(sm->GetEmiter(track).m_fPan, 0.0f);
    EXPECT_EQ(MIXGetPan(Voice(track)), 64);
}

TEST_F(SoundManagerTest, ASoundOnANodeInNoWorldIsFlatForThatPlayOnly)
{
    Sound_ZHdl s = MakeSound("Lost", 0, 5.0f, 14 * 2000);
    // World -1 is no world: the play still gets a track even at 100 units, but it is flat, at full
    // mixer input 0.
    Node_ZHdl nowhere = MakeNode("Nowhere", 100.0f, 0.0f, 0.0f, -1);
    const s32 flat = sm->PlaySound(s, 15, nowhere, Node_ZHdl());
    ASSERT_GE(flat, 1);
    EXPECT_EQ(s->GetFlags() & SOUND_NO_RANGE, 0u);                      // the resource is unchanged
    EXPECT_EQ(sm->GetTrack(flat).m_nPlayFlags, 0u);                      // 15 became 0 for this play
    Frame();
    EXPECT_FALSE(sm->IsTrackFree(flat));
    EXPECT_EQ(MIXGetInput(Voice(flat)), 0);
    // A later play on a far node of the world is range-tested again.
    Node_ZHdl far = MakeNode("FarAway", 100.0f, 0.0f, 0.0f, 0);
    // The same distance in world 0 is out of range, so the flat play on the no-world node did not
    // change the sound resource.
    EXPECT_EQ(sm->PlaySound(s, 15, far, Node_ZHdl()), -1);
}

TEST_F(SoundManagerTest, RemoteSoundsArmTheirSpeakerAlarmUntilTheLatestEnd)
{
    // Timer ticks in one millisecond.
    const s64 ms = OS_TIMER_CLOCK / 1000;
    HostAlarmSetThread(false);                  // due alarms fire only in HostAlarmsRunDue
    Sound_ZHdl two = MakeSound("Two", SOUND_ON_REMOTE1, 2.0f);
    Sound_ZHdl one = MakeSound("One", SOUND_ON_REMOTE1, 1.0f);
    Sound_ZHdl three = MakeSound("Three", SOUND_ON_REMOTE1, 3.0f);
    // SOUND_ON_REMOTE1 uses speaker 0's alarm, and each speaker alarm carries its own index as
    // user data, as speaker 3's shows.
    const OSAlarm& alarm = RVLSoundManager_Z::GetSpeakerAlarm(0);
    EXPECT_EQ(OSGetAlarmUserData(&RVLSoundManager_Z::GetSpeakerAlarm(3)), reinterpret_cast<void*>(3));
    EXPECT_FALSE(HostAlarmIsSet(&alarm));
    const s64 t0 = OSGetTime();
    // A 2-second sound arms a one-shot alarm (period 0) due 2000 ms after t0, while the speaker's
    // recorded end time lies a further 1000 ms later.
    ASSERT_GE(sm->PlaySound(two, 0, Node_ZHdl(), Node_ZHdl()), 1);
    EXPECT_TRUE(HostAlarmIsSet(&alarm));
    EXPECT_EQ(alarm.fire, t0 + 2000 * ms);
    EXPECT_EQ(alarm.period, 0);
    EXPECT_EQ(RVLSoundManager_Z::GetSpeakerEndTime(0), t0 + 3000 * ms);
    ASSERT_GE(sm->PlaySound(one, 0, Node_ZHdl(), Node_ZHdl()), 1);
    EXPECT_EQ(alarm.fire, t0 + 2000 * ms);                              // ends earlier: not re-armed
    // The 3-second sound ends later, so the alarm is re-armed to t0 + 3000 ms and the end time
    // moves to t0 + 4000 ms.
    ASSERT_GE(sm->PlaySound(three, 0, Node_ZHdl(), Node_ZHdl()), 1);
    EXPECT_EQ(alarm.fire, t0 + 3000 * ms);
    EXPECT_EQ(RVLSoundManager_Z::GetSpeakerEndTime(0), t0 + 4000 * ms);
    // Not yet due: nothing fires; once its time has come it fires once.
    clock->Advance(2500ll * 1000 * 1000);
    // The first advance leaves the clock short of the alarm due at t0 + 3000 ms, so it stays set;
    // the second takes the clock just past it.
    HostAlarmsRunDue();
    EXPECT_TRUE(HostAlarmIsSet(&alarm));
    clock->Advance(501ll * 1000 * 1000);
    HostAlarmsRunDue();
    EXPECT_FALSE(HostAlarmIsSet(&alarm));
    // On firing, the speaker's end time is set to the current time.
    EXPECT_EQ(RVLSoundManager_Z::GetSpeakerEndTime(0), OSGetTime());
    // Shut cancels a set alarm.
    ASSERT_GE(sm->PlaySound(one, 0, Node_ZHdl(), Node_ZHdl()), 1);
    EXPECT_TRUE(HostAlarmIsSet(&alarm));
    sm->Shut();
    EXPECT_FALSE(HostAlarmIsSet(&alarm));
    // Init brings the manager back, because TearDown calls Shut on it again.
    ASSERT_EQ(sm->Init(), 1);
}

TEST_F(SoundManagerTest, TheLowestRemoteBitChoosesTheSpeaker)
{
    struct Case { u32 flags; s32 remote; bool tv; };
    // Flag bits 0x100, 0x200, 0x400 and 0x800 choose remotes 0 to 3, and the lowest one set wins:
    // 0x100 | 0x400 gives remote 0; no remote bit gives -1.
    const Case cases[] = {{0x100 | 0x400, 0, false}, {0x800, 3, false}, {0x200 | SOUND_ON_TV, 1, true}, {0, -1, true}};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Sound_ZHdl s = MakeSound(("Remote" + std::to_string(i++)).c_str(), c.flags, 1.0f);
        const s32 track = sm->PlaySound(s, 0, Node_ZHdl(), Node_ZHdl());
        ASSERT_GE(track, 1);
        EXPECT_EQ(sm->GetEmiter(track).m_nRemote, c.remote);
        AXPBRMTMIX rmt;
        AXGetVoiceRmtMix(Voice(track), &rmt);
        const u16 mains[4] = {rmt.vMain0, rmt.vMain1, rmt.vMain2, rmt.vMain3};
        // Only the chosen remote's main volume is at AX_VOLUME_ONE, and remote output is on only
        // when a remote was chosen.
        for (int r = 0; r < 4 && c.remote >= 0; ++r) EXPECT_EQ(mains[r], r == c.remote ? AX_VOLUME_ONE : 0) << r;
        EXPECT_EQ(AXGetVoiceRmtOn(Voice(track)), c.remote >= 0 ? 1 : 0);
        Frame();
        AXPBMIX mix;
        AXGetVoiceMix(Voice(track), &mix);
        // After the mixer settings are pushed, the TV mix is heard only for a sound with
        // SOUND_ON_TV or with no remote at all.
        MIXUpdateSettings();
        AXGetVoiceMix(Voice(track), &mix);
        EXPECT_EQ(mix.vL > 0, c.tv);
    }
}

TEST_F(SoundManagerTest, StopsFadeOrEndAtOnceAndFreeTheTrack)
{
    Sound_ZHdl s = MakeSound("Stop", 0, 5.0f, 14 * 2000);
    const s32 now = sm->PlaySound(s, 0, Node_ZHdl(), Node_ZHdl());
    Frame();
    // A negative fade stops at once: StopSound returns the track and frees it, and a second stop
    // finds the sound nowhere and returns -1.
    EXPECT_EQ(sm->StopSound(s, Node_ZHdl(), -1.0f), now);
    EXPECT_TRUE(sm->IsTrackFree(now));
    EXPECT_EQ(sm->StopSound(s, Node_ZHdl(), -1.0f), -1);                 // plays nowhere

    const s32 faded = sm->PlaySound(s, 0, Node_ZHdl(), Node_ZHdl());
    Frame();
    // A zero fade keeps the track until the next update.
    EXPECT_EQ(sm->StopSound(s, Node_ZHdl(), 0.0f), faded);
    EXPECT_FALSE(sm->IsTrackFree(faded));
    Frame();
    EXPECT_TRUE(sm->IsTrackFree(faded));                                 // fade 0: gone at the next update

    // A 1-second fade after 0.5 s leaves half the volume; after a further 0.6 s, 1.1 s in all, the
    // track is free.
    const s32 slow = sm->PlaySound(s, 0, Node_ZHdl(), Node_ZHdl());
    Frame();
    sm->SetMuteState(1);                                                 // one-shot sounds muted
    sm->StopSound(s, Node_ZHdl(), 1.0f);
    Frame(0.5f);
    EXPECT_EQ(MIXGetInput(Voice(slow)), RVLSoundManager_Z::VolumeToMixer(0.5f));   // heard while fading
    Frame(0.6f);
    EXPECT_TRUE(sm->IsTrackFree(slow));
}

TEST_F(SoundManagerTest, PauseStopsRunningVoicesAndResumeGoesOn)
{
    Sound_ZHdl s = MakeSound("Paused", 0, 5.0f, 14 * 2000);
    const s32 track = sm->PlaySound(s, 0, Node_ZHdl(), Node_ZHdl());
    Frame();
    // Pausing stops each running voice and sets the paused flag.
    sm->PauseSfx();
    EXPECT_EQ(sm->m_bSfxPaused, 1);
    EXPECT_EQ(AXGetVoiceState(Voice(track)), AX_PB_STATE_STOP);
    // An update while paused does not free the paused track.
    Frame();
    EXPECT_FALSE(sm->IsTrackFree(track));                                // paused tracks are kept
    sm->UnPauseSfx();
    EXPECT_EQ(AXGetVoiceState(Voice(track)), AX_PB_STATE_RUN);
    // Clean frees every track and stops its voice, whether or not it is still playing.
    sm->Clean();
    EXPECT_TRUE(sm->IsTrackFree(track));
    EXPECT_EQ(AXGetVoiceState(Voice(track)), AX_PB_STATE_STOP);
}

TEST_F(SoundManagerTest, AFadeOutScalesVolumesAndAnEarlyNewFadeCompletesIt)
{
    sm->SetSfxVol(0.8f);
    sm->SetMusicVol(0.6f);
    AXSetAuxAReturnVolume(1000);
    // Halfway through the fade-out, 0.5 s in, the effects volume is 0.8 × 0.5 = 0.4 and the aux A
    // return is 1000 × 0.75 = 750.
    sm->StartFade(1, 1.0f, 2.0f);
    sm->Update(0.5f);
    EXPECT_FLOAT_EQ(sm->GetSfxVol(), 0.4f);
    EXPECT_EQ(AXGetAuxAReturnVolume(), 750);
    // A new fade started early first completes the running fade-out, bringing both values to 0.
    sm->StartFade(0, 1.0f, 1.0f);                                        // completes the fade-out first
    EXPECT_FLOAT_EQ(sm->GetSfxVol(), 0.0f);
    EXPECT_EQ(AXGetAuxAReturnVolume(), 0);
    // When the fade-in ends, the volumes from before the fade-out are back: 0.8, 0.6 and 1000.
    sm->Update(1.0f);
    EXPECT_FLOAT_EQ(sm->GetSfxVol(), 0.8f);
    EXPECT_FLOAT_EQ(sm->GetMusicVol(), 0.6f);
    EXPECT_EQ(AXGetAuxAReturnVolume(), 1000);
}

TEST_F(SoundManagerTest, SoundsBuiltInCodeFillTheirVoiceBlock)
{
    Sound_ZHdl h(gData.m_pClassManager->NewObject(Name_Z("Sound"), Name_Z("Coded")));
    sounds.push_back(h);
    unsigned short coefs[16];
    for (int i = 0; i < 16; ++i) coefs[i] = u16(i * 100);
    // Builds a looped 32 kHz sound of 1400 samples from its 800 bytes of data and 16 coefficients,
    // 0, 100, ..., 1500.
    h->InitSound(800, 32000, SOUND_LOOPED, 1400, coefs);
    SoundRVL_Z* s = static_cast<SoundRVL_Z*>((Sound_Z*)h);
    ASSERT_NE(s->GetVoiceBlock(), nullptr);
    // The resampling ratio is 0x0000:0xAAAA, 43690/65536 ≈ 2/3, which is 32 kHz against a 48 kHz
    // mix.
    EXPECT_EQ(s->GetVoiceBlock()->src.ratioHi, 0);
    EXPECT_EQ(s->GetVoiceBlock()->src.ratioLo, 43690);
    // The coefficients fill the block as pairs, so a[3][1] is coefs[7], 700.
    EXPECT_EQ(s->GetVoiceBlock()->adpcm.a[3][1], 700);
    EXPECT_FLOAT_EQ(s->GetLength(), 1400.0f / 32000.0f);
    EXPECT_NE(s->GetAuxAddress(), Sound_Z::NO_AUX);
    const u32 p = s->GetPhysical();
    const SoundVoiceBlock_Z& b = *s->GetVoiceBlock();
    // Voice addresses count nibbles, twice the physical byte address: the voice starts two nibbles
    // in and ends at the last nibble of the 800 bytes.
    EXPECT_EQ((u32(b.addr.currentAddressHi) << 16) | b.addr.currentAddressLo, 2 * p + 2);
    EXPECT_EQ((u32(b.addr.endAddressHi) << 16) | b.addr.endAddressLo, 2 * (p + 800) - 1);
}

TEST_F(SoundManagerTest, TrackPositionsFollowAgeUpToTheLengthAndNoLengthGivesMinusOne)
{
    Sound_ZHdl timed = MakeSound("Timed", 0, 0.5f, 14 * 2000);
    Sound_ZHdl unknown = MakeSound("Unknown", 0, -1.0f, 14 * 2000);
    const s32 a = sm->PlaySound(timed, 0, Node_ZHdl(), Node_ZHdl());
    const s32 b = sm->PlaySound(unknown, 0, Node_ZHdl(), Node_ZHdl());
    // The ages add up: 0.25 + 0.125 = 0.375 s, still under the 0.5 s length.
    Frame(0.25f);
    Frame(0.125f);
    EXPECT_FLOAT_EQ(sm->GetTrackPosition(a, 1), 0.375f);
    // After another second the position is held at the length, 0.5.
    Frame(1.0f);
    EXPECT_FLOAT_EQ(sm->GetTrackPosition(a, 1), 0.5f);
    // A sound of unknown length gives -1, and so does track 0, which never plays.
    EXPECT_EQ(sm->GetTrackPosition(b, 1), -1.0f);
    EXPECT_EQ(sm->GetTrackPosition(0, 1), -1.0f);
}

TEST_F(SoundManagerTest, AgentsLookUpTheirSoundClassThroughTheManager)
{
    ASSERT_NE(Agent_Z::soundClassLookup, nullptr);
    long id = 5;
    // Before the manager has the class, the lookup fails and sets the id to -1.
    EXPECT_FALSE(Agent_Z::soundClassLookup(Name_Z("Dog"), Name_Z("DogLod"), id));
    EXPECT_EQ(id, -1);
    long made = -1;
    // The last argument 1 makes the manager create the class; the agents' lookup then finds the
    // same id.
    sm->GetClassID(Name_Z("Dog"), Name_Z("DogLod"), made, 1);
    EXPECT_TRUE(Agent_Z::soundClassLookup(Name_Z("Dog"), Name_Z("DogLod"), id));
    EXPECT_EQ(id, made);
}

TEST_F(SoundManagerTest, SoundsOfOneNameShareTheirBlockOnlyWhileItHoldsThem)
{
    AramManager_Z& aram = *gData.m_pAramManager;
    auto aux = [](const Sound_ZHdl& s) { return ((Sound_Z*)s)->GetAuxAddress(); };
    // 8000 samples make 572 frames of 8 bytes, 4,576 bytes; 8750 samples make 625 frames, 5,000
    // bytes.
    Sound_ZHdl first = MakeSound("Twice", 0, 1.0f, 8000);     // 4,576 bytes of samples
    Sound_ZHdl larger = MakeSound("Twice", 0, 1.0f, 8750);    // 5,000 bytes
    ASSERT_EQ(first->GetDataSize(), 4576u);
    ASSERT_EQ(larger->GetDataSize(), 5000u);
    // Same name, but the larger data does not fit the first block, so it gets its own.
    EXPECT_NE(aux(larger), aux(first));
    EXPECT_TRUE(aram.GetExpHeap()->CheckHeap());
    // Data that fits the first block of its name reuses it, and the block then counts two users.
    Sound_ZHdl same = MakeSound("Twice", 0, 1.0f, 8000);      // fits the first block: shares it
    EXPECT_EQ(aux(same), aux(first));
    EXPECT_EQ(aram.GetNbUsers(aux(first)), 2u);

    // The first sound goes; the one sharing its block still has it, mapped and sounding.
    const unsigned long shared = aux(first);
    // Both the fixture's handle and the local one go, so the first sound is deleted and its block
    // drops to one user.
    sounds.clear();
    first = Sound_ZHdl();   // its last handle: deleted
    ASSERT_TRUE(same.IsValid());
    EXPECT_EQ(aram.GetNbUsers(shared), 1u);
    for (const Sound_ZHdl& s : {same, larger}) {
        // PlaySound and StopSound take a non-const handle, hence the const_cast; each sound must
        // still sound from its block.
        const s32 track = sm->PlaySound(const_cast<Sound_ZHdl&>(s), 0, Node_ZHdl(), Node_ZHdl());
        ASSERT_GE(track, 1);
        Frame();
        std::vector<s16> out;
        ASSERT_TRUE(HostAudioRender(4, out));
        int loud = 0;
        for (s16 v : out) loud += std::abs(v) > 1000;
        EXPECT_GT(loud, 50);
        sm->StopSound(const_cast<Sound_ZHdl&>(s), Node_ZHdl(), -1.0f);
    }
    // The heap must still be consistent after a block was shared, released by one user and played
    // from.
    EXPECT_TRUE(aram.GetExpHeap()->CheckHeap());
}

TEST_F(SoundManagerTest, APanBeyondEitherSideIsHeldThere)
{
    // A camera rolled a quarter turn: its X axis points up, so a sound just above or below it,
    // nearly straight over it, gives a pan far beyond -1..1.
    camera->SetRotation(Quat(1.5707964f, Vec3f{0.0f, 0.0f, 1.0f}));
    // The world matrix is updated so the roll is seen by the pan computed at the next update.
    camera->UpdateRootTM();
    Sound_ZHdl s = MakeSound("Rolled", 0, 5.0f, 14 * 2000);
    struct Case { const char* name; f32 y; int mixerPan; };
    const Case cases[] = {{"above", 3.0f, 127}, {"below", -3.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The emitter is placed 0.01 in front of the camera, so it is nearly straight above or
        // below it.
        Node_ZHdl emitter = MakeNode(c.name, 0.0f, c.y, 0.01f, 0);
        const s32 track = sm->PlaySound(s, 15, emitter, Node_ZHdl());
        ASSERT_GE(track, 1);
        Frame();
        // The raw pan is far past ±1, yet the mixer pan is held at 127 or 0.
        EXPECT_GT(std::fabs(sm->GetEmiter(track).m_fPan), 100.0f);
        EXPECT_EQ(MIXGetPan(Voice(track)), c.mixerPan);
        sm->StopSound(s, emitter, -1.0f);
    }
    // PanToMixer maps -1..1 onto 0..127 with 64 at the centre, 0.5 giving 96; NaN gives the centre
    // and -infinity the left end.
    for (const auto& [pan, value] : {std::pair{-1.0f, 0}, std::pair{0.0f, 64}, std::pair{0.5f, 96}, std::pair{1.0f, 127},
                                     std::pair{std::nanf(""), 64}, std::pair{-INFINITY, 0}}) {
        SCOPED_TRACE(pan);
        EXPECT_EQ(RVLSoundManager_Z::PanToMixer(pan), value);
    }
}

TEST_F(SoundManagerTest, TheMemoryAndSoundCommandsPrintWhatARunHolds)
{
    CaptureConsole& console = env->console;
    // Each command is registered with the help text "No Comment", which a failing command prints
    // back.
    const struct { const char* name; ConsoleCommand_Z handler; } commands[] = {
        {"PrintMemStatus", CmdPrintMemStatus}, {"PrintMemBlocs", CmdPrintMemBlocs}, {"InfoBloc", CmdInfoBloc},
        {"PrintSoundStats", CmdPrintSoundStats}, {"NbHandle", CmdNbHandle}};
    for (const auto& c : commands) console.AddCommand(c.name, c.handler, "No Comment");
    // Clears the console before each command, so the text returned holds only that command's
    // output.
    auto run = [&](const std::string& line) {
        console.Clear();
        EXPECT_TRUE(console.InterpCommand(line.c_str()));
        return console.Text();
    };
    auto has = [](const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; };

    Sound_ZHdl s = MakeSound("Watched", 0, 1.0f, 8000);   // 4,576 bytes of samples
    const unsigned long aux = s->GetAuxAddress();
    const s32 track = sm->PlaySound(s, 0, Node_ZHdl(), Node_ZHdl());
    ASSERT_GE(track, 1);
    Frame();

    // Each heap's use; the auxiliary one holds the audio memory, the reserved block and the sound.
    std::string out = run("PrintMemStatus");
    EXPECT_TRUE(has(out, "PrintMemStatus : MEM2 ")) << out;
    EXPECT_TRUE(has(out, "PrintMemStatus : MEM1 ")) << out;
    const MemStatus_Z aram = GetMemStatus(*gData.m_pAramManager->GetExpHeap());
    // The auxiliary heap's line is built from its own status, so the byte counts follow the heap
    // and only the block counts are fixed.
    EXPECT_EQ(aram.usedBlocks, 3u);
    EXPECT_TRUE(has(out, "PrintMemStatus : ARAM " + std::to_string(aram.usedBytes) + " bytes used in 3 blocks, " +
                             std::to_string(aram.freeBytes) + " free in 1 blocks, largest free " +
                             std::to_string(aram.largestFree) + "\n")) << out;

    // Blocks by size class (the reserved 256 bytes grow by the gap that aligns the block after them).
    out = run("PrintMemBlocs");
    // One used block in each of the 1K, 16K and 256K classes, and the free space is a single block
    // in the largest class.
    EXPECT_TRUE(has(out, "PrintMemBlocs : ARAM used 1K:1 16K:1 256K:1\n")) << out;
    EXPECT_TRUE(has(out, "PrintMemBlocs : ARAM free more:1\n")) << out;

    // The auxiliary blocks by name, and the block of one address.
    char line[160];
    // The sound's block is listed by its address, size, name id and user count; 5242880 bytes is
    // the whole auxiliary heap, 5 MiB.
    snprintf(line, sizeof(line), "InfoBloc : ARAM block 0x%lx, 4576 bytes, name 0x%08X, 1 users\n", aux,
             (unsigned)Name_Z("Watched").m_ID);
    out = run("InfoBloc");
    EXPECT_TRUE(has(out, line)) << out;
    EXPECT_TRUE(has(out, "InfoBloc : ARAM 1 blocks, 4576 bytes of 5242880\n")) << out;
    // An address 100 bytes inside the block is reported as lying in the block that starts at the
    // sound's address.
    snprintf(line, sizeof(line), "InfoBloc 0x%lx", aux + 100);
    out = run(line);
    snprintf(line, sizeof(line), "lies in a block of ARAM at %p, 4576 bytes aligned to 32\n", (void*)aux);
    EXPECT_TRUE(has(out, line)) << out;
    // A word that is no address is refused, and the command's help text is printed.
    out = run("InfoBloc nowhere");
    EXPECT_TRUE(has(out, "InfoBloc : nowhere is no address")) << out;
    EXPECT_TRUE(has(out, "\tNo Comment")) << out;

    // Tracks and voices.
    out = run("PrintSoundStats");
    EXPECT_TRUE(has(out, "PrintSoundStats : 1 of 31 tracks in use, 1 voices running, effects volume 1.00")) << out;
    snprintf(line, sizeof(line), "PrintSoundStats : track %d sound 0x%08X age ", track, (unsigned)Name_Z("Watched").m_ID);
    EXPECT_TRUE(has(out, line)) << out;
    EXPECT_TRUE(has(out, "voice running\n")) << out;

    // Handles in use.
    ClassManager_Z& cm = *gData.m_pClassManager;
    out = run("NbHandle");
    // Handles in use are the table size minus the free ones.
    EXPECT_TRUE(has(out, "NbHandle : " + std::to_string(cm.GetTableSize() - cm.GetFreeCount()) + " handles in use of " +
                             std::to_string(cm.GetTableSize()) + ", " + std::to_string(cm.GetNbLiveObjects()) +
                             " objects\n")) << out;

    // Once the sound is stopped and gone, the run shows it.
    sm->StopSound(s, Node_ZHdl(), -1.0f);
    // With the sound stopped and every handle gone, its block is freed, leaving two used blocks
    // and no tracks.
    sounds.clear();
    s = Sound_ZHdl();
    out = run("PrintMemStatus");
    EXPECT_TRUE(has(out, "bytes used in 2 blocks")) << out;
    out = run("PrintSoundStats");
    EXPECT_TRUE(has(out, "PrintSoundStats : 0 of 31 tracks in use, 0 voices running")) << out;
    out = run("InfoBloc");
    EXPECT_TRUE(has(out, "InfoBloc : ARAM 0 blocks, 0 bytes of 5242880\n")) << out;
}

namespace {

// Records the music the console commands ask for.
class MusicSpy : public SoundManager_Z {
public:
    // Records the path and flags it is asked to play, and returns -1 as no track.
    s32 PlayStreamSound(const char* path, unsigned long flags, const Node_ZHdl&, Node_ZHdl) override
    {
        calls.push_back("play " + std::string(path) + " " + std::to_string(flags));
        return -1;
    }
    // Records the path it is asked to stop.
    void StopStreamSound(const char* path) override { calls.push_back("stop " + std::string(path)); }
    std::vector<std::string> calls;
};

} // namespace

TEST(SoundManagerCommands, MusicCommandsTakeTheNameAfterTheCommandWord)
{
    TestEngine<> env;
    // The spy replaces the sound manager only for this test and is removed from gData before it is
    // deleted.
    MusicSpy* spy = new MusicSpy;
    gData.m_pSoundManager = spy;
    struct Case { const char* line; const char* call; bool help; };
    // The name after the command word is upper-cased and given a .WAV extension and, for play,
    // flags 2; PMU is another spelling of PlayMUsic.
    const Case cases[] = {
        {"PlayMUsic Theme", "play THEME.WAV 2", false},
        {"PMU hub_day", "play HUB_DAY.WAV 2", false},
        {"StopMUsic Theme", "stop THEME.WAV", false},
        {"PlayMUsic", nullptr, true},
        {"StopMUsic", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        spy->calls.clear();
        env.console.Clear();
        // The command succeeds even without a name; it then calls nothing and prints its help line
        // instead.
        EXPECT_TRUE(env.console.InterpCommand(c.line));
        if (c.call) {
            EXPECT_EQ(spy->calls, std::vector<std::string>{c.call});
        } else {
            EXPECT_TRUE(spy->calls.empty());
        }
        EXPECT_EQ(env.Said("\t MusicName"), c.help) << env.console.Text();
    }
    gData.m_pSoundManager = nullptr;
    delete spy;
}
