// The sample world's patch-surface hill and fountain, which stand behind the first view's
// camera: "FitOnObject SampleHill" at the end of a data copy's start script moves the camera
// behind them, still looking at the crate. Checked: the hill's shading from its colours,
// light, light map and fog, and the fountain's drops moving between two frames.
#include "Support/PommetRun.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace SampleHill_testSuite {

namespace fs = std::filesystem;

struct HillShots {
    PommetPicture early, late;
};

// Frames 20 and 50 of the sample run framed on the hill, on the virtual clock.
HillShots Shoot()
{
    const fs::path dir = fs::path(testing::TempDir()) / ("pommet_hill_" + std::to_string(getpid()));
    fs::remove_all(dir);
    const fs::path data = dir / "data";
    fs::create_directories(dir);
    fs::copy(POMMET_SAMPLE_DATA, data, fs::copy_options::recursive);
    EXPECT_TRUE(AppendToSampleStart(data, "FitOnObject SampleHill"));

    const fs::path a = dir / "f20.png", b = dir / "f50.png";
    const PommetRunOut run =
        RunPommetIn(dir, "--headless --virtual-clock --frames 60 --data " + data.string() +
                             " --exec 'StopMUsic SampleMusic' --screenshot 20:" + a.string() + " --screenshot 50:" + b.string());
    EXPECT_EQ(run.code, 0) << run.out;
    HillShots shots;
    EXPECT_TRUE(shots.early.Read(a));
    EXPECT_TRUE(shots.late.Read(b));
    fs::remove_all(dir);
    return shots;
}

bool Drop(const u8* p) { return p[2] > p[0] + 60 && p[2] > p[1] + 20; }
int Sum(const u8* p) { return int(p[0]) + p[1] + p[2]; }

TEST(SampleHill, TheHillIsShadedAndTheFountainsDropsMove)
{
    const HillShots s = Shoot();
    ASSERT_EQ(s.early.w, 640u);
    ASSERT_EQ(s.late.w, 640u);
    const PommetPicture& p = s.early;
    // The flat rim near the ground is pale with the fog (its blue far above the slab's); the
    // mound's top rises out of it, darker and greener; the slab in front stays plain green.
    const u8* mound = p.At(440, 250);
    const u8* flat = p.At(320, 340);
    const u8* slab = p.At(320, 420);
    EXPECT_GT(int(flat[2]), int(slab[2]) + 40) << int(flat[2]) << " " << int(slab[2]);
    EXPECT_LT(int(mound[2]) + 30, int(flat[2])) << int(mound[2]) << " " << int(flat[2]);
    EXPECT_GT(Sum(flat), Sum(mound) + 60);
    EXPECT_GT(mound[1], mound[2]);
    EXPECT_GT(slab[1], slab[0] + 40);
    // Light blue drops on the hill's left rim in both frames, in other places.
    size_t early = 0, late = 0, moved = 0;
    for (u32 y = 225; y < 330; ++y)
        for (u32 x = 150; x < 260; ++x) {
            const bool a = Drop(s.early.At(x, y)), b = Drop(s.late.At(x, y));
            early += a;
            late += b;
            moved += a != b;
        }
    EXPECT_GT(early, 60u);
    EXPECT_GT(late, 60u);
    EXPECT_GT(moved, 60u);
}

} // namespace SampleHill_testSuite
