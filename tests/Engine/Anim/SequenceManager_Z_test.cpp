/*
 * Tests the sequence managers that feed a PlayAnim_Z. MakeRig wires up a root-and-head skeleton, a
 * player, a recorder agent and a sequence of the named class, with the player as the sequence's
 * resource manipulator and env.agent as its agent. SetResourceAndMessage starts an animation at
 * once on a channel, and AddResourceAndMessage queues one after it. Player Updates then move
 * through the queue, each step's message reaching the agent when that step ends, and only once for
 * a loop. SequenceMixAnim keeps a separate queue per channel.
 */
#include "Support/PlayTestEnv.h"
#include "Agents/ABC_Message.h"
#include "Anim/SequenceAnim_Z.h"
#include "Anim/SequenceMixAnim_Z.h"
#include <gtest/gtest.h>

namespace {

// Only SOL and TETE; SeqClip slides TETE, so every clip has one posed track.
const std::initializer_list<BoneSpec> kSeqBones = {{"SOL", "", {0, 0, 0}}, {"TETE", "SOL", {0, 0, 0}}};

// Flag 0x1 makes the clip loop, as in the loop case below.
AnimationRecord SeqClip(float duration, uint16_t flags = 0)
{
    AnimationRecord a;
    a.duration = duration;
    a.flags = flags;
    a.nodes = {Slide("TETE", 60, 1.0f)};
    return a;
}

struct Rig {
    Skel_ZHdl skel;
    PlayAnim_ZHdl player;
    AnimRecorder_Z* agent = nullptr;
    SequenceManager_ZHdl seq;
};

Rig MakeRig(PlayTestEnv& env, const char* seqClass)
{
    Rig r;
    r.skel = env.Skeleton("Dog", kSeqBones);
    r.player = env.Player(r.skel);
    r.agent = env.Recorder(r.player, r.skel);
    r.seq = env.Manager().NewObject(seqClass);
    // Binding the player as manipulator also makes this sequence the player's sequence manager, as
    // the first test checks.
    r.seq->SetResourceManipulator(Manipulator_ZHdl(r.player));
    r.seq->SetAgent(env.agent);
    return r;
}

} // namespace

TEST(SequenceAnim_Z, QueuedAnimationsFollowAndTheLastStepSendsItsMessageOnce)
{
    PlayTestEnv env;
    Rig r = MakeRig(env, "SequenceAnim");
    EXPECT_EQ(r.player->GetSequenceManager().GetPtr(), r.seq.GetPtr());
    Animation_ZHdl a = env.LoadAnim("A", SeqClip(0.5f)), b = env.LoadAnim("B", SeqClip(0.5f));
    // The return values are queue positions: 0 for the animation started, 1 for the first one
    // queued.
    EXPECT_EQ(r.seq->SetResourceAndMessage(a, 0, 0), 0);
    EXPECT_EQ(r.seq->AddResourceAndMessage(b, 7, 0), 1);
    EXPECT_EQ(r.player->GetChannel(0).m_Anim.GetPtr(), a.GetPtr());
    // 11 steps of 0.05 pass A's 0.5 s end, so B has taken channel 0.
    for (int i = 0; i < 11; ++i) r.player->Update(0.05f);
    EXPECT_EQ(r.player->GetChannel(0).m_Anim.GetPtr(), b.GetPtr());   // A's message was 0: nothing sent
    EXPECT_EQ(r.agent->Count(7), 0);
    // 20 more steps pass B's end at 1.0 s in all. Its message 7 arrives with MSG_NO_PARAM and the
    // channel goes idle.
    for (int i = 0; i < 20; ++i) r.player->Update(0.05f);
    EXPECT_EQ(r.agent->Count(7), 1);
    EXPECT_FLOAT_EQ(r.agent->got.back().second, MSG_NO_PARAM);
    EXPECT_FALSE(r.player->GetChannel(0).m_Anim.IsValid());
    EXPECT_TRUE(r.seq->IsFinished());
    // Finished stays finished until a reset, even with more queued.
    r.seq->AddResourceAndMessage(a, 0, 0);
    EXPECT_EQ(r.seq->Next(0), 0u);
}

TEST(SequenceAnim_Z, OneChannelSequenceStartsOnTheAskedChannelAndALoopWarnsOnce)
{
    PlayTestEnv env;
    Rig r = MakeRig(env, "SequenceAnim");
    Animation_ZHdl a = env.LoadAnim("A", SeqClip(0.5f));
    // The arguments are animation, message and channel, so A starts on channel 2.
    EXPECT_EQ(r.seq->SetResourceAndMessage(a, 3, 2), 0);
    EXPECT_EQ(r.player->GetChannel(2).m_Anim.GetPtr(), a.GetPtr());
    EXPECT_EQ(r.seq->Next(2), 0u);
    EXPECT_TRUE(r.seq->IsFinished());

    Animation_ZHdl loop = env.LoadAnim("Loop", SeqClip(0.5f, 0x1));
    r.seq->SetResourceAndMessage(loop, 9, 0);
    for (int i = 0; i < 40; ++i) r.player->Update(0.05f);   // four wraps
    EXPECT_EQ(r.agent->Count(9), 1);
}

TEST(SequenceAnim_Z, SmoothingCanBeSkippedForOneAnimationAndANinthIsRefused)
{
    PlayTestEnv env;
    Rig r = MakeRig(env, "SequenceAnim");
    Animation_ZHdl a = env.LoadAnim("A", SeqClip(1.0f)), b = env.LoadAnim("B", SeqClip(1.0f));
    r.seq->SetResourceAndMessage(a, 0, 0);      // snaps (first after the reset)
    // DoNotSmoothNext covers only the next animation; GetSmoothNext then reads 1, and the
    // following set is smoothed again.
    r.seq->DoNotSmoothNext();
    r.seq->SetResourceAndMessage(b, 0, 0);
    EXPECT_EQ(r.player->GetChannel(0).m_Flags & PlayAnim_Z::CHANNEL_TRANSITION, 0);
    EXPECT_EQ(r.seq->GetSmoothNext(), 1);
    r.seq->SetResourceAndMessage(a, 0, 0);
    EXPECT_NE(r.player->GetChannel(0).m_Flags & PlayAnim_Z::CHANNEL_TRANSITION, 0);

    r.seq->ResetSeqMan(0, 0);
    // Eight queued entries get positions 0 to 7; the ninth is refused with -1 and a log line.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.seq->AddResourceAndMessage(a, 0, 0), i);
    EXPECT_EQ(r.seq->AddResourceAndMessage(b, 0, 0), -1);
    EXPECT_TRUE(env.Said("SequenceManager : queue full (8 animations), one more refused"));
    EXPECT_EQ(r.seq->GetCount(), 8);
    // The reset with the null flag clears the channel and restarts the running time.
    r.player->SetRunningTime(3.0f);
    // With -1 and 1 the reset empties the queue, clears channel 0 and sets the running time back
    // to 0.
    r.seq->ResetSeqMan(-1, 1);
    EXPECT_EQ(r.seq->GetCount(), 0);
    EXPECT_FALSE(r.player->GetChannel(0).m_Anim.IsValid());
    EXPECT_FLOAT_EQ(r.player->GetRunningTime(), 0.0f);
}

TEST(SequenceMixAnim_Z, ChannelsQueueApartAndTheResetClearsAllFour)
{
    PlayTestEnv env;
    Rig r = MakeRig(env, "SequenceMixAnim");
    EXPECT_TRUE(env.Manager().IsObjectInherit(Name_Z("SequenceMixAnim"), Name_Z("SequenceAnim")));
    SequenceMixAnim_Z* mix = dynamic_cast<SequenceMixAnim_Z*>((SequenceManager_Z*)r.seq);
    ASSERT_NE(mix, nullptr);
    // Four queues, one per player channel.
    EXPECT_EQ(mix->GetNbRsc(), 4);
    Animation_ZHdl a = env.LoadAnim("A", SeqClip(0.5f)), b = env.LoadAnim("B", SeqClip(0.5f)), c = env.LoadAnim("C", SeqClip(2.0f));
    mix->SetResourceAndMessage(a, 0, 0);
    mix->AddResourceAndMessage(b, 5, 0);
    // C on channel 1 lasts 2 s, so after 0.55 s that channel still plays C while channel 0 has
    // moved on to B.
    mix->SetResourceAndMessage(c, 6, 1);
    EXPECT_EQ(mix->GetCount(0), 2);
    EXPECT_EQ(mix->GetCount(1), 1);
    for (int i = 0; i < 11; ++i) r.player->Update(0.05f);
    EXPECT_EQ(r.player->GetChannel(0).m_Anim.GetPtr(), b.GetPtr());
    EXPECT_EQ(r.player->GetChannel(1).m_Anim.GetPtr(), c.GetPtr());   // its queue did not move
    EXPECT_EQ(mix->GetCurrent(1), 1);
    mix->Reset(-1, 1);
    for (s32 ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(mix->GetCount(ch), 0);
        EXPECT_FALSE(r.player->GetChannel(ch).m_Anim.IsValid());
    }
    // Channel 4 is past the four queues, so the call returns -1 and logs.
    EXPECT_EQ(mix->SetResourceAndMessage(a, 0, 4), -1);
    EXPECT_TRUE(env.Said("SequenceMixAnim : channel 4 does not exist"));
}
