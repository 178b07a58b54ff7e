// End-to-end runs of the pommet binary, each under a time-out.
#include "BigFileWriter.h"
#include "AnimWriters.h"
#include "SceneWriters.h"
#include "ScriptWriter.h"
#include "SoundWriters.h"
#include "GameWriters.h"
#include "SceneWriters.h"
#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include "TestPaths.h"
#include "Support/PommetRun.h"
#include "SampleSet.h"

extern char** environ;

namespace {

struct RunResult {
    int code;
    std::string out, err;
};

// Runs pommet with the arguments (already quoted for the shell), 60 s at most, past the boot's
// strap screen (PommetRun.h) unless the run's frame numbers are what it tests.
RunResult RunPommet(const std::string& args, StrapRun how = StrapRun::Pressed)
{
    const std::filesystem::path dir = testing::TempDir() + "pommet_e2e_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const PommetRunOutErr run = RunPommetSplit(dir, args, 60, how);
    std::filesystem::remove_all(dir);
    return {run.code, run.out, run.err};
}

// True once the process has a handler for the signal (bit sig-1 of SigCgt).
bool Catches(pid_t pid, int sig)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
    }
    return false;
}

} // namespace

TEST(PommetE2E, HeadlessFramesEndsWithPowerOff)
{
    RunResult r = RunPommet("--headless --frames 5");
    EXPECT_EQ(r.code, 0) << r.err;
    r = RunPommet("--headless --virtual-clock --frames 3 --console --exec 'SetFrame 1' --data-key 7");
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST(PommetE2E, BadOptionsPrintUsageAndExitTwo)
{
    const char* lines[] = {"--bogus", "--frames", "--frames 0", "--language klingon", "--video secam", "extra"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        RunResult r = RunPommet(line, StrapRun::ByTest);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("usage: pommet"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(PommetE2E, ScreenshotsThatCannotBeTakenAreRefusedAtStart)
{
    const std::string dir = testing::TempDir() + "pommet_shots_" + std::to_string(getpid());
    std::filesystem::create_directories(dir + "/folder.png");
    struct Case { std::string args; std::string says; bool usage; };
    const Case cases[] = {
        {"--screenshot 1:" + dir + "/missing/x.png", "cannot be written: No such file or directory", false},
        {"--screenshot 1:" + dir + "/folder.png", "cannot be written: it is a folder", false},
        // Start-up shows picture 1; frame 5 ends with picture 6.
        {"--screenshot 7:" + dir + "/late.png", "--screenshot 7:" + dir + "/late.png lies beyond --frames 5", true},
        {"--screenshot 0:" + dir + "/zero.png", "bad value '0:" + dir + "/zero.png' for --screenshot", true},
        // The sound file is refused as a picture is.
        {"--audio-out " + dir + "/missing/x.wav", "--audio-out " + dir + "/missing/x.wav cannot be written: No such file",
         false},
        {"--audio-out " + dir + "/folder.png", "cannot be written: it is a folder", false},
        {"--audio-out ''", "bad value '' for --audio-out", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        RunResult r = RunPommet("--headless --frames 5 " + c.args, StrapRun::ByTest);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("usage: pommet") != std::string::npos, c.usage) << r.err;
    }
    // A picture that can be written is, and nothing is left behind by the check.
    RunResult r = RunPommet("--headless --frames 2 --screenshot 3:" + dir + "/ok.png");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir + "/ok.png"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/late.png"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/zero.png"));
    std::filesystem::remove_all(dir);
}

TEST(PommetE2E, HelpPrintsOneLinePerOption)
{
    RunResult r = RunPommet("--help", StrapRun::ByTest);
    EXPECT_EQ(r.code, 0);
    const char* options[] = {"--help", "--data", "--nand", "--headless", "--frames", "--virtual-clock", "--input",
                             "--screenshot", "--exec", "--language", "--aspect", "--video", "--console", "--data-key",
                             "--audio-out"};
    for (const char* o : options) {
        SCOPED_TRACE(o);
        EXPECT_NE(r.out.find(std::string("\n  ") + o + " "), std::string::npos);
    }
    EXPECT_EQ(r.err, "");
}

TEST(PommetE2E, TerminateSignalIsAPowerOff)
{
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        const char* argv[] = {POMMET_BIN, "--headless", "--virtual-clock", nullptr};
        pid_t pid;
        ASSERT_EQ(posix_spawn(&pid, POMMET_BIN, nullptr, nullptr, (char* const*)argv, environ), 0);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!Catches(pid, sig) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(pid, sig);
        int status = 0;
        pid_t done = 0;
        while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (done == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "pommet did not stop";
        }
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

TEST(PommetE2E, BootAndStartScriptsRunFromTheDataFolder)
{
    const std::filesystem::path dir = testing::TempDir() + "pommet_e2e_scripts_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(WriteScript(dir / "Boot.tsc", ScriptText({"PrintMemStatus", "// PrintSoundStats"})));
    // The start script only in its scrambled form, read with the key given on the command line.
    ASSERT_TRUE(WriteScrambledScript(dir / "Script" / "Startup" / "Start.csc", ScriptText({"PrintMemBlocs"}, "\n"), 7));
    RunResult r = RunPommet("--headless --frames 3 --console --data-key 7 --data " + dir.string());
    std::filesystem::remove_all(dir);
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string all = r.out + r.err;
    const size_t boot = all.find("> Source Boot.tsc");
    const size_t first = all.find("> PrintMemStatus");
    const size_t start = all.find("> Source Script\\Startup\\Start.tsc");
    const size_t second = all.find("> PrintMemBlocs");
    ASSERT_NE(boot, std::string::npos) << all;
    ASSERT_NE(first, std::string::npos) << all;
    ASSERT_NE(start, std::string::npos) << all;
    ASSERT_NE(second, std::string::npos) << all;
    EXPECT_LT(boot, first);
    EXPECT_LT(first, start);
    EXPECT_LT(start, second);
    EXPECT_EQ(all.find("PrintSoundStats"), std::string::npos);   // a comment
}

TEST(PommetE2E, TheSampleStartScriptGoesOnOnceItsBigFileIsLoaded)
{
    // The --exec line runs before the first frame, while the start script waits after
    // "OpenBF"; the script's next line comes only once the stream has ended.
    RunResult r = RunPommet("--headless --frames 30 --console --virtual-clock --exec 'SetFrame 1'");
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string all = r.out + r.err;
    const size_t open = all.find("> OpenBF Sample");
    const size_t exec = all.find("> SetFrame 1");
    const size_t loaded = all.find("OpenBF : \\BigFiles\\Sample.DBR loaded, 4 objects");
    const size_t next = all.find("> CheckHandles");
    ASSERT_NE(open, std::string::npos) << all;
    ASSERT_NE(exec, std::string::npos) << all;
    ASSERT_NE(loaded, std::string::npos) << all;
    ASSERT_NE(next, std::string::npos) << all;
    EXPECT_LT(open, exec);
    EXPECT_LT(exec, loaded);
    EXPECT_LT(loaded, next);
}

namespace {

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
    return n;
}

// A data folder made of the sample's boot script and a start script, plus what a case adds.
struct HostileFolder {
    const char* name;
    std::vector<std::string> boot, start;
    void (*extra)(const std::filesystem::path& dir);
    const char* says;       // the one message expected (once); null: none
    const char* notSaid;    // never in the output; null: nothing
    const char* goesOn;     // a line that runs after the fault
};

void EmptyScript(const std::filesystem::path& dir)
{
    std::ofstream(dir / "Empty.tsc").close();
}

void ScriptLinkedOut(const std::filesystem::path& dir)
{
    const std::filesystem::path outside = dir.string() + "_outside.tsc";
    ASSERT_TRUE(WriteScript(outside, ScriptText({"PrintMemBlocs"})));
    std::filesystem::create_symlink(outside, dir / "Out.tsc");
}

void LoopWorldBigFile(const std::filesystem::path& dir)
{
    BigFileWriter bf;
    for (const SceneRecord& r : MakeFatherLoopWorld()) ASSERT_TRUE(bf.Add(r.className, r.objectName, r.payload));
    std::filesystem::create_directories(dir / "BigFiles");
    ASSERT_TRUE(bf.Save((dir / "BigFiles" / "LOOP.DBR").string())) << bf.Error();
}

void BigFileFolder(const std::filesystem::path& dir)
{
    std::filesystem::create_directories(dir / "BigFiles" / "FOLDER.DBR");
}

void ZeroByteBigFile(const std::filesystem::path& dir)
{
    std::filesystem::create_directories(dir / "BigFiles");
    std::ofstream(dir / "BigFiles" / "ZERO.DBR").close();
}

void OldHeaderBigFile(const std::filesystem::path& dir)
{
    BigFileWriter bf;
    bf.SetHeaderText("Bigfile Data v1.75 ");
    std::filesystem::create_directories(dir / "BigFiles");
    ASSERT_TRUE(bf.Save((dir / "BigFiles" / "OLD.DBR").string())) << bf.Error();
}

void BigFileLinkedOut(const std::filesystem::path& dir)
{
    BigFileWriter bf;
    const std::filesystem::path outside = dir.string() + "_outside.dbr";
    ASSERT_TRUE(bf.Save(outside.string())) << bf.Error();
    std::filesystem::create_directories(dir / "BigFiles");
    std::filesystem::create_symlink(outside, dir / "BigFiles" / "OUT.DBR");
}

// The sample's bark, then in a second big file an object library holding a larger sound of
// the same name (5,000 bytes of samples after 4,576): a nested object is made even while one
// of its name lives, and the auxiliary block named after the first cannot hold it.
void BarksOfOneName(const std::filesystem::path& dir)
{
    std::filesystem::create_directories(dir / "BigFiles");
    BigFileWriter first;
    PayloadWriter bark;
    WriteSound(bark, "SampleBark", MakeSampleBark());
    ASSERT_TRUE(first.Add("Sound", "SampleBark", bark)) << first.Error();
    ASSERT_TRUE(first.Save((dir / "BigFiles" / "BARK.DBR").string())) << first.Error();

    SoundRecord larger = MakeSampleBark();
    larger.adpcm = EncodeAdpcm(MakeTone(500.0f, 8000.0f, 8750, 32000));
    ASSERT_EQ(larger.adpcm.bytes.size(), 5000u);
    std::vector<NestedObjectRecord> objects(1);
    objects[0].className = "Sound";
    objects[0].objectName = "SampleBark";
    WriteSound(objects[0].payload, "SampleBark", larger);
    BigFileWriter second;
    PayloadWriter library;
    WriteGameObj(library, "DB:>Barks.TGAMEOBJ", objects);
    ASSERT_TRUE(second.Add("GameObj", "DB:>Barks.TGAMEOBJ", library)) << second.Error();
    ASSERT_TRUE(second.Save((dir / "BigFiles" / "BARK2.DBR").string())) << second.Error();
}

} // namespace

TEST(PommetE2E, HostileDataFoldersEndWithOneMessageAndTheScriptGoesOn)
{
    const std::vector<std::string> boot = {"SetBFPath BigFiles\\", "EnableBF Read"};
    std::vector<std::string> selfBoot(10, "Source Boot.tsc");
    selfBoot.insert(selfBoot.end(), boot.begin(), boot.end());
    selfBoot.push_back("PrintMemStatus");
    auto bootThen = [&boot](std::vector<std::string> more) {
        more.insert(more.begin(), boot.begin(), boot.end());
        return more;
    };
    const HostileFolder cases[] = {
        {"a boot script that runs itself on ten lines", selfBoot, {"PrintSoundStats"}, nullptr,
         "ConsoleInterp_Z : Boot.tsc is open already", nullptr, "> PrintMemStatus"},
        {"a world whose nodes are each other's father", boot, {"OpenBF Loop", "PrintSoundStats"}, LoopWorldBigFile,
         "its node links do not form a tree", nullptr, "> PrintSoundStats"},
        {"an empty script", bootThen({"Source Empty.tsc", "PrintMemStatus"}), {}, EmptyScript, nullptr,
         "cannot be opened", "> PrintMemStatus"},
        {"control bytes in a script line", bootThen({"PrintMemStatus \x1b]0:owned\x07\x1b[2J", "PrintSoundStats"}), {},
         nullptr, "> PrintMemStatus \\x1B]0:owned\\x07\\x1B[2J", "\x1b", "> PrintSoundStats"},
        {"a script linked to a file outside the folder", bootThen({"Source Out.tsc", "PrintSoundStats"}), {},
         ScriptLinkedOut, "refused OUT.TSC (a link leads out of the root)", "> PrintMemBlocs", "> PrintSoundStats"},
        {"a missing big file", boot, {"OpenBF Missing", "PrintSoundStats"}, nullptr,
         "MISSING.DBR is not on the disc; the load is aborted", nullptr, "> PrintSoundStats"},
        {"a big file that is a folder", boot, {"OpenBF Folder", "PrintSoundStats"}, BigFileFolder,
         "FOLDER.DBR is no file that can be opened; the load is aborted", nullptr, "> PrintSoundStats"},
        {"a 0-byte big file", boot, {"OpenBF Zero", "PrintSoundStats"}, ZeroByteBigFile,
         "ZERO.DBR is no big file: it is shorter than its header", nullptr, "> PrintSoundStats"},
        {"a big file with a bad header", boot, {"OpenBF Old", "PrintSoundStats"}, OldHeaderBigFile,
         "OLD.DBR is no big file: the header text", nullptr, "> PrintSoundStats"},
        {"a big file linked outside the folder", boot, {"OpenBF Out", "PrintSoundStats"}, BigFileLinkedOut,
         "OUT.DBR (a link leads out of the root)", nullptr, "> PrintSoundStats"},
        {"a larger sound of a name already loaded", boot,
         {"OpenBF Bark", "OpenBF Bark2", "LoadObjectLib Barks", "CheckHandles", "PrintMemStatus", "PrintSoundStats"},
         BarksOfOneName,
         "5000 bytes do not fit the block of 4576", "run past their block", "> PrintSoundStats"},
    };
    for (const HostileFolder& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path dir = testing::TempDir() + "pommet_hostile_" + std::to_string(getpid());
        std::filesystem::remove_all(dir);
        ASSERT_TRUE(WriteScript(dir / "Boot.tsc", ScriptText(c.boot)));
        ASSERT_TRUE(WriteScript(dir / "Script" / "Startup" / "Start.tsc", ScriptText(c.start)));
        if (c.extra) c.extra(dir);
        RunResult r = RunPommet("--headless --frames 60 --console --data " + dir.string());
        std::filesystem::remove_all(dir);
        std::filesystem::remove(dir.string() + "_outside.tsc");
        std::filesystem::remove(dir.string() + "_outside.dbr");
        const std::string all = r.out + r.err;
        EXPECT_EQ(r.code, 0) << all;
        const size_t after = all.rfind(c.goesOn);
        ASSERT_NE(after, std::string::npos) << all;
        if (c.says) {
            EXPECT_EQ(Count(all, c.says), 1u) << all;
            EXPECT_LT(all.find(c.says), after) << all;
        }
        if (c.notSaid) { EXPECT_EQ(all.find(c.notSaid), std::string::npos) << all; }

    }
}

TEST(PommetE2E, TheSampleRunHasNoMessageFromTheCollisionCode)
{
    RunResult r = RunPommet("--headless --frames 30 --console");
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string all = r.out + r.err;
    EXPECT_NE(all.find("SampleWorld.DBR loaded"), std::string::npos) << all;
    for (const char* word : {"World_Z", "SeadHandle_Z", "Collision"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(all.find(word), std::string::npos) << all;
    }
}

TEST(PommetE2E, TheSampleRunHasNoMessageFromTheSoundCode)
{
    RunResult r = RunPommet("--headless --frames 120 --console");
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string all = r.out + r.err;
    EXPECT_NE(all.find("SampleWorld.DBR loaded"), std::string::npos) << all;
    for (const char* word : {"Sound", "LipSync", "Audio", "sound"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(all.find(word), std::string::npos) << all;
    }
}

TEST(PommetE2E, TheSampleWorldLoadsWithTheDogsSkeletonAndAnimation)
{
    RunResult r = RunPommet("--headless --frames 30 --console");
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string all = r.out + r.err;
    // Every record of the sample world made an object (its skeleton and animation among them),
    // and so did the nested ones: the mesh data of the hidden mesh, the slab, the crate, the
    // slope and the wall, the three dogs' (the placed one, the player library's, with its node,
    // and the cut-scene's character template) level-of-detail data with its skeleton, the
    // skeleton's fur material and mesh data, the user texts of the dynamic bones in the four
    // copies of the skeleton, and the cursor
    // library's hand node with its mesh data; the platform's mesh data and the world's two
    // animations; the hill's surface data and the fountain's particle data;
    // the crate's level-of-detail data (over its mesh data) and the data of the sprites riding the platform; the breakable object's level-of-detail data with its
    // skeleton, the skeleton's two materials and the mesh data of its eight objects; the other
    // character's copy of the dog's data (4 and the bones' user texts) and the bag's
    // level-of-detail data over its mesh data; the hub's: the trunk's level-of-detail data over
    // its mesh data and the wall's mesh data, and in Mirabine's library her node with its copy
    // of the dog's data (4 and the bones' user texts). The hand is a skin: its level-of-detail
    // data holds a skeleton with the plate's material over the mesh data (3 more), and so is
    // the trunk, whose skeleton holds its material (3 more).
    size_t nested = 0;
    for (const BoneRecord& b : MakeSampleDogSkel().bones) nested += !b.userDefine.className.empty();
    const std::string loaded = "OpenBF : \\BigFiles\\SampleWorld.DBR loaded, " +
                               std::to_string(MakeSampleWorld().size() + 5 + 3 * 4 + 1 + 2 + 4 * nested + 3 + 2 + 2 + 12 + 4 + nested + 2 +
                                              2 + 1 + 1 + 4 + nested + 3 + 3) +
                               " objects";
    EXPECT_NE(all.find(loaded), std::string::npos) << loaded << "\n" << all;
    EXPECT_EQ(all.find("skipped"), std::string::npos) << all;
    EXPECT_EQ(all.find("malformed"), std::string::npos) << all;
}

TEST(PommetE2E, TheSampleCullMaskSpeaksOnStatusChannel17AndThePathObjectsLoadQuietly)
{
    // Whether the mask hides "SampleHidden" in this draw is checked inside the program
    // (PathsProgram); here the run, its picture and its report.
    const std::string shot = testing::TempDir() + "pommet_cull_" + std::to_string(getpid()) + ".png";
    RunResult r = RunPommet("--headless --frames 30 --screenshot 20:'" + shot + "' --console");
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string all = r.out + r.err;
    const size_t status = all.find("Status 17 : No CullMask");
    EXPECT_NE(status, std::string::npos) << all;
    // Shown when it changes: the channel also carries the dog's "PState:" lines, so the mask's
    // line may come again after one of those, but never twice running.
    std::vector<std::string> channel;
    for (size_t at = all.find("Status 17 : "); at != std::string::npos; at = all.find("Status 17 : ", at + 1))
        channel.push_back(all.substr(at, all.find('\n', at) - at));
    for (size_t i = 1; i < channel.size(); ++i) EXPECT_NE(channel[i], channel[i - 1]) << all;
    for (const char* word : {"malformed record", "outline", "GraphDummyAgent_Z", "AStar"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(all.find(word), std::string::npos) << all;
    }
    EXPECT_GT(std::filesystem::exists(shot) ? std::filesystem::file_size(shot) : 0u, 0u);
    std::remove(shot.c_str());
}
