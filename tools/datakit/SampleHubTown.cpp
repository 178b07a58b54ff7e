// The hub's own places in the Town's world, clear of the hill's mound (world space, the ground
// at y = 0), all in the view of the hub's camera zone:
//   "Pos_Mirabine" (-3.5, 0, -1.6), left of the dog's start, where the hub creates Mirabine from
//   the object library "SampleTownChars", facing the dog; "Pos_POMMET_Mirabine" in front of her;
//   the teleport volumes "HubVolume1" (-1, 0, 1.6) in front of the dog, id 1 leading to id 2,
//   and "HubVolume2" (3.2, 0, 1.2) on the hill's flat rim, an arrival place only; both name the
//   node "Town", the world itself;
//   the searchable trunk "HubTrunk" (-4, 0, -3.2), class "INT_Trunk", behind Mirabine, whose
//   son "HubTrunkCamPath" is the interaction camera's path while the dog searches it;
//   the wall "HubWall", x in [1.5, 1.7], z in [-5.8, -4.2], whose first son "HubWallRoute" is a
//   navigation graph point on the world's graph 1, a ring of six points round the wall.
#include "SampleParts.h"
#include "AnimWriters.h"
#include "GameWriters.h"
#include "PathWriters.h"
#include "RenderWriters.h"
#include "SurfaceWriters.h"
#include <cmath>

namespace {

constexpr uint16_t KIND_SKIN = 3, KIND_LOD = 5, KIND_COLLISIONVOL = 15;
constexpr float CHAR_SCALE = 0.5f;
// Messages of a volume the dog walks into and out of.
constexpr int32_t MSG_PLAYER_IN = 108, MSG_PLAYER_OUT = 109;

// A node at t turned by yaw about the vertical (its forward axis, the third row, is
// (sin yaw, 0, cos yaw)), under the root.
NodeRecord PlaceNode(const SceneVec3& t, float yaw, const std::string& object = "")
{
    NodeRecord n = NodeAt(t, object);
    const float c = std::cos(yaw), s = std::sin(yaw);
    n.rotation = {std::cos(yaw * 0.5f), 0.0f, std::sin(yaw * 0.5f), 0.0f};
    n.rotInWorld = {c, 0.0f, -s, 0.0f, 1.0f, 0.0f, s, 0.0f, c};
    n.invRotInWorld = {c, 0.0f, s, 0.0f, 1.0f, 0.0f, -s, 0.0f, c};
    n.world = {c, 0.0f, -s, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, s, 0.0f, c, 0.0f, t.x, t.y, t.z, 1.0f};
    // The inverse: the transposed rotation, then the translation turned back.
    const float ix = -(t.x * c + t.z * s), iz = -(-t.x * s + t.z * c);
    n.invWorld = {c, 0.0f, s, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, -s, 0.0f, c, 0.0f, ix, -t.y, iz, 1.0f};
    return n;
}

void AddNode(SampleNodes& nodes, const std::string& name, NodeRecord node)
{
    LinkSampleBrother(nodes, name, node);
    nodes.push_back({name, node});
}

// A node under father, at its father's place, holding object: the first son of a node whose
// headSon names it.
void AddSonNode(SampleNodes& nodes, const std::string& name, const std::string& father, const std::string& object,
                const SceneVec3& at)
{
    NodeRecord son;
    son.father = father;
    son.object = object;
    son.world = Translated(at);
    son.invWorld = Translated({-at.x, -at.y, -at.z});
    nodes.push_back({name, son});
}

// A teleport volume: a box of half size half standing on the ground, with its id, its
// target id and the node naming the destination.
void AddTeleportVolume(std::vector<SceneRecord>& records, SampleGrids& grids, SampleNodes& nodes, const std::string& name,
                       const SceneVec3& at, float half, float id, float target, bool entered)
{
    ObjectHeadRecord head;
    head.kind = KIND_COLLISIONVOL;
    head.sphere = {{0.0f, 0.5f, 0.0f}, std::sqrt(2.0f * half * half + 0.25f)};
    CollisionVolRecord vol;
    vol.boxes.resize(1);
    vol.boxes[0].toBox = {0.5f / half, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                          0.0f, 0.0f, 0.5f / half, 0.0f, 0.0f, -0.5f, 0.0f, 1.0f};
    // An arrival place only is never entered: it sends nothing.
    vol.inMessage = entered ? MSG_PLAYER_IN : 0;
    vol.outMessage = entered ? MSG_PLAYER_OUT : 0;
    vol.nodeParams[0] = "Town";
    vol.floatParams[0] = id;
    vol.floatParams[1] = target;
    vol.agentClass = "TeleportVolume_Z";
    WriteCollisionVol(AddSampleRecord(records, "CollisionVol", name + "Vol"), name + "Vol", head, vol);
    NodeRecord node = PlaceNode(at, 3.14159265f, name + "Vol");
    const SceneSphere world{SampleAdd(at, head.sphere.center), head.sphere.radius};
    node.displayEntry = grids.display.Add(name, world, node.displayCells);
    node.collisionEntry = grids.collision.Add(name, world, node.collisionCells);
    AddNode(nodes, name, node);
}

// The trunk's failed search (animation 204): in 1.5 s it hops 0.3 high and rocks left and
// right about its centre, then stands as before.
AnimationRecord TrunkFailAnimation()
{
    AnimationRecord a;
    a.duration = 1.5f;
    const int16_t times[] = {0, 15, 30, 45, 60, 75, 90};
    const float lift[] = {0.0f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.0f};
    const float rock[] = {0.0f, 0.35f, -0.35f, 0.35f, -0.35f, 0.0f, 0.0f};
    const SceneVec3 zero;
    NodeTrackRecord body;
    body.name = "MOVE";
    for (int i = 0; i < 7; ++i) {
        body.position.keys.push_back(PackCompVec3(times[i], {0.0f, lift[i], 0.0f}, zero, zero));
        const float h = rock[i] * 0.5f;
        body.rotation.keys.push_back(PackRot(times[i], {std::cos(h), 0.0f, 0.0f, std::sin(h)}));
    }
    ComputeRotOmegas(body.rotation.keys);
    body.scale.keys.push_back(PackCompVec3(0, {1.0f, 1.0f, 1.0f}, zero, zero));
    a.nodes = {body};
    return a;
}

} // namespace

void AddSampleHubTown(std::vector<SceneRecord>& records, SampleGrids& grids, SampleNodes& nodes)
{
    auto record = [&records](const std::string& cls, const std::string& name) -> PayloadWriter& {
        return AddSampleRecord(records, cls, name);
    };
    // Mirabine's places: she faces the dog's start (+x), the dog stands in front of her. Both
    // lie off the hill, whose collision the pointer's ray meets first over its whole rim.
    const SceneVec3 mirabineAt{-3.5f, 0.0f, -1.6f}, mirabineDogAt{-2.5f, 0.0f, -1.55f};
    AddNode(nodes, "Pos_Mirabine", PlaceNode(mirabineAt, 1.5707963f));
    AddNode(nodes, "Pos_POMMET_Mirabine", PlaceNode(mirabineDogAt, -1.5707963f));

    // The destination node of the volumes: named after the world, so the teleport stays in it.
    AddNode(nodes, "Town", NodeAt({0.0f, 0.0f, 0.0f}));
    AddTeleportVolume(records, grids, nodes, "HubVolume1", {-1.0f, 0.0f, 1.6f}, 0.3f, 1.0f, 2.0f, true);
    AddTeleportVolume(records, grids, nodes, "HubVolume2", {3.2f, 0.0f, 1.2f}, 0.3f, 2.0f, -1.0f, false);

    // The trunk: a brown box, its agent class its level-of-detail object's name.
    MaterialRecord trunkMat;
    trunkMat.color = {0.45f, 0.25f, 0.1f};
    trunkMat.tevColor = {0.2f, 0.1f, 0.03f};
    WriteMaterial(record("Material", "HubTrunkMat"), "HubTrunkMat", trunkMat);
    const MeshRecord trunkMesh = SmallBoxMesh({0.3f, 0.2f, 0.2f}, "HubTrunkMat");
    WriteMesh(record("Mesh", "HubTrunkMesh"), "HubTrunkMesh", trunkMesh);
    // A skin on one bone, so that it can play its failed search (animation 204): it hops and
    // rocks.
    SkinRecord trunkSkin;
    trunkSkin.head.kind = KIND_SKIN;
    trunkSkin.head.sphere = trunkMesh.head.sphere;
    // The skinned body names its material, which the skeleton carries, as the dog's does.
    MeshRecord trunkSkinMesh = trunkMesh;
    trunkSkinMesh.head.flags |= 0x4;
    trunkSkinMesh.materials.clear();
    for (MeshStripRecord& strip : trunkSkinMesh.strips) strip.materialName = "HubTrunkMat";
    WriteMesh(record("Mesh", "HubTrunkBody"), "HubTrunkBody", trunkSkinMesh);
    trunkSkin.objects = {"HubTrunkBody"};
    trunkSkin.drawOrder = {0};
    SkinPartRecord trunkPart;
    trunkPart.bone = "MOVE";
    SkinEntryRecord trunkEntry;
    for (uint32_t i = 0; i < 24; ++i) trunkEntry.vertices.push_back({i, 1.0f});
    for (uint32_t i = 0; i < 6; ++i) trunkEntry.normals.push_back({i, 1.0f});
    trunkPart.entries.push_back(trunkEntry);
    trunkSkin.parts.push_back(trunkPart);
    WriteSkin(record("Skin", "HubTrunkSkin"), "HubTrunkSkin", trunkSkin);
    WriteAnimation(record("Animation", "HubTrunkFail"), "HubTrunkFail", TrunkFailAnimation());
    LodRecord trunkLod;
    trunkLod.head.kind = KIND_LOD;
    // In the collision grid with a sphere round it: the pointer's ray finds it.
    trunkLod.head.sphere = trunkMesh.head.sphere;
    trunkLod.volumes[0] = {0.0f, 0.0f, 0.0f, 0.35f};
    trunkLod.levels = {"HubTrunkSkin"};
    trunkLod.flags = 0x80;
    trunkLod.animations = {{204, "HubTrunkFail"}};
    trunkLod.speeds = {{204, 1.0f}};
    WriteLod(record("Lod", "INT_Trunk"), "INT_Trunk", trunkLod);
    const SceneVec3 trunkAt{-4.0f, 0.2f, -3.2f};
    NodeRecord trunkNode = NodeAt(trunkAt, "INT_Trunk");
    NestedObjectRecord trunkSkelMat{"Material", "HubTrunkMat", {}};
    WriteMaterial(trunkSkelMat.payload, "HubTrunkMat", trunkMat);
    SetTwoBoneSkelData(trunkNode, "HubTrunkLodData", "HubTrunkSkel", "SOL", "MOVE", {trunkSkelMat},
                       {{"HubTrunkData", trunkMesh.head.sphere}}, trunkMesh.head.sphere);
    const SceneSphere trunkWorld{SampleAdd(trunkMesh.head.sphere.center, trunkAt), trunkMesh.head.sphere.radius};
    trunkNode.displayEntry = grids.display.Add("HubTrunk", trunkWorld, trunkNode.displayCells);
    trunkNode.collisionEntry = grids.collision.Add("HubTrunk", trunkWorld, trunkNode.collisionCells);
    // The interaction camera's path, the trunk's son: a line in front of the trunk and left of
    // where the dog stands to search it, 0.6 above it, from which the camera sees the trunk and
    // the dog side by side.
    trunkNode.headSon = "HubTrunkCamPath";
    AddNode(nodes, "HubTrunk", trunkNode);
    const SceneVec3 pathFrom{-2.0f, 0.6f, 2.0f}, pathTo{-1.0f, 0.6f, 2.8f};
    WriteSpline(record("Spline", "HubTrunkCamSpline"), "HubTrunkCamSpline",
                PathHead(KIND_SPLINE, {{-1.5f, 0.6f, 2.4f}, 0.7f}), StraightSpline({pathFrom, pathTo}, false));
    AddSonNode(nodes, "HubTrunkCamPath", "HubTrunk", "HubTrunkCamSpline", trunkAt);

    // The wall, collidable as the ramp's wall, and its route round it: graph 1 of the world.
    MeshRecord wall;
    wall.head.kind = SAMPLE_KIND_MESH;
    AddMeshBox(wall, {0.0f, 0.5f, 0.0f}, {0.1f, 0.5f, 0.8f}, 0);
    wall.boxes.push_back({0.1f, 0, 0, 0, 0, 1.0f, 0, 0, 0, 0, 0.8f, 0, 0, 0, 0, 1.0f, 1, 1, 1, 0});
    wall.materials = {"SampleWallMat"};
    FitMeshSphere(wall);
    WriteMesh(record("Mesh", "HubWallMesh"), "HubWallMesh", wall);
    const SceneVec3 wallAt{1.6f, 0.0f, -5.0f};
    NodeRecord wallNode = NodeAt(wallAt, "HubWallMesh");
    wallNode.data.className = "MeshData";
    wallNode.data.objectName = "HubWallData";
    WriteMeshData(wallNode.data.payload, "HubWallData", {0, wall.head.sphere});
    const SceneSphere wallWorld{SampleAdd(wall.head.sphere.center, wallAt), wall.head.sphere.radius};
    wallNode.displayEntry = grids.display.Add("HubWall", wallWorld, wallNode.displayCells);
    wallNode.collisionEntry = grids.collision.Add("HubWall", wallWorld, wallNode.collisionCells);
    wallNode.headSon = "HubWallRoute";
    AddNode(nodes, "HubWall", wallNode);

    GraphRecord graph;
    graph.levels.push_back(MakeGraphLevel({{1.1f, 0.0f, -3.9f}, {2.1f, 0.0f, -3.9f}, {2.1f, 0.0f, -5.0f},
                                           {2.1f, 0.0f, -6.1f}, {1.1f, 0.0f, -6.1f}, {1.1f, 0.0f, -5.0f}},
                                          {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}}, 2));
    WriteGraph(record("Graph", "HubWallGraph"), "HubWallGraph", PathHead(KIND_GRAPH), graph);
    WriteGraphDummy(record("GraphDummy", "HubWallGraphDummy"), "HubWallGraphDummy", PathHead(KIND_GRAPHDUMMY), 1);
    AddSonNode(nodes, "HubWallRoute", "HubWall", "HubWallGraphDummy", wallAt);
}

void AddSampleHubCharacters(std::vector<SceneRecord>& records)
{
    auto record = [&records](const std::string& cls, const std::string& name) -> PayloadWriter& {
        return AddSampleRecord(records, cls, name);
    };
    // Mirabine: the other figure's skin, animations and size under a level-of-detail object
    // named after her class, in the object library "SampleTownChars" ("LoadObjectLib").
    LodRecord lod = MakeSampleDogLod();
    lod.animations = {{1, "SampleOtherIdle"}, {27, "SampleOtherStand"}, {28, "SampleOtherLook"}};
    lod.speeds = {{1, 1.0f}, {27, 1.0f}, {28, 1.0f}};
    // A collision sphere round the body, as the player's: the pointer's ray finds her.
    // She is filed in the collision grid, which the ray searches, unlike the placed dogs.
    lod.volumes[0] = {0.0f, 0.5f, 0.0f, 0.45f};
    lod.head.flags = 0;
    WriteLod(record("Lod", "Mirabine"), "Mirabine", lod);
    NestedObjectRecord mirabine{"Node", "Mirabine", {}};
    NodeRecord node;
    node.object = "Mirabine";
    node.flags |= NODE_DEFORMED;
    node.scale = {CHAR_SCALE, CHAR_SCALE, CHAR_SCALE};
    for (int i : {0, 5, 10}) node.world[size_t(i)] = CHAR_SCALE;
    for (int i : {0, 5, 10}) node.invWorld[size_t(i)] = 1.0f / CHAR_SCALE;
    node.data = MakeSampleDogData("MirabineData");
    WriteNode(mirabine.payload, "Mirabine", node);
    std::vector<NestedObjectRecord> chars;
    chars.push_back(std::move(mirabine));
    WriteGameObj(record("GameObj", "DB:>SampleTownChars.TGAMEOBJ"), "DB:>SampleTownChars.TGAMEOBJ", chars);
}

void AddSampleHubCameraZone(std::vector<SceneRecord>& records)
{
    // The hub's camera zone round the ramp's: the ground in front of the ramp (x in [-4.5, 4.5],
    // z from 3.5 down to -2, on the left down to -4, so the dog searching the trunk is inside)
    // and the ground right of it (x in [0.5, 4.5], z in [-7, -2]). One fixed camera high behind
    // the crate, at (0.5, 5, 5.5), looks at the dog wherever it walks there: its start,
    // Mirabine, the trunk, the volumes and the wall are all in its view.
    CameraZoneFileRecord zone;
    // Three zones (the camera zone interpolates from three on): the front ground's left and
    // right halves and the ground right of the ramp.
    zone.zone = PolygonZones({{-4.5f, 0.0f, 3.5f}, {0.5f, 0.0f, 3.5f}, {4.5f, 0.0f, 3.5f}, {4.5f, 0.0f, -2.0f},
                              {0.5f, 0.0f, -2.0f}, {-4.5f, 0.0f, -4.0f}, {4.5f, 0.0f, -7.0f}, {0.5f, 0.0f, -7.0f},
                              {0.5f, 5.0f, 5.5f}},
                             {{0, 1, 4, 5}, {1, 2, 3, 4}, {4, 3, 6, 7}}, 10.0f);
    CameraZoneCamRecord fixed;
    fixed.flags = 0x0004;
    fixed.edgeSpline = 0;
    fixed.point = 8;
    fixed.fov = 1.0f;
    fixed.farClip = 60.0f;
    fixed.nearClip = 0.5f;
    zone.records = {fixed};
    zone.lists = {{0}, {0}, {0}};
    WriteCameraZone(AddSampleRecord(records, "CameraZone", "HubCameraZone"), "HubCameraZone",
                    PathHead(KIND_CAMERAZONE, {{0.0f, 0.0f, -1.0f}, 9.0f}), zone);
}

void AddSampleHubFloor(std::vector<SceneRecord>& records, SampleGrids& grids, SampleNodes& nodes)
{
    // The walkable floor round the wall "HubWall": the ground beyond the hill's back edge
    // (x in [-0.45, 5.07], z in [-7, -2.4]), where the slab (a mesh, which gets an agent of its
    // own) gives the pointer nothing to walk on. A flat patch surface as the hill (a surface
    // gets no agent: the pointer's "walk"), 0.005 above the slab and under the hill's rim,
    // filed in the collision grid only: walked on and picked but never drawn, so the picture
    // stays the slab's.
    constexpr float x0 = -0.45f, z0 = -7.0f, cell = 0.92f, y = 0.005f;
    constexpr int nx = 6, nz = 5;
    SurfaceRecord floor = MakeHeightSurface(
        nx, nz, cell, x0, z0, "SampleHillAnim", [](float, float) { return y; },
        [](float, float) { return SceneVec3{0.35f, 0.55f, 0.25f}; });
    WriteSurface(AddSampleRecord(records, "Surface", "HubFloorSurface"), "HubFloorSurface", floor);
    NodeRecord node = NodeAt({0.0f, 0.0f, 0.0f}, "HubFloorSurface");
    node.data.className = "SurfaceDatas";
    node.data.objectName = "HubFloorData";
    SurfaceDatasRecord data;
    data.head = {0, floor.head.sphere};
    data.drawLinks = uint32_t(floor.shape.patches.size());
    WriteSurfaceDatas(node.data.payload, "HubFloorData", data);
    node.collisionEntry = grids.collision.Add("HubFloor", floor.head.sphere, node.collisionCells);
    AddNode(nodes, "HubFloor", node);
}
