// The sentence manager: the sentence file's grammar, plain and scrambled, the lookup, the
// blank text for what the table does not hold, long lines, and the data kit's files.
#include "Support/ShellTestEnv.h"
#include "Support/FuzzCorpus.h"
#include "Support/TempDisc.h"
#include "Hud/SentenceManager.h"
#include "ScriptWriter.h"
#include "SentenceWriters.h"
#include "Host.h"
#include "HostDisc.h"
#include "TestPaths.h"
#include <gtest/gtest.h>

namespace SentenceManager_testSuite {

namespace {

constexpr u8 kKey = 0x5A;

// Fixture that writes one sentence file to a temporary disc, has the shell's sentence manager load
// it, and reads the resulting table back.
class SentenceTest : public ::testing::Test {
protected:
    // Every test starts with plain files and the scrambling key set, so only Load's flag decides
    // whether a file is scrambled.
    void SetUp() override
    {
        gData.m_nFlags = 0;
        gData.m_pszDataKey = kKey;
    }
    // Clears the flags and the key so later suites do not inherit a scrambled setting or this key.
    void TearDown() override
    {
        gData.m_nFlags = 0;
        gData.m_pszDataKey = 0;
    }
    // Writes the language's file (plain, or scrambled with the flag set) and loads it.
    void Load(const std::string& text, bool scrambled = false, s32 language = 1)
    {
        // The flag must be set before LoadLanguage, since it picks which of the two file names the
        // manager opens.
        gData.m_nFlags = scrambled ? u32(FLAG_SCRAMBLED_SENTENCES) : 0u;
        // Language 1 gives "SENTENCE/1"; the missing-file test shows the manager looks for it as
        // "DB:>SENTENCE>6.txt" for language 6.
        const std::string stem = "SENTENCE/" + std::to_string(language);
        // The scrambled file uses kKey, the same key SetUp stores in gData, so the manager can
        // read it back.
        disc.Put(stem + (scrambled ? ".cst" : ".txt"), scrambled ? ScrambleScript(text, kKey) : text);
        sentences().LoadLanguage(language);
    }
    SentenceManager& sentences() { return *static_cast<SentenceManager*>(env.sm->GetSentenceManager().GetPtr()); }
    // Ids lists the record ids in table index order, which the cases show is ascending and
    // includes the blank record -1 in its sorted place.
    std::vector<s32> Ids()
    {
        std::vector<s32> ids;
        for (s32 i = 0; i < sentences().GetNbSentences(); ++i) ids.push_back(sentences().GetSentenceRecord(i).m_nId);
        return ids;
    }

    TempDisc disc;
    ShellTestEnv env;
};

TEST_F(SentenceTest, IdLinesNameTheTextLinesThatFollow)
{
    // Each case gives a file, the ids the table should hold, and lookups to check. A line right
    // after an id line is always text, even when it starts with '%' (4 reads "%5", so 5 is never
    // an id). A tab in first place makes the next line an id whatever its second character. Ids
    // beyond 32 bits or without digits are dropped with their text.
    const struct {
        const char* name;
        std::string text;
        std::vector<s32> ids;                               // the blank record -1 first
        std::vector<std::pair<s32, const char*>> texts;     // " " for none
    } cases[] = {
        {"five lines", "%10\nten\n%12\n\ntwelve\n", {-1, 10, 12}, {{10, "ten"}, {12, "twelve"}, {11, " "}, {13, " "}, {9, " "}}},
        {"tab-indented id", "\t%7\nseven\r\n", {-1, 7}, {{7, "seven"}}},
        {"tab, any second character", "\tx8\neight", {-1, 8}, {{8, "eight"}}},
        {"number before any id line", "42\n%3\nthree\n", {-1, 3}, {{3, "three"}, {42, " "}}},
        {"text beginning with %", "%4\n%5\n%6\nsix\n", {-1, 4, 6}, {{4, "%5"}, {6, "six"}, {5, " "}}},
        {"dangling id", "%1\none\n%2\n", {-1, 1}, {{1, "one"}, {2, " "}}},
        {"CR, CRLF and empty lines", "\r\n\r\n%2\r\r\rtwo\r%1\r\n\r\none", {-1, 1, 2}, {{1, "one"}, {2, "two"}}},
        {"sorted by id, negative too", "%30\nc\n%-4\nm\n%20\nb\n", {-4, -1, 20, 30}, {{20, "b"}, {30, "c"}, {-4, " "}}},
        {"id without number", "%\nnot an id\n%x\nnor this\n%9\nnine", {-1, 9}, {{9, "nine"}}},
        {"number beyond 32 bits", "%99999999999\nlost\n%1\none", {-1, 1}, {{1, "one"}}},
        {"Windows-1252 bytes", "%1\nTr\xE8s bien, gar\xE7on \x03!\n", {-1, 1}, {{1, "Tr\xE8s bien, gar\xE7on \x03!"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each Load replaces the previous case's table completely.
        Load(c.text);
        EXPECT_EQ(Ids(), c.ids);
        // The blank record answers for -1 in every case, and also for any id the table lacks.
        EXPECT_STREQ(sentences().GetSentence(-1), " ");
        for (const auto& [id, text] : c.texts) EXPECT_STREQ(sentences().GetSentence(id), text) << id;
    }
}

TEST_F(SentenceTest, TheScrambledFileReadsAsThePlainOne)
{
    // 'Z' is the key itself: scrambled, it is a zero byte inside the line.
    const std::string text = "%1\nZebra ZZ\r\n%2\n\tnot an id\n\t%3\n%text\n";
    // The plain file is read first, so the scrambled reading has a reference to match.
    Load(text);
    const std::vector<s32> plainIds = Ids();
    std::vector<std::string> plainTexts;
    for (s32 id : plainIds) plainTexts.push_back(sentences().GetSentence(id));
    Load(text, true);
    EXPECT_EQ(Ids(), plainIds);
    for (size_t i = 0; i < plainIds.size(); ++i) EXPECT_STREQ(sentences().GetSentence(plainIds[i]), plainTexts[i].c_str());
    // The bytes equal to the key scramble to zero, yet the whole line is still read, so zero bytes
    // do not end a line.
    EXPECT_STREQ(sentences().GetSentence(1), "Zebra ZZ");
    EXPECT_STREQ(sentences().GetSentence(2), "\tnot an id");
    EXPECT_STREQ(sentences().GetSentence(3), "%text");
}

TEST_F(SentenceTest, AFileThatCannotBeOpenedLeavesNoSentence)
{
    Load("%1\none\n");
    // A language with no file empties the table completely; even the blank record is gone, yet
    // lookups still give " ".
    sentences().LoadLanguage(6);   // no such file
    EXPECT_EQ(sentences().GetNbSentences(), 0);
    EXPECT_TRUE(env.Said("SentenceManager : sentence file DB:>SENTENCE>6.txt not found"));
    for (s32 id : {-1, 0, 1, 2, 0x7FFFFFFF, s32(-0x7FFFFFFF - 1)}) EXPECT_STREQ(sentences().GetSentence(id), " ") << id;
    // With an empty table ChangeSentence finds nothing and adds no record.
    sentences().ChangeSentence(1, String_Z<1024>("changed"));   // nothing to change, nothing read
    EXPECT_EQ(sentences().GetNbSentences(), 0);
    // A file without a sentence holds only the blank record.
    Load("no id here\n");
    EXPECT_EQ(Ids(), std::vector<s32>{-1});
    EXPECT_STREQ(sentences().GetSentence(0), " ");
}

TEST_F(SentenceTest, ALineOverTheRecordIsCut)
{
    const std::string longLine(2000, 'x');
    Load("%1\n" + longLine + "\n%2\nafter\n");
    // A record holds TEXT_SIZE bytes including the terminator, so a 2000-character line keeps its
    // first 1023 and the next id line is still parsed.
    EXPECT_EQ(strlen(sentences().GetSentence(1)), size_t(SentenceManager::TEXT_SIZE - 1));
    EXPECT_EQ(std::string(sentences().GetSentence(1)), longLine.substr(0, 1023));
    EXPECT_STREQ(sentences().GetSentence(2), "after");
    EXPECT_TRUE(env.Said("sentence 1 is longer than 1023 characters; cut"));
    // 1023 characters fill the record exactly, so nothing is cut and no message is logged.
    Load("%1\n" + longLine.substr(0, 1023) + "\n");   // exactly full: whole, no message
    EXPECT_EQ(strlen(sentences().GetSentence(1)), 1023u);
}

TEST_F(SentenceTest, ChangeSentenceOnlyChangesAnExistingId)
{
    Load("%3\nthree\n%5\nfive\n%9\nnine\n");
    sentences().ChangeSentence(5, String_Z<1024>("FIVE"));
    sentences().ChangeSentence(10, String_Z<1024>("ten"));   // above the highest: nothing
    sentences().ChangeSentence(4, String_Z<1024>("four"));   // between: nothing
    EXPECT_EQ(Ids(), (std::vector<s32>{-1, 3, 5, 9}));
    EXPECT_STREQ(sentences().GetSentence(5), "FIVE");
    EXPECT_STREQ(sentences().GetSentence(10), " ");
    EXPECT_STREQ(sentences().GetSentence(4), " ");
    // Another language replaces every text, the changed one too.
    Load("%5\ncinq\n", false, 2);
    EXPECT_EQ(Ids(), (std::vector<s32>{-1, 5}));
    EXPECT_STREQ(sentences().GetSentence(5), "cinq");
    EXPECT_STREQ(sentences().GetSentence(3), " ");
}

TEST_F(SentenceTest, TheSearchFindsEveryIdOfALargeTable)
{
    std::vector<SentenceIn> in;
    // The ids written are 1000, 997, … down to 1, in descending order (334 of them), so the loader
    // must sort them before lookup.
    for (s32 id = 1000; id > 0; id -= 3) in.push_back({id, "s" + std::to_string(id)});
    Load(SentenceFileText(in));
    for (s32 id = -2; id <= 1002; ++id) {
        // Worked cases: 997 is held because (1000-997)%3 is 0; 998 is not; 0, -2 and 1001 fall
        // outside the range.
        const bool held = id > 0 && id <= 1000 && (1000 - id) % 3 == 0;
        // ASSERT stops at the first wrong id, so a broken search does not flood the output.
        ASSERT_STREQ(sentences().GetSentence(id), held ? ("s" + std::to_string(id)).c_str() : " ") << id;
    }
}

// The data kit's writer and the reader agree: ids and Windows-1252 texts, plain and scrambled,
// whatever the line ends.
TEST_F(SentenceTest, WhatTheKitWritesReadsBack)
{
    // The texts cover id 0, an id above 16 bits, a text starting with '%', a text of exactly 1023
    // bytes and control bytes.
    const std::vector<SentenceIn> in = {{7, "Bienvenue \xE0 la gare !"}, {2, "%not an id"},
                                        {40000, std::string(1023, '\xE9')}, {0, "\x01\x0C icons"}};
    for (const char* lineEnd : {"\r\n", "\n", "\r"})
        for (bool scrambled : {false, true}) {
            // Both "\r\n" and "\r" are labelled CR; only "\n" starts with a line feed.
            SCOPED_TRACE(std::string(scrambled ? "cst" : "txt") + (lineEnd[0] == '\n' ? " LF" : " CR"));
            Load(SentenceFileText(in, lineEnd), scrambled);
            // The kit's entries plus the blank record.
            ASSERT_EQ(sentences().GetNbSentences(), int(in.size()) + 1);
            for (const SentenceIn& s : in) EXPECT_EQ(std::string(sentences().GetSentence(s.id)), s.text) << s.id;
        }
}

// The sample data set's English and French files, as the game's option word reads them
// (locked paths, no "DB:>"), and scrambled.
TEST_F(SentenceTest, TheSampleSentencesLoadInEnglishAndFrench)
{
    ASSERT_TRUE(HostDiscSetRoot(POMMET_SAMPLE_DATA));
    // The sample files are scrambled with the host's default key, not kKey.
    gData.m_pszDataKey = HOST_DEFAULT_DATA_KEY;
    // The flag sets are locked paths, locked paths with scrambled files, and neither (the "DB:>"
    // paths).
    for (u32 flags : {u32(FLAG_LOCKED_PATHS), u32(FLAG_LOCKED_PATHS | FLAG_SCRAMBLED_SENTENCES), 0u}) {
        SCOPED_TRACE(flags);
        gData.m_nFlags = flags;
        for (s32 language : {1, 2}) {
            sentences().LoadLanguage(language);
            const std::vector<SentenceIn> expected = SampleSentences(language);
            ASSERT_EQ(sentences().GetNbSentences(), int(expected.size()) + 1);
            for (const SentenceIn& s : expected) EXPECT_EQ(std::string(sentences().GetSentence(s.id)), s.text);
        }
        // After the language loop the French table is loaded, so sentence 2 must hold the byte
        // 0xE0.
        EXPECT_NE(std::string(sentences().GetSentence(2)).find('\xE0'), std::string::npos);   // "à" in French
    }
    // None of the nine loads logs a SentenceManager message.
    EXPECT_FALSE(env.Said("SentenceManager :"));
}

TEST(SentenceFuzzSeeds, AreWhatTheKitWrites)
{
    // A seed is a mode byte (1 for a scrambled text) and a key byte, followed by the file text.
    auto seed = [](u8 mode, u8 key, const std::string& text) {
        std::vector<uint8_t> bytes{mode, key};
        bytes.insert(bytes.end(), text.begin(), text.end());
        return bytes;
    };
    const std::string en = SentenceFileText(SampleSentences(1)), fr = SentenceFileText(SampleSentences(2));
    // The "sentence" corpus is checked against the kit's two sample files and a file of odd lines:
    // duplicate and empty ids, the s32 limits, a line over 1023 characters and a dangling id.
    ExpectCorpusIsWritten("sentence", {
        {"sample_en", seed(0, 0x5A, en)},
        {"sample_fr_scrambled", seed(1, 0x5A, ScrambleScript(fr, 0x5A))},
        {"odd_lines", seed(0, 0, "\t%1\n%1\n%\n\t\n%-2147483648\nmin\n%2147483648\nover\n%3\n" + std::string(1100, 'y') +
                                     "\n%4")},
    });
}

} // namespace

} // namespace SentenceManager_testSuite
