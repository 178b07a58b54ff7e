// The record forms every payload writer shares: vectors, spheres, rectangles and matrices
// as the engine reads them, the object (104 bytes) and object-data (24 bytes) record heads
// that the scene-object and instance-data kinds open with, and the nested and listed
// records a payload or a big file carries. The writers of each kind build on these; nothing
// here knows a kind.
#pragma once
#include "PayloadWriter.h"
#include <array>
#include <cstdint>
#include <string>

struct SceneVec3 { float x = 0.0f, y = 0.0f, z = 0.0f; };
struct SceneQuat { float w = 1.0f, x = 0.0f, y = 0.0f, z = 0.0f; };
struct SceneSphere { SceneVec3 center; float radius = 0.0f; };
struct SceneRect { int32_t minX = 0, minZ = 0, maxX = 0, maxZ = 0; };   // cells; the max excluded

typedef std::array<float, 9> SceneMat3;     // row by row
typedef std::array<float, 16> SceneMat4;    // row by row, translation in the fourth row
SceneMat3 SceneIdentity3();
SceneMat4 SceneIdentity4();
// The matrix of a translation by t (no rotation or scale).
SceneMat4 Translated(const SceneVec3& t);

// A vector as three f32, a sphere as its centre then its radius.
void WriteSceneVec(PayloadWriter& w, const SceneVec3& v);
void WriteSceneSphere(PayloadWriter& w, const SceneSphere& s);

// ---- Object and object-data heads -------------------------------------------------------

struct ObjectHeadRecord {
    SceneSphere sphere;                     // in the object's own space
    std::array<uint8_t, 80> geometry{};     // kept by the engine, read by nothing
    uint16_t    kind = 0;
    uint16_t    flags = 0;
};
void WriteObjectHead(PayloadWriter& w, const std::string& objectName, const ObjectHeadRecord& head);

struct ObjectDataHeadRecord {
    uint32_t    flags = 0;
    SceneSphere sphere;
};
void WriteObjectDataHead(PayloadWriter& w, const std::string& objectName, const ObjectDataHeadRecord& head);

// ---- Nested and listed records ----------------------------------------------------------

// An object written inside another's payload.
struct NestedObjectRecord {
    std::string className;                  // empty: no object (class id 0)
    std::string objectName;
    PayloadWriter payload;                  // opens with the name id (use the writers above)
};

// One record of a big file, in loading order.
struct SceneRecord {
    std::string className;                  // registered class name ("Node", "World" ...)
    std::string objectName;
    PayloadWriter payload;
};
