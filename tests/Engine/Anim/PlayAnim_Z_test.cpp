/*
 * Drives PlayAnim_Z through a PlayTestEnv. Each test builds a skeleton from bone specs, then a
 * player bound to it and, where messages matter, a recorder agent. It loads animations from
 * records made with Record, Slide, Track and WithMessages, calls SetAnim and then Update, and
 * checks channel flags, channel time, bone translations, recorded message counts and sound calls.
 * Keys are counted in sixtieths of a second, so frame 3 sits at 0.05 s and frame 30 at 0.5 s. Each
 * Update plays the window from the channel's previous time to its new one.
 */
#include "Support/PlayTestEnv.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/SequenceManager_Z.h"
#include "Render/Material_Z.h"
#include "Services/Sound_Z.h"
#include <gtest/gtest.h>
#include <functional>

namespace {

// All five bones hang from SOL, and only TETE rests off the origin, at x 5. A Slide on TETE
// therefore shows whether the animation posed it (0 at the first key) or not (still 5). No bone is
// a DYN bone, so a player built on these has no dynamic animation.
const std::initializer_list<BoneSpec> kBones = {
    {"SOL", "", {0, 0, 0}}, {"TREE", "SOL", {0, 0, 0}}, {"TETE", "SOL", {5, 0, 0}},
    {"Vroot", "SOL", {0, 0, 0}}, {"QUEUE", "SOL", {0, 0, 0}},
};

// A sequence manager that logs the player's calls and hands out nothing.
class LogSeq_Z : public SequenceManager_Z {
    REGISTRY_CLASS_Z(LogSeq_Z, SequenceManager_Z)
public:
    void ManipulatorSetResource(const BaseObject_ZHdl&, long) override {}
    // Returning 0 gives the player no further animation, so the channel goes idle. Each call
    // appends "Next<channel> " to log, which builds the exact strings the end test compares.
    u32 Next(long c) override { log += "Next" + std::to_string(c) + " "; return 0; }
    // Only logs; the end test expects this call before Next for the same channel.
    void WarnNext(long c) override { log += "Warn" + std::to_string(c) + " "; }
    std::string log;
};
// Provides LogSeq_ZHdl, the handle type that env.New returns in the end test.
HANDLE_CLASS_Z(LogSeq_Z)

AnimationRecord Record(float duration, uint16_t flags, std::vector<NodeTrackRecord> nodes)
{
    // Duration is in seconds and flags are stored as given. The tests below expect flag 0x1 to
    // loop and flag 0x2 to refuse smoothing.
    AnimationRecord a;
    a.duration = duration;
    a.flags = flags;
    a.nodes = std::move(nodes);
    return a;
}

// Replaces the track's message keys rather than adding to them. Each key pairs a frame in
// sixtieths with the messages sent when a played window reaches it.
NodeTrackRecord WithMessages(NodeTrackRecord t, std::vector<MessageKeyRecord> keys)
{
    t.messages.keys = std::move(keys);
    return t;
}

// Uses the same step for every Update, so Advance(p, 0.05f, 60) plays 3 s of player time in 60
// windows.
void Advance(const PlayAnim_ZHdl& p, float dt, int frames)
{
    for (int i = 0; i < frames; ++i) p->Update(dt);
}

} // namespace

TEST(PlayAnim_Z, FactoryResetAndTheFirstAnimationSnapsToItsFirstFrame)
{
    PlayTestEnv env;
    Skel_ZHdl skel = env.Skeleton("Dog", kBones);
    PlayAnim_ZHdl p = env.Player(skel);
    EXPECT_EQ(p->GetGroup(), ACTIVABLE_GROUP_ANIM);
    // After the factory reset, channel 0 carries only SNAP, while channel 3 also carries
    // FULL_SEARCH.
    EXPECT_EQ(p->GetChannel(0).m_Flags, PlayAnim_Z::CHANNEL_SNAP);
    EXPECT_EQ(p->GetChannel(3).m_Flags, PlayAnim_Z::CHANNEL_SNAP | PlayAnim_Z::CHANNEL_FULL_SEARCH);
    EXPECT_FALSE(p->GetDynamicAnim().IsValid());   // no DYN bone

    // Judging by the checks here and in the end test, this slide takes TETE's x from 0 at the
    // first key to 1 at the end of the second. The rest pose still reads 5 until SetAnim.
    Animation_ZHdl a = env.LoadAnim("A", Record(1.0f, 0, {Slide("TETE", 60, 1.0f)}));
    Node_Z* tete = env.Bone(skel, "TETE");
    EXPECT_FLOAT_EQ(tete->GetTranslation().x, 5.0f);
    p->SetAnim(a, 0, true);     // smoothing asked, never done after Reset
    // The snap poses the bone inside SetAnim, with no Update: x drops from the rest value 5 to the
    // first key's 0.
    EXPECT_FLOAT_EQ(tete->GetTranslation().x, 0.0f);
    // Once the first animation holds the channel, both SNAP and TRANSITION are clear.
    EXPECT_EQ(p->GetChannel(0).m_Flags & (PlayAnim_Z::CHANNEL_TRANSITION | PlayAnim_Z::CHANNEL_SNAP), 0);

    // The next one is smoothed, unless the animation forbids it.
    Animation_ZHdl b = env.LoadAnim("B", Record(1.0f, 0, {Slide("TETE", 60, 2.0f)}));
    // Flag 0x2 is the one the next checks show refusing smoothing, even when SetAnim asks for it.
    Animation_ZHdl rigid = env.LoadAnim("Rigid", Record(1.0f, 0x2, {Slide("TETE", 60, 2.0f)}));
    p->SetAnim(b, 0, true);
    EXPECT_NE(p->GetChannel(0).m_Flags & PlayAnim_Z::CHANNEL_TRANSITION, 0);
    p->SetAnim(rigid, 0, true);
    EXPECT_EQ(p->GetChannel(0).m_Flags & PlayAnim_Z::CHANNEL_TRANSITION, 0);
    // A null handle, or an animation of duration 0, leaves the channel idle.
    p->SetAnim(env.LoadAnim("Empty", Record(0.0f, 0, {Slide("TETE", 60, 1.0f)})), 0, false);
    EXPECT_FALSE(p->GetChannel(0).m_Anim.IsValid());
}

TEST(PlayAnim_Z, TransitionRunsThroughPointOneThenTheWindowFromZeroIsApplied)
{
    PlayTestEnv env;
    Skel_ZHdl skel = env.Skeleton("Dog", kBones);
    PlayAnim_ZHdl p = env.Player(skel);
    AnimRecorder_Z* rec = env.Recorder(p, skel);
    // First moves TETE to x 3 so that a blend would differ from Target's pose. Target's message 7
    // is on frame 3, that is 0.05 s.
    Animation_ZHdl first = env.LoadAnim("First", Record(1.0f, 0, {Slide("TETE", 60, 3.0f)}));
    Animation_ZHdl target = env.LoadAnim("Target", Record(1.0f, 0, {WithMessages(Slide("TETE", 60, 1.0f), {{3, {Msg(7)}}})}));
    p->SetAnim(first, 0, false);
    // This smoothed start puts the channel into a transition whose time counts up to 0.1 s and
    // whose windows send no messages.
    p->SetAnim(target, 0, true);
    PlayAnim_Z::MixAnim_Z& ch = p->GetChannel(0);
    // Two steps of 0.05 land exactly on 0.05 and 0.1, while TRANSITION stays set and message 7 is
    // held back.
    for (float t : {0.05f, 0.1f}) {
        SCOPED_TRACE(t);
        p->Update(0.05f);
        EXPECT_NE(ch.m_Flags & PlayAnim_Z::CHANNEL_TRANSITION, 0);
        EXPECT_FLOAT_EQ(ch.m_Time, t);
        EXPECT_EQ(rec->Count(7), 0);
    }
    // The third step passes the 0.1 s transition by 0.05. The flag clears, the leftover 0.05
    // becomes Target's own time, and Target's window 0..0.05 is played and posed.
    p->Update(0.05f);
    EXPECT_EQ(ch.m_Flags & PlayAnim_Z::CHANNEL_TRANSITION, 0);
    EXPECT_NEAR(ch.m_Time, 0.05f, 1e-6f);
    EXPECT_FLOAT_EQ(env.Bone(skel, "TETE")->GetTranslation().x, env.XAt(target, 0, ch.m_Time));
    EXPECT_EQ(rec->Count(7), 1);   // its key at 0.05 is in the window 0..0.05
}

TEST(PlayAnim_Z, AnEndWithoutLoopWarnsThenAsksTheSequenceThenGoesIdle)
{
    PlayTestEnv env;
    // Registers LogSeq_Z under the class name LogSeq so that env.New can build it.
    env.Manager().Register<LogSeq_Z>("LogSeq", "BaseObject");
    Skel_ZHdl skel = env.Skeleton("Dog", kBones);
    Animation_ZHdl a = env.LoadAnim("A", Record(1.0f, 0, {WithMessages(Slide("TETE", 60, 1.0f), {{59, {Msg(9)}}})}));
    // Runs the same animation once with the logging sequence bound to the player and once without
    // it.
    for (bool bound : {true, false}) {
        SCOPED_TRACE(bound);
        PlayAnim_ZHdl p = env.Player(skel);
        AnimRecorder_Z* rec = env.Recorder(p, skel);
        LogSeq_ZHdl seq = env.New<LogSeq_ZHdl>("LogSeq", "Seq");
        if (bound) p->SetSequenceManager(seq);
        p->SetAnim(a, 0, false);
        // At 0.98 s the channel stops just short of message 9 on frame 59 (about 0.983 s), so
        // nothing has been sent yet.
        p->Update(0.98f);
        EXPECT_EQ(rec->Count(9), 0);
        // This step runs past the 1 s end of a non-looping animation. Message 9 goes out, the
        // bound sequence sees WarnNext and then Next for channel 0, and because Next returns 0 the
        // channel is emptied.
        p->Update(0.05f);
        EXPECT_EQ(seq->log, bound ? "Warn0 Next0 " : "");
        EXPECT_FALSE(p->GetChannel(0).m_Anim.IsValid());
        EXPECT_EQ(rec->Count(9), 1);   // the window 0.98..1.0
        // The bone keeps the last key's pose, x 1, after the channel goes idle.
        EXPECT_FLOAT_EQ(env.Bone(skel, "TETE")->GetTranslation().x, 1.0f);
    }
}

TEST(PlayAnim_Z, ALoopWrapsItsWindowAndEvaluatesWithFreshCursors)
{
    PlayTestEnv env;
    Skel_ZHdl skel = env.Skeleton("Dog", kBones);
    PlayAnim_ZHdl p = env.Player(skel);
    AnimRecorder_Z* rec = env.Recorder(p, skel);
    // Flag 0x1 loops. Messages sit on frames 1, 30 and 59, that is about 0.017, 0.5 and 0.983 s.
    Animation_ZHdl a = env.LoadAnim(
        "Loop", Record(1.0f, 0x1, {WithMessages(Slide("TETE", 60, 1.0f), {{1, {Msg(10)}}, {30, {Msg(11)}}, {59, {Msg(8)}}})}));
    p->SetAnim(a, 0, false);
    p->Update(0.98f);
    // Drops what the first 0.98 s sent (10 and 11), so only the wrapping window is counted.
    rec->got.clear();
    // From 0.98 a step of 0.05 ends at 1.03, which wraps to 0.03. The tail 0.98..1.0 delivers 8
    // first, then the head 0..0.03 delivers 10, and 11 at 0.5 stays unsent.
    p->Update(0.05f);
    const PlayAnim_Z::MixAnim_Z& ch = p->GetChannel(0);
    EXPECT_NEAR(ch.m_Time, 0.03f, 1e-5f);
    ASSERT_EQ(rec->got.size(), 2u);
    EXPECT_EQ(rec->got[0].first, 8);    // 0.98..1.0 first, then 0..0.03
    EXPECT_EQ(rec->got[1].first, 10);
    // The pose matches XAt at the wrapped time, not a pose carried over from evaluation near the
    // end.
    EXPECT_FLOAT_EQ(env.Bone(skel, "TETE")->GetTranslation().x, env.XAt(a, 0, ch.m_Time));
    EXPECT_TRUE(ch.m_Anim.IsValid());
}

TEST(PlayAnim_Z, SectionMarkersRepeatTheSectionTheirCountAndZeroPlaysItOnce)
{
    // count is the second parameter of marker message 13. plays is how often message 20, inside
    // the section, should arrive: count plus one.
    struct Case { uint32_t count; int plays; };
    for (const Case& c : {Case{2, 3}, Case{1, 2}, Case{0, 1}}) {
        SCOPED_TRACE(c.count);
        PlayTestEnv env;
        Skel_ZHdl skel = env.Skeleton("Dog", kBones);
        PlayAnim_ZHdl p = env.Player(skel);
        AnimRecorder_Z* rec = env.Recorder(p, skel);
        // On TREE, message 12 at frame 12 (0.2 s) opens the section and message 13 at frame 30
        // (0.5 s) closes it. On TETE, message 20 at 0.417 s lies inside the section and message 21
        // at 0.8 s lies after it.
        NodeTrackRecord tree = WithMessages(Track("TREE"), {{12, {Msg(12)}}, {30, {Msg(13, c.count)}}});
        NodeTrackRecord head = WithMessages(Slide("TETE", 60, 1.0f), {{25, {Msg(20)}}, {48, {Msg(21)}}});
        Animation_ZHdl a = env.LoadAnim("Sections", Record(1.0f, 0, {tree, head}));
        p->SetAnim(a, 0, false);
        // 60 steps of 0.05 give 3 s. That is enough to replay the 0.3 s section twice more (1.6 s
        // in all) and still pass the 1 s end, after which the channel is idle.
        Advance(p, 0.05f, 60);
        EXPECT_EQ(rec->Count(20), c.plays);
        EXPECT_EQ(rec->Count(21), 1);    // then play goes on past the section
        EXPECT_FALSE(p->GetChannel(0).m_Anim.IsValid());
    }
}

TEST(PlayAnim_Z, WindowMessagesActOnSoundsFlagsAndColourAndReachTheAgent)
{
    PlayTestEnv env;
    // The extra FUR name gives the skeleton a material of that name, which message 25 recolours
    // below.
    Skel_ZHdl skel = env.Skeleton("Dog", kBones, {"FUR"});
    Sound_ZHdl bark = env.New<Sound_ZHdl>("Sound", "Bark");
    Sound_ZHdl purr = env.New<Sound_ZHdl>("Sound", "Purr");
    Sound_ZHdl hum = env.New<Sound_ZHdl>("Sound", "Hum");
    purr->SetFlags(Sound_Z::FLAG_MODE_0);
    // Hum's FADE_OUT flag is what makes its stop call end in 1, where Bark's stop, also from
    // message 17, ends in -1.
    hum->SetFlags(Sound_Z::FLAG_FADE_OUT);
    // Bark counts as already playing, so message 16 on Bark makes no play call, yet it is still
    // delivered.
    env.sound->playing.insert(LogSound::Tag(bark));
    // All eleven messages are on frame 6 (0.1 s), so the one 0.2 s Update runs them in the listed
    // order, and the sound calls follow that order.
    NodeTrackRecord head = WithMessages(Slide("TETE", 60, 1.0f), {{6, {
        ObjectMessage(14, "Bark"), Msg(14, 0), ObjectMessage(16, "Purr"), ObjectMessage(16, "Bark"), Msg(16, 0),
        ObjectMessage(17, "Hum"), ObjectMessage(17, "Bark"), Msg(17, 0), Msg(23), Msg(25, 0xFF8000, "FUR"),
        Msg(99, 1234, "Tag")}}});
    // Vroot sends 5 at 0.1 s and 6 at 0.3 s. QUEUE also sends 5, but only the Vroot copy sets the
    // player's node.
    NodeTrackRecord vroot = WithMessages(Track("Vroot"), {{6, {Msg(5)}}, {18, {Msg(6)}}});
    NodeTrackRecord tail = WithMessages(Track("QUEUE"), {{6, {Msg(5)}}});
    Animation_ZHdl a = env.LoadAnim("Acts", Record(1.0f, 0, {head, vroot, tail}));
    PlayAnim_ZHdl p = env.Player(skel);
    AnimRecorder_Z* rec = env.Recorder(p, skel);
    // Clears the node's collidable flag first so that message 5 setting it can be seen.
    env.node->DisableFlag(NODE_COLLIDABLE, 0);
    p->SetAnim(a, 0, false);
    p->Update(0.2f);

    const std::string b = LogSound::Tag(bark), u = LogSound::Tag(purr), h = LogSound::Tag(hum);
    EXPECT_EQ(env.sound->calls, (std::vector<std::string>{"play " + b + " 15", "play " + u + " 0", "stop " + h + " 1",
                                                          "stop " + b + " -1"}));
    EXPECT_EQ(rec->Count(14), 1);   // the one with parameter 0 is not delivered
    EXPECT_EQ(rec->Count(16), 2);   // delivered even when the sound already plays
    EXPECT_EQ(rec->Count(17), 3);   // 17 with 0 is delivered
    EXPECT_EQ(rec->Count(23), 1);
    EXPECT_EQ(rec->Count(99), 1);
    EXPECT_EQ(rec->Count(5), 2);
    Node_Z* tete = env.Bone(skel, "TETE");
    EXPECT_EQ(tete->GetFlags() & NODE_DYNAMIC_BONE, 0u);      // hidden
    EXPECT_NE(env.Bone(skel, "QUEUE")->GetFlags() & NODE_COLLIDABLE, 0u);
    EXPECT_NE(env.Bone(skel, "Vroot")->GetFlags() & NODE_COLLIDABLE, 0u);
    EXPECT_NE(env.node->GetFlags() & NODE_COLLIDABLE, 0u);    // message 5 on "Vroot" only
    // Colour 0xFF8000 reads back byte by byte over 255: 255 gives 1, 0x80 gives 128/255 ≈ 0.502,
    // and 0 gives 0.
    Material_Z* fur = skel->GetMaterial(env.Anim().GetMaterialByName(Name_Z("FUR")));
    ASSERT_NE(fur, nullptr);
    EXPECT_FLOAT_EQ(fur->GetMaterialColor().x, 1.0f);
    EXPECT_NEAR(fur->GetMaterialColor().y, 0.502f, 1e-3f);
    EXPECT_FLOAT_EQ(fur->GetMaterialColor().z, 0.0f);

    // The record of message 99 carries its sources.
    const RegMessage_Z* tag = nullptr;
    // Besides the id-parameter pairs, the recorder keeps full records; the last record with id 99
    // is taken.
    for (const RegMessage_Z& r : rec->records)
        if (r.m_Id == 99) tag = &r;
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->m_Param, 1234u);
    EXPECT_EQ(tag->m_Name, Name_Z("Tag"));
    // m_Time is the key's own time, 0.1 s for frame 6, not the end of the 0.2 s window.
    EXPECT_FLOAT_EQ(tag->m_Time, 0.1f);
    EXPECT_EQ(tag->m_Anims[0].GetPtr(), a.GetPtr());
    EXPECT_FALSE(tag->m_Anims[1].IsValid());
    EXPECT_EQ(tag->m_Skel.GetPtr(), skel.GetPtr());
    EXPECT_EQ(tag->m_Bone.GetPtr(), (BaseObject_Z*)tete);
    EXPECT_EQ(tag->m_Node.GetPtr(), env.node.GetPtr());

    // Message 6 on "Vroot" clears both again.
    p->Update(0.2f);
    EXPECT_EQ(env.node->GetFlags() & NODE_COLLIDABLE, 0u);
    EXPECT_EQ(env.Bone(skel, "Vroot")->GetFlags() & NODE_COLLIDABLE, 0u);
}

TEST(PlayAnim_Z, MessageTwentyTwoPlaysOneSoundPerBone)
{
    PlayTestEnv env;
    Skel_ZHdl skel = env.Skeleton("Dog", kBones);
    Sound_ZHdl bark = env.New<Sound_ZHdl>("Sound", "Bark");
    Sound_ZHdl purr = env.New<Sound_ZHdl>("Sound", "Purr");
    // TETE has message 22 with Bark at 0.1 s and with Purr at 0.15 s; QUEUE has 22 with Bark at
    // 0.1 s.
    NodeTrackRecord head = WithMessages(Track("TETE"), {{6, {ObjectMessage(22, "Bark")}}, {9, {ObjectMessage(22, "Purr")}}});
    NodeTrackRecord tail = WithMessages(Track("QUEUE"), {{6, {ObjectMessage(22, "Bark")}}});
    Animation_ZHdl a = env.LoadAnim("OneOf", Record(1.0f, 0, {head, tail}));
    PlayAnim_ZHdl p = env.Player(skel);
    AnimRecorder_Z* rec = env.Recorder(p, skel);
    p->SetAnim(a, 0, false);
    p->Update(0.2f);
    // Three messages make only two sound calls: TETE's Purr starts nothing after its Bark, while
    // QUEUE's Bark still plays. The bones list keeps the call order.
    ASSERT_EQ(env.sound->calls.size(), 2u);
    EXPECT_EQ(env.sound->bones[0], (BaseObject_Z*)env.Bone(skel, "TETE"));
    EXPECT_EQ(env.sound->bones[1], (BaseObject_Z*)env.Bone(skel, "QUEUE"));
    EXPECT_EQ(rec->Count(22), 3);
}

TEST(PlayAnim_Z, StartingAnotherAnimationDeliversTheRestOfTheFirst)
{
    PlayTestEnv env;
    Skel_ZHdl skel = env.Skeleton("Dog", kBones);
    Sound_ZHdl bark = env.New<Sound_ZHdl>("Sound", "Bark");
    // A's only key is at frame 48 (0.8 s), beyond the 0.5 s played before B replaces it.
    Animation_ZHdl a = env.LoadAnim("A", Record(1.0f, 0, {WithMessages(Track("TETE"), {{48, {ObjectMessage(14, "Bark"), Msg(23)}}})}));
    Animation_ZHdl b = env.LoadAnim("B", Record(1.0f, 0, {Slide("TETE", 60, 1.0f)}));
    PlayAnim_ZHdl p = env.Player(skel);
    AnimRecorder_Z* rec = env.Recorder(p, skel);
    p->SetAnim(a, 0, false);
    p->Update(0.5f);
    // Replacing A delivers the rest of A, from 0.5 s to its end, so both 14 and 23 reach the
    // agent, but message 14 makes no sound call.
    p->SetAnim(b, 0, true);
    EXPECT_TRUE(env.sound->calls.empty());    // no sound when finishing
    EXPECT_EQ(env.Bone(skel, "TETE")->GetFlags() & NODE_DYNAMIC_BONE, 0u);
    ASSERT_EQ(rec->got.size(), 2u);
    // Each recorded parameter divided by 256 must equal GetRegWriteBuffer at the time of the
    // check.
    for (const auto& g : rec->got) EXPECT_EQ(int(g.second) / 256, env.Anim().GetRegWriteBuffer());
}

TEST(PlayAnim_Z, SetAnimOnOneChannelClearsTheSectionStateOfAll)
{
    PlayTestEnv env;
    Skel_ZHdl skel = env.Skeleton("Dog", kBones);
    PlayAnim_ZHdl p = env.Player(skel);
    // SetCurTime sets NO_MARKERS on all four channels, as the loop checks.
    p->SetCurTime(0.3f);
    for (s32 c = 0; c < 4; ++c) EXPECT_NE(p->GetChannel(c).m_Flags & PlayAnim_Z::CHANNEL_NO_MARKERS, 0);
    // SetAnim on channel 2 clears that flag on channels 0 to 3, not only on channel 2.
    p->SetAnim(env.LoadAnim("A", Record(1.0f, 0, {Slide("TETE", 60, 1.0f)})), 2, false);
    for (s32 c = 0; c < 4; ++c) EXPECT_EQ(p->GetChannel(c).m_Flags & PlayAnim_Z::CHANNEL_NO_MARKERS, 0);

    // Speed 2 runs twice as fast; factor 0 holds the time SetCurTime gave.
    Animation_ZHdl fast = env.LoadAnim("Fast", Record(4.0f, 0, {Slide("TETE", 60, 1.0f)}));
    // Speed 2 doubles the step: 0.25 s of Update moves the channel 0.5 s into the 4 s animation.
    fast->SetSpeed(2.0f);
    p->SetAnim(fast, 0, false);
    p->Update(0.25f);
    EXPECT_FLOAT_EQ(p->GetChannel(0).m_Time, 0.5f);
    // With factor 0, the next Update leaves m_Time where SetCurTime put it, 1.5.
    p->GetChannel(0).m_Factor = 0.0f;
    p->SetCurTime(1.5f);
    p->Update(0.25f);
    EXPECT_FLOAT_EQ(p->GetChannel(0).m_Time, 1.5f);
}

TEST(PlayAnim_Z, FaultsPlayerWithoutSkeletonAndACrowdedMarkerWindow)
{
    PlayTestEnv env;
    Animation_ZHdl a = env.LoadAnim("A", Record(1.0f, 0, {Slide("TETE", 60, 1.0f)}));
    // No skeleton: nothing is evaluated, nothing breaks.
    PlayAnim_ZHdl bare = env.Player(Skel_ZHdl());
    bare->SetAnim(a, 0, true);
    bare->Update(0.05f);
    bare->SetAnim(Animation_ZHdl(), 0, false);
    // Channel 7 lies beyond the four channels, so the call only logs the line that Said checks.
    bare->SetAnim(a, 7, false);
    EXPECT_TRUE(env.Said("PlayAnim : channel 7 does not exist"));
    Node_ZHdl plain = env.New<Node_ZHdl>("Node", "Plain");
    // SetNode returns false for a plain node and leaves the player without one.
    EXPECT_FALSE(bare->SetNode(plain));
    EXPECT_FALSE(bare->GetNode().IsValid());

    // Seventy messages on the TREE track in one window: the marker list reads 64.
    Skel_ZHdl skel = env.Skeleton("Dog", kBones);
    PlayAnim_ZHdl p = env.Player(skel);
    AnimRecorder_Z* rec = env.Recorder(p, skel);
    // Seventy copies of message 40 on one key at 0.1 s.
    MessageKeyRecord crowd{6, {}};
    for (int i = 0; i < 70; ++i) crowd.messages.push_back(Msg(40));
    Animation_ZHdl crowded = env.LoadAnim("Crowded", Record(1.0f, 0, {WithMessages(Track("TREE"), {crowd})}));
    p->SetAnim(crowded, 0, false);
    p->Update(0.2f);
    // Reading markers on TREE stops at 64 and logs the overflow, while the window itself still
    // delivers all 70.
    EXPECT_TRUE(env.Said("PlayAnim : 70 messages on the TREE track in one window, only 64 read"));
    EXPECT_EQ(rec->Count(40), 70);    // all delivered by the window itself
}

TEST(PlayAnim_Z, DynamicBonesComeWithTheFirstDynBoneOfTheSkeleton)
{
    PlayTestEnv env;
    // A bone named DYN3 is enough for the player to create dynamic bones. They start in the
    // dynamic group and stay inactive until the player is activated.
    Skel_ZHdl withDyn3 = env.Skeleton("Tailed", {{"SOL", "", {0, 0, 0}}, {"DYN3", "SOL", {0, 1, 0}}});
    PlayAnim_ZHdl p = env.Player(withDyn3);
    ASSERT_TRUE(p->GetDynamicAnim().IsValid());
    EXPECT_EQ(p->GetDynamicAnim()->GetGroup(), ACTIVABLE_GROUP_DYNAMIC);
    EXPECT_FALSE(p->GetDynamicAnim()->IsActive());
    // Activate and Deactivate on the player carry over to the dynamic bones.
    p->Activate();
    EXPECT_TRUE(p->GetDynamicAnim()->IsActive());
    // A spheric force added through the player is stored on the dynamic animation.
    p->AddSphericForce(Sphere_Z(Vec3f(0, 0, 0), 1.0f), 1.0f, 2.0f);
    EXPECT_EQ(p->GetDynamicAnim()->GetNbSphericForces(), 1);
    p->Deactivate();
    EXPECT_FALSE(p->GetDynamicAnim()->IsActive());

    // The dynamic bones outliving their player let go of its skeleton.
    p->Activate();
    DynamicAnim_ZHdl dyn = p->GetDynamicAnim();
    // With the player and skeleton handles dropped while dyn is still held, the dynamic animation
    // is deactivated, and its Update must run without the skeleton.
    p = PlayAnim_ZHdl();
    withDyn3 = Skel_ZHdl();
    ASSERT_TRUE(dyn.IsValid());
    EXPECT_FALSE(dyn->IsActive());
    dyn->Update(0.05f);
}

TEST(PlayAnim_Z, AKeyOnTheBoundaryOfTwoWindowsIsDeliveredOnce)
{
    // Windows of exact float steps that end on keys: every key is delivered once per pass.
    PlayTestEnv env;
    Skel_ZHdl skel = env.Skeleton("Dog", kBones);
    Sound_ZHdl bark = env.New<Sound_ZHdl>("Sound", "Bark");
    struct Case {
        const char* what;
        uint16_t flags;
        float dt;
        int frames;
        std::vector<MessageKeyRecord> keys;
        std::vector<std::pair<int, int>> counts;   // message id, times delivered
    };
    // In the first case, 0.5 s ends the window 0.25..0.5 and starts 0.5..0.75. In the looping
    // case, eight steps make two passes of 1 s, and the keys at 0 and at 1.0 (frame 60) are each
    // expected once per pass.
    const std::vector<Case> cases = {
        {"a key at the end of a window", 0, 0.25f, 3, {{30, {Msg(40)}}}, {{40, 1}}},
        {"a loop's first and last keys", 0x1, 0.25f, 8, {{0, {Msg(41)}}, {60, {Msg(42)}}}, {{41, 2}, {42, 2}}},
        {"the sound of the key", 0, 0.25f, 3, {{30, {ObjectMessage(22, "Bark")}}}, {{22, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayAnim_ZHdl p = env.Player(skel);
        AnimRecorder_Z* rec = env.Recorder(p, skel);
        // The sound log is shared across cases and cleared each time; every case gets a new player
        // and recorder.
        env.sound->calls.clear();
        p->SetAnim(env.LoadAnim("Keys", Record(1.0f, c.flags, {WithMessages(Slide("TETE", 60, 1.0f), c.keys)})), 0, false);
        Advance(p, c.dt, c.frames);
        for (auto [id, times] : c.counts) EXPECT_EQ(rec->Count(id), times) << "message " << id;
        // Only the sound case checks that its one delivery made exactly one play call.
        if (c.counts[0].first == 22) {
            EXPECT_EQ(env.sound->calls.size(), 1u);
        }
    }

    // A pose held by factor 0 at a key's time delivers the key once.
    PlayAnim_ZHdl p = env.Player(skel);
    AnimRecorder_Z* rec = env.Recorder(p, skel);
    p->SetAnim(env.LoadAnim("Held", Record(1.0f, 0, {WithMessages(Slide("TETE", 60, 1.0f), {{30, {Msg(43)}}})})), 0, false);
    // Factor 0 followed by SetCurTime 0.5 holds the channel on the key at frame 30. Three Updates
    // replay the same time, yet 43 arrives once.
    p->GetChannel(0).m_Factor = 0.0f;
    p->SetCurTime(0.5f);
    Advance(p, 0.25f, 3);
    EXPECT_EQ(rec->Count(43), 1);
}

TEST(PlayAnim_Z, ASectionPlaysTheKeysAtItsStartOncePerTurn)
{
    PlayTestEnv env;
    Skel_ZHdl skel = env.Skeleton("Dog", kBones);
    PlayAnim_ZHdl p = env.Player(skel);
    AnimRecorder_Z* rec = env.Recorder(p, skel);
    // Section 0.25..0.5 played three times in all; windows of 0.125 s land on both markers.
    NodeTrackRecord tree = WithMessages(Track("TREE"), {{15, {Msg(12)}}, {30, {Msg(13, 2)}}});
    // Message 20 is on the section's start key (0.25 s), 21 is inside it and 22 is on its end key
    // (0.5 s); each should arrive once per turn.
    NodeTrackRecord head = WithMessages(Slide("TETE", 60, 1.0f), {{15, {Msg(20)}}, {20, {Msg(21)}}, {30, {Msg(22)}}});
    p->SetAnim(env.LoadAnim("Sections", Record(1.0f, 0, {tree, head})), 0, false);
    // Sixteen windows of 0.125 s make 2 s. That covers three turns of the 0.25 s section plus the
    // rest of the 1 s animation, 1.5 s in all.
    Advance(p, 0.125f, 16);
    EXPECT_EQ(rec->Count(20), 3);
    EXPECT_EQ(rec->Count(21), 3);
    EXPECT_EQ(rec->Count(22), 3);
    EXPECT_FALSE(p->GetChannel(0).m_Anim.IsValid());
}

namespace {
// Stops sounds as LogSound does, then runs `onStop` as the lip-sync service does when a
// line ends: it may start an animation on the player that delivered the stop.
class ReenteringSound : public LogSound {
public:
    s32 StopSound(Sound_ZHdl& s, const Node_ZHdl& n, float fade) override
    {
        // Logs the stop as the base class does, then runs onStop, so a test can reenter the player
        // from inside message handling.
        LogSound::StopSound(s, n, fade);
        if (onStop) onStop();
        return 0;
    }
    std::function<void()> onStop;
};
} // namespace

TEST(PlayAnim_Z, AReceiverStartingAnAnimationMidPassGetsEveryMessageOnce)
{
    PlayTestEnv env;
    // env.sound is deleted and replaced, and gData.m_pSoundManager points at the same new object,
    // so the player's stops go through it.
    ReenteringSound* sound = new ReenteringSound;
    delete env.sound;
    env.sound = sound;
    gData.m_pSoundManager = sound;
    Skel_ZHdl skel = env.Skeleton("Dog", kBones);
    Sound_ZHdl hum = env.New<Sound_ZHdl>("Sound", "Hum");
    // The rest of A, delivered when another animation replaces it, is long enough to make a
    // shared message list grow while the window's list is being read.
    MessageKeyRecord rest{48, {}};
    for (int i = 0; i < 40; ++i) rest.messages.push_back(Msg(50));
    // At 0.1 s TETE stops Hum with message 17 and then sends 99 and 98. At 0.8 s it holds forty
    // copies of 50, which only B replacing A delivers.
    NodeTrackRecord head = WithMessages(Slide("TETE", 60, 1.0f), {{6, {ObjectMessage(17, "Hum"), Msg(99), Msg(98)}}, rest});
    NodeTrackRecord tail = WithMessages(Track("QUEUE"), {{6, {Msg(96)}}});
    Animation_ZHdl a = env.LoadAnim("A", Record(1.0f, 0, {head, tail}));
    Animation_ZHdl b = env.LoadAnim("B", Record(1.0f, 0, {WithMessages(Slide("TETE", 60, 2.0f), {{54, {Msg(60)}}})}));
    PlayAnim_ZHdl p = env.Player(skel);
    AnimRecorder_Z* rec = env.Recorder(p, skel);
    p->SetAnim(a, 0, false);
    bool once = true;
    // The first stop starts B on channel 0 in the middle of the pass; once keeps later stops from
    // starting it again.
    sound->onStop = [&] {
        if (once) p->SetAnim(b, 0, false);
        once = false;
    };
    const PlayAnim_Z::MixAnim_Z& ch = p->GetChannel(0);
    p->Update(0.2f);
    std::vector<int> ids;
    for (const auto& g : rec->got) ids.push_back(g.first);
    // The rest of A as B replaces it, while 17 is acted on; then 17 and the rest of the window.
    std::vector<int> expected(40, 50);
    expected.insert(expected.end(), {17, 99, 98, 96});
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(ch.m_Anim.GetPtr(), b.GetPtr());               // B stays, from its start
    // B starts at 0, and what remains of the 0.2 s step is not applied to it.
    EXPECT_FLOAT_EQ(ch.m_Time, 0.0f);
    // 0.95 s of B covers its message 60 at frame 54 (0.9 s).
    p->Update(0.95f);
    EXPECT_EQ(rec->Count(60), 1);
    EXPECT_EQ(ch.m_Anim.GetPtr(), b.GetPtr());

    // Finishing A, whose rest stops a sound whose receiver starts C: A's rest is delivered
    // once, and the animation asked for last by the caller (B) plays.
    Animation_ZHdl c = env.LoadAnim("C", Record(1.0f, 0, {Slide("TETE", 60, 3.0f)}));
    // D stops Hum and sends 51 at 0.5 s, past the 0.2 s played, so both lie in D's rest.
    NodeTrackRecord late = WithMessages(Track("TETE"), {{30, {ObjectMessage(17, "Hum"), Msg(51)}}});
    Animation_ZHdl d = env.LoadAnim("D", Record(1.0f, 0, {late}));
    // D replaces B without reentering anything, because once is still false from the first part.
    p->SetAnim(d, 0, false);
    p->Update(0.2f);
    rec->got.clear();
    once = true;
    sound->onStop = [&] {
        if (once) p->SetAnim(c, 0, false);
        once = false;
    };
    p->SetAnim(b, 0, false);
    EXPECT_EQ(rec->Count(17), 1);
    EXPECT_EQ(rec->Count(51), 1);
    EXPECT_EQ(ch.m_Anim.GetPtr(), b.GetPtr());
}

TEST(PlayAnim_Z, ANodeWithoutSkeletonUnbindsTheDynamicBones)
{
    PlayTestEnv env;
    // DYN0 also counts as a DYN bone, so this player gets dynamic bones too.
    Skel_ZHdl skel = env.Skeleton("Tailed", {{"SOL", "", {0, 0, 0}}, {"DYN0", "SOL", {0, 1, 0}}});
    PlayAnim_ZHdl p = env.Player(skel);
    DynamicAnim_ZHdl dyn = p->GetDynamicAnim();
    ASSERT_TRUE(dyn.IsValid());
    p->Activate();
    // A node without a skeleton is refused, and the player drops its own skeleton as well.
    EXPECT_FALSE(p->SetNode(env.New<Node_ZHdl>("Node", "Plain")));
    EXPECT_FALSE(p->GetSkel().IsValid());
    skel = Skel_ZHdl();          // the skeleton's last holder lets go
    dyn->Update(0.05f);          // the dynamic bones no longer point at it
    p->Update(0.05f);
    // The dynamic bones stay active after being unbound.
    EXPECT_TRUE(dyn->IsActive());
}
