// Surface_Z: loading and the collision data checks
#include "Geometry/Surface_Z.h"
#include "Anim/MaterialAnim_Z.h"
#include "Collision/ColSurfaceCache_Z.h"
#include "Collision/CollisionHooks_Z.h"
#include "Collision/SeadIndex_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include "Render/Material_Z.h"
#include "Core/SceneLoad_Z.h"
#include "Core/ClassManager_Z.h"
#include <cstdio>
#include <initializer_list>

namespace {

// Object name passed to every scene-load failure report and console line from this file.
const char* const WHO = "Surface";

// Reads a u32 count, checks through SceneLoadCheckCount_Z that count times T::DISK_SIZE bytes
// remain in the stream, then loads each element in stream order; any failure leaves out empty and
// returns false.
template <class T>
bool LoadArray(void** ppData, DynArray_Z<T, 32, 1, 0>& out, const char* what)
{
    // Emptying first means a refused count never leaves the previous contents in place.
    out.Flush();
    u32 n = 0;
    Sys_Z::Read(ppData, n);
    if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, n, T::DISK_SIZE, WHO, what)) return false;
    // Counts above 65,535 are refused so that every entry stays reachable by a u16 index.
    if (n > 0xFFFFu) {
        SceneLoadFail_Z(ppData, WHO, "more than 65,535 entries in a collision array");
        return false;
    }
    // Elements load without a check between them; the shared scene-load failure state is tested
    // once after the loop.
    out.SetSize((int)n);
    for (T& e : out) e.Load(ppData);
    if (!SceneLoadFailed_Z()) return true;
    out.Flush();
    return false;
}

} // namespace

// Disk order is flags, curve index, four spare bytes, then the sphere; the reads must keep that
// order.
void EdgeCol::Load(void** ppData)
{
    Sys_Z::Read(ppData, m_Flags);
    Sys_Z::Read(ppData, m_Edge);
    Sys_Z::Skip(ppData, 4);
    m_Sphere.Load(ppData);
}

void Edge::Load(void** ppData)
{
    for (u16& p : m_Points) Sys_Z::Read(ppData, p);
}

void EdgeLink::Load(void** ppData)
{
    Sys_Z::Read(ppData, m_Edge);
    Sys_Z::Read(ppData, m_Patch);
}

void SurfaceTreeEle::Load(void** ppData)
{
    m_Sphere.Load(ppData);
    Sys_Z::Read(ppData, m_Flags);
    Sys_Z::Read(ppData, m_Left);
    Sys_Z::Read(ppData, m_Right);
}

// The slot stored on disk is skipped; m_ColSlot is set to 0xFFFF here instead of read, and claimed
// slots are handed back through FreeColSlots and ForgetColSlot.
void PatchCache::Load(void** ppData)
{
    m_Sphere.Load(ppData);
    m_Box.Load(ppData);
    Sys_Z::Skip(ppData, 8);         // the slot as stored and the spare bytes
    m_ColSlot = 0xFFFF;
}

Surface_Z::Surface_Z()
{
    m_Type = OBJECT_SURFACE;
    // Installs one shared hook, rewritten by every construction, through which the collision code
    // tells a surface that a patch's slot is gone; owners that are not Surface_Z are ignored.
    CollisionHooks_Z::ForgetSurfaceSlot = [](BaseObject_Z* owner, u16 patch, u16 slot) {
        if (Surface_Z* s = dynamic_cast<Surface_Z*>(owner)) s->ForgetColSlot(patch, slot);
    };
}

Surface_Z::~Surface_Z()
{
    // Slots are freed while m_PatchCaches still records them; flushing the caches first would lose
    // the slot numbers.
    FreeColSlots();
    SetSeadIndex(nullptr);
    m_EdgeCols.Flush();
    m_ClingEdgeCols.Flush();
    m_Patches.Flush();
    m_Edges.Flush();
    m_PatchCaches.Flush();
    m_EdgeLinks.Flush();
    m_Tree.Flush();
    m_WalkStack.Flush();
}

// Reads the fixed per-patch arrays, flags and neighbour list index; the material arrives as a link
// that EndLoad resolves.
void Patch::Load(void** ppData)
{
    for (Vec2f& uv : m_UVs) Sys_Z::Read(ppData, uv);
    for (Vec3f& c : m_Colors) Sys_Z::Read(ppData, c);
    for (u16& n : m_Normals) Sys_Z::Read(ppData, n);
    for (u16& e : m_Edges) Sys_Z::Read(ppData, e);
    Sys_Z::Read(ppData, m_Flags);
    Sys_Z::Read(ppData, m_NeighbourIndex);
    ClassManager_Z::LoadLink(m_Material, ppData);
}

void Surface_Z::Load(void** ppData)
{
    // Slots held by the caches about to be replaced are given back before they are overwritten.
    FreeColSlots();
    m_Normals.Flush();
    m_Neighbours.Flush();
    m_PatchLevels.Flush();
    Points_Z::Load(ppData);
    // Sections follow a fixed stream order: points, edges, cling edges, patches, curves, normals,
    // patch caches, neighbour lists, edge links, tree, voxel index; each runs only while every
    // earlier one succeeded.
    bool ok = !SceneLoadFailed_Z() && LoadEdgeCols(ppData, m_EdgeCols) && LoadEdgeCols(ppData, m_ClingEdgeCols);
    if (ok) {
        u32 n = 0;
        Sys_Z::Read(ppData, n);
        // The patch count gets the same two checks as LoadArray: bytes must remain and the count
        // must fit a u16.
        ok = !SceneLoadFailed_Z() && SceneLoadCheckCount_Z(ppData, n, Patch::DISK_SIZE, WHO, "patch") && n <= 0xFFFFu;
        if (ok) {
            m_Patches.SetSize((int)n);
            for (Patch& p : m_Patches) p.Load(ppData);
            // m_PatchLevels is kept parallel to m_Patches, one zeroed char per patch.
            m_PatchLevels.SetSize((int)n);
            for (char& l : m_PatchLevels) l = 0;
            ok = !SceneLoadFailed_Z();
        }
    }
    ok = ok && LoadEdges(ppData, m_Edges);
    if (ok) {
        u32 n = 0;
        Sys_Z::Read(ppData, n);
        // Each normal takes 12 bytes on disk, one Vec3f.
        ok = !SceneLoadFailed_Z() && SceneLoadCheckCount_Z(ppData, n, 12, WHO, "normal");
        if (ok) {
            m_Normals.SetSize((int)n);
            for (Vec3f& v : m_Normals) Sys_Z::Read(ppData, v);
        }
    }
    ok = ok && LoadPatchCaches(ppData, m_PatchCaches);
    if (ok) {
        u32 n = 0;
        Sys_Z::Read(ppData, n);
        // Each neighbour list word takes 2 bytes; the words form counted lists that CheckPatchData
        // checks.
        ok = !SceneLoadFailed_Z() && SceneLoadCheckCount_Z(ppData, n, 2, WHO, "neighbour list entry");
        if (ok) {
            m_Neighbours.SetSize((int)n);
            for (u16& v : m_Neighbours) Sys_Z::Read(ppData, v);
        }
    }
    ok = ok && LoadEdgeLinks(ppData, m_EdgeLinks) && LoadTree(ppData, m_Tree) && LoadSeadIndex(ppData) &&
         !SceneLoadFailed_Z();
    // NOTE: the drawing and the queries index every array by what the patches name: a record
    // with a bad index is refused instead of read past its arrays.
    if (ok) ok = CheckPatchData(ppData) && CheckCollisionData();
    // A generic reason is reported only when no step has reported one; every loaded array is then
    // dropped so nothing partial survives.
    if (!ok) {
        if (!SceneLoadFailed_Z()) SceneLoadFail_Z(ppData, WHO, "bad surface record");
        FreeColSlots();
        SetSeadIndex(nullptr);
        for (auto* a : {&m_EdgeCols, &m_ClingEdgeCols}) a->Flush();
        m_Patches.Flush();
        m_Edges.Flush();
        m_Normals.Flush();
        m_PatchCaches.Flush();
        m_Neighbours.Flush();
        m_EdgeLinks.Flush();
        m_Tree.Flush();
        m_PatchLevels.Flush();
    }
}

// Each patch's m_NeighbourIndex points at a count word followed by that many patch indices.
// Example: lists [2, 5, 7, 1, 3]; index 0 gives patches 5 and 7 (0+1+2 = 3 ≤ 5); index 3 gives
// patch 3; index 5 or more means no list.
bool Surface_Z::CheckPatchData(void** ppData)
{
    SceneLoadWhy_Z why;
    const s32 nbPatches = m_Patches.GetSize(), nbNormals = m_Normals.GetSize(), nbLists = m_Neighbours.GetSize();
    // A non-empty why marks the first problem found and stops every loop.
    for (s32 i = 0; i < nbPatches && !why[0]; ++i) {
        const Patch& p = m_Patches[i];
        for (u16 n : p.m_Normals)
            if (n >= nbNormals) why = SceneLoadWhy_Z("patch %d names normal %u of %d", i, n, nbNormals);
        if (why[0]) break;
        // A list is optional (index past the lists: none); one that starts must fit whole
        // and name patches only.
        const u32 at = p.m_NeighbourIndex;
        if (at >= u32(nbLists)) continue;
        const u32 count = m_Neighbours[(int)at];
        // count is a u16 and at is below nbLists, so this sum cannot overflow u32.
        if (at + 1u + count > u32(nbLists)) {
            why = SceneLoadWhy_Z("patch %d: its neighbour list of %u runs past the %d entries", i, count, nbLists);
            break;
        }
        for (u32 k = 0; k < count && !why[0]; ++k)
            if (m_Neighbours[(int)(at + 1 + k)] >= nbPatches)
                why = SceneLoadWhy_Z("patch %d names neighbour %u of %d", i, m_Neighbours[(int)(at + 1 + k)], nbPatches);
    }
    if (!why[0]) return true;
    SceneLoadFail_Z(ppData, WHO, why);
    return false;
}

// Turns each patch's material link, read by Patch::Load, into a MaterialAnim_Z.
void Surface_Z::EndLoad()
{
    for (Patch& p : m_Patches) ResolveLink_Z<MaterialAnim_Z>(p.m_Material, WHO, m_Name, "material");
}

int Surface_Z::MarkHandles()
{
    // Patch materials are marked only when the base marking returns nonzero.
    if (!Points_Z::MarkHandles()) return 0;
    for (Patch& p : m_Patches)
        if (BaseObject_Z* m = p.m_Material.GetPtr()) m->MarkHandles();
    return 1;
}

void Surface_Z::SetFadeValue(float f)
{
    for (Patch& p : m_Patches)
        if (MaterialAnim_Z* a = p.m_Material)
            if (Material_Z* m = (Material_Z*)a->GetMaterial()) m->SetOpacity(f);
}

// Answers the opacity of the first patch whose material anim has a material; -1 when none does.
float Surface_Z::GetFadeValue()
{
    for (Patch& p : m_Patches)
        if (MaterialAnim_Z* a = p.m_Material)
            if (Material_Z* m = (Material_Z*)a->GetMaterial()) return m->GetOpacity();
    return -1.0f;
}

// The surface owns the index: the old one is deleted, and passing the current pointer returns
// early so it is not deleted while still held.
void Surface_Z::SetSeadIndex(SeadIndex_Z* index)
{
    if (m_pSeadIndex == index) return;
    delete m_pSeadIndex;
    m_pSeadIndex = index;
}

bool Surface_Z::LoadEdgeCols(void** ppData, DynArray_Z<EdgeCol, 32, 1, 0>& out) { return LoadArray(ppData, out, "edge"); }
bool Surface_Z::LoadEdges(void** ppData, DynArray_Z<Edge, 32, 1, 0>& out) { return LoadArray(ppData, out, "curve"); }
bool Surface_Z::LoadEdgeLinks(void** ppData, DynArray_Z<EdgeLink, 32, 1, 0>& out)
{
    return LoadArray(ppData, out, "edge link");
}
bool Surface_Z::LoadTree(void** ppData, DynArray_Z<SurfaceTreeEle, 32, 1, 0>& out)
{
    return LoadArray(ppData, out, "tree element");
}
bool Surface_Z::LoadPatchCaches(void** ppData, DynArray_Z<PatchCache, 32, 1, 0>& out)
{
    return LoadArray(ppData, out, "patch cache");
}

bool Surface_Z::LoadSeadIndex(void** ppData)
{
    // Dropping any previous index first means an absent or failed index leaves none.
    SetSeadIndex(nullptr);
    // Surfaces whose points move carry neither the byte nor the index.
    if (m_Flags & OBJFLAG_GEOMETRY) return true;
    u8 has = 0;
    Sys_Z::Read(ppData, has);
    if (SceneLoadFailed_Z()) return false;
    if (!has) return true;
    SeadIndex_Z* index = new SeadIndex_Z;
    if (!index->Load(ppData)) {
        delete index;
        return false;
    }
    SetSeadIndex(index);
    return true;
}

// Checks every stored index against its target array. On a problem it reports to the console,
// drops the collision arrays and returns false, after which Load fails the whole record.
bool Surface_Z::CheckCollisionData()
{
    SceneLoadWhy_Z why;
    const s32 nbPoints = m_Points.GetSize(), nbEdges = m_Edges.GetSize();
    for (s32 i = 0; i < nbEdges && !why[0]; ++i)
        for (u16 p : m_Edges[i].m_Points)
            if (p >= nbPoints) why = SceneLoadWhy_Z("curve %d names point %u of %d", i, p, nbPoints);
    for (const auto* list : {&m_EdgeCols, &m_ClingEdgeCols})
        for (s32 i = 0; i < list->GetSize() && !why[0]; ++i)
            if ((*list)[i].m_Edge >= nbEdges)
                why = SceneLoadWhy_Z("edge %d names curve %u of %d", i, (*list)[i].m_Edge, nbEdges);
    for (s32 i = 0; i < m_Patches.GetSize() && !why[0]; ++i)
        for (u16 e : m_Patches[i].m_Edges)
            if (e >= nbEdges) why = SceneLoadWhy_Z("patch %d names curve %u of %d", i, e, nbEdges);
    for (s32 i = 0; i < m_Tree.GetSize() && !why[0]; ++i) {
        const SurfaceTreeEle& t = m_Tree[i];
        // A child flagged as absent is not checked; otherwise it must index m_EdgeCols when its
        // edge flag is set, else m_Tree. Example: LEFT_IS_EDGE with m_Left 3 and two edge records
        // is refused.
        auto bad = [&](s16 child, u32 isEdge, u32 none) {
            if (t.m_Flags & none) return false;
            return child < 0 || child >= ((t.m_Flags & isEdge) ? m_EdgeCols.GetSize() : m_Tree.GetSize());
        };
        if (bad(t.m_Left, SurfaceTreeEle::LEFT_IS_EDGE, SurfaceTreeEle::NO_LEFT) ||
            bad(t.m_Right, SurfaceTreeEle::RIGHT_IS_EDGE, SurfaceTreeEle::NO_RIGHT))
            why = SceneLoadWhy_Z("tree element %d names a child outside the lists", i);
    }
    // Caches are indexed by patch number, as ForgetColSlot does, so the counts must match.
    if (!why[0] && m_PatchCaches.GetSize() != m_Patches.GetSize())
        why = SceneLoadWhy_Z("%d patch caches for %d patches", m_PatchCaches.GetSize(), m_Patches.GetSize());
    if (!why[0] && m_pSeadIndex && m_pSeadIndex->GetNbPatches() > m_Patches.GetSize())
        why = SceneLoadWhy_Z("the voxel index counts %d patches of %d", m_pSeadIndex->GetNbPatches(),
                             m_Patches.GetSize());
    if (!why[0]) return true;
    ConsoleReport("%s : %08X: %s; collision data dropped", WHO, m_Name.m_ID, (const char*)why);
    FreeColSlots();
    SetSeadIndex(nullptr);
    m_EdgeCols.Flush();
    m_ClingEdgeCols.Flush();
    m_Tree.Flush();
    m_Patches.Flush();
    m_PatchCaches.Flush();
    return false;
}

// Builds a 4x4 control grid from the patch's four curves: each gives a start point and two inner
// points, laid around the border (row 0 left to right, column 3 down, row 3 right to left, column
// 0 up).
bool Surface_Z::GetQuadPatchCtrlPoint(const Patch& patch, Vec3f (&P)[4][4], const Vec3f* points) const
{
    const Vec3f* pts = points ? points : m_Points.GetArrayPtr();
    // NOTE: a deformed copy lives in a points cache slot: indices past it are refused too.
    const s32 nb = points && m_Points.GetSize() > 1024 ? 1024 : m_Points.GetSize();
    Vec3f S[4], C1[4], C2[4];
    for (s32 k = 0; k < 4; ++k) {
        const u16 e = patch.m_Edges[k];
        if (e >= m_Edges.GetSize()) goto bad;
        const u16* ep = m_Edges[e].m_Points;
        for (s32 i = 0; i < 4; ++i)
            if (ep[i] >= nb) goto bad;
        // Bit 1<<(k+1) reverses curve k: point 1 starts it and points 3, 2 are its inner points.
        // Example: k = 2 tests 0x8.
        if (patch.m_Flags & (0x2u << k)) {
            S[k] = pts[ep[1]];
            C1[k] = pts[ep[3]];
            C2[k] = pts[ep[2]];
        } else {
            S[k] = pts[ep[0]];
            C1[k] = pts[ep[2]];
            C2[k] = pts[ep[3]];
        }
    }
    P[0][0] = S[0]; P[0][1] = C1[0]; P[0][2] = C2[0]; P[0][3] = S[1];
    P[1][3] = C1[1]; P[2][3] = C2[1]; P[3][3] = S[2];
    P[3][2] = C1[2]; P[3][1] = C2[2]; P[3][0] = S[3];
    P[2][0] = C1[3]; P[1][0] = C2[3];
    // Each inner point completes a parallelogram with its corner, e.g. P11 = P10 + P01 − P00.
    P[1][1] = P[1][0] + P[0][1] - P[0][0];
    P[1][2] = P[0][2] + P[1][3] - P[0][3];
    P[2][2] = P[2][3] + P[3][2] - P[3][3];
    P[2][1] = P[3][1] + P[2][0] - P[3][0];
    return true;
// Any out-of-range curve or point zeroes all sixteen entries and returns false.
bad:
    for (auto& row : P)
        for (Vec3f& p : row) p = VEC3F_NULL;
    return false;
}

u32 Surface_Z::GetPatchCollisionFlag(const Patch& patch) const
{
    MaterialAnim_Z* anim = patch.m_Material;
    Material_Z* mat = anim ? (Material_Z*)anim->GetMaterial() : nullptr;
    // Patches without a material anim or material answer 0.
    return mat ? u32(mat->GetCollisionFlag()) : 0u;
}

void Surface_Z::ForgetColSlot(u16 patch, u16 slot)
{
    // The slot is cleared only if the patch still holds that slot, so a slot claimed again since
    // is kept.
    if (patch < m_PatchCaches.GetSize() && m_PatchCaches[patch].m_ColSlot == slot)
        m_PatchCaches[patch].m_ColSlot = NO_SLOT;
}

void Surface_Z::FreeColSlots()
{
    ColSurfaceCache_Z* cache = gData.m_pColSurfaceCache;
    for (PatchCache& pc : m_PatchCaches) {
        // Slots are reset to NO_SLOT even when there is no cache to hand them back to.
        if (pc.m_ColSlot != NO_SLOT && cache) cache->FreeEntry(pc.m_ColSlot);
        pc.m_ColSlot = NO_SLOT;
    }
}

u16 Surface_Z::GetNbNeighbours(s32 patch) const
{
    // Applies CheckPatchData's rules again, answering 0 for a bad patch, no list, or a list that
    // would run past the end.
    if (patch < 0 || patch >= m_Patches.GetSize()) return 0;
    const u32 at = m_Patches[patch].m_NeighbourIndex;
    if (at >= u32(m_Neighbours.GetSize())) return 0;
    const u32 n = m_Neighbours[(int)at];
    return at + 1u + n <= u32(m_Neighbours.GetSize()) ? u16(n) : 0;
}

u16 Surface_Z::GetNeighbour(s32 patch, u16 k) const
{
    // Unchecked: k must be below GetNbNeighbours(patch), which must be nonzero.
    return m_Neighbours[(int)(m_Patches[patch].m_NeighbourIndex + 1u + k)];
}
