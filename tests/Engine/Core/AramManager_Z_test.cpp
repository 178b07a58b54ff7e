#include "Support/TestEngine.h"
#include "Core/AramManager_Z.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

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

    // Two named requests share one block while it holds the second size; name 0 never matches.
    const unsigned long a = t.aram.Alloc(Name_Z("Music"), 100);
    EXPECT_EQ(t.aram.Alloc(Name_Z("Music"), 128), a);          // 100 took 128 bytes
    EXPECT_NE(t.aram.Alloc(Name_Z(), 100), t.aram.Alloc(Name_Z(), 100));
    EXPECT_EQ(t.aram.GetNbRecords(), 5);
    EXPECT_EQ(t.aram.GetNbUsers(a), 2u);

    // Each user frees it once; the block goes with the last one, then the name makes a new one.
    t.aram.Free(a);
    EXPECT_EQ(t.aram.GetNbRecords(), 5);
    t.aram.Free(a);
    EXPECT_EQ(t.aram.GetNbRecords(), 4);
    t.aram.Free(a);   // once more: nothing
    t.aram.Free(12345);
    EXPECT_EQ(t.aram.GetNbRecords(), 4);
    EXPECT_EQ(t.aram.GetNbUsers(a), 0u);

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

TEST(AramManager_Z, ANamedRequestLargerThanTheSharedBlockGetsItsOwn)
{
    AramFixture t;
    const unsigned long small = t.aram.Alloc(Name_Z("Bark"), 4576);
    ASSERT_NE(small, 0u);
    const unsigned long large = t.aram.Alloc(Name_Z("Bark"), 5000);
    ASSERT_NE(large, 0u);
    EXPECT_NE(large, small);
    EXPECT_TRUE(t.Said("5000 bytes do not fit the block of 4576"));
    EXPECT_GE(t.aram.GetExpHeap()->GetBlockSize((void*)large), 5000u);
    // Later requests of the name share the first block that holds them.
    EXPECT_EQ(t.aram.Alloc(Name_Z("Bark"), 4000), small);
    EXPECT_EQ(t.aram.Alloc(Name_Z("Bark"), 4900), large);

    // Writes stay inside their block: the whole of it is fine, a byte more is refused.
    std::vector<unsigned char> bytes(5001, 0xAB);
    t.aram.Write(bytes.data(), small, 4576, 0);
    EXPECT_FALSE(t.Said("run past their block"));
    t.aram.Write(bytes.data(), small, 5000, 0);
    EXPECT_TRUE(t.Said("5000 bytes at 0x"));
    EXPECT_TRUE(t.Said("run past their block of 4576 bytes"));
    t.aram.Write(bytes.data(), small + 32, 4576, 0);   // from inside the block, past its end
    t.aram.Write(bytes.data(), large + 5024, 1, 0);   // past every block, inside the area
    EXPECT_EQ(t.TimesSaid("run past their block"), 3);
    EXPECT_TRUE(t.aram.GetExpHeap()->CheckHeap());
    t.aram.Write(bytes.data(), large, 5000, 0);
    EXPECT_EQ(memcmp((void*)large, bytes.data(), 5000), 0);
    EXPECT_TRUE(t.aram.GetExpHeap()->CheckHeap());
}
