#include "SampleParts.h"
#include "PathWriters.h"

namespace {

constexpr uint16_t KIND_LIGHT = 13, KIND_COLLISIONVOL = 15, KIND_OMNI = 17;

} // namespace

// A small box mesh around its origin in one material, kept out of the collision grid.
MeshRecord SmallBoxMesh(const SceneVec3& half, const std::string& material)
{
    MeshRecord m;
    m.head.kind = SAMPLE_KIND_MESH;
    m.head.flags = SAMPLE_OBJFLAG_NO_COLLISION_GRID;
    AddMeshBox(m, {0.0f, 0.0f, 0.0f}, half, 0);
    m.materials = {material};
    FitMeshSphere(m);
    return m;
}

std::vector<std::string> AddSampleScene(std::vector<SceneRecord>& records, SampleGrids& grids)
{
    auto record = [&records](const std::string& cls, const std::string& name) -> PayloadWriter& {
        return AddSampleRecord(records, cls, name);
    };

    // Scene objects.
    ObjectHeadRecord sunHead;
    sunHead.kind = KIND_LIGHT;
    sunHead.flags = SAMPLE_OBJFLAG_NO_COLLISION_GRID;
    sunHead.sphere = {{0.0f, 0.0f, 1.0f}, 1.0f};
    LightRecord sun;
    sun.color = {1.0f, 0.95f, 0.8f};
    sun.ambient = {0.3f, 0.3f, 0.35f};
    WriteLight(record("Light", "SampleSunLight"), "SampleSunLight", sunHead, sun);

    ObjectHeadRecord lampHead;
    lampHead.kind = KIND_OMNI;
    lampHead.sphere = {{0.0f, 0.0f, 0.0f}, 4.0f};
    OmniRecord lamp;
    lamp.color = {1.0f, 0.6f, 0.2f};
    lamp.attenuation[0] = lamp.attenuation[1] = 2.0f;
    lamp.range[0] = lamp.range[1] = 4.0f;
    WriteOmni(record("Omni", "SampleLampOmni"), "SampleLampOmni", lampHead, lamp);

    ObjectHeadRecord volHead;
    volHead.kind = KIND_COLLISIONVOL;
    volHead.sphere = {{0.0f, 0.5f, 0.0f}, 1.5f};
    CollisionVolRecord vol;
    vol.boxes.resize(1);
    // A 2 x 1 x 2 box standing on the ground beside the crate, which can be pushed into it.
    vol.boxes[0].toBox = {0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, -0.5f, 0.0f, 1.0f};
    vol.inMessage = 1;
    vol.outMessage = 2;
    vol.nodeParams[0] = "SampleMarker";
    vol.agentClass = "VolumeAgent_Z";
    WriteCollisionVol(record("CollisionVol", "SampleTriggerVol"), "SampleTriggerVol", volHead, vol);

    // Nodes: the root's sons are Sun, Lamp, Trigger in list order; Marker hangs under Trigger.
    const SceneVec3 sunAt{0.0f, 5.0f, 0.0f}, lampAt{3.0f, 1.0f, -2.0f}, trigAt{-3.0f, 0.0f, 0.0f}, markAt{1.0f, 0.0f, 0.0f};
    GridBuilder& display = grids.display;
    GridBuilder& omni = grids.omni;
    GridBuilder& collision = grids.collision;

    NodeRecord root;
    root.headSon = "SampleSun";
    root.flags |= SAMPLE_NODE_LIGHTING_CHANGED;   // the first world update hands the lights down

    NodeRecord sunNode = NodeAt(sunAt, "SampleSunLight");
    sunNode.nextBrother = "SampleLamp";
    sunNode.displayEntry = display.Add("SampleSun", {SampleAdd(sunAt, {0.0f, 0.0f, 1.0f}), 1.0f}, sunNode.displayCells);

    NodeRecord lampNode = NodeAt(lampAt, "SampleLampOmni");
    lampNode.prevBrother = "SampleSun";
    lampNode.nextBrother = "SampleTrigger";
    lampNode.displayEntry = omni.Add("SampleLamp", {lampAt, 4.0f}, lampNode.displayCells);

    NodeRecord trigNode = NodeAt(trigAt, "SampleTriggerVol");
    trigNode.prevBrother = "SampleLamp";
    trigNode.nextBrother = "SamplePath";
    trigNode.headSon = "SampleMarker";
    const SceneSphere trigWorld{SampleAdd(trigAt, volHead.sphere.center), volHead.sphere.radius};
    trigNode.displayEntry = display.Add("SampleTrigger", trigWorld, trigNode.displayCells);
    trigNode.collisionEntry = collision.Add("SampleTrigger", trigWorld, trigNode.collisionCells);

    NodeRecord markNode;
    markNode.father = "SampleTrigger";
    markNode.translation = markAt;
    const SceneVec3 markWorld = SampleAdd(trigAt, markAt);
    markNode.world = Translated(markWorld);
    markNode.invWorld = Translated({-markWorld.x, -markWorld.y, -markWorld.z});

    // A walking path over the ground, its node at the origin.
    const SplineRecord path = SmoothSpline({{-6.0f, 0.0f, 6.0f}, {-2.0f, 0.0f, 5.0f}, {2.0f, 0.0f, 6.0f}, {6.0f, 0.0f, 5.0f}});
    const SceneSphere pathSphere{{0.0f, 0.0f, 5.5f}, 6.5f};
    WriteSpline(record("Spline", "SamplePathSpline"), "SamplePathSpline", PathHead(KIND_SPLINE, pathSphere), path);
    NodeRecord pathNode;
    pathNode.father = "SampleRoot";
    pathNode.prevBrother = "SampleTrigger";
    pathNode.nextBrother = "SampleGraphPoint";
    pathNode.object = "SamplePathSpline";
    pathNode.displayEntry = display.Add("SamplePath", pathSphere, pathNode.displayCells);

    // A small graph over the ground: a chain of five points from x = -6 to 6 with a branch
    // to (0, 0, 7) from the middle; its graph point stands on the middle vertex.
    GraphRecord graph;
    graph.levels.push_back(MakeGraphLevel(
        {{-6.0f, 0.0f, 2.0f}, {-3.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 3.0f}, {3.0f, 0.0f, 2.0f}, {6.0f, 0.0f, 2.0f},
         {0.0f, 0.0f, 7.0f}},
        {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {2, 5}}, 2));
    WriteGraph(record("Graph", "SampleGraph"), "SampleGraph", PathHead(KIND_GRAPH), graph);
    WriteGraphDummy(record("GraphDummy", "SampleGraphDummy"), "SampleGraphDummy", PathHead(KIND_GRAPHDUMMY), 0);
    const SceneVec3 graphAt{0.0f, 0.0f, 3.0f};
    NodeRecord graphNode = NodeAt(graphAt, "SampleGraphDummy");
    graphNode.prevBrother = "SamplePath";
    graphNode.nextBrother = "SampleHidden";
    graphNode.displayEntry = display.Add("SampleGraphPoint", {graphAt, 0.0f}, graphNode.displayCells);

    // A cull mask: a 3 x 3 square standing across the camera's view at z = -6 (the camera of
    // a game stands at the origin looking along -z), and a small mesh just behind it.
    const SplineZoneRecord mask = OneZone({{-1.5f, -1.5f, -6.0f}, {1.5f, -1.5f, -6.0f}, {1.5f, 1.5f, -6.0f},
                                           {-1.5f, 1.5f, -6.0f}}, 0.0f);
    WriteCullMask(record("CullMask", "SampleCullMask"), "SampleCullMask",
                  PathHead(KIND_CULLMASK, {{0.0f, 0.0f, -6.0f}, 2.2f}), mask);
    const MeshRecord hiddenMesh = SmallBoxMesh({0.35f, 0.35f, 0.35f}, "SampleStone");
    WriteMesh(record("Mesh", "SampleHiddenMesh"), "SampleHiddenMesh", hiddenMesh);
    const SceneVec3 hiddenAt{0.0f, 0.0f, -7.0f};
    NodeRecord hiddenNode = NodeAt(hiddenAt, "SampleHiddenMesh");
    hiddenNode.prevBrother = "SampleGraphPoint";
    hiddenNode.nextBrother = "SampleSlab";
    hiddenNode.data.className = "MeshData";
    hiddenNode.data.objectName = "SampleHiddenData";
    WriteMeshData(hiddenNode.data.payload, "SampleHiddenData", {0, hiddenMesh.head.sphere});
    hiddenNode.displayEntry = display.Add("SampleHidden", {hiddenAt, 0.5f}, hiddenNode.displayCells);

    WriteNode(record("Node", "SampleRoot"), "SampleRoot", root);
    WriteNode(record("Node", "SampleSun"), "SampleSun", sunNode);
    WriteNode(record("Node", "SampleLamp"), "SampleLamp", lampNode);
    WriteNode(record("Node", "SampleTrigger"), "SampleTrigger", trigNode);
    WriteNode(record("Node", "SampleMarker"), "SampleMarker", markNode);
    WriteNode(record("Node", "SamplePath"), "SamplePath", pathNode);
    WriteNode(record("Node", "SampleGraphPoint"), "SampleGraphPoint", graphNode);
    WriteNode(record("Node", "SampleHidden"), "SampleHidden", hiddenNode);
    return {"SampleRoot",   "SampleSun",  "SampleLamp",       "SampleTrigger",
            "SampleMarker", "SamplePath", "SampleGraphPoint", "SampleHidden"};
}
