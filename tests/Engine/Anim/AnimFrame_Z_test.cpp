/*
 * Tests AnimFrame_Z, the keyed animation of one scene node. The tests cover reading its record,
 * advancing it through the UpdateMessage pass and then the Update pass, looping and delayed
 * starts. They also cover start, stop and pause orders sent to other frames, notes delivered into
 * the animation manager's message pool, light colour and node position tracks, reset, and the
 * world's lookup of the animation on a node. FrameScene owns the test environment and a node
 * "Lamp", which records name by default. Frame loads a record and links it, and NoteTimes reads
 * back the notes in the pool's current write buffer.
 */
#include "Anim/AnimFrame_Z.h"
#include "Anim/RegMessage_Z.h"
#include "AnimWriters.h"
#include "SceneWriters.h"
#include "Render/Light_Z.h"
#include "Render/World_Z.h"
#include "Support/AnimTestEnv.h"
#include <gtest/gtest.h>

// This suite's own names, apart from the suites compiled with it in one unit.
namespace AnimFrameZSuite {

namespace {

using F = AnimFrame_Z;

struct FrameScene {
    AnimTestEnv env;
    Node_ZHdl node;
    FrameScene()
    {
        MathInitTables();
        node = env.NodeAt("Lamp", Vec3f(0.0f, 0.0f, 0.0f));
    }
    // An animation of "Lamp" read from the data kit's record and linked.
    AnimFrame_ZHdl Frame(const char* name, AnimFrameRecord rec, LoadResult* result = nullptr)
    {
        // An empty node name falls back to the scene's own node.
        if (rec.node.empty()) rec.node = "Lamp";
        AnimFrame_ZHdl f = env.New<AnimFrame_ZHdl>("AnimFrame", name);
        PayloadWriter w;
        WriteAnimFrame(w, name, rec);
        // EndLoad runs whatever the load reported, so a failed load still returns a linked handle.
        LoadResult r = LoadBytes(*(AnimFrame_Z*)f, w);
        if (result) *result = r;
        f->EndLoad();
        return f;
    }
    // The notes delivered to the pool since the start: their key times in seconds.
    std::vector<int> NoteTimes()
    {
        std::vector<int> out;
        // The write buffer index times 256 is the first handle of that buffer; buffer 1 starts at
        // 0x100. Each entry is the note's m_Param, which these tests set to the key time in
        // sixtieths.
        const s32 base = env.Anim().GetRegWriteBuffer() * 256;
        for (s32 i = 0; i < env.Anim().GetNbRegMessage(base); ++i)
            out.push_back(int(env.Anim().GetRegMessage(base + i).m_Param));
        return out;
    }
};

// Only the duration is set; every other field keeps the record's default.
AnimFrameRecord Loop(float duration)
{
    AnimFrameRecord r;
    r.duration = duration;
    return r;
}

// One key holding a single message; time is in sixtieths of a second, so 60 is 1.0 s.
MessageKeyRecord Note(int16_t time, uint32_t id, uint32_t param)
{
    MessageKeyRecord k;
    k.time = time;
    MessageRecord m;
    m.id = id;
    m.param = param;
    k.messages.push_back(m);
    return k;
}

// Runs the world's two passes over frames in list order.
void Frame(const std::vector<AnimFrame_Z*>& list, float dt)
{
    // Every frame's message pass runs before any frame's update pass, so an order fired by one
    // frame lands on a target before that target's update in the same cycle.
    for (AnimFrame_Z* f : list) f->UpdateMessage(dt);
    for (AnimFrame_Z* f : list) f->Update();
}

} // namespace

// Every part of the record is set. Each field must read back unchanged, and lr.read must equal the
// bytes written, so the reader stops exactly at the record's end.
TEST(AnimFrame_Z, RecordRoundTrips)
{
    FrameScene s;
    Node_ZHdl rail = s.env.NodeAt("Rail", Vec3f(0.0f, 0.0f, 0.0f));
    AnimFrameRecord r = Loop(2.0f);
    r.position.keys = {PackCompVec3(0, {1.0f, 2.0f, 3.0f}, {}, {})};
    r.color.keys = {{0, {1.0f, 0.5f, 0.25f}}};
    r.follow = {{"Rail", 0.0f, 1.0f, 0.0f, 1, 0.25f}};
    // Two start/stop keys, at 60 and 90 sixtieths; the second has no orders, yet both keys are
    // kept.
    r.startStop = {{60, {{"Other", 1}, {"Lamp2", 2}}}, {90, {}}};
    r.flags = F::START_AT_RESET | F::PLAY_ONCE;
    r.time = 0.5f;
    r.delay = 0.25f;
    r.previous = 0.125f;
    LoadResult lr;
    AnimFrame_ZHdl f = s.Frame("A", r, &lr);
    PayloadWriter w;
    WriteAnimFrame(w, "A", r);
    EXPECT_FALSE(lr.failed);
    EXPECT_EQ(lr.read, w.Data().size());
    EXPECT_EQ((Node_Z*)f->GetNode(), (Node_Z*)s.node);
    EXPECT_FLOAT_EQ(f->GetDuration(), 2.0f);
    EXPECT_EQ(f->GetFlags(), F::START_AT_RESET | F::PLAY_ONCE);
    EXPECT_FLOAT_EQ(f->GetTime(), 0.5f);
    EXPECT_FLOAT_EQ(f->GetDelay(), 0.25f);
    EXPECT_FLOAT_EQ(f->GetPreviousTime(), 0.125f);
    ASSERT_EQ(f->GetFollowTrack().GetNbKeys(), 1);
    EXPECT_EQ(f->GetFollowTrack().GetKey(0).m_Orient, 1);
    EXPECT_FLOAT_EQ(f->GetFollowTrack().GetKey(0).m_LookAhead, 0.25f);
    EXPECT_TRUE(f->GetFollowTrack().GetKey(0).m_Spline.IsValid());
    EXPECT_EQ(f->GetStartStopTrack().GetNbKeys(), 2);

    // Cut anywhere inside: refused, never read past the record.
    std::vector<uint8_t> cut = w.Data();
    // Dropping the last 6 bytes must make the load report failure.
    cut.resize(cut.size() - 6);
    AnimFrame_ZHdl g = s.env.New<AnimFrame_ZHdl>("AnimFrame", "Cut");
    EXPECT_TRUE(LoadBytes(*(AnimFrame_Z*)g, cut).failed);
}

TEST(AnimFrame_Z, LoopWrapsAndDeliversTheNotesOfBothEnds)
{
    FrameScene s;
    AnimFrameRecord r = Loop(2.0f);
    // Notes carry their key time (sixtieths) as parameter: 0.1 s, 1.0 s, 1.95 s.
    r.notes.keys = {Note(6, 99, 6), Note(60, 99, 60), Note(117, 99, 117)};
    AnimFrame_ZHdl f = s.Frame("A", r);
    // Starts at 1.9 s in a 2.0 s loop. A 0.3 s step carries the time to 2.2, which wraps to 0.2,
    // so the notes come from 1.9 to 2.0 and then from 0.0 to 0.2. That delivers the 1.95 s note
    // (117) before the 0.1 s note (6); the 1.0 s note lies in neither range.
    f->DoStart(0.0f, 1.9f, -1.0f);
    f->UpdateMessage(0.3f);
    f->Update();
    EXPECT_NEAR(f->GetTime(), 0.2f, 1e-5f);
    EXPECT_EQ(s.NoteTimes(), (std::vector<int>{117, 6}));
}

TEST(AnimFrame_Z, DelayedStartWaitsThenCatchesUp)
{
    FrameScene s;
    AnimFrame_ZHdl f = s.Frame("A", Loop(4.0f));
    // A delay of 1.5 s: after the first 1.0 s step, 0.5 s of delay remain. The second step uses
    // that up with 0.5 s to spare, and the spare becomes play time.
    f->DoStart(1.5f, 0.0f, -1.0f);
    EXPECT_EQ(f->GetFlags() & F::PLAYING, 0);
    Frame({f}, 1.0f);
    EXPECT_EQ(f->GetFlags() & F::PLAYING, 0);       // still waiting
    Frame({f}, 1.0f);
    EXPECT_NE(f->GetFlags() & F::PLAYING, 0);
    EXPECT_FLOAT_EQ(f->GetTime(), 0.5f);            // the excess past the delay
    EXPECT_FLOAT_EQ(f->GetDelay(), 0.0f);
}

TEST(AnimFrame_Z, StartKeyTargetsCatchUpByListOrder)
{
    // A start key at 1.0 s fired in the range 0.95 .. 1.05: the target caught up by 0.05; a
    // target later in the list then runs its own pass over the frame.
    struct Case { const char* name; bool targetFirst; float time; };
    // A starts at 0.95 s, and the 0.1 s step carries it to 1.05 s, across the start key at 1.0 s.
    // The target's resulting time depends only on whether its own passes run before or after A's
    // in the list.
    const Case cases[] = {{"target earlier in the list", true, 0.05f}, {"target later in the list", false, 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameScene s;
        AnimFrame_ZHdl target = s.Frame("Target", Loop(2.0f));
        AnimFrameRecord r = Loop(2.0f);
        // Order code 1 starts the named frame. In the stop and pause test below, 0 stops and 2
        // pauses.
        r.startStop = {{60, {{"Target", 1}}}};
        AnimFrame_ZHdl a = s.Frame("A", r);
        a->DoStart(0.0f, 0.95f, -1.0f);
        const std::vector<AnimFrame_Z*> list =
            c.targetFirst ? std::vector<AnimFrame_Z*>{target, a} : std::vector<AnimFrame_Z*>{a, target};
        Frame(list, 0.1f);
        EXPECT_NE(target->GetFlags() & F::PLAYING, 0);
        EXPECT_NEAR(target->GetTime(), c.time, 1e-5f);
    }
}

TEST(AnimFrame_Z, OrdersStopAndPause)
{
    FrameScene s;
    AnimFrame_ZHdl other = s.Frame("Other", Loop(2.0f));
    AnimFrame_ZHdl later = s.Frame("Later", Loop(2.0f));
    AnimFrameRecord r = Loop(2.0f);
    // At 0.5 s: pause Other, then stop itself; the start of Later after it is dropped.
    r.startStop = {{30, {{"Other", 2}, {"A", 0}, {"Later", 1}}}};
    AnimFrame_ZHdl a = s.Frame("A", r);
    other->DoStart(0.0f, 0.0f, -1.0f);
    a->DoStart(0.0f, 0.0f, -1.0f);
    // The 0.6 s step covers the key at 0.5 s.
    Frame({a, other, later}, 0.6f);
    EXPECT_EQ(a->GetFlags() & (F::PLAYING | F::ENDED), F::ENDED);
    EXPECT_EQ(later->GetFlags() & F::PLAYING, 0);
    EXPECT_EQ(other->GetFlags() & (F::PLAYING | F::PAUSED), F::PAUSED);
    // A paused animation resumes where it stopped.
    const float t = other->GetTime();
    // DoStart on a paused frame clears PAUSED and keeps its time, rather than starting over.
    other->DoStart(0.0f, 0.0f, -1.0f);
    EXPECT_EQ(other->GetFlags() & (F::PLAYING | F::PAUSED), F::PLAYING);
    EXPECT_FLOAT_EQ(other->GetTime(), t);
}

TEST(AnimFrame_Z, NoteTwentyNineSwitchesALight)
{
    FrameScene s;
    Light_ZHdl light = s.env.New<Light_ZHdl>("Light", "LampLight");
    light->SetSubTreeLight(1);
    s.node->SetObject(light);
    AnimFrameRecord r = Loop(2.0f);
    // Message id 29 sets the subtree-light flag of the node's light to the note's param. The note
    // at 0.5 s turns it off; the note at 1.5 s turns it on again, and the two steps of 0.6 s and
    // 1.0 s reach 1.6 s.
    r.notes.keys = {Note(30, 29, 0), Note(90, 29, 1)};
    AnimFrame_ZHdl f = s.Frame("A", r);
    f->DoStart(0.0f, 0.0f, -1.0f);
    Frame({f}, 0.6f);
    EXPECT_EQ(light->IsSubTreeLight(), 0);
    Frame({f}, 1.0f);
    EXPECT_EQ(light->IsSubTreeLight(), 1);
}

TEST(AnimFrame_Z, ColourAndPositionTracksPose)
{
    FrameScene s;
    Light_ZHdl light = s.env.New<Light_ZHdl>("Light", "LampLight");
    s.node->SetObject(light);
    AnimFrameRecord r = Loop(2.0f);
    // Keys at 0 and 120 sixtieths (2.0 s). After 1.0 s the colour is half way, 0.5 in x and 0.25
    // in y.
    r.color.keys = {{0, {0.0f, 0.0f, 0.0f}}, {120, {1.0f, 0.5f, 0.0f}}};
    AnimFrame_ZHdl f = s.Frame("A", r);
    f->DoStart(0.0f, 0.0f, -1.0f);
    Frame({f}, 1.0f);
    EXPECT_FLOAT_EQ(light->GetColor().x, 0.5f);
    EXPECT_FLOAT_EQ(light->GetColor().y, 0.25f);

    Node_ZHdl box = s.env.NodeAt("Box", Vec3f(0.0f, 0.0f, 0.0f));
    AnimFrameRecord m = Loop(2.0f);
    m.node = "Box";
    m.position.keys = {PackCompVec3(0, {0.0f, 0.0f, 0.0f}, {}, {}), PackCompVec3(120, {2.0f, 0.0f, 0.0f}, {}, {})};
    AnimFrame_ZHdl g = s.Frame("B", m);
    g->DoStart(0.0f, 0.0f, -1.0f);
    // A full 2.0 s step reaches the last key's x of 2. Positions are stored packed, so the check
    // allows 1e-3.
    Frame({g}, 2.0f);
    EXPECT_NEAR(box->GetTranslation().x, 2.0f, 1e-3f);
}

TEST(AnimFrame_Z, ZeroDurationLoopHoldsTimeZero)
{
    // Fault mended: the wrap subtracted a duration of 0 for ever.
    FrameScene s;
    // A loop of zero duration must not wrap: its time stays 0 after any step.
    AnimFrame_ZHdl f = s.Frame("A", Loop(0.0f));
    f->DoStart(0.0f, 0.0f, -1.0f);
    Frame({f}, 0.5f);
    EXPECT_FLOAT_EQ(f->GetTime(), 0.0f);
}

TEST(AnimFrame_Z, ResetPosesAndStartsWhenFlagged)
{
    FrameScene s;
    AnimFrameRecord r = Loop(2.0f);
    r.position.keys = {PackCompVec3(0, {0.0f, 1.0f, 0.0f}, {}, {})};
    // ResetAnim clears ENDED and PAUSED. Because START_AT_RESET is set, it sets PLAYING, STARTED
    // and KEYS_RUN, poses the node at the first key (y of 1) and marks the node NODE_ANIM_RESET.
    r.flags = F::START_AT_RESET | F::ENDED | F::PAUSED;
    AnimFrame_ZHdl f = s.Frame("A", r);
    f->ResetAnim();
    EXPECT_EQ(f->GetFlags(), F::START_AT_RESET | F::PLAYING | F::STARTED | F::KEYS_RUN);
    EXPECT_NEAR(s.node->GetTranslation().y, 1.0f, 1e-3f);
    EXPECT_NE(s.node->GetFlags() & NODE_ANIM_RESET, 0u);
    // An unresolved node: nothing posed, no crash.
    AnimFrameRecord lost = Loop(2.0f);
    lost.node = "Nowhere";
    // This node name matches no node, so reset must not start the frame.
    AnimFrame_ZHdl g = s.Frame("B", lost);
    g->ResetAnim();
    EXPECT_EQ(g->GetFlags() & F::PLAYING, 0);
}

TEST(AnimFrame_Z, WorldFindsAndStartsTheAnimationOfANode)
{
    FrameScene s;
    Node_ZHdl other = s.env.NodeAt("Other", Vec3f(0.0f, 0.0f, 0.0f));
    // A world without animations gives a null entry.
    World_ZHdl empty = s.env.New<World_ZHdl>("World", "Empty");
    // A world with no frames gives a null frame and refuses to start one.
    EXPECT_FALSE(empty->GetAnimationOnNode(s.node).IsValid());
    EXPECT_FALSE(empty->StartAnimationOnNode(s.node));

    WorldRecord wr;
    GridBuilder b(-8.0f, -8.0f, 16.0f, 16.0f, 2, 2);
    wr.displayGrid = wr.omniGrid = wr.collisionGrid = b.Record();
    // Two frames are written in this order: "OnOther" at index 0, then "OnLamp" at index 1.
    for (const char* n : {"Other", "Lamp"}) {
        NestedObjectRecord o;
        o.className = "AnimFrame";
        o.objectName = std::string("On") + n;
        AnimFrameRecord r = Loop(2.0f);
        r.node = n;
        WriteAnimFrame(o.payload, o.objectName, r);
        wr.animFrames.push_back(std::move(o));
    }
    PayloadWriter w;
    WriteWorld(w, "W", wr);
    World_ZHdl world = s.env.New<World_ZHdl>("World", "W");
    ASSERT_EQ(SceneTestEnv::LoadInto(world, w), w.Size());
    // Each frame loaded inside the world is linked to its node by EndLoad before any lookup.
    for (s32 i = 0; i < world->GetNbAnimFrames(); ++i) world->GetAnimFrame(i)->EndLoad();
    AnimFrame_Z* onLamp = world->GetAnimationOnNode(s.node);
    ASSERT_TRUE(onLamp);
    EXPECT_EQ((Node_Z*)onLamp->GetNode(), (Node_Z*)s.node);
    Node_ZHdl stranger = s.env.NodeAt("Stranger", Vec3f(0.0f, 0.0f, 0.0f));
    // A node that has no frame gets the world's first frame, not a null one.
    EXPECT_EQ((AnimFrame_Z*)world->GetAnimationOnNode(stranger), (AnimFrame_Z*)world->GetAnimFrame(0));
    EXPECT_TRUE(world->StartAnimationOnNode(s.node));
    EXPECT_NE(onLamp->GetFlags() & F::PLAYING, 0);
    // Only the playing frame advances: OnLamp reaches 0.5 s while OnOther stays stopped.
    world->UpdateAnims(0.5f);
    EXPECT_FLOAT_EQ(onLamp->GetTime(), 0.5f);
    EXPECT_EQ(world->GetAnimFrame(0)->GetFlags() & F::PLAYING, 0);
    (void)other;
}

} // namespace AnimFrameZSuite
