// The plain sample boots with the game's class rows and the disc's own symbol headers, and a
// start-script line that names a game class gets an object of it.
#include "Support/PommetRun.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace SampleBoot_testSuite {

namespace fs = std::filesystem;

fs::path CopySample(const std::string& tag)
{
    const fs::path dir = testing::TempDir() + "pommet_boot_" + tag + "_" + std::to_string(getpid());
    fs::remove_all(dir);
    fs::copy(POMMET_SAMPLE_DATA, dir, fs::copy_options::recursive);
    return dir;
}

// The copy's start script with one line replaced (the scrambled copy goes, so the plain one
// is read).
void ReplaceInStart(const fs::path& dir, const std::string& from, const std::string& to)
{
    EXPECT_TRUE(RewriteSampleStart(dir, from, to)) << from;
}

const char* const kQuiet = " --headless --virtual-clock --frames 30 --console --exec 'StopMUsic SampleMusic'";

TEST(SampleBoot, ThePlainSampleReadsItsSymbolHeaders)
{
    const fs::path dir = CopySample("plain");
    const PommetRunOut plain = RunPommetIn(dir, std::string("--data ") + dir.string() + kQuiet);
    EXPECT_EQ(plain.code, 0);
    EXPECT_EQ(plain.out.find("header not found"), std::string::npos) << plain.out;
    EXPECT_EQ(plain.out.find("is not registered"), std::string::npos) << plain.out;

    // Without its Enum folder the same run says which headers it misses.
    fs::remove_all(dir / "Enum");
    const PommetRunOut bare = RunPommetIn(dir, std::string("--data ") + dir.string() + kQuiet);
    EXPECT_EQ(bare.code, 0);
    for (const char* header : {".\\Enum\\Engine\\ABC_Message_Engine.h", ".\\Enum\\Game\\ABC_Message_Game.h",
                               ".\\Enum\\Game\\Anim_Symbol_Game.h", ".\\Enum\\Game\\Sound_Symbol_Game.h"})
        EXPECT_NE(bare.out.find(std::string("ReadEnumFromFiles : header not found: ") + header), std::string::npos)
            << header;
    fs::remove_all(dir);
}

TEST(SampleBoot, AStartScriptLineMakesAGameClassByName)
{
    // The game's menu camera agent as the game's camera: made by name, so nothing takes its
    // place, and the game runs on.
    const fs::path gameDir = CopySample("camera_game");
    ReplaceInStart(gameDir, "SetMonoGame Town 1 SplineCameraAgent_Z\n", "SetMonoGame Town 1 MenuCameraAgent\n");
    const PommetRunOut game = RunPommetIn(gameDir, "--data " + gameDir.string() + kQuiet);
    EXPECT_EQ(game.code, 0);
    EXPECT_NE(game.out.find("> SetMonoGame Town 1 MenuCameraAgent"), std::string::npos) << game.out;
    EXPECT_NE(game.out.find("> ActivateGame Town"), std::string::npos) << game.out;
    EXPECT_EQ(game.out.find("is no camera agent class"), std::string::npos) << game.out;

    // A name that no row has is replaced, and said so.
    const fs::path noneDir = CopySample("camera_none");
    ReplaceInStart(noneDir, "SetMonoGame Town 1 SplineCameraAgent_Z\n", "SetMonoGame Town 1 NoSuchCamera\n");
    const PommetRunOut none = RunPommetIn(noneDir, "--data " + noneDir.string() + kQuiet);
    EXPECT_EQ(none.code, 0);
    EXPECT_NE(none.out.find("SetGame : NoSuchCamera is no camera agent class; CameraAgent_Z takes its place"),
              std::string::npos)
        << none.out;
    for (const fs::path& d : {gameDir, noneDir}) fs::remove_all(d);
}

} // namespace SampleBoot_testSuite
