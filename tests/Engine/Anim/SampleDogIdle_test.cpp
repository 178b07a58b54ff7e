// The sample data set's dog: its skeleton and idle animation, loaded by the program from
// the sample big file, pose the bones with the keys the data kit wrote.
#include "Anim/Animation_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/RegMessage_Z.h"
#include "AnimWriters.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Support/ProgramFixture.h"
#include "Shell/MainGame_Z.h"
#include "Geometry/Skel_Z.h"
#include "HostDisc.h"
#include "TestPaths.h"
#include "SampleSet.h"

class SampleDogIdle_Program : public ProgramTest {};

TEST_F(SampleDogIdle_Program, TheIdleAnimationPosesTheLoadedSkeletonWithTheWrittenKeys)
{
    SetGameHooks(GetMainGameHooks());   // the sample's scripts run on the game's agents
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(HostDiscSetRoot(POMMET_SAMPLE_DATA));
    Console_Z& console = *gData.m_pConsole;
    ClassManager_Z& cm = *gData.m_pClassManager;
    // Sets the big-file path, enables reading and opens the sample world; the console must accept
    // each line.
    for (const char* line : {"SetBFPath BigFiles\\", "EnableBF Read", "OpenBF SampleWorld"})
        ASSERT_TRUE(console.InterpCommand(line)) << line;
    // Runs up to 600 main-loop frames while the big file loads; the next assert fails if loading
    // has not ended by then.
    for (int frame = 0; frame < 600 && cm.IsLoadingBigFile(); ++frame) _CoreMainLoop();
    ASSERT_FALSE(cm.IsLoadingBigFile());

    Skel_ZHdl skel(cm.GetObjectByName(Name_Z("SampleDogSkel"), Name_Z("Skel")));
    Animation_ZHdl anim(cm.GetObjectByName(Name_Z("SampleDogIdle"), Name_Z("Animation")));
    ASSERT_TRUE(skel.IsValid());
    ASSERT_TRUE(anim.IsValid());
    EXPECT_FLOAT_EQ(anim->GetDuration(), 2.0f);
    EXPECT_EQ(anim->GetFlags() & ANIMFLAG_LOOP, ANIMFLAG_LOOP);
    AnimationManager_Z& am = *gData.m_pAnimationManager;
    EXPECT_EQ(skel->GetNode(am.GetNodeByName(Name_Z("TETE")))->GetName(), Name_Z("TETE"));
    // The fixed SOL id maps to the skeleton's root.
    EXPECT_EQ(skel->GetNode(am.GetFixedNodeId(AnimationManager_Z::FIXED_SOL)), skel->GetRoot());

    // At 0.5 s every track stands on its second key (30 sixtieths).
    const AnimationRecord written = MakeSampleDogIdle();
    RegMessageArray_Z messages;
    s32 count = 0;
    skel->Reset();
    for (const NodeTrackRecord& rec : written.nodes) {
        SCOPED_TRACE(rec.name);
        const s32 id = am.GetNodeByName(Name_Z(rec.name.c_str()));
        const AnimationNode_Z* track = anim->GetNodeTrack(id);
        ASSERT_NE(track, nullptr);
        Node_Z* bone = skel->GetNode(id);
        ASSERT_NE(bone, nullptr);
        // Each track is evaluated alone over the empty window 0.5..0.5, which poses its bone and
        // sends no message, as count 0 confirms after the loop.
        track->UpdateFrame(0.5f, 0.5f, anim->GetDuration(), bone, messages, count);
        if (rec.position.keys.size() > 1) {
            const KeyCompVec3& k = rec.position.keys[1];
            // Stored positions are in thousandths, so each key value is scaled by 0.001.
            EXPECT_FLOAT_EQ(bone->GetTranslation().x, k.value[0] * 0.001f);
            EXPECT_FLOAT_EQ(bone->GetTranslation().y, k.value[1] * 0.001f);
            EXPECT_FLOAT_EQ(bone->GetTranslation().z, k.value[2] * 0.001f);
        }
        const KeyRotRecord& r = rec.rotation.keys[1];
        // Shifting right by 4 with sign and scaling by 0.0005 turns a stored 4096 into 256 ×
        // 0.0005 = 0.128. The 2e-3 tolerance allows for this quantisation.
        auto comp = [](int16_t v) { return float(int16_t(v >> 4)) * 0.0005f; };
        const Quat& q = bone->GetRotation();
        EXPECT_NEAR(q.x, comp(r.xyzw[0]), 2e-3f);
        EXPECT_NEAR(q.y, comp(r.xyzw[1]), 2e-3f);
        EXPECT_NEAR(q.z, comp(r.xyzw[2]), 2e-3f);
        EXPECT_NEAR(q.w, comp(r.xyzw[3]), 2e-3f);
    }
    EXPECT_EQ(count, 0);
    skel->UpdateTree();

    // The head's message 22 at 1 s: the handle word of its sound "SampleBark".
    EXPECT_TRUE(anim->GetMessageFromNode(0, 0.9f, 1.1f, 2.0f, messages, count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(messages[0].m_Id, 22u);
    BaseObject_ZHdl bark = cm.U32ToHandle(messages[0].m_Param);
    ASSERT_TRUE(bark.IsValid());
    EXPECT_EQ(((BaseObject_Z*)bark)->GetName(), Name_Z("SampleBark"));
    EXPECT_FLOAT_EQ(messages[0].m_Time, 1.0f);
}
