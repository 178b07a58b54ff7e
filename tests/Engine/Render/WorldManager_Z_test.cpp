/*
 * Checks that the world manager's registered worlds stay reachable through collection after test
 * handles are dropped, with their nodes still attached. Deleting the manager sets the world's id
 * to -1. The world then lives only until the next collection, which RemoveWorld with an empty
 * handle triggers even though a test handle still names it.
 */
#include "Render/WorldManager_Z.h"
#include "Support/SceneTestEnv.h"

TEST(WorldManager_Z, RegisteredWorldsAreRootsAndTheManagerReleasesThem)
{
    SceneTestEnv env;
    World_ZHdl a = env.NewWorld("A");
    Node_ZHdl son = env.NodeAt("Son", VEC3F_NULL, a->GetRoot());
    World_Z* raw = a;
    a = World_ZHdl();
    Node_Z* rawSon = son;
    son = Node_ZHdl();
    gData.m_pClassManager->CheckHandles();   // reached through the world manager's root
    ASSERT_TRUE(gData.m_pWorldManager->IsWorld(0));
    EXPECT_EQ((World_Z*)gData.m_pWorldManager->GetWorld(0), raw);
    EXPECT_EQ((Node_Z*)raw->GetRoot()->GetHeadSon(), rawSon);
    EXPECT_EQ(gData.m_pWorldManager->StartAnimationOnNode(Node_ZHdl()), 0);

    World_ZHdl keep(gData.m_pWorldManager->GetWorld(0));
    delete gData.m_pWorldManager;
    gData.m_pWorldManager = new WorldManager_Z;
    EXPECT_TRUE(keep.IsValid());   // still held here
    EXPECT_EQ(keep->GetWorldId(), -1);
    gData.m_pWorldManager->RemoveWorld(World_ZHdl());   // nothing to free; still collects
    EXPECT_FALSE(keep.IsValid());
}
