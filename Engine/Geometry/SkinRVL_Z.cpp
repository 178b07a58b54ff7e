/*
 * Draws a skinned group of meshes on GX. For each mesh, every part's bone matrix (current pose
 * times inverse rest pose) blends weighted vertices, and for meshes also normals, into static
 * buffers that all skins share. The mesh is then drawn from those buffers with per-vertex fog.
 * Because the buffers are shared, every mesh is fenced by GXDrawDone before and after it is drawn.
 * The shadow pass uses the first-touch counts read in Load to choose between writing and adding a
 * weight. Draw then draws the skeleton and any bone-carried objects, with each bone's matrix moved
 * into world space for the duration. UpdateBSphere reposes every mesh to rebuild the bounds.
 */
#include "Geometry/SkinRVL_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include "Geometry/MeshRVL_Z.h"
#include "Geometry/RotShapeRVL_Z.h"
#include "Geometry/Skel_Z.h"
#include "Render/DrawInfo_Z.h"
#include "Render/HFog_Z.h"
#include "Render/Node_Z.h"
#include "Render/RVLRenderer_Z.h"
#include "Core/SceneLoad_Z.h"
#include "Render/Viewport_Z.h"
#include "Core/Mat4x4Buffer_Z.h"
#include "Gx.h"
#include <cstring>
#include <initializer_list>

namespace {

// The name used in load error reports.
const char* const WHO = "Skin";
// Instance-data flag of a skin's mesh that is drawn but casts no shadow.
constexpr u32 DATAFLAG_NO_SHADOW = 0x20;

// These buffers are shared by every skin, so one mesh's skinned data lasts only until the next
// mesh is skinned.
alignas(32) Vec3f sTrsVtx[Skin_Z::MAX_SKIN_VERTICES];
alignas(32) Vec3f sTrsNrm[Skin_Z::MAX_SKIN_VERTICES];
// One host long a vertex: the fog factors are computed as such, then packed into colours.
alignas(32) unsigned long sTrsFog[Skin_Z::MAX_SKIN_VERTICES];

// Zeroes count entries in whole 32-byte blocks (at least one), inside the buffer.
void ClearBlocks(Vec3f* dst, s32 count)
{
    u32 bytes = (u32)Max<s32>(count, 1) * sizeof(Vec3f);
    // If a vertex takes 12 bytes, 5 vertices make 60 bytes, rounded to 64. A count of 0 still
    // clears one vertex's 32-byte block.
    bytes = (bytes + 31u) & ~31u;
    // The cap keeps the rounded tail inside the buffer.
    if (bytes > SkinRVL_Z::VTX_BUFFER_BYTES) bytes = SkinRVL_Z::VTX_BUFFER_BYTES;
    std::memset((void*)dst, 0, bytes);
}

// dst[i] += w * (m applied to src[i], with translation) for each weight.
void TransformVertices(const Mat4x4& m, const BlendVtxArray_Z& weights, const Vec3f* src, Vec3f* dst)
{
    // Weights accumulate, so dst must be cleared first; load rejects any index at or beyond
    // MAX_SKIN_VERTICES.
    for (const BlendVtx_Z& b : weights) dst[b.m_Index] += (m * src[b.m_Index]) * b.m_Weight;
}

void TransformVerticesAndNormals(const Mat4x4& m, const BlendVtxArray_Z& vw, const Vec3f* src, Vec3f* dst,
                                 const BlendVtxArray_Z& nw, const Vec3f* srcN, Vec3f* dstN)
{
    // An entry with no vertex weights skips its normal weights too. Normals take the matrix
    // without translation.
    if (vw.GetSize() <= 0) return;
    TransformVertices(m, vw, src, dst);
    for (const BlendVtx_Z& b : nw) dstN[b.m_Index] += m.MulWithoutTrans(srcN[b.m_Index]) * b.m_Weight;
}

RVLRenderer_Z* RendererOf(const DrawInfo_Z& info)
{
    // The viewport's renderer is tried first, then the global one; the result is null unless it is
    // the RVL renderer.
    Renderer_Z* r = info.m_pViewport ? info.m_pViewport->GetRenderer() : nullptr;
    if (!r) r = gData.m_pRenderer;
    return dynamic_cast<RVLRenderer_Z*>(r);
}

bool Hidden(Skel_Z* skel, s32 k, u32 bits)
{
    // A mesh with no per-mesh data, including one with an index out of range, counts as visible.
    if (!skel || k < 0 || k >= skel->GetOtherDatas().GetSize()) return false;
    ObjectDatas_Z* d = skel->GetOtherDatas()[k];
    return d && (d->GetFlags() & bits);
}

} // namespace

Vec3f* SkinRVL_Z::GetTrsVtx() { return sTrsVtx; }
Vec3f* SkinRVL_Z::GetTrsNrm() { return sTrsNrm; }
// The fog buffer is declared as unsigned long but handed out as u32 entries.
u32* SkinRVL_Z::GetTrsFog() { return (u32*)sTrsFog; }

SkinRVL_Z::SkinRVL_Z() = default;

SkinRVL_Z::~SkinRVL_Z() { m_FirstTouch.Flush(); }

void SkinRVL_Z::Load(void** ppData)
{
    m_FirstTouch.Flush();
    // The base skin data comes first in the stream, ahead of the first-touch table.
    Skin_Z::Load(ppData);
    if (SceneLoadFailed_Z()) return;
    u32 q = 0;
    Sys_Z::Read(ppData, q);
    // On failure the table stays empty, and the shadow pass then adds every weight onto the
    // cleared buffer.
    if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, q, 8, WHO, "first-touch record")) return;
    m_FirstTouch.SetSize((int)q);
    for (SkinFirstTouch_Z& r : m_FirstTouch)
        for (DynArray_Z<s32, 8>* list : {&r.m_Counts, &r.m_Other}) {
            u32 c = 0;
            Sys_Z::Read(ppData, c);
            if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, c, 4, WHO, "first-touch count")) {
                // One bad list empties the whole table, not just that record.
                m_FirstTouch.Flush();
                return;
            }
            list->SetSize((int)c);
            for (s32& v : *list) Sys_Z::Read(ppData, v);
        }
}

void SkinRVL_Z::CalcSkin(DrawInfo_Z& info, Skel_Z* skeleton, long k)
{
    Points_Z* object = dynamic_cast<Points_Z*>((Object_Z*)GetObject((int)k));
    Vec3f* dst = info.m_pPositions;
    if (!object || !dst) return;
    const Vec3f* src = object->GetPoints().GetArrayPtr();
    // Vertex counts above MAX_SKIN_VERTICES are clamped to the buffer size.
    const s32 nv = Min<s32>(object->GetPoints().GetSize(), MAX_SKIN_VERTICES);
    ClearBlocks(dst, nv);
    // Only OBJECT_MESH geometry carries normals; anything else is skinned as positions alone.
    Mesh_Z* mesh = object->GetGeometryType() == OBJECT_MESH ? dynamic_cast<Mesh_Z*>(object) : nullptr;
    const Vec3f* srcN = mesh ? mesh->GetNormals().GetArrayPtr() : nullptr;
    Vec3f* dstN = info.m_pNormals;
    if (srcN && dstN) ClearBlocks(dstN, Min<s32>(mesh->GetNbNormals(), MAX_SKIN_VERTICES));
    for (SkinPart_Z& part : m_Parts) {
        const SkinEntry_Z* e = FindEntry(part, (s32)k);
        if (!e) continue;
        Mat4x4 m;
        GetBoneMatrix(skeleton, part.m_Bone, m);
        if (srcN && dstN) TransformVerticesAndNormals(m, e->m_Vertices, src, dst, e->m_Normals, srcN, dstN);
        else TransformVertices(m, e->m_Vertices, src, dst);
    }
}

void SkinRVL_Z::CalcSkinForShadow(DrawInfo_Z& info, Skel_Z* skeleton, long k)
{
    Points_Z* object = dynamic_cast<Points_Z*>((Object_Z*)GetObject((int)k));
    Vec3f* dst = info.m_pPositions;
    if (!object || !dst) return;
    const Vec3f* src = object->GetPoints().GetArrayPtr();
    for (s32 p = 0; p < m_Parts.GetSize(); ++p) {
        SkinPart_Z& part = m_Parts[p];
        s32 e = 0;
        // The entry's index is needed below to look up its first-touch count, so it is searched
        // here rather than by FindEntry.
        for (; e < part.m_Entries.GetSize(); ++e)
            if (part.m_Entries[e].m_Object == (s16)k) break;
        if (e >= part.m_Entries.GetSize()) continue;
        const SkinEntry_Z& entry = part.m_Entries[e];
        s32 first = 0;
        if (p < m_FirstTouch.GetSize() && e < m_FirstTouch[p].m_Counts.GetSize()) first = m_FirstTouch[p].m_Counts[e];
        Mat4x4 m;
        GetBoneMatrix(skeleton, part.m_Bone, m);
        for (s32 w = 0; w < entry.m_Vertices.GetSize(); ++w) {
            const BlendVtx_Z& b = entry.m_Vertices[w];
            const Vec3f v = (m * src[b.m_Index]) * b.m_Weight;
            // With a count of 2, weights 0 and 1 overwrite their vertices and weight 2 onward
            // adds, so the first weights reaching a vertex need not read the cleared value.
            if (w < first) dst[b.m_Index] = v;
            else dst[b.m_Index] += v;
        }
    }
}

void SkinRVL_Z::DrawShadow(DrawInfo_Z& info, ObjectDatas_Z* data)
{
    Skel_Z* skel = dynamic_cast<Skel_Z*>(data);
    if (!skel) return;
    for (s32 i = 0; i < m_Objects.GetSize(); ++i) {
        GXDrawDone();   // the previous mesh has read the shared buffer
        Object_Z* object = m_Objects[i];
        MeshRVL_Z* mesh = object && object->GetGeometryType() == OBJECT_MESH ? dynamic_cast<MeshRVL_Z*>(object) : nullptr;
        // Non-RVL meshes, hidden meshes and meshes flagged to cast no shadow are skipped.
        if (!mesh || Hidden(skel, i, DATAFLAG_HIDDEN | DATAFLAG_NO_SHADOW)) continue;
        info.m_pPositions = sTrsVtx;
        // NOTE: cleared first, so that a skin without first-touch counts (or with counts that
        // miss a vertex) adds onto zero rather than onto the previous object's vertices.
        ClearBlocks(sTrsVtx, Min<s32>(mesh->GetPoints().GetSize(), MAX_SKIN_VERTICES));
        CalcSkinForShadow(info, skel, i);
        ObjectDatas_Z* other = i < skel->GetOtherDatas().GetSize() ? (ObjectDatas_Z*)skel->GetOtherDatas()[i] : nullptr;
        mesh->DrawShadow(info, other);
        // The closing wait means sTrsVtx is free again once this returns.
        GXDrawDone();
    }
}

void SkinRVL_Z::Draw(DrawInfo_Z& info, ObjectDatas_Z* data)
{
    Skel_Z* skel = dynamic_cast<Skel_Z*>(data);
    if (!skel) return;
    RVLRenderer_Z* r = RendererOf(info);
    // The fog colour is set once for the whole skin.
    if (r && info.m_pFog) r->SetFogColor(info.m_pFog->GetColor());
    info.m_pPositions = sTrsVtx;
    info.m_pNormals = sTrsNrm;
    const s32 n = m_Objects.GetSize();
    for (s32 i = 0; i < n; ++i) {
        GXDrawDone();   // the previous object has read the shared buffers
        s32 k = i;
        // The loaded draw order replaces index order only when the clip flags equal 32: with {2,
        // 0, 1}, mesh 2 is drawn first.
        if (info.m_nClipFlags == 32 && i < m_DrawOrder.GetSize()) k = m_DrawOrder[i];
        if (Hidden(skel, k, DATAFLAG_HIDDEN)) continue;
        Points_Z* object = dynamic_cast<Points_Z*>((Object_Z*)m_Objects[k]);
        // NOTE: an object dropped at load (or missing) is skipped instead of read through.
        if (!object) continue;
        CalcSkin(info, skel, k);
        // Fog is computed after skinning, for the same clamped vertex count.
        MeshRVL_Z::ApplyFogColors(info, (u32*)sTrsFog, Min<s32>(object->GetPoints().GetSize(), MAX_SKIN_VERTICES));
        ObjectDatas_Z* other = k < skel->GetOtherDatas().GetSize() ? (ObjectDatas_Z*)skel->GetOtherDatas()[k] : nullptr;
        object->DrawWithMaterials(info, other, skel->GetMaterials(), (float*)sTrsFog);
        GXDrawDone();
    }
    // The skeleton draws after all of its meshes.
    skel->Draw(info);

    // Objects carried by bones, drawn with the bone's matrix taken into world space.
    if (!m_Attachments.GetSize()) return;
    // The camera transform and node are restored after the attachments.
    const Mat4x4 savedLocal = info.m_LocalToCamera;
    Node_Z* savedNode = info.m_pNode;
    Mat4x4* nodeWorld = savedNode ? savedNode->GetWorldMatrix() : nullptr;
    for (const SkinAttach_Z& a : m_Attachments) {
        if (a.m_Part >= (u32)m_Parts.GetSize()) continue;
        Node_ZHdl boneHdl = skel->GetNode(m_Parts[(int)a.m_Part].m_Bone);
        Node_Z* bone = boneHdl;
        Object_Z* object = GetObject((int)a.m_Object);
        if (!bone || !bone->GetWorldMatrix() || !object) continue;
        info.m_pNode = bone;
        Mat4x4* slot = bone->GetWorldMatrix();
        // The bone's world matrix is swapped for node world times bone while its object draws,
        // then restored. The inverse is marked dirty both times.
        const Mat4x4 saved = *slot;
        if (nodeWorld) *slot = *nodeWorld * saved;
        bone->SetFlags(bone->GetFlags() | NODE_INV_MATRIX_DIRTY);
        Mat4x4 cameraInverse;
        cameraInverse.SetIdentity();
        // The identity is used when there is no camera node or it has no inverse.
        if (info.m_pCameraNode)
            if (Mat4x4* inv = info.m_pCameraNode->GetInverseWorldMatrix()) cameraInverse = *inv;
        info.m_LocalToCamera = cameraInverse * *slot;
        ObjectDatas_Z* other =
            a.m_Object < (u32)skel->GetOtherDatas().GetSize() ? (ObjectDatas_Z*)skel->GetOtherDatas()[(int)a.m_Object] : nullptr;
        // A sprite set carried by a bone draws with the skeleton's materials.
        if (RotShapeRVL_Z* set = dynamic_cast<RotShapeRVL_Z*>(object)) set->Draw(info, other, skel->GetMaterials());
        else object->Draw(info, other);
        *slot = saved;
        bone->SetFlags(bone->GetFlags() | NODE_INV_MATRIX_DIRTY);
    }
    info.m_LocalToCamera = savedLocal;
    info.m_pNode = savedNode;
}

void SkinRVL_Z::UpdateBSphere(const ObjectDatas_ZHdl& skeleton, char reset)
{
    Skel_Z* skel = dynamic_cast<Skel_Z*>(skeleton.GetPtr());
    for (s32 i = 0; i < m_Objects.GetSize(); ++i) {
        Points_Z* object = dynamic_cast<Points_Z*>((Object_Z*)m_Objects[i]);
        if (!object) continue;
        // The whole buffer is cleared, since TransformVertices only adds.
        std::memset((void*)sTrsVtx, 0, sizeof sTrsVtx);
        const Vec3f* src = object->GetPoints().GetArrayPtr();
        for (SkinPart_Z& part : m_Parts) {
            const SkinEntry_Z* e = FindEntry(part, i);
            if (!e) continue;
            Mat4x4 m;
            // Without a skeleton every matrix is the identity, so the bound is that of the unposed
            // points.
            GetBoneMatrix(skel, part.m_Bone, m);
            TransformVertices(m, e->m_Vertices, src, sTrsVtx);
        }
        Sphere_Z s;
        s.Set(sTrsVtx, Min<s32>(object->GetPoints().GetSize(), MAX_SKIN_VERTICES));
        if (!reset) s = s + object->GetBSphere();
        object->GetBSphere() = s;
        // With reset, mesh 0's sphere replaces the skin bound and later meshes merge into it; for
        // two meshes the result is s0 + s1. Without reset, the old bound is kept in the merge.
        if (i > 0 || !reset) s = s + m_BSphere;
        m_BSphere = s;
    }
    if (!skel) return;
    skel->UpdateBSphere(reset);
    // The skeleton's own bound, updated with the same reset, is merged last.
    m_BSphere = m_BSphere + skel->GetBSphere();
}
