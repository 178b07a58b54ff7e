// The hub's HUD texts as the program shows them once the start script loads the language's font
// and sentences before the HUD is built ("LoadLocalizedFont", "RegisterFontJap", which the boot
// chain brings to the hub); the title shows sentence 2 in English and, with
// "--language fr", in French with its accented letter; the counter and the running timer show
// their numbers, set by the test commands "HudSetValue" and "HudStartTimer".
#include "Support/PommetRun.h"
#include "Host.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace SampleHudTexts_testSuite {

namespace fs = std::filesystem;

struct Box {
    u32 x0, y0, x1, y1;
};
// At 4:3: the title at the top middle, the counter and the timer below each other at the right.
constexpr Box kTitle{140, 26, 500, 66}, kCount{520, 70, 620, 102}, kTimer{520, 104, 620, 140};

fs::path DataCopy(const std::string& tag)
{
    const fs::path dir = testing::TempDir() + "pommet_hudtexts_" + tag + "_" + std::to_string(getpid());
    fs::remove_all(dir);
    fs::copy(POMMET_SAMPLE_DATA, dir, fs::copy_options::recursive);
    // The language's font and sentences before the HUD is built, as the boot chain will load them.
    EXPECT_TRUE(RewriteSampleStart(dir, "LoadObjectLib SampleHud", "LoadLocalizedFont\nRegisterFontJap\nLoadObjectLib SampleHud"));
    return dir;
}

// Two pictures of a run on dir, 2 s apart: game frames 120 and 240 (the "60" and "180" of the
// names below), once the hub's fade-in from black (its first second and a half) has shown the HUD.
void RunHub(const fs::path& dir, const std::string& extra, PommetPicture& at60, PommetPicture& at180)
{
    const PommetRunOut r = RunPommetIn(dir, "--headless --virtual-clock --frames 250 --console --data " + dir.string() +
                                                " --exec 'StopMUsic SampleMusic' " + extra + " --screenshot 120:" +
                                                (dir / "60.png").string() + " --screenshot 240:" + (dir / "180.png").string());
    EXPECT_EQ(r.code, 0) << r.out;
    // Every HUD line ran: no command complained.
    for (const char* who : {"HudSetValue :", "HudStartTimer :", "InGameCounter :", "DigitNodeSA :", "SentenceManager :"})
        EXPECT_EQ(r.out.find(who), std::string::npos) << who << "\n" << r.out;
    ASSERT_TRUE(at60.Read(dir / "60.png"));
    ASSERT_TRUE(at180.Read(dir / "180.png"));
    ASSERT_EQ(at60.w, 640u);
}

// The glyphs' white (the crate behind the title is a darker grey).
bool IsGlyph(const u8* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

int GlyphPixels(const PommetPicture& pic, const Box& b)
{
    int n = 0;
    for (u32 y = b.y0; y < b.y1; ++y)
        for (u32 x = b.x0; x < b.x1; ++x) n += IsGlyph(pic.At(x, y));
    return n;
}

// Pixels of the box that are glyph in one picture and not in the other; the box they span.
int GlyphDifference(const PommetPicture& a, const PommetPicture& b, const Box& in, Box* span = nullptr)
{
    int n = 0;
    Box s{in.x1, in.y1, in.x0, in.y0};
    for (u32 y = in.y0; y < in.y1; ++y)
        for (u32 x = in.x0; x < in.x1; ++x)
            if (IsGlyph(a.At(x, y)) != IsGlyph(b.At(x, y))) {
                ++n;
                s = {std::min(s.x0, x), std::min(s.y0, y), std::max(s.x1, x + 1), std::max(s.y1, y + 1)};
            }
    if (span) *span = s;
    return n;
}

// A byte of both sentence files of a language replaced: the plain one and the scrambled one.
void ReplaceSentenceByte(const fs::path& data, int language, u8 from, u8 to)
{
    for (const char* ext : {".txt", ".cst"}) {
        const u8 key = std::string(ext) == ".cst" ? u8(HOST_DEFAULT_DATA_KEY) : 0;
        const fs::path file = data / "SENTENCE" / (std::to_string(language) + ext);
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        in.close();
        std::string bytes = s.str();
        int replaced = 0;
        for (char& c : bytes)
            if (u8(c) == u8(from ^ key)) {
                c = char(to ^ key);
                ++replaced;
            }
        EXPECT_GT(replaced, 0) << file;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
}

TEST(PommetE2E, TheHubTitleShowsItsSentenceInEnglishAndInFrenchWithItsAccent)
{
    const fs::path dir = DataCopy("lang");
    PommetPicture en60, en180, fr60, fr180, plain60, plain180;
    RunHub(dir, "", en60, en180);
    RunHub(dir, "--language fr", fr60, fr180);
    // The same French sentence with a plain 'a' in place of its a grave.
    ReplaceSentenceByte(dir, 2, 0xE0, 'a');
    RunHub(dir, "--language fr", plain60, plain180);

    // "Welcome to the station!" and "Bienvenue \xE0 la gare !": a line of glyphs each, and
    // different ones.
    EXPECT_GT(GlyphPixels(en60, kTitle), 250);
    EXPECT_GT(GlyphPixels(fr60, kTitle), 250);
    EXPECT_GT(GlyphDifference(en60, fr60, kTitle), 150);
    // Above the title the sky is left alone.
    EXPECT_EQ(GlyphDifference(en60, fr60, {0, 0, 640, kTitle.y0}), 0);
    // The accent is the only difference from the plain letter: a few pixels, in one small spot.
    Box accent;
    const int d = GlyphDifference(fr60, plain60, {0, 0, 640, 480}, &accent);
    EXPECT_GE(d, 4);
    EXPECT_GT(GlyphPixels(fr60, kTitle), GlyphPixels(plain60, kTitle));
    EXPECT_GE(accent.x0, kTitle.x0);
    EXPECT_LE(accent.x1, kTitle.x1);
    EXPECT_GE(accent.y0, kTitle.y0);
    EXPECT_LE(accent.y1, kTitle.y1);
    EXPECT_LE(accent.x1 - accent.x0, 16u) << accent.x0 << ".." << accent.x1;
    fs::remove_all(dir);
}

TEST(PommetE2E, TheHubCounterAndTimerShowTheNumbersTheTestCommandsSet)
{
    const fs::path plainDir = DataCopy("plain"), dir = DataCopy("numbers");
    PommetPicture plain60, plain180, set60, set180;
    RunHub(plainDir, "", plain60, plain180);
    // A count of 42 and a countdown from 1:40; the sample shows 0 on both.
    ASSERT_TRUE(AppendToSampleStart(dir, "HudSetValue HUB_TEXTS COUNT 42"));
    ASSERT_TRUE(AppendToSampleStart(dir, "HudStartTimer HUB_TEXTS TIMER 100 1"));
    RunHub(dir, "", set60, set180);

    for (const PommetPicture* p : {&plain60, &plain180, &set60, &set180}) {
        EXPECT_GT(GlyphPixels(*p, kCount), 20);
        EXPECT_GT(GlyphPixels(*p, kTimer), 20);
    }
    // The started timer runs: its digits differ two seconds later; the sample's stands at 0.
    EXPECT_EQ(GlyphDifference(plain60, plain180, kTimer), 0);
    EXPECT_GT(GlyphDifference(set60, set180, kTimer), 20);
    // The count stays; two digits show more than one, and the countdown more than a few seconds.
    EXPECT_EQ(GlyphDifference(plain60, plain180, kCount), 0);
    EXPECT_EQ(GlyphDifference(set60, set180, kCount), 0);
    EXPECT_GT(GlyphPixels(set60, kCount), GlyphPixels(plain60, kCount));
    EXPECT_GT(GlyphPixels(set60, kTimer), GlyphPixels(plain60, kTimer) + 40);
    fs::remove_all(plainDir);
    fs::remove_all(dir);
}

} // namespace SampleHudTexts_testSuite
