// Payload writers of the path resources, each a whole payload opening with the object head:
// "Spline", "SplineZone" and the classes built on it ("Occluder", "CullMask", "CameraZone"), "Graph" and
// "GraphDummy". Helpers measure a spline as the engine does (eight chords per segment),
// build straight or smooth chains, file graph vertices in buckets the way the engine finds
// them, and give the object heads of each kind.
#pragma once
#include "RecordWriters.h"
#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t KIND_SPLINE = 2, KIND_SPLINEZONE = 9, KIND_OCCLUDER = 10, KIND_CULLMASK = 11, KIND_CAMERAZONE = 12, KIND_GRAPH = 18,
                   KIND_GRAPHDUMMY = 19;

// An object head of that kind with the given sphere (flag 0x20 for the spline kinds, which
// keep out of the collision grid).
ObjectHeadRecord PathHead(uint16_t kind, const SceneSphere& sphere = {});

// ---- Spline -----------------------------------------------------------------------------

struct SplineChordRecord {
    SceneVec3   from, to;
    float       length = 0.0f;
};
struct SplineSegmentRecord {
    int32_t     start = 0, end = 0, outHandle = 0, inHandle = 0;   // point indices
    uint32_t    unused = 0;
    float       length = 0.0f;
    std::array<SplineChordRecord, 8> chords{};
};
struct SplineRecord {
    std::vector<SceneVec3> points;
    std::vector<SplineSegmentRecord> segments;
    std::array<uint32_t, 4> words{};
    float       bestLength = 0.0f;                  // 0: no track
};
void WriteSpline(PayloadWriter& w, const std::string& objectName, const ObjectHeadRecord& head, const SplineRecord& s);

// Chords and length of every segment, and the best length as their sum.
void MeasureSpline(SplineRecord& s);
// A measured chain through the points with handles one sixth of the neighbouring spans away
// (the engine's BuildSpline rule); at least two points.
SplineRecord SmoothSpline(const std::vector<SceneVec3>& points);
// Straight segments (handles at a third and two thirds) from each corner to the next, and
// from the last back to the first when closed; measured.
SplineRecord StraightSpline(const std::vector<SceneVec3>& corners, bool closed);

// ---- Spline zones -----------------------------------------------------------------------

struct SplineZoneZoneRecord {
    std::vector<uint16_t> border;                   // segment indices around the zone
    std::vector<uint16_t> second;                   // kept by the engine
    uint16_t    orientation = 0;                    // bit k: border segment k walked start to end
    uint16_t    kept = 0;
    float       height = 0.0f;
};
struct SplineZoneRecord {
    SplineRecord spline;
    std::vector<SplineZoneZoneRecord> zones;
    float       originX = 0.0f, originZ = 0.0f, secondX = 0.0f, secondZ = 0.0f;
    float       invExtentX = 0.0f, invExtentZ = 0.0f;
    int32_t     columns = 0, rows = 0;
    std::vector<std::vector<uint16_t>> cells;       // columns x rows, x fastest
};
void WriteSplineZone(PayloadWriter& w, const std::string& objectName, const ObjectHeadRecord& head,
                     const SplineZoneRecord& z);
// The same payload; the head's kind becomes 10 or 11.
void WriteOccluder(PayloadWriter& w, const std::string& objectName, ObjectHeadRecord head, const SplineZoneRecord& z);
void WriteCullMask(PayloadWriter& w, const std::string& objectName, ObjectHeadRecord head, const SplineZoneRecord& z);

// ---- Camera zones -----------------------------------------------------------------------

// One camera record; its edge length and direction are measured by the writer from the
// edge segment's two points (XZ plane).
struct CameraZoneCamRecord {
    float       yaw = 0.0f, fov = 0.0f, height = 0.0f, distance = 0.0f, fog = 0.0f;
    float       farClip = 0.0f, nearClip = 0.0f, spare = 0.0f;
    std::array<float, 4> fogColor{};
    uint16_t    flags = 0;                          // 0x2 focus, 0x4 fix, 0x4000 / 0x8000 triggers
    uint16_t    edgeSpline = 0;                     // segment index
    uint16_t    point = 0;                          // point index: fix or focus point
    uint16_t    reserved = 0;
};
struct CameraZoneFileRecord {
    SplineZoneRecord zone;
    std::vector<CameraZoneCamRecord> records;
    std::vector<std::vector<uint16_t>> lists;       // one per zone: record indices
};
// The spline-zone payload (head kind 12), the records with their measured edges, the lists.
// An edge or point index outside the spline is written as given, its edge measured as 0.
void WriteCameraZone(PayloadWriter& w, const std::string& objectName, ObjectHeadRecord head, const CameraZoneFileRecord& z);
// Several zones over one straight spline: the points, then each zone an outline of point
// indices (segments between consecutive points, closing back to the first; a segment two
// zones share is written once and walked the other way by the second), one grid cell over all
// the points listing every zone.
SplineZoneRecord PolygonZones(const std::vector<SceneVec3>& points, const std::vector<std::vector<uint16_t>>& outlines,
                              float height);

// A zone record of one zone: the straight closed outline through the corners (walked start
// to end), one grid cell over the corners' x and z listing it.
SplineZoneRecord OneZone(const std::vector<SceneVec3>& corners, float height);

// ---- Graph ------------------------------------------------------------------------------

struct GraphVertexRecord {
    uint32_t    word0 = 0, word2 = 0;               // kept by the engine
    std::vector<uint32_t> arcs;                     // arc indices of the level (at most 255)
    int16_t     index = -1;                         // search key: distinct, below 2 x vertices
    SceneVec3   position;
    std::vector<uint8_t> extra;                     // at most 255
};
struct GraphArcRecord {
    uint32_t    words[2] = {0, 0};
    uint32_t    from = 0, to = 0;                   // vertex indices
    SceneVec3   fromHandle, toHandle;
};
struct GraphVolumeRecord {
    std::vector<std::array<float, 2>> outline;
    std::vector<std::array<float, 4>> planes;
    float       values[2] = {0.0f, 0.0f};
    uint8_t     byte = 0;
    float       value = 0.0f;
    uint32_t    word = 0;
};
struct GraphBucketCellRecord {
    bool        present = false;                    // a cell flag; a present cell of no vertex is stored too
    std::vector<uint32_t> vertices;
};
struct GraphBucketRowRecord {
    bool        present = false;
    std::vector<GraphBucketCellRecord> cells;       // bucketsPerSide of them when present
};
struct GraphLevelRecord {
    std::vector<GraphVertexRecord> vertices;
    std::vector<GraphArcRecord> arcs;
    uint32_t    unusedVertexWord = 0, unusedArcWord = 0;
    uint32_t    bucketsPerSide = 0, bucketsPresent = 0;
    SceneVec3   boxMin, boxMax;
    std::vector<GraphVolumeRecord> volumes;
    std::vector<GraphBucketRowRecord> rows;         // bucketsPerSide of them when buckets are written
};
struct GraphRecord {
    uint32_t    dropped = 0, keptWord = 0;
    std::vector<GraphLevelRecord> levels;
};
void WriteGraph(PayloadWriter& w, const std::string& objectName, const ObjectHeadRecord& head, const GraphRecord& g);
void WriteGraphDummy(PayloadWriter& w, const std::string& objectName, const ObjectHeadRecord& head, int32_t graphIndex);

// A level over the points: vertex i at points[i] with search index i, an arc per pair with
// handles at a third and two thirds, each vertex listing its arcs in arc order, the box
// around the points, and (perSide > 0) the bucket grid the engine reads: square cells of the
// larger side / perSide, each vertex filed in the cell holding it.
GraphLevelRecord MakeGraphLevel(const std::vector<SceneVec3>& points,
                                const std::vector<std::pair<uint32_t, uint32_t>>& arcs, uint32_t perSide);
