// Skin_Z: the collision queries
// Skins in the collision queries: their meshes posed once into the points cache, and for
// segments the named bone spheres "DUR".
#include "Geometry/Skin_Z.h"
#include "Collision/ObjectCollisionTools_Z.h"
#include "Collision/PointsCache_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/Points_Z.h"
#include "Geometry/Skel_Z.h"
#include "Render/Node_Z.h"

namespace {

// Records in the skeleton's sphere list 2 take part in line queries only when they carry this
// name; records with any other name are skipped.
const Name_Z DUR("DUR");

// A local sphere carried into the world by m: radius times the length of m's third row.
Sphere_Z WorldSphere(const Mat4x4& m, const Sphere_Z& s)
{
    // Only the third row is measured, so under uneven scale the radius follows that axis alone: a
    // row of (0, 0, 2) turns radius 1 into 2 whatever the other rows hold.
    const Vec3f row(m.m[2][0], m.m[2][1], m.m[2][2]);
    return Sphere_Z(m * s.m_Center, s.m_Radius * row.GetNorm());
}

ObjectDatas_Z* MeshData(Skel_Z* skel, s32 k)
{
    // Null when there is no skeleton or mesh k has no entry in its list; callers pass k counting
    // up from 0.
    if (!skel || k >= skel->GetOtherDatas().GetSize()) return nullptr;
    return skel->GetOtherDatas()[k];
}

// Poses the skin's meshes for this frame, then asks each with its own data: any answer.
template <class Ask>
u8 AnyMesh(Skin_Z& skin, Node_Z* node, ObjectDatas_Z* data, Ask&& ask)
{
    // Posing comes before any mesh is asked, so the points cache holds this frame's pose for every
    // mesh the cache accepts.
    skin.UpdateCollisionCache(node, data);
    Skel_Z* skel = dynamic_cast<Skel_Z*>(data);
    u8 any = 0;
    for (s32 k = 0; k < skin.GetNbObjects(); ++k)
        if (Object_Z* o = skin.GetObjects()[k]) any |= ask(o, MeshData(skel, k)) ? 1 : 0;
    return any;
}

} // namespace

void Skin_Z::UpdateCollisionCache(Node_Z*, ObjectDatas_Z* data)
{
    Skel_Z* skel = dynamic_cast<Skel_Z*>(data);
    PointsCache_Z* cache = gData.m_pPointsCache;
    // Nothing is posed without a skeleton or a points cache.
    if (!skel || !cache) return;
    for (s32 k = 0; k < m_Objects.GetSize(); ++k) {
        Points_Z* mesh = dynamic_cast<Points_Z*>((Object_Z*)m_Objects[k]);
        PointsDatas_Z* pd = dynamic_cast<PointsDatas_Z*>(MeshData(skel, k));
        if (!mesh || !pd) continue;
        if (pd->GetCacheSlot() != PointsDatas_Z::NO_CACHE_SLOT && pd->IsCacheValid()) {
            cache->MoveToFront(pd->GetCacheSlot());     // in use: the last slot to be given away
            continue;
        }
        const s32 n = mesh->GetPoints().GetSize();
        // A mesh with more points than a slot holds is never cached: with 512 points per slot, a
        // 600-point mesh is skipped.
        if (n > (s32)cache->GetNbPointsPerSlot()) continue;
        pd->InvalidCache();
        // The new slot goes to the front, like a slot that is still in use.
        const u16 slot = cache->GetFreeEntry(pd, 0);
        cache->MoveToFront(slot);
        Vec3f* out = cache->GetPoints(slot);
        // With no point storage, the mesh stays invalidated and gets no cache entry.
        if (!out) continue;
        const Vec3f* in = mesh->GetPoints().GetArrayPtr();
        // Points are not blended. Each listed point takes the full transform of the last part that
        // lists it, and points that no part lists stay at zero.
        for (s32 i = 0; i < n; ++i) out[i] = VEC3F_NULL;
        for (SkinPart_Z& part : m_Parts) {
            const SkinEntry_Z* entry = FindEntry(part, k);
            if (!entry) continue;
            Mat4x4 m;
            GetBoneMatrix(skel, part.m_Bone, m);
            for (const BlendVtx_Z& b : entry->m_Vertices)
                if (b.m_Index < (u32)n) out[b.m_Index] = m * in[b.m_Index];
        }
        // The entry is bound only after every point is written.
        pd->SetCacheEntry(slot, m_Objects[k]);
    }
}

u8 Skin_Z::GetCollisionLines(Node_Z* node, ObjectDatas_Z* data, const Segment_Z& seg, ColLineResult_Z& result,
                             unsigned long long include, unsigned long long exclude)
{
    // The bounds of the node's own object: a level-of-detail object's when it handed the
    // query to this skin.
    Object_Z* shared = node->GetObject();
    const Mat4x4& W = *node->GetWorldMatrix();
    // A segment that misses the bound skips the posing and all mesh tests.
    if (!SegmentVsSphere(seg, WorldSphere(W, shared ? shared->GetBSphere() : m_BSphere))) return 0;
    UpdateCollisionCache(node, data);
    Skel_Z* skel = dynamic_cast<Skel_Z*>(data);
    u8 hit = 0;
    for (s32 k = 0; k < m_Objects.GetSize(); ++k) {
        Object_Z* o = m_Objects[k];
        if (!o) continue;
        // Each mesh writes into a scratch result, so a miss never disturbs what result already
        // holds.
        ColLineResult_Z tmp = EmptyLineResult();
        if (!o->GetCollisionLines(node, MeshData(skel, k), seg, tmp, include, exclude)) continue;
        hit = 1;
        // Inside a skin an equally near hit replaces the kept one.
        if (!(result.m_HasHit && result.m_Distance < tmp.m_Distance)) result = tmp;
    }
    // Bone spheres are tested only for a skeleton, and only when the upper half of include carries
    // COLFLAG_HI_SKIN_DUR.
    if (skel && (u32(include >> 32) & COLFLAG_HI_SKIN_DUR)) {
        SphereColArray_Z& spheres = skel->GetSphereList(2);
        for (s32 i = 0; i < spheres.GetSize(); ++i) {
            const SphereCol_Z& rec = spheres[i];
            Node_Z* bone = rec.m_Bone;
            if (!bone || (bone->GetFlags() & NODE_BONE_HIDDEN) || rec.m_Name != DUR || !bone->GetWorldMatrix()) continue;
            // The bone's world matrix is carried by the node's matrix W, as if it were relative to
            // the node.
            const Sphere_Z ws = WorldSphere(W * *bone->GetWorldMatrix(), rec.m_Sphere);
            ColLineResult_Z tmp = EmptyLineResult();
            if (!SegmentVSSphere(seg, ws, tmp, COLFLAG_SKIN_DUR_HIT)) continue;
            hit = 1;
            // This uses the same tie rule as the meshes: only a strictly nearer kept hit survives.
            if (result.m_HasHit && result.m_Distance < tmp.m_Distance) continue;
            result = tmp;
            // The hit names the skin itself, not a mesh, and the element is the sphere's index in
            // the list.
            result.m_pNode = node;
            result.m_pObject = this;
            result.m_pObjectDatas = data;
            result.m_Element = i;
        }
    }
    // This is 1 when any mesh or sphere was hit, even if result kept an earlier, nearer hit.
    return hit;
}

u8 Skin_Z::GetCollisionSphere(Node_Z* node, ObjectDatas_Z* data, const Sphere_Z& sphere,
                              StaticArray_Z<ColSphereResult_Z, 128>& results, unsigned long long include,
                              unsigned long long exclude)
{
    const Sphere_Z bound = WorldSphere(*node->GetWorldMatrix(), m_BSphere);
    const f32 reach = sphere.m_Radius + bound.m_Radius;
    // Squared distances are compared, so touching spheres miss: radii 1 and 2 with centres 3 apart
    // give 9 < 9, which is false.
    if (!((sphere.m_Center - bound.m_Center).GetNorm2() < reach * reach)) return 0;
    return AnyMesh(*this, node, data, [&](Object_Z* o, ObjectDatas_Z* d) {
        return o->GetCollisionSphere(node, d, sphere, results, include, exclude);
    });
}

u8 Skin_Z::GetCollisionMovingSphere(Node_Z* node, ObjectDatas_Z* data, const Capsule_Z& capsule,
                                    ColLineResult_Z& result, unsigned long long include, unsigned long long exclude)
{
    if (!SphereVsCapsule(WorldSphere(*node->GetWorldMatrix(), m_BSphere), capsule)) return 0;
    return AnyMesh(*this, node, data, [&](Object_Z* o, ObjectDatas_Z* d) {
        return o->GetCollisionMovingSphere(node, d, capsule, result, include, exclude);
    });
}
