// The sample data set's dog in a segment query after the start script: its level-of-detail
// object hands the query to the skin, whose "DUR" bone sphere on MOVE answers when asked for
// bone spheres; the body mesh alone is not asked.
#include "Support/SampleProgram.h"
#include "Agents/Game_Z.h"
#include "Agents/GameManager_Z.h"
#include "Collision/ObjectCollisionTools_Z.h"
#include "Geometry/Skel_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include <gtest/gtest.h>

namespace {

class SampleDogCollision : public SampleProgramTest {};

constexpr u64 H(u32 bits) { return ColFlagHigh(bits); }

} // namespace

TEST_F(SampleDogCollision, ASegmentDownOnTheDogHitsItsDurSphere)
{
    ASSERT_TRUE(StartSample());
    RunStartScript();
    for (int i = 0; i < 5; ++i) Frame();
    ASSERT_GT(gData.m_pGameManager->GetNbGames(), 0);
    World_Z* w = gData.m_pGameManager->GetGame(0)->GetWorld();
    ASSERT_NE(w, nullptr);
    Node_Z* dog = w->GetNodeByName(Name_Z("SampleDog"));
    ASSERT_NE(dog, nullptr);
    Object_Z* lod = dog->GetObject();
    ASSERT_NE(lod, nullptr);
    const Vec3f at = dog->GetWorldTranslation();
    const Segment_Z down(at + Vec3f(0.0f, 3.0f, 0.0f), at + Vec3f(0.0f, -1.0f, 0.0f));

    // The collision set (empty) and the level's meshes, without the bone spheres: no hit.
    ColLineResult_Z r = EmptyLineResult();
    EXPECT_EQ(lod->GetCollisionLines(dog, dog->GetObjectDatas(), down, r, H(0x8000 | 0x80000), 0), 0);
    EXPECT_FALSE(r.m_HasHit);

    // With them: the "DUR" sphere of radius 0.35 around MOVE, half a unit above the dog's feet.
    r = EmptyLineResult();
    ASSERT_EQ(lod->GetCollisionLines(dog, dog->GetObjectDatas(), down, r, H(0x8000 | 0x80000 | 0x100000), 0), 1);
    ASSERT_TRUE(r.m_HasHit);
    EXPECT_EQ(r.m_CollisionFlag, COLFLAG_SKIN_DUR_HIT);
    EXPECT_EQ(r.m_pNode, dog);
    ASSERT_NE(r.m_pObject, nullptr);
    EXPECT_EQ(r.m_pObject->GetGeometryType(), OBJECT_SKIN);
    Skel_Z* skel = dynamic_cast<Skel_Z*>(r.m_pObjectDatas);
    ASSERT_NE(skel, nullptr);
    ASSERT_LT(r.m_Element, skel->GetSphereList(2).GetSize());
    EXPECT_EQ(skel->GetSphereList(2)[r.m_Element].m_Name, Name_Z("DUR"));
    EXPECT_GT(r.m_Point.y, at.y + 0.5f);
    EXPECT_LT(r.m_Point.y, at.y + 1.5f);
    EXPECT_NEAR(r.m_Distance, 3.0f - (r.m_Point.y - at.y), 1e-3f);
}
