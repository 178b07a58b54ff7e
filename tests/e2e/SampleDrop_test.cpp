// The sample crate falls when its support goes: lifted two units above the ground slab and
// told that its father is gone (message 81), it falls under gravity and rests on the slab as
// a son of the slab's node, its collision sphere touching the ground.
#include "Support/SampleProgram.h"
#include "Agents/Camera_Z.h"
#include "Agents/Game_Z.h"
#include "Agents/Throwable_Z.h"
#include "Move/ObjectThrow_Z.h"
#include "Render/Node_Z.h"
#include "Render/Renderer_Z.h"
#include "Render/Viewport_Z.h"
#include "Render/World_Z.h"
#include "ABC_Message_Engine.h"
#include <gtest/gtest.h>

namespace {
class SampleDrop : public SampleProgramTest {};
} // namespace

TEST_F(SampleDrop, TheCrateLiftedTwoUnitsFallsAndRestsOnTheGroundSlab)
{
    ASSERT_TRUE(StartSample());
    RunStartScript();
    World_Z* w = FindWorld(Name_Z("Town"));
    ASSERT_NE(w, nullptr);
    Node_Z* crate = w->GetNodeByName(Name_Z("SampleCrate"));
    // The crate stands on the hill's flat rim, 0.01 above the slab.
    Node_Z* slab = w->GetNodeByName(Name_Z("SampleHill"));
    ASSERT_TRUE(crate && slab);
    Throwable_Z* agent = dynamic_cast<Throwable_Z*>(crate->GetAgent().GetPtr());
    ASSERT_NE(agent, nullptr);
    ObjectThrow_Z* mover = dynamic_cast<ObjectThrow_Z*>(agent->GetObjectMove().GetPtr());
    ASSERT_NE(mover, nullptr);
    const f32 restY = crate->GetWorldTranslation().y;
    // The camera steps back from its target so that the lifted crate stays in its view (the
    // object driver puts movers out of view to sleep).
    Node_Z* camNode = gData.m_pRenderer->GetViewport(0)->GetCamera();
    Camera_Z* camera = Viewport_Z::GetCameraObject(camNode);
    ASSERT_NE(camera, nullptr);
    Vec3f back = camNode->GetWorldTranslation() - camera->GetTarget();
    back.Normalize();
    camNode->SetTranslation(camNode->GetTranslation() + back * 8.0f);
    camNode->Changed();
    camNode->Update();

    crate->SetTranslation(crate->GetTranslation() + Vec3f(0.0f, 2.0f, 0.0f));
    crate->Changed();
    crate->Update();
    gData.m_pScriptManager->Send(MSG_FATHER_UNLINKED, agent, 0.0f);
    f32 lowest = 100.0f;
    for (int i = 0; i < 120; ++i) {
        Frame();
        lowest = std::min(lowest, crate->GetWorldTranslation().y);
    }
    EXPECT_TRUE(mover->IsActive());
    // At rest: no speed, no flight, under the slab's node, its sphere on the ground (y = 0).
    EXPECT_EQ(mover->GetLastEffectiveSpeed(0).GetNorm(), 0.0f);
    EXPECT_FALSE(mover->IsFlagEnable(MOVE_THROWN, 0));
    EXPECT_EQ(crate->GetFather().GetPtr(), slab);
    Object_Z* o = crate->GetObject();
    ASSERT_NE(o, nullptr);
    const Sphere_Z& s = o->GetBSphere();
    const f32 y = crate->GetWorldTranslation().y;
    EXPECT_NEAR(y, s.m_Radius - s.m_Center.y + 0.01f + 0.01f, 1e-3f);   // on the rim, 0.01 above the slab
    EXPECT_GE(lowest, y - 0.01f - 1e-4f);           // never through the slab under the rim
    EXPECT_LT(y, restY + 2.0f);
}
