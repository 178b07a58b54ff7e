/*
 * Checks the fixed-capacity arrays: StaticArray_Z overwrites its last element when full and
 * destroys what it replaces or trims, and StaticPtrArray_Z turns away elements beyond its
 * capacity. StaticTracked logs the id of each object it destroys into s_Dead, so tests can check
 * which elements were destroyed and in what order.
 */
#include "Core/StaticArray_Z.h"
#include <gtest/gtest.h>
#include <vector>

namespace {
struct Contact {
    int id = -1;
};

struct StaticTracked {
    static std::vector<int> s_Dead;
    int id = -1;
    StaticTracked() = default;
    explicit StaticTracked(int i) : id(i) {}
    StaticTracked(const StaticTracked& o) : id(o.id) {}
    ~StaticTracked() { s_Dead.push_back(id); }
};
std::vector<int> StaticTracked::s_Dead;
} // namespace

TEST(StaticArray_Z, FullArrayReplacesItsLastElement)
{
    StaticArray_Z<Contact, 128> a;
    for (int i = 0; i < 128; ++i) EXPECT_EQ(a.Add(Contact{i}), i);
    // Add on a full array returns the last index and overwrites that slot; the size stays at the
    // capacity.
    EXPECT_EQ(a.Add(Contact{128}), 127);   // the 129th contact
    EXPECT_EQ(a.GetSize(), 128);
    EXPECT_EQ(a[127].id, 128);             // the last one is the newest
    EXPECT_EQ(a[126].id, 126);
    EXPECT_EQ(a.Add(), 127);
    EXPECT_EQ(a.GetSize(), 128);
}

TEST(StaticArray_Z, ReplacedAndTrimmedElementsAreDestroyed)
{
    StaticTracked::s_Dead.clear();
    {
        StaticArray_Z<StaticTracked, 3> a;
        // The temporaries passed to Add are destroyed too, which is why s_Dead is cleared before
        // the checks.
        for (int i = 0; i < 4; ++i) a.Add(StaticTracked(i));   // the fourth replaces element 2
        EXPECT_EQ(a[2].id, 3);
        StaticTracked::s_Dead.clear();
        a.SetSize(1);
        // Shrinking from 3 to 1 destroys from the end: id 3 (the replacement), then 1.
        EXPECT_EQ(StaticTracked::s_Dead, (std::vector<int>{3, 1}));
        a.SetSize(2);                                      // default-constructed again
        EXPECT_EQ(a[1].id, -1);
        StaticTracked::s_Dead.clear();
    }
    // Leaving the scope destroys the two left, last first: the default -1, then 0.
    EXPECT_EQ(StaticTracked::s_Dead, (std::vector<int>{-1, 0}));
}

TEST(StaticArray_Z, SetSizeIsHeldToCapacity)
{
    StaticArray_Z<int, 4> a;
    a.SetSize(2);
    EXPECT_EQ(a.GetSize(), 2);
#ifdef NDEBUG
    // Tried only with NDEBUG defined; a size of 10 is held to the capacity of 4.
    a.SetSize(10);
    EXPECT_EQ(a.GetSize(), 4);
#endif
}

TEST(StaticPtrArray_Z, DropsWhatDoesNotFit)
{
    StaticPtrArray_Z<Contact, 64> a;
    for (int i = 0; i < 64; ++i) EXPECT_TRUE(a.Add(Contact{i}));
    // The 65th Add returns false and leaves the 64 elements as they were.
    EXPECT_FALSE(a.Add(Contact{64}));
    EXPECT_EQ(a.GetSize(), 64u);
    EXPECT_EQ(a[63].id, 63);
    a.Empty();
    EXPECT_EQ(a.GetSize(), 0u);
    EXPECT_TRUE(a.Add(Contact{5}));
    EXPECT_EQ(a[0].id, 5);
}
