// The sample's breakable object: a small blue pillar whose skeleton carries the four parts of
// the whole object ("SHOW_01".."SHOW_04") and four red pieces ("HIDE_01".."HIDE_04"), each
// piece a little larger than the part it stands for, so that a piece drawn by mistake shows.
#include "SampleParts.h"
#include "RenderWriters.h"
#include <cstdio>

namespace {

constexpr uint16_t KIND_SKIN = 3, KIND_LOD = 5, KIND_MESH = 6;
constexpr uint16_t OBJFLAG_MATERIAL_NAMES = 0x4;
// Skinned nodes stay out of the collision grid (see SampleGeometry.cpp).
constexpr uint16_t OBJFLAG_NO_COLLISION_GRID = 0x20;

const SceneVec3 kBreakableAt{0.72f, 0.0f, 0.1f};
constexpr float PART_HALF = 0.1f;
constexpr float PIECE_HALF = 0.115f;

// Part k (0..3): a 2 x 2 stack of cubes in skeleton space.
SceneVec3 PartCentre(int k) { return {k % 2 ? PART_HALF : -PART_HALF, k / 2 ? 3 * PART_HALF : PART_HALF, 0.0f}; }

std::string Numbered(const char* prefix, int k)
{
    char name[16];
    snprintf(name, sizeof(name), "%s%02d", prefix, (k + 1) % 100);
    return name;
}

// A cube of half size h around part k's bone, in the skeleton's rest space (where the skin
// takes its points), in the named material.
MeshRecord PieceMesh(int k, float h, const std::string& material)
{
    MeshRecord m;
    m.head.kind = KIND_MESH;
    m.head.flags = OBJFLAG_MATERIAL_NAMES;
    AddMeshBox(m, PartCentre(k), {h, h, h}, 0);
    for (MeshStripRecord& s : m.strips) s.materialName = material;
    FitMeshSphere(m);
    return m;
}

NestedObjectRecord Colour(const std::string& name, SceneVec3 colour, SceneVec3 tev)
{
    NestedObjectRecord r{"Material", name, {}};
    MaterialRecord m;
    m.color = colour;
    m.tevColor = tev;
    WriteMaterial(r.payload, name, m);
    return r;
}

} // namespace

void AddSampleBreakable(std::vector<SceneRecord>& records, SampleGrids& grids, SampleNodes& nodes)
{
    // Objects 0..3 the parts, 4..7 the pieces: the skin's object k is drawn unless the
    // skeleton's object k is hidden.
    std::vector<std::string> objects, bones;
    for (int k = 0; k < 4; ++k) {
        objects.push_back("SampleBreakPart" + std::to_string(k + 1));
        bones.push_back(Numbered("SHOW_", k));
    }
    for (int k = 0; k < 4; ++k) {
        objects.push_back("SampleBreakPiece" + std::to_string(k + 1));
        bones.push_back(Numbered("HIDE_", k));
    }
    std::vector<MeshRecord> meshes;
    for (int k = 0; k < 8; ++k) {
        meshes.push_back(k < 4 ? PieceMesh(k, PART_HALF, "SampleBreakBlue") : PieceMesh(k - 4, PIECE_HALF, "SampleBreakRed"));
        WriteMesh(AddSampleRecord(records, "Mesh", objects[k]), objects[k], meshes.back());
    }

    SkinRecord skin;
    skin.head.kind = KIND_SKIN;
    skin.head.sphere = {{0.0f, 2 * PART_HALF, 0.0f}, 4 * PART_HALF};
    skin.objects = objects;
    for (int k = 0; k < 8; ++k) {
        skin.drawOrder.push_back(k);
        SkinPartRecord p;
        p.bone = bones[k];
        SkinEntryRecord e;
        e.object = uint16_t(k);
        for (uint32_t v = 0; v < 24; ++v) e.vertices.push_back({v, 1.0f});
        for (uint32_t n = 0; n < 6; ++n) e.normals.push_back({n, 1.0f});
        p.entries.push_back(e);
        skin.parts.push_back(p);
    }
    WriteSkin(AddSampleRecord(records, "Skin", "SampleBreakSkin"), "SampleBreakSkin", skin);

    // Named after the agent class its node gets.
    LodRecord lod;
    lod.head.kind = KIND_LOD;
    lod.head.flags = OBJFLAG_NO_COLLISION_GRID;
    lod.head.sphere = skin.head.sphere;
    lod.referenceSize = 1.0f;
    lod.levels = {"SampleBreakSkin"};
    WriteLod(AddSampleRecord(records, "Lod", "Breakable_Z"), "Breakable_Z", lod);

    SkelRecord skel;
    BoneRecord root;
    root.name = "SOL";
    skel.bones.push_back(root);
    for (int k = 0; k < 8; ++k) {
        BoneRecord b;
        b.name = bones[k];
        b.father = "SOL";
        b.translation = PartCentre(k % 4);
        skel.bones.push_back(b);
        NestedObjectRecord data{"MeshData", bones[k], {}};
        WriteMeshData(data.payload, bones[k], {0, meshes[size_t(k)].head.sphere});
        skel.otherDatas.push_back(data);
        skel.boneLists.push_back({bones[k]});
        if (k >= 4) {
            skel.spheres[2].push_back({{{0.0f, 0.0f, 0.0f}, PIECE_HALF}, bones[k], "DUR"});
            skel.spheres[2].push_back({{{0.0f, 0.0f, 0.0f}, PIECE_HALF}, bones[k], "SHADOW"});
        }
    }
    LinkBones(skel.bones);
    skel.root = "SOL";
    skel.materials = {Colour("SampleBreakBlue", {0.15f, 0.3f, 0.9f}, {0.0f, 0.05f, 0.35f}),
                      Colour("SampleBreakRed", {0.95f, 0.05f, 0.05f}, {0.45f, 0.0f, 0.0f})};
    LodDataRecord data;
    data.head.sphere = skin.head.sphere;
    data.levels.push_back({"Skel", "SampleBreakSkel", {}});
    WriteSkel(data.levels.back().payload, "SampleBreakSkel", skel);

    NodeRecord node = NodeAt(kBreakableAt, "Breakable_Z");
    node.flags |= NODE_DEFORMED;
    node.data = {"LodData", "SampleBreakData", {}};
    WriteLodData(node.data.payload, "SampleBreakData", data);
    const SceneSphere world{SampleAdd(skin.head.sphere.center, kBreakableAt), skin.head.sphere.radius};
    node.displayEntry = grids.display.Add("SampleBreakable", world, node.displayCells);
    LinkSampleBrother(nodes, "SampleBreakable", node);
    nodes.push_back({"SampleBreakable", node});
}
