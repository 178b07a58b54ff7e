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
#include "Support/PommetRun.h"

namespace {

struct PommetRun {
    int code;
    std::string err;
};

// Runs pommet past the boot's strap screen (PommetRun.h) unless the test drives it; err holds
// its error output, or all of its output with everything.
PommetRun RunPommetInput(const std::string& args, bool everything = false, StrapRun how = StrapRun::Pressed)
{
    const std::filesystem::path dir = testing::TempDir() + "pommet_input_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    PommetRun r;
    if (everything) {
        const PommetRunOut run = RunPommetIn(dir, args, how);
        r = {run.code, run.out};
    } else {
        const PommetRunOutErr run = RunPommetSplit(dir, args, 60, how);
        r = {run.code, run.err};
    }
    std::filesystem::remove_all(dir);
    return r;
}

} // namespace

TEST(RemoteInput, ScriptedRunEndsWellWithItsPictures)
{
    const std::filesystem::path dir = testing::TempDir() + "pommet_input_dir_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    InputScriptWriter_Z moves;
    moves.Connect(1, 0).Pointer(1, 0, -0.5f, -0.5f).Pointer(20, 0, 0.5f, 0.25f).Buttons(25, 0, WPAD_BUTTON_A);
    ASSERT_TRUE(moves.WriteFile((dir / "moves.txt").string()));
    const PommetRun r = RunPommetInput("--headless --virtual-clock --frames 40 --input " + (dir / "moves.txt").string() +
                            " --screenshot 10:" + (dir / "a.png").string() + " --screenshot 30:" +
                            (dir / "b.png").string());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "a.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "b.png"));
    std::filesystem::remove_all(dir);
}

// The plain run reads remote 0: the boot script adds it, and with --console the program says
// when the scripted remote connects and when it is gone again; with no remote (headless,
// no --input, the strap screen left to its time) nothing is said, and a data copy whose boot
// script adds no remote never reads one.
TEST(RemoteInput, ThePlainSampleRunReadsRemoteZero)
{
    const std::filesystem::path dir = testing::TempDir() + "pommet_input_plain_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    InputScriptWriter_Z moves;
    moves.Connect(5, 0).Pointer(6, 0, 0.25f, -0.25f).Buttons(8, 0, WPAD_BUTTON_A).Disconnect(20, 0);
    const std::string input = (dir / "moves.txt").string();
    ASSERT_TRUE(moves.WriteFile(input));
    const std::string run = "--headless --virtual-clock --frames 30 --console";

    PommetRun r = RunPommetInput(run + " --input " + input, true);
    EXPECT_EQ(r.code, 0) << r.err;
    const size_t added = r.err.find("> AddInputDevice 0");
    const size_t connected = r.err.find("RVLInput_Z : remote 0 connected");
    const size_t gone = r.err.find("RVLInput_Z : remote 0 not connected");
    ASSERT_NE(added, std::string::npos) << r.err;
    ASSERT_NE(connected, std::string::npos) << r.err;
    ASSERT_NE(gone, std::string::npos) << r.err;
    EXPECT_LT(added, connected);
    EXPECT_LT(connected, gone);
    EXPECT_EQ(r.err.find("RVLInput_Z : remote 0 connected", connected + 1), std::string::npos) << "said once";

    r = RunPommetInput(run, true, StrapRun::ByTest);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("> AddInputDevice 0"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("RVLInput_Z : remote"), std::string::npos) << r.err;

    // The same remote on a copy of the sample whose boot script leaves the remote out.
    const std::filesystem::path data = dir / "data";
    std::filesystem::copy(POMMET_SAMPLE_DATA, data, std::filesystem::copy_options::recursive);
    for (const char* name : {"Boot.tsc", "Boot.csc"}) {
        const std::filesystem::path script = data / name;
        if (!std::filesystem::exists(script)) continue;
        std::ifstream in(script, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        const size_t at = s.find("AddInputDevice 0");
        if (at == std::string::npos) {
            std::filesystem::remove(script);    // the scrambled copy: the plain one is read
            continue;
        }
        s.replace(at, 16, "// no remote");
        std::ofstream(script, std::ios::binary) << s;
    }
    r = RunPommetInput(run + " --input " + input + " --data " + data.string(), true, StrapRun::ByTest);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("RVLInput_Z : remote"), std::string::npos) << r.err;
    std::filesystem::remove_all(dir);
}

TEST(RemoteInput, ABrokenInputFileIsABadOption)
{
    const std::filesystem::path dir = testing::TempDir() + "pommet_input_bad_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    std::ofstream((dir / "bad.txt").string()) << "1 0 connect\n1 0 pointer 0.5\n";
    PommetRun r = RunPommetInput("--headless --frames 2 --input " + (dir / "bad.txt").string(), false, StrapRun::ByTest);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
    r = RunPommetInput("--headless --frames 2 --input " + (dir / "none.txt").string(), false, StrapRun::ByTest);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("none.txt"), std::string::npos) << r.err;
    std::filesystem::remove_all(dir);
}
