// The sample world's patch-surface hill, under the crate and the dogs, and its fountain, which
// stands outside the hub's view: "SwitchCameraUser 0" and "FitOnObject SampleFountain" at the
// end of a data copy's start script take the camera off the hub's camera zone and move it
// behind the fountain, still looking at the crate, the whole hill beyond. Checked: the hill's shading from its colours, lights, light map and fog,
// and the fountain's drops moving between two frames.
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

// Frames 80 and 110 of the sample run framed on the fountain (after the hub's fade-in), on the
// virtual clock.
HillShots Shoot()
{
    const fs::path dir = fs::path(testing::TempDir()) / ("pommet_hill_" + std::to_string(getpid()));
    fs::remove_all(dir);
    const fs::path data = dir / "data";
    fs::create_directories(dir);
    fs::copy(POMMET_SAMPLE_DATA, data, fs::copy_options::recursive);
    // (The hub's zone camera would take the camera back each frame: the free camera instead.)
    EXPECT_TRUE(AppendToSampleStart(data, "SwitchCameraUser 0"));
    EXPECT_TRUE(AppendToSampleStart(data, "FitOnObject SampleFountain"));

    const fs::path a = dir / "f80.png", b = dir / "f110.png";
    const PommetRunOut run =
        RunPommetIn(dir, "--headless --virtual-clock --frames 120 --data " + data.string() +
                             " --exec 'StopMUsic SampleMusic' --screenshot 80:" + a.string() + " --screenshot 110:" + b.string());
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
    // The flat rim near the ground, under the player dog and the crate, is pale with the fog
    // (its blue far above the slab's); the mound's top right of them rises out of it, warm
    // with the lamp above it, ochre; the slab in front stays plain green.
    const u8* mound = p.At(480, 200);
    const u8* flat = p.At(180, 268);
    const u8* slab = p.At(320, 420);
    EXPECT_GT(int(flat[2]), int(slab[2]) + 40) << int(flat[2]) << " " << int(slab[2]);
    EXPECT_LT(int(mound[2]) + 30, int(flat[2])) << int(mound[2]) << " " << int(flat[2]);
    EXPECT_GT(int(mound[0]), int(flat[0]) + 40) << int(mound[0]) << " " << int(flat[0]);
    EXPECT_GT(mound[1], mound[2]);
    EXPECT_GT(slab[1], slab[0] + 40);
    // Light blue drops in front of the hill's left rim in both frames, in other places.
    size_t early = 0, late = 0, moved = 0;
    for (u32 y = 235; y < 370; ++y)
        for (u32 x = 180; x < 340; ++x) {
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
