// Mesh_Z: the collision queries
// Meshes in the collision queries: their analytic volumes when they have any, else their
// strips filtered by the materials' collision words, all in the mesh's own space.
#include "Geometry/Mesh_Z.h"
#include "Collision/ObjectCollisionTools_Z.h"
#include "Collision/PointsCache_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/PointsDatas_Z.h"
#include "Render/Node_Z.h"

namespace {

inline u32 High(u64 mask) { return u32(mask >> 32); }
inline bool Hidden(ObjectDatas_Z* data) { return data && data->IsFlag(DATAFLAG_HIDDEN); }

constexpr u64 F_CYL = ColFlagHigh(0x120), F_BOX = ColFlagHigh(0x140), F_SPHERE = ColFlagHigh(0x180);

// Bit 0x2 of a strip's flags reverses its winding.
inline char Parity(const MeshStrip_Z& strip) { return (strip.m_Flags & Mesh_Z::STRIP_REVERSED) ? 0 : 1; }

inline bool Counts(u64 m, u64 include, u64 exclude) { return (include & m) && !(exclude & m); }

// The points a skin posed for this instance, when its slot of the points cache is current;
// null otherwise (the mesh's own points then).
const Vec3f* PosedPoints(ObjectDatas_Z* data, s32 nbPoints)
{
    PointsDatas_Z* pd = dynamic_cast<PointsDatas_Z*>(data);
    PointsCache_Z* cache = gData.m_pPointsCache;
    if (!pd || !cache || pd->GetCacheSlot() == PointsDatas_Z::NO_CACHE_SLOT || !pd->IsCacheValid()) return nullptr;
    if (nbPoints > (s32)cache->GetNbPointsPerSlot()) return nullptr;
    cache->MoveToFront(pd->GetCacheSlot());
    return cache->GetPoints(pd->GetCacheSlot());
}

} // namespace

Material_Z* Mesh_Z::GetStripMaterial(const MeshStrip_Z& strip)
{
    s32 index = strip.m_Material;
    // Once the draw slots are built, the strip names a slot that holds its material index.
    if (m_MaterialSlots.GetSize())
        index = (index >= 0 && index < m_MaterialSlots.GetSize()) ? (s32)m_MaterialSlots[index] : -1;
    if (index < 0 || index >= m_Materials.GetSize()) return nullptr;
    return m_Materials[index];
}

u8 Mesh_Z::GetCollisionLines(Node_Z* node, ObjectDatas_Z* data, const Segment_Z& seg, ColLineResult_Z& result,
                             unsigned long long include, unsigned long long exclude)
{
    const u32 hi = High(include);
    if ((High(exclude) & COLFLAG_HI_MESH) || !(hi & COLFLAG_HI_MESH) || Hidden(data)) return 0;
    if ((m_Flags & OBJFLAG_GEOMETRY) && !(hi & COLFLAG_HI_MESH_LINES)) return 0;
    if (node->GetFlags() & u32(exclude)) return 0;
    const Segment_Z local = *node->GetInverseWorldMatrix() * seg;
    // NOTE: posed by a skin, the strips are tested where the pose put them: the skin has
    // tested its own bounds, and the mesh's rest-pose bounds no longer hold.
    const bool volumes = m_Spheres.GetSize() || m_Boxes.GetSize() || m_Cylinders.GetSize();
    const Vec3f* posed = volumes ? nullptr : PosedPoints(data, m_Points.GetSize());
    if (!posed && !SegmentVsSphere(local, m_BSphere)) return 0;

    ColLineResult_Z hit = EmptyLineResult();
    if (volumes) {
        if (hi & COLFLAG_HI_MESH_CYLINDRE)
            for (const Cylindre_Z& c : m_Cylinders)
                if (SegmentVSCylindre(local, c, hit, F_CYL)) hit.m_Element = -1;
        if (hi & COLFLAG_HI_MESH_BOX)
            for (s32 i = 0; i < m_Boxes.GetSize(); ++i)
                if (SegmentVSBox(local, m_Boxes[i], hit, F_BOX)) hit.m_Element = i;
        if (hi & COLFLAG_HI_MESH_SPHERE)
            for (const Sphere_Z& s : m_Spheres)
                if (SegmentVSSphere(local, s, hit, F_SPHERE)) hit.m_Element = -1;
    } else {
        const Vec3f* points = posed ? posed : m_Points.GetArrayPtr();
        CollisionReport_Z rep;
        for (s32 k = 0; k < m_Strips.GetSize(); ++k) {
            const MeshStrip_Z& strip = m_Strips[k];
            const Material_Z* mat = GetStripMaterial(strip);
            const u64 m = ColFlagFromMaterial(mat ? u32(mat->GetCollisionFlag()) : 0u);
            if (!Counts(m, include, exclude)) continue;
            const u16* idx = strip.m_Indices.GetArrayPtr();
            const char parity = Parity(strip);
            for (s32 i = 0; i + 2 < strip.m_Indices.GetSize(); ++i) {
                const Vec4f a(points[idx[i]]), b(points[idx[i + 1]]), c(points[idx[i + 2]]);
                const u8 got = (i & 1) == parity ? SegmentVsTri(local, a, b, c, rep) : SegmentVsTri(local, a, c, b, rep);
                if (!got || (hit.m_HasHit && !(rep.m_Distance < hit.m_Distance))) continue;
                hit.m_HasHit = 1;
                hit.m_Distance = rep.m_Distance;
                hit.m_Point = rep.m_Point;
                hit.m_Normal = rep.m_Normal;
                hit.m_CollisionFlag = m;
                hit.m_Element = k;          // the strip hit
            }
        }
    }
    FoldLocalLineResult(hit, node, this, data, result);
    return result.m_HasHit;
}

u8 Mesh_Z::GetCollisionSphere(Node_Z* node, ObjectDatas_Z* data, const Sphere_Z& sphere,
                              StaticArray_Z<ColSphereResult_Z, 128>& results, unsigned long long include,
                              unsigned long long exclude)
{
    const u32 hi = High(include);
    if ((High(exclude) & COLFLAG_HI_MESH) || !(hi & COLFLAG_HI_MESH) || Hidden(data)) return 0;
    if (m_Flags & OBJFLAG_GEOMETRY) return 0;
    const Sphere_Z local = *node->GetInverseWorldMatrix() * sphere;
    const bool volumes = m_Spheres.GetSize() || m_Boxes.GetSize() || m_Cylinders.GetSize();
    const Vec3f* posed = volumes ? nullptr : PosedPoints(data, m_Points.GetSize());
    const f32 reach = local.m_Radius + m_BSphere.m_Radius;
    if (!posed && !((local.m_Center - m_BSphere.m_Center).GetNorm2() < reach * reach)) return 0;
    const s32 noted = results.GetSize();

    if (volumes) {
        if (hi & COLFLAG_HI_MESH_CYLINDRE)
            for (const Cylindre_Z& c : m_Cylinders) SphereVSCylindre(local, c, results, F_CYL);
        if (hi & COLFLAG_HI_MESH_BOX)
            for (const Box_Z& b : m_Boxes) SphereVSBox(local, b, results, F_BOX);
        if (hi & COLFLAG_HI_MESH_SPHERE)
            for (const Sphere_Z& s : m_Spheres) SphereVSSphere(local, s, results, F_SPHERE);
    } else {
        for (const MeshStrip_Z& strip : m_Strips) {
            // NOTE: a strip whose material index lies outside the list has no material word:
            // it counts as 0 and is skipped instead of reading past the list.
            const Material_Z* mat = GetStripMaterial(strip);
            const u64 m = ColFlagFromMaterial(mat ? u32(mat->GetCollisionFlag()) : 0u);
            if (!Counts(m, include, exclude) || strip.m_Indices.GetSize() < 3) continue;
            SphereVSStrip(local, posed ? posed : m_Points.GetArrayPtr(), strip.m_Indices.GetArrayPtr(),
                          strip.m_Indices.GetSize() - 2, Parity(strip), results, m);
        }
    }
    return UpdateLocalCollisionSphereSA(results, noted, node);
}

u8 Mesh_Z::GetCollisionMovingSphere(Node_Z* node, ObjectDatas_Z* data, const Capsule_Z& capsule,
                                    ColLineResult_Z& result, unsigned long long include, unsigned long long exclude)
{
    const u32 hi = High(include);
    if ((High(exclude) & COLFLAG_HI_MESH) || !(hi & COLFLAG_HI_MESH) || Hidden(data)) return 0;
    if (m_Flags & OBJFLAG_GEOMETRY) return 0;
    const Capsule_Z local = *node->GetInverseWorldMatrix() * capsule;
    const bool volumes = m_Spheres.GetSize() || m_Boxes.GetSize() || m_Cylinders.GetSize();
    const Vec3f* posed = volumes ? nullptr : PosedPoints(data, m_Points.GetSize());
    if (!posed && !SphereVsCapsule(m_BSphere, local)) return 0;

    ColLineResult_Z hit = EmptyLineResult();
    if (volumes) {
        if (hi & COLFLAG_HI_MESH_CYLINDRE)
            for (const Cylindre_Z& c : m_Cylinders) MovingSphereVSCylindre(local, c, hit, F_CYL);
        if (hi & COLFLAG_HI_MESH_BOX)
            for (const Box_Z& b : m_Boxes) MovingSphereVSBox(local, b, hit, F_BOX);
        if (hi & COLFLAG_HI_MESH_SPHERE)
            for (const Sphere_Z& s : m_Spheres) MovingSphereVSSphere(local, s, hit, F_SPHERE);
    } else {
        for (const MeshStrip_Z& strip : m_Strips) {
            // NOTE: as for the sphere query, an unknown material index skips the strip.
            const Material_Z* mat = GetStripMaterial(strip);
            const u64 m = ColFlagFromMaterial(mat ? u32(mat->GetCollisionFlag()) : 0u);
            if (!Counts(m, include, exclude) || strip.m_Indices.GetSize() < 3) continue;
            MovingSphereVSStrip(local, posed ? posed : m_Points.GetArrayPtr(), strip.m_Indices.GetArrayPtr(),
                                strip.m_Indices.GetSize() - 2, Parity(strip), hit, m);
        }
    }
    return FoldLocalLineResult(hit, node, this, data, result);
}
