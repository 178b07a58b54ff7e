/*
 * Serialises the collision and display parts of a patch surface into a PayloadWriter, and builds
 * test surfaces whose derived data those writers then emit. Each patch names four curves by index,
 * and each curve names four points by index. PatchControlPoints turns a patch into its 4 x 4
 * control grid, and FitPatchCaches, BuildSeadIndex and the bounds helpers all work from that grid.
 * Builders fill points, curves and patches first, then call the fit and build functions, which
 * read that geometry and replace their own outputs; MakeHeightSurface refits after it moves the
 * points. WriteSurface emits the parts in one fixed order.
 */
#include "SurfaceWriters.h"
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

SceneVec3 Add(const SceneVec3& a, const SceneVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
SceneVec3 Sub(const SceneVec3& a, const SceneVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
SceneVec3 Mul(const SceneVec3& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float Dist(const SceneVec3& a, const SceneVec3& b)
{
    const SceneVec3 d = Sub(a, b);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

struct Bounds {
    // Starts inverted so the first Grow sets both corners to that point; a Bounds never grown
    // keeps lo above hi.
    SceneVec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    void Grow(const SceneVec3& p)
    {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    void Pad(float m)
    {
        lo = Sub(lo, {m, m, m});
        hi = Add(hi, {m, m, m});
    }
    SceneVec3 Centre() const { return Mul(Add(lo, hi), 0.5f); }
    // Uses closed intervals on every axis: boxes that only touch on a face still overlap, so a
    // patch on a voxel border lands in both voxels.
    bool Overlaps(const Bounds& b) const
    {
        return lo.x <= b.hi.x && hi.x >= b.lo.x && lo.y <= b.hi.y && hi.y >= b.lo.y && lo.z <= b.hi.z && hi.z >= b.lo.z;
    }
};

// The axis-aligned box of a patch's 16 control points, grown by margin on every side.
Bounds PatchBounds(const SurfaceCollisionRecord& s, size_t p, float margin)
{
    Bounds b;
    for (const auto& row : PatchControlPoints(s, p))
        for (const SceneVec3& q : row) b.Grow(q);
    b.Pad(margin);
    return b;
}

// A sphere around spheres: the centre of their bounds, the radius to the farthest rim.
SceneSphere Enclose(const std::vector<SceneSphere>& spheres)
{
    Bounds b;
    for (const SceneSphere& s : spheres) {
        b.Grow(Sub(s.center, {s.radius, s.radius, s.radius}));
        b.Grow(Add(s.center, {s.radius, s.radius, s.radius}));
    }
    SceneSphere out{b.Centre(), 0.0f};
    // Taking the largest centre distance plus each sphere's own radius puts every input sphere
    // inside the result; the caller passes at least one sphere.
    for (const SceneSphere& s : spheres) out.radius = std::max(out.radius, Dist(out.center, s.center) + s.radius);
    return out;
}

} // namespace

void WriteEdgeCols(PayloadWriter& w, const std::vector<EdgeColRecord>& list)
{
    // Writes the count, then per edge the flags and curve index as 16-bit values, a zero 32-bit
    // word, then the sphere.
    w.U32(uint32_t(list.size()));
    for (const EdgeColRecord& e : list) {
        w.U16(e.flags);
        w.U16(e.edge);
        w.U32(0);
        WriteSceneSphere(w, e.sphere);
    }
}

void WriteCurves(PayloadWriter& w, const std::vector<CurveRecord>& list)
{
    w.U32(uint32_t(list.size()));
    // Each curve is just its four point indices; the count is of curves, not of indices.
    for (const CurveRecord& c : list)
        for (uint16_t p : c.points) w.U16(p);
}

void WriteEdgeLinks(PayloadWriter& w, const std::vector<EdgeLinkRecord>& list)
{
    w.U32(uint32_t(list.size()));
    for (const EdgeLinkRecord& l : list) {
        w.U16(l.edge);
        w.U16(l.patch);
    }
}

void WriteSurfaceTree(PayloadWriter& w, const std::vector<SurfaceTreeRecord>& list)
{
    w.U32(uint32_t(list.size()));
    for (const SurfaceTreeRecord& t : list) {
        WriteSceneSphere(w, t.sphere);
        w.U32(t.flags);
        w.S16(t.left);
        w.S16(t.right);
    }
}

void WritePatchCaches(PayloadWriter& w, const std::vector<PatchCacheRecord>& list)
{
    w.U32(uint32_t(list.size()));
    for (const PatchCacheRecord& c : list) {
        WriteSceneSphere(w, c.sphere);
        for (float f : c.box) w.F32(f);
        w.U16(0xFFFF);      // the slot, taken by the running program
        w.U16(0);
        w.U32(0);
    }
}

void WriteSeadIndex(PayloadWriter& w, const SeadIndexRecord& x)
{
    w.U32(uint32_t(x.voxels.size()));
    for (const auto& v : x.voxels)
        for (int16_t f : v) w.S16(f);
    w.U32(uint32_t(x.indices.size()));
    for (int16_t i : x.indices) w.S16(i);
    w.U32(x.bitCount);
    // Reserves space for bitCount bits as zeroed 32-bit words, one more than bitCount / 32: 31
    // patches give 1 word, 32 give 2.
    for (uint32_t k = 0; k < x.bitCount / 32 + 1; ++k) w.U32(0);
    w.U32(x.unused);
    WriteSceneVec(w, x.cell);
    WriteSceneVec(w, x.origin);
    for (const SceneVec3& a : x.axes) WriteSceneVec(w, a);
    for (int32_t c : x.counts) w.S32(c);
    WriteSceneVec(w, x.size);
}

void WriteSurfaceIndexPart(PayloadWriter& w, const SurfaceCollisionRecord& s)
{
    w.U8(s.hasIndex ? 1 : 0);
    if (s.hasIndex) WriteSeadIndex(w, s.index);
}

// Edge k supplies corner k and the two control points that follow it going round the patch: row 0
// left to right, column 3 top to bottom, row 3 right to left, column 0 bottom to top.
std::array<std::array<SceneVec3, 4>, 4> PatchControlPoints(const SurfaceCollisionRecord& s, size_t patch)
{
    const SurfacePatchRecord& p = s.patches[patch];
    SceneVec3 S[4], C1[4], C2[4];
    for (int k = 0; k < 4; ++k) {
        const CurveRecord& c = s.curves[p.edges[size_t(k)]];
        // With edge k's back bit set, the curve is read from its end, so its end point becomes the
        // corner and its two controls swap.
        const bool back = (p.flags & (0x2u << k)) != 0;
        S[k] = s.points[c.points[back ? 1 : 0]];
        C1[k] = s.points[c.points[back ? 3 : 2]];
        C2[k] = s.points[c.points[back ? 2 : 3]];
    }
    std::array<std::array<SceneVec3, 4>, 4> P{};
    P[0] = {S[0], C1[0], C2[0], S[1]};
    P[1][3] = C1[1];
    P[2][3] = C2[1];
    P[3][3] = S[2];
    P[3][2] = C1[2];
    P[3][1] = C2[2];
    P[3][0] = S[3];
    P[2][0] = C1[3];
    P[1][0] = C2[3];
    // The four inner points are not stored; each completes a parallelogram with its corner and the
    // corner's two edge neighbours, e.g. P00 (0,0,0), P01 (1,0,0), P10 (0,0,1) give P11 (1,0,1),
    // which keeps a flat patch flat.
    P[1][1] = Sub(Add(P[1][0], P[0][1]), P[0][0]);
    P[1][2] = Sub(Add(P[0][2], P[1][3]), P[0][3]);
    P[2][2] = Sub(Add(P[2][3], P[3][2]), P[3][3]);
    P[2][1] = Sub(Add(P[3][1], P[2][0]), P[3][0]);
    return P;
}

void FitPatchCaches(SurfaceCollisionRecord& s, float margin)
{
    // Rebuilds the caches from scratch, one per patch in patch order, so it must run again after
    // points move.
    s.caches.clear();
    for (size_t p = 0; p < s.patches.size(); ++p) {
        Bounds b;
        for (const auto& row : PatchControlPoints(s, p))
            for (const SceneVec3& q : row) b.Grow(q);
        PatchCacheRecord c;
        c.sphere.center = b.Centre();
        for (const auto& row : PatchControlPoints(s, p))
            for (const SceneVec3& q : row) c.sphere.radius = std::max(c.sphere.radius, Dist(c.sphere.center, q));
        b.Pad(margin);
        const SceneVec3 h = Mul(Sub(b.hi, b.lo), 0.5f), o = b.Centre();
        // Scales by 1/h and translates by -o/h (translation in elements 12 to 14), mapping the
        // padded box onto -1 to 1 per axis: bounds 0 to 2 with margin 0 give h 1 and o 1, so x 2
        // maps to 1. On a flat patch the margin makes h.y 0.01 instead of 0.
        c.box = {1.0f / h.x, 0, 0, 0, 0, 1.0f / h.y, 0, 0, 0, 0, 1.0f / h.z, 0, -o.x / h.x, -o.y / h.y, -o.z / h.z, 1,
                 1.0f / h.x, 1.0f / h.y, 1.0f / h.z, 0};
        s.caches.push_back(c);
    }
}

void FitSurfaceBound(SurfaceCollisionRecord& s)
{
    Bounds b;
    for (const SceneVec3& p : s.points) b.Grow(p);
    s.bound = {b.Centre(), 0.0f};
    // Covers every point, including those AddSurfaceEdge appends, not just the patches' control
    // points.
    for (const SceneVec3& p : s.points) s.bound.radius = std::max(s.bound.radius, Dist(s.bound.center, p));
}

void AddSurfaceEdge(SurfaceCollisionRecord& s, const SceneVec3& a, const SceneVec3& b, uint16_t clingFlags)
{
    // The four new points are indexed from the current count; the curve lists them as start, end,
    // then the controls at one and two thirds.
    const uint16_t first = uint16_t(s.points.size());
    const SceneVec3 d = Sub(b, a);
    s.points.push_back(a);
    s.points.push_back(b);
    s.points.push_back(Add(a, Mul(d, 1.0f / 3.0f)));
    s.points.push_back(Add(a, Mul(d, 2.0f / 3.0f)));
    s.curves.push_back({{first, uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 3)}});
    EdgeColRecord e;
    e.edge = uint16_t(s.curves.size() - 1);
    // The radius is half the length plus 0.01, so the segment lies strictly inside the sphere.
    e.sphere = {Mul(Add(a, b), 0.5f), Dist(a, b) * 0.5f + 0.01f};
    // Pushed before flags is set, so the collision list's copy keeps flags 0 and only the cling
    // copy carries clingFlags.
    s.edges.push_back(e);
    e.flags = clingFlags;
    s.clingEdges.push_back(e);
}

void BuildSurfaceTree(SurfaceCollisionRecord& s)
{
    s.tree.clear();
    // std::function lets the lambda call itself; each call covers edges lo to hi and returns its
    // node's index.
    std::function<int16_t(size_t, size_t)> build = [&](size_t lo, size_t hi) -> int16_t {
        const int16_t at = int16_t(s.tree.size());
        // The node's slot is reserved before its children are built, so nodes are stored parent
        // first and the root is index 0.
        s.tree.push_back({});
        std::vector<SceneSphere> spheres;
        for (size_t i = lo; i < hi; ++i) spheres.push_back(s.edges[i].sphere);
        SurfaceTreeRecord t;
        t.sphere = Enclose(spheres);
        // One or two edges make a leaf whose left and right are edge indices; otherwise they are
        // tree indices. Five edges: root 0 splits at 2 into leaf 1 (edges 0, 1) and node 2, which
        // splits at 3 into leaf 3 (edge 2, flag 0x8) and leaf 4 (edges 3, 4).
        if (hi - lo <= 2) {
            t.flags = 0x1;
            t.left = int16_t(lo);
            if (hi - lo == 2) {
                t.flags |= 0x2;
                t.right = int16_t(lo + 1);
            } else t.flags |= 0x8;
        } else {
            const size_t mid = (lo + hi) / 2;
            t.left = build(lo, mid);
            t.right = build(mid, hi);
        }
        // Assigned by index rather than through an earlier reference, since the children's
        // push_back calls may have moved the vector.
        s.tree[size_t(at)] = t;
        return at;
    };
    // With no edges the tree stays empty.
    if (!s.edges.empty()) build(0, s.edges.size());
}

void BuildSeadIndex(SurfaceCollisionRecord& s, int32_t nx, int32_t ny, int32_t nz, float margin)
{
    SeadIndexRecord& x = s.index;
    // Resets the whole index, counts and axes included, before refilling it.
    x = SeadIndexRecord{};
    s.hasIndex = true;
    std::vector<Bounds> patches;
    Bounds all;
    for (size_t p = 0; p < s.patches.size(); ++p) {
        patches.push_back(PatchBounds(s, p, margin));
        all.Grow(patches.back().lo);
        all.Grow(patches.back().hi);
    }
    // Voxel cells are laid out from all.lo while origin stores the centre; with size 4 on x and nx
    // 2, each cell is 2 wide.
    x.origin = all.Centre();
    x.size = Sub(all.hi, all.lo);
    x.counts = {nx, ny, nz};
    x.cell = {x.size.x / float(nx), x.size.y / float(ny), x.size.z / float(nz)};
    x.bitCount = uint32_t(s.patches.size());
    // x runs fastest, then z, then y, so the voxel at (v, y, z) is entry (y * nz + z) * nx + v.
    for (int32_t y = 0; y < ny; ++y)
        for (int32_t z = 0; z < nz; ++z)
            for (int32_t v = 0; v < nx; ++v) {
                Bounds cell;
                cell.lo = Add(all.lo, {float(v) * x.cell.x, float(y) * x.cell.y, float(z) * x.cell.z});
                cell.hi = Add(cell.lo, x.cell);
                const int16_t first = int16_t(x.indices.size());
                for (size_t p = 0; p < patches.size(); ++p)
                    if (patches[p].Overlaps(cell)) x.indices.push_back(int16_t(p));
                // Each voxel holds first and count into indices, then 0; a voxel no patch reaches
                // has count 0 and first at the current end.
                x.voxels.push_back({first, int16_t(x.indices.size() - size_t(first)), 0});
            }
}

SurfaceCollisionRecord MakeFlatSurface(int nx, int nz, float cell, float y, float x0, float z0,
                                       const std::string& material)
{
    SurfaceCollisionRecord s;
    // Three grid steps per patch side hold the corners and the third points: nx 2 gives 7 points
    // per row, and point (x, z) sits at z * 7 + x.
    const int gx = 3 * nx + 1, gz = 3 * nz + 1;
    auto pid = [gx](int x, int z) { return uint16_t(z * gx + x); };
    for (int z = 0; z < gz; ++z)
        for (int x = 0; x < gx; ++x) s.points.push_back({x0 + float(x) * cell / 3.0f, y, z0 + float(z) * cell / 3.0f});
    // Curves along x (row j), then along z (column i).
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i < nx; ++i)
            s.curves.push_back({{pid(3 * i, 3 * j), pid(3 * i + 3, 3 * j), pid(3 * i + 1, 3 * j), pid(3 * i + 2, 3 * j)}});
    // Horizontal curves come first, (nz + 1) * nx of them, so vertical ones are offset by that
    // count: nx 2, nz 1 gives 4, and v(i, j) = 4 + j * 3 + i.
    const int vertical = (nz + 1) * nx;
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i <= nx; ++i)
            s.curves.push_back({{pid(3 * i, 3 * j), pid(3 * i, 3 * j + 3), pid(3 * i, 3 * j + 1), pid(3 * i, 3 * j + 2)}});
    auto h = [nx](int i, int j) { return uint16_t(j * nx + i); };
    auto v = [nx, vertical](int i, int j) { return uint16_t(vertical + j * (nx + 1) + i); };
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            SurfacePatchRecord p;
            // Edges go round the patch, but edges 2 and 3 are stored along +x and +z, against the
            // patch's path; the back bits make PatchControlPoints put corner (i + 1, j + 1) at
            // P[3][3].
            p.edges = {h(i, j), v(i + 1, j), h(i, j + 1), v(i, j)};
            p.flags = (0x2u << 2) | (0x2u << 3);   // edges 2 and 3 run back
            p.material = material;
            s.patches.push_back(p);
        }
    // These caches and this bound describe the points as placed here; callers that move points
    // must refit.
    FitPatchCaches(s);
    FitSurfaceBound(s);
    return s;
}

void WriteSurface(PayloadWriter& w, const std::string& objectName, const SurfaceRecord& s)
{
    const SurfaceCollisionRecord& c = s.shape;
    WriteObjectHead(w, objectName, s.head);
    w.U32(uint32_t(c.points.size()));
    for (const SceneVec3& p : c.points) WriteSceneVec(w, p);
    WriteEdgeCols(w, c.edges);
    WriteEdgeCols(w, c.clingEdges);
    w.U32(uint32_t(c.patches.size()));
    for (size_t i = 0; i < c.patches.size(); ++i) {
        // A patch without a look writes the defaults: unit-square uvs, white corners, normals 0
        // and a neighbourIndex past every list.
        const SurfacePatchLook look = i < s.looks.size() ? s.looks[i] : SurfacePatchLook{};
        for (const auto& uv : look.uvs) {
            w.F32(uv[0]);
            w.F32(uv[1]);
        }
        for (const SceneVec3& col : look.colors) WriteSceneVec(w, col);
        for (uint16_t n : look.normals) w.U16(n);
        for (uint16_t e : c.patches[i].edges) w.U16(e);
        // Shape bits and level bits share one word.
        w.U32(c.patches[i].flags | look.levelFlags);
        w.U32(look.neighbourIndex);
        w.Link(c.patches[i].material);
    }
    WriteCurves(w, c.curves);
    w.U32(uint32_t(s.normals.size()));
    for (const SceneVec3& n : s.normals) WriteSceneVec(w, n);
    WritePatchCaches(w, c.caches);
    w.U32(uint32_t(s.neighbours.size()));
    for (uint16_t n : s.neighbours) w.U16(n);
    WriteEdgeLinks(w, c.links);
    WriteSurfaceTree(w, c.tree);
    // Head flag 0x4 leaves out the index part entirely, leading byte included.
    if (!(s.head.flags & 0x4)) WriteSurfaceIndexPart(w, c);
    // An empty draw order writes the identity: three patches give count 3, then 0, 1, 2.
    if (s.drawOrder.empty()) {
        w.U32(uint32_t(c.patches.size()));
        for (size_t i = 0; i < c.patches.size(); ++i) w.U32(uint32_t(i));
    } else {
        w.U32(uint32_t(s.drawOrder.size()));
        for (uint32_t p : s.drawOrder) w.U32(p);
    }
}

void BuildNeighbourLists(SurfaceRecord& s)
{
    const SurfaceCollisionRecord& c = s.shape;
    // Resizing keeps existing looks and gives new patches the defaults; only neighbourIndex is
    // overwritten below.
    s.looks.resize(c.patches.size());
    s.neighbours.clear();
    // Corner k is edge k's start, or its end when the back bit is set, the same choice
    // PatchControlPoints makes.
    auto corners = [&c](size_t p) {
        std::array<uint16_t, 4> out{};
        for (int k = 0; k < 4; ++k) {
            const CurveRecord& e = c.curves[c.patches[p].edges[size_t(k)]];
            out[size_t(k)] = (c.patches[p].flags & (0x2u << k)) ? e.points[1] : e.points[0];
        }
        return out;
    };
    for (size_t p = 0; p < c.patches.size(); ++p) {
        const auto mine = corners(p);
        std::vector<uint16_t> list;
        // Checks every ordered pair; one shared corner point index is enough, so patches meeting
        // only at a diagonal corner count too. Points are compared by index, not position.
        for (size_t q = 0; q < c.patches.size(); ++q) {
            if (q == p) continue;
            const auto theirs = corners(q);
            bool shares = false;
            for (uint16_t a : mine)
                for (uint16_t b : theirs) shares = shares || a == b;
            if (shares) list.push_back(uint16_t(q));
        }
        // neighbourIndex points at the count: for a 2 x 1 grid the lists are 1, 1, 1, 0, with
        // patch 0 at 0 and patch 1 at 2.
        s.looks[p].neighbourIndex = uint32_t(s.neighbours.size());
        s.neighbours.push_back(uint16_t(list.size()));
        s.neighbours.insert(s.neighbours.end(), list.begin(), list.end());
    }
}

void WriteSurfaceDatas(PayloadWriter& w, const std::string& objectName, const SurfaceDatasRecord& d)
{
    WriteObjectDataHead(w, objectName, d.head);
    WritePatchCaches(w, d.caches);
    w.U32(uint32_t(d.lightMaps.size()));
    // Each light map is its four corner uvs, then a link to its bitmap name.
    for (const LightMapRecord& l : d.lightMaps) {
        for (const auto& uv : l.uvs) {
            w.F32(uv[0]);
            w.F32(uv[1]);
        }
        w.Link(l.bitmap);
    }
    w.U32(uint32_t(d.words.size()));
    for (uint32_t v : d.words) w.U32(v);
    w.U32(d.drawLinks);
}

SurfaceRecord MakeHeightSurface(int nx, int nz, float cell, float x0, float z0, const std::string& material,
                                const std::function<float(float, float)>& height,
                                const std::function<SceneVec3(float, float)>& colour)
{
    SurfaceRecord s;
    s.head.kind = 1;
    // Built flat at y 0 and then lifted, so the curves, patches and their order stay those of
    // MakeFlatSurface.
    s.shape = MakeFlatSurface(nx, nz, cell, 0.0f, x0, z0, material);
    for (SceneVec3& p : s.shape.points) p.y = height(p.x, p.z);
    // Corner normals from the height's slope, one per corner point of the grid.
    const float e = cell * 0.05f;
    // Central differences with step e give the slopes, and the normal is (-dx, 1, -dz) normalised:
    // height 0.5 x gives dx 0.5, len about 1.118 and normal about (-0.447, 0.894, 0).
    auto normalAt = [&](float x, float z) {
        const float dx = (height(x + e, z) - height(x - e, z)) / (2.0f * e);
        const float dz = (height(x, z + e) - height(x, z - e)) / (2.0f * e);
        const float len = std::sqrt(dx * dx + 1.0f + dz * dz);
        return SceneVec3{-dx / len, 1.0f / len, -dz / len};
    };
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i) s.normals.push_back(normalAt(x0 + float(i) * cell, z0 + float(j) * cell));
    // Corners are numbered (nx + 1) per row, matching the order the normals were pushed above.
    auto corner = [nx](int i, int j) { return uint16_t(j * (nx + 1) + i); };
    s.looks.resize(s.shape.patches.size());
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            // j * nx + i is the patch's index, since MakeFlatSurface adds patches row by row.
            SurfacePatchLook& look = s.looks[size_t(j * nx + i)];
            // The corner order (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1) follows the patch's
            // corners 0 to 3.
            const int ci[4] = {i, i + 1, i + 1, i}, cj[4] = {j, j, j + 1, j + 1};
            for (int k = 0; k < 4; ++k) {
                look.normals[size_t(k)] = corner(ci[k], cj[k]);
                look.colors[size_t(k)] = colour(x0 + float(ci[k]) * cell, z0 + float(cj[k]) * cell);
                // Texture coordinates advance 0.5 per cell, so a texture spans two patches.
                look.uvs[size_t(k)] = {float(ci[k]) * 0.5f, float(cj[k]) * 0.5f};
            }
        }
    // Refitted because the caches and bound from MakeFlatSurface describe the flat points.
    FitPatchCaches(s.shape);
    FitSurfaceBound(s.shape);
    // Two voxel layers in y and nx by nz across, with the default margin.
    BuildSeadIndex(s.shape, nx, 2, nz);
    BuildNeighbourLists(s);
    // The object head takes the collision bound just fitted.
    s.head.sphere = s.shape.bound;
    return s;
}
