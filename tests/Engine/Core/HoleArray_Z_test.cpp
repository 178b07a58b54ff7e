/*
 * Tests HoleArray_Z, an array whose removed slots become holes that Add fills lowest first before
 * appending. GetFirst and GetNext walk the used slots in index order and end at -1. HoleTracked
 * counts its live instances, showing that elements exist only in used slots and are destroyed by
 * Remove and by the array's destructor.
 */
#include "Core/HashTable_Z.h"
#include "Core/HoleArray_Z.h"
#include <gtest/gtest.h>
#include <vector>

namespace {
// Every constructor, the copy one included, raises s_Live, and the destructor lowers it; 0 at the
// end means nothing leaked.
struct HoleTracked {
    static int s_Live;
    int id = -1;
    HoleTracked() { ++s_Live; }
    explicit HoleTracked(int i) : id(i) { ++s_Live; }
    HoleTracked(const HoleTracked& o) : id(o.id) { ++s_Live; }
    ~HoleTracked() { --s_Live; }
};
int HoleTracked::s_Live = 0;

template <class H> std::vector<int> LiveSlots(const H& h)
{
    std::vector<int> slots;
    for (int i = h.GetFirst(); i >= 0; i = h.GetNext(i)) slots.push_back(i);
    return slots;
}
} // namespace

TEST(HoleArray_Z, FreedSlotIsReusedAndWalkStaysOrdered)
{
    HoleArray_Z<int, 8> h;
    EXPECT_EQ(h.GetFirst(), -1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(h.Add(i * 10), i);
    // The size stays 5; slot 2 becomes a hole, and the walk skips it.
    h.Remove(2);
    EXPECT_EQ(h.GetSize(), 5);
    EXPECT_EQ(h.GetNbUsed(), 4);
    EXPECT_EQ(LiveSlots(h), (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(h.Add(99), 2);
    EXPECT_EQ(h.GetNbUsed(), 5);
    EXPECT_EQ(h[2], 99);
    EXPECT_EQ(LiveSlots(h), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(HoleArray_Z, LowestFreedSlotComesFirst)
{
    HoleArray_Z<int, 1> h;
    for (int i = 0; i < 40; ++i) h.Add(i);
    h.Remove(35);
    h.Remove(3);
    // Removing a free slot or an index outside 0..size-1 changes nothing, so the count stays 38.
    h.Remove(3);    // already free: nothing
    h.Remove(-1);   // not a slot: nothing
    h.Remove(40);
    EXPECT_EQ(h.GetNbUsed(), 38);
    EXPECT_EQ(h.Add(100), 3);
    EXPECT_EQ(h.Add(101), 35);
    // With holes 3 and 35 filled, Add appends at 40 and the size grows to 41.
    EXPECT_EQ(h.Add(102), 40);
    EXPECT_EQ(h.GetSize(), 41);
    EXPECT_EQ(h[35], 101);
}

TEST(HoleArray_Z, ElementsLiveOnlyInUsedSlots)
{
    HoleTracked::s_Live = 0;
    {
        HoleArray_Z<HoleTracked, 2> h;
        // Each temporary is copied in and then destroyed, so 5 stay live.
        for (int i = 0; i < 5; ++i) h.Add(HoleTracked(i));
        EXPECT_EQ(HoleTracked::s_Live, 5);
        h.Remove(1);
        h.Remove(3);
        EXPECT_EQ(HoleTracked::s_Live, 3);
        // Growing adds free slots and constructs no element.
        h.SetSize(8);   // three free slots more
        EXPECT_EQ(h.GetSize(), 8);
        EXPECT_EQ(h.GetNbUsed(), 3);
        EXPECT_EQ(HoleTracked::s_Live, 3);
        EXPECT_EQ(LiveSlots(h), (std::vector<int>{0, 2, 4}));
        EXPECT_EQ(h.Add(), 1);
        h[1].id = 11;
        // A reference into the array's own storage is copied correctly into hole 3.
        EXPECT_EQ(h.Add(h[1]), 3);   // copy of one of its own slots
        EXPECT_EQ(h[3].id, 11);
        EXPECT_EQ(h.Add(HoleTracked(5)), 5);
        EXPECT_EQ(HoleTracked::s_Live, 6);
    }
    // The array's destructor destroys the six elements still in used slots.
    EXPECT_EQ(HoleTracked::s_Live, 0);
}

TEST(HoleArray_Z, SlotsOfHashTables)
{
    HoleArray_Z<HashTable_Z, 32> tables;   // as the animation manager keeps them
    BaseHashElem_Z* found = nullptr;
    for (int t = 0; t < 3; ++t) {
        int i = tables.Add();
        EXPECT_EQ(i, t);
        EXPECT_EQ(tables[i].GetSize(), 256);
        tables[i].Insert(new S32Hash_Z(t), found, 0);
    }
    tables.Remove(1);
    // Remove destroyed table 1, so the reused slot holds a new empty table.
    EXPECT_EQ(tables.Add(), 1);
    EXPECT_EQ(tables[1].GetNb(), 0);
    S32Hash_Z probe(2);
    EXPECT_EQ(tables[2].Search(&probe, found), 1);
}
