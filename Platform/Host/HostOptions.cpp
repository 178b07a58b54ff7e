// pommet's command line. Every option is checked here; the stand-ins read the result
// from HostConfig().
#include "Host.h"
#include "Dvd.h"
#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// HostUsage returns this text; parsing doesn't read it, so option names here, in kWithValue and in
// the switch checks must be changed together.
const char kUsage[] =
    "usage: pommet [--help] [--data DIR] [--nand DIR] [--headless] [--frames N] [--virtual-clock]\n"
    "              [--input FILE] [--screenshot N:FILE.png]... [--exec \"LINE\"]...\n"
    "              [--define NAME]... [--language en|fr|de|es|it|nl|ja] [--aspect 4:3|16:9]\n"
    "              [--video ntsc|pal50|pal60|progressive] [--console] [--data-key N]\n"
    "              [--audio-out FILE.wav] [--disc-condition STATE:N:SECONDS]...\n"
    "  --help                    print this help and exit\n"
    "  --data DIR                disc root (default: the sample data beside the binary)\n"
    "  --nand DIR                flash root (default: $XDG_DATA_HOME/pommet/nand)\n"
    "  --headless                no window and no audio device\n"
    "  --frames N                power-off after N frames (exit code 0)\n"
    "  --virtual-clock           every frame advances the clock by exactly one frame\n"
    "  --input FILE              scripted remote input, frame by frame\n"
    "  --screenshot N:FILE.png   save the picture of frame N (from 1); may be repeated\n"
    "  --exec \"LINE\"             console command line run after the boot scripts; may be repeated\n"
    "  --define NAME             script symbol set before the boot scripts (\"#set NAME\"); may be\n"
    "                            repeated\n"
    "  --language LANG           console language: en, fr, de, es, it, nl or ja\n"
    "  --aspect 4:3|16:9         television shape\n"
    "  --video MODE              video mode: ntsc, pal50, pal60 or progressive\n"
    "  --console                 console output on\n"
    "  --data-key N              key word of the scrambled text files (decimal or 0x...)\n"
    "  --audio-out FILE.wav      write the whole run's sound (32 kHz stereo, 16-bit), in step\n"
    "                            with the frames\n"
    "  --disc-condition STATE:N:SECONDS\n"
    "                            hold the drive from frame N for SECONDS (-1: for good) in\n"
    "                            STATE: no-disc, wrong-disc, retry, fatal or busy; may be repeated\n"
    "exit codes: 0 power-off or end of --frames, 2 bad options, 3 return to the console menu,\n"
    "            4 to the console's data management, 20 console start failure,\n"
    "            21 out of memory at start-up\n";

// The whole text must be one unsigned number that fits in 32 bits. A leading sign or space is
// refused because strtoull would accept it; "-1" would come back as a huge value. "0x1F" with
// allowHex gives 31. A bare "0x" parses as decimal 0 and is then refused at the 'x'. "4294967296"
// is over the limit and refused.
bool ParseU32(const std::string& text, bool allowHex, u32& out)
{
    if (text.empty() || text[0] == '-' || text[0] == '+' || isspace((unsigned char)text[0])) return false;
    int base = 10;
    const char* digits = text.c_str();
    if (allowHex && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        digits += 2;
    }
    errno = 0;
    char* end = nullptr;
    unsigned long long v = strtoull(digits, &end, base);
    if (errno != 0 || end == digits || *end != 0 || v > 0xFFFFFFFFull) return false;
    out = (u32)v;
    return true;
}

// STATE:N:SECONDS, N from 1, SECONDS a number (negative: for good).
bool ParseDiscCondition(const std::string& text, HostDiscCondition_Z& out)
{
    static const struct { const char* word; s32 state; } kStates[] = {
        {"no-disc", DVD_STATE_NO_DISK}, {"wrong-disc", DVD_STATE_WRONG_DISK}, {"retry", DVD_STATE_RETRY},
        {"fatal", DVD_STATE_FATAL_ERROR}, {"busy", DVD_STATE_BUSY},
    };
    const size_t a = text.find(':');
    const size_t b = a == std::string::npos ? a : text.find(':', a + 1);
    if (b == std::string::npos) return false;
    const std::string word = text.substr(0, a);
    bool known = false;
    for (const auto& k : kStates)
        if (word == k.word) {
            out.state = k.state;
            known = true;
        }
    if (!known || !ParseU32(text.substr(a + 1, b - a - 1), false, out.frame) || out.frame == 0) return false;
    const std::string secs = text.substr(b + 1);
    // Without this check an empty SECONDS would parse as 0, because end would already sit on the
    // terminator; leading space is refused because strtod skips it.
    if (secs.empty() || isspace((unsigned char)secs[0])) return false;
    errno = 0;
    char* end = nullptr;
    const double v = strtod(secs.c_str(), &end);
    // Refuses infinity, NaN and values above a million seconds; a negative value of any size
    // passes.
    if (errno != 0 || *end != 0 || !std::isfinite(v) || v > 1.0e6) return false;
    out.seconds = f32(v);
    return true;
}

// The index of the matching word becomes the value, so the order of words must match the order of
// E: in kVideos, "pal50" gives 1. The match is exact and case-sensitive.
template <class E, size_t N>
bool ParseWord(const std::string& text, const char* const (&words)[N], E& out)
{
    for (size_t i = 0; i < N; ++i) {
        if (text == words[i]) {
            out = (E)i;
            return true;
        }
    }
    return false;
}

// Returns "data" beside the running executable, so /opt/x/bin/prog gives /opt/x/bin/data. readlink
// writes no terminator, hence the size - 1 and self[n] = 0. If the link can't be read, the
// relative path "data" is used.
std::string DefaultData()
{
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) return "data";
    self[n] = 0;
    std::string path(self);
    size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/data";
}

// Uses XDG_DATA_HOME when it is set and not empty, otherwise HOME/.local/share, otherwise the
// current directory.
std::string DefaultNand()
{
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/pommet/nand";
    const char* home = getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/pommet/nand";
}

} // namespace

const char* HostUsage()
{
    return kUsage;
}

HostOptionsResult_Z HostParseOptions(int argc, char** argv, HostConfig_Z& config, std::string& error)
{
    static const char* const kLanguages[] = {"en", "fr", "de", "es", "it", "nl", "ja"};
    static const char* const kAspects[] = {"4:3", "16:9"};
    static const char* const kVideos[] = {"ntsc", "pal50", "pal60", "progressive"};

    // Starts from defaults each call, so nothing from a previous parse survives.
    config = HostConfig_Z{};
    config.data = DefaultData();
    config.nand = DefaultNand();

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Every argument must begin with "--": no positional arguments and no short options.
        if (arg.rfind("--", 0) != 0) {
            error = "unexpected argument '" + arg + "'";
            return HOST_OPTIONS_ERROR;
        }
        std::string name = arg, value;
        bool inlineValue = false;
        // Splits at the first '=', so the value may itself hold '='; "--data=" gives an empty
        // value, which the string options refuse.
        size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }

        // Switches take no value.
        bool* flag = nullptr;
        if (name == "--help") {
            if (inlineValue) { error = "--help takes no value"; return HOST_OPTIONS_ERROR; }
            // --help ends the parse at once; options after it go unchecked.
            return HOST_OPTIONS_HELP;
        }
        if (name == "--headless") flag = &config.headless;
        else if (name == "--virtual-clock") flag = &config.virtualClock;
        else if (name == "--console") flag = &config.console;
        // A switch may be repeated, but "--headless=1" is refused.
        if (flag) {
            if (inlineValue) { error = name + " takes no value"; return HOST_OPTIONS_ERROR; }
            *flag = true;
            continue;
        }

        static const char* const kWithValue[] = {"--data", "--nand", "--frames", "--input", "--screenshot", "--exec", "--define",
                                                 "--language", "--aspect", "--video", "--data-key",
                                                 "--audio-out", "--disc-condition"};
        bool known = false;
        for (const char* k : kWithValue) known = known || name == k;
        if (!known) {
            error = "unknown option '" + name + "'";
            return HOST_OPTIONS_ERROR;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) {
                error = name + " needs a value";
                return HOST_OPTIONS_ERROR;
            }
            // Takes the next argument even if it looks like an option: "--data --headless" sets
            // data to "--headless".
            value = argv[++i];
        }

        bool ok = true;
        // A repeated single-value option keeps its last value; --exec, --define, --screenshot and
        // --disc-condition collect every value in order.
        if (name == "--data") { ok = !value.empty(); config.data = value; }
        else if (name == "--nand") { ok = !value.empty(); config.nand = value; }
        else if (name == "--input") { ok = !value.empty(); config.input = value; }
        else if (name == "--exec") { ok = !value.empty(); config.exec.push_back(value); }
        else if (name == "--define") {
            // One word: the console's symbols are single tokens.
            ok = !value.empty() && value.find_first_of(" \t\"'") == std::string::npos;
            if (ok) config.defines.push_back(value);
        }
        else if (name == "--audio-out") { ok = !value.empty(); config.audioOut = value; }
        else if (name == "--frames") { ok = ParseU32(value, false, config.frames) && config.frames > 0; }
        else if (name == "--data-key") { ok = ParseU32(value, true, config.dataKey); }
        else if (name == "--language") { ok = ParseWord(value, kLanguages, config.language); }
        else if (name == "--aspect") { ok = ParseWord(value, kAspects, config.aspect); }
        else if (name == "--video") { ok = ParseWord(value, kVideos, config.video); }
        else if (name == "--screenshot") {
            // Splits at the first colon, so the file name may hold colons: "3:a.png" gives picture
            // 3, while "3:" and "0:a.png" are refused.
            size_t colon = value.find(':');
            HostScreenshot_Z shot{};
            // Pictures count from 1.
            ok = colon != std::string::npos && ParseU32(value.substr(0, colon), false, shot.frame) &&
                 shot.frame > 0 && colon + 1 < value.size();
            if (ok) {
                shot.file = value.substr(colon + 1);
                config.screenshots.push_back(shot);
            }
        }
        else if (name == "--disc-condition") {
            HostDiscCondition_Z c{};
            ok = ParseDiscCondition(value, c);
            if (ok) config.discConditions.push_back(c);
        }
        if (!ok) {
            error = "bad value '" + value + "' for " + name;
            return HOST_OPTIONS_ERROR;
        }
    }
    // A picture the run ends before is never taken: said at start, not silently dropped.
    // Pictures count from the one start-up shows, so --frames N ends after picture N + 1.
    for (const HostScreenshot_Z& shot : config.screenshots) {
        // Checked after every option is read, so --frames and --screenshot may come in any order.
        // The 1ull keeps frames + 1 from wrapping at 0xFFFFFFFF. With --frames 10, picture 11
        // passes and 12 is refused.
        if (config.frames && shot.frame > config.frames + 1ull) {
            error = "--screenshot " + std::to_string(shot.frame) + ":" + shot.file + " lies beyond --frames " +
                    std::to_string(config.frames) + " (its last picture is " + std::to_string(config.frames + 1ull) +
                    ")";
            return HOST_OPTIONS_ERROR;
        }
    }
    return HOST_OPTIONS_RUN;
}
