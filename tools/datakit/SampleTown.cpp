#include "SampleParts.h"
#include "GameWriters.h"
#include "RenderWriters.h"

// The town of level 9: a sandy ground, a red house and a light, in a world of its own with
// the character description and parameter set its script loads.
std::vector<SceneRecord> MakeTownWorld()
{
    std::vector<SceneRecord> records;
    auto record = [&records](const std::string& cls, const std::string& name) -> PayloadWriter& {
        return AddSampleRecord(records, cls, name);
    };
    GridBuilder display(-8.0f, -8.0f, 16.0f, 16.0f, 4, 4);
    GridBuilder empty(-8.0f, -8.0f, 16.0f, 16.0f, 4, 4);

    ObjectHeadRecord sunHead;
    sunHead.kind = 13;
    sunHead.flags = SAMPLE_OBJFLAG_NO_COLLISION_GRID;
    sunHead.sphere = {{0.0f, 0.0f, 1.0f}, 1.0f};
    LightRecord sun;
    sun.color = {1.0f, 0.9f, 0.7f};
    sun.ambient = {0.35f, 0.3f, 0.3f};
    WriteLight(record("Light", "TownSunLight"), "TownSunLight", sunHead, sun);

    MaterialRecord groundMat;
    groundMat.color = {0.7f, 0.6f, 0.35f};
    groundMat.tevColor = {0.3f, 0.25f, 0.1f};
    WriteMaterial(record("Material", "TownGroundMat"), "TownGroundMat", groundMat);
    MaterialRecord houseMat;
    houseMat.color = {0.75f, 0.15f, 0.1f};
    houseMat.tevColor = {0.35f, 0.05f, 0.05f};
    WriteMaterial(record("Material", "TownHouseMat"), "TownHouseMat", houseMat);

    MeshRecord ground;
    ground.head.kind = SAMPLE_KIND_MESH;
    ground.head.flags = SAMPLE_OBJFLAG_NO_COLLISION_GRID;
    AddMeshGrid(ground, 16.0f, 8, 0.0f, 0, 4.0f);
    ground.materials = {"TownGroundMat"};
    FitMeshSphere(ground);
    WriteMesh(record("Mesh", "TownGroundMesh"), "TownGroundMesh", ground);
    MeshRecord house;
    house.head.kind = SAMPLE_KIND_MESH;
    house.head.flags = SAMPLE_OBJFLAG_NO_COLLISION_GRID;
    AddMeshBox(house, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 0);
    house.materials = {"TownHouseMat"};
    FitMeshSphere(house);
    WriteMesh(record("Mesh", "TownHouseMesh"), "TownHouseMesh", house);

    auto placed = [](const SceneVec3& t, const std::string& object) {
        NodeRecord n = NodeAt(t, object);
        n.father = "TownRoot";
        return n;
    };
    NodeRecord root;
    root.headSon = "TownSun";
    root.flags |= SAMPLE_NODE_LIGHTING_CHANGED;
    const SceneVec3 sunAt{0.0f, 5.0f, 0.0f}, houseAt{0.0f, 0.0f, -2.0f};
    NodeRecord sunNode = placed(sunAt, "TownSunLight");
    sunNode.nextBrother = "TownGround";
    sunNode.displayEntry = display.Add("TownSun", {SampleAdd(sunAt, {0.0f, 0.0f, 1.0f}), 1.0f}, sunNode.displayCells);
    NodeRecord groundNode = placed({0.0f, 0.0f, 0.0f}, "TownGroundMesh");
    groundNode.prevBrother = "TownSun";
    groundNode.nextBrother = "TownHouse";
    groundNode.data.className = "MeshData";
    groundNode.data.objectName = "TownGroundData";
    WriteMeshData(groundNode.data.payload, "TownGroundData", {0, ground.head.sphere});
    groundNode.displayEntry = display.Add("TownGround", ground.head.sphere, groundNode.displayCells);
    NodeRecord houseNode = placed(houseAt, "TownHouseMesh");
    houseNode.prevBrother = "TownGround";
    houseNode.data.className = "MeshData";
    houseNode.data.objectName = "TownHouseData";
    WriteMeshData(houseNode.data.payload, "TownHouseData", {0, house.head.sphere});
    houseNode.displayEntry =
        display.Add("TownHouse", {SampleAdd(houseAt, house.head.sphere.center), house.head.sphere.radius}, houseNode.displayCells);
    WriteNode(record("Node", "TownRoot"), "TownRoot", root);
    WriteNode(record("Node", "TownSun"), "TownSun", sunNode);
    WriteNode(record("Node", "TownGround"), "TownGround", groundNode);
    WriteNode(record("Node", "TownHouse"), "TownHouse", houseNode);

    // The town's player and its parameters, under the data folder "DB:>DF".
    CharacterDescriptionRecord dog;
    dog.name = "TownDog";
    dog.modelName = "SampleDog";
    dog.agentClassName = "Player_Z";
    WriteCharacterDescription(record("CharacterDescription", "DB:>DF>Characters>TownDog"), "DB:>DF>Characters>TownDog", dog);
    GameParametersRecord params;
    params.name = "TownParams";
    params.words = {FloatWord(1.0f), FloatWord(2.0f)};
    WriteGameParameters(record("GameParameters", "DB:>DF>Parameters>TownParams"), "DB:>DF>Parameters>TownParams", params);

    WorldRecord world;
    world.nodes = {"TownRoot", "TownSun", "TownGround", "TownHouse"};
    world.root = "TownRoot";
    world.displayGrid = display.Record();
    world.omniGrid = empty.Record();
    world.collisionGrid = empty.Record();
    WriteWorld(record("World", "TownWorld"), "TownWorld", world);
    return records;
}
