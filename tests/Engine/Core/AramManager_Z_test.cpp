#include "Support/TestEngine.h"
#include "Core/AramManager_Z.h"
#include <gtest/gtest.h>
#include <cstring>

namespace {

struct AramFixture : TestEngine<> {
    AramFixture() { aram.Init(); }
    AramManager_Z aram;
};

} // namespace

TEST(AramManager_Z, BlocksAreAlignedAndRecorded)
{
    AramFixture t;
    ASSERT_NE(t.aram.GetExpHeap(), nullptr);
    EXPECT_EQ(t.aram.GetTotalSize(), MemoryManager_Z::MEM1_AUX_SIZE);
    const unsigned long one = t.aram.Alloc(1);
    ASSERT_NE(one, 0u);
    EXPECT_EQ(one % 32, 0u);
    EXPECT_EQ(t.aram.GetExpHeap()->GetBlockSize((void*)one), 32u);   // 1 rounded up to 32
    EXPECT_EQ(t.aram.GetExpHeap()->GetBlockSize((void*)t.aram.Alloc(33)), 64u);

    // Two named requests share one block whatever the second size; name 0 never matches.
    const unsigned long a = t.aram.Alloc(Name_Z("Music"), 100);
    EXPECT_EQ(t.aram.Alloc(Name_Z("Music"), 5000), a);
    EXPECT_NE(t.aram.Alloc(Name_Z(), 100), t.aram.Alloc(Name_Z(), 100));
    EXPECT_EQ(t.aram.GetNbRecords(), 5);

    // One Free releases the shared block; then the name makes a new one.
    t.aram.Free(a);
    EXPECT_EQ(t.aram.GetNbRecords(), 4);
    t.aram.Free(a);   // twice: nothing
    t.aram.Free(12345);
    EXPECT_EQ(t.aram.GetNbRecords(), 4);

    unsigned char bytes[40];
    for (int i = 0; i < 40; ++i) bytes[i] = (unsigned char)i;
    const unsigned long b = t.aram.Alloc(40);
    t.aram.Write(bytes, b, 40, 0);
    EXPECT_EQ(memcmp((void*)b, bytes, 40), 0);
}

TEST(AramManager_Z, FreeingTheFirstKeepsTheOthersInOrder)
{
    AramFixture t;
    const unsigned long a = t.aram.Alloc(64), b = t.aram.Alloc(64), c = t.aram.Alloc(64);
    t.aram.Free(a);
    ASSERT_EQ(t.aram.GetNbRecords(), 2);
    EXPECT_EQ(t.aram.GetRecord(0).m_nAddress, b);
    EXPECT_EQ(t.aram.GetRecord(1).m_nAddress, c);
}

TEST(AramManager_Z, AFailedAllocationReturnsZeroAndRecordsNothing)
{
    AramFixture t;
    EXPECT_EQ(t.aram.Alloc(Name_Z("Huge"), 6u << 20), 0u);   // more than the whole area
    EXPECT_EQ(t.aram.GetNbRecords(), 0);
    t.aram.GetExpHeap()->SetFailAfter(1);
    EXPECT_EQ(t.aram.Alloc(32), 0u);
    EXPECT_EQ(t.aram.GetNbRecords(), 0);
    // The name of the failed request is not taken: it gets a block once there is room.
    EXPECT_NE(t.aram.Alloc(Name_Z("Huge"), 64), 0u);

    // A write outside the area is refused with a message.
    unsigned char byte = 1;
    unsigned char outside[64];
    t.aram.Write(&byte, (unsigned long)outside, 1, 0);
    EXPECT_TRUE(t.Said("outside the auxiliary memory"));
}
