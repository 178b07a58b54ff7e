// The writers of a surface's collision arrays against the surface's readers: what is written
// is read back field by field, and records cut short are refused.
#include "SurfaceWriters.h"
#include "Collision/SeadIndex_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Geometry/Surface_Z.h"
#include "Support/TestEngine.h"
#include <gtest/gtest.h>

namespace {

// A flat 2 by 1 surface with cells 3 by 1 and three edges, the first flagged 0x1. The test reads
// that flag back from the cling edges. Then come the tree, two edge links and a sead index of two
// voxels.
SurfaceCollisionRecord Sample()
{
    SurfaceCollisionRecord s = MakeFlatSurface(2, 1, 3.0f, 1.0f);
    AddSurfaceEdge(s, {0, 1, 0}, {6, 1, 0}, 0x1);
    AddSurfaceEdge(s, {6, 1, 0}, {6, 1, 3});
    AddSurfaceEdge(s, {0, 1, 3}, {0, 1, 0});
    BuildSurfaceTree(s);
    s.links = {{3, 1}, {7, 0}};
    BuildSeadIndex(s, 2, 1, 1);
    return s;
}

// Mirrors Write: the arrays are loaded in the order they were written, and the && chain stops at
// the first loader that refuses.
struct Read {
    DynArray_Z<EdgeCol, 32, 1, 0> edges, cling;
    DynArray_Z<Edge, 32, 1, 0> curves;
    DynArray_Z<PatchCache, 32, 1, 0> caches;
    DynArray_Z<EdgeLink, 32, 1, 0> links;
    DynArray_Z<SurfaceTreeEle, 32, 1, 0> tree;
    SeadIndex_Z index;
    bool ok = true;

    Read(const std::vector<uint8_t>& bytes, size_t* consumed = nullptr)
    {
        // Loads from a mutable copy, because the cursor is a non-const pointer into the buffer.
        std::vector<uint8_t> b = bytes;
        void* cursor = b.data();
        LoadBounds_Z bounds(b.data(), b.size());
        ok = Surface_Z::LoadEdgeCols(&cursor, edges) && Surface_Z::LoadEdgeCols(&cursor, cling) &&
             Surface_Z::LoadEdges(&cursor, curves) && Surface_Z::LoadPatchCaches(&cursor, caches) &&
             Surface_Z::LoadEdgeLinks(&cursor, links) && Surface_Z::LoadTree(&cursor, tree) && index.Load(&cursor);
        // A loader can return true yet still have read past the bounds, so the bounds' state is
        // checked as well.
        ok = ok && !bounds.IsFailed();
        if (consumed) *consumed = size_t((uint8_t*)cursor - b.data());
    }
};

// The write order here must match the load order in Read, or every array after a mismatch is
// misread.
std::vector<uint8_t> Write(const SurfaceCollisionRecord& s)
{
    PayloadWriter w;
    WriteEdgeCols(w, s.edges);
    WriteEdgeCols(w, s.clingEdges);
    WriteCurves(w, s.curves);
    WritePatchCaches(w, s.caches);
    WriteEdgeLinks(w, s.links);
    WriteSurfaceTree(w, s.tree);
    WriteSeadIndex(w, s.index);
    return w.Data();
}

// Compares exactly, with no tolerance, because the floats are written and read bit for bit.
void ExpectSphere(const Sphere_Z& a, const SceneSphere& b)
{
    EXPECT_EQ(a.m_Center.x, b.center.x);
    EXPECT_EQ(a.m_Center.y, b.center.y);
    EXPECT_EQ(a.m_Center.z, b.center.z);
    EXPECT_EQ(a.m_Radius, b.radius);
}

} // namespace

TEST(SurfaceWriters, CollisionArraysRoundTrip)
{
    TestEngine<> engine;
    const SurfaceCollisionRecord s = Sample();
    const std::vector<uint8_t> bytes = Write(s);
    size_t consumed = 0;
    Read r(bytes, &consumed);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(consumed, bytes.size());

    ASSERT_EQ(r.edges.GetSize(), 3);
    ASSERT_EQ(r.cling.GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.edges[i].m_Edge, s.edges[size_t(i)].edge);
        ExpectSphere(r.edges[i].m_Sphere, s.edges[size_t(i)].sphere);
        EXPECT_EQ(r.cling[i].m_Flags, s.clingEdges[size_t(i)].flags);
    }
    EXPECT_EQ(r.cling[0].m_Flags, 0x1);
    ASSERT_EQ(r.curves.GetSize(), (int)s.curves.size());
    for (int i = 0; i < r.curves.GetSize(); ++i)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(r.curves[i].m_Points[k], s.curves[size_t(i)].points[size_t(k)]);
    ASSERT_EQ(r.caches.GetSize(), 2);
    for (int i = 0; i < 2; ++i) {
        ExpectSphere(r.caches[i].m_Sphere, s.caches[size_t(i)].sphere);
        EXPECT_EQ(r.caches[i].m_Box.m_Mat.m[3][0], s.caches[size_t(i)].box[12]);
        EXPECT_EQ(r.caches[i].m_Box.m_Factor.y, s.caches[size_t(i)].box[17]);
        // Every loaded cache reads back with slot 0xFFFF.
        EXPECT_EQ(r.caches[i].m_ColSlot, 0xFFFF);
    }
    ASSERT_EQ(r.links.GetSize(), 2);
    EXPECT_EQ(r.links[1].m_Edge, 7);
    EXPECT_EQ(r.links[0].m_Patch, 1);
    ASSERT_EQ(r.tree.GetSize(), (int)s.tree.size());
    for (int i = 0; i < r.tree.GetSize(); ++i) {
        EXPECT_EQ(r.tree[i].m_Flags, s.tree[size_t(i)].flags);
        EXPECT_EQ(r.tree[i].m_Left, s.tree[size_t(i)].left);
        EXPECT_EQ(r.tree[i].m_Right, s.tree[size_t(i)].right);
        ExpectSphere(r.tree[i].m_Sphere, s.tree[size_t(i)].sphere);
    }
    ASSERT_EQ(r.index.GetVoxels().GetSize(), 2);
    EXPECT_EQ(r.index.GetNbPatches(), 2);
    for (int v = 0; v < 2; ++v) {
        EXPECT_EQ(r.index.GetVoxels()[v].m_First, s.index.voxels[size_t(v)][0]);
        EXPECT_EQ(r.index.GetVoxels()[v].m_Count, s.index.voxels[size_t(v)][1]);
    }
    ASSERT_EQ(r.index.GetPatchIndices().GetSize(), (int)s.index.indices.size());
    for (int i = 0; i < r.index.GetPatchIndices().GetSize(); ++i)
        EXPECT_EQ(r.index.GetPatchIndices()[i], s.index.indices[size_t(i)]);
    EXPECT_EQ(r.index.m_Counts.x, 2);
    EXPECT_EQ(r.index.m_Origin.x, s.index.origin.x);
    EXPECT_EQ(r.index.m_CellSize.z, s.index.cell.z);
}

TEST(SurfaceWriters, ArraysCutShortAreRefused)
{
    TestEngine<> engine;
    const std::vector<uint8_t> bytes = Write(Sample());
    // Cut inside the edges, inside the patch caches and inside the index.
    for (size_t keep : {size_t(30), size_t(4 + 3 * 24 + 4 + 3 * 24 + 4 + 9 * 8 + 50), bytes.size() - 10}) {
        SCOPED_TRACE(keep);
        Read r(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(keep)));
        EXPECT_FALSE(r.ok);
        // A refusal must be logged by either the surface loader or the sead index loader,
        // depending on where the cut falls.
        EXPECT_TRUE(engine.Said("Surface : ") || engine.Said("SeadIndex : "));
    }
}
