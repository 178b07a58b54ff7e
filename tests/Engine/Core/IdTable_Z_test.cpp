#include "Core/IdTable_Z.h"
#include <gtest/gtest.h>
#include <vector>

TEST(IdTable_Z, FirstEntryOfAnIdStays)
{
    IdTable_Z t;
    EXPECT_EQ(t.Insert(0x1234, 7), 1);
    EXPECT_EQ(t.Insert(0x1234, 9), 0);
    EXPECT_EQ(t.Insert(0, 3), 1);            // id 0 and the highest id are ids like any other
    EXPECT_EQ(t.Insert(0xFFFFFFFFu, 4), 1);
    EXPECT_EQ(t.GetNb(), 3);
    s32 v = -1;
    ASSERT_TRUE(t.Search(0x1234, v));
    EXPECT_EQ(v, 7);
    ASSERT_TRUE(t.Search(0, v));
    EXPECT_EQ(v, 3);
    ASSERT_TRUE(t.Search(0xFFFFFFFFu, v));
    EXPECT_EQ(v, 4);
    v = -5;
    EXPECT_FALSE(t.Search(0x1235, v));
    EXPECT_EQ(v, -5);                        // untouched when absent
    EXPECT_EQ(t.Insert(1, -1), -1);          // values are indexes: never negative

    t.Flush();
    EXPECT_EQ(t.GetNb(), 0);
    EXPECT_FALSE(t.Search(0x1234, v));
    EXPECT_EQ(t.Insert(0x1234, 9), 1);       // after a flush the id takes its new value
    ASSERT_TRUE(t.Search(0x1234, v));
    EXPECT_EQ(v, 9);
}

// Ids that fold to the same few start slots in HashTable_Z (they differ only in bits that
// its fold adds back together) spread here; sized once, the table does not regrow.
TEST(IdTable_Z, SizedOnceForWhatItWillHoldWhateverTheIds)
{
    struct Case { const char* name; u32 (*id)(u32); };
    const Case cases[] = {
        {"consecutive", [](u32 i) { return i; }},
        // Bits 0-9, 10-19 and 20-31 always add up to 3,000: one start slot there for all.
        {"same fold", [](u32 i) { return ((3000 - (i & 0x3FF) - ((i >> 10) & 0x3FF)) << 20) | (i & 0xFFFFF); }},
        {"multiples of 4096", [](u32 i) { return i * 4096u; }},
        {"scattered", [](u32 i) { return i * 2654435761u; }},
    };
    constexpr s32 N = 100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdTable_Z t(N);
        const s32 slots = t.GetSize();
        EXPECT_GE(slots, 2 * N);
        EXPECT_LT(slots, 4 * N);
        std::vector<u32> ids;
        for (u32 i = 0; i < (u32)N; ++i) ids.push_back(c.id(i));
        s32 stored = 0;
        for (u32 i = 0; i < (u32)N; ++i) stored += t.Insert(ids[i], (s32)i);
        EXPECT_EQ(t.GetSize(), slots);
        EXPECT_EQ(stored, N);                // all distinct
        for (u32 i = 0; i < (u32)N; i += 97) {
            s32 v = -1;
            ASSERT_TRUE(t.Search(ids[i], v));
            EXPECT_EQ(v, (s32)i);
            EXPECT_EQ(t.Insert(ids[i], 0), 0);
        }
    }
}

TEST(IdTable_Z, GrowsPastWhatWasReservedAndKeepsEveryEntry)
{
    IdTable_Z t(4);
    const s32 first = t.GetSize();
    for (s32 i = 0; i < 5000; ++i) ASSERT_EQ(t.Insert((u32)i * 7919u, i), 1);
    EXPECT_GT(t.GetSize(), first);
    EXPECT_GE(t.GetSize(), 2 * t.GetNb());   // at most half full
    for (s32 i = 0; i < 5000; ++i) {
        s32 v = -1;
        ASSERT_TRUE(t.Search((u32)i * 7919u, v));
        ASSERT_EQ(v, i);
    }
    // Reserving less than it holds changes nothing.
    const s32 size = t.GetSize();
    EXPECT_TRUE(t.Reserve(10));
    EXPECT_EQ(t.GetSize(), size);
}
