/*
 * Tests for String_Z, a fixed-capacity text buffer, and for the StrICmp and StrNICmp case-blind
 * compare functions. They cover the empty default, formatting, copying, and cutting any text too
 * long for the capacity, with a console message about the cut.
 */
#include "Core/String_Z.h"
#include "Support/TestConsoles.h"
#include <gtest/gtest.h>
#include <string>

TEST(String_Z, DefaultIsEmptyAndCopiesText)
{
    String_Z<128> s;
    EXPECT_STREQ((const char*)s, "");
    EXPECT_EQ(s.StrLen(), 0);
    // "node-12" has 7 characters, so Sprintf returns the length it wrote, not counting the
    // terminator.
    EXPECT_EQ(s.Sprintf("%s-%d", "node", 12), 7);
    // The copy must have its own storage, since changing copy[0] below leaves s as it was.
    String_Z<128> copy(s);
    EXPECT_STREQ((const char*)copy, "node-12");
    copy[0] = 'N';
    EXPECT_STREQ((const char*)copy, "Node-12");
    EXPECT_STREQ((const char*)s, "node-12");
}

TEST(String_Z, LongTextIsCutAtCapacityAndReported)
{
    ConsoleScope<CaptureConsole> scope;
    // The after array sits directly behind the string, so the loop below can detect any byte
    // written past the string's capacity.
    struct Guarded {
        String_Z<16> s;
        char after[8];
    } g;
    std::memset(g.after, 'Z', sizeof(g.after));
    const std::string longText(40, 'x');

    // Forty characters put into String_Z<16> keep only 15, because one slot holds the terminator.
    EXPECT_EQ(g.s.Sprintf("%s", longText.c_str()), 15);
    EXPECT_EQ(g.s.StrLen(), 15);
    EXPECT_TRUE(scope.Said("cut"));

    scope.console.Clear();
    EXPECT_FALSE(g.s.Set(longText.c_str()));
    EXPECT_EQ(g.s.StrLen(), 15);
    EXPECT_TRUE(scope.Said("cut"));

    for (char c : g.after) EXPECT_EQ(c, 'Z');

    scope.console.Clear();
    // Exactly 15 characters fit, so Set returns true and the console stays silent.
    EXPECT_TRUE(g.s.Set("exactly15chars!"));
    EXPECT_EQ(g.s.Sprintf("%d", 123456789), 9);
    EXPECT_TRUE(scope.console.m_Lines.empty());
}

TEST(String_Z, CaseBlindComparisonsFoldOnlyAsciiLetters)
{
    struct Case { const char* a; const char* b; size_t n; int sign; };
    const Case cases[] = {
        {"EnableBF", "enablebf", ~size_t(0), 0},
        {"#IfNot", "#ifnot", ~size_t(0), 0},
        {"abc", "abd", ~size_t(0), -1},
        {"abc", "ab", ~size_t(0), 1},
        {"", "", ~size_t(0), 0},
        {"[x", "{x", ~size_t(0), -1},      // '[' and '{' are not letters: no folding
        {"\xC9t\xE9", "\xE9T\xE9", ~size_t(0), -1},   // nor bytes above 127
        {"DB:>Maps>A", "db:>OTHER", 4, 0},
        {"DB:>Maps", "db:>maps", 100, 0},   // n past both ends
        {"abc", "xyz", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        // The value ~size_t(0) selects StrICmp, and any other n selects StrNICmp; for example, n
        // of 4 compares only "DB:>" with "db:>" and gives 0.
        const int r = c.n == ~size_t(0) ? StrICmp(c.a, c.b) : StrNICmp(c.a, c.b, c.n);
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
}
