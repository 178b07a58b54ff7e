/*
 * Exercises the base object through handles from the test engine's class manager. It covers
 * marking handles once per marking pass, renaming with or without updating the manager's name
 * record, and loading the name id from a four-byte payload. Each test builds its own engine, so no
 * state carries between them.
 */
#include "Core/BaseObject_Z.h"
#include "Core/Sys_Z.h"
#include "Support/TestEngine.h"
#include "PayloadWriter.h"
#include <gtest/gtest.h>

TEST(BaseObject_Z, MarkHandlesMarksOncePerPass)
{
    TestEngine env;
    BaseObject_ZHdl h = env.Manager().NewObject("Node");
    BaseObject_Z* o = h;
    env.Manager().MarkHandle(h, 0);
    // The manager has already marked the handle, so the object's first MarkHandles in this pass
    // reports 1. A repeat in the same pass reports 0, so an object reached twice is counted once.
    EXPECT_EQ(o->MarkHandles(), 1);
    EXPECT_EQ(o->MarkHandles(), 0);
    EXPECT_EQ(env.Manager().IsMarked(h), 1);
}

TEST(BaseObject_Z, SetNameUpdatesTheRecordOnlyWhenAsked)
{
    TestEngine env;
    ClassManager_Z& cm = env.Manager();
    BaseObject_ZHdl h = cm.NewObject(Name_Z("Node"), Name_Z("First"));
    BaseObject_Z* o = h;
    // Name_Z comparisons here ignore case: "first", "First" and "FIRST" are all expected to be
    // equal.
    EXPECT_EQ(o->GetName(), Name_Z("first"));
    EXPECT_EQ(cm.GetHandleName(h), Name_Z("FIRST"));

    // With 0 only the object's own name changes and the manager's handle record keeps "First".
    // Lookup by name still finds the object under "Second" and no longer under "First".
    o->SetName(Name_Z("Second"), 0);
    EXPECT_EQ(o->GetName(), Name_Z("Second"));
    EXPECT_EQ(cm.GetHandleName(h), Name_Z("First"));
    EXPECT_EQ(cm.GetObjectByName(Name_Z("Second")), h);
    EXPECT_FALSE(cm.GetObjectByName(Name_Z("First")).IsValid());

    o->SetName(Name_Z("Third"), 1);
    EXPECT_EQ(cm.GetHandleName(h), Name_Z("Third"));
    EXPECT_EQ(cm.GetObjectByName(Name_Z("Third")), h);
}

TEST(BaseObject_Z, LoadReadsTheBigEndianNameIdAndAdvancesFourBytes)
{
    TestEngine env;
    BaseObject_ZHdl h = env.Manager().NewObject("Fog");     // a payload of the name alone
    PayloadWriter w;
    w.Name("Fog01");
    std::vector<uint8_t> bytes = w.Data();
    ASSERT_EQ(bytes.size(), 4u);
    void* cursor = bytes.data();
    {
        // The bounds cover only the four payload bytes and live only around Load. IsFailed staying
        // false shows Load read no byte outside them.
        LoadBounds_Z bounds(bytes.data(), bytes.size());
        ((BaseObject_Z*)h)->Load(&cursor);
        EXPECT_FALSE(bounds.IsFailed());
    }
    EXPECT_EQ(cursor, bytes.data() + 4);
    EXPECT_EQ(((BaseObject_Z*)h)->GetName(), Name_Z("Fog01"));
}
