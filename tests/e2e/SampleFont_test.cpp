// The sample's font and sentences as the program loads them: the font script of the language
// streams the glyph library into the system data, the font manager's table then finds a glyph
// for every named code the library holds (every one but the remote's icons), and every
// character of the English and French sample sentences is a space or has a glyph. The pommet
// binary runs the same font scripts without a complaint.
#include "Support/SampleProgram.h"
#include "Support/PommetRun.h"
#include "Core/LanguageManager_Z.h"
#include "Hud/FontManager.h"
#include "Hud/SentenceManager.h"
#include "Shell/ScriptManager_Z.h"
#include "Render/Node_Z.h"
#include "System/SystemDatas_Z.h"
#include "SampleFont.h"
#include "SentenceWriters.h"
#include "TestPaths.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <string>

namespace SampleFont_testSuite {

namespace {

namespace fs = std::filesystem;

class SampleFont : public SampleProgramTest {};

TEST_F(SampleFont, TheFontScriptLoadsAGlyphForEveryNamedCodeAndTheSentences)
{
    ASSERT_TRUE(StartSample());
    RunStartScript("StopMUsic SampleMusic");
    ScriptManager_Z* sm = static_cast<ScriptManager_Z*>(gData.m_pScriptManager);
    FontManager* font = sm->GetFontManager();
    SentenceManager* sentences = sm->GetSentenceManager();
    ASSERT_TRUE(font && sentences);
    ASSERT_TRUE(gData.m_pLanguageManager->SetCurLanguageId(2));   // French: "Font02.tsc"
    font->FontLocalizedLoad();
    // The script waits for its big file, then takes the library on a later frame.
    for (int i = 0; i < 120 && !gData.m_pSystemDatas->GetObjectByName(Name_Z("FONT_UA")).IsValid(); ++i) Frame();
    font->RegisterFont();

    int named = 0;
    for (int code = 0; code < FontManager::NB_CHARS; ++code) {
        char name[FontManager::NAME_SIZE];
        if (!FontManager::GetCharName(u8(code), name) || (code >= 1 && code <= 12)) continue;
        ++named;
        SCOPED_TRACE(name);
        Node_Z* glyph = font->GetCharNode(u8(code));
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->GetName(), Name_Z(name));
        const Vec3f size = font->GetCharSize(char(code));
        EXPECT_GT(size.x, 0.0f);
        EXPECT_GT(size.y, 0.0f);
        EXPECT_LE(size.y, 12 * SAMPLE_FONT_DOT);
    }
    EXPECT_EQ(named, 52 + 10 + 29 + 34);   // letters, digits, signs, accented letters
    // Dots of 0.1: a capital is 7 high, a small letter three quarters of that.
    EXPECT_FLOAT_EQ(font->GetCharSize('A').y, 0.7f);
    EXPECT_NEAR(font->GetCharSize('a').y, 0.525f, 1e-6f);
    EXPECT_FLOAT_EQ(font->GetCharSize('.').x, 0.2f);
    EXPECT_EQ(font->GetCharCache().GetNbFree('e'), 20);

    // The game's option word reads the sentences with locked paths: "SENTENCE>%d.txt".
    for (s32 language : {1, 2}) {
        SCOPED_TRACE(language);
        sentences->LoadLanguage(language);
        const std::vector<SentenceIn> expected = SampleSentences(language);
        ASSERT_EQ(sentences->GetNbSentences(), int(expected.size()) + 1);
        for (const SentenceIn& s : expected) {
            EXPECT_EQ(std::string(sentences->GetSentence(s.id)), s.text);
            for (char c : s.text)
                EXPECT_TRUE(c == ' ' || font->GetCharNode(u8(c)).IsValid()) << "code " << int(u8(c));
        }
    }
    EXPECT_EQ(std::string(sentences->GetSentence(2)), "Bienvenue \xE0 la gare !");
}

// pommet runs the English font script after the boot with no failed line: the big file loads
// and its library is taken.
TEST(SampleFontRun, PommetRunsTheFontScriptsWithoutAComplaint)
{
    const fs::path dir = fs::temp_directory_path() / ("pommet_font_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const PommetRunOut run =
        RunPommetIn(dir, "--headless --virtual-clock --frames 60 --console --exec 'StopMUsic SampleMusic' "
                         "--exec 'Source Script\\Font\\Font01.tsc'");
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.out.find("SampleFont.DBR loaded"), std::string::npos) << run.out;
    const size_t at = run.out.find("> LoadObjectLib SampleFont");
    ASSERT_NE(at, std::string::npos) << run.out;
    // A command that fails prints its help on the next line.
    EXPECT_NE(run.out.compare(run.out.find('\n', at) + 1, 1, "\t"), 0) << run.out;
    EXPECT_EQ(run.out.find("cannot be opened"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("SentenceManager :"), std::string::npos) << run.out;
    fs::remove_all(dir);
}

} // namespace

} // namespace SampleFont_testSuite
