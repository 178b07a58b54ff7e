#include "Core/Name_Z.h"
#include <gtest/gtest.h>

TEST(Name_Z, IdsAreTheCrc32OfTheTextWithOnlyAsciiLettersFolded)
{
    InitNameZTable();
    struct Case { const char* text; u32 id; };
    const Case kCases[] = {
        {"", 0},
        {"abc", 0xA3830348},
        {"ABC", 0xA3830348},
        {"aBc", 0xA3830348},
        {"Node", 0xB3EA05F1},
        {"NODE", 0xB3EA05F1},
        {"node", 0xB3EA05F1},
        {"123456789", 0xCBF43926},   // the standard CRC-32 check value: digits are not folded
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Name_Z::GetID(c.text), c.id);
        EXPECT_EQ(Name_Z(c.text).m_ID, c.id);
    }
    EXPECT_EQ(Name_Z(nullptr).m_ID, 0u);
    EXPECT_TRUE(Name_Z("") == Name_Z());
}

TEST(Name_Z, BytesFrom0x80AndPunctuationAreUsedUnchanged)
{
    InitNameZTable();
    // e acute in Latin-1: small 0xE9, capital 0xC9. Only a-z fold.
    EXPECT_NE(Name_Z::GetID("caf\xE9"), Name_Z::GetID("CAF\xC9"));
    EXPECT_EQ(Name_Z::GetID("caf\xE9"), Name_Z::GetID("CAF\xE9"));
    // '@' (0x40) and '`' (0x60) differ by the 0x20 bit like a letter pair, but are not letters.
    EXPECT_NE(Name_Z::GetID("@"), Name_Z::GetID("`"));
    EXPECT_NE(Name_Z::GetID("{"), Name_Z::GetID("["));
    for (int c = 0; c < 256; ++c) {
        int expected = (c >= 'a' && c <= 'z') ? c - 32 : c;
        ASSERT_EQ(LowToUpr[c], expected) << c;
    }
}
