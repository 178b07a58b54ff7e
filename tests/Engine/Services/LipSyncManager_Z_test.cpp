#include "Support/PlayTestEnv.h"
#include "Agents/AnimatedAgent_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/PlayAnim_Z.h"
#include "Services/LipSyncManager_Z.h"
#include "Services/Sound_Z.h"
#include "Support/TestEngine.h"
#include <gtest/gtest.h>

// The mouth follows the play position through the intervals (0.5, 1.0) and (1.5, 2.0): a
// sequence of positions, each switching the mouth or not.
TEST(LipSyncManager_Z, TheMouthIsOpenInsideIntervalsBothEndsIncluded)
{
    SpeechArray_Z s;
    s.Add(Speech{0.5f, 1.0f, 0});
    s.Add(Speech{1.5f, 2.0f, 0});
    struct Step { f32 t; bool open; };
    const Step steps[] = {{0.0f, false}, {0.25f, false}, {0.5f, true}, {0.75f, true}, {1.0f, true}, {1.01f, false},
                          {1.25f, false}, {1.5f, true}, {1.9f, true}, {2.0f, true}, {2.01f, false}, {3.0f, false}};
    bool open = false;
    for (const Step& st : steps) {
        SCOPED_TRACE(st.t);
        if (LipSyncManager_Z::MustSwitch(s, st.t, open)) open = !open;
        EXPECT_EQ(open, st.open);
    }
    SpeechArray_Z none;
    EXPECT_FALSE(LipSyncManager_Z::MustSwitch(none, 0.7f, false));
}

TEST(LipSyncManager_Z, LinesThatCannotSpeakAreNotStarted)
{
    TestEngine<> env;
    LipSyncManager_Z lips;
    LipSync_ZHdl empty(env.Manager().NewObject(Name_Z("LipSync"), Name_Z("Empty")));
    LipSync_ZHdl line(env.Manager().NewObject(Name_Z("LipSync"), Name_Z("Line")));
    line->AddSpeech(0.5f, 1.0f);
    Agent_ZHdl nobody;
    EXPECT_FALSE(lips.CheckLipSync(empty, nobody));
    EXPECT_FALSE(lips.CheckLipSync(line, nobody));
    lips.PlayLipSync(3, line, nobody);
    EXPECT_FALSE(lips.GetLipTrack(3).m_bActive);
    EXPECT_EQ(lips.GetLipTrack(3).m_nChannel, -1);
    lips.PlayLipSync(-1, line, nobody);                  // out of range: nothing
    lips.PlayLipSync(32, line, nobody);
    lips.SetEnabled(0);
    lips.Update(0.1f);
    lips.StopLipSync(3);
    EXPECT_FALSE(lips.GetLipTrack(3).m_bActive);
}

namespace {

// The animation class "Face": idle, the open mouth (6) and the looping closed mouth (7).
void LoadFaceClass(AnimationManager_Z& am)
{
    PayloadWriter w;
    const std::pair<s32, const char*> anims[] = {{0, "Idle"}, {6, "MouthOpen"}, {7, "MouthClosed"}};
    w.U32(3);
    for (auto& [key, name] : anims) {
        w.S32(key);
        w.Link(name);
    }
    w.U32(0);
    std::vector<uint8_t> bytes = w.Data();
    void* cursor = bytes.data();
    LoadBounds_Z bounds(bytes.data(), bytes.size());
    am.Load(Name_Z("Face"), Name_Z("Face"), &cursor);
    am.UpdateLinks(Name_Z("Face"), Name_Z("Face"));
}

AnimationRecord Clip(uint16_t flags = 0)
{
    AnimationRecord a;
    a.duration = 1.0f;
    a.flags = flags;
    a.nodes = {Slide("TETE", 60, 1.0f)};
    return a;
}

// A speaking animated agent on the skinned node "Face", its mouth animations loaded.
struct Speaker {
    PlayTestEnv env;
    Animation_ZHdl idle, open, closed;
    AnimatedAgent_Z* agent = nullptr;
    ABC_AgentHdl handle;
    Node_ZHdl node;

    Speaker()
    {
        idle = env.LoadAnim("Idle", Clip());
        open = env.LoadAnim("MouthOpen", Clip());
        closed = env.LoadAnim("MouthClosed", Clip(ANIMFLAG_LOOP));
        LoadFaceClass(env.Anim());
        Skel_ZHdl skel = env.Skeleton("Head", {{"SOL", "", {0, 0, 0}}, {"TETE", "SOL", {0, 0, 0}}});
        TestObject_ZHdl skin = env.New<TestObject_ZHdl>("TestObject", "Face");
        skin->Set(OBJECT_SKIN, 0, Sphere_Z(Vec3f(0, 0, 0), 1.0f));
        node = env.New<Node_ZHdl>("Node", "FaceNode");
        node->SetObject(skin);
        node->SetObjectDatas(skel);
        node->EnableFlag(0x800, 0);
        node->InitNode();
        handle = env.runtime->NewAgent("AnimatedAgent_Z");
        agent = dynamic_cast<AnimatedAgent_Z*>((ABC_Agent*)handle);
        agent->UseNode(node);
        agent->SetFlags(LipSyncManager_Z::AGENT_FLAG_SPEAKS);
    }
    PlayAnim_Z::MixAnim_Z& Channel(s32 c) { return agent->GetPlayAnim()->GetChannel(c); }
    BaseObject_Z* On(s32 c) { return Channel(c).m_Anim.GetPtr(); }
};

} // namespace

// A line with the intervals (0.5, 1.0) and (1.5, 2.0) on a speaking agent: the mouth opens and
// closes on the first free channel of 1..3, which loses its full search; the closed mouth stops
// looping; a new line on an active track first closes the old mouth.
TEST(LipSyncManager_Z, ALineOpensAndClosesTheMouthOfAnAnimatedAgent)
{
    Speaker s;
    ASSERT_TRUE(s.agent->GetPlayAnim().IsValid());
    LipSync_ZHdl line(s.env.New<LipSync_ZHdl>("LipSync", "Line"));
    line->AddSpeech(0.5f, 1.0f);
    line->AddSpeech(1.5f, 2.0f);
    LipSyncManager_Z lips;
    // Channel 1 busy: the line takes channel 2.
    s.agent->GetPlayAnim()->SetAnim(s.idle, 1, false);
    ASSERT_NE(s.On(1), nullptr);
    ASSERT_EQ(s.On(2), nullptr);
    s.Channel(2).m_Flags |= PlayAnim_Z::CHANNEL_FULL_SEARCH;
    ASSERT_TRUE(s.closed->GetFlags() & ANIMFLAG_LOOP);
    EXPECT_TRUE(lips.CheckLipSync(line, Agent_ZHdl(s.handle)));
    EXPECT_FALSE(s.closed->GetFlags() & ANIMFLAG_LOOP);
    lips.PlayLipSync(4, line, Agent_ZHdl(s.handle));
    ASSERT_TRUE(lips.GetLipTrack(4).m_bActive);
    ASSERT_EQ(lips.GetLipTrack(4).m_nChannel, 2);
    EXPECT_FALSE(s.Channel(2).m_Flags & PlayAnim_Z::CHANNEL_FULL_SEARCH);

    struct Step { f32 t; BaseObject_Z* on; bool open; };
    const Step steps[] = {{0.2f, nullptr, false},       {0.5f, s.open.GetPtr(), true},
                          {0.9f, s.open.GetPtr(), true}, {1.2f, s.closed.GetPtr(), false},
                          {1.6f, s.open.GetPtr(), true}, {2.5f, s.closed.GetPtr(), false}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.t);
        lips.DoLipSync(4, st.t);
        EXPECT_EQ(s.On(2), st.on);
        EXPECT_EQ(lips.GetLipTrack(4).m_bMouthOpen != 0, st.open);
    }

    // Open again, then a new line on the same track: the old mouth closes first.
    lips.DoLipSync(4, 0.7f);
    ASSERT_EQ(s.On(2), s.open.GetPtr());
    s.agent->GetPlayAnim()->SetAnim(s.idle, 3, false);               // channel 3 busy too: the new line finds channel 2 again
    lips.PlayLipSync(4, line, Agent_ZHdl(s.handle));
    EXPECT_EQ(s.On(2), s.closed.GetPtr());
    EXPECT_TRUE(lips.GetLipTrack(4).m_bActive);
    EXPECT_FALSE(lips.GetLipTrack(4).m_bMouthOpen);

    // The end of the sound (position -1) stops the track.
    lips.DoLipSync(4, -1.0f);
    EXPECT_FALSE(lips.GetLipTrack(4).m_bActive);
}

// Played through the sound manager on the agent's node, a sound linking a line starts the
// line on the sound's track; stopping the sound closes the mouth.
TEST(LipSyncManager_Z, ASoundWithALineStartsItOnItsTrack)
{
    Speaker s;
    LipSync_ZHdl line(s.env.New<LipSync_ZHdl>("LipSync", "Line"));
    line->AddSpeech(0.5f, 1.0f);
    Sound_ZHdl voice(s.env.New<Sound_ZHdl>("Sound", "Voice"));
    voice->SetFlags(SOUND_HAS_LIPSYNC | SOUND_NO_RANGE);   // no camera in this test
    voice->GetLipSync() = line;
    LipSyncManager_Z lips;
    gData.m_pLipSyncManager = &lips;
    const s32 track = s.env.sound->SoundManager_Z::PlaySound(voice, 0, s.node, Node_ZHdl());
    ASSERT_GE(track, 0);
    EXPECT_TRUE(lips.GetLipTrack(track).m_bActive);
    const s32 channel = lips.GetLipTrack(track).m_nChannel;
    ASSERT_GE(channel, 1);
    lips.DoLipSync(track, 0.6f);
    EXPECT_EQ(s.On(channel), s.open.GetPtr());
    s.env.sound->SoundManager_Z::StopSound(voice, s.node, 0.0f);
    EXPECT_EQ(s.On(channel), s.closed.GetPtr());
    EXPECT_FALSE(lips.GetLipTrack(track).m_bActive);
    gData.m_pLipSyncManager = nullptr;
}
