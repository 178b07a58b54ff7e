// SurfaceWriters: the collision parts of a patch surface record, as the surface reader reads
// them: the collision and cling edge lists, the curves, the edge links, the edge tree, the
// patch caches (sphere, inverse box, slot) and the voxel index with its leading byte; and
// builders of flat test surfaces with their bounds, tree and index.
#pragma once
#include "RecordWriters.h"
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct EdgeColRecord {
    uint16_t flags = 0;             // cling list: 0x1 the normal's side
    uint16_t edge = 0;
    SceneSphere sphere;
};
// start, end, control next to the start, control next to the end (point indices)
struct CurveRecord { std::array<uint16_t, 4> points{}; };
struct EdgeLinkRecord { uint16_t edge = 0, patch = 0; };
struct SurfaceTreeRecord {
    SceneSphere sphere;
    uint32_t flags = 0;             // 0x1 left is an edge, 0x2 right is an edge, 0x4 no left, 0x8 no right
    int16_t left = 0, right = 0;
};
struct PatchCacheRecord {
    SceneSphere sphere;
    std::array<float, 20> box{};    // matrix into box space (16), radius factors (3), spare
};
struct SeadIndexRecord {
    std::vector<std::array<int16_t, 3>> voxels;     // first, count, mark
    std::vector<int16_t> indices;
    uint32_t bitCount = 0;          // one bit per patch
    uint32_t unused = 0;
    SceneVec3 cell, origin;
    std::array<SceneVec3, 3> axes{SceneVec3{1, 0, 0}, SceneVec3{0, 1, 0}, SceneVec3{0, 0, 1}};
    std::array<int32_t, 3> counts{};
    SceneVec3 size;
};
// What the collision reads of a patch (the rest of the patch record is the surface's).
struct SurfacePatchRecord {
    std::array<uint16_t, 4> edges{};
    uint32_t flags = 0;             // 0x2 << k: edge k runs backwards
    std::string material;           // its material (animation) name
};
struct SurfaceCollisionRecord {
    std::vector<SceneVec3> points;
    std::vector<CurveRecord> curves;
    std::vector<SurfacePatchRecord> patches;
    std::vector<EdgeColRecord> edges, clingEdges;
    std::vector<EdgeLinkRecord> links;
    std::vector<SurfaceTreeRecord> tree;
    std::vector<PatchCacheRecord> caches;
    bool hasIndex = false;
    SeadIndexRecord index;
    SceneSphere bound;
};

void WriteEdgeCols(PayloadWriter& w, const std::vector<EdgeColRecord>& list);
void WriteCurves(PayloadWriter& w, const std::vector<CurveRecord>& list);
void WriteEdgeLinks(PayloadWriter& w, const std::vector<EdgeLinkRecord>& list);
void WriteSurfaceTree(PayloadWriter& w, const std::vector<SurfaceTreeRecord>& list);
void WritePatchCaches(PayloadWriter& w, const std::vector<PatchCacheRecord>& list);
// The voxel index alone (no leading byte).
void WriteSeadIndex(PayloadWriter& w, const SeadIndexRecord& index);
// The leading byte, then the index when there is one.
void WriteSurfaceIndexPart(PayloadWriter& w, const SurfaceCollisionRecord& s);

// The 16 control points of a patch (row, column) as the surface builds them.
std::array<std::array<SceneVec3, 4>, 4> PatchControlPoints(const SurfaceCollisionRecord& s, size_t patch);
// Patch caches from the control points: sphere (centre of the bounds, radius to the farthest
// point) and the inverse box of the bounds grown by margin on each side.
void FitPatchCaches(SurfaceCollisionRecord& s, float margin = 0.01f);
// The bounding sphere of every point.
void FitSurfaceBound(SurfaceCollisionRecord& s);
// A straight edge from point a to point b (controls at the thirds, appended as points) in
// the collision list, and in the cling list with the given flags.
void AddSurfaceEdge(SurfaceCollisionRecord& s, const SceneVec3& a, const SceneVec3& b, uint16_t clingFlags = 0);
// A balanced tree over the collision edge list (root first).
void BuildSurfaceTree(SurfaceCollisionRecord& s);
// A voxel index of nx x ny x nz voxels over the patch bounds grown by margin; each voxel
// lists the patches whose bounds reach into it.
void BuildSeadIndex(SurfaceCollisionRecord& s, int32_t nx, int32_t ny, int32_t nz, float margin = 0.01f);
// nx x nz flat patches of side cell on the plane y, from (x0, z0), every patch in material;
// caches and bound fitted, no edge, no index.
SurfaceCollisionRecord MakeFlatSurface(int nx, int nz, float cell, float y = 0.0f, float x0 = 0.0f, float z0 = 0.0f,
                                       const std::string& material = "Ground");

// ---- The whole "Surface" and "SurfaceDatas" records ---------------------------------------

// What a patch shows beyond its shape: corner texture coordinates, colours (0 to 1) and
// normals (into the surface's normals).
struct SurfacePatchLook {
    std::array<std::array<float, 2>, 4> uvs{{{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}};
    std::array<SceneVec3, 4> colors{SceneVec3{1, 1, 1}, SceneVec3{1, 1, 1}, SceneVec3{1, 1, 1}, SceneVec3{1, 1, 1}};
    std::array<uint16_t, 4> normals{};
    uint32_t neighbourIndex = 0xFFFFFFFFu;  // into the neighbour lists; past them: no list
    uint32_t levelFlags = 0;                // 0x10000 << (L - 1): level L allowed
};
struct SurfaceRecord {
    ObjectHeadRecord head;                  // kind 1; flag 0x4: moving points (no index written)
    SurfaceCollisionRecord shape;           // points, curves, patches and the collision data
    std::vector<SurfacePatchLook> looks;    // one per patch; missing ones take the defaults
    std::vector<SceneVec3> normals;
    std::vector<uint16_t> neighbours;       // per list: count, then patch indices
    std::vector<uint32_t> drawOrder;        // empty: the patches in index order
};
// The "Surface" record of the console class: object head, points, collision and cling
// edges, patches, curves, normals, patch caches, neighbour lists, edge links, tree, index
// part, then the draw order.
void WriteSurface(PayloadWriter& w, const std::string& objectName, const SurfaceRecord& s);
// Each patch's neighbour list: the patches sharing a corner point with it.
void BuildNeighbourLists(SurfaceRecord& s);

struct LightMapRecord {
    std::array<std::array<float, 2>, 4> uvs{{{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}};
    std::string bitmap;
};
struct SurfaceDatasRecord {
    ObjectDataHeadRecord head;              // flags 0x8 deformed, 0x800 | 0x40000 light maps
    std::vector<PatchCacheRecord> caches;
    std::vector<LightMapRecord> lightMaps;
    std::vector<uint32_t> words;            // kept by the console class, read by nothing
    uint32_t drawLinks = 0;                 // the console class sizes its grid links to it
};
void WriteSurfaceDatas(PayloadWriter& w, const std::string& objectName, const SurfaceDatasRecord& d);

// A height field of nx x nz patches of side cell from (x0, z0): points on a (3 nx + 1) x
// (3 nz + 1) grid at height(x, z), shared curves, corner normals from the height's slope,
// corner colours colour(x, z), caches, bound, neighbour lists and a voxel index fitted.
SurfaceRecord MakeHeightSurface(int nx, int nz, float cell, float x0, float z0, const std::string& material,
                                const std::function<float(float, float)>& height,
                                const std::function<SceneVec3(float, float)>& colour);
