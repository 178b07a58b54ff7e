/*
 * Checks what the two result constructors write, how 32-bit material words widen into the 64-bit
 * collision flag and where the fixed hit bits sit, and how the contact array behaves once its 128
 * slots are full.
 */
#include "Collision/ColLineResult_Z.h"
#include <gtest/gtest.h>
#include <cstring>

TEST(ColLineResult_Z, ConstructionClearsHitFlagsAndPointersOnly)
{
    // The storage is filled with 0x5a before placement new, so any field the constructor leaves
    // alone still reads as that byte pattern.
    alignas(ColLineResult_Z) unsigned char raw[sizeof(ColLineResult_Z)];
    std::memset(raw, 0x5a, sizeof raw);
    ColLineResult_Z* r = new (raw) ColLineResult_Z;
    EXPECT_EQ(r->m_HasHit, 0);
    EXPECT_EQ(r->m_CollisionFlag, 0u);
    EXPECT_EQ(r->m_pNode, nullptr);
    EXPECT_EQ(r->m_pObject, nullptr);
    EXPECT_EQ(r->m_pObjectDatas, nullptr);
    EXPECT_EQ(r->m_Element, 0x5a5a5a5a);   // left unset
    // GetHighFlags returns the upper 32 bits: 0x0000000800000002 gives 0x8, and the low 0x2 is
    // dropped.
    r->m_CollisionFlag = 0x0000000800000002ull;
    EXPECT_EQ(r->GetHighFlags(), 0x8u);

    alignas(ColSphereResult_Z) unsigned char rawS[sizeof(ColSphereResult_Z)];
    std::memset(rawS, 0x5a, sizeof rawS);
    EXPECT_EQ((new (rawS) ColSphereResult_Z)->m_pNode, nullptr);
}

TEST(ColLineResult_Z, MaterialWordsWidenBySignAndFixedHitWordsSitInTheHighWord)
{
    struct Case { u32 word; u64 wide; };
    // Sign extension: 0x7fffffff keeps a zero high word, while 0x80000002 fills it with ones to
    // give 0xffffffff80000002.
    const Case cases[] = {
        {0x00000007u, 0x0000000000000007ull},
        {0x7fffffffu, 0x000000007fffffffull},
        {0x80000002u, 0xffffffff80000002ull},
        {0xffffffffu, 0xffffffffffffffffull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(ColFlagFromMaterial(c.word), c.wide);
    }
    // A widened word with bit 31 set carries the patch re-evaluation bit of the high word.
    EXPECT_TRUE(ColFlagFromMaterial(0x80000000u) & ColFlagHigh(COLFLAG_HI_PATCH_UV));
    EXPECT_EQ(COLFLAG_EDGE_HIT, 0x0000000400000000ull);
    EXPECT_EQ(COLFLAG_VOLUME_HIT, 0x0000000800000000ull);
    EXPECT_EQ(COLFLAG_SKIN_DUR_HIT, 0x0010000000000000ull);
    EXPECT_EQ(ColFlagHigh(COLFLAG_HI_MERGE_CONTACTS), 0x0002000000000000ull);
}

TEST(ColLineResult_Z, AFullContactListRewritesItsLastSlot)
{
    ColSphereResultArray_Z list;
    // There are 130 adds into 128 slots. Indices 0 to 127 come back in turn, then the last two
    // adds both return 127 and overwrite that slot, so it ends with distance 129 while slot 126
    // keeps 126.
    for (int i = 0; i < 130; ++i) {
        ColSphereResult_Z c;
        c.m_Distance = f32(i);
        c.m_pNode = reinterpret_cast<Node_Z*>(uintptr_t(16 * (i + 1)));
        EXPECT_EQ(list.Add(c), i < 128 ? i : 127);
    }
    EXPECT_EQ(list.GetSize(), 128);
    EXPECT_FLOAT_EQ(list[126].m_Distance, 126.0f);
    EXPECT_FLOAT_EQ(list[127].m_Distance, 129.0f);
    // A slot made by Add() starts without a node, also when it replaces the last one.
    EXPECT_EQ(list.Add(), 127);
    EXPECT_EQ(list[127].m_pNode, nullptr);
    list.SetSize(0);
    EXPECT_EQ(list.GetSize(), 0);
}
