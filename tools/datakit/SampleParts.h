// The parts MakeSampleWorld assembles, each writing its records in loading order into the
// list it is given: the scene objects and their nodes (SampleScene.cpp), the player's walk
// (SampleWalk.cpp) and the object libraries (SampleLibraries.cpp). For the sample files only.
#pragma once
#include "SampleSet.h"
#include <string>
#include <utility>
#include <vector>

constexpr uint16_t SAMPLE_KIND_MESH = 6;
// Kept out of the collision grid.
constexpr uint16_t SAMPLE_OBJFLAG_NO_COLLISION_GRID = 0x20;

// An animated level-of-detail object "name" out of the collision grid, level 0 the skin
// skinName, and its animation table: each key with its animation's name, speed 1; an
// animation given (not null) is written before the object.
struct SampleLodAnimation {
    uint32_t key;
    std::string name;
    const AnimationRecord* anim;
};
void WriteSampleAnimatedLod(std::vector<SceneRecord>& records, const std::string& name, const std::string& skinName,
                            const SceneSphere& sphere, const std::vector<SampleLodAnimation>& table);
constexpr uint32_t SAMPLE_NODE_LIGHTING_CHANGED = 0x8;

typedef std::vector<std::pair<std::string, NodeRecord>> SampleNodes;

// Links node after the last of nodes that has its father, as that one's next brother (the last of
// nodes may be a son of another node).
inline void LinkSampleBrother(SampleNodes& nodes, const std::string& name, NodeRecord& node)
{
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (it->second.father != node.father) continue;
        it->second.nextBrother = name;
        node.prevBrother = it->first;
        return;
    }
}

// The world's three grids: 4 x 4 cells over [-8, 8] x [-8, 8].
struct SampleGrids {
    GridBuilder display{-8.0f, -8.0f, 16.0f, 16.0f, 4, 4};
    GridBuilder omni{-8.0f, -8.0f, 16.0f, 16.0f, 4, 4};
    GridBuilder collision{-8.0f, -8.0f, 16.0f, 16.0f, 4, 4};
};

// A new record of the class and name at the end of records; its payload to write.
inline PayloadWriter& AddSampleRecord(std::vector<SceneRecord>& records, const std::string& cls, const std::string& name)
{
    records.push_back({cls, name, {}});
    return records.back().payload;
}
inline SceneVec3 SampleAdd(const SceneVec3& a, const SceneVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// A small box mesh around its origin in one material, kept out of the collision grid.
MeshRecord SmallBoxMesh(const SceneVec3& half, const std::string& material);

// The little scenes of their own worlds (the town, the menu) and the HUD plates share these.
// The sun light name, kind 13, kept out of the collision grid.
void WriteSampleSun(std::vector<SceneRecord>& records, const std::string& name, const SceneVec3& color,
                    const SceneVec3& ambient);
// A plain material of colour and TEV colour.
void WriteSampleMaterial(std::vector<SceneRecord>& records, const std::string& name, const SceneVec3& color,
                         const SceneVec3& tevColor);
// The mesh name: a flat 16 x 16 ground of 8 x 8 quads in material, kept out of the collision grid.
MeshRecord WriteSampleGround(std::vector<SceneRecord>& records, const std::string& name, const std::string& material);
// The mesh name: a box around centre in material, kept out of the collision grid.
MeshRecord WriteSampleBox(std::vector<SceneRecord>& records, const std::string& name, const SceneVec3& center,
                          const SceneVec3& half, const std::string& material);
// The root node of a little scene alone: lighting changed, its first son headSon.
SampleNodes SampleSceneRoot(const std::string& root, const std::string& headSon);
// The node name at `at` under the first of nodes (the root), after the last of its sons: a
// mesh's node has the data "<name>Data" and is filed in display by the mesh's sphere; another
// node with an object is filed by a unit sphere one unit above it.
void AddSampleNode(SampleNodes& nodes, GridBuilder& display, const std::string& name, const SceneVec3& at,
                   const std::string& object, const MeshRecord* mesh);
// Every node of nodes written, in order; their names.
std::vector<std::string> WriteSampleNodes(std::vector<SceneRecord>& records, const SampleNodes& nodes);
// The world name of nodes (the first the root), its display grid that given, the others empty.
void WriteSampleWorld(std::vector<SceneRecord>& records, const std::string& name,
                      const std::vector<std::string>& nodes, GridBuilder& display);
// A flat plate of a HUD library: the material "<name>Mat" (TEV colour the colour), the box
// mesh "<name>Mesh" of half size half and the node name with the data "<name>Data".
NestedObjectRecord WriteSamplePlate(std::vector<SceneRecord>& records, const std::string& name,
                                    const SceneVec3& half, const SceneVec3& color);

// The light "SampleSunLight", the omni "SampleLampOmni", the volume "SampleTriggerVol", the
// path, the graph, the cull mask and the hidden mesh, then the nodes "SampleRoot" to
// "SampleHidden" (filed in the grids); gives those nodes' names in list order.
std::vector<std::string> AddSampleScene(std::vector<SceneRecord>& records, SampleGrids& grids);
// The slope, the wall and the places "Plot1" and "Start_Base": their resources go to records,
// their nodes after the last of nodes (its next brother the slope).
void AddSampleWalk(std::vector<SceneRecord>& records, SampleGrids& grids, SampleNodes& nodes);
// The camera zone "SampleCameraZone" along the ramp (SampleCameraZone.cpp).
void AddSampleCameraZone(std::vector<SceneRecord>& records);
// The breakable object "SampleBreakable" (its node after the last of nodes): a node of a
// level-of-detail object named "Breakable_Z", whose skeleton carries the parts of the whole
// object "SHOW_01".."SHOW_04" (blue) and the pieces "HIDE_01".."HIDE_04" (red) (SampleBreakable.cpp).
void AddSampleBreakable(std::vector<SceneRecord>& records, SampleGrids& grids, SampleNodes& nodes);
// The object libraries "SampleCursors" (the hand cursor) and "SamplePlayer" (the player's dog).
void AddSampleLibraries(std::vector<SceneRecord>& records);
// The hub's HUD: the object library "SampleHud" (frame and button) and the layouts
// "DB:>HUD>SampleHub.hud" and "DB:>HUD>SampleHub1.77.hud" (SampleHud.cpp), for the big file
// "SampleHud" (the button's dog links the world's skin).
void AddSampleHud(std::vector<SceneRecord>& records);
// The scrolling material "SampleScrollAnim" and the platform "SamplePlatform" riding the path
// (its node after the last of nodes), the lamp's pulse, and the system material library
// "DB:>SampleMaterials.KOBALBITMAP" with "SHADOW"; the world animations go to frames.
void AddSampleAnims(std::vector<SceneRecord>& records, SampleGrids& grids, SampleNodes& nodes,
                    std::vector<NestedObjectRecord>& frames);
// The cut-scene "DB:>SampleCut_RTC.TRTC" (SampleCutscene.cpp): its camera "SampleCutCam" on a
// template node, the template of the dog's node, and the record.
void AddSampleCutscene(std::vector<SceneRecord>& records);
// The patch-surface hill "SampleHill" (its light map, fog and material) and the fountain
// "SampleFountain" (a particle system), their nodes after the last of nodes (SampleHill.cpp).
void AddSampleHill(std::vector<SceneRecord>& records, SampleGrids& grids, SampleNodes& nodes);
// The other character "SampleOther" (class "Other_Z": the dog's skin with an idle loop and two
// long idles) and the searchable bag "SampleBag" (class "INT_Bag"), their nodes after the last
// of nodes (SampleOthers.cpp).
void AddSampleOthers(std::vector<SceneRecord>& records, SampleGrids& grids, SampleNodes& nodes);
// The hub's places in the Town (SampleHubTown.cpp): "Pos_Mirabine", "Pos_POMMET_Mirabine",
// the teleport volumes "HubVolume1" (id 1 to 2) and "HubVolume2" under the destination node
// "Town", the trunk "HubTrunk" (class "INT_Trunk") and the wall "HubWall" with its graph point
// "HubWallRoute" on the world's graph 1 "HubWallGraph" (nodes after the last of nodes).
void AddSampleHubTown(std::vector<SceneRecord>& records, SampleGrids& grids, SampleNodes& nodes);
// The walkable floor round the wall, beyond the hill's back edge (a patch surface, collision only, not drawn).
void AddSampleHubFloor(std::vector<SceneRecord>& records, SampleGrids& grids, SampleNodes& nodes);
// The object library "SampleTownChars": Mirabine's figure, cloned by the hub at her place.
void AddSampleHubCharacters(std::vector<SceneRecord>& records);
// The hub's camera zone "HubCameraZone" round the ramp's: one fixed camera over the Town.
void AddSampleHubCameraZone(std::vector<SceneRecord>& records);
