#include "SampleParts.h"
#include "RenderWriters.h"

std::vector<SceneRecord> MakeSampleWorld()
{
    // The sky, the materials, their textures and the sample picture come first.
    std::vector<SceneRecord> records = MakeSampleRender();
    auto record = [&records](const std::string& cls, const std::string& name) -> PayloadWriter& {
        return AddSampleRecord(records, cls, name);
    };
    SampleGrids grids;
    // The scene objects and their nodes.
    std::vector<std::string> nodes = AddSampleScene(records, grids);

    // The ground slab, the crate and the skinned dog (MakeSampleGeometry), after the hidden mesh.
    SampleGeometry geometry = MakeSampleGeometry(grids.display, &grids.collision);
    geometry.nodes.front().second.prevBrother = "SampleHidden";
    for (SceneRecord& r : geometry.resources) records.push_back(std::move(r));
    // The player's walk, after the dog.
    AddSampleWalk(records, grids, geometry.nodes);
    // The animated parts, after the walk.
    std::vector<NestedObjectRecord> animFrames;
    AddSampleAnims(records, grids, geometry.nodes, animFrames);
    // The patch-surface hill and the fountain, after the animated parts.
    AddSampleHill(records, grids, geometry.nodes);
    // The breakable object, after the hill.
    AddSampleBreakable(records, grids, geometry.nodes);
    // The other character and the searchable bag, after the breakable object.
    AddSampleOthers(records, grids, geometry.nodes);
    // The hub's places: Mirabine's, the teleport volumes, the trunk and the wall with its route.
    AddSampleHubTown(records, grids, geometry.nodes);
    // The walkable floor round the hub's wall, after the hub's places.
    AddSampleHubFloor(records, grids, geometry.nodes);
    for (const auto& [name, node] : geometry.nodes) WriteNode(record("Node", name), name, node);

    // The dog's skeleton and its idle animation (its skin comes with the meshes).
    WriteSkel(record("Skel", "SampleDogSkel"), "SampleDogSkel", MakeSampleDogSkel());
    WriteAnimation(record("Animation", "SampleDogIdle"), "SampleDogIdle", MakeSampleDogIdle());
    WriteAnimation(record("Animation", "SampleDogWait"), "SampleDogWait", MakeSampleDogWait());
    WriteAnimation(record("Animation", "SampleDogLongWait"), "SampleDogLongWait", MakeSampleDogLongWait());
    // The bark the idle animation's message 22 plays.
    WriteSound(record("Sound", "SampleBark"), "SampleBark", MakeSampleBark());

    AddSampleLibraries(records);
    AddSampleHubCharacters(records);
    AddSampleCameraZone(records);
    AddSampleHubCameraZone(records);
    AddSampleCutscene(records);

    WorldRecord world;
    world.nodes = nodes;
    for (const auto& node : geometry.nodes) world.nodes.push_back(node.first);
    world.omniNodes = {"SampleLamp"};
    world.root = "SampleRoot";
    world.displayGrid = grids.display.Record();
    world.omniGrid = grids.omni.Record();
    world.collisionGrid = grids.collision.Record();
    world.warp = "SampleSky";
    world.graphs = {"SampleGraph", "HubWallGraph"};
    world.cullMasks = {"SampleCullMask"};
    world.cameraZones = {"SampleCameraZone", "HubCameraZone"};
    world.animFrames = std::move(animFrames);
    // Named after the hub level it is the world of (level 9, "Town"): the hub's zone name.
    WriteWorld(record("World", "Town"), "Town", world);
    return records;
}

std::vector<SceneRecord> MakeFatherLoopWorld()
{
    std::vector<SceneRecord> records(3);
    NodeRecord a, b;
    a.father = "LoopB";
    b.father = "LoopA";
    a.flags = b.flags = SAMPLE_NODE_LIGHTING_CHANGED;
    records[0] = {"Node", "LoopA", {}};
    WriteNode(records[0].payload, "LoopA", a);
    records[1] = {"Node", "LoopB", {}};
    WriteNode(records[1].payload, "LoopB", b);
    WorldRecord world;
    world.nodes = {"LoopA", "LoopB"};
    GridBuilder grid(-8.0f, -8.0f, 16.0f, 16.0f, 2, 2);
    world.displayGrid = world.omniGrid = world.collisionGrid = grid.Record();
    records[2] = {"World", "LoopWorld", {}};
    WriteWorld(records[2].payload, "LoopWorld", world);
    return records;
}
