// The effect bank: accounts of agents made from a system object, handed out round robin or
// once each, rewound, hidden and released for reuse; and the requests that have nothing to
// hand out.
#include "Support/ShellTestEnv.h"
#include "Actors/ClickableObjectAgent.h"
#include "Actors/FxBank_Z.h"
#include "Agents/GameObj_Z.h"
#include "System/SystemDatas_Z.h"
#include <gtest/gtest.h>
#include <vector>

namespace FxBank_Z_testSuite {

// A main game on a world, a library with the marker "FX_MARK" (a mesh) and a bank.
struct BankScene : ShellTestEnv {
    World_ZHdl world;
    Node_ZHdl father;
    FxBank_Z* bank = nullptr;
    ABC_AgentHdl bankHdl;
    GameObj_ZHdl lib;

    BankScene()
    {
        cm().Register<KindObject_Z>("KindObject", "Object");
        world = NewWorld("W");
        EXPECT_TRUE(gm().AddGame(world, "W", 1, 1, Name_Z("CameraAgent_Z")));
        father = AddNode(world, "Markers", Object_ZHdl());
        lib = New<GameObj_ZHdl>("GameObj", "Models");
        gData.m_pSystemDatas->AddObjectLib(lib);
        KindObject_ZHdl mesh = New<KindObject_ZHdl>("KindObject", "MarkMesh");
        mesh->SetKind(OBJECT_MESH);
        Node_ZHdl model = New<Node_ZHdl>("Node", "FX_MARK");
        model->SetObject(Object_ZHdl(mesh));
        model->InitNode();
        lib->AddObject(model);
        bankHdl = sm->NewAgent(Name_Z("FxBank_Z"), "Bank");
        bank = dynamic_cast<FxBank_Z*>(bankHdl.GetPtr());
    }
    long Create(long count, char loop)
    {
        return bank->CreateAccount(count, Name_Z("FX_MARK"), Name_Z("Agent_Z"), loop, father);
    }
    // The index in the account of each object handed out; -1 for the null handle.
    std::vector<int> HandOut(long id, int n)
    {
        std::vector<int> out;
        const FxBank_Z::ObjectAccount* a = bank->GetAccount(id);
        for (int k = 0; k < n; ++k) {
            Agent_ZHdl& h = bank->StartNextObjectAt(id, Vec3f(f32(k), 0.0f, 0.0f));
            int index = -1;
            for (int i = 0; a && i < a->m_Objects.GetSize(); ++i)
                if (h.IsValid() && a->m_Objects[i] == h) index = i;
            out.push_back(index);
        }
        return out;
    }
};

TEST(FxBank_Z, LoopingAccountsGoRoundAndOthersRunOut)
{
    BankScene s;
    ASSERT_NE(s.bank, nullptr);
    const long loop = s.Create(3, 1), once = s.Create(2, 0);
    EXPECT_EQ(loop, 0);
    EXPECT_EQ(once, 1);
    ASSERT_EQ(s.bank->GetAccount(loop)->m_Objects.GetSize(), 3);
    for (const Agent_ZHdl& h : s.bank->GetAccount(loop)->m_Objects) {
        ASSERT_TRUE(h.IsValid());
        EXPECT_EQ(static_cast<Node_Z*>(h->GetNode())->GetFather(), (Node_Z*)s.father);
    }
    EXPECT_EQ(s.HandOut(loop, 5), (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_EQ(s.HandOut(once, 4), (std::vector<int>{0, 1, -1, -1}));
    s.bank->ResetAccount(once, 0, 0, 0);
    EXPECT_EQ(s.HandOut(once, 1), (std::vector<int>{0}));
}

// Placed where asked and shown; a reset with hide hides every object.
TEST(FxBank_Z, HandedOutObjectsArePlacedAndShownAndResetHides)
{
    BankScene s;
    ASSERT_NE(s.bank, nullptr);
    const long id = s.Create(2, 1);
    s.bank->ResetAccount(id, 1, 1, 1);
    for (const Agent_ZHdl& h : s.bank->GetAccount(id)->m_Objects)
        EXPECT_NE(static_cast<Node_Z*>(h->GetNode())->GetFlags() & NODE_NOT_DRAWN, 0u);
    Agent_ZHdl& h = s.bank->StartNextObjectAt(id, Vec3f(3.0f, 1.0f, -2.0f));
    ASSERT_TRUE(h.IsValid());
    Node_Z* n = h->GetNode();
    EXPECT_EQ(n->GetFlags() & NODE_NOT_DRAWN, 0u);
    const Vec3f at = n->GetWorldTranslation();
    EXPECT_NEAR(at.x, 3.0f, 1e-5f);
    EXPECT_NEAR(at.y, 1.0f, 1e-5f);
    EXPECT_NEAR(at.z, -2.0f, 1e-5f);
    Node_Z* other = s.bank->GetAccount(id)->m_Objects[1]->GetNode();
    EXPECT_NE(other->GetFlags() & NODE_NOT_DRAWN, 0u);   // not handed out yet
}

// A released account is taken again first; the array grows 5 accounts at a time.
TEST(FxBank_Z, AReleasedAccountIsReusedFirst)
{
    BankScene s;
    ASSERT_NE(s.bank, nullptr);
    EXPECT_EQ(s.Create(2, 1), 0);
    EXPECT_EQ(s.Create(1, 1), 1);
    EXPECT_EQ(s.bank->GetNbAccountSlots(), 5);
    Node_Z* gone = s.bank->GetAccount(0)->m_Objects[0]->GetNode();
    s.bank->ReleaseAccount(0, 0, 0, 1);
    EXPECT_EQ(s.bank->GetAccount(0)->m_nNextIndex, FxBank_Z::FREE_ACCOUNT);
    EXPECT_EQ(gone->GetFather(), nullptr);       // out of the scene
    EXPECT_EQ(s.Create(3, 0), 0);
    EXPECT_EQ(s.bank->GetAccount(0)->m_Objects.GetSize(), 3);
    for (int i = 0; i < 4; ++i) s.Create(1, 1);
    EXPECT_EQ(s.bank->GetNbAccounts(), 6);
    EXPECT_EQ(s.bank->GetNbAccountSlots(), 10);
}

// Nothing to hand out: a free account, a looping account without objects, an unknown id.
TEST(FxBank_Z, NothingToHandOutGivesTheNullHandle)
{
    BankScene s;
    ASSERT_NE(s.bank, nullptr);
    const long empty = s.Create(0, 1);
    EXPECT_FALSE(s.bank->StartNextObjectAt(empty, Vec3f(0, 0, 0)).IsValid());
    const long freed = s.Create(2, 1);
    s.bank->ReleaseAccount(freed, 0, 0, 0);
    EXPECT_FALSE(s.bank->StartNextObjectAt(freed, Vec3f(0, 0, 0)).IsValid());
    EXPECT_FALSE(s.bank->StartNextObjectAt(7, Vec3f(0, 0, 0)).IsValid());
    EXPECT_TRUE(s.Said("FxBank : StartNextObjectAt of account 7, which does not exist"));
}

TEST(ClickableObjectAgent, TheApproachDistanceStartsAtZero)
{
    ShellTestEnv env;
    ClickableObjectAgent* a = dynamic_cast<ClickableObjectAgent*>(env.sm->NewAgent(Name_Z("ClickableObjectAgent"), "Box").GetPtr());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetSizeObject(), 0.0f);
    EXPECT_TRUE(env.cm().IsObjectInherit(Name_Z("ClickableObjectAgent"), Name_Z("MovingAgent_Z")));
}

} // namespace FxBank_Z_testSuite
