// The sample world's patch-surface hill and fountain on the plain pommet run: the hill's
// shading from its colours, lights, light map and fog, and the fountain's drops moving
// between two frames.
#include "Support/PommetRun.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <unistd.h>

namespace SampleHill_testSuite {

namespace fs = std::filesystem;

struct HillShots {
    PommetPicture early, late;
};

// Frames 20 and 50 of the plain sample run on the virtual clock, without the music.
HillShots Shoot()
{
    const fs::path dir = fs::path(testing::TempDir()) / ("pommet_hill_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path a = dir / "f20.png", b = dir / "f50.png";
    const PommetRunOut run = RunPommetIn(dir, "--headless --virtual-clock --frames 60 --exec 'StopMUsic SampleMusic' "
                                              "--screenshot 20:" + a.string() + " --screenshot 50:" + b.string());
    EXPECT_EQ(run.code, 0) << run.out;
    HillShots s;
    EXPECT_TRUE(s.early.Read(a));
    EXPECT_TRUE(s.late.Read(b));
    fs::remove_all(dir);
    return s;
}

bool Drop(const u8* p) { return p[2] > p[0] + 60 && p[2] > p[1] + 20; }
int Sum(const u8* p) { return int(p[0]) + p[1] + p[2]; }

TEST(SampleHill, TheHillIsShadedAndTheFountainsDropsMove)
{
    const HillShots s = Shoot();
    ASSERT_EQ(s.early.w, 640u);
    ASSERT_EQ(s.late.w, 640u);
    const PommetPicture& p = s.early;
    // The mound behind the dog, under the lamp: lit warmer (more red) than the fogged flat
    // part of the hill in front of the crate, and both unlike the plain green slab nearer
    // the camera.
    const u8* mound = p.At(630, 170);
    const u8* flat = p.At(320, 300);
    const u8* slab = p.At(320, 420);
    EXPECT_GT(int(mound[0]), int(flat[0]) + 20) << int(mound[0]) << " " << int(flat[0]);
    EXPECT_GT(mound[1], mound[2]);
    // The fog pales the flat part: its blue is far above the slab's.
    EXPECT_GT(int(flat[2]), int(slab[2]) + 40) << int(flat[2]) << " " << int(slab[2]);
    EXPECT_GT(slab[1], slab[0] + 40);
    // Pale light blue drops left of the crate in both frames, in other places.
    size_t early = 0, late = 0, moved = 0;
    for (u32 y = 40; y < 330; ++y)
        for (u32 x = 0; x < 200; ++x) {
            const bool a = Drop(s.early.At(x, y)), b = Drop(s.late.At(x, y));
            early += a;
            late += b;
            moved += a != b;
        }
    EXPECT_GT(early, 150u);
    EXPECT_GT(late, 150u);
    EXPECT_GT(moved, 100u);
    // The drops are light: the fountain is not drawn dark.
    size_t bright = 0;
    for (u32 y = 40; y < 330; ++y)
        for (u32 x = 0; x < 200; ++x) bright += Drop(s.late.At(x, y)) && Sum(s.late.At(x, y)) > 400;
    EXPECT_GT(bright, 100u);
}

} // namespace SampleHill_testSuite
