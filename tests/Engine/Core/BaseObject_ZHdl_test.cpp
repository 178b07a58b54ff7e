#include "Core/BaseObject_ZHdl.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include "Support/TestEngine.h"
#include <gtest/gtest.h>

TEST(BaseObject_ZHdl, TypedHandleCountsLikeItsBaseAndReturnsItsClass)
{
    TestEngine env;
    ClassManager_Z& cm = env.Manager();
    BaseObject_ZHdl plain = cm.NewObject(Name_Z("Node"), Name_Z("Root"));
    Node_ZHdl node = plain;                     // from the base handle: one more reference
    EXPECT_EQ(cm.GetCount(plain), 2);
    Node_Z* p = node;
    EXPECT_EQ(p, plain.GetPtr());
    EXPECT_EQ(node->GetName(), Name_Z("Root"));
    EXPECT_TRUE(node);
    EXPECT_FALSE(node == nullptr);
    EXPECT_TRUE(node == plain);

    Node_ZHdl copy = node;
    EXPECT_EQ(cm.GetCount(plain), 3);
    copy = 0;                                   // assigning 0 releases
    EXPECT_EQ(cm.GetCount(plain), 2);
    EXPECT_TRUE(copy == nullptr);
    EXPECT_FALSE(copy);

    plain = BaseObject_ZHdl();
    node = Node_ZHdl();                         // the last reference: deleted
    EXPECT_EQ(cm.GetNbLiveObjects(), 0);
}

TEST(BaseObject_ZHdl, StaleTypedHandleIsNullAndHandlesDieQuietlyAfterTheManager)
{
    Node_ZHdl survivor;
    {
        TestEngine env;
        Node_ZHdl node = env.Manager().NewObject("Node");
        World_ZHdl world = env.Manager().NewObject("World");
        survivor = node;
        env.Manager().DeleteHandle(node, 1);
        EXPECT_EQ((Node_Z*)node, nullptr);
        EXPECT_EQ((Node_Z*)survivor, nullptr);
        EXPECT_TRUE(world);
    }
    EXPECT_EQ(gData.m_pClassManager, nullptr);
    EXPECT_FALSE(survivor.IsValid());           // no manager: nothing to resolve or release
}

#ifdef POMMET_CHECK_HANDLES
namespace {

HANDLE_CLASS_Z(HdlProbe_Z)
class HdlProbe_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(HdlProbe_Z, BaseObject_Z)
};
HANDLE_CLASS_Z(Other_Z)
class Other_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(Other_Z, BaseObject_Z)
};
// A HdlProbe_Z by C++, but registered under the other base: the two views disagree.
HANDLE_CLASS_Z(Stray_Z)
class Stray_Z : public HdlProbe_Z {
    REGISTRY_CLASS_Z(Stray_Z, HdlProbe_Z)
};

} // namespace

TEST(BaseObject_ZHdlDeathTest, ConversionChecksTheClassByCxxAndByTheRegistry)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestEngine env({.classes = false});
    ClassManager_Z& cm = env.Manager();
    cm.Register<HdlProbe_Z>("Probe", "BaseObject");
    cm.Register<Other_Z>("Other", "BaseObject");
    cm.Register<Stray_Z>("Stray", "Other");
    const BaseObject_ZHdl probe = cm.NewObject("Probe"), stray = cm.NewObject("Stray");

    // Its own class, a C++ base the registry agrees with, and null pass, by both ways in.
    HdlProbe_ZHdl p(probe);
    Stray_ZHdl s;
    s = stray;
    Other_ZHdl none((BaseObject_ZHdl()));
    EXPECT_TRUE(p && s && !none);

    EXPECT_DEATH({ Other_ZHdl o(probe); }, "Handle : .*Other_Z: C\\+\\+ says no, registry says no");
    EXPECT_DEATH({ Other_ZHdl o; o = probe; }, "Other_Z: C\\+\\+ says no");
    HdlProbe_ZHdl q(stray);   // the registry names another base, but C++ agrees: safe to use
    EXPECT_TRUE(q);
    EXPECT_DEATH({ Other_ZHdl o(stray); }, "Other_Z: C\\+\\+ says no, registry says yes");
}
#endif
