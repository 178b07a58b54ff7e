/*
 * Checks that an enum header made by EnumHeaderText reads back through the runtime's symbol
 * reader, with each name numbered by its position, and that the fuzz seed corpus for symbol
 * headers is exactly what the writer produces. The first test writes the same three symbols under
 * CRLF and then LF endings and reads each into a fresh table. The second test builds a plain
 * header, one whose comment holds comment markers, and a truncated one, then compares them with
 * the stored corpus.
 */
#include "EnumHeaderWriter.h"
#include "Support/RuntimeTestEnv.h"
#include "Support/FuzzCorpus.h"
#include "Support/TempDisc.h"
#include <gtest/gtest.h>

TEST(EnumHeaderWriter, TheSymbolReaderNumbersTheNamesInOrder)
{
    RuntimeTestEnv env;
    TempDisc disc;
    const std::vector<EnumSymbol> symbols = {{"MSG_NONE", ""}, {"MSG_START", "the first"}, {"MSG_END", "a, b"}};
    // The same symbols go through both line endings, so a reader that trips on a stray carriage
    // return fails on the first pass only.
    for (const char* end : {"\r\n", "\n"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        disc.Put("ENUM/X.H", EnumHeaderText("X", symbols, end));
        // A new table on each pass means the count of 3 also shows that the second read did not
        // add to the first.
        HashTable_Z table(64);
        // The file is written as "ENUM/X.H" but read as "Enum\\X.h", so the read only succeeds if
        // the disc lookup matches that path across case and separator.
        env.runtime->ReadEnumFromFile("Enum\\X.h", "msg_", table);
        EXPECT_EQ(table.GetNb(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(ABC_ScriptManager::GetSymbol(table, symbols[i].name.c_str()), i);
        EXPECT_EQ(ABC_ScriptManager::GetSymbol(table, "first"), -1);   // comments are no names
        EXPECT_EQ(ABC_ScriptManager::GetSymbol(table, "X"), -1);
    }
}

// The seed corpus of fuzz/symbol_header: header texts as the writer makes them, and cut.
TEST(EnumHeaderWriter, FuzzSeedCorpusIsWhatTheWriterWrites)
{
    auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    const std::string messages = EnumHeaderText("ABC_Message", {{"MSG_NONE", ""}, {"MSG_GO", "go"}, {"MSG_STOP", ""}});
    // This header uses LF endings only, and its one comment itself contains comment delimiters.
    const std::string sounds = EnumHeaderText("Sound_Symbol", {{"SND_NONE", ""}, {"SND_BARK", "/* x */"}}, "\n");
    // The third seed keeps the first third of the messages header, rounded down: a 300-character
    // header would keep 100 characters.
    ExpectCorpusIsWritten("symbol_header", {{"messages", bytes(messages)},
                                            {"comment_in_comment", bytes(sounds)},
                                            {"cut_in_a_comment", bytes(messages.substr(0, messages.size() / 3))}});
}
