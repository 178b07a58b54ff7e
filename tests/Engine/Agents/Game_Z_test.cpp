/*
 * Tests a game's agents: player agents made on clones of a model, agents chosen for world nodes by
 * their object's name, class and kind, the order in which messages are delivered, and Agent_Z's
 * per-viewport visibility bits and reset. Delivery order is read as receipt strings such as
 * "player:15" in ReceiptLog.
 */
#include "Support/GameTestEnv.h"
#include "Agents/VolumeAgent_Z.h"
#include "Geometry/Lod_Z.h"
#include "Render/CollisionVol_Z.h"
#include "ABC_Message_Engine.h"
#include "Render/ObjectDatas_Z.h"
#include <gtest/gtest.h>

namespace {

// Null when the node has no agent or its agent is not an Agent_Z.
Agent_Z* AgentOf(Node_Z* n) { return dynamic_cast<Agent_Z*>(n->GetAgent().GetPtr()); }

} // namespace

// Player id 1 becomes index 0 on clone PLAYER01, team 0 is stored as -1, and the agent registers
// once. An unknown class gives exactly LodAgent_Z, checked by typeid so a subclass would fail,
// with input id -1. Ids 0 and 3 fall outside the game's 1 to 2 and are refused.
TEST(Game_Z, PlayersGetTheirCloneAndUnknownClassesFallBack)
{
    GameTestEnv env;
    World_ZHdl w = env.NewWorld("W");
    env.AddModel("Hero");
    env.Run("SetGame W 2");
    Game_Z* g = env.gm().GetGame(0);
    EXPECT_TRUE(g->AddGamePlayerUnlocated(1, Name_Z("Hero"), Name_Z("RecPlayer_Z"), 0));
    Node_ZHdl clone = w->GetNodeByName(Name_Z("PLAYER01"));
    ASSERT_TRUE(clone.IsValid());
    auto* p = dynamic_cast<RecPlayer_Z*>(g->GetPlayerAgent(0).GetPtr());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetPlayerId(), 0);
    EXPECT_EQ(p->GetTeamId(), -1);       // team 0 becomes -1
    EXPECT_EQ(p->registrations, 1);
    EXPECT_EQ(p->GetNode().GetPtr(), clone.GetPtr());

    EXPECT_TRUE(g->AddGamePlayerUnlocated(2, Name_Z("Hero"), Name_Z("NoSuchClass"), 3));
    Agent_Z* second = g->GetPlayerAgent(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::string(typeid(*second).name()), std::string(typeid(LodAgent_Z).name()));
    EXPECT_EQ(static_cast<LodAgent_Z*>(second)->GetInputId(), -1);    // no ids for the fallback
    EXPECT_FALSE(g->AddGamePlayerUnlocated(3, Name_Z("Hero"), Name_Z("RecPlayer_Z"), 0));
    EXPECT_FALSE(g->AddGamePlayerUnlocated(0, Name_Z("Hero"), Name_Z("RecPlayer_Z"), 0));
}

TEST(Game_Z, WorldAgentsAreChosenByClassObjectAndKind)
{
    GameTestEnv env;
    World_ZHdl w = env.NewWorld("W");
    // The first argument is ignored: every object is a mesh named by the second.
    auto obj = [&](const char*, const char* name) { return env.Obj(OBJECT_MESH, name); };
    Node_ZHdl named = env.AddNode(w, "N1", obj("Mesh", "RecOther_Z"));
    Node_ZHdl mesh = env.AddNode(w, "N2", obj("Mesh", "Rock"));
    Lod_ZHdl lod = Lod_ZHdl(env.New<KindLod_ZHdl>("KindLod", "Tree"));
    lod->AddLevel(obj("Mesh", "TreeLevel0"));
    Node_ZHdl lodNode = env.AddNode(w, "N3", lod);
    Lod_ZHdl bare = Lod_ZHdl(env.New<KindLod_ZHdl>("KindLod", "Bare"));
    Node_ZHdl bareNode = env.AddNode(w, "N4", bare);
    env.Run("SetMonoGame W 1");
    struct Case { Node_Z* node; const char* cls; };
    // An object named after an agent class gets that class. A plain mesh and a lod with a level
    // get Agent_Z, and a lod with no levels gets none, so 3 other agents are counted.
    const Case cases[] = {
        {named, typeid(RecOther_Z).name()}, {mesh, typeid(Agent_Z).name()}, {lodNode, typeid(Agent_Z).name()},
        {bareNode, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node->GetName().m_ID);
        Agent_Z* a = AgentOf(c.node);
        if (!c.cls) {
            EXPECT_EQ(a, nullptr);
            continue;
        }
        ASSERT_NE(a, nullptr);
        EXPECT_STREQ(typeid(*a).name(), c.cls);
    }
    EXPECT_EQ(env.gm().GetGame(0)->GetNbOtherAgents(), 3);
}

TEST(Game_Z, SendMessageReachesPlayersThenCamerasThenOthers)
{
    GameTestEnv env;
    World_ZHdl w = env.NewWorld("W");
    env.AddNode(w, "N1", env.Obj(OBJECT_MESH, "RecOther_Z"));
    env.AddModel("Hero");
    env.Run("SetMonoGame W 1 RecCamera_Z");
    Game_Z* g = env.gm().GetGame(0);
    ASSERT_TRUE(g->AddGamePlayerUnlocated(1, Name_Z("Hero"), Name_Z("RecPlayer_Z"), 0));
    ReceiptLog().clear();
    // GAME_MSG_ALL reaches players, then cameras, then others. A mask without players skips them,
    // and activation sends 96 to all in the same order.
    g->SendMessage(GAME_MSG_ALL, 15, MSG_NO_PARAM);
    const std::vector<std::string> expected = {"player:15", "camera:15", "other:15"};
    EXPECT_EQ(ReceiptLog(), expected);
    ReceiptLog().clear();
    g->SendMessage(GAME_MSG_OTHERS | GAME_MSG_CAMERAS, 15, MSG_NO_PARAM);
    EXPECT_EQ(ReceiptLog(), (std::vector<std::string>{"camera:15", "other:15"}));
    ReceiptLog().clear();
    env.Run("ActivateGame W");
    EXPECT_EQ(ReceiptLog(), (std::vector<std::string>{"player:96", "camera:96", "other:96"}));
}

TEST(Agent_Z, VpVisibilitySetsOnlyItsBitAndResetClearsStateFlags)
{
    GameTestEnv env;
    World_ZHdl w = env.NewWorld("W");
    Node_ZHdl n = env.AddNode(w, "N", env.New<Object_ZHdl>("Mesh", "Rock"));
    n->SetObjectDatas(ObjectDatas_ZHdl(env.cm().NewObject(Name_Z("MeshData"), Name_Z("RockData"))));
    ASSERT_TRUE(n->GetObjectDatas().IsValid());
    Agent_ZHdl a(env.runtime->NewAgent(Name_Z("Agent_Z"), nullptr));
    a->UseNode(n);
    EXPECT_EQ(n->GetAgent().GetPtr(), a.GetPtr());
    EXPECT_EQ(a->GetSoundClassId(), -1);
    ObjectDatas_Z* d = n->GetObjectDatas();
    d->EnableFlag(0x1);
    // Viewport 2 sets 0x100 and viewport 4 sets 0x400; 0x1 stays untouched throughout, and
    // viewport 9 changes nothing.
    a->SetVpVisibility(2, 1);
    EXPECT_EQ(d->GetFlags(), 0x1u | 0x100u);
    a->SetVpVisibility(4, 1);
    EXPECT_EQ(d->GetFlags(), 0x1u | 0x100u | 0x400u);
    a->SetVpVisibility(2, 0);
    EXPECT_EQ(d->GetFlags(), 0x1u | 0x400u);
    a->SetVpVisibility(9, 1);   // no such viewport
    EXPECT_EQ(d->GetFlags(), 0x1u | 0x400u);

    a->SetFlags(0x8000 | 0x10000 | 0x20000 | 0x1);
    // Reset clears 0x8000, 0x10000 and 0x20000 but keeps 0x1.
    a->Reset();
    EXPECT_EQ(a->GetFlags(), 0x1u);
    int id = 7;
    // With no contact the call returns false and leaves id untouched.
    EXPECT_FALSE(a->GetCollisionMessageContactActive(id));
    EXPECT_EQ(id, 7);
    // Unknown display names yield 65535.
    EXPECT_EQ(a->GetDisplayValue(Name_Z("a"), Name_Z("b")), 65535u);
}
