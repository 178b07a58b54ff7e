// Payload writers of the geometry resources, each a whole payload opening with the object's
// name id: "Mesh" (with the console's strip order), "MeshData", "Lod", "LodData" and "Skin"
// (with the console's first-touch table), plus builders of boxes, grids and strips.
#pragma once
#include "RecordWriters.h"
#include "SceneWriters.h"
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// ---- Mesh -------------------------------------------------------------------------------

// Strip flag 0x2: the strip's first triangle, as stored, already faces out (its corners turn
// counter-clockwise seen from outside); the collision queries keep its corner order.
constexpr uint8_t STRIP_FIRST_OUTWARD = 0x2;
struct MeshUV { float s = 0.0f, t = 0.0f; };
struct MeshStripRecord {
    std::vector<uint16_t> indices;          // point indices
    int32_t     material = 0;               // index into the material list
    uint8_t     flags = 0;
    std::string materialName;               // written instead when the head has flag 0x4
};
struct MeshRecord {
    ObjectHeadRecord head;                  // kind 6
    std::vector<SceneVec3> points;
    std::vector<MeshUV> uvs;
    std::vector<SceneVec3> normals;
    std::vector<MeshStripRecord> strips;
    std::vector<std::vector<uint32_t>> attribs;     // per strip vertex: (uv << 16) | normal
    std::vector<std::string> materials;
    std::vector<SceneSphere> spheres;
    std::vector<std::array<float, 20>> boxes;
    std::vector<std::array<float, 9>> cylinders;
    std::vector<uint32_t> order;            // empty: the strips in index order
};
void WriteMesh(PayloadWriter& w, const std::string& objectName, const MeshRecord& m);
void WriteMeshData(PayloadWriter& w, const std::string& objectName, const ObjectDataHeadRecord& head);

// Appends a box (centre, half sizes) as six four-vertex strips with outward normals and
// texture coordinates 0 to uvScale, all with the given material.
void AddMeshBox(MeshRecord& m, const SceneVec3& centre, const SceneVec3& half, int32_t material, float uvScale = 1.0f);
// A flat n x n grid of quads over [-size/2, size/2]^2 at height y, one strip per row.
void AddMeshGrid(MeshRecord& m, float size, int n, float y, int32_t material, float uvScale = 1.0f);
// The head's sphere from the points (centre of the bounds, radius to the farthest point).
void FitMeshSphere(MeshRecord& m);

// ---- Level-of-detail object ---------------------------------------------------------------

struct LodRecord {
    ObjectHeadRecord head;                  // kind 5
    std::array<std::vector<float>, 16> volumes;     // record order; empty: absent (4, 9 or 20 floats; the shadow sphere 4 + bone)
    int32_t     shadowBone = -1;
    float       referenceSize = 1.0f;
    float       fullDetail = 0.75f;
    uint16_t    ignored = 0;
    uint16_t    flags = 0;                  // 0x80: the animation block follows
    std::vector<std::string> levels;
    std::vector<std::pair<uint32_t, std::string>> animations;   // key, animation object
    std::vector<std::pair<uint32_t, float>> speeds;
    std::vector<std::pair<uint32_t, std::string>> sounds;
};
void WriteLod(PayloadWriter& w, const std::string& objectName, const LodRecord& l);

struct LodDataRecord {
    ObjectDataHeadRecord head;
    std::vector<NestedObjectRecord> levels; // an empty class name: shares the level before
    SceneVec3   groundPoint, groundNormal{0.0f, 1.0f, 0.0f};
    float       shadowRadius = 0.0f, blendTime = 0.0f;
    LightRecord ownLight;
    std::string groundNode, targetLight, sourceLight;
    std::vector<std::string> receivers;
    std::vector<int32_t> elements;
};
void WriteLodData(PayloadWriter& w, const std::string& objectName, const LodDataRecord& d);

// ---- Sprite set ---------------------------------------------------------------------------

struct RotShapeRecord {
    ObjectHeadRecord head;                  // kind 4; flag 0x4: material names follow the indexes
    std::vector<SceneVec3> centres;         // one per sprite
    std::vector<int32_t> materialIndexes;   // one per sprite
    std::vector<std::string> materialNames; // written after the indexes when the head has flag 0x4
    std::vector<SceneVec3> corners;         // two per sprite
    std::vector<MeshUV> uvs;                // four per sprite
    std::vector<std::string> materials;     // links (animated materials or materials)
    uint16_t    facing = 0;
};
void WriteRotShape(PayloadWriter& w, const std::string& objectName, const RotShapeRecord& r);

struct RotShapeSpriteRecord { SceneVec3 position, normal{0.0f, 1.0f, 0.0f}; float size = 0.0f; };
struct RotShapeDataRecord {
    ObjectDataHeadRecord head;
    std::vector<uint16_t> flags;            // one per sprite (0x8 hidden)
    std::vector<RotShapeSpriteRecord> sprites;   // as many as flags
};
void WriteRotShapeData(PayloadWriter& w, const std::string& objectName, const RotShapeDataRecord& d);

// ---- Skin -------------------------------------------------------------------------------

struct BlendRecord { uint32_t index = 0; float weight = 1.0f; };
struct SkinEntryRecord {
    uint16_t    object = 0;
    std::vector<BlendRecord> vertices, normals;
};
struct SkinPartRecord {
    std::string bone;
    std::vector<SkinEntryRecord> entries;
};
struct SkinRecord {
    ObjectHeadRecord head;                  // kind 3
    std::vector<std::string> objects;
    std::vector<int32_t> drawOrder;
    std::vector<std::pair<uint32_t, uint32_t>> attachments;    // object, part
    std::vector<SkinPartRecord> parts;
    bool        classRes = false;           // the managers' blocks follow
    std::vector<std::pair<uint32_t, std::string>> animations;
    std::vector<std::pair<uint32_t, float>> speeds;
    std::vector<std::pair<uint32_t, std::string>> sounds;
    // One record per part: counts per entry, and the list nothing reads. Empty: computed by
    // OrderFirstTouch when written.
    std::vector<std::pair<std::vector<int32_t>, std::vector<int32_t>>> firstTouch;
};
// Orders each entry's vertex weights so that, walking the parts in order, the weights that
// first reach a vertex come first, and fills the first-touch counts with their number.
void OrderFirstTouch(SkinRecord& s);
void WriteSkin(PayloadWriter& w, const std::string& objectName, const SkinRecord& s);
