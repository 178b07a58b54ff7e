#include "Core/String_Z.h"
#include "Support/TestConsoles.h"
#include <gtest/gtest.h>
#include <string>

TEST(String_Z, DefaultIsEmptyAndCopiesText)
{
    String_Z<128> s;
    EXPECT_STREQ((const char*)s, "");
    EXPECT_EQ(s.StrLen(), 0);
    EXPECT_EQ(s.Sprintf("%s-%d", "node", 12), 7);
    String_Z<128> copy(s);
    EXPECT_STREQ((const char*)copy, "node-12");
    copy[0] = 'N';
    EXPECT_STREQ((const char*)copy, "Node-12");
    EXPECT_STREQ((const char*)s, "node-12");
}

TEST(String_Z, LongTextIsCutAtCapacityAndReported)
{
    ConsoleScope<CaptureConsole> scope;
    struct Guarded {
        String_Z<16> s;
        char after[8];
    } g;
    std::memset(g.after, 'Z', sizeof(g.after));
    const std::string longText(40, 'x');

    EXPECT_EQ(g.s.Sprintf("%s", longText.c_str()), 15);
    EXPECT_EQ(g.s.StrLen(), 15);
    EXPECT_TRUE(scope.Said("cut"));

    scope.console.Clear();
    EXPECT_FALSE(g.s.Set(longText.c_str()));
    EXPECT_EQ(g.s.StrLen(), 15);
    EXPECT_TRUE(scope.Said("cut"));

    for (char c : g.after) EXPECT_EQ(c, 'Z');

    scope.console.Clear();
    EXPECT_TRUE(g.s.Set("exactly15chars!"));
    EXPECT_EQ(g.s.Sprintf("%d", 123456789), 9);
    EXPECT_TRUE(scope.console.m_Lines.empty());
}
