// The sample's world animations seen from the pommet binary: the lamp keeps its colour in
// the first frames and pulses dim in its 8th second, lighting the ground beside it less.
#include "HostGx.h"
#include "Vi.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "Support/PommetRun.h"
#include "TestPaths.h"

// This suite's own names, apart from the suites compiled with it in one unit.
namespace SampleAnimsSuite {

namespace {

// The summed red and green of the hill the lamp lights (in the hub's view from above: right of
// the crate and the placed dog, on the mound).
int LampLight(const std::vector<u8>& rgb)
{
    int sum = 0;
    for (int y = 230; y < 260; y += 2)
        for (int x = 560; x < 620; x += 2) sum += rgb[(size_t(y) * 640 + x) * 3] + rgb[(size_t(y) * 640 + x) * 3 + 1];
    return sum;
}

} // namespace

TEST(SampleAnimsE2E, TheLampPulsesInItsEighthSecond)
{
    const std::filesystem::path dir = testing::TempDir() + "pommet_anims_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // (The hub's fade-in is over by frame 80.)
    const int frames[3] = {80, 400, 480};
    std::string args = "--headless --virtual-clock --frames 490";
    for (int f : frames) args += " --screenshot " + std::to_string(f) + ":" + (dir / (std::to_string(f) + ".png")).string();
    ASSERT_EQ(RunPommetQuiet(args), 0);
    int light[3];
    for (int i = 0; i < 3; ++i) {
        std::vector<u8> rgb;
        u32 w = 0, h = 0;
        ASSERT_TRUE(VIHostReadPng((dir / (std::to_string(frames[i]) + ".png")).c_str(), &rgb, &w, &h));
        ASSERT_EQ(w * h * 3, rgb.size());
        light[i] = LampLight(rgb);
    }
    std::filesystem::remove_all(dir);
    // Held at its colour until the 7th second, then clearly dimmer.
    EXPECT_EQ(light[0], light[1]);
    EXPECT_LT(light[2] * 10, light[1] * 9);
}

} // namespace SampleAnimsSuite
