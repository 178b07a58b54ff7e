// The sample world's agents after the start script on the virtual clock: the trigger volume's
// agent, and the crate's mover woken by the object driver while the camera frames the crate
// and put to sleep while the camera looks away.
#include "Support/SampleProgram.h"
#include "Shell/MainGame_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Agents/Game_Z.h"
#include "Agents/GameManager_Z.h"
#include "Agents/MovingAgent_Z.h"
#include "Agents/StreamAgent_Z.h"
#include "Agents/VolumeAgent_Z.h"
#include "Core/ClassManager_Z.h"
#include "Move/ObjectMove_Z.h"
#include "Render/World_Z.h"
#include "Agents/Camera_Z.h"
#include "Agents/CameraAgent_Z.h"
#include "Render/Renderer_Z.h"
#include "Render/Viewport_Z.h"
#include "HostDisc.h"
#include <gtest/gtest.h>
#include "TestPaths.h"

namespace {

class SampleObjects : public SampleProgramTest {
protected:
    // Boots the sample from the disc root already set and plays 60 frames once its game is there.
    void Play()
    {
        HostConfig().virtualClock = true;
        SetGameHooks(GetMainGameHooks());
        ASSERT_TRUE(StartProgram());
        RunStartScript();
        for (int i = 0; i < 60; ++i) Frame();
        ASSERT_GT(gData.m_pGameManager->GetNbGames(), 0);
    }
    static Agent_Z* AgentOn(const char* node)
    {
        Game_Z* g = gData.m_pGameManager->GetGame(0);
        World_Z* w = g ? (World_Z*)g->GetWorld() : nullptr;
        Node_Z* n = w ? (Node_Z*)w->GetNodeByName(Name_Z(node)) : nullptr;
        return n ? dynamic_cast<Agent_Z*>(n->GetAgent().GetPtr()) : nullptr;
    }
    static ObjectMove_Z* CrateMover()
    {
        MovingAgent_Z* crate = dynamic_cast<MovingAgent_Z*>(AgentOn("SampleCrate"));
        return crate ? (ObjectMove_Z*)crate->GetObjectMove() : nullptr;
    }
};

} // namespace

TEST_F(SampleObjects, TheTriggerHasItsVolumeAgentAndTheFramedCrateMoves)
{
    ASSERT_TRUE(HostDiscSetRoot(POMMET_SAMPLE_DATA));
    Play();
    EXPECT_NE(dynamic_cast<VolumeAgent_Z*>(AgentOn("SampleTrigger")), nullptr);
    ObjectMove_Z* mover = CrateMover();
    ASSERT_NE(mover, nullptr);
    EXPECT_TRUE(mover->IsActive());
    Game_Z* g = gData.m_pGameManager->GetGame(0);
    EXPECT_TRUE(g->GetObjectsGame()->IsActive());
}

// The hub's camera aims at the dog every frame, the crate in its view: with the game's camera
// agent suspended (as a pause does), turning the camera's target away is what takes the crate
// out of the view; turned back, the crate is seen again, and so with the camera agent restored.
TEST_F(SampleObjects, TheCrateSleepsWhileTheCameraLooksAwayAndWakesWhenSeenAgain)
{
    ASSERT_TRUE(HostDiscSetRoot(POMMET_SAMPLE_DATA));
    Play();
    Viewport_Z* vp = gData.m_pRenderer->GetViewport(0);
    Node_Z* node = vp->GetCamera();
    Camera_Z* camera = Viewport_Z::GetCameraObject(node);
    ASSERT_NE(camera, nullptr);
    ObjectMove_Z* mover = CrateMover();
    ASSERT_NE(mover, nullptr);
    CameraAgent_Z* cameraAgent = gData.m_pGameManager->GetGame(0)->GetCameraAgent(0);
    ASSERT_NE(cameraAgent, nullptr);
    cameraAgent->Suspend();
    const Vec3f target = camera->GetTarget();
    const Vec3f at = node->GetWorldTranslation();
    camera->SetTarget(at + (at - target) * 10.0f);     // looking the other way
    node->Changed();
    node->Update();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FALSE(mover->IsActive());
    camera->SetTarget(target);
    node->Changed();
    node->Update();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_TRUE(mover->IsActive());
    cameraAgent->Restore();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_TRUE(mover->IsActive());
}
