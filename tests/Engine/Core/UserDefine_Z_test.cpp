/*
 * Tests for UserDefine, which loads a name and a text and turns the text into a command list.
 * Brackets are dropped and each ';' becomes a line break, after which GetFirstCommand and
 * GetNextCommand walk the commands in order. Loading also accepts a zero-terminated text and
 * refuses a text longer than its record. SetText replaces the text with a new one that is split in
 * the same way.
 */
#include "Core/UserDefine_Z.h"
#include "Core/Sys_Z.h"
#include "Support/TestEngine.h"
#include "SmallResourceWriters.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// Loads payload into a new "UserDefine"; returns the bytes the load consumed.
size_t LoadUserDefine(ClassManager_Z& cm, const PayloadWriter& w, UserDefine_ZHdl& out, bool* failed = nullptr)
{
    out = cm.NewObject("UserDefine");
    std::vector<uint8_t> bytes = w.Data();
    void* cursor = bytes.data();
    LoadBounds_Z bounds(bytes.data(), bytes.size());
    out->Load(&cursor);
    if (failed) *failed = bounds.IsFailed();
    // The count is the cursor's offset from the payload start, for example 13 for a 4-byte name, a
    // 4-byte length and 5 text bytes.
    return (u8*)cursor - bytes.data();
}

// Turns a null command into "<null>" so that a missing command shows up as a failed string match.
std::string Command(const char* p, u32 length) { return p ? std::string(p, length) : "<null>"; }

} // namespace

TEST(UserDefine_Z, BracketsAndSemicolonsBecomeCommandLines)
{
    TestEngine env;
    PayloadWriter w;
    WriteUserDefine(w, "Props", "[A;B]");
    UserDefine_ZHdl u;
    EXPECT_EQ(LoadUserDefine(env.Manager(), w, u), 4u + 4u + 5u);
    EXPECT_EQ(u->GetName(), Name_Z("Props"));
    // "[A;B]" becomes "A\n\rB", which is 4 bytes: both brackets are dropped and the ';' turns into
    // a line feed plus a carriage return.
    EXPECT_EQ(std::string(u->GetText(), u->GetLength()), std::string("A\n\rB"));
    u32 length = 99;
    const char* c = u->GetFirstCommand(length);
    EXPECT_EQ(Command(c, length), "A");
    c = u->GetNextCommand(length);
    EXPECT_EQ(Command(c, length), "B");
    // At the end of the list the returned pointer is null and length is set to 0.
    EXPECT_EQ(u->GetNextCommand(length), nullptr);
    EXPECT_EQ(length, 0u);
    u->MakeCommandList();                       // converting again changes nothing
    EXPECT_EQ(std::string(u->GetText(), u->GetLength()), std::string("A\n\rB"));
}

TEST(UserDefine_Z, CommandSplittingCases)
{
    TestEngine env;
    struct Case { const char* name; std::string text; std::vector<std::string> commands; };
    // Splitting happens at line feeds, so a leading line feed gives an empty first command, and
    // the CR of a CR LF stays with the command before it.
    const Case kCases[] = {
        {"leading line feed", "\nX Y", {"", "X Y"}},
        {"CR LF keeps the CR", "A\r\nB", {"A\r", "B"}},
        {"blanks after a line end are skipped", "A; \r B", {"A", "B"}},
        {"no brackets", "Go 1;Stop", {"Go 1", "Stop"}},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        PayloadWriter w;
        WriteUserDefine(w, "U", k.text);
        UserDefine_ZHdl u;
        LoadUserDefine(env.Manager(), w, u);
        std::vector<std::string> got;
        u32 length;
        for (const char* c = u->GetFirstCommand(length); c; c = u->GetNextCommand(length))
            got.push_back(std::string(c, length));
        EXPECT_EQ(got, k.commands);
    }
}

TEST(UserDefine_Z, EmptyAndTerminatedTexts)
{
    TestEngine env;
    UserDefine_ZHdl u;
    PayloadWriter empty;
    WriteUserDefine(empty, "U", "");
    EXPECT_EQ(LoadUserDefine(env.Manager(), empty, u), 8u);
    u32 length;
    EXPECT_EQ(u->GetFirstCommand(length), nullptr);

    PayloadWriter terminated;
    WriteUserDefineTerminated(terminated, "U", "[Go;Stop]");
    // For a zero-terminated text the load also consumes the zero byte: 4 + 4 + 9 + 1 = 18.
    EXPECT_EQ(LoadUserDefine(env.Manager(), terminated, u), 4u + 4u + 9u + 1u);   // after the zero byte
    const char* c = u->GetFirstCommand(length);
    EXPECT_EQ(Command(c, length), "Go");
}

TEST(UserDefine_Z, TextLongerThanItsRecordIsRefused)
{
    TestEngine env;
    struct Case { const char* name; PayloadWriter w; };
    Case cases[2] = {{"length past the end", {}}, {"no zero byte", {}}};
    cases[0].w.Name("U"); cases[0].w.U32(100); cases[0].w.Text("short");
    cases[1].w.Name("U"); cases[1].w.U32(0xFFFFFFFFu); cases[1].w.Text("unterminated");
    for (Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Clearing the console for each case makes Said check only this case's message.
        env.console.m_Lines.clear();
        UserDefine_ZHdl u;
        bool failed = false;
        // In both cases the load consumes exactly the record, fails the bounds and leaves no text.
        EXPECT_EQ(LoadUserDefine(env.Manager(), k.w, u, &failed), k.w.Size());   // stops at the record's end
        EXPECT_TRUE(failed);
        EXPECT_EQ(u->GetText(), nullptr);
        EXPECT_TRUE(env.Said("malformed record"));
    }
}

// A text given by code replaces the loaded one and is split like it; an empty one clears it.
TEST(UserDefine_Z, ATextSetByCodeBecomesItsCommandList)
{
    TestEngine env;
    PayloadWriter w;
    WriteUserDefine(w, "Props", "[Old]");
    UserDefine_ZHdl u;
    LoadUserDefine(env.Manager(), w, u);
    u->SetText("[InGameAddedNode;B]");
    u32 length = 0;
    const char* c = u->GetFirstCommand(length);
    EXPECT_EQ(Command(c, length), "InGameAddedNode");
    c = u->GetNextCommand(length);
    EXPECT_EQ(Command(c, length), "B");
    u->SetText("");
    EXPECT_EQ(u->GetText(), nullptr);
    EXPECT_EQ(u->GetLength(), 0);
}
