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
    WriteLod(record("Lod", "SamplePlayerLod"), "SamplePlayerLod", playerLod);
    NestedObjectRecord player{"Node", "Player_Z", {}};
    NodeRecord playerNode;
    playerNode.object = "SamplePlayerLod";
    playerNode.data = MakeSampleDogData("SamplePlayerData");
    WriteNode(player.payload, "Player_Z", playerNode);
    std::vector<NestedObjectRecord> players;
    players.push_back(std::move(player));
    WriteGameObj(record("GameObj", "DB:>SamplePlayer.TGAMEOBJ"), "DB:>SamplePlayer.TGAMEOBJ", players);
}
