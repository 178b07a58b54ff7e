// The sample's start on the program: "--define HUB" goes straight into the hub; the plain
// run shows the start-up logos (each in a big file of its own), then, with a valid save,
// the title over the menu scene.
#include "Support/PommetRun.h"
#include <gtest/gtest.h>
#include <filesystem>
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

} // namespace SampleFrontEnd_testSuite
