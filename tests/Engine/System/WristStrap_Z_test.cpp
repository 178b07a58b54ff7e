/*
 * Exercises the wrist-strap screen that the console command `DisplayWristStrapImage` runs.
 * `StrapEnv` installs a `PictureRenderer` that records every drawn picture with its fade amount
 * and counts begun and ended frames. It also registers the three wrist-strap console commands,
 * turns on the frame limiter and lends a home-button manager. Tests load a language's big file
 * through `LoadStrap`, run a console line and then read the recorded draws. From those draws they
 * check the order of fade-in, holds and fade-out, the early exit on a held button, the alternation
 * of two pictures, argument refusals, and the echoed commands of write mode.
 */
#include "Support/PictureTestEnv.h"
#include "System/WristStrap_Z.h"
#include "Services/HomeButtonManager_Z.h"
#include "WristStrapWriters.h"
#include "Sc.h"

namespace {

struct StrapEnv : RendererTestEnv {
    StrapEnv()
    {
        // The renderer's `shown` list, `begun` and `ended` counters are what every test below
        // asserts on.
        r = MakeRenderer<PictureRenderer>(false);
        Console_Z* console = gData.m_pConsole;
        console->AddCommand("OpenWristStrapBF", CmdOpenWristStrapBF, "No Comment");
        console->AddCommand("DisplayWristStrapImage", CmdDisplayWristStrapImage, "No Comment");
        console->AddCommand("CloseWristStrapBF", CmdCloseWristStrapBF, "No Comment");
        gData.m_nFlags |= FLAG_FRAME_LIMITER;   // 30 frames a second
        gData.m_pHomeButtonManager = &home;
    }
    ~StrapEnv()
    {
        // Tests set the input, the home manager and the host language, so each is reset to keep
        // one test's settings out of the next.
        gData.m_pInput = nullptr;
        gData.m_pHomeButtonManager = nullptr;
        SCHostSetLanguage(SC_LANG_ENGLISH);
    }
    // The big file of a language with the images, as the data kit writes it.
    void LoadStrap(int language, std::vector<std::string> images)
    {
        BigFileWriter writer(WRIST_STRAP_BLOCK_SIZE);
        std::string error;
        // On failure the writer's error text is appended to the assertion message.
        ASSERT_TRUE(MakeWristStrapBigFile(writer, language, "F", images, error)) << error;
        LoadBigFile(Scene().Manager(), writer);
    }
    PictureRenderer* r = nullptr;
    HomeButtonManager_Z home;
};

// Worked numbers: a fade is 30 / 2 + 1 = 16 frames, and a hold is 5 × 30 = 150 frames.
constexpr int FADE = 16;                    // h + 1 frames at 30 a second
constexpr int HOLD = 150;                   // 5 s
// With the constants, 16 + 4 × 150 + 3 + 16 = 635 draws when no button ends the screen early.
constexpr int TIMEOUT_DRAWS = FADE + 4 * HOLD + 3 + FADE;

} // namespace

TEST(WristStrap_Z, PictureNamesByLanguageAndShape)
{
    struct Case { long language; bool wide; const char* name; };
    // Wide pictures end in "1.77" and narrow ones in "1.33". Language 9 gives the English name
    // here, like language 0.
    const Case cases[] = {{4, true, "F\\W_Spanish1.77"}, {3, false, "F\\W_French1.33"}, {0, false, "F\\W_English1.33"},
                          {9, true, "F\\W_English1.77"}, {6, true, "F\\W_Dutch1.77"}, {2, false, "F\\W_German1.33"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char name[64];
        WristStrapPictureName(name, sizeof(name), c.language, "F", "W", c.wide);
        EXPECT_STREQ(name, c.name);
        // The data kit names the record as the resource lookup turns the path: '\' to '>'.
        std::string path = std::string("DB:>") + name + ".TGA";
        for (char& ch : path)
            if (ch == '\\') ch = '>';
        // The record name is "DB:>" plus the picture name plus ".TGA", with each backslash turned
        // into '>'.
        EXPECT_EQ(WristStrapRecordName(int(c.language), "F", "W", c.wide), path);
    }
}

TEST(WristStrap_Z, WithoutAButtonTheScreenEndsAfterItsTimeOut)
{
    // f frames a second: fades of f / 2 + 1 frames, holds of 5 f; the time-out comes after four
    // holds at every rate.
    struct Case { const char* name; u32 flags; int fade, hold; };
    const Case cases[] = {{"30 a second", FLAG_FRAME_LIMITER, 16, 150}, {"25 a second", FLAG_FRAME_LIMITER | FLAG_50HZ, 13, 125}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StrapEnv env;
        // Both rate bits are cleared before this case's flags go in, so a 50 Hz bit left by an
        // earlier case cannot leak in.
        gData.m_nFlags = (gData.m_nFlags & ~u32(FLAG_FRAME_LIMITER | FLAG_50HZ)) | c.flags;
        env.LoadStrap(4, {"W"});
        SCHostSetAspectRatio(SC_ASPECT_RATIO_16x9);
        EXPECT_TRUE(gData.m_pConsole->InterpCommand("DisplayWristStrapImage 4 F W"));
        // The screen has already run by the time the command returns, so the 50 Hz bit is dropped
        // only to keep it from later cases.
        gData.m_nFlags &= ~u32(FLAG_50HZ);
        // 20.5 s of counted frames (the fade-in, four holds), three single frames, two fades.
        const int draws = c.fade + 4 * c.hold + 3 + c.fade;
        // At 30 frames a second this is 16 + 600 + 3 + 16 = 635 draws. At 25 it is 13 + 500 + 3 +
        // 13 = 529.
        ASSERT_EQ(env.r->shown.size(), size_t(draws));
        const u32 spanishWide = Name_Z("DB:>F>W_Spanish1.77.TGA").m_ID;
        for (const PictureRenderer::Shown& s : env.r->shown) EXPECT_EQ(s.picture, spanishWide);
        // The fade value starts at 1 and reaches 0 on the last fade-in frame. It stays 0 from the
        // first hold frame until the fade-out begins, and it ends back at 1.
        EXPECT_EQ(env.r->shown.front().fade, 1.0f);
        EXPECT_NEAR(env.r->shown[size_t(c.fade - 1)].fade, 0.0f, 1e-5f);
        EXPECT_EQ(env.r->shown[size_t(c.fade)].fade, 0.0f);
        EXPECT_EQ(env.r->shown[size_t(draws - c.fade)].fade, 0.0f);
        EXPECT_NEAR(env.r->shown.back().fade, 1.0f, 1e-5f);
        EXPECT_EQ(env.r->begun, draws);
        EXPECT_EQ(env.r->ended, draws);
        // The home menu is barred while the screen runs, and this checks that the bar is lifted
        // when it ends.
        EXPECT_FALSE(env.home.IsMenuBarred());   // allowed again at the end
    }
}

TEST(WristStrap_Z, AButtonCountsFromOneAndAHalfSeconds)
{
    StrapEnv env;
    env.LoadStrap(1, {"W"});
    HeldRemote remote;
    gData.m_pInput = &remote;

    // Held from the start: the press at 1.5 s (frame 45 counted) goes straight to the fade-out.
    remote.held = [](int) { return true; };
    EXPECT_TRUE(gData.m_pConsole->InterpCommand("DisplayWristStrapImage 1 F W"));
    // The press counts at frame 45, which is the 16 fade-in frames plus 29 hold frames. The
    // fade-out follows at once, giving 16 + 29 + 16 draws.
    EXPECT_EQ(env.r->shown.size(), size_t(FADE + 29 + FADE));
    EXPECT_EQ(env.r->shown.front().picture, Name_Z("DB:>F>W_English1.33.TGA").m_ID);

    // Pressed only before 1.5 s: ignored; the time-out ends the screen.
    env.r->shown.clear();
    // The remote's update counter is reset so the second lambda's `n` counts from zero for this
    // run.
    remote.updates = 0;
    remote.held = [](int n) { return n < 25; };   // counted frames 16 to 39
    EXPECT_TRUE(gData.m_pConsole->InterpCommand("DisplayWristStrapImage 1 F W"));
    // Because every press ends before the 1.5 s mark, the run lasts the full 635 draws.
    EXPECT_EQ(env.r->shown.size(), size_t(TIMEOUT_DRAWS));
}

TEST(WristStrap_Z, TwoPicturesAlternateAtEveryHold)
{
    StrapEnv env;
    env.LoadStrap(3, {"W", "V"});
    SCHostSetLanguage(SC_LANG_FRENCH);
    // The line carries no language number, and the French pictures of the host language set just
    // above are the ones drawn.
    EXPECT_TRUE(gData.m_pConsole->InterpCommand("DisplayWristStrapImage F W V"));
    ASSERT_EQ(env.r->shown.size(), size_t(TIMEOUT_DRAWS));
    const u32 w = Name_Z("DB:>F>W_French1.33.TGA").m_ID, v = Name_Z("DB:>F>V_French1.33.TGA").m_ID;
    EXPECT_EQ(env.r->shown[0].picture, w);
    // Index 165 is the last frame of the first hold and still shows W. At index 166 the picture
    // switches to V with no fade.
    EXPECT_EQ(env.r->shown[FADE + HOLD - 1].picture, w);
    EXPECT_EQ(env.r->shown[FADE + HOLD].picture, v);          // 5.5 s counted: no fade
    EXPECT_EQ(env.r->shown[FADE + HOLD].fade, 0.0f);
    // Index 16 + 300 + 1 = 317 shows W again after the second hold.
    EXPECT_EQ(env.r->shown[FADE + 2 * HOLD + 1].picture, w);
}

TEST(WristStrap_Z, TooFewArgumentsAreRefused)
{
    StrapEnv env;
    // Each line is one argument short for its command.
    const char* lines[] = {"DisplayWristStrapImage", "DisplayWristStrapImage F", "DisplayWristStrapImage 3 F",
                           "OpenWristStrapBF Name F"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const int before = env.Scene().TimesSaid("\tNo Comment");
        // `InterpCommand` returns true even when the handler refuses and only prints its help text
        // once.
        EXPECT_TRUE(gData.m_pConsole->InterpCommand(line));
        EXPECT_EQ(env.Scene().TimesSaid("\tNo Comment"), before + 1);
    }
    EXPECT_TRUE(env.r->shown.empty());
    // A missing picture still runs the screen's timing, with an empty picture.
    EXPECT_TRUE(gData.m_pConsole->InterpCommand("DisplayWristStrapImage 2 F Missing"));
    EXPECT_EQ(env.r->shown.size(), size_t(TIMEOUT_DRAWS));
    // When the picture cannot be found, its id is recorded as 0 while the timing runs in full.
    EXPECT_EQ(env.r->shown.front().picture, 0u);
}

TEST(WristStrap_Z, WriteModeRequestsEveryLanguageAndShowsNothing)
{
    StrapEnv env;
    SCHostSetLanguage(SC_LANG_GERMAN);
    // Big-file modes 1, 1 make the command echo console lines instead of drawing anything. Modes
    // 1, 0 are set back right after.
    env.Scene().Manager().SetBFModes(1, 1);
    EXPECT_TRUE(gData.m_pConsole->InterpCommand("OpenWristStrapBF Strap F W"));
    env.Scene().Manager().SetBFModes(1, 0);
    // Six language files are opened but only five are displayed and closed. Language 2, the German
    // host language, gets its file opened with no display line.
    EXPECT_EQ(env.Scene().TimesSaid("> OpenBF DATA\\LOAD\\LANG"), 6);
    EXPECT_EQ(env.Scene().TimesSaid("> DisplayWristStrapImage "), 5);
    EXPECT_EQ(env.Scene().TimesSaid("> CloseBF"), 5);
    EXPECT_TRUE(env.Scene().Said("> DisplayWristStrapImage 1 F W"));
    EXPECT_FALSE(env.Scene().Said("> DisplayWristStrapImage 2 F W"));
    EXPECT_TRUE(env.Scene().Said("> OpenBF DATA\\LOAD\\LANG2\\Strap"));
    EXPECT_TRUE(env.r->shown.empty());
}
