// The sample data set's dog as the program itself makes it: after the start script, the game
// has given the node "SampleDog" an animated agent whose player, sequence manager and animation
// class come from the node's data, and that player turns "SampleDogIdle" frame after frame: on
// the virtual clock the head ("TETE") stands elsewhere at frame 60 than at frame 30, and the
// tail's dynamic bones follow without breaking. Nothing here is built or kept by the test.
#include "e2e/SampleProgram.h"
#include "Agents/AnimatedAgent_Z.h"
#include "Agents/Game_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/PlayAnim_Z.h"
#include "Anim/SequenceManager_Z.h"
#include "Geometry/Skel_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

class SampleDogPlay : public SampleProgramTest {
protected:
    // The agent the program gave the placed dog, or null.
    static AnimatedAgent_Z* DogAgent()
    {
        GameManager_Z* gm = gData.m_pGameManager;
        if (!gm || gm->GetNbGames() < 1) return nullptr;
        World_Z* w = gm->GetGame(0)->GetWorld();
        Node_Z* dog = nullptr;
    if (w) dog = w->GetNodeByName(Name_Z("SampleDog"));
        return dog ? dynamic_cast<AnimatedAgent_Z*>(dog->GetAgent().GetPtr()) : nullptr;
    }
};

struct Pose {
    Vec3f at;
    Quat rot;
};

} // namespace

TEST_F(SampleDogPlay, TheProgramGivesTheDogAnAgentPlayingItsIdle)
{
    ASSERT_TRUE(StartSample());
    RunStartScript();
    Frame();     // the start script's last lines, its handle collection among them
    World_Z* w = gData.m_pGameManager->GetGame(0)->GetWorld();
    ASSERT_NE(w, nullptr);
    Node_Z* dog = w->GetNodeByName(Name_Z("SampleDog"));
    ASSERT_NE(dog, nullptr);
    EXPECT_NE(dog->GetFlags() & 0x800u, 0u);

    AnimatedAgent_Z* agent = DogAgent();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->GetNode().GetPtr(), dog);
    EXPECT_GE(agent->GetAnimClassId(), 0);
    EXPECT_TRUE(agent->GetSequenceManager().IsValid());
    Animation_ZHdl idle = agent->GetAnimation(0);
    ASSERT_TRUE(idle.IsValid());
    EXPECT_EQ(idle->GetName(), Name_Z("SampleDogIdle"));

    PlayAnim_Z* player = agent->GetPlayAnim();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsActive());
    EXPECT_EQ(player->GetNode().GetPtr(), dog);
    Skel_Z* skel = player->GetSkel();
    ASSERT_NE(skel, nullptr);
    EXPECT_EQ(skel->GetName(), Name_Z("SampleDogSkel"));
    EXPECT_EQ(player->GetChannel(0).GetAnim(), idle.GetPtr());
    EXPECT_TRUE(player->GetDynamicAnim().IsValid());     // the tail's DYN0 and DYN1

    AnimationManager_Z& am = *gData.m_pAnimationManager;
    Node_Z* head = skel->GetNode(am.GetFixedNodeId(AnimationManager_Z::FIXED_TETE));
    Node_Z* tip = skel->GetNode(am.GetNodeByName(Name_Z("DYN1")));
    ASSERT_NE(head, nullptr);
    ASSERT_NE(tip, nullptr);

    // The frames count from the start script's end; its objects stay the program's own.
    Pose at30{}, at60{};
    for (int frame = 1; frame <= 60; ++frame) {
        Frame();
        if (frame == 30) at30 = {head->GetWorldTranslation(), head->GetRotation()};
        if (frame == 60) at60 = {head->GetWorldTranslation(), head->GetRotation()};
        const Quat& q = tip->GetRotation();
        ASSERT_TRUE(std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) << frame;
    }
    EXPECT_EQ(DogAgent(), agent);
    EXPECT_EQ(agent->GetPlayAnim().GetPtr(), player);
    const float moved = std::fabs(at30.at.y - at60.at.y) + std::fabs(at30.rot.x - at60.rot.x);
    EXPECT_GT(moved, 0.01f);
    EXPECT_GT(player->GetChannel(0).m_Time, 0.0f);
    EXPECT_EQ(player->GetChannel(0).GetAnim(), idle.GetPtr());     // looping, still the idle
}

