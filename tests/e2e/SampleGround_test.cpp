// The sample's patch-surface hill as the ground of the hub's view, from the pommet binary: its
// fogged rim around the crate, paler than the plain slab in front, and the lamp's light on it
// on the mound, which dims with the lamp's pulse in its 8th second. (The hub's camera zone
// looks down on the Town from above; its fade-in is over by frame 80.)
#include "Support/PommetRun.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace SampleGround_testSuite {

namespace fs = std::filesystem;

// Mean of channel c over the rectangle [x0, x1) x [y0, y1).
int Mean(const PommetPicture& p, u32 x0, u32 x1, u32 y0, u32 y1, int c)
{
    int sum = 0, n = 0;
    for (u32 y = y0; y < y1; ++y)
        for (u32 x = x0; x < x1; ++x, ++n) sum += p.At(x, y)[c];
    return n ? sum / n : 0;
}

TEST(SampleGroundE2E, TheFirstViewStandsOnTheHillWhichTheLampLights)
{
    const fs::path dir = fs::path(testing::TempDir()) / ("pommet_ground_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const int frames[3] = {80, 400, 480};
    std::string args = "--headless --virtual-clock --frames 490 --exec 'StopMUsic SampleMusic'";
    for (int f : frames) args += " --screenshot " + std::to_string(f) + ":" + (dir / (std::to_string(f) + ".png")).string();
    ASSERT_EQ(RunPommetQuiet(args, 300), 0);
    PommetPicture p[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(p[i].Read(dir / (std::to_string(frames[i]) + ".png")));
        ASSERT_EQ(p[i].w, 640u);
    }
    fs::remove_all(dir);

    // The hill's rim left of the crate and below it: pale with the fog near the ground, its blue
    // far above the slab's in front of the hill's edge (lower left), which stays plain green.
    const PommetPicture& first = p[0];
    const int rimBlue = Mean(first, 220, 320, 300, 360, 2), slabBlue = Mean(first, 180, 380, 420, 470, 2);
    const int slabGreen = Mean(first, 180, 380, 420, 470, 1), slabRed = Mean(first, 180, 380, 420, 470, 0);
    EXPECT_GT(rimBlue, slabBlue + 30) << rimBlue << " " << slabBlue;
    EXPECT_GT(slabGreen, slabRed + 40);
    // Right of the crate and the placed dog, on the mound under the lamp: the lamp's warm light,
    // brighter than the rim away from it ...
    auto warm = [](const PommetPicture& q, u32 x0, u32 x1, u32 y0, u32 y1) {
        return Mean(q, x0, x1, y0, y1, 0) + Mean(q, x0, x1, y0, y1, 1);
    };
    const int lamp = warm(p[1], 560, 620, 230, 260), away = warm(p[1], 220, 320, 300, 360);
    EXPECT_GT(lamp, away + 80) << lamp << " " << away;
    // ... held at frame 80 and 400, clearly dimmer with the lamp at frame 480.
    EXPECT_EQ(warm(p[0], 560, 620, 230, 260), lamp);
    EXPECT_LT(warm(p[2], 560, 620, 230, 260) * 10, lamp * 9);
}

} // namespace SampleGround_testSuite
