#include "SampleParts.h"
#include "GameWriters.h"
#include "RenderWriters.h"

void AddSampleLibraries(std::vector<SceneRecord>& records)
{
    auto record = [&records](const std::string& cls, const std::string& name) -> PayloadWriter& {
        return AddSampleRecord(records, cls, name);
    };
    // The hand cursor: a flat yellow plate in the object library "SampleCursors", the system
    // data the cursor states are cloned from ("LoadObjectLib SampleCursors").
    MaterialRecord handMat;
    handMat.color = {1.0f, 0.85f, 0.1f};
    handMat.tevColor = {1.0f, 0.85f, 0.1f};
    WriteMaterial(record("Material", "SampleHandMat"), "SampleHandMat", handMat);
    const MeshRecord handMesh = SmallBoxMesh({0.5f, 0.5f, 0.05f}, "SampleHandMat");
    WriteMesh(record("Mesh", "SampleHandMesh"), "SampleHandMesh", handMesh);
    NestedObjectRecord hand;
    hand.className = "Node";
    hand.objectName = "SampleHand";
    NodeRecord handNode;
    handNode.object = "SampleHandMesh";
    handNode.flags = 0;
    handNode.data.className = "MeshData";
    handNode.data.objectName = "SampleHandData";
    WriteMeshData(handNode.data.payload, "SampleHandData", {0, handMesh.head.sphere});
    WriteNode(hand.payload, "SampleHand", handNode);
    std::vector<NestedObjectRecord> cursors;
    cursors.push_back(std::move(hand));
    WriteGameObj(record("GameObj", "DB:>SampleCursors.TGAMEOBJ"), "DB:>SampleCursors.TGAMEOBJ", cursors);

    // The player's model: a second dog in the object library "SamplePlayer" ("LoadObjectLib
    // SamplePlayer"), its node named after the agent class "AddGamePlayer" gives it. Its
    // level-of-detail object is the dog's with a collision sphere around the body (centre
    // 0.5 above the feet, radius 0.45), the body sphere its character mover pushes through the
    // scenery; the placed dog keeps its own object, without one.
    LodRecord playerLod = MakeSampleDogLod();
    playerLod.volumes[0] = {0.0f, 0.5f, 0.0f, 0.45f};
    // Its collect sphere, the one the mover finds the volumes it walks into with (the hub's
    // teleport volumes): the body's, smaller.
    playerLod.volumes[7] = {0.0f, 0.5f, 0.0f, 0.3f};
    // The player mover's wait (1) is the idle without its bark (the placed dog barks); its long
    // waits (27, 28) look around.
    for (auto& anim : playerLod.animations)
        if (anim.second == "SampleDogIdle") anim.second = "SampleDogWait";
    playerLod.animations.push_back({1, "SampleDogWait"});
    playerLod.animations.push_back({27, "SampleDogLongWait"});
    playerLod.animations.push_back({28, "SampleDogLongWait"});
    playerLod.speeds.push_back({1, 1.0f});
    playerLod.speeds.push_back({27, 1.0f});
    playerLod.speeds.push_back({28, 1.0f});
    WriteLod(record("Lod", "SamplePlayerLod"), "SamplePlayerLod", playerLod);
    NestedObjectRecord player{"Node", "Player_Z", {}};
    NodeRecord playerNode;
    playerNode.object = "SamplePlayerLod";
    // Deformed, as the placed dog: its agent makes the animation player for the mover's waits.
    playerNode.flags |= 0x800;
    playerNode.data = MakeSampleDogData("SamplePlayerData");
    WriteNode(player.payload, "Player_Z", playerNode);
    // The player's description ("SetDFPath DB:>DF", "AddCharacter SampleDog"): walk 2, run 6
    // units a second, a long wait after 3 to 6 s, tracks above 8 units run.
    CharacterDescriptionRecord dog;
    dog.name = "SampleDog";
    dog.modelName = "SamplePlayerLod";
    dog.agentClassName = "Player_Z";
    dog.params.assign(54, 0.0f);
    dog.params[0] = 6.0f;
    dog.params[1] = 2.0f;
    dog.params[47] = 3.0f;
    dog.params[48] = 8.0f;
    dog.params[49] = 4.0f;
    dog.params[50] = 1.0f;
    dog.params[51] = 1.5f;
    dog.params[52] = 0.5f;
    dog.params[53] = 1.0f;
    WriteCharacterDescription(record("CharacterDescription", "DB:>DF>Characters>SampleDog"),
                              "DB:>DF>Characters>SampleDog", dog);
    std::vector<NestedObjectRecord> players;
    players.push_back(std::move(player));
    WriteGameObj(record("GameObj", "DB:>SamplePlayer.TGAMEOBJ"), "DB:>SamplePlayer.TGAMEOBJ", players);
}
