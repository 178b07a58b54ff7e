// Runs of the pommet program from the end-to-end suites, and its screenshots read back.
#pragma once
#include "HostGx.h"
#include "TestPaths.h"
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

// ---- The wrist-strap screen -------------------------------------------------------------
// The sample's Boot.tsc shows the wrist-strap screen (a "DisplayWristStrapImage" line): once
// its big file is in, it holds the screen until A from its 1.5th second on (or 20.5 s), and
// the start script begins only after it. Every run below gets past it in one way: its
// arguments go through PommetStrapArgs, which, when the run's Boot.tsc shows the screen,
//  - writes the run's --input file anew (beside it, "<file>.strap"; a file of its own when the
//    run has none) with remote 0 connected at frame 1 and A held on the first frame the screen
//    takes it (on the virtual clock; else over kStrapWindow frames from there), and
//  - moves every frame number of the run (--frames N, --screenshot N:..., the --input events)
//    on by the boot's frames, so a test's frame n is the game's frame n, the same picture as
//    on a data set whose boot shows no screen.
// After a run on the virtual clock, RunPommetQuiet / RunPommetIn / RunPommetSplit cut the
// boot's frames from the front of its --audio-out file: the file holds the game's frames'
// sound (the boot's music plays on from the boot; a line of --exec stops it at the game's
// first frame). Off the virtual clock the sound follows the real time and is left whole.
// A run that drives the screen itself asks for StrapRun::ByTest: nothing is changed. A test
// that wants the press but the whole sound passes PommetStrapArgs(args) with StrapRun::ByTest.
// So a new end-to-end test runs pommet only through these runners and counts its frames, its
// --input events and its sound from the game's first frame; its --exec lines run as the start
// script begins. Remote 0 is added by Boot.tsc.
// NOTE: the first frame the screen takes A follows the frames the boot script loads the
// screen's big file for (kStrapLoadFrames): when that file grows, PommetStrap_test.cpp says
// by how much.
enum class StrapRun { Pressed, ByTest };

struct StrapTiming {
    unsigned loadFrames;    // boot frames before the screen shows (its big file's load)
    unsigned untilA;        // the screen's frames until the first that takes A (1.5 s and its fade-in)
    unsigned fadeOut;       // its fade-out's frames after the press
    unsigned phase;         // frames A waits after the first that takes it (below)
    unsigned First() const { return loadFrames + untilA; }       // the first frame A ends the screen on
    // The frame A is held on. At 60 Hz the frame steps, in whole milliseconds, repeat every
    // three frames: the press waits for the game's first frame to fall on the step it has
    // without the screen, so the game's frames are the same pictures.
    unsigned Press() const { return First() + phase; }
    // The boot's frames: the game's frame n is the run's n + Frames(). The last is the frame
    // of the main loop whose script update ran the screen.
    unsigned Frames() const { return Press() + fadeOut + 1; }
};

// The screen counts 30 frames a second at 60 Hz (25 at 50 Hz) with the frame limiter the sample sets.
inline constexpr unsigned kStrapLoadFrames60 = 5, kStrapLoadFrames50 = 5;
inline constexpr unsigned kStrapWindow = 120;    // without the virtual clock the load takes what it takes

inline StrapTiming PommetStrapTiming(bool pal50)
{
    return pal50 ? StrapTiming{kStrapLoadFrames50, 39, 13, 0} : StrapTiming{kStrapLoadFrames60, 46, 16, 2};
}

// Whether the data set's Boot.tsc shows the screen.
inline bool BootShowsStrap(const std::filesystem::path& data)
{
    std::ifstream in(data / "Boot.tsc", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find_first_not_of(" \t");
        if (at != std::string::npos && line.compare(at, 2, "//") != 0 && line.find("DisplayWristStrapImage") != std::string::npos)
            return true;
    }
    return false;
}

// The value of an option ("--data DIR", "--data=DIR", quotes dropped); empty when absent.
inline std::string PommetOption(const std::string& args, const std::string& name)
{
    std::smatch m;
    const std::regex re("(^|\\s)" + name + "[ =]('([^']*)'|\"([^\"]*)\"|(\\S+))");
    if (!std::regex_search(args, m, re)) return "";
    return m[3].matched ? m[3].str() : m[4].matched ? m[4].str() : m[5].str();
}

// Input lines of the strap's press, and a file's events moved on by `shift` frames.
inline std::string StrapInputText(const std::string& events, const StrapTiming& t, bool virtualClock, unsigned shift = 0)
{
    if (!shift) shift = t.Frames();
    std::vector<std::pair<unsigned long, std::string>> lines;
    lines.push_back({1, "1 0 connect"});
    const unsigned press = t.Press(), release = press + 1 + (virtualClock ? 0 : kStrapWindow);
    lines.push_back({press, std::to_string(press) + " 0 buttons 0x800"});
    lines.push_back({release, std::to_string(release) + " 0 buttons 0"});
    std::istringstream in(events);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t digits = line.find_first_not_of("0123456789");
        if (line.empty() || digits == 0) continue;     // comments and blank lines
        const unsigned long frame = std::stoul(line.substr(0, digits)) + shift;
        lines.push_back({frame, std::to_string(frame) + line.substr(digits)});
    }
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out = "# pommet remote input: the strap screen's press, then the run's own events\n";
    for (const auto& l : lines) out += l.second + "\n";
    return out;
}

// ---- The hub ----------------------------------------------------------------------------
// The sample's Start.tsc boots the logos and the front-end screens; under "#if HUB" it goes
// straight into the hub instead: the font and sentences, then "LaunchLevel Town", whose fade
// out of the empty start (1 s) and the level's teardown put the hub's first frame 81 frames
// later at 60 Hz (71 at 50 Hz). PommetStrapArgs adds "--define HUB --define NOINTRO" to every
// run that names no --define of its own (a run of the front end names one, e.g. "--define
// FRONTEND") on a data set whose Start.tsc has the block: the hub without its opening (the
// common sounds' load under the hourglass, the opening cut-scene and the music after it), so
// the hub's frames are those of its own start. A run that names "--define HUB" itself gets
// the whole hub, opening included. Both kinds of hub run are moved on by the launch's frames,
// so a test's frame n is still the hub's frame n.
inline constexpr unsigned kHubLaunchFrames60 = 81, kHubLaunchFrames50 = 71;

// True for a run that names no --define (the hub without its opening is added) or names
// "--define HUB".
inline bool PommetHubRun(const std::string& args)
{
    return !std::regex_search(args, std::regex("(^|\\s)--define[ =]")) ||
           std::regex_search(args, std::regex("(^|\\s)--define[ =]'?HUB'?(\\s|$)"));
}
inline bool PommetDefaultHubRun(const std::string& args)
{
    return !std::regex_search(args, std::regex("(^|\\s)--define[ =]"));
}

// Whether the data set's start script has the "#if HUB" block.
inline bool StartHasHub(const std::filesystem::path& data)
{
    std::ifstream in(data / "Script" / "Startup" / "Start.tsc", std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("#if HUB", 0) == 0) return true;
    return false;
}

// The hub launch's frames of a run (0 when the run does not go through it).
inline unsigned PommetHubFrames(const std::string& args)
{
    if (!PommetHubRun(args)) return 0;
    const std::string data = PommetOption(args, "--data");
    if (!StartHasHub(data.empty() ? std::filesystem::path(POMMET_SAMPLE_DATA) : std::filesystem::path(data))) return 0;
    return PommetOption(args, "--video") == "pal50" ? kHubLaunchFrames50 : kHubLaunchFrames60;
}

// The boot's frames a run's arguments are moved on by (0: the run is left as it is): the
// strap screen's, then the hub launch's.
inline unsigned PommetStrapFrames(const std::string& args, StrapRun how = StrapRun::Pressed)
{
    if (how == StrapRun::ByTest) return 0;
    const std::string data = PommetOption(args, "--data");
    if (!BootShowsStrap(data.empty() ? std::filesystem::path(POMMET_SAMPLE_DATA) : std::filesystem::path(data)))
        return 0;
    return PommetStrapTiming(PommetOption(args, "--video") == "pal50").Frames() + PommetHubFrames(args);
}

// The run's arguments with "--define HUB --define NOINTRO" (see above), the strap's press and
// its frames moved on (see above; --disc-condition's frame too).
inline std::string PommetStrapArgs(const std::string& given, StrapRun how = StrapRun::Pressed)
{
    const std::string data = PommetOption(given, "--data");
    const bool hub = PommetDefaultHubRun(given) &&
                     StartHasHub(data.empty() ? std::filesystem::path(POMMET_SAMPLE_DATA) : std::filesystem::path(data));
    const std::string args = hub ? given + " --define HUB --define NOINTRO" : given;
    const unsigned frames = PommetStrapFrames(given, how);
    if (!frames) return args;
    const StrapTiming t = PommetStrapTiming(PommetOption(args, "--video") == "pal50");
    const bool virtualClock = std::regex_search(args, std::regex("(^|\\s)--virtual-clock(\\s|$)"));
    std::string out;
    // --frames N and --screenshot N:... count the game's frames.
    auto shift = [frames](const std::string& text, const std::regex& re) {
        std::string r;
        auto it = std::sregex_iterator(text.begin(), text.end(), re);
        size_t last = 0;
        for (; it != std::sregex_iterator(); ++it) {
            const std::smatch& m = *it;
            r += text.substr(last, size_t(m.position(2)) - last);
            r += std::to_string(std::stoul(m[2].str()) + frames);
            last = size_t(m.position(2) + m.length(2));
        }
        return r + text.substr(last);
    };
    out = shift(args, std::regex("(--frames[ =])(\\d+)"));
    out = shift(out, std::regex("(--screenshot[ =]'?)(\\d+)(?=:)"));
    out = shift(out, std::regex("(--disc-condition[ =]'?[a-z-]+:)(\\d+)(?=:)"));
    // The input: the run's own file moved on, or one of its own.
    const std::string input = PommetOption(out, "--input");
    std::string events;
    std::string file;
    if (!input.empty()) {
        std::ifstream in(input, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        events = text.str();
        file = input + ".strap";
    } else {
        static std::atomic<int> counter{0};
        file = (std::filesystem::temp_directory_path() /
                ("pommet_strap_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + ".txt")).string();
    }
    // A missing or broken file is the run's to refuse: it is passed on as it is.
    if (!input.empty() && events.empty() && !std::filesystem::exists(input)) return out;
    std::ofstream(file, std::ios::binary) << StrapInputText(events, t, virtualClock, frames);
    if (input.empty()) return out + " --input '" + file + "'";
    const size_t at = out.find(input);
    return out.substr(0, at) + file + out.substr(at + input.size());
}

// Cuts the boot's `frames` from the front of the run's --audio-out file (a 16-bit stereo WAV
// file at 32 kHz, mixed in audio frames of 96 samples as the frames go by: what the first n
// frames of 60 a second, or 50 with --video pal50, leave is n * 32000 / 60, whole audio frames).
inline void CutStrapAudio(const std::string& args, unsigned frames)
{
    const std::string wav = PommetOption(args, "--audio-out");
    if (!frames || wav.empty() || !std::regex_search(args, std::regex("(^|\\s)--virtual-clock(\\s|$)"))) return;
    std::ifstream in(wav, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), {});
    in.close();
    auto u32At = [&b](size_t at) {
        return u32(u8(b[at])) | u32(u8(b[at + 1])) << 8 | u32(u8(b[at + 2])) << 16 | u32(u8(b[at + 3])) << 24;
    };
    auto put = [&b](size_t at, u32 v) {
        for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
    };
    const u64 rate = PommetOption(args, "--video") == "pal50" ? 50 : 60;
    auto after = [rate](u64 n) { return n * 32000 / rate / 96 * 96; };   // samples after n frames
    for (size_t at = 12; at + 8 <= b.size() && b.compare(0, 4, "RIFF") == 0;) {
        const u32 size = u32At(at + 4);
        if (b.compare(at, 4, "data") != 0) {
            at += 8 + size + (size & 1);
            continue;
        }
        // The file keeps what the game's frames leave: the run's n frames found from its
        // length, the sound after the first n - frames of them.
        const u64 have = std::min<u64>(size, b.size() - at - 8), samples = have / 4;
        u64 n = samples * rate / 32000;
        while (after(n) < samples) ++n;
        while (n && after(n) > samples) --n;
        const u64 cut = after(n) == samples && n >= frames ? samples - after(n - frames) : after(frames);
        const u64 gone = std::min(cut * 4, have);
        b.erase(at + 8, size_t(gone));
        put(at + 4, u32(have - gone));
        put(4, u32(b.size() - 8));
        std::ofstream(wav, std::ios::binary | std::ios::trunc) << b;
        return;
    }
}

// The exit code (-1 when the program did not exit by itself); what it printed is dropped.
inline int RunPommetQuiet(const std::string& args, int seconds = 120, StrapRun how = StrapRun::Pressed)
{
    const std::string cmd =
        "timeout " + std::to_string(seconds) + " " POMMET_BIN " " + PommetStrapArgs(args, how) + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    CutStrapAudio(args, PommetStrapFrames(args, how));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct PommetRunOut {
    int code;
    std::string out;   // everything printed, kept in dir/run.txt
};

inline PommetRunOut RunPommetIn(const std::filesystem::path& dir, const std::string& args,
                                StrapRun how = StrapRun::Pressed)
{
    const std::string out = (dir / "run.txt").string();
    const std::string cmd = "timeout 120 " POMMET_BIN " " + PommetStrapArgs(args, how) + " >" + out + " 2>&1";
    const int status = std::system(cmd.c_str());
    CutStrapAudio(args, PommetStrapFrames(args, how));
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, s.str()};
}

// As RunPommetIn, with what the program wrote to its standard output and to its error output
// apart (kept in dir/run.out and dir/run.err).
struct PommetRunOutErr {
    int code;
    std::string out, err;
};
inline PommetRunOutErr RunPommetSplit(const std::filesystem::path& dir, const std::string& args, int seconds = 120,
                                      StrapRun how = StrapRun::Pressed)
{
    const std::string out = (dir / "run.out").string(), err = (dir / "run.err").string();
    const std::string cmd = "timeout " + std::to_string(seconds) + " " POMMET_BIN " " + PommetStrapArgs(args, how) +
                            " >" + out + " 2>" + err;
    const int status = std::system(cmd.c_str());
    CutStrapAudio(args, PommetStrapFrames(args, how));
    auto slurp = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

// The hub's script of a sample data copy ("Script\\Scenery\\Town.tsc", which the start script
// launches under "#if HUB") rewritten: the plain script gets a line more at its end, or one
// text replaced; the scrambled copy goes, so the plain one is read. False when the script
// cannot be read or the text is not in it.
inline bool RewriteSampleStart(const std::filesystem::path& data, const std::string& from, const std::string& to)
{
    const std::filesystem::path script = data / "Script" / "Scenery" / "Town.tsc";
    std::ifstream in(script, std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::string s = text.str();
    if (from.empty()) {
        if (!s.empty() && s.back() != '\n') s += "\n";
        s += to + "\n";
    } else {
        const size_t at = s.find(from);
        if (at == std::string::npos) return false;
        s.replace(at, from.size(), to);
    }
    std::ofstream(script, std::ios::binary) << s;
    std::filesystem::remove(data / "Script" / "Scenery" / "Town.csc");
    return true;
}
inline bool AppendToSampleStart(const std::filesystem::path& data, const std::string& line)
{
    return RewriteSampleStart(data, "", line);
}
// A fresh folder `dir` holding a copy of the sample data in "dir/data" whose hub start goes to
// the profile screen instead, as the front end does (the hub's logic agent, its player and its
// start left out, the profile screen's level after the font and sentences). False when the start could not be rewritten.
inline bool SampleDataToProfileScreen(const std::filesystem::path& dir)
{
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy(POMMET_SAMPLE_DATA, dir / "data", std::filesystem::copy_options::recursive);
    return RewriteSampleStart(dir / "data", "SetGameLogicAgent Town DiscoveryLogicAgent_Z",
                              "AddCursorState Default SampleHand 48\nLoadLocalizedFont\nRegisterFontJap\n"
                              "LaunchLevel Profile") &&
           RewriteSampleStart(dir / "data", "\nSetCurrentPlayer SamplePlayerLod", "\n") &&
           RewriteSampleStart(dir / "data", "\nStartTheGame", "\n");
}

// A screenshot: RGB rows of w pixels.
struct PommetPicture {
    std::vector<u8> rgb;
    u32 w = 0, h = 0;
    bool Read(const std::filesystem::path& p) { return VIHostReadPng(p.string().c_str(), &rgb, &w, &h); }
    const u8* At(u32 x, u32 y) const { return &rgb[(size_t(y) * w + x) * 3]; }
};
