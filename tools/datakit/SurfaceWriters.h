// SurfaceWriters: the collision parts of a patch surface record, as the surface reader reads
// them: the collision and cling edge lists, the curves, the edge links, the edge tree, the
// patch caches (sphere, inverse box, slot) and the voxel index with its leading byte; and
// builders of flat test surfaces with their bounds, tree and index.
#pragma once
#include "RecordWriters.h"
#include <array>
#include <cstdint>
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
