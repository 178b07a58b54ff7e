// The console movie player in the started engine (no game): "PlayMOVie" picks the variant of
// the video settings, shows the frames centred on an even column, lets A skip unless the
// command said "FALSE", ignores HOME on the first frame, and ends at once on a missing movie
// or a name that could leave the movie folder.
#include "Services/MovieRVL_Z.h"
#include "Core/Console_Z.h"
#include "HostGx.h"
#include "InputWriters.h"
#include "MovieWriter.h"
#include "Pad.h"
#include "Sc.h"
#include "Support/ProgramFixture.h"
#include "Support/TempDisc.h"
#include "Vi.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

// This suite's own names, apart from the suites compiled with it in one unit.
namespace MovieRVLZSuite {

namespace {

class MovieRVL_Z_Program : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        HostDiscSetRoot(disc.Disc().c_str());
        DefaultVideo();
        HostConfig().virtualClock = true;
        HostConfig().console = true;
        ASSERT_TRUE(StartProgram());
        ASSERT_NE(Player(), nullptr);
    }

    void TearDown() override
    {
        ProgramTest::TearDown();
        DefaultVideo();
    }

    // The host's video settings are kept between tests: the defaults.
    static void DefaultVideo()
    {
        SCHostSetEuRgb60Mode(0);
        SCHostSetProgressiveMode(0);
        SCHostSetAspectRatio(SC_ASPECT_RATIO_4x3);
        VIHostSetDTVStatus(0);
    }

    static MovieRVL_Z* Player() { return dynamic_cast<MovieRVL_Z*>(gData.m_pMovie); }

    void Put(const std::string& file, u32 width, u32 height, u32 frames)
    {
        MovieSpec spec;
        spec.width = width;
        spec.height = height;
        spec.frames = frames;
        spec.keyInterval = 8;
        std::string error;
        std::filesystem::create_directories(disc.Disc() / "Movies");
        ASSERT_TRUE(WriteMovie((disc.Disc() / "Movies" / file).string(), spec, error)) << error;
    }

    // Remote 0 connected and read, with these button events (frames as the script counts).
    void Remote(InputScriptWriter_Z& events)
    {
        events.Connect(1, 0);
        HostPadSetScript(events.Script());
        ASSERT_TRUE(gData.m_pConsole->InterpCommand("AddInputDevice 0"));
    }

    // Runs a console line, its error output kept in err.
    bool Run(const char* line)
    {
        testing::internal::CaptureStderr();
        const bool ok = gData.m_pConsole->InterpCommand(line);
        err = testing::internal::GetCapturedStderr();
        return ok;
    }

    static int Count(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    static bool ScreenBlack()
    {
        std::vector<u8> rgb(640 * 480 * 3);
        u32 w, h;
        if (!VIHostCapture(rgb.data(), rgb.size(), &w, &h)) return false;
        for (u8 b : rgb)
            if (b) return false;
        return true;
    }

    TempDisc disc;
    std::string err;
};

} // namespace

TEST(MovieRVL_Z, TheVariantFollowsTheVideoSettingsAndNamesStayInTheFolder)
{
    HostResetForTests();
    struct Case { u8 sixty, progressive, cable, aspect; const char* variant; };
    const Case cases[] = {
        {1, 0, 0, SC_ASPECT_RATIO_16x9, "_PAL60_16x9"}, {1, 0, 0, SC_ASPECT_RATIO_4x3, "_PAL60_4x3"},
        {0, 1, 1, SC_ASPECT_RATIO_16x9, "_PAL60_16x9"}, {0, 1, 1, SC_ASPECT_RATIO_4x3, "_PAL60_4x3"},
        {0, 1, 0, SC_ASPECT_RATIO_4x3, "_PAL50_4x3"},   {0, 0, 1, SC_ASPECT_RATIO_16x9, "_PAL50_16x9"},
        {0, 0, 0, SC_ASPECT_RATIO_4x3, "_PAL50_4x3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        SCHostSetEuRgb60Mode(c.sixty);
        SCHostSetProgressiveMode(c.progressive);
        VIHostSetDTVStatus(c.cable);
        SCHostSetAspectRatio(c.aspect);
        EXPECT_STREQ(MovieRVL_Z::Variant(), c.variant);
    }
    HostResetForTests();
    SCHostSetProgressiveMode(0);
    VIHostSetDTVStatus(0);
    SCHostSetAspectRatio(SC_ASPECT_RATIO_4x3);
    SCHostSetEuRgb60Mode(1);
    char path[64];
    ASSERT_TRUE(MovieRVL_Z::MoviePath("credits", path, sizeof(path)));
    EXPECT_STREQ(path, "/Movies/credits_PAL60_4x3.bik");
    // The console's 32 bytes held 8 name characters; a longer name needs a longer buffer and
    // is cut nowhere.
    ASSERT_TRUE(MovieRVL_Z::MoviePath("GalleryMovie12345", path, sizeof(path)));
    EXPECT_STREQ(path, "/Movies/GalleryMovie12345_PAL60_4x3.bik");
    EXPECT_FALSE(MovieRVL_Z::MoviePath("GalleryMovie12345", path, 32));
    EXPECT_STREQ(path, "");
    for (const char* bad : {"../Boot", "a/b", "a\\b", "..", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(MovieRVL_Z::MoviePath(bad, path, sizeof(path)));
    }
    u32 x, y;
    MovieRVL_Z::CentredAt(640, 480, 310, 48, x, y);
    EXPECT_EQ(x, 164u);
    EXPECT_EQ(y, 216u);
    MovieRVL_Z::CentredAt(640, 480, 700, 500, x, y);
    EXPECT_EQ(x, 0u);
    EXPECT_EQ(y, 0u);
    SCHostSetEuRgb60Mode(0);
    HostResetForTests();
}

// At 60 Hz and 4:3 "PlayMOVie credits" plays "/Movies/credits_PAL60_4x3.bik": a 310-pixel
// picture starts at column 164 (165 made even), centred in height; every frame is shown and
// the screen is black afterwards.
TEST_F(MovieRVL_Z_Program, PlayMovieShowsTheVariantsFramesCentred)
{
    SCHostSetEuRgb60Mode(1);
    Put("credits_PAL60_4x3.bik", 310, 48, 12);
    Put("credits_PAL50_4x3.bik", 64, 48, 12);     // the other variant, which must not be picked
    const std::string shot = (disc.Outside() / "movie.png").string();
    ASSERT_TRUE(VIHostRequestScreenshot(VIHostGetFrameCount() + 4, shot.c_str()));
    const u32 before = HostGetFrameCount();
    ASSERT_TRUE(Run("PlayMOVie credits")) << err;
    EXPECT_EQ(Player()->GetLastFrame(), 12);
    EXPECT_FALSE(Player()->IsPlaying());
    EXPECT_EQ(Player()->GetMovie(), nullptr);
    EXPECT_GE(HostGetFrameCount() - before, 12u);
    EXPECT_TRUE(ScreenBlack());

    std::vector<u8> rgb;
    u32 w = 0, h = 0;
    ASSERT_TRUE(VIHostReadPng(shot.c_str(), &rgb, &w, &h));
    ASSERT_EQ(w, 640u);
    auto px = [&](u32 x, u32 y) { return &rgb[(size_t(y) * w + x) * 3]; };
    const u32 row = 216 + 24;
    EXPECT_EQ(px(163, row)[0], 0);
    EXPECT_GT(px(164, row)[0], 200);                 // the red bar
    EXPECT_LT(px(164, row)[1], 40);
    EXPECT_GT(px(473, row)[1], 200);                 // the white bar's last column
    EXPECT_EQ(px(474, row)[0], 0);
    EXPECT_EQ(px(300, 215)[0], 0);
    EXPECT_EQ(px(300, 264)[0], 0);
}

// A missing movie ends the command with one message (the console tried for ever); a name
// that could leave the folder is refused; no name is no command.
TEST_F(MovieRVL_Z_Program, AMissingMovieOrABadNameReturnsWithOneMessage)
{
    SCHostSetEuRgb60Mode(1);
    const u32 before = HostGetFrameCount();
    EXPECT_TRUE(Run("PlayMOVie credits"));
    EXPECT_EQ(Count(err, "PlayMovie : cannot open /Movies/credits_PAL60_4x3.bik"), 1) << err;
    EXPECT_FALSE(Player()->IsPlaying());
    EXPECT_LT(HostGetFrameCount() - before, 3u);

    disc.Put("Boot_PAL60_4x3.bik", "outside the movie folder");
    EXPECT_TRUE(Run("PlayMOVie ../Boot"));
    EXPECT_EQ(Count(err, "PlayMovie : refused movie name \"../Boot\""), 1) << err;
    const u32 shown = VIHostGetFrameCount();
    Run("PlayMOVie");
    EXPECT_EQ(VIHostGetFrameCount(), shown) << "no name: nothing happens";
    EXPECT_EQ(err.find("PlayMovie :"), std::string::npos) << err;

    // A name longer than the console's buffer held plays.
    Put("GalleryMovie12345_PAL60_4x3.bik", 64, 48, 5);
    EXPECT_TRUE(Run("PlayMOVie GalleryMovie12345")) << err;
    EXPECT_EQ(Player()->GetLastFrame(), 5);
}

// A data-build pass ("EnableBF Write") refuses the command and shows nothing; after
// "EnableBF Read" the same line plays the movie.
TEST_F(MovieRVL_Z_Program, ADataBuildPassRefusesTheMovie)
{
    Put("credits_PAL50_4x3.bik", 64, 48, 6);
    ASSERT_TRUE(Run("EnableBF Write"));
    const u32 before = HostGetFrameCount();
    const u32 shown = VIHostGetFrameCount();
    const s32 last = Player()->GetLastFrame();
    Run("PlayMOVie credits");
    EXPECT_NE(err.find("\t MovieName"), std::string::npos) << "the command is refused: " << err;
    EXPECT_EQ(HostGetFrameCount(), before);
    EXPECT_EQ(VIHostGetFrameCount(), shown);
    EXPECT_EQ(Player()->GetLastFrame(), last);
    EXPECT_EQ(err.find("PlayMovie :"), std::string::npos) << err;
    ASSERT_TRUE(Run("EnableBF Read"));
    EXPECT_TRUE(Run("PlayMOVie credits")) << err;
    EXPECT_EQ(Player()->GetLastFrame(), 6);
}

// "FALSE" forbids skipping for that movie only: A on its third frame changes nothing; the
// next movie is skipped by A to its last key frame and leaves the screen black.
TEST_F(MovieRVL_Z_Program, ASkipsUnlessTheCommandSaidFalse)
{
    Put("credits_PAL50_4x3.bik", 64, 48, 30);
    const u32 start = HostGetFrameCount();
    InputScriptWriter_Z events;
    // First movie: frames start+1 .. start+30 (one engine frame each); the second follows.
    events.Buttons(start + 3, 0, WPAD_BUTTON_A).Buttons(start + 4, 0, 0);
    events.Buttons(start + 40, 0, WPAD_BUTTON_A).Buttons(start + 41, 0, 0);
    Remote(events);
    ASSERT_TRUE(Run("PlayMOVie credits false")) << err;
    EXPECT_EQ(Player()->GetLastFrame(), 30);
    EXPECT_EQ(Player()->m_bSkipAllowed, 1);
    const u32 second = HostGetFrameCount();
    ASSERT_LT(second, start + 38);
    ASSERT_TRUE(Run("PlayMOVie credits")) << err;
    EXPECT_LT(Player()->GetLastFrame(), 30);
    EXPECT_LT(HostGetFrameCount() - second, 15u);
    EXPECT_TRUE(ScreenBlack());
}

// HOME pauses the movie into the HOME display from its second frame on: the pause shows
// pictures of its own (black twice, the menu's frames until HOME closes it, then the saved
// frame). On the first frame it is ignored.
TEST_F(MovieRVL_Z_Program, HomeOnTheFirstFrameIsIgnored)
{
    Put("credits_PAL50_4x3.bik", 64, 48, 10);
    struct Case { const char* name; u32 at; u32 extra; };
    const Case cases[] = {{"no HOME", 0, 0}, {"HOME on the first frame", 1, 0}, {"HOME on the third frame", 3, 3}};
    u32 baseline = 0;
    bool added = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const u32 start = HostGetFrameCount();
        InputScriptWriter_Z events;
        if (c.at) events.Buttons(start + c.at, 0, WPAD_BUTTON_HOME).Buttons(start + c.at + 1, 0, 0);
        // a second press, in the open menu, goes back to the movie
        if (c.extra) events.Buttons(start + c.at + 60, 0, WPAD_BUTTON_HOME).Buttons(start + c.at + 61, 0, 0);
        events.Connect(1, 0);
        HostPadSetScript(events.Script());
        if (!added) {
            ASSERT_TRUE(gData.m_pConsole->InterpCommand("AddInputDevice 0"));
            added = true;
        }
        const u32 shown = VIHostGetFrameCount();
        ASSERT_TRUE(Run("PlayMOVie credits")) << err;
        EXPECT_EQ(Player()->GetLastFrame(), 10);
        const u32 pictures = VIHostGetFrameCount() - shown;
        if (!c.at) baseline = pictures;
        if (c.extra) EXPECT_GT(pictures, baseline + c.extra);
        else EXPECT_EQ(pictures, baseline);
    }
}

} // namespace MovieRVLZSuite
