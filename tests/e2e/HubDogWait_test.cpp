// The hub's dog as the program makes it: its player mover puts it on the ground in the wait
// state ("PState:wait" on the console) and, after the long-wait delay of its description
// (3 s times 1 + a random number), plays the long wait: the dog looks around and its tail
// swings far out to the left of its body, where the idle never reaches. The hub's camera looks
// at the dog from high behind it; the pointer is off in the picture's corner, so its cursor
// leaves the dog's back, where the tail is, in sight.
#include "Support/PommetRun.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace HubDogWait_testSuite {

namespace fs = std::filesystem;

// Orange fur left of the dog's body and its back (the dog stands in the middle of the hub's
// view, its body from x = 298 on while it waits).
int TailOut(const PommetPicture& p)
{
    int n = 0;
    for (u32 y = 200; y < 245; ++y)
        for (u32 x = 270; x < 295; ++x) {
            const u8* c = p.At(x, y);
            n += c[0] > 170 && c[1] > 80 && c[1] < 170 && c[2] < 110;
        }
    return n;
}

TEST(PommetE2E, TheHubDogWaitsThenPlaysALongWait)
{
    const fs::path dir = testing::TempDir() + "pommet_dog_wait_" + std::to_string(getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The wait begins as the hub starts; the long wait 3 to 6 s later, then every 4.5 to 7.5 s.
    std::vector<unsigned> frames;
    for (unsigned f = 160; f <= 640; f += 15) frames.push_back(f);
    const fs::path input = dir / "pointer.txt";
    std::ofstream(input) << "1 0 pointer 0.8750 0.8333\n";
    std::string args = "--headless --virtual-clock --console --frames 650 --input " + input.string();
    for (unsigned f : frames) args += " --screenshot " + std::to_string(f) + ":" + (dir / (std::to_string(f) + ".png")).string();
    const PommetRunOut r = RunPommetIn(dir, args);
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("Status 17 : PState:wait"), std::string::npos) << r.out.substr(0, 4000);

    std::vector<int> out;
    for (unsigned f : frames) {
        PommetPicture p;
        ASSERT_TRUE(p.Read(dir / (std::to_string(f) + ".png"))) << f;
        out.push_back(TailOut(p));
    }
    std::string seen;
    for (size_t i = 0; i < frames.size(); ++i) seen += std::to_string(frames[i]) + ":" + std::to_string(out[i]) + " ";
    SCOPED_TRACE(seen);
    // Standing first (the camera settled): nothing out during the first 3 s of the wait.
    for (size_t i = 0; i < frames.size() && frames[i] < 180; ++i) EXPECT_EQ(out[i], 0) << frames[i];
    // Then the long wait, and back to the wait.
    size_t first = 0;
    while (first < out.size() && out[first] == 0) ++first;
    ASSERT_LT(first, out.size()) << "no long wait in the run";
    size_t back = first;
    while (back < out.size() && out[back] > 0) ++back;
    EXPECT_LT(back, out.size()) << "the long wait does not end";
    EXPECT_LE(back - first, 7u);   // 1.5 s: at most 90 frames, six or seven shots
    fs::remove_all(dir);
}

} // namespace HubDogWait_testSuite
