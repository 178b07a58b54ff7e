// The sample data set's dog played by an animation player after the start script: on the
// virtual clock, its head ("TETE") stands elsewhere at frame 60 than at frame 30, and the
// tail's dynamic bones follow without breaking.
#include "e2e/SampleProgram.h"
#include "Shell/MainGame_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Agents/GameManager_Z.h"
#include "Agents/StreamAgent_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/PlayAnim_Z.h"
#include "Core/ClassManager_Z.h"
#include "HostDisc.h"
#include "Services/SoundManager_Z.h"
#include <utility>
#include <gtest/gtest.h>
#include <cmath>
#include "TestPaths.h"

namespace {

class SampleDogPlay : public SampleProgramTest {};

// Before the sample world has a node that shows the dog, nothing holds its skeleton and
// animation through the start script's handle collection: this sound service (a root of the
// collector) keeps them by name, as a dog's node and animation class will.
class KeepDogSound : public SoundManager_Z {
public:
    int MarkHandles() override
    {
        SoundManager_Z::MarkHandles();
        ClassManager_Z& cm = *gData.m_pClassManager;
        for (auto [name, cls] : {std::pair{"SampleDogSkel", "Skel"}, std::pair{"SampleDogIdle", "Animation"}})
            if (BaseObject_Z* o = cm.GetObjectByName(Name_Z(name), Name_Z(cls))) o->MarkHandles();
        if (BaseObject_Z* p = player) p->MarkHandles();
        return 1;
    }
    BaseObject_ZHdl player;
};

struct Pose {
    Vec3f at;
    Quat rot;
};

} // namespace

TEST_F(SampleDogPlay, TheHeadMovesBetweenFramesThirtyAndSixty)
{
    ASSERT_TRUE(StartSample());
    KeepDogSound* keep = new KeepDogSound;
    Replace(gData.m_pSoundManager, keep);
    RunStartScript();
    ClassManager_Z& cm = *gData.m_pClassManager;
    Skel_ZHdl skel(cm.GetObjectByName(Name_Z("SampleDogSkel"), Name_Z("Skel")));
    Animation_ZHdl idle(cm.GetObjectByName(Name_Z("SampleDogIdle"), Name_Z("Animation")));
    ASSERT_TRUE(skel.IsValid());
    ASSERT_TRUE(idle.IsValid());

    PlayAnim_ZHdl player(cm.NewObject(Name_Z("PlayAnim"), Name_Z("SampleDogPlayer")));
    ASSERT_TRUE(player.IsValid());
    keep->player = player;
    player->SetSkel(skel);
    ASSERT_TRUE(player->GetDynamicAnim().IsValid());     // the tail's DYN0 and DYN1
    player->SetAnim(idle, 0, false);
    player->Activate();
    AnimationManager_Z& am = *gData.m_pAnimationManager;
    Node_Z* head = skel->GetNode(am.GetFixedNodeId(AnimationManager_Z::FIXED_TETE));
    Node_Z* tip = skel->GetNode(am.GetNodeByName(Name_Z("DYN1")));
    ASSERT_NE(head, nullptr);
    ASSERT_NE(tip, nullptr);

    Pose at30{}, at60{};
    for (int frame = 1; frame <= 60; ++frame) {
        Frame();
        if (frame == 30) at30 = {head->GetWorldTranslation(), head->GetRotation()};
        if (frame == 60) at60 = {head->GetWorldTranslation(), head->GetRotation()};
        const Quat& q = tip->GetRotation();
        ASSERT_TRUE(std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) << frame;
    }
    const float moved = std::fabs(at30.at.y - at60.at.y) + std::fabs(at30.rot.x - at60.rot.x);
    EXPECT_GT(moved, 0.01f);
    EXPECT_GT(player->GetChannel(0).m_Time, 0.0f);
}
