/*
 * Tests the animated agent and the skin agent. Each test loads an animation class for the owner
 * "DogSkin" into the animation manager, builds a skinned node on a two-bone skeleton and attaches
 * a newly created agent to it. The tests then drive the agent through its public calls. They check
 * what channel 0 of its player plays, what its sequence manager queues and which flags it holds.
 * Node flag 0x800 and the agent flags cleared before UseNode decide whether a player and a
 * sequence manager exist, so the helpers take them as arguments. The skin tests send touch
 * messages and advance the runtime clock to follow the reaction timer.
 */
#include "Support/PlayTestEnv.h"
#include "Support/GameTestEnv.h"
#include "Agents/AnimatedAgent_Z.h"
#include "Agents/SkinAgent_Z.h"
#include "ABC_Message_Engine.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/SequenceAnim_Z.h"
#include "Anim/SequenceManager_Z.h"
#include <gtest/gtest.h>

namespace {

// The animation class of an owner: keys to animation names, and speeds.
void LoadClass(AnimationManager_Z& am, const char* owner, std::vector<std::pair<s32, const char*>> anims,
               std::vector<std::pair<s32, float>> speeds)
{
    // The payload is two counted lists. The animation count comes first, followed by a key and
    // linked name per entry. The speed count follows, with a key and speed per entry; Load reads
    // them in this order.
    PayloadWriter w;
    w.U32(uint32_t(anims.size()));
    for (auto& [key, name] : anims) {
        w.S32(key);
        w.Link(name);
    }
    w.U32(uint32_t(speeds.size()));
    for (auto& [key, speed] : speeds) {
        w.S32(key);
        w.F32(speed);
    }
    // cursor points into bytes, so bytes must stay alive through Load; bounds covers the same
    // range while loading.
    std::vector<uint8_t> bytes = w.Data();
    void* cursor = bytes.data();
    LoadBounds_Z bounds(bytes.data(), bytes.size());
    // Load advances cursor through the payload, and UpdateLinks then resolves the linked names;
    // every test calls env.LoadAnim for those names first.
    am.Load(Name_Z(owner), Name_Z(owner), &cursor);
    am.UpdateLinks(Name_Z(owner), Name_Z(owner));
}

// The duration matters to the skin tests, which time the reaction against it (React lasts 2.0).
AnimationRecord Clip(float duration)
{
    AnimationRecord a;
    a.duration = duration;
    a.nodes = {Slide("TETE", 60, 1.0f)};
    return a;
}

// agent is the downcast view of handle, so both refer to one agent.
struct Dog {
    Node_ZHdl node;
    AnimatedAgent_Z* agent = nullptr;
    ABC_AgentHdl handle;
};

// A skinned node "DogSkin" (flag 0x800 when animated) and an animated agent on it.
Dog MakeDog(PlayTestEnv& env, bool animated, u32 clearFlags = 0, const char* cls = "AnimatedAgent_Z")
{
    Dog d;
    Skel_ZHdl skel = env.Skeleton("Dog", {{"SOL", "", {0, 0, 0}}, {"TETE", "SOL", {0, 0, 0}}});
    TestObject_ZHdl skin = env.New<TestObject_ZHdl>("TestObject", "DogSkin");
    skin->Set(OBJECT_SKIN, 0, Sphere_Z(Vec3f(0, 0, 0), 1.0f));
    d.node = env.New<Node_ZHdl>("Node", "DogNode");
    d.node->SetObject(skin);
    d.node->SetObjectDatas(skel);
    // Only animated dogs get 0x800; without it the agent has no player, no sequence manager and
    // class id -1.
    if (animated) d.node->EnableFlag(0x800, 0);
    d.node->InitNode();
    d.handle = env.runtime->NewAgent(cls);
    // cls must name an AnimatedAgent_Z subclass for the cast to give a non-null agent.
    d.agent = dynamic_cast<AnimatedAgent_Z*>((ABC_Agent*)d.handle);
    // Flags are cleared before UseNode so that UseNode sees them; clearing AGENT_FLAG_SEQUENCE
    // yields a player without a sequence manager.
    d.agent->ClearFlags(clearFlags);
    d.agent->UseNode(d.node);
    return d;
}

// Sets the parameter of its last message as a behaviour's Message(id) would.
class ReadAgent_Z : public AnimatedMsgAgent_Z {
    AGENT_CLASS_Z(ReadAgent_Z, AnimatedMsgAgent_Z)
public:
    static void InitClass() { AnimatedMsgAgent_Z::InitClass(); DeclareClass<ReadAgent_Z>({}); }
    // GetMessage reads the record whose index is this parameter, truncated toward zero.
    void SetLast(float p) { m_fLastMsgParam = p; }
};

} // namespace

TEST(AnimatedAgent_Z, UseNodeMakesPlayerAndSequenceAndStartsAnimationZero)
{
    PlayTestEnv env;
    Animation_ZHdl idle = env.LoadAnim("Idle", Clip(1.0f));
    Animation_ZHdl walk2 = env.LoadAnim("Walk2", Clip(1.0f));
    Animation_ZHdl six = env.LoadAnim("Six", Clip(1.0f));
    // Key 5 + 65536 is symbol 5 of set 2, since 65536 x (2 - 1) = 65536. Its class speed is 0, and
    // key 6 has speed 2.5.
    LoadClass(env.Anim(), "DogSkin", {{0, "Idle"}, {5 + 65536, "Walk2"}, {6, "Six"}}, {{5 + 65536, 0.0f}, {6, 2.5f}});
    Dog d = MakeDog(env, true);
    AnimatedAgent_Z& a = *d.agent;
    EXPECT_EQ(a.GetFlags() & 0x4280, 0x4280u);
    ASSERT_TRUE(a.GetPlayAnim().IsValid());
    EXPECT_NE(dynamic_cast<SequenceAnim_Z*>((SequenceManager_Z*)a.GetSequenceManager()), nullptr);
    EXPECT_GE(a.GetAnimClassId(), 0);
    EXPECT_EQ(a.GetPlayAnim()->GetChannel(0).m_Anim.GetPtr(), idle.GetPtr());
    EXPECT_EQ(a.GetPlayAnim()->GetNode().GetPtr(), d.node.GetPtr());

    // Keys: symbol + 65536 x (set - 1); a class speed of 0 plays at 1.
    EXPECT_FALSE(a.GetAnimation(5).IsValid());
    // In set 1, symbol 5 has no key. After SetAnimSet(2), GetAnimation(5) looks up 5 + 65536,
    // finds Walk2 and applies class speed 0 as speed 1.
    a.SetAnimSet(2);
    Animation_ZHdl got = a.GetAnimation(5);
    EXPECT_EQ(got.GetPtr(), walk2.GetPtr());
    EXPECT_FLOAT_EQ(walk2->GetSpeed(), 1.0f);
    a.SetAnimSet(1);
    // Fetching the animation applies its class speed, so Six now plays at 2.5.
    a.GetAnimation(6);
    EXPECT_FLOAT_EQ(six->GetSpeed(), 2.5f);

    // A missing symbol plays nothing; queued ones follow.
    a.SetAnim(42, 0);
    // Symbol 42 has no key, so channel 0 keeps Idle.
    EXPECT_EQ(a.GetPlayAnim()->GetChannel(0).m_Anim.GetPtr(), idle.GetPtr());
    a.SetAnimAndMsg(6, 31, 0);
    a.AddAnim(0, 0);
    // SetAnimAndMsg and AddAnim each queue one entry, giving two.
    EXPECT_EQ(a.GetSequenceManager()->GetCount(), 2);
    a.DoNotSmoothNextAnim();
    EXPECT_EQ(a.GetSequenceManager()->GetSmoothNext(), 0);

    // Reset: collision action cleared, the queue emptied, animation 0 again.
    a.SetCollisionMessageAction(12);
    int action = 0;
    EXPECT_TRUE(a.GetCollisionMessageAction(action));
    EXPECT_EQ(action, 12);
    // Reset leaves one queued entry and channel 0 playing Idle, as after UseNode.
    a.Reset();
    EXPECT_FALSE(a.GetCollisionMessageAction(action));
    EXPECT_EQ(a.GetSequenceManager()->GetCount(), 1);
    EXPECT_EQ(a.GetPlayAnim()->GetChannel(0).m_Anim.GetPtr(), idle.GetPtr());
}

TEST(AnimatedAgent_Z, SuspendAndRestoreFollowTheirFlags)
{
    PlayTestEnv env;
    env.LoadAnim("Idle", Clip(1.0f));
    LoadClass(env.Anim(), "DogSkin", {{0, "Idle"}}, {});
    Dog d = MakeDog(env, true);
    // The player is kept so its activity can be read after each call.
    PlayAnim_Z* p = d.agent->GetPlayAnim();
    d.agent->Restore();
    EXPECT_TRUE(p->IsActive());
    // With AGENT_FLAG_RUN_IN_PAUSE, Suspend leaves the player active; without it the player stops;
    // with AGENT_FLAG_HELD, Restore does not restart it.
    d.agent->SetFlags(AGENT_FLAG_RUN_IN_PAUSE);
    d.agent->Suspend();
    EXPECT_TRUE(p->IsActive());
    d.agent->ClearFlags(AGENT_FLAG_RUN_IN_PAUSE);
    d.agent->Suspend();
    EXPECT_FALSE(p->IsActive());
    d.agent->SetFlags(AGENT_FLAG_HELD);
    d.agent->Restore();
    EXPECT_FALSE(p->IsActive());
}

TEST(AnimatedAgent_Z, WithoutTheNodeFlagOrASequenceTheCallsDegrade)
{
    PlayTestEnv env;
    Animation_ZHdl idle = env.LoadAnim("Idle", Clip(1.0f));
    Animation_ZHdl six = env.LoadAnim("Six", Clip(1.0f));
    LoadClass(env.Anim(), "DogSkin", {{0, "Idle"}, {6, "Six"}}, {});
    // No flag 0x800: no player, no sequence, no class; the calls do nothing.
    Dog plain = MakeDog(env, false);
    EXPECT_FALSE(plain.agent->GetPlayAnim().IsValid());
    EXPECT_FALSE(plain.agent->GetSequenceManager().IsValid());
    EXPECT_EQ(plain.agent->GetAnimClassId(), -1);
    EXPECT_FALSE(plain.agent->GetAnimation(0).IsValid());
    plain.agent->SetAnim(0, 0);
    plain.agent->AddAnimAndMsg(0, 3, 0);
    plain.agent->Reset();

    // Flag 0x200 cleared (as the skin agents do): the player plays on channel 0, smoothed.
    Dog skin = MakeDog(env, true, AGENT_FLAG_SEQUENCE);
    ASSERT_TRUE(skin.agent->GetPlayAnim().IsValid());
    EXPECT_FALSE(skin.agent->GetSequenceManager().IsValid());
    // Without a sequence manager, SetAnim sets channel 0 directly and marks it CHANNEL_TRANSITION.
    skin.agent->SetAnim(6, 2);
    PlayAnim_Z* p = skin.agent->GetPlayAnim();
    EXPECT_EQ(p->GetChannel(0).m_Anim.GetPtr(), six.GetPtr());
    EXPECT_NE(p->GetChannel(0).m_Flags & PlayAnim_Z::CHANNEL_TRANSITION, 0);
    skin.agent->AddAnim(0, 0);     // nothing without a sequence manager
    skin.agent->DoNotSmoothNextAnim();
}

TEST(AnimatedAgent_Z, MessageRecordsAreReadThroughTheLastParameter)
{
    PlayTestEnv env;
    AnimationManager_Z& am = env.Anim();
    am.SwapMsgArray();     // buffer 1 is written
    s32 first = -1, second = -1;
    am.NewRegMessage(first)->m_Id = 77;
    am.NewRegMessage(second)->m_Id = 78;
    EXPECT_EQ(second, 257);
    am.SwapMsgArray();     // the next cycle reads buffer 1
    env.RegisterAgent<ReadAgent_Z>("ReadAgent_Z", "AnimatedMsgAgent_Z");
    ABC_AgentHdl h = env.runtime->NewAgent("ReadAgent_Z");
    ReadAgent_Z* a = dynamic_cast<ReadAgent_Z*>((ABC_Agent*)h);
    ASSERT_NE(a, nullptr);
    // 257.75 truncates to 257, the index of the second record, so GetMessage returns id 78;
    // GetNbMessage counts both records of the read buffer.
    a->SetLast(float(second) + 0.75f);     // truncated toward zero
    EXPECT_EQ(a->GetNbMessage(), 2);
    EXPECT_EQ(a->GetMessage().m_Id, 78u);
}

TEST(Game_Z, ASkinnedLevelOfDetailGetsAnAnimatedAgentWhenItsClassIsKnown)
{
    GameTestEnv env;
    // The game looks up classes through gData's animation manager; it is deleted and reset at the
    // end so later tests start without it.
    gData.m_pAnimationManager = new AnimationManager_Z;
    World_ZHdl w = env.NewWorld("W");
    auto lodOf = [&](const char* name) {
        KindLod_ZHdl lod = env.New<KindLod_ZHdl>("KindLod", name);
        lod->AddLevel(env.Obj(OBJECT_SKIN, (std::string(name) + "Skin").c_str()));
        return Lod_ZHdl(lod);
    };
    Node_ZHdl known = env.AddNode(w, "Known", lodOf("Dog"));
    Node_ZHdl unknown = env.AddNode(w, "Unknown", lodOf("Cat"));
    Node_ZHdl player = env.AddNode(w, "Flagged", lodOf("Cow"));
    player->EnableFlag(NODE_LOD_AGENT, 0);
    long id = -1;
    // Only Dog and Cow get class ids. Cat's node therefore gets no agent, and Cow's node gets a
    // LodAgent_Z because of NODE_LOD_AGENT.
    gData.m_pAnimationManager->GetClassID(Name_Z("Dog"), Name_Z("Dog"), id, 1);
    gData.m_pAnimationManager->GetClassID(Name_Z("Cow"), Name_Z("Cow"), id, 1);
    // Starting the game is what gives the nodes their agents.
    env.Run("SetMonoGame W 1");
    auto classOf = [](Node_Z* n) -> std::string {
        BaseObject_Z* a = n->GetAgent().GetPtr();
        return a ? typeid(*a).name() : "none";
    };
    EXPECT_EQ(classOf(known), typeid(AnimatedAgent_Z).name());
    EXPECT_EQ(classOf(unknown), "none");
    EXPECT_EQ(classOf(player), typeid(LodAgent_Z).name());
    delete gData.m_pAnimationManager;
    gData.m_pAnimationManager = nullptr;
}

namespace {

// A skin agent that counts the reaction ends it receives.
class SkinRec_Z : public SkinAgent_Z {
    AGENT_CLASS_Z(SkinRec_Z, SkinAgent_Z)
public:
    static void InitClass() { SkinAgent_Z::InitClass(); DeclareClass<SkinRec_Z>({}); }
    using SkinAgent_Z::Receive;
    void Receive(ABC_Message* m) override        // every receipt ends here
    {
        // Counting happens before forwarding, so every touch end is counted, whatever the base
        // class does with it.
        if (m && m->m_nId == MSG_SKIN_TOUCH_END) ++ends;
        SkinAgent_Z::Receive(m);
    }
    int ends = 0;
};

struct SkinCase {
    PlayTestEnv env;
    Animation_ZHdl idle, react;
    Dog d;
    SkinRec_Z* skin = nullptr;
    // Without a reaction, no key 5 is loaded, so a touch finds nothing to play.
    SkinCase(bool withReaction = true)
    {
        env.RegisterAgent<SkinRec_Z>("SkinRec_Z", "SkinAgent_Z");
        idle = env.LoadAnim("Idle", Clip(1.0f));
        react = env.LoadAnim("React", Clip(2.0f));
        if (withReaction) LoadClass(env.Anim(), "DogSkin", {{0, "Idle"}, {5, "React"}}, {});
        else LoadClass(env.Anim(), "DogSkin", {{0, "Idle"}}, {});
        d = MakeDog(env, true, 0, "SkinRec_Z");
        skin = dynamic_cast<SkinRec_Z*>(d.agent);
        // One zero-time cycle runs before any message is sent.
        env.runtime->Cycle(0.0f);
    }
    void Send(std::initializer_list<int> ids)
    {
        // All ids are sent before one zero-time cycle, so they are handled in the same execution.
        for (int id : ids) env.runtime->Send(id, skin, MSG_NO_PARAM);
        env.runtime->Cycle(0.0f);
    }
    BaseObject_Z* Playing() { return skin->GetPlayAnim()->GetChannel(0).m_Anim.GetPtr(); }
};

} // namespace

TEST(SkinAgent_Z, ATouchPlaysTheReactionAndTheRestOneLengthLater)
{
    SkinCase c;
    ASSERT_NE(c.skin, nullptr);
    EXPECT_TRUE(c.skin->HasFlags(AGENT_FLAG_SKIN));
    EXPECT_FALSE(c.skin->HasFlags(AGENT_FLAG_SEQUENCE));
    EXPECT_FALSE(c.skin->GetSequenceManager().IsValid());
    // React lasts 2.0. The first touch is followed by 1.0 s, then a second touch restarts the
    // timer. After 1.5 s more it still reacts, and after 0.6 s more (2.1 s since the second touch)
    // one end has arrived and Idle plays.
    c.Send({MSG_SKIN_TOUCH});
    EXPECT_EQ(c.Playing(), c.react.GetPtr());
    c.env.runtime->Cycle(1.0f);
    c.Send({MSG_SKIN_TOUCH});               // touched again: the timer starts over
    c.env.runtime->Cycle(1.5f);
    EXPECT_EQ(c.skin->ends, 0);
    EXPECT_EQ(c.Playing(), c.react.GetPtr());
    c.env.runtime->Cycle(0.6f);             // one length after the second touch
    EXPECT_EQ(c.skin->ends, 1);
    EXPECT_EQ(c.Playing(), c.idle.GetPtr());
    c.env.runtime->Cycle(5.0f);
    EXPECT_EQ(c.skin->ends, 1);
}

TEST(SkinAgent_Z, ATouchWithTheEndInOneExecutionRestartsTheReaction)
{
    SkinCase c;
    c.Send({MSG_SKIN_TOUCH});
    // The end and the new touch share one execution: the end counts once and the touch restarts
    // React. Its own end comes 2.1 s later, making two.
    c.Send({MSG_SKIN_TOUCH_END, MSG_SKIN_TOUCH});
    EXPECT_EQ(c.Playing(), c.react.GetPtr());
    c.env.runtime->Cycle(2.1f);
    EXPECT_EQ(c.skin->ends, 2);
    EXPECT_EQ(c.Playing(), c.idle.GetPtr());
}

TEST(SkinAgent_Z, WithoutAReactionATouchTimesNothing)
{
    SkinCase c(false);
    // With no reaction, Idle keeps playing and no end arrives even after 10 s.
    c.Send({MSG_SKIN_TOUCH});
    EXPECT_EQ(c.Playing(), c.idle.GetPtr());
    c.env.runtime->Cycle(10.0f);
    EXPECT_EQ(c.skin->ends, 0);
}
