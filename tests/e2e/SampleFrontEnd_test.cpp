// The sample's start on the program: "--define HUB" goes straight into the hub; the plain
// run shows the start-up logos (each in a big file of its own), then, with a valid save,
// the title over the menu scene.
#include "Support/PommetRun.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace SampleFrontEnd_testSuite {

namespace fs = std::filesystem;

fs::path FrontEndFolder(const std::string& tag)
{
    const fs::path dir = fs::path(testing::TempDir()) / ("pommet_frontend_" + tag + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The share of pixels near the colour.
double Share(const PommetPicture& p, int r, int g, int b)
{
    size_t n = 0;
    for (u32 y = 0; y < p.h; ++y)
        for (u32 x = 0; x < p.w; ++x) {
            const u8* c = p.At(x, y);
            if (std::abs(c[0] - r) < 24 && std::abs(c[1] - g) < 24 && std::abs(c[2] - b) < 24) ++n;
        }
    return p.w && p.h ? double(n) / double(p.w * p.h) : 0.0;
}

constexpr int kLogoBlue[3] = {30, 60, 170};

TEST(SampleFrontEndE2E, DefineHubGoesStraightIntoTheHub)
{
    const fs::path dir = FrontEndFolder("hub");
    // RunPommetIn adds "--define HUB" and counts the frames from the hub's first.
    const PommetRunOut run = RunPommetIn(dir, "--headless --virtual-clock --frames 122 --console --nand '" +
                                                  (dir / "nand").string() + "' --screenshot 120:'" +
                                                  (dir / "hub.png").string() + "'");
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("> LaunchLevel Town"), std::string::npos);
    EXPECT_NE(run.out.find("> Source Script\\Scenery\\Town.tsc"), std::string::npos);
    EXPECT_EQ(run.out.find("RegisterLogo"), std::string::npos);
    PommetPicture hub;
    ASSERT_TRUE(hub.Read(dir / "hub.png"));
    EXPECT_LT(Share(hub, kLogoBlue[0], kLogoBlue[1], kLogoBlue[2]), 0.05) << "a logo, not the hub";
    EXPECT_LT(Share(hub, 0, 0, 0), 0.5) << "black, not the hub";
    fs::remove_all(dir);
}

TEST(SampleFrontEndE2E, ThePlainRunShowsTheLogosThenTheTitle)
{
    const fs::path dir = FrontEndFolder("plain");
    const std::string nand = " --nand '" + (dir / "nand").string() + "'";
    // A valid save first (the hub's run writes it), so the logos lead to the title.
    const PommetRunOut save = RunPommetIn(dir, "--headless --virtual-clock --frames 5" + nand + " --exec SaveCurrentData");
    ASSERT_EQ(save.code, 0) << save.out;
    // "--define FRONTEND" names no hub: the plain start. Logo 0 is fully shown from 0.5 s
    // after its big file is in, for 2.0 s; logo 1 3.0 s later; the title's fade-in ends about
    // 1 s after the second logo.
    const PommetRunOut run = RunPommetIn(dir, "--headless --virtual-clock --frames 490 --console --define FRONTEND" + nand +
                                                  " --screenshot 80:'" + (dir / "logo0.png").string() + "'" +
                                                  " --screenshot 260:'" + (dir / "logo1.png").string() + "'" +
                                                  " --screenshot 488:'" + (dir / "title.png").string() + "'");
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("> RegisterLogo DATA\\LOAD\\LOGO1"), std::string::npos);
    EXPECT_NE(run.out.find("> OpenBF DATA\\LOAD\\LOGO0 StreamGameAgent_Z"), std::string::npos);
    EXPECT_EQ(run.out.find("LaunchLevel Town"), std::string::npos);
    EXPECT_NE(run.out.find("> Source Script\\Startup\\Common.tsc"), std::string::npos)
        << "the logos' big files end with the stream agent's message 177";
    PommetPicture logo0, logo1, title;
    ASSERT_TRUE(logo0.Read(dir / "logo0.png"));
    ASSERT_TRUE(logo1.Read(dir / "logo1.png"));
    ASSERT_TRUE(title.Read(dir / "title.png"));
    EXPECT_GT(Share(logo0, kLogoBlue[0], kLogoBlue[1], kLogoBlue[2]), 0.5) << "logo 0 (blue) missing";
    EXPECT_GT(Share(logo1, 40, 140, 60), 0.5) << "logo 1 (green) missing";
    EXPECT_NE(run.out.find("> Source Script\\Startup\\Title.tsc"), std::string::npos);
    // The title: the yellow logo over the menu scene's green ground, no logo picture.
    EXPECT_GT(Share(title, 255, 254, 75), 0.08) << "no title logo";
    EXPECT_GT(Share(title, 50, 126, 50), 0.2) << "no menu scene";
    EXPECT_LT(Share(title, kLogoBlue[0], kLogoBlue[1], kLogoBlue[2]), 0.05);
    fs::remove_all(dir);
}

// Pale plates of the buttons, white texts.
bool IsPlate(const u8* p) { return p[0] > 200 && p[1] > 200 && p[2] > 100 && p[2] < 220; }
bool IsWhite(const u8* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; }
int Count(const PommetPicture& pic, u32 x0, u32 y0, u32 x1, u32 y1, bool (*what)(const u8*))
{
    int n = 0;
    for (u32 y = y0; y < y1 && y < pic.h; ++y)
        for (u32 x = x0; x < x1 && x < pic.w; ++x) n += what(pic.At(x, y));
    return n;
}

// The plain start with a valid save, driven by the remote alone: A and B held together on
// the title, profile 1 clicked, START pointed at, MOVIES clicked; the run ends in level 5.
TEST(SampleFrontEndE2E, FromTheTitleThroughTheProfileAndTheMenuToTheMovies)
{
    const fs::path dir = FrontEndFolder("chain");
    const std::string nand = " --nand '" + (dir / "nand").string() + "'";
    const PommetRunOut save = RunPommetIn(dir, "--headless --virtual-clock --frames 5" + nand + " --exec SaveCurrentData");
    ASSERT_EQ(save.code, 0) << save.out;
    // The title is in by 488; A and B from 510 to 520; the profile screen is in by 650,
    // profile 1 (160, 144) clicked at 675; the menu is in by 830; START (320, 96) pointed at
    // from 850, MOVIES (192, 307) clicked at 990.
    const fs::path input = dir / "input.txt";
    std::ofstream(input) << "510 0 buttons 0xC00\n520 0 buttons 0\n"
                            "660 0 pointer -0.5 -0.4\n675 0 buttons 0x800\n678 0 buttons 0\n"
                            "850 0 pointer 0 -0.6\n970 0 pointer -0.4 0.28\n990 0 buttons 0x800\n993 0 buttons 0\n";
    const fs::path title = dir / "title.png", profile = dir / "profile.png", menu = dir / "menu.png",
                   hover = dir / "hover.png";
    const PommetRunOut run = RunPommetIn(
        dir, "--headless --virtual-clock --frames 1110 --console --define FRONTEND" + nand + " --input '" +
                 input.string() + "' --screenshot 500:'" + title.string() + "' --screenshot 655:'" + profile.string() +
                 "' --screenshot 845:'" + menu.string() + "' --screenshot 960:'" + hover.string() + "'");
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("MenuManager : save loaded, status 1"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\tNo Comment"), std::string::npos) << "a command of the screens' scripts failed\n" << run.out;
    EXPECT_EQ(run.out.find("LaunchLevel Town"), std::string::npos);
    size_t at = 0;
    for (const char* level : {"Common", "Title", "Profile", "Menu", "Bonus"}) {
        SCOPED_TRACE(level);
        const size_t next = run.out.find(std::string("> Source Script\\Startup\\") + level + ".tsc", at);
        ASSERT_NE(next, std::string::npos) << run.out;
        at = next + 1;
    }
    EXPECT_EQ(run.out.find("> Source Script\\", at), std::string::npos) << "the run ends in level 5";

    PommetPicture t, p, m, h;
    ASSERT_TRUE(t.Read(title));
    ASSERT_TRUE(p.Read(profile));
    ASSERT_TRUE(m.Read(menu));
    ASSERT_TRUE(h.Read(hover));
    // The title: its yellow logo over the menu scene's green ground.
    EXPECT_GT(Share(t, 255, 254, 75), 0.08) << "no title logo";
    EXPECT_GT(Share(t, 50, 126, 50), 0.2) << "no menu scene";
    // The profile screen: the plate of profile 2 in the middle of the upper row, nothing at
    // the menu's START above it.
    EXPECT_GT(Count(p, 300, 130, 340, 160, IsPlate), 600);
    EXPECT_LT(Count(p, 300, 80, 340, 100, IsPlate), 50);
    // The menu: START and MOVIES; the help line shows START's help once it is pointed at.
    for (const PommetPicture* pic : {&m, &h}) {
        EXPECT_GT(Count(*pic, 270, 80, 370, 110, IsPlate), 1000);
        EXPECT_GT(Count(*pic, 140, 290, 240, 320, IsPlate), 1000);
        EXPECT_LT(Count(*pic, 300, 130, 340, 160, IsPlate), 50);
    }
    EXPECT_LT(Count(m, 0, 400, 640, 445, IsWhite), 20);
    EXPECT_GT(Count(h, 0, 400, 640, 445, IsWhite), 100) << "no help text";
    fs::remove_all(dir);
}

// The plain start without a save: after the logos the save screen's create prompt ("There is
// no save file."), CREATE and YES clicked: the save is written, and the title follows.
TEST(SampleFrontEndE2E, WithoutASaveThePlainRunGoesThroughTheCreatePrompt)
{
    const fs::path dir = FrontEndFolder("create");
    const fs::path save = dir / "nand" / "title" / "pommet" / "save";
    // The prompt is in by 490; CREATE (192, 264) clicked at 590, YES (224, 336) at 670; the
    // message holds at least 5 s before the title comes.
    const fs::path input = dir / "input.txt";
    std::ofstream(input) << "570 0 pointer -0.4 0.1\n590 0 buttons 0x800\n593 0 buttons 0\n"
                            "650 0 pointer -0.3 0.4\n670 0 buttons 0x800\n673 0 buttons 0\n";
    const fs::path prompt = dir / "prompt.png", question = dir / "question.png";
    const PommetRunOut run = RunPommetIn(
        dir, "--headless --virtual-clock --frames 1200 --console --define FRONTEND --nand '" + (dir / "nand").string() +
                 "' --input '" + input.string() + "' --screenshot 560:'" + prompt.string() + "' --screenshot 645:'" +
                 question.string() + "'");
    ASSERT_EQ(run.code, 0) << run.out;
    const size_t atSave = run.out.find("> Source Script\\Startup\\Save.tsc");
    ASSERT_NE(atSave, std::string::npos) << run.out;
    const size_t atTitle = run.out.find("> Source Script\\Startup\\Title.tsc");
    ASSERT_NE(atTitle, std::string::npos) << "no title after the save\n" << run.out;
    EXPECT_GT(atTitle, atSave) << "the title before the save screen";
    ASSERT_TRUE(fs::exists(save)) << "no save written";
    EXPECT_EQ(fs::file_size(save), 8248u);
    PommetPicture p, q;
    ASSERT_TRUE(p.Read(prompt));
    ASSERT_TRUE(q.Read(question));
    // The create prompt: its line of text and the CREATE and NO SAVE plates.
    EXPECT_GT(Count(p, 40, 130, 400, 160, IsWhite), 300) << "no prompt text";
    EXPECT_GT(Count(p, 130, 240, 250, 290, IsPlate), 2000);
    EXPECT_GT(Count(p, 390, 240, 510, 290, IsPlate), 2000);
    // The question: YES and NO, its text in the help line.
    EXPECT_GT(Count(q, 165, 310, 285, 360, IsPlate), 2000);
    EXPECT_GT(Count(q, 40, 405, 400, 440, IsWhite), 300) << "no question text";
    fs::remove_all(dir);
}

} // namespace SampleFrontEnd_testSuite
