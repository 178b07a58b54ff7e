// The sample's other character and searchable object: a second dog figure of class
// "Other_Z" (the dog's skin and skeleton) with an idle loop and two long idles, standing in
// the game camera's view beside the crate, and a small bag of class "INT_Bag" behind the
// camera; the "Interactions" rows of the bag's class.
#include "SampleParts.h"
#include "AnimWriters.h"
#include "GameWriters.h"
#include <cmath>

namespace {

constexpr uint16_t KIND_LOD = 5;
constexpr uint16_t OBJFLAG_NO_COLLISION_GRID = 0x20;
constexpr int16_t KEYS_PER_SECOND = 60;
constexpr float OTHER_AT_X = 0.42f, OTHER_AT_Z = 2.0f, OTHER_SCALE = 0.28f;

SceneQuat Turn(float angle, float x, float y, float z)
{
    const float s = std::sin(angle * 0.5f);
    return {std::cos(angle * 0.5f), x * s, y * s, z * s};
}

// One pose track per bone: body lift, head nod and turn, tail swing, keyed at the times.
struct Pose { float lift, nod, turn, wag; };

AnimationRecord PoseAnimation(float seconds, const std::vector<std::pair<int16_t, Pose>>& keys)
{
    AnimationRecord a;
    a.duration = seconds;
    a.flags = 0x1;
    const SceneVec3 zero;
    NodeTrackRecord body, head, tail;
    body.name = "MOVE";
    head.name = "TETE";
    tail.name = "QUEUE";
    for (const auto& [t, p] : keys) {
        body.position.keys.push_back(PackCompVec3(t, {0.0f, 0.5f + p.lift, 0.0f}, zero, zero));
        head.position.keys.push_back(PackCompVec3(t, {0.0f, 0.3f, 0.6f}, zero, zero));
        const SceneQuat nod = Turn(p.nod, 1.0f, 0.0f, 0.0f), turn = Turn(p.turn, 0.0f, 1.0f, 0.0f);
        // turn then nod
        const SceneQuat q{turn.w * nod.w, turn.w * nod.x, turn.y * nod.w, -turn.y * nod.x};
        head.rotation.keys.push_back(PackRot(t, q));
        tail.rotation.keys.push_back(PackRot(t, Turn(p.wag, 0.0f, 1.0f, 0.0f)));
    }
    ComputeRotOmegas(head.rotation.keys);
    ComputeRotOmegas(tail.rotation.keys);
    head.scale.keys.push_back(PackCompVec3(0, {1.0f, 1.0f, 1.0f}, zero, zero));
    tail.position.keys.push_back(PackCompVec3(0, {0.0f, 0.2f, -0.5f}, zero, zero));
    a.nodes = {body, head, tail};
    return a;
}

} // namespace

std::vector<InteractionRow> SampleInteractions()
{
    // The bag: shaken twice, 2.5 s between gestures, the dog stopping 0.75 in front of it.
    // The hub's trunk: shaken left and right once, timed out after 3 s, the dog 0.6 in front.
    return {{"INT_Bag", "Shake", 25.0f, 2, 0.75f}, {"INT_Trunk", "ShakeLR", 3.0f, 1, 0.6f}};
}

void AddSampleOthers(std::vector<SceneRecord>& records, SampleGrids& grids, SampleNodes& nodes)
{
    auto record = [&records](const std::string& cls, const std::string& name) -> PayloadWriter& {
        return AddSampleRecord(records, cls, name);
    };

    // The figure's animations: a 2 s idle loop, still for its first half second (so that the
    // first pictures do not hang on the frame the world came in) and then bobbing; two 3 s
    // long idles, one standing up with the head high, one crouched with the head turned away.
    const int16_t s = KEYS_PER_SECOND;
    WriteAnimation(record("Animation", "SampleOtherIdle"), "SampleOtherIdle",
                   PoseAnimation(2.0f, {{0, {0.0f, 0.0f, 0.0f, 0.0f}}, {int16_t(s / 2), {0.0f, 0.0f, 0.0f, 0.0f}},
                                        {int16_t(5 * s / 4), {0.12f, 0.0f, 0.0f, 0.0f}},
                                        {int16_t(2 * s), {0.0f, 0.0f, 0.0f, 0.0f}}}));
    WriteAnimation(record("Animation", "SampleOtherStand"), "SampleOtherStand",
                   PoseAnimation(3.0f, {{0, {0.0f, 0.0f, 0.0f, 0.0f}}, {int16_t(s / 2), {0.35f, -0.6f, 0.0f, 1.0f}},
                                        {int16_t(5 * s / 2), {0.35f, -0.6f, 0.0f, -1.0f}},
                                        {int16_t(3 * s), {0.0f, 0.0f, 0.0f, 0.0f}}}));
    WriteAnimation(record("Animation", "SampleOtherLook"), "SampleOtherLook",
                   PoseAnimation(3.0f, {{0, {0.0f, 0.0f, 0.0f, 0.0f}}, {int16_t(s / 2), {-0.2f, 0.3f, 1.2f, 0.0f}},
                                        {int16_t(5 * s / 2), {-0.2f, 0.3f, 1.2f, 0.0f}},
                                        {int16_t(3 * s), {0.0f, 0.0f, 0.0f, 0.0f}}}));

    // The figure: the dog's skin under a level-of-detail object named after its agent class.
    LodRecord lod = MakeSampleDogLod();
    lod.animations = {{1, "SampleOtherIdle"}, {27, "SampleOtherStand"}, {28, "SampleOtherLook"}};
    lod.speeds = {{1, 1.0f}, {27, 1.0f}, {28, 1.0f}};
    WriteLod(record("Lod", "Other_Z"), "Other_Z", lod);
    // A small figure on the ground in the first view's lower right, in front of the crate and
    // clear of both dogs and the HUD button.
    const SceneVec3 otherAt{OTHER_AT_X, 0.0f, OTHER_AT_Z};
    NodeRecord otherNode = NodeAt(otherAt, "Other_Z");
    otherNode.father = "SampleRoot";
    otherNode.flags |= NODE_DEFORMED;
    otherNode.scale = {OTHER_SCALE, OTHER_SCALE, OTHER_SCALE};
    for (int i : {0, 5, 10}) otherNode.world[size_t(i)] = OTHER_SCALE;
    for (int i : {0, 5, 10}) otherNode.invWorld[size_t(i)] = 1.0f / OTHER_SCALE;
    for (int i : {12, 13, 14}) otherNode.invWorld[size_t(i)] /= OTHER_SCALE;
    otherNode.data = MakeSampleDogData("SampleOtherData");
    const SceneSphere otherWorld{SampleAdd(lod.head.sphere.center, otherAt), lod.head.sphere.radius * OTHER_SCALE};
    otherNode.displayEntry = grids.display.Add("SampleOther", otherWorld, otherNode.displayCells);
    LinkSampleBrother(nodes, "SampleOther", otherNode);
    nodes.push_back({"SampleOther", otherNode});

    // The bag: a small box behind the first camera, out of the collision grid.
    const MeshRecord bagMesh = SmallBoxMesh({0.25f, 0.2f, 0.25f}, "SampleStone");
    WriteMesh(record("Mesh", "SampleBagMesh"), "SampleBagMesh", bagMesh);
    LodRecord bagLod;
    bagLod.head.kind = KIND_LOD;
    bagLod.head.flags = OBJFLAG_NO_COLLISION_GRID;
    bagLod.head.sphere = bagMesh.head.sphere;
    bagLod.levels = {"SampleBagMesh"};
    WriteLod(record("Lod", "INT_Bag"), "INT_Bag", bagLod);
    const SceneVec3 bagAt{-6.0f, 0.2f, 6.5f};
    NodeRecord bagNode = NodeAt(bagAt, "INT_Bag");
    bagNode.father = "SampleRoot";
    bagNode.data.className = "LodData";
    bagNode.data.objectName = "SampleBagLodData";
    LodDataRecord bagData;
    bagData.head.sphere = bagMesh.head.sphere;
    bagData.levels.push_back({"MeshData", "SampleBagData", {}});
    WriteMeshData(bagData.levels.back().payload, "SampleBagData", {0, bagMesh.head.sphere});
    WriteLodData(bagNode.data.payload, "SampleBagLodData", bagData);
    bagNode.displayEntry = grids.display.Add("SampleBag", {SampleAdd(bagMesh.head.sphere.center, bagAt), bagMesh.head.sphere.radius},
                                             bagNode.displayCells);
    LinkSampleBrother(nodes, "SampleBag", bagNode);
    nodes.push_back({"SampleBag", bagNode});
}
