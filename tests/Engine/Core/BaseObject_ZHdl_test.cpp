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
