// The per-game object driver: waking and suspending by visibility, declaration order, the
// movement pipeline, deactivation, and the skeleton collision of the animation players.
#include "Support/GameTestEnv.h"
#include "Engine/Agents/StandInMove.h"
#include "Agents/MovingAgent_Z.h"
#include "Agents/ObjectsGame_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/PlayAnim_Z.h"
#include "Anim/RegMessage_Z.h"
#include "Geometry/Skel_Z.h"
#include "ABC_Message_Engine.h"
#include <gtest/gtest.h>
#include <functional>

namespace {

// Seen and unseen places for a camera node at the origin with the identity transform.
const Vec3f kSeen(0.0f, 0.0f, 10.0f);
// The camera of viewport 0 is at the origin with the identity transform; spheres around these
// centres are judged by it.
const Vec3f kUnseen(0.0f, 0.0f, -10.0f);

// Logs "<tag>:<id>" and keeps the parameters of message 31.
class SkelRec_Z : public AnimatedAgent_Z {
    AGENT_CLASS_Z(SkelRec_Z, AnimatedAgent_Z)
public:
    static void InitClass() { AnimatedAgent_Z::InitClass(); DeclareClass<SkelRec_Z>({}); }
    // Logs "<tag>:<id>" and stores p before the base class sees the message. onReceive lets a test
    // change the scene in the middle of a collision pass.
    void Receive(int id, const BaseObject_ZHdl& sender, float p) override
    {
        ReceiptLog().push_back(tag + ":" + std::to_string(id));
        params.push_back(p);
        if (onReceive) onReceive();
        AnimatedAgent_Z::Receive(id, sender, p);
    }
    std::string tag;
    std::vector<float> params;
    std::function<void()> onReceive;
};

class DriverEnv : public GameTestEnv {
public:
    DriverEnv()
    {
        RegisterStandInMove(cm());
        RegisterAgent<SkelRec_Z>("SkelRec_Z", "AnimatedAgent_Z");
        // A manager is created only when none exists. m_bOwnAnim marks it so that only one created
        // here is deleted in the destructor.
        if (!gData.m_pAnimationManager) {
            gData.m_pAnimationManager = new AnimationManager_Z;
            m_bOwnAnim = true;
        }
        // The message array is reserved for every environment, whether or not it owns the manager.
        gData.m_pAnimationManager->ReserveMsgArray();
        driver = cm().NewObject(Name_Z("ObjectsGame"));
        camera = New<Node_ZHdl>("Node", "Camera");
        camera->InitNode();
        // The driver watches one viewport whose camera is this node; the visibility tests use it.
        vp(0).SetCamera(camera);
        driver->SetNbVp(1, 0);
    }
    ~DriverEnv()
    {
        // Every handle is released before an owned animation manager is deleted.
        driver = ObjectsGame_ZHdl();
        camera = Node_ZHdl();
        movers.clear();
        agents.clear();
        keep.clear();
        if (m_bOwnAnim) {
            delete gData.m_pAnimationManager;
            gData.m_pAnimationManager = nullptr;
        }
    }
    // The group sets the mover's place in the driver's list: the anim group first, then the move
    // group, then group 2, as MoversAreKeptInUpdateGroupOrder checks.
    StandInMove_Z* Mover(ActivableGroup_Z group = ACTIVABLE_GROUP_MOVE)
    {
        BaseObject_ZHdl h = cm().NewObject(Name_Z("StandInMove"));
        movers.push_back(h);
        StandInMove_Z* m = dynamic_cast<StandInMove_Z*>(h.GetPtr());
        m->SetGroup(group);
        return m;
    }
    ObjectMove_ZHdl Hdl(BaseObject_Z* o) { return ObjectMove_ZHdl(o->GetHandle()); }

    // A character: a skinned node at `at` (object sphere of radius 1), its skeleton, an agent
    // and an active animation player.
    struct Character {
        Node_ZHdl node;
        Skel_Z* skel;
        SkelRec_Z* agent;
        PlayAnim_ZHdl player;
    };
    // Players are added to the driver in call order. The skeleton pair tests treat a later
    // character as the newer player in each pair.
    Character MakeCharacter(const char* tag, const Vec3f& at)
    {
        Character c;
        Object_ZHdl skin = Obj(OBJECT_SKIN, (std::string(tag) + "Skin").c_str());
        skin->GetBSphere() = Sphere_Z(Vec3f(0.0f, 0.0f, 0.0f), 1.0f);
        c.node = New<Node_ZHdl>("Node", tag);
        c.node->SetObject(skin);
        Skel_ZHdl skel = New<Skel_ZHdl>("Skel", (std::string(tag) + "Skel").c_str());
        c.node->SetObjectDatas(skel);
        c.node->SetTranslation(at);
        c.node->InitNode();
        c.skel = skel;
        ABC_AgentHdl h = runtime->NewAgent(Name_Z("SkelRec_Z"), nullptr);
        agents.push_back(h);
        c.agent = dynamic_cast<SkelRec_Z*>(h.GetPtr());
        c.agent->tag = tag;
        c.node->GetAgent() = h;
        c.player = cm().NewObject(Name_Z("PlayAnim"));
        c.player->SetNode(c.node);
        c.player->Activate();
        driver->AddGamePlayAnim(c.player);
        return c;
    }
    // A sphere on a new bone node at `at` (in the character's node space), active or not.
    void AddSphere(Character& c, s32 list, const char* name, const Vec3f& at, float radius, bool active)
    {
        Node_ZHdl bone = New<Node_ZHdl>("Node", name);
        bone->SetTranslation(at);
        bone->InitNode();
        if (active) bone->EnableFlag(NODE_COLLIDABLE, 0);
        else bone->DisableFlag(NODE_COLLIDABLE, 0);
        keep.push_back(bone);
        SphereCol_Z s;
        s.m_Name = Name_Z(name);
        s.m_Bone = bone;
        s.m_Sphere = Sphere_Z(Vec3f(0.0f, 0.0f, 0.0f), radius);
        c.skel->GetSphereList(list).Add(s);
    }

    ObjectsGame_ZHdl driver;
    Node_ZHdl camera;
    std::vector<BaseObject_ZHdl> movers;
    std::vector<ABC_AgentHdl> agents;
    std::vector<Node_ZHdl> keep;

private:
    bool m_bOwnAnim = false;
};

} // namespace

// Visibility decides which movers run, except a player mover, which stays active while unseen.
TEST(ObjectsGame_Z, PlayerMoversStayAwakeOthersFollowTheView)
{
    DriverEnv env;
    StandInMove_Z* player = env.Mover();
    StandInMove_Z* plain = env.Mover();
    StandInMove_Z* owned = env.Mover();
    for (StandInMove_Z* m : {player, plain, owned}) {
        m->hasSphere = true;
        m->sphere = Sphere_Z(kUnseen, 1.0f);
        m->Activate();
    }
    ABC_AgentHdl agent = env.runtime->NewAgent(Name_Z("MovingAgent_Z"), nullptr);
    MovingAgent_Z* a = dynamic_cast<MovingAgent_Z*>(agent.GetPtr());
    a->SetObjectMove(owned->GetHandle());
    owned->SetAgent(agent);
    env.driver->AddGameObject(env.Hdl(player), GAMEOBJ_PLAYER);
    env.driver->AddGameObject(env.Hdl(plain), 0);
    env.driver->AddGameObject(env.Hdl(owned), 0);

    env.driver->Update(1.0f / 60.0f);
    EXPECT_TRUE(player->IsActive());
    EXPECT_FALSE(plain->IsActive());
    // Owned has an agent, so it is stopped through that agent rather than directly.
    EXPECT_FALSE(owned->IsActive());        // through its agent's Suspend

    for (StandInMove_Z* m : {player, plain, owned}) m->sphere = Sphere_Z(kSeen, 1.0f);
    env.driver->Update(1.0f / 60.0f);
    EXPECT_TRUE(player->IsActive());
    EXPECT_TRUE(plain->IsActive());
    EXPECT_TRUE(owned->IsActive());
    for (s32 i = 0; i < 3; ++i) EXPECT_TRUE(env.driver->WasActive(i)) << i;

    // A mover without a sphere counts as unseen, so it is suspended again even though the view has
    // not changed.
    plain->hasSphere = false;               // no sphere: never seen
    env.driver->Update(1.0f / 60.0f);
    EXPECT_FALSE(plain->IsActive());
}

TEST(ObjectsGame_Z, AnInactiveGameLeavesItsMoversAsleep)
{
    DriverEnv env;
    // With no first viewport the game is inactive. Even seen movers, and one flagged as a
    // collision volume, are put to sleep without being moved.
    env.driver->SetFirstVp(-1);
    std::vector<StandInMove_Z*> movers;
    for (u32 flags : {0u, 0u, u32(GAMEOBJ_COL_VOLUME)}) {
        StandInMove_Z* m = env.Mover();
        m->hasSphere = true;
        m->sphere = Sphere_Z(kSeen, 1.0f);
        m->Activate();
        env.driver->AddGameObject(env.Hdl(m), flags);
        movers.push_back(m);
    }
    env.driver->Update(1.0f / 60.0f);
    for (StandInMove_Z* m : movers) EXPECT_FALSE(m->IsActive());
    for (StandInMove_Z* m : movers) EXPECT_TRUE(m->log.empty());    // nothing moved
}

TEST(ObjectsGame_Z, MoversAreKeptInUpdateGroupOrder)
{
    DriverEnv env;
    StandInMove_Z* g2a = env.Mover(ActivableGroup_Z(2));
    StandInMove_Z* g1a = env.Mover(ACTIVABLE_GROUP_MOVE);
    StandInMove_Z* g2b = env.Mover(ActivableGroup_Z(2));
    StandInMove_Z* g1b = env.Mover(ACTIVABLE_GROUP_MOVE);
    StandInMove_Z* g0 = env.Mover(ACTIVABLE_GROUP_ANIM);
    for (StandInMove_Z* m : {g2a, g1a, g2b, g1b, g0}) env.driver->AddGameObject(env.Hdl(m), 0);
    // A second add of a known mover changes nothing: its flags stay 0 and the list keeps five
    // entries.
    env.driver->AddGameObject(env.Hdl(g1a), GAMEOBJ_PLAYER);     // already there: ignored
    const std::vector<BaseObject_Z*> want = {g0, g1a, g1b, g2a, g2b};
    ASSERT_EQ(env.driver->GetNbGameObjects(), 5);
    for (s32 i = 0; i < 5; ++i) {
        EXPECT_EQ(env.driver->GetGameObject(i).GetPtr(), want[i]) << i;
        EXPECT_EQ(env.driver->GetGameObjectFlags(i), 0u) << i;
    }
    // Removing g1a lets g1b take index 1. The second removal finds nothing and changes nothing.
    env.driver->RemoveGameObject(env.Hdl(g1a));
    env.driver->RemoveGameObject(env.Hdl(g1a));                   // unknown now: ignored
    ASSERT_EQ(env.driver->GetNbGameObjects(), 4);
    EXPECT_EQ(env.driver->GetGameObject(1).GetPtr(), static_cast<BaseObject_Z*>(g1b));
}

TEST(ObjectsGame_Z, SingleMoversRunBeforeMultiObjectMovers)
{
    DriverEnv env;
    BaseObject_ZHdl h = env.cm().NewObject(Name_Z("StandInObjects"));
    StandInObjects_Z* group = dynamic_cast<StandInObjects_Z*>(h.GetPtr());
    group->count = 3;
    // Object 1's own collision removes it, so it logs only UpdateCollision, while objects 0 and 2
    // log the full update, restore sequence.
    group->removed = 1;                     // its own collision removes object 1
    group->SetAgent(BaseObject_ZHdl());
    StandInMove_Z* single = env.Mover(ActivableGroup_Z(3));
    // Although stopped, the single mover still computes and updates, as its log checks.
    single->EnableFlag(MOVE_STOPPED);
    for (StandInMove_Z* m : {single}) {
        m->hasSphere = true;
        m->sphere = Sphere_Z(kSeen, 1.0f);
    }
    env.driver->AddGameObject(ObjectMove_ZHdl(h), GAMEOBJ_KEEP);
    env.driver->AddGameObject(env.Hdl(single), 0);
    // The driver adds GAMEOBJ_OBJECTS to the KEEP flag given for the multi-object mover.
    EXPECT_EQ(env.driver->GetGameObjectFlags(0), u32(GAMEOBJ_KEEP | GAMEOBJ_OBJECTS));
    group->Activate();
    env.driver->Update(0.5f);
    // The single mover computes with a step of 0 but updates with the frame's.
    EXPECT_EQ(single->log, (std::vector<std::string>{"ComputeNewPos 0 0.000000", "Update 0 0.500000"}));
    EXPECT_EQ(group->log, (std::vector<std::string>{"UpdateCollision 0", "Update 0", "RestoreCollision 0",
                                                    "UpdateCollision 1", "UpdateCollision 2", "Update 2",
                                                    "RestoreCollision 2"}));
    ObjectsMove_ZHdl found;
    EXPECT_FALSE(env.driver->FindGameObjectByName(Name_Z("Nothing"), &found));
}

TEST(ObjectsGame_Z, DeactivatingTheDriverSparesKeptMovers)
{
    DriverEnv env;
    StandInMove_Z* player = env.Mover();
    StandInMove_Z* kept = env.Mover();
    env.driver->AddGameObject(env.Hdl(player), GAMEOBJ_PLAYER);
    env.driver->AddGameObject(env.Hdl(kept), GAMEOBJ_KEEP);
    env.driver->Activate();
    player->Activate();
    kept->Activate();
    env.driver->Update(1.0f / 60.0f);       // unseen: neither is touched by visibility
    EXPECT_TRUE(player->IsActive());
    EXPECT_TRUE(kept->IsActive());
    // Deactivating the driver stops the player mover but spares the one added with GAMEOBJ_KEEP.
    env.driver->Deactivate();
    EXPECT_FALSE(player->IsActive());
    EXPECT_TRUE(kept->IsActive());
}

TEST(ObjectsGame_Z, SkeletonPairsAreTestedNewestFirst)
{
    DriverEnv env;
    // Object spheres of radius 1 at x 0, 0.5 and 1 all overlap, so the pairs (1,0), (2,1) and
    // (2,0) each send 31 to the newer player and then to the older one.
    DriverEnv::Character c[3] = {env.MakeCharacter("P0", {0.0f, 0.0f, 0.0f}), env.MakeCharacter("P1", {0.5f, 0.0f, 0.0f}),
                                 env.MakeCharacter("P2", {1.0f, 0.0f, 0.0f})};
    for (auto& ch : c) env.AddSphere(ch, 0, "BODY", {0.0f, 0.0f, 0.0f}, 2.0f, false);
    ReceiptLog().clear();
    env.driver->UpdateSkelCollision(nullptr);
    EXPECT_EQ(ReceiptLog(), (std::vector<std::string>{"P1:31", "P0:31", "P2:31", "P1:31", "P2:31", "P0:31"}));

    // A hidden node, an inactive player or a node without agent takes no part.
    c[1].node->EnableFlag(NODE_NOT_DRAWN, 0);
    c[2].player->Deactivate();
    ReceiptLog().clear();
    env.driver->UpdateSkelCollision(nullptr);
    EXPECT_TRUE(ReceiptLog().empty());
}

TEST(ObjectsGame_Z, AMessageThatMovesANodeCountsForTheLaterPairs)
{
    // The node spheres are worked out once per pass, again after any message: P1 leaves when
    // it is told of its contact with P0, and P2 then meets P0 only.
    DriverEnv env;
    DriverEnv::Character c[3] = {env.MakeCharacter("P0", {0.0f, 0.0f, 0.0f}), env.MakeCharacter("P1", {0.5f, 0.0f, 0.0f}),
                                 env.MakeCharacter("P2", {1.0f, 0.0f, 0.0f})};
    for (auto& ch : c) env.AddSphere(ch, 0, "BODY", {0.0f, 0.0f, 0.0f}, 2.0f, false);
    Node_Z* moved = c[1].node;
    // P1 moves to x=100 as soon as it is told of P0. Its pair with P2 no longer overlaps when
    // tested, but P0 still gets its own message for the first pair.
    c[1].agent->onReceive = [moved] {
        moved->SetTranslation(Vec3f(100.0f, 0.0f, 0.0f));
        moved->InitNode();
    };
    ReceiptLog().clear();
    env.driver->UpdateSkelCollision(nullptr);
    EXPECT_EQ(ReceiptLog(), (std::vector<std::string>{"P1:31", "P0:31", "P2:31", "P0:31"}));
    c[1].agent->onReceive = nullptr;
}

TEST(ObjectsGame_Z, ARowOfSkeletonsMeetsItsNeighboursInPairOrder)
{
    // Object spheres of radius 1 along x: centres closer than 2 overlap. Every pair of a
    // newer player with an older one, newest first, whose spheres overlap sends its two
    // messages; the others none, however many players there are. A node without object
    // takes no part.
    struct Case {
        std::vector<float> xs;
        int noObject;       // index of the node left without object, -1: none
    };
    const Case cases[] = {
        {{0.0f, 1.5f, 3.0f, 4.5f, 6.0f, 7.5f, 9.0f, 10.5f}, -1},
        {{0.0f, 10.0f, 1.0f, 11.0f, 2.5f, 30.0f, 10.5f, 0.5f}, -1},
        {{0.0f, 1.0f, 1.5f, 2.0f, 20.0f}, 1},
        {{5.0f, 5.0f, 5.0f}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xs.size());
        DriverEnv env;
        std::vector<DriverEnv::Character> cs;
        for (size_t i = 0; i < c.xs.size(); ++i) {
            cs.push_back(env.MakeCharacter(("R" + std::to_string(i)).c_str(), {c.xs[i], 0.0f, 0.0f}));
            env.AddSphere(cs.back(), 0, "BODY", {0.0f, 0.0f, 0.0f}, 0.9f, false);
        }
        // An empty object handle leaves the node without an object.
        if (c.noObject >= 0) cs[c.noObject].node->SetObject(Object_ZHdl());
        std::vector<std::string> expected;
        for (int n = 0; n < int(c.xs.size()); ++n)
            for (int k = n - 1; k >= 0; --k) {
                const float d = c.xs[n] - c.xs[k];
                if (n == c.noObject || k == c.noObject || d * d >= 4.0f || d * d >= 1.8f * 1.8f) continue;
                expected.push_back("R" + std::to_string(n) + ":31");
                expected.push_back("R" + std::to_string(k) + ":31");
            }
        ReceiptLog().clear();
        env.driver->UpdateSkelCollision(nullptr);
        EXPECT_EQ(ReceiptLog(), expected);
        // The same again on the next pass.
        ReceiptLog().clear();
        env.driver->UpdateSkelCollision(nullptr);
        EXPECT_EQ(ReceiptLog(), expected);
    }
}

TEST(ObjectsGame_Z, NodeSpheresThatOnlyTouchAreNotTestedFurther)
{
    DriverEnv env;
    // Object spheres of radius 1: centres 2 apart only touch.
    DriverEnv::Character a = env.MakeCharacter("A", {0.0f, 0.0f, 0.0f});
    DriverEnv::Character b = env.MakeCharacter("B", {2.0f, 0.0f, 0.0f});
    // The bone spheres of radius 3 overlap, but at distance 2 the object spheres only touch (d²
    // equals 4), so no message is sent.
    env.AddSphere(a, 0, "BODY", {0.0f, 0.0f, 0.0f}, 3.0f, true);
    env.AddSphere(b, 0, "BODY", {0.0f, 0.0f, 0.0f}, 3.0f, true);
    ReceiptLog().clear();
    env.driver->UpdateSkelCollision(nullptr);
    EXPECT_TRUE(ReceiptLog().empty());
    // At 1.99 the object spheres overlap, and B, the newer player, is told first.
    b.node->SetTranslation(Vec3f(1.99f, 0.0f, 0.0f));
    b.node->InitNode();
    env.driver->UpdateSkelCollision(nullptr);
    EXPECT_EQ(ReceiptLog(), (std::vector<std::string>{"B:31", "A:31"}));
}

TEST(ObjectsGame_Z, ActionContactsChainTheSendersActiveSpheres)
{
    DriverEnv env;
    DriverEnv::Character a = env.MakeCharacter("A", {0.0f, 0.0f, 0.0f});
    DriverEnv::Character b = env.MakeCharacter("B", {0.5f, 0.0f, 0.0f});
    // B (the newer player, "own" in the pair) has one active sphere touching A's two.
    env.AddSphere(b, 1, "HAND", {0.0f, 0.0f, 0.0f}, 1.0f, true);
    env.AddSphere(a, 1, "A1", {0.0f, 0.0f, 0.0f}, 0.5f, false);
    env.AddSphere(a, 1, "A2", {0.0f, 0.3f, 0.0f}, 0.5f, false);
    env.AddSphere(a, 1, "FAR", {0.0f, 9.0f, 0.0f}, 0.5f, true);
    b.agent->SetCollisionMessageAction(70);
    a.agent->SetCollisionMessageAction(71);
    ReceiptLog().clear();
    env.driver->UpdateSkelCollision(nullptr);
    // A receives B's action id 70. The message parameter is the index of the first record, which
    // links to the second through m_Next, ending with 0.
    EXPECT_EQ(ReceiptLog(), std::vector<std::string>{"A:70"});  // A's touching spheres are inactive
    AnimationManager_Z& am = *gData.m_pAnimationManager;
    am.SwapMsgArray();
    ASSERT_EQ(am.GetNbSkelMessage(), 2);
    const SkelMessage_Z first = am.GetSkelMessage(long(a.agent->params.back()));
    EXPECT_EQ(first.m_OwnSphereName.m_ID, Name_Z("HAND").m_ID);
    EXPECT_EQ(first.m_OtherSphereName.m_ID, Name_Z("A1").m_ID);
    EXPECT_EQ(first.m_pAgent, static_cast<ABC_Agent*>(b.agent));
    EXPECT_EQ(first.m_OwnActive, 1);
    EXPECT_EQ(first.m_OtherActive, 0);
    ASSERT_NE(first.m_Next, 0);
    const SkelMessage_Z second = am.GetSkelMessage(first.m_Next);
    EXPECT_EQ(second.m_OtherSphereName.m_ID, Name_Z("A2").m_ID);
    EXPECT_EQ(second.m_Next, 0);

    // Neither sphere active: no record, no message.
    env.keep.front()->DisableFlag(NODE_COLLIDABLE, 0);
    ReceiptLog().clear();
    env.driver->UpdateSkelCollision(nullptr);
    EXPECT_TRUE(ReceiptLog().empty());
}

TEST(ObjectsGame_Z, TheThirtyThirdContactIsIgnored)
{
    DriverEnv env;
    DriverEnv::Character a = env.MakeCharacter("A", {0.0f, 0.0f, 0.0f});
    DriverEnv::Character b = env.MakeCharacter("B", {0.0f, 0.0f, 0.0f});
    for (int i = 0; i < 6; ++i) {
        env.AddSphere(a, 0, ("A" + std::to_string(i)).c_str(), {0.0f, 0.0f, 0.0f}, 1.0f, false);
        env.AddSphere(b, 0, ("B" + std::to_string(i)).c_str(), {0.0f, 0.0f, 0.0f}, 1.0f, false);
    }
    // Pairs are enumerated own sphere first, so the 32nd contact, index 31 = 5×6 + 1, is own 5
    // with other 1. The remaining 4 of the 36 overlaps are dropped.
    SkelContact_Z contacts[ObjectsGame_Z::MAX_CONTACTS];
    Mat4x4 id;
    id.SetIdentity();
    SphereColArray_Z& la = a.skel->GetSphereList(0);
    SphereColArray_Z& lb = b.skel->GetSphereList(0);
    EXPECT_EQ(ObjectsGame_Z::GetCollisionSkelMsg(la.GetArrayPtr(), 6, lb.GetArrayPtr(), 6, id, contacts), 32);
    EXPECT_EQ(contacts[31].m_OwnIndex, 5);
    EXPECT_EQ(contacts[31].m_OtherIndex, 1);
    // Hidden bones take no part.
    for (int i = 0; i < 6; ++i) la[i].m_Bone->EnableFlag(NODE_BONE_HIDDEN, 0);
    EXPECT_EQ(ObjectsGame_Z::GetCollisionSkelMsg(la.GetArrayPtr(), 6, lb.GetArrayPtr(), 6, id, contacts), 0);
}

TEST(ObjectsGame_Z, AFullContactPoolDropsTheRestWithAMessage)
{
    DriverEnv env;
    std::vector<DriverEnv::Character> cs;
    for (int k = 0; k < 5; ++k) {
        cs.push_back(env.MakeCharacter(("C" + std::to_string(k)).c_str(), {0.0f, 0.0f, 0.0f}));
        for (int i = 0; i < 6; ++i) env.AddSphere(cs.back(), 0, "S", {0.0f, 0.0f, 0.0f}, 1.0f, false);
    }
    // The overflow is reported once per pass, however many records are dropped, and the pool ends
    // exactly full.
    env.driver->UpdateSkelCollision(nullptr);      // 10 pairs of 64 records: more than 256
    EXPECT_EQ(env.TimesSaid("more than 256 skeleton contacts"), 1);
    AnimationManager_Z& am = *gData.m_pAnimationManager;
    am.SwapMsgArray();
    EXPECT_EQ(am.GetNbSkelMessage(), AnimationManager_Z::NB_POOL_MESSAGES);
    // A contact whose record was dropped is not announced: every message 31 names one of
    // the receiver's own records.
    s32 announced = 0;
    for (const DriverEnv::Character& c : cs) {
        SCOPED_TRACE(c.agent->tag);
        // Each parameter must be a record index below twice the pool size, and the record must
        // name the receiving agent.
        for (float p : c.agent->params) {
            ++announced;
            ASSERT_GE(p, 0.0f);
            ASSERT_LT(p, float(2 * AnimationManager_Z::NB_POOL_MESSAGES));
            const SkelMessage_Z& r = am.GetSkelMessage(long(p));
            EXPECT_EQ(r.m_pAgent, static_cast<ABC_Agent*>(c.agent));
        }
    }
    EXPECT_GT(announced, 0);
    EXPECT_LT(announced, 20);       // 10 pairs, two agents each: the last ones found no room
    // Pairs run by newer player in increasing order, so C4's pairs come last and find the pool
    // already full.
    EXPECT_TRUE(cs[4].agent->params.empty());   // the newest player's pairs come last
}
