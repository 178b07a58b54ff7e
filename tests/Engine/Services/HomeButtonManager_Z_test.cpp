// The HOME-button manager over the real remotes (scripted input) and the host's menu: the
// forbidden icon's timing and place, the menu's opening, pause, frame cap and closing, the
// wait for HOME's release and the deferred availability.
#include "Services/HomeButtonManager_Z.h"
#include "Services/RVLInput_Z.h"
#include "Services/SoundManager_Z.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Support/RendererTestEnv.h"
#include "Support/TempDisc.h"
#include "Support/TestConsoles.h"
#include "HomeMenuWriters.h"
#include "Host.h"
#include "Os.h"
#include "Pad.h"
#include "Sc.h"
#include "Vi.h"
#include "HostGx.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

// This suite's own names, apart from the suites compiled with it in one unit.
namespace HomeButtonManagerZSuite {

namespace {

constexpr f32 DT = 1.0f / 60.0f;

// Records the fades the menu asks of the sound.
class FadeSpy : public SoundManager_Z {
public:
    void StartFade(char out, float volumeTime, float auxTime) override
    {
        fades.push_back(std::to_string(int(out)) + " " + std::to_string(volumeTime) + " " + std::to_string(auxTime));
    }
    std::vector<std::string> fades;
};

class HomeButtonManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostResetForTests();
        HostConfig().virtualClock = true;
        HostAlarmSetThread(false);
        disc.Put("hbm/homeBtnIcon.tpl", std::string((const char*)HomeIconTpl().data(), HomeIconTpl().size()));
        gData.m_pInput = &input;
        input.Init();
        ASSERT_TRUE(scope.console.InterpCommand("AddInputDevice 0"));
        gData.m_pHomeButtonManager = &home;
        home.Init();
        home.SetMenuAvailable(1);
    }
    void TearDown() override
    {
        gData.m_pHomeButtonManager = nullptr;
        gData.m_pInput = nullptr;
        gData.m_nFlags = 0;
        if (gData.m_bPaused) ProgramUnPause();
        SCHostSetAspectRatio(SC_ASPECT_RATIO_4x3);
        HostResetForTests();
    }
    // Events of the scripted remote 0, frame numbers as the script counts them.
    void Script(const std::string& events)
    {
        const std::string text = "1 0 connect\n1 0 pointer 0 0\n" + events;
        HostInputScript_Z script;
        std::string error;
        ASSERT_TRUE(HostInputParse(text.data(), text.size(), script, error)) << error;
        HostPadSetScript(script);
    }
    static std::string At(u32 frame, const std::string& what) { return std::to_string(frame) + " 0 " + what + "\n"; }
    // Main-loop frames as the two services see them.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            input.UpdateInput(DT);
            home.Update(DT, 0);
            HostEndFrame();
        }
    }
    static u32 Frame() { return HostGetFrameCount() + 1; }

    ConsoleScope<CaptureConsole> scope;
    TempDisc disc;
    RVLInput_Z input;
    HomeButtonManager_Z home;
};

TEST_F(HomeButtonManagerTest, InitBindsTheIconAndSkipsTheAbsentLibraryFilesWithOneMessage)
{
    EXPECT_TRUE(home.HasIcon());
    const std::string text = scope.console.Text();
    size_t lines = 0;
    for (size_t at = text.find("not on the disc"); at != std::string::npos; at = text.find("not on the disc", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << text;
    for (const char* name : {"hbm/homeBtn_ENG.arc", "hbm/SpeakerSe.arc", "hbm/home.csv", "hbm/config.txt",
                             "hbm/HomeButtonSe.arc"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
    EXPECT_EQ(text.find("homeBtnIcon"), std::string::npos);
}

TEST_F(HomeButtonManagerTest, SetUpRecordFollowsScreenShapeAndVideo)
{
    struct Case { u8 aspect; u32 tv; u8 eurgb60; f32 adjustX, frameDelta; };
    const Case kCases[] = {
        {SC_ASPECT_RATIO_4x3, VI_NTSC, 0, 1.0f, 1.0f},
        {SC_ASPECT_RATIO_16x9, VI_NTSC, 0, 1.3684211f, 1.0f},
        {SC_ASPECT_RATIO_4x3, VI_PAL, 0, 1.0f, 1.2f},
        {SC_ASPECT_RATIO_4x3, VI_PAL, 1, 1.0f, 1.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << int(c.aspect) << " " << c.tv << " " << int(c.eurgb60));
        SCHostSetAspectRatio(c.aspect);
        VIHostSetTvFormat(c.tv);
        SCHostSetEuRgb60Mode(c.eurgb60);
        home.InitHomeButtonInfo();
        EXPECT_FLOAT_EQ(home.GetDataInfo().adjustX, c.adjustX);
        EXPECT_FLOAT_EQ(home.GetDataInfo().frameDelta, c.frameDelta);
    }
}

TEST_F(HomeButtonManagerTest, TheForbiddenIconFadesInHoldsAndFadesOut)
{
    home.SetMenuAvailable(0);
    Script(At(3, "buttons 0x8000") + At(4, "buttons 0"));
    Frames(2);
    ASSERT_EQ(Frame(), 3u);
    // Alpha by frames after the press (1/60 s each; milliseconds counted whole).
    struct Step { int frame; u8 alpha; s32 state; };
    const Step kSteps[] = {
        {0, 0, 1}, {7, 118, 1}, {15, 255, 1}, {75, 255, 1}, {82, 137, 1}, {89, 17, 1}, {90, 0, 0},
    };
    int done = 0;
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.frame);
        Frames(s.frame - done + 1);
        done = s.frame + 1;
        EXPECT_EQ(home.GetIconAlpha(), s.alpha);
        EXPECT_EQ(home.m_nIconState, s.state);
    }
    EXPECT_EQ(home.m_nMenuState, 0);
}

TEST_F(HomeButtonManagerTest, TheIconSitsInTheUpperLeftCornerOfEitherShape)
{
    HomeButtonManager_Z::BanIconLayout l = home.GetBanIconLayout();
    EXPECT_EQ(l.left, -256.0f);
    EXPECT_EQ(l.halfWidth, 304.0f);
    SCHostSetAspectRatio(SC_ASPECT_RATIO_16x9);
    l = home.GetBanIconLayout();
    EXPECT_EQ(l.left, -363.0f);
    EXPECT_EQ(l.right, -307.0f);
    EXPECT_EQ(l.halfWidth, 437.0f);
    EXPECT_EQ(l.halfHeight, 228.0f);
    EXPECT_EQ(l.bottom, 132.0f);
    EXPECT_EQ(l.top, 188.0f);
}

// HOME, 0.3 s of opening, then the pointer on a choice and A.
TEST_F(HomeButtonManagerTest, TheMenuPausesAndRestoresAroundItself)
{
    for (bool pausedBefore : {false, true}) {
        SCOPED_TRACE(pausedBefore ? "paused before" : "running before");
        HostResetForTests();
        HostConfig().virtualClock = true;
        HostAlarmSetThread(false);
        FadeSpy sound;
        gData.m_pSoundManager = &sound;
        if (pausedBefore) ProgramPause();
        gData.m_nFlags = FLAG_FRAME_LIMITER;
        // The third choice (CLOSE) sits right of the centre: 200 of 304 units.
        Script(At(2, "buttons 0x8000") + At(3, "buttons 0") + At(40, "pointer 0.658 0") + At(41, "buttons 0x800") +
               At(42, "buttons 0"));
        Frames(2);
        EXPECT_EQ(home.m_nMenuState, 1);
        EXPECT_EQ(gData.m_nFlags & FLAG_FRAME_LIMITER, 0u);
        EXPECT_EQ(gData.m_bPaused, pausedBefore ? 1 : 0);   // not before 0.3 s
        Frames(19);
        EXPECT_EQ(gData.m_bPaused, 1);
        EXPECT_TRUE(HomeMenuOpen());
        while (Frame() <= 41) Frames(1);
        EXPECT_EQ(home.m_nMenuState, 0);
        EXPECT_EQ(gData.m_bPaused, pausedBefore ? 1 : 0);
        EXPECT_EQ(gData.m_nFlags & FLAG_FRAME_LIMITER, (u32)FLAG_FRAME_LIMITER);
        EXPECT_EQ(HBMGetSelectBtnNum(), HBM_SELECT_BTN3);
        EXPECT_EQ(sound.fades, (std::vector<std::string>{"1 0.250000 0.300000", "0 0.250000 0.300000"}));
        if (gData.m_bPaused) ProgramUnPause();
        gData.m_pSoundManager = nullptr;
    }
}

TEST_F(HomeButtonManagerTest, HomeHeldThroughTheCloseDoesNotReopen)
{
    // HOME opens; released; pressed again in the menu (closes it) and held for a while.
    Script(At(2, "buttons 0x8000") + At(3, "buttons 0") + At(40, "buttons 0x8000") + At(80, "buttons 0") +
           At(90, "buttons 0x8000") + At(91, "buttons 0"));
    while (Frame() <= 40) Frames(1);
    EXPECT_EQ(home.m_nMenuState, 0);
    EXPECT_EQ(HBMGetSelectBtnNum(), HBM_SELECT_HOMEBTN);
    EXPECT_TRUE(home.IsWaitingHomeRelease());
    while (Frame() <= 80) {
        Frames(1);
        EXPECT_EQ(home.m_nMenuState, 0) << Frame();
    }
    EXPECT_FALSE(home.IsWaitingHomeRelease());
    while (Frame() <= 90) Frames(1);
    EXPECT_EQ(home.m_nMenuState, 1);   // a new press opens it again
}

TEST_F(HomeButtonManagerTest, BarringTheMenuWhileOpenTakesEffectAfterItCloses)
{
    Script(At(2, "buttons 0x8000") + At(3, "buttons 0") + At(40, "pointer 0.658 0") + At(41, "buttons 0x800") +
           At(42, "buttons 0") + At(50, "buttons 0x8000") + At(51, "buttons 0"));
    Frames(3);
    ASSERT_EQ(home.m_nMenuState, 1);
    home.SetMenuAvailable(0);
    EXPECT_FALSE(home.IsMenuBarred());
    EXPECT_FALSE(home.IsForbidden());
    while (Frame() <= 41) Frames(1);
    EXPECT_EQ(home.m_nMenuState, 0);
    EXPECT_TRUE(home.IsMenuBarred());
    EXPECT_TRUE(home.IsForbidden());
    while (Frame() <= 50) Frames(1);
    EXPECT_EQ(home.m_nMenuState, 0);
    EXPECT_EQ(home.m_nIconState, 1);
}

TEST_F(HomeButtonManagerTest, HomeDoesNothingUntilTheGameAllowsOrBarsTheMenu)
{
    home.Init();   // neither available nor forbidden
    Script(At(2, "buttons 0x8000") + At(3, "buttons 0"));
    Frames(5);
    EXPECT_EQ(home.m_nMenuState, 0);
    EXPECT_EQ(home.m_nIconState, 0);
    // Deactivated, the request is dropped and nothing runs.
    home.SetMenuAvailable(1);
    home.Deactivate();
    Script(At(7, "buttons 0x8000") + At(8, "buttons 0"));
    Frames(5);
    EXPECT_EQ(home.m_nMenuState, 0);
    EXPECT_FALSE(input.IsHomeButtonMenuCall() && home.IsAvailable());
}

// A blocking wait hands HOME over: SpecialCall runs frames of its own (renderer, services,
// EndFrame) until the icon has come and gone, then gives the frame back.
TEST(HomeButtonManager_Z, SpecialCallRunsItsOwnFramesWhileTheIconIsUp)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer<RVLRenderer_Z>();
    HostConfig().virtualClock = true;
    HostAlarmSetThread(false);
    ConsoleScope<QuietConsole> scope;
    TempDisc disc;
    disc.Put("hbm/homeBtnIcon.tpl", std::string((const char*)HomeIconTpl().data(), HomeIconTpl().size()));
    RVLInput_Z input;
    gData.m_pInput = &input;
    input.Init();
    ASSERT_TRUE(scope.console.InterpCommand("AddInputDevice 0"));
    HomeButtonManager_Z home;
    gData.m_pHomeButtonManager = &home;
    home.Init();
    home.SetMenuAvailable(0);
    const std::string text = "1 0 connect\n2 0 buttons 0x8000\n3 0 buttons 0\n";
    HostInputScript_Z script;
    std::string error;
    ASSERT_TRUE(HostInputParse(text.data(), text.size(), script, error)) << error;
    HostPadSetScript(script);
    HostEndFrame();
    // Not allowed: HOME stays with the frame that owns the remotes.
    home.SpecialCall();
    EXPECT_EQ(HostGetFrameCount(), 1u);
    home.m_bSpecialCall = 1;
    r->BeginRender();
    home.SpecialCall();
    EXPECT_EQ(home.m_nIconState, 0);
    EXPECT_GE(HostGetFrameCount(), 1u + 90u);   // 1.5 s of icon at 60 frames a second
    EXPECT_TRUE(r->IsInFrame());                 // the caller's frame is open again
    r->EndRender();
    gData.m_pHomeButtonManager = nullptr;
    gData.m_pInput = nullptr;
}

} // namespace

} // namespace HomeButtonManagerZSuite
