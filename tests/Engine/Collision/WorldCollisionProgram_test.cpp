// The world queries in the running program: the sample data boots, Start.tsc streams the
// sample world in, and a query over it reaches its trigger volume through the collision grid.
#include "e2e/SampleProgram.h"
#include "Engine/Collision/ColTestObject.h"
#include "Core/ClassManager_Z.h"
#include "Render/WorldManager_Z.h"

class WorldCollision_ZProgram : public SampleProgramTest {};

TEST_F(WorldCollision_ZProgram, ADownwardSegmentOverTheSampleWorldHandsItsTriggerOverOnce)
{
    ASSERT_TRUE(RunSample());

    World_Z* world = FindWorld(Name_Z("SampleWorld"));
    ASSERT_NE(world, nullptr);
    Node_ZHdl trigger = world->GetNodeByName(Name_Z("SampleTrigger"));
    ASSERT_TRUE(trigger.IsValid());
    ASSERT_EQ(trigger->GetCollisionCells(), (Rect_Z{0, 2, 2, 4}));   // the volume at (-4, 0, 4), radius 1

    // Slanting down over the four cells the trigger is filed in: one candidate, met once;
    // the volume answers no segment.
    const Segment_Z down(Vec3f(-4.5f, 10.0f, 3.5f), Vec3f(-3.5f, -10.0f, 4.5f));
    ColLineResult_Z r;
    EXPECT_EQ(world->GetCollisionLines(down, r, 0x2, 0x8, NODE_COLLIDABLE, NODE_NOT_DRAWN), 0);
    SeadHandle_Z& grid = world->GetCollisionGrid();
    ASSERT_EQ(grid.GetNbZoneNodes(), 1);
    EXPECT_EQ(grid.GetZoneNode(0), (Node_Z*)trigger);

    // The same query with a recording object in the trigger's place: handed over once.
    ColTestObject_Z::Register(*gData.m_pClassManager);
    ColTestObject_ZHdl probe(gData.m_pClassManager->NewObject(Name_Z("ColTestObject"), Name_Z("Probe")));
    ASSERT_TRUE(probe.IsValid());
    const Object_ZHdl volume = trigger->GetObject();
    trigger->SetObject(probe);
    ColTestCalls().clear();
    world->GetCollisionLines(down, r, 0x2, 0x8, NODE_COLLIDABLE, NODE_NOT_DRAWN);
    ASSERT_EQ(ColTestCalls().size(), 1u);
    EXPECT_EQ(ColTestCalls()[0].node, (Node_Z*)trigger);
    EXPECT_EQ(ColTestCalls()[0].slot, "lines");
    trigger->SetObject(volume);
    ColTestCalls().clear();
}
