/*
 * Tests the host command-line parser. Parse wraps HostParseOptions: it puts a program name in
 * front of the arguments, hands over C-style argv pointers into its own strings, and returns the
 * result code, the filled config and any error text together. The tests cover every option in both
 * its separate and '=' forms, the defaults and their XDG_DATA_HOME rule, the error text for each
 * bad value, the screenshot-versus-frames limit, --help taking precedence, and the usage text
 * listing each option.
 */
#include "Host.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One parse outcome: result code, config as filled, and the error message the failure tests
// search.
struct Parsed {
    HostOptionsResult_Z result;
    HostConfig_Z config;
    std::string error;
};

Parsed Parse(std::vector<std::string> args)
{
    // HostParseOptions takes argv[0] as the program name, as main would receive it.
    args.insert(args.begin(), "pommet");
    std::vector<char*> argv;
    // The pointers point into args, which lives until Parse returns, so they stay valid through
    // the call.
    for (std::string& a : args) argv.push_back(a.data());
    Parsed p;
    p.result = HostParseOptions((int)argv.size(), argv.data(), p.config, p.error);
    return p;
}

} // namespace

TEST(HostOptions, ReadsEveryOption)
{
    // Separate-value and '=' forms are mixed; repeated --screenshot, --exec and --define entries
    // keep their given order.
    Parsed p = Parse({"--data", "/disc", "--nand=/flash", "--headless", "--frames", "300", "--virtual-clock",
                      "--input", "in.txt", "--screenshot", "299:shot.png", "--screenshot", "1:first.png",
                      "--exec", "SetFrame 1", "--exec", "Exit", "--language", "nl", "--aspect", "16:9",
                      "--video", "pal50", "--console", "--data-key", "0xA5", "--audio-out", "run.wav",
                      "--define", "HUB", "--define=FAST"});
    ASSERT_EQ(p.result, HOST_OPTIONS_RUN) << p.error;
    const HostConfig_Z& c = p.config;
    EXPECT_EQ(c.data, "/disc");
    EXPECT_EQ(c.nand, "/flash");
    EXPECT_TRUE(c.headless);
    EXPECT_EQ(c.frames, 300u);
    EXPECT_TRUE(c.virtualClock);
    EXPECT_EQ(c.input, "in.txt");
    ASSERT_EQ(c.screenshots.size(), 2u);
    EXPECT_EQ(c.screenshots[0].frame, 299u);
    EXPECT_EQ(c.screenshots[0].file, "shot.png");
    EXPECT_EQ(c.screenshots[1].frame, 1u);
    EXPECT_EQ(c.exec, (std::vector<std::string>{"SetFrame 1", "Exit"}));
    EXPECT_EQ(c.language, HOST_LANG_NL);
    EXPECT_EQ(c.aspect, HOST_ASPECT_16_9);
    EXPECT_EQ(c.video, HOST_VIDEO_PAL50);
    EXPECT_TRUE(c.console);
    EXPECT_EQ(c.dataKey, 0xA5u);
    EXPECT_EQ(c.audioOut, "run.wav");
    EXPECT_EQ(c.defines, (std::vector<std::string>{"HUB", "FAST"}));
}

TEST(HostOptions, DefaultsWithoutOptions)
{
    // getenv's pointer may not survive setenv, so the value is copied first and restored at the
    // end; if the variable was unset, it stays unset.
    const char* saved = getenv("XDG_DATA_HOME");
    std::string savedValue = saved ? saved : "";
    setenv("XDG_DATA_HOME", "/xdg", 1);
    Parsed p = Parse({});
    ASSERT_EQ(p.result, HOST_OPTIONS_RUN);
    EXPECT_EQ(p.config.nand, "/xdg/pommet/nand");
    // The sample data set beside the binary.
    EXPECT_GE(p.config.data.size(), 5u);
    EXPECT_EQ(p.config.data.substr(p.config.data.size() - 5), "/data");
    EXPECT_FALSE(p.config.headless);
    EXPECT_EQ(p.config.frames, 0u);
    EXPECT_EQ(p.config.dataKey, HOST_DEFAULT_DATA_KEY);
    EXPECT_EQ(p.config.language, HOST_LANG_EN);
    EXPECT_EQ(p.config.audioOut, "");
    unsetenv("XDG_DATA_HOME");
    Parsed q = Parse({});
    // With the variable unset, the path falls back to one containing .local/share/pommet/nand.
    EXPECT_NE(q.config.nand.find("/.local/share/pommet/nand"), std::string::npos) << q.config.nand;
    if (saved) setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
}

TEST(HostOptions, RefusesUnknownAndMalformedOptions)
{
    struct Case { std::vector<std::string> args; const char* named; };
    // Each case must fail with a message containing the given text. Zero frames are refused, as
    // are frames or keys past 32 bits. The screenshot limit is checked after all options are read
    // against the last --frames given, so in the final case --frames 10 replaces 4294967295 and
    // picture 12 lies past the last one, 11.
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"stray"}, "stray"},
        {{"--frames"}, "--frames"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "ten"}, "--frames"},
        {{"--frames", "-5"}, "--frames"},
        {{"--frames", "99999999999"}, "--frames"},
        {{"--data-key", "0x1FFFFFFFF"}, "--data-key"},
        {{"--data-key", "0xZZ"}, "--data-key"},
        {{"--language", "xx"}, "--language"},
        {{"--aspect", "5:4"}, "--aspect"},
        {{"--video", "secam"}, "--video"},
        {{"--screenshot", "12"}, "--screenshot"},
        {{"--screenshot", "x:a.png"}, "--screenshot"},
        {{"--screenshot", "3:"}, "--screenshot"},
        {{"--screenshot", "0:a.png"}, "bad value '0:a.png' for --screenshot"},   // pictures count from 1
        {{"--audio-out", ""}, "--audio-out"},
        {{"--define", ""}, "--define"},
        {{"--define", "TWO WORDS"}, "--define"},
        {{"--audio-out"}, "--audio-out needs a value"},
        {{"--frames", "5", "--screenshot", "7:a.png"}, "--screenshot 7:a.png lies beyond --frames 5"},
        {{"--screenshot", "10:a.png", "--frames=8"}, "--screenshot 10:a.png lies beyond --frames 8"},
        {{"--frames", "4294967295", "--screenshot", "1:a.png", "--screenshot", "12:c.png", "--frames", "10"},
         "--screenshot 12:c.png lies beyond --frames 10 (its last picture is 11)"},
        {{"--data", ""}, "--data"},
        {{"--headless=yes"}, "--headless"},
        {{"--help=1"}, "--help"},
    };
    for (const Case& c : cases) {
        // Each case is labelled by its first one or two arguments.
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        Parsed p = Parse(c.args);
        EXPECT_EQ(p.result, HOST_OPTIONS_ERROR);
        EXPECT_NE(p.error.find(c.named), std::string::npos) << p.error;
    }
    // Start-up shows the first picture: the last frame's is one more than --frames.
    EXPECT_EQ(Parse({"--frames", "4294967295", "--screenshot", "4294967295:a.png"}).result, HOST_OPTIONS_RUN);
    // The last picture is frames + 1, so 6 is allowed with --frames 5. The line above accepts the
    // top 32-bit value for both, even though frames + 1 does not fit in 32 bits.
    EXPECT_EQ(Parse({"--frames", "5", "--screenshot", "6:a.png"}).result, HOST_OPTIONS_RUN);
}

TEST(HostOptions, HelpListsEveryOptionOnItsOwnLine)
{
    EXPECT_EQ(Parse({"--help"}).result, HOST_OPTIONS_HELP);
    // --help returns HELP even after a valid option and before an unknown one that would otherwise
    // be an error.
    EXPECT_EQ(Parse({"--headless", "--help", "--bogus"}).result, HOST_OPTIONS_HELP);
    std::string usage = HostUsage();
    const char* options[] = {"--help", "--data", "--nand", "--headless", "--frames", "--virtual-clock", "--input",
                             "--screenshot", "--exec", "--define", "--language", "--aspect", "--video", "--console", "--data-key",
                             "--audio-out"};
    for (const char* o : options) {
        SCOPED_TRACE(o);
        // Each option must begin a line: a newline, two spaces, the name, then a space.
        EXPECT_NE(usage.find(std::string("\n  ") + o + " "), std::string::npos);
    }
}
