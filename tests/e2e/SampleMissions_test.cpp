// The sample's "Missions" on the program: the common level reads it at start.
#include "Support/PommetRun.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace SampleMissions_testSuite {

namespace fs = std::filesystem;

// The plain start goes through the common level, whose agent reads the game-definition
// files once: the sample's five phases of story (train rows, four hosts, the ending) and
// its twelve missions, every line accepted.
TEST(SampleMissionsE2E, TheCommonLevelReadsTheSampleMissions)
{
    const fs::path dir = fs::path(testing::TempDir()) / ("pommet_missions_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const PommetRunOut run = RunPommetIn(dir, "--headless --virtual-clock --frames 450 --console --define FRONTEND --nand '" +
                                                  (dir / "nand").string() + "'");
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("> Source Script\\Startup\\Common.tsc"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("MissionLogicManager : \"Missions\" read: 6 phases, 12 missions"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("refused"), std::string::npos);
    fs::remove_all(dir);
}

} // namespace SampleMissions_testSuite
