// pommet reads the remotes from a scripted input file written by the data kit.
#include "InputWriters.h"
#include "Pad.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include "TestPaths.h"

namespace {

struct PommetRun {
    int code;
    std::string err;
};

PommetRun RunPommet(const std::string& args)
{
    const std::string base = testing::TempDir() + "pommet_input_" + std::to_string(getpid());
    const std::string cmd = "timeout 60 " POMMET_BIN " " + args + " >/dev/null 2>" + base + ".err";
    const int status = std::system(cmd.c_str());
    std::ifstream in(base + ".err");
    std::stringstream s;
    s << in.rdbuf();
    std::remove((base + ".err").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, s.str()};
}

} // namespace

TEST(RemoteInput, ScriptedRunEndsWellWithItsPictures)
{
    const std::filesystem::path dir = testing::TempDir() + "pommet_input_dir_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    InputScriptWriter_Z moves;
    moves.Connect(1, 0).Pointer(1, 0, -0.5f, -0.5f).Pointer(20, 0, 0.5f, 0.25f).Buttons(25, 0, WPAD_BUTTON_A);
    ASSERT_TRUE(moves.WriteFile((dir / "moves.txt").string()));
    const PommetRun r = RunPommet("--headless --virtual-clock --frames 40 --input " + (dir / "moves.txt").string() +
                            " --screenshot 10:" + (dir / "a.png").string() + " --screenshot 30:" +
                            (dir / "b.png").string() + " --exec \"AddInputDevice 0\"");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "a.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "b.png"));
    std::filesystem::remove_all(dir);
}

TEST(RemoteInput, ABrokenInputFileIsABadOption)
{
    const std::filesystem::path dir = testing::TempDir() + "pommet_input_bad_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    std::ofstream((dir / "bad.txt").string()) << "1 0 connect\n1 0 pointer 0.5\n";
    PommetRun r = RunPommet("--headless --frames 2 --input " + (dir / "bad.txt").string());
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
    r = RunPommet("--headless --frames 2 --input " + (dir / "none.txt").string());
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("none.txt"), std::string::npos) << r.err;
    std::filesystem::remove_all(dir);
}
