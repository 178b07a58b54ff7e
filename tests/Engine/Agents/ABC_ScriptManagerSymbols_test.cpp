// The symbol reader's word rules.
#include "Support/RuntimeTestEnv.h"
#include "Support/TempDisc.h"
#include <gtest/gtest.h>

namespace {

// One lookup: GetSymbol on name after the read must give number.
struct Expect {
    const char* name;
    int number;     // -1: not a symbol
};

} // namespace

TEST(ABC_ScriptManagerSymbols, WordRules)
{
    struct Case {
        const char* what;
        const char* text;
        int count;
        std::vector<Expect> symbols;
    };
    // Worked case: in the first text, B = 5 yields B as 1 and the bare 5 as 2, while the word C=6
    // gives no symbol at all. So A, B, 5, D and E are numbered 0 to 4 and the count is 5.
    const Case cases[] = {
        {"spaced and unspaced initialisers, a comment in the middle",
         "enum X { A, B = 5, C=6, D /* x */ E }", 5,
         {{"A", 0}, {"B", 1}, {"5", 2}, {"C", -1}, {"6", -1}, {"C=6", -1}, {"D", 3}, {"E", 4}, {"X", -1}}},
        {"a lone comma is the empty name",
         "enum X\r\n{\r\n  A ,\r\n  B,\r\n};\r\n", 3, {{"A", 0}, {"", 1}, {"B", 2}}},
        {"line comments",
         "enum X {\n A, // B C\n D,// E\n F, //\n G,\t// last line without line end", 3,
         {{"A", 0}, {"B", -1}, {"D", -1}, {"E", -1}, {"F", 1}, {"G", 2}}},
        {"a name twice keeps its first number; letter case does not count",
         "enum X {\n A,\n B,\n a,\n C,\n B,\n D\n}", 4, {{"A", 0}, {"B", 1}, {"C", 2}, {"D", 3}}},
        {"a word that opens and closes a comment does not close it",
         "enum X { A, /*x*/ B, */C, D}", 2, {{"A", 0}, {"B", -1}, {"C", 1}, {"D", -1}}},
        {"a block comment over lines, text after its end",
         "enum X {\n A, /* one\n two */ B,\n /* three */C, D,\n}", 4, {{"A", 0}, {"B", 1}, {"C", 2}, {"D", 3}}},
        {"words up to the first holding a brace are skipped",
         "// A, B,\n#define Q {\n R, S }", 2, {{"A", -1}, {"Q", -1}, {"R", 0}, {"S", 1}}},
        {"the word holding the closing brace ends it", "enum X {\n A,\n B}; C,\n", 1, {{"A", 0}, {"B", -1}, {"C", -1}}},
        {"no opening brace: nothing", "A, B, C", 0, {}},
        {"a comment that never ends", "enum X { A, /* B, C,", 1, {{"A", 0}}},
    };
    RuntimeTestEnv env;
    TempDisc disc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Put replaces X.H for each case, and the read asks for X.h, so the disc lookup ignores
        // letter case.
        disc.Put("X.H", c.text);
        // A fresh table per case, so counts and numbers start again at 0.
        HashTable_Z table(64);
        env.runtime->ReadEnumFromFile("X.h", "msg_", table);
        EXPECT_EQ(table.GetNb(), c.count);
        for (const Expect& e : c.symbols) EXPECT_EQ(ABC_ScriptManager::GetSymbol(table, e.name), e.number) << e.name;
    }
}

TEST(ABC_ScriptManagerSymbols, HeadersContinueTheNumbersOfTheTableAndMissingOnesChangeNothing)
{
    RuntimeTestEnv env;
    TempDisc disc;
    disc.Put("Enum/Engine/ABC_Message_Engine.h", "enum E {\n NONE,\n START,\n END,\n};\n");
    disc.Put("Enum/Game/ABC_Message_Game.h", "enum G {\n G_BASE=END,\n START,\n HIT,\n};\n");
    HashTable_Z& table = env.runtime->GetMessageSymbols();
    env.runtime->ReadEnumFromFiles();
    EXPECT_EQ(table.GetNb(), 3);
    EXPECT_EQ(env.runtime->GetAnimSymbols().GetNb(), 0);   // missing at both paths: empty
    // The path is written with backslashes yet reaches the file put with slashes.
    env.runtime->ReadEnumFromFile("Enum\\Game\\ABC_Message_Game.h", "msg_", table);
    EXPECT_EQ(ABC_ScriptManager::GetSymbol(table, "START"), 1);   // kept, and no number skipped
    // The table held three names before this read. G_BASE=END gives no symbol and START keeps 1
    // without using a number, so HIT takes 3.
    EXPECT_EQ(ABC_ScriptManager::GetSymbol(table, "HIT"), 3);
    env.runtime->ReadEnumFromFile("Enum\\Nothing.h", "msg_", table);
    // The missing file leaves the table as it was: four names.
    EXPECT_EQ(table.GetNb(), 4);
}
