#include "SampleSet.h"
#include "RenderWriters.h"

namespace {

constexpr uint16_t KIND_MESH = 6;
constexpr uint16_t KIND_LOD = 5;
constexpr size_t LOD_COL_SPHERE = 0, LOD_SHADOW_SPHERE = 15;
// Without a collision grid the ground stays out of it.
constexpr uint16_t OBJFLAG_NO_COLLISION_GRID = 0x20;

SceneVec3 Plus(const SceneVec3& a, const SceneVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

} // namespace

NodeRecord NodeAt(const SceneVec3& t, const std::string& object)
{
    NodeRecord n;
    n.father = "SampleRoot";
    n.object = object;
    n.translation = t;
    n.world = Translated(t);
    n.invWorld = Translated({-t.x, -t.y, -t.z});
    return n;
}

void SetTwoBoneSkelData(NodeRecord& node, const std::string& dataName, const std::string& skelName, const char* root,
                        const char* bone, const std::vector<NestedObjectRecord>& materials,
                        const std::vector<std::pair<std::string, SceneSphere>>& bodies, const SceneSphere& sphere)
{
    SkelRecord skel;
    BoneRecord rootBone;
    rootBone.name = root;
    BoneRecord child;
    child.name = bone;
    child.father = root;
    skel.bones = {rootBone, child};
    LinkBones(skel.bones);
    skel.root = root;
    skel.materials = materials;
    for (const auto& [name, bodySphere] : bodies) {
        NestedObjectRecord body{"MeshData", name, {}};
        WriteMeshData(body.payload, name, {0, bodySphere});
        skel.otherDatas.push_back(body);
        skel.boneLists.push_back({});
    }
    LodDataRecord data;
    data.head.sphere = sphere;
    data.levels.push_back({"Skel", skelName, {}});
    WriteSkel(data.levels.back().payload, skelName, skel);
    node.flags |= NODE_DEFORMED;
    node.data = {"LodData", dataName, {}};
    WriteLodData(node.data.payload, dataName, data);
}

SampleGeometry MakeSampleGeometry(GridBuilder& display, GridBuilder* collision)
{
    SampleGeometry g;
    auto record = [&g](const std::string& cls, const std::string& name) -> PayloadWriter& {
        g.resources.push_back({cls, name, {}});
        return g.resources.back().payload;
    };

    // The ground slab: a 16 x 16 grid of 8 x 8 quads at height 0.
    MaterialRecord groundMat;
    groundMat.color = {0.35f, 0.55f, 0.25f};
    groundMat.tevColor = {0.15f, 0.3f, 0.1f};   // added to the lit colour: green under any light
    WriteMaterial(record("Material", "SampleSlabMat"), "SampleSlabMat", groundMat);
    MeshRecord ground;
    ground.head.kind = KIND_MESH;
    ground.head.flags = collision ? 0 : OBJFLAG_NO_COLLISION_GRID;
    AddMeshGrid(ground, 16.0f, 8, 0.0f, 0, 4.0f);
    ground.materials = {"SampleSlabMat"};
    FitMeshSphere(ground);
    WriteMesh(record("Mesh", "SampleSlabMesh"), "SampleSlabMesh", ground);

    // The crate: a cube of side 1 standing on the ground, textured with "SampleStone".
    MeshRecord crate;
    crate.head.kind = KIND_MESH;
    crate.head.flags = collision ? 0 : OBJFLAG_NO_COLLISION_GRID;
    AddMeshBox(crate, {0.0f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.5f}, 0);
    // Its collision volume: the canonical box (x, z in [-1, 1], y in [0, 1]) scaled onto it.
    if (collision) crate.boxes.push_back({0.5f, 0, 0, 0, 0, 1.0f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1.0f, 1, 1, 1, 0});
    crate.materials = {"SampleStone"};
    FitMeshSphere(crate);
    WriteMesh(record("Mesh", "SampleCrateMesh"), "SampleCrateMesh", crate);
    // Its level-of-detail object, named after the agent class its node gets (the crate is moved
    // by a mover that falls and lands): one level, the mesh, which answers the collision
    // queries; its bounding sphere as collision sphere, and as shadow sphere so that the
    // mover's shadow step makes it cast a projected shadow.
    LodRecord crateLod;
    crateLod.head.kind = KIND_LOD;
    crateLod.head.flags = crate.head.flags;
    crateLod.head.sphere = crate.head.sphere;
    const SceneSphere& cs = crate.head.sphere;
    crateLod.volumes[LOD_COL_SPHERE] = {cs.center.x, cs.center.y, cs.center.z, cs.radius};
    crateLod.volumes[LOD_SHADOW_SPHERE] = {cs.center.x, cs.center.y, cs.center.z, cs.radius};
    crateLod.levels = {"SampleCrateMesh"};
    WriteLod(record("Lod", "Throwable_Z"), "Throwable_Z", crateLod);

    // The dog: its body mesh, its skin and its level-of-detail object.
    const MeshRecord dogMesh = MakeSampleDogMesh();
    WriteMesh(record("Mesh", "SampleDogBody"), "SampleDogBody", dogMesh);
    WriteSkin(record("Skin", "SampleDogSkin"), "SampleDogSkin", MakeSampleDogSkin());
    WriteLod(record("Lod", "SampleDogLod"), "SampleDogLod", MakeSampleDogLod());

    // Nodes: slab, crate and dog under the root, in the display grid only.
    const SceneVec3 crateAt{0.0f, 0.0f, 0.0f}, dogAt{1.4f, 0.0f, -1.2f};
    NodeRecord groundNode = NodeAt({0.0f, 0.0f, 0.0f}, "SampleSlabMesh");
    groundNode.data.className = "MeshData";
    groundNode.data.objectName = "SampleSlabData";
    WriteMeshData(groundNode.data.payload, "SampleSlabData", {0, ground.head.sphere});
    groundNode.displayEntry = display.Add("SampleSlab", ground.head.sphere, groundNode.displayCells);
    if (collision) groundNode.collisionEntry = collision->Add("SampleSlab", ground.head.sphere, groundNode.collisionCells);

    NodeRecord crateNode = NodeAt(crateAt, "Throwable_Z");
    crateNode.data.className = "LodData";
    crateNode.data.objectName = "SampleCrateLodData";
    LodDataRecord crateData;
    crateData.head.sphere = crate.head.sphere;
    crateData.levels.push_back({"MeshData", "SampleCrateData", {}});
    WriteMeshData(crateData.levels.back().payload, "SampleCrateData", {0, crate.head.sphere});
    WriteLodData(crateNode.data.payload, "SampleCrateLodData", crateData);
    const SceneSphere crateWorld{Plus(crate.head.sphere.center, crateAt), crate.head.sphere.radius};
    crateNode.displayEntry = display.Add("SampleCrate", crateWorld, crateNode.displayCells);
    if (collision) crateNode.collisionEntry = collision->Add("SampleCrate", crateWorld, crateNode.collisionCells);

    NodeRecord dogNode = NodeAt(dogAt, "SampleDogLod");
    dogNode.flags |= NODE_DEFORMED;
    dogNode.data = MakeSampleDogData("SampleDogData");
    const SceneSphere dogWorld{Plus(dogMesh.head.sphere.center, dogAt), dogMesh.head.sphere.radius};
    dogNode.displayEntry = display.Add("SampleDog", dogWorld, dogNode.displayCells);

    groundNode.nextBrother = "SampleCrate";
    crateNode.prevBrother = "SampleSlab";
    crateNode.nextBrother = "SampleDog";
    dogNode.prevBrother = "SampleCrate";
    g.nodes = {{"SampleSlab", groundNode}, {"SampleCrate", crateNode}, {"SampleDog", dogNode}};
    return g;
}
