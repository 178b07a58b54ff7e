// The world queries in the running program: the sample data boots, Start.tsc streams the
// sample world in, and a query over it reaches its trigger volume through the collision grid.
#include "Support/SampleProgram.h"
#include "Support/ColTestObject.h"
#include "Core/ClassManager_Z.h"
#include "Geometry/Lod_Z.h"
#include "Render/WorldManager_Z.h"
#include <set>

class WorldCollision_ZProgram : public SampleProgramTest {};

TEST_F(WorldCollision_ZProgram, ADownwardSegmentOverTheSampleWorldHandsItsTriggerOverOnce)
{
    ASSERT_TRUE(RunSample());

    World_Z* world = FindWorld(Name_Z("Town"));
    ASSERT_NE(world, nullptr);
    Node_ZHdl trigger = world->GetNodeByName(Name_Z("SampleTrigger"));
    ASSERT_TRUE(trigger.IsValid());
    ASSERT_EQ(trigger->GetCollisionCells(), (Rect_Z{0, 1, 2, 3}));   // the volume around (-3, 0.5, 0), radius 1.5

    // Slanting down over the cells the trigger is filed in: the trigger and the ground slab
    // under the whole world, each met once; the volume answers no segment, the slab none
    // without the mesh bit.
    const Segment_Z down(Vec3f(-4.4f, 10.0f, -0.5f), Vec3f(-4.2f, -10.0f, 0.5f));
    ColLineResult_Z r;
    EXPECT_EQ(world->GetCollisionLines(down, r, 0x2, 0x8, NODE_COLLIDABLE, NODE_NOT_DRAWN), 0);
    // The cells crossed also file the hub's trunk, met once too though the segment misses it.
    SeadHandle_Z& grid = world->GetCollisionGrid();
    std::multiset<Node_Z*> met;
    for (s32 i = 0; i < grid.GetNbZoneNodes(); ++i) met.insert(grid.GetZoneNode(i));
    const std::multiset<Node_Z*> expected = {(Node_Z*)trigger, (Node_Z*)world->GetNodeByName(Name_Z("SampleSlab")),
                                             (Node_Z*)world->GetNodeByName(Name_Z("HubTrunk"))};
    EXPECT_EQ(met, expected);

    // The same query with a recording object in the trigger's place: handed over once.
    ColTestObject_Z::Register(*gData.m_pClassManager);
    ColTestObject_ZHdl probe(gData.m_pClassManager->NewObject(Name_Z("ColTestObject"), Name_Z("Probe")));
    ASSERT_TRUE(probe.IsValid());
    const Object_ZHdl volume = trigger->GetObject();
    trigger->SetObject(probe);
    ColTestCalls().clear();
    world->GetCollisionLines(down, r, 0x2, 0x8, NODE_COLLIDABLE, NODE_NOT_DRAWN);
    ASSERT_EQ(ColTestCalls().size(), 1u);   // the slab is no recording object
    EXPECT_EQ(ColTestCalls()[0].node, (Node_Z*)trigger);
    EXPECT_EQ(ColTestCalls()[0].slot, "lines");
    trigger->SetObject(volume);
    ColTestCalls().clear();
}

TEST_F(WorldCollision_ZProgram, TheSampleCrateAndTriggerAnswerTheWorldQueries)
{
    ASSERT_TRUE(RunSample());
    World_Z* world = FindWorld(Name_Z("Town"));
    ASSERT_NE(world, nullptr);
    Node_ZHdl crate = world->GetNodeByName(Name_Z("SampleCrate"));
    Node_ZHdl slab = world->GetNodeByName(Name_Z("SampleSlab"));
    Node_ZHdl trigger = world->GetNodeByName(Name_Z("SampleTrigger"));
    ASSERT_TRUE(crate.IsValid() && slab.IsValid() && trigger.IsValid());

    // A segment dropped onto the crate meets its box volume's top face before the slab (the
    // crate's level-of-detail object hands a segment asking for no volume set to its mesh).
    const u64 meshBoxes = ColFlagHigh(COLFLAG_HI_MESH | COLFLAG_HI_MESH_BOX | COLFLAG_HI_MESH_LINES) | 0x2;
    Lod_Z* crateLod = dynamic_cast<Lod_Z*>((Object_Z*)crate->GetObject());
    ASSERT_TRUE(crateLod && crateLod->GetNbLevels() == 1);
    const Segment_Z drop(Vec3f(0.2f, 5.0f, -0.1f), Vec3f(0.2f, -5.0f, -0.1f));
    ColLineResult_Z r;
    ASSERT_EQ(world->GetCollisionLines(drop, r, meshBoxes, 0x8, NODE_COLLIDABLE, NODE_NOT_DRAWN), 1);
    EXPECT_EQ(r.m_pNode, (Node_Z*)crate);
    EXPECT_EQ(r.m_pObject, crateLod->GetLevelObject(0));
    EXPECT_EQ(r.m_CollisionFlag, ColFlagHigh(0x140));
    EXPECT_EQ(r.m_Element, 0);
    EXPECT_NEAR(r.m_Distance, 4.0f, 1e-4f);
    EXPECT_NEAR(r.m_Point.y, 1.0f, 1e-4f);
    EXPECT_NEAR(r.m_Normal.y, 1.0f, 1e-4f);
    // Beside the crate the slab's strips answer.
    const Segment_Z beside(Vec3f(3.2f, 5.0f, 2.1f), Vec3f(3.2f, -5.0f, 2.1f));
    ASSERT_EQ(world->GetCollisionLines(beside, r, meshBoxes, 0x8, NODE_COLLIDABLE, NODE_NOT_DRAWN), 1);
    EXPECT_EQ(r.m_pNode, (Node_Z*)slab);
    EXPECT_NEAR(r.m_Point.y, 0.0f, 1e-4f);

    // A move between two points inside the trigger: code 2 (inside), from its node.
    ColLineResult_Z slots[4];
    for (ColLineResult_Z& s : slots) s.m_HasHit = 0;
    ASSERT_EQ(world->GetCollisions(Sphere_Z(Vec3f(-3.5f, 0.5f, 0.2f), 0.3f), Vec3f(-2.5f, 0.5f, -0.2f), 1.5f, slots, 4,
                                   COLFLAG_VOLUME_HIT, 0, NODE_COLLIDABLE, NODE_NOT_DRAWN),
              1);
    EXPECT_EQ(slots[0].m_pNode, (Node_Z*)trigger);
    EXPECT_EQ(slots[0].m_VolumeCrossing, 2u);
    EXPECT_EQ(slots[0].m_CollisionFlag, COLFLAG_VOLUME_HIT);
    EXPECT_EQ(slots[1].m_HasHit, 0);
}
