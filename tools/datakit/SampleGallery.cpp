// The bonus gallery's scene (big file "Gallery", world "GalleryWorld"): a backdrop per gallery,
// "BG_Artworks" and "BG_Videos", each with its slider as first son. A slider is a
// level-of-detail skin of three panel meshes ("Artwork1..3" or "Video1..3") hung on one bone
// "ROUE"; each panel is a frame and a face whose material is the padlock "Lock", the slot the
// gallery rewrites with the item's material. The slider's animations: 0 at rest, 261 (next)
// sliding the panels one place to the left, 262 (previous) one place to the right. The menu
// camera's station 1 looks at the middle panel.
#include "SampleScreens.h"
#include "SampleParts.h"
#include "RenderWriters.h"
#include <cmath>

namespace {

constexpr uint16_t KIND_SKIN = 3;
constexpr uint16_t OBJFLAG_MATERIAL_NAMES = 0x4;

constexpr float PANEL_STEP = 2.4f;          // between the panels' centres
constexpr float PANEL_Y = 1.6f;
constexpr float SLIDE_TIME = 0.5f;          // seconds of a step

const char* const kArtworks[] = {"Mirabine1", "Mirabine2", "Pommet1", "Pommet2", "Vachelle1", "Vachelle2", "Lapinet1",
                                 "Lapinet2",  "Colimar1",  "Colimar2", "Tinkel1", "Tinkel2",   "Group1",    "Group2"};
const char* const kVideos[] = {"Credit",  "Video01", "Video02", "Video03", "Video04", "Video05", "Video06",
                               "Video07", "Video08", "Video09", "Video10", "Video11", "Video12"};

NestedObjectRecord Colour(const std::string& name, SceneVec3 colour)
{
    NestedObjectRecord r{"Material", name, {}};
    MaterialRecord m;
    m.color = colour;
    m.tevColor = {colour.x * 0.5f, colour.y * 0.5f, colour.z * 0.5f};
    WriteMaterial(r.payload, name, m);
    return r;
}

// Item i of n: a bright colour around the hue circle, so that neighbours differ.
SceneVec3 ItemColour(int i, int n)
{
    const float h = float((i * 5) % n) / float(n) * 6.0f;
    const float f = h - std::floor(h);
    const float q = 1.0f - f;
    switch (int(h) % 6) {
    case 0: return {1.0f, f, 0.1f};
    case 1: return {q, 1.0f, 0.1f};
    case 2: return {0.1f, 1.0f, f};
    case 3: return {0.1f, q, 1.0f};
    case 4: return {f, 0.1f, 1.0f};
    default: return {1.0f, 0.1f, q};
    }
}

// Panel k (1..3): the frame, then the face in the padlock's material.
MeshRecord PanelMesh(int k)
{
    MeshRecord m;
    m.head.kind = SAMPLE_KIND_MESH;
    m.head.flags = OBJFLAG_MATERIAL_NAMES | SAMPLE_OBJFLAG_NO_COLLISION_GRID;
    const float x = float(k - 2) * PANEL_STEP;
    AddMeshBox(m, {x, PANEL_Y, -0.05f}, {1.05f, 0.75f, 0.04f}, 0);
    const size_t frame = m.strips.size();
    AddMeshBox(m, {x, PANEL_Y, 0.0f}, {0.9f, 0.6f, 0.05f}, 0);
    for (size_t s = 0; s < m.strips.size(); ++s) m.strips[s].materialName = s < frame ? "GalleryFrame" : "Lock";
    FitMeshSphere(m);
    return m;
}

NodeTrackRecord WheelTrack(const std::vector<std::pair<int16_t, float>>& keys)
{
    const SceneVec3 zero;
    NodeTrackRecord t;
    t.name = "ROUE";
    for (const auto& [time, x] : keys) {
        t.position.keys.push_back(PackCompVec3(time, {x, 0.0f, 0.0f}, zero, zero));
        t.rotation.keys.push_back(PackRot(time, {1.0f, 0.0f, 0.0f, 0.0f}));
    }
    ComputeRotOmegas(t.rotation.keys);
    t.scale.keys.push_back(PackCompVec3(0, {1.0f, 1.0f, 1.0f}, zero, zero));
    return t;
}

// The slider of one gallery: its meshes, skin, animations and level-of-detail object go to
// records; its node (a son of the backdrop's node) is returned.
NodeRecord AddSlider(std::vector<SceneRecord>& records, GridBuilder& display, const std::string& word,
                     const char* const* items, int count, const std::string& name)
{
    std::vector<std::string> objects;
    std::vector<MeshRecord> meshes;
    for (int k = 1; k <= 3; ++k) {
        objects.push_back(word + std::to_string(k));
        meshes.push_back(PanelMesh(k));
        WriteMesh(AddSampleRecord(records, "Mesh", objects.back()), objects.back(), meshes.back());
    }
    const SceneSphere sphere{{0.0f, PANEL_Y, 0.0f}, 2.0f * PANEL_STEP};
    SkinRecord skin;
    skin.head.kind = KIND_SKIN;
    skin.head.sphere = sphere;
    skin.objects = objects;
    SkinPartRecord part;
    part.bone = "ROUE";
    for (int k = 0; k < 3; ++k) {
        skin.drawOrder.push_back(k);
        SkinEntryRecord e;
        e.object = uint16_t(k);
        for (uint32_t v = 0; v < meshes[size_t(k)].points.size(); ++v) e.vertices.push_back({v, 1.0f});
        for (uint32_t n = 0; n < meshes[size_t(k)].normals.size(); ++n) e.normals.push_back({n, 1.0f});
        part.entries.push_back(e);
    }
    skin.parts.push_back(part);
    const std::string skinName = name + "Skin";
    WriteSkin(AddSampleRecord(records, "Skin", skinName), skinName, skin);

    // At rest, next (the panels go one place left) and previous (one place right).
    const int16_t end = int16_t(std::lround(SLIDE_TIME * 60.0f));
    AnimationRecord rest;
    rest.duration = 1.0f;
    rest.flags = 0x1;
    rest.nodes = {WheelTrack({{0, 0.0f}, {60, 0.0f}})};
    AnimationRecord next;
    next.duration = SLIDE_TIME;
    next.nodes = {WheelTrack({{0, 0.0f}, {end, -PANEL_STEP}})};
    AnimationRecord previous;
    previous.duration = SLIDE_TIME;
    previous.nodes = {WheelTrack({{0, 0.0f}, {end, PANEL_STEP}})};
    WriteSampleAnimatedLod(records, name, skinName, sphere,
                           {{0, name + "Rest", &rest}, {261, name + "Next", &next}, {262, name + "Prev", &previous}});

    std::vector<NestedObjectRecord> materials = {Colour("GalleryFrame", {0.9f, 0.85f, 0.7f}),
                                                 Colour("Lock", {0.3f, 0.3f, 0.32f})};
    for (int i = 0; i < count; ++i) materials.push_back(Colour(items[i], ItemColour(i, count)));
    std::vector<std::pair<std::string, SceneSphere>> bodies;
    for (int k = 0; k < 3; ++k) bodies.push_back({objects[size_t(k)] + "Data", meshes[size_t(k)].head.sphere});
    NodeRecord node = NodeAt({0.0f, 0.0f, 0.0f}, name);
    SetTwoBoneSkelData(node, name + "Data", name + "Skel", "SOL", "ROUE", materials, bodies, sphere);
    node.displayEntry = display.Add(word + "Slider", sphere, node.displayCells);
    return node;
}

} // namespace

std::vector<SceneRecord> MakeSampleGallery()
{
    std::vector<SceneRecord> records;
    GridBuilder display(-8.0f, -8.0f, 16.0f, 16.0f, 4, 4);
    WriteSampleSun(records, "GallerySunLight", {1.0f, 1.0f, 0.95f}, {0.55f, 0.55f, 0.55f});
    WriteSampleMaterial(records, "GalleryArtworksWall", {0.2f, 0.3f, 0.55f}, {0.08f, 0.12f, 0.25f});
    WriteSampleMaterial(records, "GalleryVideosWall", {0.45f, 0.2f, 0.45f}, {0.2f, 0.08f, 0.2f});
    const SceneVec3 wallAt{0.0f, 1.6f, -0.6f}, wallHalf{10.0f, 5.0f, 0.1f};
    const MeshRecord artWall = WriteSampleBox(records, "GalleryArtworksWallMesh", wallAt, wallHalf, "GalleryArtworksWall");
    const MeshRecord videoWall = WriteSampleBox(records, "GalleryVideosWallMesh", wallAt, wallHalf, "GalleryVideosWall");

    SampleNodes nodes = SampleSceneRoot("GalleryRoot", "GallerySun");
    AddSampleNode(nodes, display, "GallerySun", {0.0f, 5.0f, 5.0f}, "GallerySunLight", nullptr);
    const struct {
        const char* background;
        const MeshRecord* wall;
        const char* wallMesh;
        const char* word;
        const char* const* items;
        int count;
        const char* slider;
    } galleries[] = {{"BG_Artworks", &artWall, "GalleryArtworksWallMesh", "Artwork", kArtworks, 14, "GalleryArtworkSlider"},
                     {"BG_Videos", &videoWall, "GalleryVideosWallMesh", "Video", kVideos, 13, "GalleryVideoSlider"}};
    for (const auto& g : galleries) {
        AddSampleNode(nodes, display, g.background, {0.0f, 0.0f, 0.0f}, g.wallMesh, g.wall);
        // The node is named apart from its object: names are shared by every record of the file.
        const std::string node = std::string(g.word) + "Slider";
        NodeRecord slider = AddSlider(records, display, g.word, g.items, g.count, g.slider);
        slider.father = g.background;
        nodes.back().second.headSon = node;
        nodes.push_back({node, slider});
    }
    // Station 1 of the menu camera, in front of the middle panel.
    AddSampleNode(nodes, display, "POSCAM1", {0.0f, PANEL_Y, 8.5f}, "", nullptr);
    AddSampleNode(nodes, display, "TARGET1", {0.0f, PANEL_Y - 0.5f, 0.0f}, "", nullptr);
    const std::vector<std::string> names = WriteSampleNodes(records, nodes);
    WriteSampleWorld(records, "GalleryWorld", names, display);
    return records;
}
