/*
 * Checks DynArray_Z's growth, shrinking, copying and element lifetime through its public calls,
 * using Tracked to log each destroyed element's id in one shared static vector. Temporaries such
 * as Tracked(i) passed to Add also die and log their ids, so each test clears Tracked::s_Dead just
 * before the step it measures. The capacity checks rely on the second template argument being the
 * growth step. The destroy checks rely on the third argument deciding whether the array destroys
 * its elements.
 */
#include "Core/DynArray_Z.h"
#include <gtest/gtest.h>
#include <vector>

namespace {
// An element that records its destruction, to check which elements die and in what order.
struct Tracked {
    // Shared by every test; ids are pushed in destruction order, so it must be cleared before the
    // step whose order is compared.
    static std::vector<int> s_Dead;
    int id = -1;
    Tracked() = default;
    explicit Tracked(int i) : id(i) {}
    // Copies carry the same id, so a log entry tells which value died, not which object.
    Tracked(const Tracked& o) : id(o.id) {}
    ~Tracked() { s_Dead.push_back(id); }
};
std::vector<int> Tracked::s_Dead;

// Reads elements through GetSize and operator[] only, so the contents of any of the arrays here
// compare as a plain list of ids.
template <class A> std::vector<int> Ids(const A& a)
{
    std::vector<int> ids;
    for (int i = 0; i < a.GetSize(); ++i) ids.push_back(a[i].id);
    return ids;
}
} // namespace

TEST(DynArray_Z, GrowsByItsStepOnly)
{
    DynArray_Z<int, 8, 1, 0> a;
    // A new array owns no buffer until its first Add.
    EXPECT_EQ(a.GetArrayPtr(), nullptr);
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(a.Add(i * 10), i);
        // Integer division keeps the value flat for eight adds in a row: i = 0..7 gives 8, and i =
        // 8..15 gives 16. So any doubling growth would fail at i = 16, where it would reach 32
        // instead of 24.
        int expected = (i / 8 + 1) * 8;   // 8 after the first, 16 after the ninth, 24 after the 17th
        EXPECT_EQ(a.GetReservedSize(), expected) << "after add " << i + 1;
    }
    for (int i = 0; i < 17; ++i) EXPECT_EQ(a[i], i * 10);
    EXPECT_EQ(a.Last(), 160);
}

TEST(DynArray_Z, SetSizeGivesExactCapacityThenGrowsByStep)
{
    DynArray_Z<int, 32, 1, 0> a;
    // SetSize reserves exactly 10 slots instead of rounding up to the step of 32. The next Add
    // then grows by one step, 10 + 32 = 42.
    a.SetSize(10, 0);
    EXPECT_EQ(a.GetSize(), 10);
    EXPECT_EQ(a.GetReservedSize(), 10);
    EXPECT_EQ(a.Add(7), 10);
    EXPECT_EQ(a.GetReservedSize(), 42);
}

TEST(DynArray_Z, ShrinkingDestroysLastFirstAndKeepsReserveOnRequest)
{
    DynArray_Z<Tracked, 4, 1, 0> a;
    for (int i = 0; i < 5; ++i) a.Add(Tracked(i));
    Tracked* buffer = a.GetArrayPtr();
    int reserve = a.GetReservedSize();
    Tracked::s_Dead.clear();
    // With the second argument 1, the reserve is kept. Elements are destroyed from the end (4,
    // then 3), and the unchanged pointer shows no reallocation.
    a.SetSize(3, 1);
    EXPECT_EQ(Tracked::s_Dead, (std::vector<int>{4, 3}));
    EXPECT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a.GetReservedSize(), reserve);
    EXPECT_EQ(a.GetArrayPtr(), buffer);
    EXPECT_EQ(Ids(a), (std::vector<int>{0, 1, 2}));
}

TEST(DynArray_Z, EmptyKeepsBufferFlushAndMinimizeFreeIt)
{
    DynArray_Z<Tracked, 4, 1, 0> a;
    for (int i = 0; i < 3; ++i) a.Add(Tracked(i));
    Tracked::s_Dead.clear();
    // Empty destroys last to first but keeps the 4-slot buffer. Minimize then frees it on the
    // empty array, and Flush does both in one call.
    a.Empty();
    EXPECT_EQ(Tracked::s_Dead, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_NE(a.GetArrayPtr(), nullptr);
    EXPECT_EQ(a.GetReservedSize(), 4);

    a.Minimize();
    EXPECT_EQ(a.GetArrayPtr(), nullptr);
    EXPECT_EQ(a.GetReservedSize(), 0);

    a.Add(Tracked(9));
    a.Flush();
    EXPECT_EQ(a.GetArrayPtr(), nullptr);
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.GetReservedSize(), 0);
}

TEST(DynArray_Z, CopyAndAssignmentReserveExactlyTheSourceCount)
{
    DynArray_Z<Tracked, 8, 1, 0> src;
    for (int i = 0; i < 5; ++i) src.Add(Tracked(i));
    EXPECT_EQ(src.GetReservedSize(), 8);

    DynArray_Z<Tracked, 8, 1, 0> copy(src);
    // The copy reserves the source's count (5), not its capacity (8).
    EXPECT_EQ(copy.GetReservedSize(), 5);
    EXPECT_EQ(Ids(copy), (std::vector<int>{0, 1, 2, 3, 4}));

    DynArray_Z<Tracked, 8, 1, 0> assigned;
    assigned.Add(Tracked(42));
    // Assignment replaces the one element the target already held.
    assigned = src;
    EXPECT_EQ(assigned.GetReservedSize(), 5);
    EXPECT_EQ(Ids(assigned), (std::vector<int>{0, 1, 2, 3, 4}));

    DynArray_Z<Tracked, 8, 1, 0> empty;
    // Assigning an empty array frees the target's buffer instead of keeping it.
    assigned = empty;
    EXPECT_EQ(assigned.GetSize(), 0);
    EXPECT_EQ(assigned.GetArrayPtr(), nullptr);

    // Assigning an array to itself keeps it whole.
    DynArray_Z<Tracked, 8, 1, 0>& self = copy;
    // Self-assignment through a reference must not destroy the elements before they are copied.
    copy = self;
    EXPECT_EQ(Ids(copy), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(DynArray_Z, RemoveShiftsDownWithoutDestroying)
{
    DynArray_Z<char, 4, 1, 0> a;
    a.Add('a');
    a.Add('b');
    a.Add('c');
    // char elements have no destructor to log; the test checks only the shift down and the
    // unchanged reserve of 4.
    a.Remove(0);
    ASSERT_EQ(a.GetSize(), 2);
    EXPECT_EQ(a[0], 'b');
    EXPECT_EQ(a[1], 'c');
    EXPECT_EQ(a.GetReservedSize(), 4);
    a.Remove(5);   // out of range: nothing moves
    EXPECT_EQ(a.GetSize(), 2);
}

TEST(DynArray_Z, DestroyFlagDecidesWhoDestroys)
{
    Tracked::s_Dead.clear();
    {
        DynArray_Z<Tracked, 4, 1, 0> owning;
        for (int i = 0; i < 3; ++i) owning.Add(Tracked(i));
        Tracked::s_Dead.clear();
    }
    // The destructor logs ascending ids, unlike Empty and SetSize, which destroy from the end.
    EXPECT_EQ(Tracked::s_Dead, (std::vector<int>{0, 1, 2}));   // ascending order

    Tracked::s_Dead.clear();
    {
        // With the third argument 0, none of SetSize, Flush or the destructor destroys an element.
        DynArray_Z<Tracked, 4, 0, 0> store;
        for (int i = 0; i < 3; ++i) store.Add(Tracked(i));
        Tracked::s_Dead.clear();
        store.SetSize(1, 0);
        store.Flush();
    }
    EXPECT_TRUE(Tracked::s_Dead.empty());
}

TEST(DynArray_Z, AddingOwnElementSurvivesReallocation)
{
    // A step of 1 makes every Add after the first reallocate. The argument a[0] therefore refers
    // into the buffer being replaced.
    DynArray_Z<Tracked, 1, 1, 0> a;
    a.Add(Tracked(7));
    a.Add(a[0]);   // full: the buffer grows while the source is an element of it
    a.Add(a.Last());
    EXPECT_EQ(Ids(a), (std::vector<int>{7, 7, 7}));
}

TEST(DynArray_Z, SecondHeapAndNestedArrays)
{
    // Each inner array owns its own buffer, so growing the outer array by steps of 2 must move
    // them intact. Add() with no argument returns the new index.
    DynArray_Z<DynArray_Z<int, 2, 1, 0>, 2, 1, 1> outer;
    for (int i = 0; i < 5; ++i) {
        int k = outer.Add();
        for (int j = 0; j <= i; ++j) outer[k].Add(j);
    }
    ASSERT_EQ(outer.GetSize(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(outer[i].GetSize(), i + 1);
    EXPECT_EQ(outer[4][4], 4);
}
