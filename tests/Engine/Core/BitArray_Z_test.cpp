/*
 * Checks the bit array's searches, counts and range clears, and how its word storage follows
 * SetSize. Arrays are built with an exact count so the tests can place bits on both sides of the
 * 32-bit word edges. They also check bits left in a word past the current count.
 */
#include "Core/BitArray_Z.h"
#include <gtest/gtest.h>

namespace {
// Gives every one of the bits below the count the requested value by setting or clearing it one at
// a time.
BitArray_Z Filled(s32 bits, bool value)
{
    BitArray_Z a;
    a.SetSize(bits);
    for (s32 i = 0; i < bits; ++i) value ? a.SetBit(i) : a.ClearBit(i);
    return a;
}
} // namespace

TEST(BitArray_Z, FindFirstBitFromAStartIndex)
{
    BitArray_Z ones = Filled(40, true);
    // FindFirstBit(value, start) expects the index of the first bit equal to value, at or after
    // start and below the count, or -1 if there is none. An all-ones array has no 0 to find.
    EXPECT_EQ(ones.FindFirstBit(0, 0), -1);
    ones.ClearBit(33);
    EXPECT_EQ(ones.FindFirstBit(0, 0), 33);
    EXPECT_EQ(ones.FindFirstBit(0, 33), 33);
    EXPECT_EQ(ones.FindFirstBit(0, 34), -1);
    EXPECT_EQ(ones.FindFirstBit(1, 33), 34);
    EXPECT_EQ(ones.FindFirstBit(1, 40), -1);    // start not below the bit count
    EXPECT_EQ(ones.FindFirstBit(1, 500), -1);

    BitArray_Z sparse = Filled(64, false);
    sparse.SetBit(3);
    EXPECT_EQ(sparse.FindFirstBit(1, 0), 3);
    EXPECT_EQ(sparse.FindFirstBit(1, 5), -1);
    sparse.SetBit(40);
    EXPECT_EQ(sparse.FindFirstBit(1, 5), 40);
    EXPECT_EQ(sparse.FindFirstBit(5, 5), 40);   // any non-zero value searches for 1
    EXPECT_EQ(sparse.FindFirstBit(0, 3), 4);
}

TEST(BitArray_Z, BitsAtOrAboveTheCountAreNeverReported)
{
    BitArray_Z a = Filled(40, true);
    // Searching for 0 finds nothing, because bits 36 to 39 lie past the count. CountSetBits
    // likewise gives 36, not 40.
    a.SetSize(36);   // bits 36 to 39 still set in the word, but past the count
    EXPECT_EQ(a.FindFirstBit(0, 0), -1);
    EXPECT_EQ(a.FindFirstBit(1, 35), 35);
    EXPECT_EQ(a.CountSetBits(), 36);

    BitArray_Z zeros = Filled(20, false);
    EXPECT_EQ(zeros.FindFirstBit(1, 0), -1);
    EXPECT_EQ(zeros.FindFirstBit(0, 19), 19);
}

TEST(BitArray_Z, ClearBitRangeIsExact)
{
    struct Case { s32 first, last; };
    // Cases cross word edges at 31/32 and 63/64 and cover a single bit. {10, 9} has first above
    // last and clears nothing. {90, 200} runs past the 96 bits, so only 90 to 95 are cleared.
    const Case cases[] = {{3, 5}, {30, 33}, {0, 31}, {32, 63}, {0, 95}, {31, 64}, {7, 7}, {10, 9}, {90, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        BitArray_Z a = Filled(96, true);
        a.ClearBitRange(c.first, c.last);
        for (s32 i = 0; i < 96; ++i)
            EXPECT_EQ(a.GetBit(i), !(i >= c.first && i <= c.last)) << "bit " << i;
    }
}

TEST(BitArray_Z, CountsSetBits)
{
    BitArray_Z a = Filled(70, false);
    for (s32 i : {0, 5, 31, 32, 33, 64, 69}) a.SetBit(i);
    EXPECT_EQ(a.CountSetBits(), 7);
    // Ranges are inclusive at both ends. For example (1, 32) holds bits 5, 31 and 32, which gives
    // 3, and (32, 69) holds 32, 33, 64 and 69, which gives 4.
    EXPECT_EQ(a.CountSetBitsInRange(5, 4), 0);
    EXPECT_EQ(a.CountSetBitsInRange(5, 5), 1);
    EXPECT_EQ(a.CountSetBitsInRange(1, 32), 3);
    EXPECT_EQ(a.CountSetBitsInRange(32, 69), 4);
    a.ClearAllBits();
    EXPECT_EQ(a.CountSetBits(), 0);
}

TEST(BitArray_Z, WordsGrowToCountOver32PlusOne)
{
    BitArray_Z a;
    // The word count is count / 32 + 1. So 32 bits take 2 words, and bit 32 has storage to be set
    // even though it lies past the count until SetSize(33).
    a.SetSize(32);   // one word more than needed on a multiple of 32
    a.SetBit(32);
    a.SetSize(33);
    EXPECT_EQ(a.FindFirstBit(1, 0), 32);
    // 100 bits take 100 / 32 + 1 = 4 words. The search from 33 finds no set bit, so the added
    // words hold zeros.
    a.SetSize(100);  // the added words start cleared
    EXPECT_EQ(a.FindFirstBit(1, 33), -1);
}
