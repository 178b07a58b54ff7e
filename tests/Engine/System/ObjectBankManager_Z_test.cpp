/*
 * Checks the object bank manager's pool of bank nodes and its banks of objects. The first test
 * starts the whole program and looks the pool nodes up by name in the class manager, then drops
 * its own handle and runs a collection to show the nodes and the default light are still kept. The
 * other two tests each install their own manager in `gData` for the length of the test and clear
 * it at the end. One covers a bank that needs two `FreeBank` calls before it is gone. The other
 * covers a pool node that `FreeNode` strips of every link.
 */
#include "System/ObjectBankManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Support/ProgramFixture.h"
#include "Support/SceneTestEnv.h"

class ObjectBankManager_Z_Program : public ProgramTest {};

TEST_F(ObjectBankManager_Z_Program, BankNodesExistAfterStartUpAndSurviveCollections)
{
    ASSERT_TRUE(StartProgram());
    ClassManager_Z& cm = *gData.m_pClassManager;
    // Pool nodes are registered as "BankNode#" plus a four-digit, zero-padded pool index, in class
    // "Node".
    BaseObject_ZHdl first = cm.GetObjectByName(Name_Z("BankNode#0000"), Name_Z("Node"));
    ASSERT_TRUE(first.IsValid());
    EXPECT_EQ(first.GetPtr(), (BaseObject_Z*)gData.m_pObjectBankManager->GetBankNode(0));
    EXPECT_TRUE(cm.GetObjectByName(Name_Z("BankNode#0127"), Name_Z("Node")).IsValid());
    // Index 127 exists and 128 does not, so the pool registered under these names ends at index
    // 127.
    EXPECT_FALSE(cm.GetObjectByName(Name_Z("BankNode#0128"), Name_Z("Node")).IsValid());
    // A pool node belongs to no world, so its world id is -1.
    EXPECT_EQ(((Node_Z*)gData.m_pObjectBankManager->GetBankNode(5))->GetWorldId(), -1);
    ASSERT_TRUE(cm.GetObjectByName(Name_Z("DefaultLight"), Name_Z("Light")).IsValid());

    // Emptying the test's own handle before `CheckHandles(0)` leaves nothing here holding node 0.
    // Its lookup afterwards shows that something else keeps the pool and the default light.
    first = BaseObject_ZHdl();
    cm.CheckHandles(0);
    EXPECT_TRUE(cm.GetObjectByName(Name_Z("BankNode#0000"), Name_Z("Node")).IsValid());
    EXPECT_TRUE(cm.GetObjectByName(Name_Z("DefaultLight"), Name_Z("Light")).IsValid());
}

TEST(ObjectBankManager_Z, BanksLiveWhileTheyHaveUsersAndKeepTheirObjectsThroughCollections)
{
    SceneTestEnv env;
    auto banks = std::make_unique<ObjectBankManager_Z>();
    gData.m_pObjectBankManager = banks.get();
    const s32 bank = banks->NewBank(2);
    ObjectDatas_ZHdl data(env.New<TestData_ZHdl>("TestData", "Piece"));
    // The first object added to a new bank takes slot 0.
    EXPECT_EQ(banks->AddObject(bank, data), 0);
    {
        ObjectDatas_ZHdl handedOut = data;
        data = ObjectDatas_ZHdl();
        gData.m_pClassManager->CheckHandles();   // a bank object is a root's
        ASSERT_TRUE(handedOut.IsValid());
        // `FreeObject` on an object that is in the bank also empties the caller's handle.
        banks->FreeObject(bank, handedOut);
        EXPECT_FALSE(handedOut.IsValid());
        ObjectDatas_ZHdl stranger(env.New<TestData_ZHdl>("TestData", "Other"));
        banks->FreeObject(bank, stranger);   // not in the bank: nothing, the handle included
        EXPECT_TRUE(stranger.IsValid());
    }
    // After the first `FreeBank` the bank index is still a bank, and the second call removes it.
    banks->FreeBank(bank);
    EXPECT_TRUE(banks->IsBank(bank));
    banks->FreeBank(bank);
    EXPECT_FALSE(banks->IsBank(bank));
    // `banks` is destroyed when the test returns, so the global must not keep pointing at it.
    gData.m_pObjectBankManager = nullptr;
}

TEST(ObjectBankManager_Z, FreeNodeLeavesTheNodeBareInThePool)
{
    SceneTestEnv env;
    auto banks = std::make_unique<ObjectBankManager_Z>();
    gData.m_pObjectBankManager = banks.get();
    Node_ZHdl father = env.NewNode("Father");
    // With no pool node used yet, the free node handed out is pool index 0.
    Node_ZHdl node = banks->GetFreeNode();
    ASSERT_TRUE(node.IsValid());
    EXPECT_TRUE(banks->IsBankNodeInUse(0));
    father->AddSon(node, 0);
    Node_ZHdl son = env.NewNode("Son");
    node->AddSon(son, 0);
    node->SetObject(env.NewObjectOfKind("Shape", 6));
    node->SetObjectDatas(env.New<TestData_ZHdl>("TestData", "D"));
    node->SetLight(env.New<Light_ZHdl>("Light", "L"));
    node->GetAgent() = env.NewNode("Agent");
    // A raw pointer is kept because `FreeNode` empties `node`, yet the same object stays in the
    // pool at index 0.
    Node_Z* raw = node;

    Node_ZHdl notBank = env.NewNode("Loose");
    // `FreeNode` leaves a node that is not from the pool alone, handle included.
    banks->FreeNode(notBank);
    EXPECT_TRUE(notBank.IsValid());

    banks->FreeNode(node);
    EXPECT_FALSE(node.IsValid());
    EXPECT_FALSE(banks->IsBankNodeInUse(0));
    EXPECT_EQ((Node_Z*)banks->GetBankNode(0), raw);
    EXPECT_FALSE(raw->GetFather().IsValid());
    EXPECT_FALSE(raw->GetHeadSon().IsValid());
    EXPECT_FALSE(raw->GetObject().IsValid());
    EXPECT_FALSE(raw->GetObjectDatas().IsValid());
    EXPECT_FALSE(raw->GetLight().IsValid());
    EXPECT_FALSE(raw->GetFog().IsValid());
    EXPECT_FALSE(raw->GetAgent().IsValid());
    EXPECT_EQ((Node_Z*)son->GetFather(), (Node_Z*)father);   // its son went to its father
    gData.m_pObjectBankManager = nullptr;
}
