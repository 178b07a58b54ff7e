// The remotes read through the host's scripted input: pointer, buttons, statuses, channels,
// extensions and the speaker's state machine with its feed.
#include "Services/RVLInput_Z.h"
#include "Services/HomeButtonManager_Z.h"
#include "Support/TestConsoles.h"
#include "Host.h"
#include "Os.h"
#include "Pad.h"
#include "Sc.h"
#include <gtest/gtest.h>
#include <atomic>
#include <string>

namespace {

// A remote output the test fills instead of the mixer.
std::atomic<s32> gRemoteLeft{0};
// FakeLeft, FakeGet and FakeAdvance are handed together to SetRemoteOutput. gRemoteLeft counts the
// samples still to give, and each test sets it to choose when the sound runs dry. It is atomic
// because the feed may run on the alarm thread while the test thread writes it.
s32 FakeLeft() { return gRemoteLeft.load(); }
s32 FakeGet(s32, s16* buffer, s32 count)
{
    // Copies min(left, count) samples of a ramp (0, 512, 1024, ...) without using them up, since
    // FakeAdvance does that. With 10 left and 64 asked, 10 samples are written and 10 is returned;
    // a negative minimum comes back as 0.
    const s32 n = gRemoteLeft.load() < count ? gRemoteLeft.load() : count;
    for (s32 i = 0; i < n; ++i) buffer[i] = (s16)(i * 512);
    return n < 0 ? 0 : n;
}
s32 FakeAdvance(s32 count)
{
    // The count is loaded once, so the comparison and the subtraction see the same value. Asked
    // for no more than is left, it returns what was asked and leaves the rest. Asked for more, it
    // returns all that was left and leaves 0.
    const s32 left = gRemoteLeft.load();
    const s32 n = left < count ? left : count;
    gRemoteLeft = left - n;
    return n;
}

// Each test gets a new RVLInput_Z on the virtual clock, set as gData.m_pInput before Init, with
// HostAlarmSetThread(false). Only the alarm-thread test turns that on for its own run. The
// captured console holds what the input says.
class RVLInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostResetForTests();
        HostConfig().virtualClock = true;
        HostAlarmSetThread(false);
        // The remote output count is global, so samples left over from an earlier test are cleared
        // here.
        gRemoteLeft = 0;
        input = new RVLInput_Z;
        gData.m_pInput = input;
        input->Init();
    }
    void TearDown() override
    {
        // The global pointer is cleared before the object is deleted, so nothing reached through
        // gData sees a freed input. The aspect ratio goes back to 4:3 because the pointer test
        // changes it.
        gData.m_pInput = nullptr;
        delete input;
        SCHostSetAspectRatio(SC_ASPECT_RATIO_4x3);
        HostResetForTests();
    }
    // Parses a host input script, where each line is a frame, a channel, an event and its
    // arguments, and installs it for the pad reads. A parse failure ends only this helper, with
    // the parser's message.
    void Script(const std::string& text)
    {
        HostInputScript_Z script;
        std::string error;
        ASSERT_TRUE(HostInputParse(text.data(), text.size(), script, error)) << error;
        HostPadSetScript(script);
    }
    // Devices take table indices in the order they are added, so Add(0) then Add(2) gives Dev(1)
    // on channel 2.
    void Add(int channel) { ASSERT_TRUE(console.InterpCommand(("AddInputDevice " + std::to_string(channel)).c_str())); }
    // One frame of the main loop as far as the remotes see it.
    void Frame()
    {
        // UpdateInput reads the remotes for the current host frame and HostEndFrame moves on. The
        // first call reads the script's frame 1, the next call frame 2, and so on.
        input->UpdateInput(1.0f / 60.0f);
        HostEndFrame();
    }
    // A playing speaker on channel 0: states 2, 3, then 8.
    void StartSpeaker()
    {
        // Precondition: channel 0 has a connected remote that has been read at least once.
        // PlaySound changes the state at once, and each later frame moves it one step.
        input->PlaySound(0);
        ASSERT_EQ(input->GetSpeakerState(0), SPEAKER_STARTING);
        Frame();
        ASSERT_EQ(input->GetSpeakerState(0), SPEAKER_ON);
        Frame();
        ASSERT_EQ(input->GetSpeakerState(0), SPEAKER_PLAYING);
    }
    // GetDevice is dereferenced unchecked, so i must be the index of an added device.
    InputDevice& Dev(int i) { return *input->GetDevice(i); }

    ConsoleScope<CaptureConsole> scope;
    CaptureConsole& console = scope.console;
    RVLInput_Z* input = nullptr;
};

// Pointer positions run from -1 to 1 on each axis and map linearly onto 640 by 480, so x 0.5 gives
// 320 + 160 = 480. At 16:9 the x range reaches 107 pixels past each edge, which is 320·4/3 − 320 ≈
// 106.7 rounded.
TEST_F(RVLInputTest, PointerMapsToPixelsWidenedAt16To9)
{
    struct Case { const char* name; u8 aspect; const char* pos; s16 x, y; };
    const Case kCases[] = {
        {"4:3 left top", SC_ASPECT_RATIO_4x3, "-1 -1", 0, 0},
        {"4:3 right bottom", SC_ASPECT_RATIO_4x3, "1 1", 640, 480},
        {"4:3 centre", SC_ASPECT_RATIO_4x3, "0 0", 320, 240},
        {"16:9 left", SC_ASPECT_RATIO_16x9, "-1 0", -107, 240},
        {"16:9 right", SC_ASPECT_RATIO_16x9, "1 0", 640 + 107, 240},
    };
    Add(0);
    // The host frame count runs on across cases, so each script puts its pointer sample on the
    // frame that the next Frame() reads.
    u32 frame = 1;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SCHostSetAspectRatio(c.aspect);
        Script("1 0 connect\n" + std::to_string(frame) + " 0 pointer " + c.pos + "\n");
        Frame();
        ++frame;
        EXPECT_EQ(input->GetDeviceStatus(0), INPUT_STATUS_OK);
        EXPECT_EQ(Dev(0).m_nPointerX, c.x);
        EXPECT_EQ(Dev(0).m_nPointerY, c.y);
    }
}

// The console hears of a remote's connection once per change: a busy frame is no change.
TEST_F(RVLInputTest, ConnectionChangesAreSaidOnceEach)
{
    Add(0);
    Frame();    // no remote yet: nothing to say
    EXPECT_EQ(console.Text().find("RVLInput_Z : remote"), std::string::npos);
    // Frame 4 is busy and frame 5 clears it, and neither is a change of connection. Only the
    // connect, disconnect and reconnect at frames 2, 6 and 8 are said.
    Script("2 0 connect\n4 0 probe -2\n5 0 probe 0\n6 0 disconnect\n8 0 connect\n");
    for (int i = 0; i < 8; ++i) Frame();
    const std::string text = console.Text();
    std::vector<std::string> said;
    // 22 is the length of the prefix "RVLInput_Z : remote 0 ", so each entry holds the rest of
    // that line up to its line feed.
    for (size_t at = text.find("RVLInput_Z : remote 0 "); at != std::string::npos;
         at = text.find("RVLInput_Z : remote 0 ", at + 1))
        said.push_back(text.substr(at + 22, text.find('\n', at) - at - 22));
    EXPECT_EQ(said, (std::vector<std::string>{"connected", "not connected", "connected"}));
}

TEST_F(RVLInputTest, BusyKeepsThePointerAndAMissingRemoteClearsIt)
{
    Add(0);
    // Frame 1 puts the pointer at 0.5, 0.5, which is 320 + 160 by 240 + 120. Frame 2 moves it to
    // -0.5 but is busy. Frame 3 leaves no remote.
    Script("1 0 connect\n1 0 pointer 0.5 0.5\n2 0 pointer -0.5 -0.5\n2 0 probe -2\n3 0 probe 0\n3 0 disconnect\n");
    Frame();
    EXPECT_EQ(Dev(0).m_nPointerX, 480);
    EXPECT_EQ(Dev(0).m_nPointerY, 360);
    EXPECT_NE(input->GetKPadStatus(0), nullptr);
    Frame();   // busy: the read fails, the pointer stays and the newest sample is the last good one
    EXPECT_EQ(Dev(0).m_nPointerX, 480);
    EXPECT_EQ(Dev(0).m_nPointerY, 360);
    EXPECT_FLOAT_EQ(input->GetKPadStatus(0)[0].pos.x, 0.5f);
    // While a remote is busy the host takes no new connections; once no remote is left it takes
    // them again.
    EXPECT_FALSE(HostPadAcceptsConnections());
    Frame();   // no remote
    EXPECT_EQ(Dev(0).m_nPointerX, 0);
    EXPECT_EQ(Dev(0).m_nPointerY, 0);
    EXPECT_EQ(input->GetDeviceStatus(0), INPUT_STATUS_NO_REMOTE);
    EXPECT_EQ(input->GetKPadStatus(0), nullptr);
    EXPECT_TRUE(HostPadAcceptsConnections());
}

TEST_F(RVLInputTest, DataErrorsGiveStatus32)
{
    Add(0);
    // Each of the three driver data errors is tried in turn. Every one gives INPUT_STATUS_ERROR
    // and leaves the pointer at 0.
    for (int err : {WPAD_ERR_TRANSFER, WPAD_ERR_INVALID, WPAD_ERR_CORRUPTED}) {
        SCOPED_TRACE(err);
        Script("1 0 connect\n1 0 probe " + std::to_string(err) + "\n");
        Frame();
        EXPECT_EQ(input->GetDeviceStatus(0), INPUT_STATUS_ERROR);
        EXPECT_EQ(Dev(0).m_nPointerX, 0);
    }
}

TEST_F(RVLInputTest, ButtonsMapToTheirIndicesAndOppositeDirectionsExclude)
{
    struct Case { const char* name; u32 word; std::vector<u8> set; };
    // When two opposite directions are both held, only one is reported: up over down and left over
    // right. A pair that is not opposite, such as down and right, is reported whole.
    const Case kCases[] = {
        {"A and B", WPAD_BUTTON_A | WPAD_BUTTON_B, {INPUT_BUTTON_A, INPUT_BUTTON_B}},
        {"up and down", WPAD_BUTTON_UP | WPAD_BUTTON_DOWN, {INPUT_BUTTON_UP}},
        {"left and right", WPAD_BUTTON_LEFT | WPAD_BUTTON_RIGHT, {INPUT_BUTTON_LEFT}},
        {"down and right", WPAD_BUTTON_DOWN | WPAD_BUTTON_RIGHT, {INPUT_BUTTON_DOWN, INPUT_BUTTON_RIGHT}},
        {"plus minus 1 2", WPAD_BUTTON_PLUS | WPAD_BUTTON_MINUS | WPAD_BUTTON_1 | WPAD_BUTTON_2,
         {INPUT_BUTTON_PLUS, INPUT_BUTTON_MINUS, INPUT_BUTTON_1, INPUT_BUTTON_2}},
    };
    Add(0);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Script("1 0 connect\n1 0 buttons " + std::to_string(c.word) + "\n");
        Frame();
        // Every index is checked, so a button set where none was pressed fails as surely as a
        // missing one. A pressed flag reads 0xFF, and IsButtonPressed answers 1.
        for (u8 i = 0; i < INPUT_NB_BUTTONS; ++i) {
            const bool want = std::find(c.set.begin(), c.set.end(), i) != c.set.end();
            EXPECT_EQ(Dev(0).m_Flags[i], want ? 0xFF : 0) << "index " << int(i);
            EXPECT_EQ(input->IsButtonPressed(i), want ? 1 : 0) << "index " << int(i);
        }
        // None of these button words raises the HOME menu request.
        EXPECT_FALSE(input->IsHomeButtonMenuCall());
    }
}

TEST_F(RVLInputTest, HomeRaisesTheRequestUnlessTheMenuOrItsForbiddenIconIsUp)
{
    struct Case { const char* name; s32 menuState, iconState; bool request; };
    // The scripted word raises the request only when neither the manager's menu state nor its icon
    // state is set.
    const Case kCases[] = {
        {"nothing up", 0, 0, true},
        {"menu open", 1, 0, false},
        {"forbidden icon shown", 0, 1, false},
    };
    HomeButtonManager_Z home;
    gData.m_pHomeButtonManager = &home;
    Add(0);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        home.m_nMenuState = c.menuState;
        home.m_nIconState = c.iconState;
        // A raised request stays raised until it is cleared, so each case starts from a cleared
        // one.
        input->ClearHomeButtonMenuCall();
        Script("1 0 connect\n1 0 buttons 0x8000\n");
        Frame();
        EXPECT_EQ(input->IsHomeButtonMenuCall() != 0, c.request);
    }
    // Deactivate puts the icon state back to 0.
    home.Deactivate();
    EXPECT_EQ(home.m_nIconState, 0);
    gData.m_pHomeButtonManager = nullptr;
}

TEST_F(RVLInputTest, StatusAndPointerIdsOutsideTheTableAnswerMinusOne)
{
    Add(0);
    Add(1);
    // Two devices are added, so any index outside 0 and 1, negative ones included, answers -1.
    EXPECT_EQ(input->GetDeviceStatus(4), -1);
    EXPECT_EQ(input->GetDeviceStatus(2), -1);
    EXPECT_EQ(input->GetDeviceStatus(-1), -1);
    EXPECT_EQ(input->GetDeviceStatus(1), INPUT_STATUS_NO_REMOTE);
    // GetPointerInputId answers the index of an added device and -1 for an index beyond the table.
    EXPECT_EQ(input->GetPointerInputId(1), 1);
    EXPECT_EQ(input->GetPointerInputId(3), -1);
}

TEST_F(RVLInputTest, AddInputDeviceTakesAChannel)
{
    // Without an argument the device takes channel 0, and only the first device added starts
    // active. Channel 7 is refused with a message and adds nothing; that command's answer is left
    // unchecked.
    ASSERT_TRUE(console.InterpCommand("AddInputDevice"));
    ASSERT_TRUE(console.InterpCommand("AddInputDevice 2"));
    console.InterpCommand("AddInputDevice 7");
    ASSERT_EQ(input->GetNbDevice(), 2);
    EXPECT_EQ(Dev(0).m_nChannel, 0);
    EXPECT_EQ(Dev(0).m_bActive, 1);
    EXPECT_EQ(Dev(1).m_nChannel, 2);
    EXPECT_EQ(Dev(1).m_bActive, 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Dev(i).m_pAttached, &Dev(i));   // still itself after the table grew
        EXPECT_EQ(Dev(i).m_nType, INPUT_DEVICE_REMOTE);
        EXPECT_EQ(Dev(i).m_nStatus, INPUT_STATUS_NO_REMOTE);
    }
    EXPECT_NE(console.Text().find("AddInputDevice : no remote channel 7"), std::string::npos);
}

TEST_F(RVLInputTest, ARemoteOnAChannelNobodyReadsIsDisconnected)
{
    Add(0);
    // Channel 2 has no device record, so the frame's read disconnects it while channel 0 keeps its
    // remote. The probe result for the unread channel is -1.
    Script("1 0 connect\n1 2 connect\n");
    Frame();
    EXPECT_TRUE(HostPadIsConnected(0));
    EXPECT_FALSE(HostPadIsConnected(2));
    EXPECT_EQ(input->GetProbeResult(2), -1);
}

TEST_F(RVLInputTest, EnableReadsAChannelAndDisableDropsIt)
{
    Add(0);
    Add(2);
    // Channel 2 connects again at frame 2 because frame 1 dropped it. After EnableJoystick the
    // status reads ENABLED until the next read turns it OK and picks up the centred pointer (x
    // 320).
    Script("1 0 connect\n1 2 connect\n2 2 connect\n2 2 pointer 0 0\n");
    Frame();   // channel 2 is nobody's yet: dropped
    EXPECT_FALSE(HostPadIsConnected(2));
    input->EnableJoystick(1);
    EXPECT_EQ(input->GetDeviceStatus(1), INPUT_STATUS_ENABLED);
    Frame();
    EXPECT_EQ(input->GetDeviceStatus(1), INPUT_STATUS_OK);
    EXPECT_EQ(Dev(1).m_nPointerX, 320);
    EXPECT_TRUE(HostPadIsConnected(2));
    input->DisableJoystick(1);
    EXPECT_EQ(input->GetDeviceStatus(1), INPUT_STATUS_NO_REMOTE);
    EXPECT_EQ(Dev(1).m_bActive, 0);
    EXPECT_FALSE(HostPadIsConnected(2));
}

TEST_F(RVLInputTest, ExtensionsSetStatusFourOnlyOnActiveRecords)
{
    Add(0);
    Add(1);   // not active: only channel 0 is read from the start
    // Frame 2 brings extension 1 on channels 1 and 0, together with buttons and a centred pointer
    // for channel 0. Frame 4 brings extension 253, and the status is OK again one frame later.
    Script("1 0 connect\n1 1 connect\n2 1 extension 1\n2 0 extension 1\n2 0 buttons 0x0800\n"
           "2 0 pointer 0 0\n4 0 extension 253\n");
    Frame();
    Frame();   // both callbacks come: channel 1 has no active record
    EXPECT_EQ(input->GetDeviceStatus(1), INPUT_STATUS_NO_REMOTE);
    EXPECT_EQ(input->GetDeviceStatus(0), INPUT_STATUS_EXTENSION);
    Frame();   // plugged: buttons still reported, the pointer not
    EXPECT_EQ(input->GetDeviceStatus(0), INPUT_STATUS_EXTENSION);
    EXPECT_EQ(Dev(0).m_Flags[INPUT_BUTTON_A], 0xFF);
    EXPECT_EQ(Dev(0).m_nPointerX, 0);
    Frame();   // pulled out
    Frame();
    EXPECT_EQ(input->GetDeviceStatus(0), INPUT_STATUS_OK);
    EXPECT_EQ(Dev(0).m_nPointerX, 320);
    // A direct call with WPAD_DEV_UNKNOWN on a record that has no extension leaves its status OK.
    input->ExtensionConnection(0, WPAD_DEV_UNKNOWN);
    EXPECT_EQ(input->GetDeviceStatus(0), INPUT_STATUS_OK);
}

TEST_F(RVLInputTest, InitWaitsForTheDriverOnlySoLong)
{
    // HostPadSetNotReadyCalls sets how many driver checks report not ready. With 3, Init waits
    // them out. With ~0u, Init stops waiting, leaves the driver not ready and says so. Init runs
    // here a second time on the object SetUp already set up.
    HostPadSetNotReadyCalls(3);
    input->Init();
    EXPECT_TRUE(input->IsDriverReady());
    EXPECT_EQ(console.Text().find("did not set up"), std::string::npos);
    HostPadSetNotReadyCalls(~0u);
    input->Init();
    EXPECT_FALSE(input->IsDriverReady());
    EXPECT_NE(console.Text().find("RVLInput_Z : the remote driver did not set up"), std::string::npos);
}

TEST_F(RVLInputTest, ShutSwitchesMotorsOffAndDisablesRecords)
{
    Add(0);
    Script("1 0 connect\n");
    Frame();
    // Shut stops the motors of all four channels, not only channel 0, and drops channel 0's
    // remote.
    input->Shut();
    for (s32 ch = 0; ch < 4; ++ch) EXPECT_EQ(HostPadMotor(ch), WPAD_MOTOR_STOP);
    EXPECT_EQ(input->GetDeviceStatus(0), INPUT_STATUS_NO_REMOTE);
    EXPECT_FALSE(HostPadIsConnected(0));
}

TEST_F(RVLInputTest, SpeakerStartsPlaysAndStopsWhenTheMixerRunsDry)
{
    // With this output the feed takes its samples from gRemoteLeft instead of the mixer.
    input->SetRemoteOutput({FakeLeft, FakeGet, FakeAdvance});
    Add(0);
    Script("1 0 connect\n");
    Frame();
    StartSpeaker();
    EXPECT_TRUE(input->IsSpeakerFeedRunning());
    EXPECT_TRUE(HostAlarmIsSet(&input->GetSpeakerAlarm()));
    // Three whole packets and a short one: the short one ends the sound.
    gRemoteLeft = 3 * RVLInput_Z::SPEAKER_SAMPLES + 10;
    // One period at a time: the clock is put on the alarm's next time.
    auto tick = [this] {
        // Setting the clock to the alarm's next fire time lets exactly one period's feed run per
        // tick.
        HostSetTime((u64)input->GetSpeakerAlarm().fire);
        HostAlarmsRunDue();
    };
    // The repeating alarm's period is SPEAKER_PERIOD_NS converted to ticks.
    EXPECT_EQ(input->GetSpeakerAlarm().period, OSNanosecondsToTicks(RVLInput_Z::SPEAKER_PERIOD_NS));
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(HostPadStreamPackets(0), 3u);
    EXPECT_EQ(HostPadStreamBytes(0), 3u * RVLInput_Z::SPEAKER_PACKET_BYTES);
    EXPECT_EQ(input->GetSpeakerState(0), SPEAKER_PLAYING);
    tick();
    // The short packet's 10 samples come out as 5 bytes, and a short packet moves the speaker to
    // STOPPING.
    EXPECT_EQ(HostPadStreamBytes(0), 3u * RVLInput_Z::SPEAKER_PACKET_BYTES + 5);
    EXPECT_EQ(input->GetSpeakerState(0), SPEAKER_STOPPING);
    // Dry: every speaker is stopped and the feed ends.
    tick();
    EXPECT_EQ(input->GetActiveSpeakerCount(), 0);
    EXPECT_FALSE(input->IsSpeakerFeedRunning());
    EXPECT_FALSE(HostAlarmIsSet(&input->GetSpeakerAlarm()));
    // The state machine finishes on the main frame: the next UpdateInput takes STOPPING to OFF and
    // clears the play state.
    Frame();
    EXPECT_EQ(input->GetSpeakerState(0), SPEAKER_OFF);
    EXPECT_EQ(input->GetPlayState(0), SPEAKER_PLAY_NONE);
}

TEST_F(RVLInputTest, SpeakerMutePauseAndResume)
{
    Add(0);
    Script("1 0 connect\n");
    Frame();
    StartSpeaker();
    // Mute and unmute change the state at once and finish after one frame. IsSpeakerMuted follows
    // the request, not the finished state.
    input->MuteSpeaker(0);
    EXPECT_EQ(input->GetSpeakerState(0), SPEAKER_MUTING);
    EXPECT_TRUE(input->IsSpeakerMuted(0));
    Frame();
    EXPECT_EQ(input->GetSpeakerState(0), SPEAKER_MUTED);
    input->UnmuteSpeaker(0);
    EXPECT_EQ(input->GetSpeakerState(0), SPEAKER_UNMUTING);
    EXPECT_FALSE(input->IsSpeakerMuted(0));
    Frame();
    EXPECT_EQ(input->GetSpeakerState(0), SPEAKER_UNMUTED);

    // Pausing marks the play state PAUSED while the speaker itself stops. Resuming starts it again
    // and needs one frame more to reach ON than StartSpeaker does.
    input->PauseAllSpeaker(1);
    EXPECT_EQ(input->GetPlayState(0), SPEAKER_PLAY_PAUSED);
    EXPECT_EQ(input->GetSpeakerState(0), SPEAKER_STOPPING);
    Frame();
    EXPECT_EQ(input->GetSpeakerState(0), SPEAKER_OFF);
    EXPECT_EQ(input->GetPlayState(0), SPEAKER_PLAY_PAUSED);
    input->PauseAllSpeaker(0);   // off, then on, then play
    EXPECT_EQ(input->GetSpeakerState(0), SPEAKER_STARTING);
    Frame();
    Frame();
    EXPECT_EQ(input->GetSpeakerState(0), SPEAKER_ON);
    Frame();
    EXPECT_EQ(input->GetSpeakerState(0), SPEAKER_PLAYING);
    EXPECT_EQ(input->GetPlayState(0), SPEAKER_PLAY_PLAYING);

    // Mute and unmute do nothing without a sound.
    input->StopSound(0);
    input->MuteSpeaker(0);
    EXPECT_EQ(input->GetSpeakerState(0), SPEAKER_STOPPING);
}

TEST_F(RVLInputTest, SpeakerDriverResults)
{
    Add(0);
    // Speaker calls answer busy from frame 1 until frame 4, where they succeed. The state stays
    // STARTING until two frames after that success.
    Script("1 0 connect\n1 0 speaker -2\n4 0 speaker 0\n");
    Frame();
    input->PlaySound(0);
    Frame();
    Frame();   // busy: on is sent again each time
    EXPECT_EQ(input->GetSpeakerState(0), SPEAKER_STARTING);
    Frame();
    Frame();
    EXPECT_EQ(input->GetSpeakerState(0), SPEAKER_ON);

    // No remote on channel 1: the sound is stopped and the speaker ends off.
    input->PlaySound(1);
    Frame();
    EXPECT_EQ(input->GetSpeakerState(1), SPEAKER_STOPPING);
    Frame();
    EXPECT_EQ(input->GetSpeakerState(1), SPEAKER_OFF);

    // Bad channels are ignored.
    input->PlaySound(4);
    input->StopSound(-1);
    input->MuteSpeaker(9);
    // GetSpeakerState answers -1 for channel 4, and IsSpeakerMuted answers false there.
    EXPECT_EQ(input->GetSpeakerState(4), -1);
    EXPECT_FALSE(input->IsSpeakerMuted(4));
}

// The feed runs on the alarm thread while the main thread reads the remotes and drives the
// speakers: the shared records are under the interrupt lock (checked by the ThreadSanitizer build).
TEST_F(RVLInputTest, FeedOnTheAlarmThreadSharesNoUnlockedState)
{
    // Alarms run on their own thread here. A huge sample count keeps the feed busy for all 120
    // frames. Meanwhile PlaySound switches channels every 20 frames (0 at frames 0, 40 and 80; 1
    // at 20, 60 and 100), and channel 0 is muted at frame 10 and unmuted at frame 15 of each 20.
    input->SetRemoteOutput({FakeLeft, FakeGet, FakeAdvance});
    HostAlarmSetThread(true);
    Add(0);
    Add(1);
    input->EnableJoystick(1);
    Script("1 0 connect\n1 1 connect\n");
    gRemoteLeft = 1 << 30;
    for (int frame = 0; frame < 120; ++frame) {
        if (frame % 20 == 0) input->PlaySound(frame % 40 == 0 ? 0 : 1);
        if (frame % 20 == 10) input->MuteSpeaker(0);
        if (frame % 20 == 15) input->UnmuteSpeaker(0);
        input->UpdateInput(1.0f / 60.0f);
        // The state is read on the main thread while the feed may change it, and it must stay
        // between OFF and PLAYING.
        EXPECT_GE(input->GetSpeakerState(0), SPEAKER_OFF);
        EXPECT_LE(input->GetSpeakerState(0), SPEAKER_PLAYING);
        HostEndFrame();
        HostAlarmsRunDue();
    }
    // Stopping every speaker and emptying the count lets the loop below end the feed within at
    // most 100 frames.
    input->StopAllSpeaker();
    gRemoteLeft = 0;
    // Dry: each feed stops every speaker until none counts any more.
    for (int i = 0; i < 100 && input->IsSpeakerFeedRunning(); ++i) {
        input->UpdateInput(1.0f / 60.0f);
        HostEndFrame();
        HostAlarmsRunDue();
    }
    EXPECT_FALSE(input->IsSpeakerFeedRunning());
    // At least one packet went out on one of the channels, so the feed really ran while the states
    // were changing.
    EXPECT_GT(HostPadStreamPackets(0) + HostPadStreamPackets(1), 0u);
}

} // namespace
