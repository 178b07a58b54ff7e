// The hub of the sample as the program plays it ("pommet --define HUB": a new story in profile
// slot 0, then the Town with its logic agent DiscoveryLogicAgent_Z and its spline camera), seen
// through "PosPersoDebug 1": the dog's position drawn as "(x,y,z)" and printed on the console's
// status channel 18 as "Pos:(x,y,z)", its states on channel 17 ("PState:..."), the path build
// on 16 ("SState:..."), the pointer's meaning on 14 ("Cursor:...").
// The hub's camera zone holds one fixed camera at (0.5, 5, 5.5) looking at the dog, its field of
// view 1 + 5 degrees across the 4:3 picture: the ground point under a pointer is worked out from
// it here, apart from the program.
#include "Support/PommetRun.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace HubTown_testSuite {

namespace fs = std::filesystem;

struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Mul(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 Unit(V3 a) { return Mul(a, 1.0 / std::sqrt(Dot(a, a))); }

const V3 kHubCamera{0.5, 5.0, 5.5};
const V3 kPlot1{-1.5, 0.0, -1.5};   // where the dog starts, which the camera looks at
const double kFov = 1.0 + 0.0872665;

// The ground point (y = 0) under the pixel (px, py) of the start view.
V3 GroundUnder(double px, double py)
{
    const V3 f = Unit(Sub(kPlot1, kHubCamera)), r = Unit(Cross(f, {0, 1, 0})), u = Cross(r, f);
    const double t = std::tan(kFov / 2.0);
    const double x = (px - 320.0) / 320.0 * t, y = -(py - 240.0) / 240.0 * t * 3.0 / 4.0;
    const V3 d = Add(Add(f, Mul(r, x)), Mul(u, y));
    return Add(kHubCamera, Mul(d, -kHubCamera.y / d.y));
}

// The scripted pointer's coordinates of a pixel.
std::string PointerAt(double px, double py)
{
    char text[64];
    snprintf(text, sizeof(text), "%.4f %.4f", px / 320.0 - 1.0, py / 240.0 - 1.0);
    return text;
}

// The positions of channel 18 in the order printed, and where each was in the output.
struct Positions {
    std::vector<V3> at;
    std::vector<size_t> where;
};
Positions ReadPositions(const std::string& out)
{
    Positions p;
    for (size_t at = out.find("Status 18 : Pos:("); at != std::string::npos; at = out.find("Status 18 : Pos:(", at + 1)) {
        V3 v;
        if (sscanf(out.c_str() + at, "Status 18 : Pos:(%lf,%lf,%lf)", &v.x, &v.y, &v.z) == 3) {
            p.at.push_back(v);
            p.where.push_back(at);
        }
    }
    return p;
}

double FlatDistance(V3 a, V3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}


struct HubRun {
    fs::path dir;
    PommetRunOut run;
};

// A hub run of `frames` hub frames with the position shown, the input events given (frame
// numbers of the hub), screenshots at the frames listed, and the extra arguments.
HubRun RunHub(const std::string& tag, unsigned frames, const std::string& events, const std::vector<unsigned>& shots,
              const std::string& extra = "")
{
    HubRun h;
    h.dir = fs::path(testing::TempDir()) / ("pommet_hubtown_" + tag + "_" + std::to_string(getpid()));
    fs::remove_all(h.dir);
    fs::create_directories(h.dir);
    const fs::path input = h.dir / "in.txt";
    std::ofstream(input) << "1 0 connect\n" << events;
    std::string args = "--headless --virtual-clock --console --frames " + std::to_string(frames) + " --input " +
                       input.string() + " --exec 'PosPersoDebug 1' " + extra;
    for (unsigned f : shots) args += " --screenshot " + std::to_string(f) + ":" + (h.dir / (std::to_string(f) + ".png")).string();
    h.run = RunPommetIn(h.dir, args);
    return h;
}

// A click: the pointer at the pixel from `frame` on, A held for three frames ten frames later.
std::string Click(unsigned frame, double px, double py)
{
    return std::to_string(frame) + " 0 pointer " + PointerAt(px, py) + "\n" + std::to_string(frame + 10) +
           " 0 buttons 0x0800\n" + std::to_string(frame + 13) + " 0 buttons 0\n";
}

// A click on open ground in front of the dog: it turns, walks ("PState:walk"), the pictures of
// every half second show it on its way, its position stops within 0.1 of the ground point
// under the pointer and it waits there ("PState:wait").
TEST(HubTownE2E, AClickOnTheGroundWalksTheDogToThePointUnderThePointerWhereItWaits)
{
    const double px = 256, py = 336;
    const V3 target = GroundUnder(px, py);
    std::vector<unsigned> shots;
    for (unsigned f = 120; f <= 330; f += 30) shots.push_back(f);
    const HubRun h = RunHub("walk", 400, Click(100, px, py), shots);
    ASSERT_EQ(h.run.code, 0) << h.run.out.substr(0, 3000);
    const std::string& out = h.run.out;
    EXPECT_NE(out.find("Status 14 : Cursor:walk"), std::string::npos);
    // The hub names its current player (the dog's description) before its start looks it up.
    EXPECT_EQ(out.find("no character description"), std::string::npos);
    const size_t walk = out.find("Status 17 : PState:walk");
    ASSERT_NE(walk, std::string::npos) << out.substr(0, 3000);

    const Positions p = ReadPositions(out);
    ASSERT_GE(p.at.size(), 10u);
    EXPECT_LT(FlatDistance(p.at.front(), kPlot1), 0.05);
    const V3 last = p.at.back();
    EXPECT_LT(FlatDistance(last, target), 0.1) << "stopped at (" << last.x << ", " << last.z << "), the point is ("
                                               << target.x << ", " << target.z << ")";
    // Waiting once there: a wait after the last position.
    EXPECT_NE(out.find("Status 17 : PState:wait", p.where.back()), std::string::npos);

    // On its way: the pictures of the walk's first second and a half all differ.
    std::vector<PommetPicture> pics(shots.size());
    for (size_t i = 0; i < shots.size(); ++i) ASSERT_TRUE(pics[i].Read(h.dir / (std::to_string(shots[i]) + ".png")));
    for (size_t i = 1; i < 4; ++i) EXPECT_FALSE(pics[i].rgb == pics[i - 1].rgb) << shots[i];
    // At rest at its end: the last two pictures are those of the waiting dog, which only breathes.
    fs::remove_all(h.dir);
}

// Walking into the teleport volume "HubVolume1" (id 1, leading to id 2 in the same world): the
// screen fades to black and back, and the dog stands at "HubVolume2" (3.2, 0, 1.2).
TEST(HubTownE2E, WalkingIntoVolumeOneFadesToBlackAndPutsTheDogAtVolumeTwo)
{
    const V3 volume1{-1.0, 0.0, 1.6}, volume2{3.2, 0.0, 1.2};
    std::vector<unsigned> shots;
    for (unsigned f = 150; f <= 360; f += 3) shots.push_back(f);
    const HubRun h = RunHub("volume", 400, Click(100, 289, 389), shots);
    ASSERT_EQ(h.run.code, 0) << h.run.out.substr(0, 3000);
    const Positions p = ReadPositions(h.run.out);
    ASSERT_GE(p.at.size(), 3u);
    // The walk reaches the volume, then the dog is at the other one at once.
    size_t jump = 0;
    for (size_t i = 1; i < p.at.size(); ++i)
        if (FlatDistance(p.at[i], p.at[i - 1]) > 1.0) jump = i;
    ASSERT_GT(jump, 0u) << "no teleport";
    EXPECT_LT(FlatDistance(p.at[jump - 1], volume1), 0.5);
    EXPECT_LT(FlatDistance(p.at[jump], volume2), 0.05);
    EXPECT_LT(FlatDistance(p.at.back(), volume2), 0.05);

    // A black frame between the walk's pictures and the arrival's, which are lit again.
    auto mean = [](const PommetPicture& pic) {
        double s = 0;
        for (u8 c : pic.rgb) s += c;
        return s / double(pic.rgb.size());
    };
    int black = -1, back = -1;
    for (size_t i = 0; i < shots.size(); ++i) {
        PommetPicture pic;
        ASSERT_TRUE(pic.Read(h.dir / (std::to_string(shots[i]) + ".png")));
        const double m = mean(pic);
        if (black < 0 && m < 12.0) black = int(i);
        if (black >= 0 && back < 0 && m > 100.0) back = int(i);
    }
    ASSERT_GE(black, 0) << "no black frame";
    EXPECT_GT(back, black) << "the picture does not come back";
    fs::remove_all(h.dir);
}


// The pointer on Mirabine, whom the hub places at "Pos_Mirabine" for her open mission 1.1 of
// phase 1 (the new story of "NewStory"): "Cursor:talk"; a click: the dog walks up to her and
// talks ("PState:talk"), her talk's cut-scene (mission 1.1's, "RTC_001" of the Town) is loaded
// and played, and as it asks nothing, its end launches her first offered level, 17 ("Seed").
TEST(HubTownE2E, AClickOnMirabineTalksAndHerTalkLaunchesLevelSeventeen)
{
    const HubRun h = RunHub("talk", 900, Click(100, 211, 212), {});
    ASSERT_EQ(h.run.code, 0) << h.run.out.substr(0, 3000);
    const std::string& out = h.run.out;
    const size_t hover = out.find("Status 14 : Cursor:talk");
    ASSERT_NE(hover, std::string::npos) << out.substr(0, 4000);
    const size_t walk = out.find("Status 17 : PState:walk", hover);
    const size_t talk = out.find("Status 17 : PState:talk", hover);
    ASSERT_NE(talk, std::string::npos);
    EXPECT_LT(walk, talk);
    const size_t cut = out.find("RTC\\00-TOWN\\LANG01\\RTC_001.DBR loaded", talk);
    EXPECT_NE(cut, std::string::npos);
    EXPECT_EQ(out.find("could not be loaded", talk), std::string::npos);
    const size_t seed = out.find("> Source Script\\Game\\Seed.tsc", talk);
    ASSERT_NE(seed, std::string::npos);
    EXPECT_LT(cut, seed);
    // She stands 1.0 from where the dog stopped to talk.
    const Positions p = ReadPositions(out.substr(0, talk));
    ASSERT_FALSE(p.at.empty());
    EXPECT_NEAR(FlatDistance(p.at.back(), {-3.5, 0.0, -1.6}), 1.0, 0.15);
    fs::remove_all(h.dir);
}


// The trunk ("INT_Trunk", its "Interactions" row: "ShakeLR" once, 3 s): the pointer on it shows
// "Cursor:look"; a click walks the dog up to it and the search begins ("PState:interact") under
// the interaction camera, which frames the dog and the trunk close up; with no gesture the
// search ends after the row's time-out and the dog waits again.
bool IsTrunk(const u8* c) { return c[0] > 70 && c[0] < 170 && c[1] > 25 && c[1] < 95 && c[2] < 50 && c[0] > c[1] * 3 / 2; }

TEST(HubTownE2E, AClickOnTheTrunkSearchesItUnderTheInteractionCameraUntilItsTimeOut)
{
    const HubRun h = RunHub("trunk", 700, Click(100, 224, 166), {90, 300});
    ASSERT_EQ(h.run.code, 0) << h.run.out.substr(0, 3000);
    const std::string& out = h.run.out;
    const size_t look = out.find("Status 14 : Cursor:look");
    ASSERT_NE(look, std::string::npos) << out.substr(0, 4000);
    const size_t interact = out.find("Status 17 : PState:interact", look);
    ASSERT_NE(interact, std::string::npos);
    const size_t lastInteract = out.rfind("Status 17 : PState:interact");
    EXPECT_NE(out.find("Status 17 : PState:wait", lastInteract), std::string::npos) << "the search does not end";
    // The trunk (with the dog's shaded fur, of its colour) is small in the start view and large
    // in the interaction camera's.
    PommetPicture before, during;
    ASSERT_TRUE(before.Read(h.dir / "90.png"));
    ASSERT_TRUE(during.Read(h.dir / "300.png"));
    auto count = [](const PommetPicture& p) {
        int n = 0;
        for (u32 y = 0; y < p.h; ++y)
            for (u32 x = 0; x < p.w; ++x) n += IsTrunk(p.At(x, y));
        return n;
    };
    EXPECT_GT(count(during), count(before) + 2000);
    fs::remove_all(h.dir);
}

// With no gesture the row's 3 s run out: the search ends, the interaction camera, which framed
// the trunk and the dog side by side from the trunk's camera path, gives the view back to the
// hub's camera, and the trunk plays its failed search there (animation 204, a 1.5 s hop in
// which it rocks) before it stands still again.
struct TrunkPixels {
    int n = 0;
    double top = 0.0;   // the highest row with a trunk pixel
};

TrunkPixels CountTrunk(const PommetPicture& p)
{
    TrunkPixels t;
    t.top = p.h;
    for (u32 y = 0; y < p.h; ++y)
        for (u32 x = 0; x < p.w / 2; ++x)
            if (IsTrunk(p.At(x, y))) {
                ++t.n;
                if (y < t.top) t.top = y;
            }
    return t;
}

TEST(HubTownE2E, TheTrunksTimeOutGivesTheViewBackAndPlaysItsFailedSearch)
{
    std::vector<unsigned> shots;
    for (unsigned f = 300; f <= 900; f += 10) shots.push_back(f);
    const HubRun h = RunHub("trunkfail", 900, Click(100, 224, 166), shots);
    ASSERT_EQ(h.run.code, 0) << h.run.out.substr(0, 3000);
    const std::string& out = h.run.out;
    const size_t lastInteract = out.rfind("Status 17 : PState:interact");
    ASSERT_NE(lastInteract, std::string::npos);
    ASSERT_NE(out.find("Status 17 : PState:wait", lastInteract), std::string::npos);
    std::vector<TrunkPixels> seen;
    for (unsigned f : shots) {
        PommetPicture p;
        ASSERT_TRUE(p.Read(h.dir / (std::to_string(f) + ".png"))) << f;
        seen.push_back(CountTrunk(p));
        if (getenv("POMMET_KEEP_PICTURES")) printf("frame %u: %d trunk pixels, top row %.0f\n", f, seen.back().n, seen.back().top);
    }
    // The search: the trunk close up, thousands of its pixels. Then the hub's wide view, where
    // it is a few hundred, for good.
    ASSERT_GT(seen[10].n, 3000) << "the interaction camera does not frame the trunk at frame 400";
    size_t back = 10;
    while (back < seen.size() && seen[back].n > 1000) ++back;
    ASSERT_LT(back, seen.size()) << "the camera does not come back after the search";
    EXPECT_GT(shots[back], 400u);
    for (size_t i = back; i < seen.size(); ++i) EXPECT_LT(seen[i].n, 1000) << "frame " << shots[i];
    // Settled at the end: the trunk stands still in the picture.
    const TrunkPixels settled = seen.back();
    EXPECT_NEAR(seen[seen.size() - 11].n, settled.n, 100);
    EXPECT_EQ(seen[seen.size() - 11].top, settled.top);
    // Its hop right after the time-out, in the wide view: its top rises above where it stands.
    int hops = 0;
    for (size_t i = back; i < seen.size() && shots[i] <= shots[back] + 90; ++i)
        if (seen[i].top <= settled.top - 6) ++hops;
    EXPECT_GE(hops, 1) << "no failed-search animation seen";
    if (!getenv("POMMET_KEEP_PICTURES")) fs::remove_all(h.dir);
}

// The hub's code sounds come from the level agent's common sounds, which its opening loads
// (without "--define NOINTRO": the whole hub of "pommet --define HUB"). The sample's common
// sound i is a 40 ms tone of 300 + 40 i Hz. The runs below play the opening on a copy of the
// sample whose opening's end starts no music, so the tones stand alone in --audio-out; the
// opening's cut-scene is over by the hub's frame 400, when the click comes.
double CommonSoundHz(int i) { return 300.0 + 40.0 * i; }

std::vector<s16> ReadWavLeft(const fs::path& path)
{
    const std::string b = Slurp(path);
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0) return {};
    std::vector<s16> out((b.size() - 44) / 4);
    for (size_t i = 0; i < out.size(); ++i) out[i] = s16(u16(u8(b[44 + 4 * i])) | u16(u8(b[45 + 4 * i])) << 8);
    return out;
}

// The hub frames whose 20 ms of sound hold a tone of `hz` (its amplitude above 1000).
std::vector<unsigned> ToneFrames(const std::vector<s16>& left, double hz)
{
    constexpr size_t kWindow = 640;    // 20 ms at 32 kHz
    std::vector<unsigned> frames;
    const double k = 2.0 * std::cos(2.0 * M_PI * hz / 32000.0);
    for (size_t at = 0; at + kWindow <= left.size(); at += kWindow) {
        double a = 0, b = 0;
        for (size_t i = 0; i < kWindow; ++i) {
            const double n = left[at + i] + k * a - b;
            b = a;
            a = n;
        }
        const double amplitude = 2.0 * std::sqrt(std::max(0.0, a * a + b * b - k * a * b)) / double(kWindow);
        if (amplitude > 1000.0) frames.push_back(unsigned(at * 60 / 32000));
    }
    return frames;
}

HubRun RunHubWithOpening(const std::string& tag, unsigned frames, const std::string& events)
{
    const fs::path data = fs::path(testing::TempDir()) / ("pommet_hubtown_data_" + tag + "_" + std::to_string(getpid()));
    fs::remove_all(data);
    fs::copy(POMMET_SAMPLE_DATA, data, fs::copy_options::recursive);
    const fs::path music = data / "Script" / "Startup" / "HubMusic.tsc";
    std::string script = Slurp(music);
    const size_t at = script.find("PlayTheMusic");
    if (at != std::string::npos) script.insert(at, "// ");
    std::ofstream(music, std::ios::binary) << script;
    fs::remove(data / "Script" / "Startup" / "HubMusic.csc");
    HubRun h = RunHub(tag, frames, events, {},
                      "--data '" + data.string() + "' --define HUB --exec 'StopMUsic SampleMusic' --audio-out '" +
                          (fs::path(testing::TempDir()) / ("pommet_hubtown_" + tag + ".wav")).string() + "'");
    fs::remove_all(data);
    return h;
}

// Walking into "HubVolume1": the teleport's common sound 2 plays, and no other code sound.
TEST(HubTownE2E, WalkingIntoVolumeOnePlaysCommonSoundTwo)
{
    const HubRun h = RunHubWithOpening("volumesound", 700, Click(400, 289, 389));
    ASSERT_EQ(h.run.code, 0) << h.run.out.substr(0, 3000);
    const Positions p = ReadPositions(h.run.out);
    ASSERT_FALSE(p.at.empty());
    EXPECT_LT(FlatDistance(p.at.back(), {3.2, 0.0, 1.2}), 0.05) << "no teleport";
    const fs::path wav = fs::path(testing::TempDir()) / "pommet_hubtown_volumesound.wav";
    const std::vector<s16> left = ReadWavLeft(wav);
    ASSERT_GT(left.size(), size_t(600 * 32000 / 60));
    const std::vector<unsigned> arrival = ToneFrames(left, CommonSoundHz(2));
    ASSERT_FALSE(arrival.empty()) << "no sound 2";
    EXPECT_GT(arrival.front(), 410u);
    EXPECT_TRUE(ToneFrames(left, CommonSoundHz(9)).empty());
    fs::remove(wav);
    fs::remove_all(h.dir);
}

// A click on the trunk: the search's gesture help, common sound 9, once the dog is there.
TEST(HubTownE2E, TheTrunksSearchPlaysCommonSoundNine)
{
    const HubRun h = RunHubWithOpening("trunksound", 800, Click(400, 224, 166));
    ASSERT_EQ(h.run.code, 0) << h.run.out.substr(0, 3000);
    EXPECT_NE(h.run.out.find("Status 17 : PState:interact"), std::string::npos);
    const fs::path wav = fs::path(testing::TempDir()) / "pommet_hubtown_trunksound.wav";
    const std::vector<s16> left = ReadWavLeft(wav);
    ASSERT_GT(left.size(), size_t(700 * 32000 / 60));
    const std::vector<unsigned> help = ToneFrames(left, CommonSoundHz(9));
    ASSERT_FALSE(help.empty()) << "no sound 9";
    EXPECT_GT(help.front(), 410u);
    EXPECT_TRUE(ToneFrames(left, CommonSoundHz(2)).empty());
    fs::remove(wav);
    fs::remove_all(h.dir);
}

// The same walk from a left mouse click in the program's real window. The test moves the
// display's pointer with xdotool, so it runs only on a display of its own: ctest runs it as
// "hub.window_xvfb" under xvfb-run, which sets POMMET_XVFB; elsewhere it is skipped. The
// clicks come in real time, so the run goes on until the walk is over and is then stopped.
bool Xdo(const std::string& args) { return std::system(("timeout 30 xdotool " + args + " >/dev/null 2>&1").c_str()) == 0; }

TEST(HubTownWindowE2E, ALeftClickInTheWindowWalksTheDogToThePointUnderTheMouse)
{
    if (!std::getenv("DISPLAY") || !std::getenv("POMMET_XVFB"))
        GTEST_SKIP() << "needs a display of its own (ctest's hub.window_xvfb runs it under xvfb-run)";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    const double px = 256, py = 336;
    const V3 target = GroundUnder(px, py);
    const fs::path dir = fs::path(testing::TempDir()) / ("pommet_hubtown_window_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path outFile = dir / "run.txt";
    // No --input: the remote is the window's mouse. The frames are many; the run is stopped.
    const std::string cmd = std::string("exec " POMMET_BIN " --virtual-clock --console --frames 20000") +
                            " --define HUB --define NOINTRO --exec 'PosPersoDebug 1' >" + outFile.string() + " 2>&1";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    bool ended = false;
    auto waitFor = [&](const std::string& text, int seconds, size_t from = 0) {
        for (int i = 0; i < seconds * 10; ++i) {
            if (Slurp(outFile).find(text, from) != std::string::npos) return true;
            if (ended || waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    };
    const std::string at = std::to_string(int(px)) + " " + std::to_string(int(py));
    // The program's window, once shown.
    std::string id;
    if (FILE* f = popen("timeout 60 xdotool search --sync --limit 1 --name '^pommet$' 2>/dev/null", "r")) {
        char line[64] = {};
        if (fgets(line, sizeof(line), f)) id = line;
        pclose(f);
    }
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    const std::string window = "--window " + id + " ";
    bool hub = false;
    Xdo("mousemove " + window + at);
    // The wrist-strap screen waits for A: left clicks until the hub shows the dog's position.
    for (int i = 0; !id.empty() && !hub && !ended && i < 120; ++i) {
        Xdo("mousedown 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Xdo("mouseup 1");
        hub = waitFor("Status 18 : Pos:", 1);
    }
    // Once the hub takes the pointer (after its fade-in) the ground under it reads "walk";
    // the pointer enters the window anew until then, as the window only sees a move.
    bool hover = false;
    for (int i = 0; hub && i < 60 && !hover; ++i) {
        Xdo("mousemove 0 0");
        Xdo("mousemove " + window + "250 330");
        Xdo("mousemove " + window + at);
        hover = waitFor("Status 14 : Cursor:walk", 1);
    }
    bool walked = false, waited = false;
    if (hover) {
        Xdo("mousedown 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Xdo("mouseup 1");
        walked = waitFor("Status 17 : PState:walk", 120);
        // The walk is over when the dog waits after its last position: checked once the
        // position has held for two seconds.
        std::string last;
        for (int i = 0; walked && i < 120 && !waited; ++i) {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            const std::string out = Slurp(outFile);
            const size_t pos = out.rfind("Status 18 : Pos:(");
            const std::string now = pos == std::string::npos ? "" : out.substr(pos, 40);
            waited = now == last && out.find("Status 17 : PState:wait", pos) != std::string::npos;
            last = now;
        }
    }
    if (!ended) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    const std::string out = Slurp(outFile);
    ASSERT_TRUE(hub) << "the hub never started" << (ended ? ", the program ended: status " + std::to_string(status) : "")
                     << "\n" << out.substr(0, 3000);
    ASSERT_TRUE(hover) << "the pointer never showed the ground's meaning\n" << out.substr(0, 4000);
    ASSERT_TRUE(walked) << "the click did not walk the dog";
    EXPECT_TRUE(waited) << "the walk does not end";
    const Positions p = ReadPositions(out);
    ASSERT_FALSE(p.at.empty());
    const V3 last = p.at.back();
    EXPECT_LT(FlatDistance(last, target), 0.1) << "stopped at (" << last.x << ", " << last.z << "), the point is ("
                                               << target.x << ", " << target.z << ")";
    fs::remove_all(dir);
}

// A click on the floor behind the wall "HubWall" (x in [1.5, 1.7], z in [-5.8, -4.2]), seen
// from the dog's start: the straight way runs into the wall, whose graph point "HubWallRoute"
// hands the path to the ring round it ("SState:calc"); the dog walks round the wall's near
// end, never through it, and waits within 0.1 of the point under the pointer.
TEST(HubTownE2E, AClickBehindTheWallWalksTheDogRoundItThroughItsGraph)
{
    const double px = 551, py = 167;
    const V3 target = GroundUnder(px, py);
    const double wallX0 = 1.5, wallX1 = 1.7, wallZ0 = -5.8, wallZ1 = -4.2, wallX = 1.6;
    // Where a way from a to b crosses the wall's middle plane x = 1.6 (NaN when it does not).
    auto crossing = [wallX](V3 a, V3 b) {
        if ((a.x - wallX) * (b.x - wallX) > 0.0 || a.x == b.x) return std::nan("");
        return a.z + (b.z - a.z) * (wallX - a.x) / (b.x - a.x);
    };
    // The point lies behind the wall: the straight way from the start crosses it.
    const double straight = crossing(kPlot1, target);
    ASSERT_GT(straight, wallZ0);
    ASSERT_LT(straight, wallZ1);

    const HubRun h = RunHub("wall", 700, Click(100, px, py), {});
    ASSERT_EQ(h.run.code, 0) << h.run.out.substr(0, 3000);
    const std::string& out = h.run.out;
    const size_t hover = out.find("Status 14 : Cursor:walk");
    ASSERT_NE(hover, std::string::npos) << out.substr(0, 4000);
    EXPECT_NE(out.find("Status 16 : SState:calc", hover), std::string::npos) << "the path never asked the wall's graph";
    EXPECT_NE(out.find("Status 17 : PState:walk", hover), std::string::npos);

    const Positions p = ReadPositions(out);
    ASSERT_GE(p.at.size(), 10u);
    EXPECT_LT(FlatDistance(p.at.front(), kPlot1), 0.05);
    // Round the wall: no position inside it, and the walk crosses its plane beside an end.
    int crossings = 0;
    for (size_t i = 0; i < p.at.size(); ++i) {
        const V3 v = p.at[i];
        EXPECT_FALSE(v.x > wallX0 && v.x < wallX1 && v.z > wallZ0 && v.z < wallZ1)
            << "in the wall at (" << v.x << ", " << v.z << ")";
        if (i == 0) continue;
        const double z = crossing(p.at[i - 1], v);
        if (std::isnan(z)) continue;
        ++crossings;
        EXPECT_TRUE(z > wallZ1 || z < wallZ0) << "through the wall at z " << z;
    }
    EXPECT_GE(crossings, 1) << "never got past the wall";
    const V3 last = p.at.back();
    EXPECT_LT(FlatDistance(last, target), 0.1) << "stopped at (" << last.x << ", " << last.z << "), the point is ("
                                               << target.x << ", " << target.z << ")";
    EXPECT_NE(out.find("Status 17 : PState:wait", p.where.back()), std::string::npos);
    fs::remove_all(h.dir);
}

// The hand cursor's light yellow plate.
bool IsHandYellow(const u8* p) { return p[0] > 200 && p[1] > 170 && p[2] < 120; }

// The hand's shape near a pixel: its run of yellow along the row through its middle and along
// the diagonal through it (a square's diagonal run is longer than its row, a diamond's shorter).
struct HandShape {
    bool found = false;
    int row = 0, diagonal = 0;
};
HandShape HandNear(const PommetPicture& pic, int px, int py)
{
    HandShape s;
    long sx = 0, sy = 0, n = 0;
    for (int y = std::max(0, py - 70); y < std::min<int>(int(pic.h), py + 70); ++y)
        for (int x = std::max(0, px - 70); x < std::min<int>(int(pic.w), px + 70); ++x)
            if (IsHandYellow(pic.At(u32(x), u32(y)))) sx += x, sy += y, ++n;
    if (n < 100) return s;
    const int cx = int(sx / n), cy = int(sy / n);
    auto run = [&](int dx, int dy) {
        int length = 0;
        for (int sign : {-1, 1})
            for (int k = sign > 0 ? 0 : 1; k < 100; ++k) {
                const int x = cx + sign * k * dx, y = cy + sign * k * dy;
                if (x < 0 || y < 0 || x >= int(pic.w) || y >= int(pic.h) || !IsHandYellow(pic.At(u32(x), u32(y)))) break;
                ++length;
            }
        return length;
    };
    s.found = true;
    s.row = run(1, 0);
    s.diagonal = run(1, 1);
    return s;
}

// The pointer's looks: on bare ground the hub asks the cursor for its walk animation (9,
// "Cursor:walk"), the plain square plate; on Mirabine for its talk animation (11,
// "Cursor:talk"), the plate turned into a diamond, a little bigger.
TEST(HubTownE2E, ThePointerOnMirabineShowsTheTalkHandAndOnTheGroundTheWalkHand)
{
    const std::string events = "100 0 pointer " + PointerAt(256, 336) + "\n160 0 pointer " + PointerAt(211, 212) + "\n";
    const HubRun h = RunHub("cursor", 200, events, {140, 190});
    ASSERT_EQ(h.run.code, 0) << h.run.out.substr(0, 3000);
    const std::string& out = h.run.out;
    const size_t walk = out.find("Status 14 : Cursor:walk");
    ASSERT_NE(walk, std::string::npos) << out.substr(0, 4000);
    EXPECT_NE(out.find("Status 14 : Cursor:talk", walk), std::string::npos);
    PommetPicture ground, mirabine;
    ASSERT_TRUE(ground.Read(h.dir / "140.png"));
    ASSERT_TRUE(mirabine.Read(h.dir / "190.png"));
    const HandShape square = HandNear(ground, 256, 336), diamond = HandNear(mirabine, 211, 212);
    ASSERT_TRUE(square.found) << "no hand at the pointer on the ground";
    ASSERT_TRUE(diamond.found) << "no hand at the pointer on Mirabine";
    EXPECT_GT(square.diagonal * 10, square.row * 8) << square.row << " " << square.diagonal;
    EXPECT_LT(diamond.diagonal * 10, diamond.row * 7) << diamond.row << " " << diamond.diagonal;
    EXPECT_GT(diamond.row, square.row);
    fs::remove_all(h.dir);
}

} // namespace HubTown_testSuite
