/*
 * Tests HashTable_Z: sizing from an expected count, doubling past 60% load, refusing duplicates,
 * the key folds of S32Hash_Z and Name_ZHash_Z, double-hash probing, cloning on insert, scanning
 * and flushing with or without KillMe. HashProbe lets a test choose HashBase and HashIncrement
 * directly, so the slot each element lands in can be predicted. It also counts its own KillMe
 * calls. SlotOf then checks placement by comparing every slot pointer with GetSlot.
 */
#include "Core/HashTable_Z.h"
#include <gtest/gtest.h>
#include <vector>

namespace {
// An element whose hash values are given, to watch the probing, and whose death is counted.
class HashProbe : public BaseHashElem_Z {
public:
    // Shared by every HashProbe and never reset by the class, so a test that reads it sets it to 0
    // first.
    static int s_Killed;
    HashProbe(s32 key, u32 base, u32 inc) : m_nKey(key), m_nBase(base), m_nInc(inc) {}
    // Deletes itself, so the table may only own heap-allocated probes; a stack probe must be
    // inserted with cloning on.
    void KillMe() override { ++s_Killed; delete this; }
    u32 HashBase() const override { return m_nBase; }
    u32 HashIncrement() const override { return m_nInc; }
    // Equality looks at the key only, so two probes with different hash values but one key count
    // as the same element.
    bool operator==(const BaseHashElem_Z& e) const override { return m_nKey == static_cast<const HashProbe&>(e).m_nKey; }
    // The clone copies both hash values, so it probes exactly where the original would.
    BaseHashElem_Z* Clone() const override { return new HashProbe(m_nKey, m_nBase, m_nInc); }
    s32 m_nKey;
    u32 m_nBase, m_nInc;
};
int HashProbe::s_Killed = 0;

// Returns the slot holding this very pointer, or -1 when no slot holds it.
s32 SlotOf(const HashTable_Z& t, const BaseHashElem_Z* e)
{
    for (s32 i = 0; i < t.GetSize(); ++i)
        if (t.GetSlot(i) == e) return i;
    return -1;
}
} // namespace

TEST(HashTable_Z, CapacityIsTwiceTheNextPowerOfTwo)
{
    struct Case { s32 expected, slots; };
    // Slots are twice the next power of two of the expected count: 100 -> 128 -> 256, 129 -> 256
    // -> 512, 3 -> 4 -> 8, and 1, 0 or a negative count give 2.
    const Case cases[] = {{100, 256}, {128, 256}, {129, 512}, {1, 2}, {0, 2}, {-5, 2}, {3, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        HashTable_Z t(c.expected);
        EXPECT_EQ(t.GetSize(), c.slots);
        EXPECT_EQ(t.GetNb(), 0);
    }
    HashTable_Z def;
    EXPECT_EQ(def.GetSize(), 256);
}

TEST(HashTable_Z, DoublesWhenLoadPassesSixtyPercent)
{
    HashTable_Z t;
    BaseHashElem_Z* found = nullptr;
    // The keys k x 7919 are all distinct, so every insert stores. 3 x 256 = 768 is the limit of 5
    // x count.
    for (s32 k = 0; k < 153; ++k) ASSERT_EQ(t.Insert(new S32Hash_Z(k * 7919), found, 0), 1);
    EXPECT_EQ(t.GetSize(), 256);   // 5 x 153 = 765 <= 768
    EXPECT_EQ(t.Insert(new S32Hash_Z(-1), found, 0), 1);
    EXPECT_EQ(t.GetSize(), 512);   // 5 x 154 = 770 > 768
    EXPECT_EQ(t.GetNb(), 154);
    // After the doubling every earlier key is still found, so growth re-places the old elements by
    // their hashes in the larger table.
    for (s32 k = 0; k < 153; ++k) {
        S32Hash_Z probe(k * 7919);
        ASSERT_EQ(t.Search(&probe, found), 1);
        EXPECT_EQ(static_cast<S32Hash_Z*>(found)->GetKey(), k * 7919);
    }
}

TEST(HashTable_Z, RefusesADuplicateKey)
{
    HashTable_Z t(16);
    BaseHashElem_Z* found = nullptr;
    S32Hash_Z* first = new S32Hash_Z(12);
    first->m_nValue = 5;
    // On success found points at the stored element, which the table now owns; on a duplicate
    // found points at the element already there.
    EXPECT_EQ(t.Insert(first, found, 0), 1);
    EXPECT_EQ(found, first);
    S32Hash_Z second(12);
    EXPECT_EQ(t.Insert(&second, found, 0), 0);
    EXPECT_EQ(found, first);
    EXPECT_EQ(t.GetNb(), 1);

    // Search leaves found alone on a miss.
    S32Hash_Z missing(13);
    // Pre-set to a known pointer, so a write on a miss would show.
    BaseHashElem_Z* untouched = &second;
    EXPECT_EQ(t.Search(&missing, untouched), 0);
    EXPECT_EQ(untouched, &second);
}

TEST(HashTable_Z, KeysFoldTheirThreeFields)
{
    struct Case { u32 key; u32 s32Base, s32Inc, nameBase, nameInc; };
    // S32Hash_Z adds the fields in bits 0-9, 10-19 and 20-31 for its base and XORs them for its
    // step. For example, 0x00300C03 splits into 3, 3 and 3, giving base 9 and step 3.
    const Case cases[] = {
        {(1u << 10) + 1, 2, 0, 2, 0},
        {(1u << 20) + 1, 2, 0, 2, 0},
        {0x00300C03u, 3 + 3 + 3, 3 ^ 3 ^ 3, 9, 3},
        {0xFFF00000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFF, 0xFFF},   // sign-extended vs logical
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Passed as signed, so the top field of 0xFFF00000 shifts in ones for S32Hash_Z but not
        // for Name_ZHash_Z.
        S32Hash_Z s((s32)c.key);
        Name_ZHash_Z n(c.key);
        EXPECT_EQ(s.HashBase(), c.s32Base);
        EXPECT_EQ(s.HashIncrement(), c.s32Inc);
        EXPECT_EQ(n.HashBase(), c.nameBase);
        EXPECT_EQ(n.HashIncrement(), c.nameInc);
    }
}

TEST(HashTable_Z, CollisionsProbeByTheirOddStep)
{
    HashTable_Z t;
    BaseHashElem_Z* found = nullptr;
    S32Hash_Z* a = new S32Hash_Z((1 << 10) + 1);
    S32Hash_Z* b = new S32Hash_Z((1 << 20) + 1);
    // Both keys fold to base 2 with step 0, so the second must probe.
    t.Insert(a, found, 0);
    t.Insert(b, found, 0);
    EXPECT_EQ(SlotOf(t, a), 2);
    EXPECT_EQ(SlotOf(t, b), 3);   // increment 0 made odd: step 1

    // Double hashing: same start slot, different steps.
    HashProbe* p1 = new HashProbe(1, 5, 6);     // slot 5
    HashProbe* p2 = new HashProbe(2, 5, 6);     // step 7: slot 12
    HashProbe* p3 = new HashProbe(3, 5, 9);     // step 9: slot 14
    HashProbe* p4 = new HashProbe(4, 253, 6);   // slot 253
    HashProbe* p5 = new HashProbe(5, 253, 6);   // 253 + 7 wraps to 4
    for (HashProbe* p : {p1, p2, p3, p4, p5}) EXPECT_EQ(t.Insert(p, found, 0), 1);
    EXPECT_EQ(SlotOf(t, p1), 5);
    EXPECT_EQ(SlotOf(t, p2), 12);
    EXPECT_EQ(SlotOf(t, p3), 14);
    EXPECT_EQ(SlotOf(t, p4), 253);
    EXPECT_EQ(SlotOf(t, p5), 4);
    // Search retraces the insert path: slot 5 holds key 1, not equal, then step 9 reaches slot 14.
    HashProbe look(3, 5, 9);
    EXPECT_EQ(t.Search(&look, found), 1);
    EXPECT_EQ(found, p3);
}

TEST(HashTable_Z, ClonesScansAndDeletesThroughKillMe)
{
    HashProbe::s_Killed = 0;
    {
        HashTable_Z t(4);
        BaseHashElem_Z* found = nullptr;
        t.InitScan();
        EXPECT_EQ(t.NextScan(), nullptr);

        HashProbe original(7, 1, 1);
        // A flag of 1 stores a Clone and returns it in found, so the stack original stays the
        // test's own.
        EXPECT_EQ(t.Insert(&original, found, 1), 1);
        EXPECT_NE(found, &original);                    // a clone is stored
        EXPECT_EQ(static_cast<HashProbe*>(found)->m_nKey, 7);
        // Four elements in 8 slots: 5 x 4 = 20 <= 24, so the table does not grow while the scan is
        // checked.
        for (s32 k = 0; k < 3; ++k) t.Insert(new HashProbe(k, k, 0), found, 0);

        std::vector<s32> seen;
        t.InitScan();
        while (BaseHashElem_Z* e = t.NextScan()) seen.push_back(static_cast<HashProbe*>(e)->m_nKey);
        EXPECT_EQ(seen.size(), 4u);
        EXPECT_EQ(t.NextScan(), nullptr);

        // Flush without kill leaves the elements to us.
        std::vector<BaseHashElem_Z*> keep;
        // The pointers are taken before Flush(0), which empties the table without calling KillMe.
        for (s32 i = 0; i < t.GetSize(); ++i)
            if (t.GetSlot(i)) keep.push_back(t.GetSlot(i));
        t.Flush(0);
        EXPECT_EQ(t.GetNb(), 0);
        EXPECT_EQ(HashProbe::s_Killed, 0);
        for (BaseHashElem_Z* e : keep) t.Insert(e, found, 0);
        // Kills all four: the clone of key 7 and the three heap probes.
        t.Flush(1);
        EXPECT_EQ(HashProbe::s_Killed, 4);
        // Left in the table, so the destructor at scope end kills it.
        t.Insert(new HashProbe(9, 9, 9), found, 0);
    }
    EXPECT_EQ(HashProbe::s_Killed, 5);   // the destructor kills what is left
}

TEST(HashTable_Z, NameKeysChangeAndClone)
{
    Name_ZHash_Z n(0xA3830348u);
    n.m_nValue = 3;
    // ChangeName replaces the key and sets m_nValue back to -888, the value a new Name_ZHash_Z
    // starts with.
    n.ChangeName(0xB3EA05F1u);
    EXPECT_EQ(n.GetKey(), 0xB3EA05F1u);
    EXPECT_EQ(n.m_nValue, -888);
    n.m_nValue = 4;
    HashTable_Z t;
    BaseHashElem_Z* found = nullptr;
    // The stored clone carries m_nValue 4 along with the key.
    EXPECT_EQ(t.Insert(&n, found, 1), 1);
    EXPECT_EQ(found->m_nValue, 4);
    Name_ZHash_Z probe(0xB3EA05F1u);
    EXPECT_EQ(probe.m_nValue, -888);
    // Found by key alone, although the probe's m_nValue differs from the stored one.
    EXPECT_EQ(t.Search(&probe, found), 1);
    EXPECT_EQ(static_cast<Name_ZHash_Z*>(found)->GetKey(), 0xB3EA05F1u);
}
