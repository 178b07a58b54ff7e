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
    WriteSampleSun(records, "TownSunLight", {1.0f, 0.9f, 0.7f}, {0.35f, 0.3f, 0.3f});
    WriteSampleMaterial(records, "TownGroundMat", {0.7f, 0.6f, 0.35f}, {0.3f, 0.25f, 0.1f});
    WriteSampleMaterial(records, "TownHouseMat", {0.75f, 0.15f, 0.1f}, {0.35f, 0.05f, 0.05f});
    const MeshRecord ground = WriteSampleGround(records, "TownGroundMesh", "TownGroundMat");
    const MeshRecord house = WriteSampleBox(records, "TownHouseMesh", {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, "TownHouseMat");

    SampleNodes nodes = SampleSceneRoot("TownRoot", "TownSun");
    AddSampleNode(nodes, display, "TownSun", {0.0f, 5.0f, 0.0f}, "TownSunLight", nullptr);
    AddSampleNode(nodes, display, "TownGround", {0.0f, 0.0f, 0.0f}, "TownGroundMesh", &ground);
    AddSampleNode(nodes, display, "TownHouse", {0.0f, 0.0f, -2.0f}, "TownHouseMesh", &house);
    const std::vector<std::string> names = WriteSampleNodes(records, nodes);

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

    WriteSampleWorld(records, "TownWorld", names, display);
    return records;
}
