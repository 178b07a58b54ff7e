#include "SampleParts.h"
#include "GameWriters.h"
#include "RenderWriters.h"

#include "AnimWriters.h"
#include "GeometryWriters.h"
#include <cmath>

namespace {

// The hand's looks, one pose of its bone "HAND" held (the hub's pointer animations): 0 (rest)
// and 9 (walk) the plain plate; 10 (cannot go) squashed into a flat bar; 11 (talk) turned an
// eighth of a turn into a diamond, a little bigger; 12 (look) half as big again.
AnimationRecord HandPose(SceneVec3 scale, float turn)
{
    const SceneVec3 zero;
    AnimationRecord a;
    a.duration = 1.0f;
    a.flags = 0x1;
    NodeTrackRecord t;
    t.name = "HAND";
    t.position.keys.push_back(PackCompVec3(0, {0.0f, 0.0f, 0.0f}, zero, zero));
    const SceneQuat q{std::cos(turn * 0.5f), 0.0f, 0.0f, std::sin(turn * 0.5f)};
    t.rotation.keys = {PackRot(0, q), PackRot(60, q)};
    ComputeRotOmegas(t.rotation.keys);
    t.scale.keys.push_back(PackCompVec3(0, scale, zero, zero));
    a.nodes = {t};
    return a;
}

// The hand: a level-of-detail skin of the plate hung on one bone, whose animation class
// holds the looks above; its node goes to the library.
NestedObjectRecord WriteSampleHand(std::vector<SceneRecord>& records, const MaterialRecord& mat)
{
    constexpr uint16_t KIND_SKIN = 3, OBJFLAG_MATERIAL_NAMES = 0x4;
    MeshRecord mesh;
    mesh.head.kind = SAMPLE_KIND_MESH;
    mesh.head.flags = OBJFLAG_MATERIAL_NAMES | SAMPLE_OBJFLAG_NO_COLLISION_GRID;
    AddMeshBox(mesh, {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.05f}, 0);
    for (auto& strip : mesh.strips) strip.materialName = "SampleHandSkinMat";
    FitMeshSphere(mesh);
    WriteMesh(AddSampleRecord(records, "Mesh", "SampleHandMesh"), "SampleHandMesh", mesh);
    const SceneSphere sphere{{0.0f, 0.0f, 0.0f}, 1.2f};

    SkinRecord skin;
    skin.head.kind = KIND_SKIN;
    skin.head.sphere = sphere;
    skin.objects = {"SampleHandMesh"};
    skin.drawOrder = {0};
    SkinPartRecord part;
    part.bone = "HAND";
    SkinEntryRecord e;
    for (uint32_t v = 0; v < mesh.points.size(); ++v) e.vertices.push_back({v, 1.0f});
    for (uint32_t n = 0; n < mesh.normals.size(); ++n) e.normals.push_back({n, 1.0f});
    part.entries.push_back(e);
    skin.parts.push_back(part);
    WriteSkin(AddSampleRecord(records, "Skin", "SampleHandSkin"), "SampleHandSkin", skin);

    const float eighth = 0.7853982f;
    const struct {
        uint32_t key;
        const char* name;
        AnimationRecord anim;
    } looks[] = {{0, "SampleHandWalk", HandPose({1.0f, 1.0f, 1.0f}, 0.0f)},
                 {9, "SampleHandWalk", HandPose({1.0f, 1.0f, 1.0f}, 0.0f)},
                 {10, "SampleHandNoWalk", HandPose({1.5f, 0.3f, 1.0f}, 0.0f)},
                 {11, "SampleHandTalk", HandPose({1.2f, 1.2f, 1.0f}, eighth)},
                 {12, "SampleHandLook", HandPose({1.5f, 1.5f, 1.0f}, 0.0f)}};
    std::vector<SampleLodAnimation> table;
    // Key 0 shares the walk's animation, written for key 9.
    for (const auto& look : looks) table.push_back({look.key, look.name, look.key != 0 ? &look.anim : nullptr});
    WriteSampleAnimatedLod(records, "SampleHandLod", "SampleHandSkin", sphere, table);

    NestedObjectRecord material{"Material", "SampleHandSkinMat", {}};
    WriteMaterial(material.payload, "SampleHandSkinMat", mat);
    NestedObjectRecord node{"Node", "SampleHand", {}};
    NodeRecord handNode;
    handNode.object = "SampleHandLod";
    handNode.flags = 0;   // a cursor: nothing collides with it
    SetTwoBoneSkelData(handNode, "SampleHandData", "SampleHandSkel", "CURSOR", "HAND", {material},
                       {{"SampleHandMeshData", mesh.head.sphere}}, sphere);
    WriteNode(node.payload, "SampleHand", handNode);
    return node;
}

} // namespace

void WriteSampleAnimatedLod(std::vector<SceneRecord>& records, const std::string& name, const std::string& skinName,
                            const SceneSphere& sphere, const std::vector<SampleLodAnimation>& table)
{
    constexpr uint16_t KIND_LOD = 5, LOD_ANIMATIONS = 0x80;
    LodRecord lod;
    lod.head.kind = KIND_LOD;
    lod.head.flags = SAMPLE_OBJFLAG_NO_COLLISION_GRID;
    lod.head.sphere = sphere;
    lod.referenceSize = 1.0f;
    lod.flags = LOD_ANIMATIONS;
    lod.levels = {skinName};
    for (const SampleLodAnimation& a : table) {
        if (a.anim) WriteAnimation(AddSampleRecord(records, "Animation", a.name), a.name, *a.anim);
        lod.animations.push_back({a.key, a.name});
        lod.speeds.push_back({a.key, 1.0f});
    }
    WriteLod(AddSampleRecord(records, "Lod", name), name, lod);
}

void AddSampleLibraries(std::vector<SceneRecord>& records)
{
    auto record = [&records](const std::string& cls, const std::string& name) -> PayloadWriter& {
        return AddSampleRecord(records, cls, name);
    };
    // The hand cursor: a flat yellow plate in the object library "SampleCursors", the system
    // data the cursor states are cloned from ("LoadObjectLib SampleCursors"). The global
    // material stays for the scripts that name it.
    MaterialRecord handMat;
    handMat.color = {1.0f, 0.85f, 0.1f};
    handMat.tevColor = {1.0f, 0.85f, 0.1f};
    WriteMaterial(record("Material", "SampleHandMat"), "SampleHandMat", handMat);
    std::vector<NestedObjectRecord> cursors;
    cursors.push_back(WriteSampleHand(records, handMat));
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
