/*
 * Builds the sample dog's assets as records: a three-box mesh in one fur material, a skin tying
 * each box to one bone, a level-of-detail object pointing at that skin and its idle clip, the
 * skeleton with its two-bone tail chain and spheres, three animations and a bark sound.
 * MakeSampleDogData nests the fur material, the body's mesh data and the skeleton inside one
 * LodData object under the caller's name. The mesh, skin and skeleton agree on bone names and on
 * vertex order, so a change to kDogPieces, the box layout or the bone list must be matched in the
 * others.
 */
#include "SampleSet.h"
#include "RenderWriters.h"
#include <cmath>

namespace {

constexpr uint16_t KIND_SKIN = 3, KIND_LOD = 5, KIND_MESH = 6;
constexpr uint16_t OBJFLAG_MATERIAL_NAMES = 0x4;
// Meshes answer no collision query yet: the dog stays out of the collision grid.
constexpr uint16_t OBJFLAG_NO_COLLISION_GRID = 0x20;

// Unit quaternion (w, x, y, z) for a turn of angle radians about the axis (x, y, z), which must
// have unit length; 0.5 about y gives w = cos 0.25 and y = sin 0.25.
SceneQuat AngleAxis(float angle, float x, float y, float z)
{
    const float s = std::sin(angle * 0.5f);
    return {std::cos(angle * 0.5f), x * s, y * s, z * s};
}

// The dog's pieces: bone, centre (skeleton space, rest pose), half sizes.
struct DogPiece { const char* bone; SceneVec3 centre, half; };
// Each centre lies near its bone's rest position: TETE rests at MOVE's (0, 0.5, 0) plus (0, 0.3,
// 0.6), that is (0, 0.8, 0.6), and the head's box sits 0.05 above it.
const DogPiece kDogPieces[] = {
    {"MOVE", {0.0f, 0.5f, 0.0f}, {0.22f, 0.2f, 0.45f}},
    {"TETE", {0.0f, 0.85f, 0.6f}, {0.16f, 0.16f, 0.2f}},
    {"QUEUE", {0.0f, 0.75f, -0.65f}, {0.04f, 0.04f, 0.2f}},
};

} // namespace

MeshRecord MakeSampleDogMesh()
{
    MeshRecord m;
    m.head.kind = KIND_MESH;
    m.head.flags = OBJFLAG_MATERIAL_NAMES;
    for (const DogPiece& p : kDogPieces) AddMeshBox(m, p.centre, p.half, 0);
    // Every strip names the material that MakeSampleDogData writes as "SampleDogFur".
    for (MeshStripRecord& s : m.strips) s.materialName = "SampleDogFur";
    FitMeshSphere(m);
    return m;
}

SkinRecord MakeSampleDogSkin()
{
    SkinRecord s;
    s.head.kind = KIND_SKIN;
    // The sphere comes from a fresh mesh, so the skin, the level of detail and the mesh data all
    // share the same bounds.
    s.head.sphere = MakeSampleDogMesh().head.sphere;
    s.objects = {"SampleDogBody"};
    s.drawOrder = {0};
    // Indices run on across pieces and count on each box holding 24 vertices and 6 normals, in
    // kDogPieces order: the second piece gets vertices 24..47 and normals 6..11, each weighted 1
    // to its one bone.
    uint32_t vertex = 0, normal = 0;
    for (const DogPiece& p : kDogPieces) {
        SkinPartRecord part;
        part.bone = p.bone;
        SkinEntryRecord e;
        for (int i = 0; i < 24; ++i) e.vertices.push_back({vertex++, 1.0f});
        for (int i = 0; i < 6; ++i) e.normals.push_back({normal++, 1.0f});
        part.entries.push_back(e);
        s.parts.push_back(part);
    }
    return s;
}

LodRecord MakeSampleDogLod()
{
    LodRecord lod;
    lod.head.kind = KIND_LOD;
    lod.head.flags = OBJFLAG_NO_COLLISION_GRID;
    lod.head.sphere = MakeSampleDogMesh().head.sphere;
    lod.referenceSize = 1.0f;
    lod.flags = 0x80;
    // The single level is the skin; animation slot 0 plays the idle clip at speed 1.
    lod.levels = {"SampleDogSkin"};
    lod.animations = {{0, "SampleDogIdle"}};
    lod.speeds = {{0, 1.0f}};
    return lod;
}

NestedObjectRecord MakeSampleDogData(const std::string& objectName)
{
    const MeshRecord dogMesh = MakeSampleDogMesh();
    SkelRecord skel = MakeSampleDogSkel();
    NestedObjectRecord fur{"Material", "SampleDogFur", {}};
    MaterialRecord furMat;
    furMat.color = {0.8f, 0.55f, 0.3f};
    furMat.tevColor = {0.35f, 0.2f, 0.08f};
    WriteMaterial(fur.payload, "SampleDogFur", furMat);
    skel.materials.push_back(fur);
    NestedObjectRecord body{"MeshData", "SampleDogBodyData", {}};
    WriteMeshData(body.payload, "SampleDogBodyData", {0, dogMesh.head.sphere});
    skel.otherDatas.push_back(body);
    skel.boneLists.push_back({});
    LodDataRecord lodData;
    lodData.head.sphere = dogMesh.head.sphere;
    // The material, mesh data and bone list were added to skel before this write, so they are
    // carried inside the skeleton's payload.
    lodData.levels.push_back({"Skel", "SampleDogSkel", {}});
    WriteSkel(lodData.levels.back().payload, "SampleDogSkel", skel);
    NestedObjectRecord data{"LodData", objectName, {}};
    WriteLodData(data.payload, objectName, lodData);
    return data;
}

SkelRecord MakeSampleDogSkel()
{
    SkelRecord s;
    auto bone = [&s](const char* name, const char* father, SceneVec3 t) {
        BoneRecord b;
        b.name = name;
        b.father = father;
        b.translation = t;
        s.bones.push_back(b);
    };
    bone("SOL", "", {0.0f, 0.0f, 0.0f});
    bone("MOVE", "SOL", {0.0f, 0.5f, 0.0f});
    bone("TETE", "MOVE", {0.0f, 0.3f, 0.6f});
    bone("QUEUE", "MOVE", {0.0f, 0.2f, -0.5f});
    bone("DYN0", "QUEUE", {0.0f, 0.0f, -0.2f});
    bone("DYN1", "DYN0", {0.0f, 0.0f, -0.2f});
    // Indices 4 and 5 are DYN0 and DYN1 only by the push order above; inserting a bone earlier
    // shifts them.
    s.bones[4].userDefine = DynBoneUserDefine("SampleTailRoot", {60, 60, 80});
    s.bones[5].userDefine = DynBoneUserDefine("SampleTailTip", {100, 100, 40});
    LinkBones(s.bones);
    s.root = "SOL";
    // Three sphere sets; each entry holds a sphere, the bone it follows and a tag.
    s.spheres[0].push_back({{{0.0f, 0.0f, 0.0f}, 0.4f}, "MOVE", "BODY"});
    s.spheres[1].push_back({{{0.0f, 0.0f, 0.1f}, 0.2f}, "TETE", "HEAD"});
    s.spheres[2].push_back({{{0.0f, 0.0f, 0.0f}, 0.5f}, "SOL", "SHADOW"});
    // The body as the segment queries see it when they ask for bone spheres.
    s.spheres[2].push_back({{{0.0f, 0.0f, 0.0f}, 0.35f}, "MOVE", "DUR"});
    return s;
}

AnimationRecord MakeSampleDogIdle()
{
    AnimationRecord a;
    // Keys are in ticks of 1/60 s: 120 ticks span the 2 s duration, and the bark message at 60
    // falls halfway.
    a.duration = 2.0f;
    a.flags = 0x1;
    const int16_t times[] = {0, 30, 60, 90, 120};
    const float bob[] = {0.3f, 0.35f, 0.3f, 0.25f, 0.3f};
    const float nod[] = {0.0f, 0.2f, 0.0f, -0.2f, 0.0f};
    const float wag[] = {0.0f, 0.5f, 0.0f, -0.5f, 0.0f};
    const SceneVec3 zero;

    NodeTrackRecord head;
    head.name = "TETE";
    NodeTrackRecord tail;
    tail.name = "QUEUE";
    for (int i = 0; i < 5; ++i) {
        // The head bobs around its rest height 0.3 above MOVE while keeping the rest offset 0.6
        // forward.
        head.position.keys.push_back(PackCompVec3(times[i], {0.0f, bob[i], 0.6f}, zero, zero));
        head.rotation.keys.push_back(PackRot(times[i], AngleAxis(nod[i], 1.0f, 0.0f, 0.0f)));
        tail.rotation.keys.push_back(PackRot(times[i], AngleAxis(wag[i], 0.0f, 1.0f, 0.0f)));
    }
    // Omegas are computed only once each track holds all of its rotation keys.
    ComputeRotOmegas(head.rotation.keys);
    ComputeRotOmegas(tail.rotation.keys);
    head.scale.keys.push_back(PackCompVec3(0, {1.0f, 1.0f, 1.0f}, zero, zero));
    head.messages.keys.push_back({60, {ObjectMessage(22, "SampleBark")}});
    // One-key tracks hold a fixed value: the tail stays at QUEUE's rest offset and the head at
    // scale 1.
    tail.position.keys.push_back(PackCompVec3(0, {0.0f, 0.2f, -0.5f}, zero, zero));
    a.nodes = {head, tail};
    return a;
}

AnimationRecord MakeSampleDogWait()
{
    AnimationRecord a = MakeSampleDogIdle();
    // Dropping every message key keeps the idle motion but sends no bark.
    for (NodeTrackRecord& n : a.nodes) n.messages.keys.clear();
    return a;
}

AnimationRecord MakeSampleDogLongWait()
{
    AnimationRecord a;
    a.duration = 1.5f;
    // At 60 ticks a second the 1.5 s clip ends at 90; 22 and 67 are the quarter points 22.5 and
    // 67.5 rounded down.
    const int16_t times[] = {0, 22, 45, 67, 90};
    const float turn[] = {0.0f, 0.7f, 0.0f, -0.7f, 0.0f};
    const float wag[] = {0.0f, 0.9f, -0.9f, 0.9f, 0.0f};
    const SceneVec3 zero;

    NodeTrackRecord head;
    head.name = "TETE";
    NodeTrackRecord tail;
    tail.name = "QUEUE";
    for (int i = 0; i < 5; ++i) {
        head.rotation.keys.push_back(PackRot(times[i], AngleAxis(turn[i], 0.0f, 1.0f, 0.0f)));
        tail.rotation.keys.push_back(PackRot(times[i], AngleAxis(wag[i], 0.0f, 1.0f, 0.0f)));
    }
    ComputeRotOmegas(head.rotation.keys);
    ComputeRotOmegas(tail.rotation.keys);
    head.position.keys.push_back(PackCompVec3(0, {0.0f, 0.3f, 0.6f}, zero, zero));
    head.scale.keys.push_back(PackCompVec3(0, {1.0f, 1.0f, 1.0f}, zero, zero));
    tail.position.keys.push_back(PackCompVec3(0, {0.0f, 0.2f, -0.5f}, zero, zero));
    a.nodes = {head, tail};
    return a;
}

SoundRecord MakeSampleBark()
{
    SoundRecord r;
    r.flags = SOUND_FLAG_NO_RANGE;
    r.rate = 32000;
    r.length = 0.25f;
    // 8000 samples at 32000 Hz give the 0.25 s length set above.
    std::vector<int16_t> pcm(8000);
    double phase = 0.0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        // Pitch falls linearly from 700 Hz toward 300 Hz; accumulating the phase keeps the wave
        // continuous as the frequency moves, e.g. at i = 4000 the step is 2π·500/32000, and the
        // 12000 amplitude stays inside int16.
        phase += 2.0 * M_PI * (700.0 - 400.0 * double(i) / double(pcm.size())) / 32000.0;
        pcm[i] = int16_t(std::lround(12000.0 * std::sin(phase)));
    }
    r.adpcm = EncodeAdpcm(pcm);
    return r;
}

std::vector<int16_t> MakeSampleMusic()
{
    return MakeMusicLoop(SAMPLE_MUSIC_BYTES / 4, SAMPLE_MUSIC_RATE);
}
