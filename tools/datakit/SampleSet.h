// The sample data set's content, built from the record writers: the rendering records (sky,
// stone, picture), the dog (body, skin, skeleton, idle, bark), the ground geometry and the
// world that places them, each in a file of its own (SampleRender.cpp, SampleDog.cpp,
// SampleGeometry.cpp; the world in SampleWorld.cpp from SampleScene.cpp, SampleWalk.cpp and
// SampleLibraries.cpp). "datakit sample" writes them; tests load them.
#pragma once
#include "AnimWriters.h"
#include "BigFileWriter.h"
#include "GeometryWriters.h"
#include "RecordWriters.h"
#include "SceneWriters.h"
#include "SoundWriters.h"
#include <string>
#include <utility>
#include <vector>

// ---- Rendering --------------------------------------------------------------------------

// The sky warp "SampleSky" (the world "Town" of the big file "SampleWorld" links it) with its textures and materials, the
// material "SampleStone" with a 64 x 64 texture "SampleStoneBitmap" (compressed, two mip
// levels), and the picture "DB:>SamplePicture.TGA" (160 x 120, 24-bit) of the picture
// commands. Records in loading order.
std::vector<SceneRecord> MakeSampleRender();

// ---- The dog ----------------------------------------------------------------------------

// The sample dog's body on "SampleDogSkel" (bones SOL, MOVE, TETE, QUEUE): a body, a head and
// a tail box, each vertex and normal weighted 1 on its bone; material "SampleDogFur" by name.
MeshRecord MakeSampleDogMesh();
SkinRecord MakeSampleDogSkin();
// The dog's level-of-detail object as "SampleDogLod" has it: level 0 the skin "SampleDogSkin",
// key 0 of its animation table "SampleDogIdle", no volume.
LodRecord MakeSampleDogLod();
// The dog node's data: a level-of-detail data named objectName whose level 0 is the skeleton
// "SampleDogSkel" with the fur material and the body's mesh data. Each dog node has its own.
NestedObjectRecord MakeSampleDogData(const std::string& objectName);
// "SampleDogSkel": bones SOL (the root), MOVE under it, TETE and the tail QUEUE under MOVE;
// the tail's dynamic bones DYN0 under QUEUE and DYN1 under DYN0, with their property lines.
SkelRecord MakeSampleDogSkel();
// "SampleDogIdle": 2 s, looping; TETE bobs and nods (keys every 0.5 s) and carries one
// message 22 at 1 s; QUEUE wags.
AnimationRecord MakeSampleDogIdle();
// "SampleDogWait": the idle without its message: the player dog's wait, silent, so that the
// hub's bark stays the placed dog's alone.
AnimationRecord MakeSampleDogWait();
// "SampleDogLongWait": 1.5 s, played once; TETE looks left and right, QUEUE wags fast.
AnimationRecord MakeSampleDogLongWait();
// "SampleBark": a flat quarter second at 32 kHz, a falling tone of amplitude 12000.
SoundRecord MakeSampleBark();
// "SampleMusic.WAV", the music the boot script plays looping ("PlayMUsic SampleMusic"): 16-bit
// stereo at 32 kHz, 0x90000 bytes of samples (4.6 s), so that a run wraps its loop inside one
// refill.
constexpr uint32_t SAMPLE_MUSIC_RATE = 32000;
constexpr uint32_t SAMPLE_MUSIC_BYTES = 0x90000;
std::vector<int16_t> MakeSampleMusic();

// ---- Ground geometry --------------------------------------------------------------------

// Node flag of a node whose object a skeleton deforms: its animated agent gets a player. The
// movers read the same bit as "link to this node on contact".
constexpr uint32_t NODE_DEFORMED = 0x800;

// A node placed at t under "SampleRoot", its matrices from the translation; object "" for none.
NodeRecord NodeAt(const SceneVec3& t, const std::string& object = "");
// Makes node a deformed node whose data (a level-of-detail data "dataName", as big as sphere)
// is the skeleton "skelName": the bone "bone" under the root "root", the materials its skin
// names and one mesh data per body (its name and sphere), as the skinned sample models have.
void SetTwoBoneSkelData(NodeRecord& node, const std::string& dataName, const std::string& skelName, const char* root,
                        const char* bone, const std::vector<NestedObjectRecord>& materials,
                        const std::vector<std::pair<std::string, SceneSphere>>& bodies, const SceneSphere& sphere);

// Records of the ground slab "SampleSlab" (mesh "SampleSlabMesh", material
// "SampleSlabMat"), the crate "SampleCrate" (mesh "Throwable_Z", after its agent class, in "SampleStone") and
// the dog "SampleDog" (level-of-detail object "SampleDogLod" whose level 0 is the skin
// "SampleDogSkin"; its data carries the skeleton "SampleDogSkel" with the fur material and
// the mesh data; an animation table maps key 0 to "SampleDogIdle"; its node carries the
// deformed-node flag 0x800, so that its animated agent plays), in loading order, and the
// three nodes' records (their father "SampleRoot", filed in the given display grid).
struct SampleGeometry {
    std::vector<SceneRecord> resources;     // meshes, materials, skin, lod
    std::vector<std::pair<std::string, NodeRecord>> nodes;
};
// With a collision grid, the slab and the crate are filed in it too (and lose the object
// flag that keeps them out of it); the crate then carries a box volume of its own size.
SampleGeometry MakeSampleGeometry(GridBuilder& display, GridBuilder* collision = nullptr);

// ---- The cut-scene ----------------------------------------------------------------------

// "SampleCut" ("LoadRTC Town 1 SampleCut"): 4 s; a camera cloned under the root
// circles the crate (16 steps, 6 out, 3 up, looking at it); the dog on a cloned node beside
// the crate barks at 1 s with message 15, the cut-scene waiting for the bark and going on
// from the global mark "BarkDone" (1.5 s); bars of 10% of the height slide in over 12 frames
// at 0 and out at 3 s.
struct RtcRecord;
constexpr const char* SAMPLE_CUT_NAME = "SampleCut";
constexpr float SAMPLE_CUT_DURATION = 4.0f;
constexpr int16_t SAMPLE_CUT_BARK_KEY = 60;
constexpr int16_t SAMPLE_CUT_MARK_KEY = 90;
constexpr int16_t SAMPLE_CUT_BARS_OUT_KEY = 180;
constexpr uint32_t SAMPLE_CUT_BAR_PERCENT = 10;
constexpr const char* SAMPLE_CUT_MARK = "BarkDone";
RtcRecord MakeSampleCutscene();

// "HubIntro", the hub's one-entry cut-scene sequence ("RtcSequence 1 BasicRtcAgent_Z
// DATA\\RTC\\HUB ..."): 1 s of bars of 12% of the height (in over 12 frames at 0) over the
// game's own view. Its resource is "DB:>HubIntro_RTC.TRTC" in one big file per language,
// "DATA\\RTC\\HUB\\LANG%02d\\RTC_000" (languages 0 to 7), as the level agent's sequence
// builds the names.
constexpr const char* HUB_CUT_NAME = "HubIntro";
constexpr const char* HUB_CUT_FOLDER = "HUB";
constexpr float HUB_CUT_DURATION = 1.0f;
constexpr uint32_t HUB_CUT_BAR_PERCENT = 12;
RtcRecord MakeHubIntroCutscene();
// The records of one language's big file of the hub's cut-scene.
std::vector<SceneRecord> MakeHubIntroBigFile();
// Mirabine's talk in the Town: a cut-scene of bars only that asks nothing, mission 1.1's
// first cut-scene id; the level agent looks for it in "DATA\\RTC\\00-TOWN\\LANG%02d\\RTC_001"
// with the resource "DB:>10_Level>00-TOWN>RTC>Kivox>RTC_001_RTC.TRTC".
constexpr int TOWN_TALK_RTC = 1;
constexpr const char* TOWN_RTC_FOLDER = "00-TOWN";
constexpr float TOWN_TALK_DURATION = 1.5f;
std::vector<SceneRecord> MakeTownTalkBigFile();

// ---- Worlds -----------------------------------------------------------------------------

// A small world "Town" (big file "SampleWorld", the hub of level 9): root "SampleRoot" with a light node "SampleSun" (light
// "SampleSunLight"), an omni node "SampleLamp" (omni "SampleLampOmni"), a volume node
// "SampleTrigger" (volume "SampleTriggerVol") and a plain node "SampleMarker" under the
// trigger, a path node "SamplePath" (spline "SamplePathSpline"), a graph point
// "SampleGraphPoint" (graph-point object "SampleGraphDummy" naming the world's graph
// "SampleGraph"), a mesh node "SampleHidden" (mesh "SampleHiddenMesh") behind the world's
// cull mask "SampleCullMask" as a game's camera at the origin (looking along -z) sees it,
// then the ground slab "SampleSlab", the crate "SampleCrate" and the skinned dog "SampleDog"
// (MakeSampleGeometry), filed in 4 x 4 grids over [-8, 8] x [-8, 8], with the sky warp
// "SampleSky"; the skeleton "SampleDogSkel", the animation "SampleDogIdle" and the sound
// "SampleBark" it plays; the rendering records of MakeSampleRender come first.
// Records in loading order, the world last.
std::vector<SceneRecord> MakeSampleWorld();
// The big file "SampleHud": the hub's HUD library and layouts (SampleHud.cpp).
std::vector<SceneRecord> MakeSampleHud();

// A hostile world "LoopWorld" for tests: its listed nodes "LoopA" and "LoopB" are each
// other's father and it has no root, so no listed node reaches a root. Loading order, the
// world last; the engine refuses the world.
std::vector<SceneRecord> MakeFatherLoopWorld();

// The town of level 9 ("Script\Scenery\Town.tsc"): a second small world "TownWorld" with
// its ground, house and light, and the character description "TownDog" and parameter set
// "TownParams" its script loads.
std::vector<SceneRecord> MakeTownWorld();

// ---- Background loading -------------------------------------------------------------------

// The system material library's loading pictures: "BACKGROUND" (64 x 64) and the hourglass
// frames "HOURGLASS1" to "HOURGLASS8" (32 x 32), with their bitmaps and materials; their names
// are appended to names (the library's entries).
constexpr int HOURGLASS_FRAMES = 8;
void AddSampleLoadingPictures(std::vector<SceneRecord>& records, std::vector<std::string>& names);
// The level agent's 27 common sounds by their data paths, in its table's order (4 the win
// jingle, 5 the lose jingle), short beeps and two jingles in one block of the big file
// "CommonSound": the hub's start streams it in a few frames.
constexpr uint32_t COMMON_SOUND_RATE = 32000;
constexpr uint32_t COMMON_SOUND_BLOCK_SIZE = 0x10000;
const std::vector<std::string>& CommonSoundPaths();
BigFileWriter MakeCommonSounds();

// The rows of the game-definition file "GAME>Interactions.tgf" (SampleOthers.cpp).
struct InteractionRow;
std::vector<InteractionRow> SampleInteractions();
// The rows of "GAME>Missions.tgf": the train's rows, the four hosts' missions, the ending
// (SampleMissions.cpp).
struct MissionsRow;
std::vector<MissionsRow> SampleMissions();

// The front end (SampleFrontEnd.cpp): the picture of start-up logo index ("DATA\LOAD\LOGO<index>",
// record "DB:>DATA>LOAD>VGA_LOGO<index>.TGA"); the empty world "LogoWorld" the logos play over
// (big file "Logos"); the menu scene "MenuWorld" with its camera stations "POSCAM1..3" and
// "TARGET1..3", the title's HUD library "TitleHud" and layout "Title" (big file "Menu").
std::vector<SceneRecord> MakeSampleLogo(int index);
std::vector<SceneRecord> MakeSampleLogoWorld();
std::vector<SceneRecord> MakeSampleMenu();
