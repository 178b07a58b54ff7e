// World_Z: the collision queries
// The world's collision queries: the collision grid gathers the candidates of the query's
// XZ rectangle, the node masks keep some, and each kept node's object answers through its
// collision slot in its own space.
#include "Render/World_Z.h"
#include "Render/Node_Z.h"
#include "Render/Object_Z.h"
#include "Collision/ColLineResult_Z.h"
#include "Render/ObjectDatas_Z.h"

namespace {

// Above any distance a contact may have: marks a raw contact as used.
constexpr f32 USED_CONTACT = 10000.0f;
constexpr f32 SAME_POINT = 1e-4f;

// Calls ask(node, object) for each candidate of the rectangle in grid order, until it
// answers false. A node without its object is skipped.
template <class Ask>
void ForCandidates(SeadHandle_Z& grid, const Vec2f& min, const Vec2f& max, u32 nodeInclude, u32 nodeExclude, Ask ask)
{
    const s32 count = grid.SetZone(min, max);
    for (s32 i = 0; i < count; ++i) {
        Node_Z* node = grid.GetZoneNode(i);
        const u32 flags = node->GetFlags();
        if ((flags & nodeExclude) || !(flags & nodeInclude)) continue;
        Object_Z* object = node->GetObject();
        if (!object) continue;
        if (!ask(node, object)) return;
    }
}

} // namespace

u8 World_Z::GetCollisionLines(const Segment_Z& seg, ColLineResult_Z& result, u64 include, u64 exclude,
                              u32 nodeInclude, u32 nodeExclude)
{
    result.m_HasHit = 0;
    const Vec3f& o = seg.m_Origin;
    const Vec3f e = o + seg.m_Direction * seg.m_Length;
    const Vec2f min(Min(o.x, e.x), Min(o.z, e.z)), max(Max(o.x, e.x), Max(o.z, e.z));
    ForCandidates(m_CollisionGrid, min, max, nodeInclude, nodeExclude, [&](Node_Z* node, Object_Z* object) {
        object->GetCollisionLines(node, node->GetObjectDatas(), seg, result, include, exclude);
        return true;
    });
    return result.m_HasHit;
}

u8 World_Z::GetCollisionMovingSphere(const Vec3f& from, const Vec3f& to, f32 radius, ColLineResult_Z& result,
                                     u64 include, u64 exclude, u32 nodeInclude, u32 nodeExclude)
{
    result.m_HasHit = 0;
    const Vec3f d = to - from;
    const f32 q = d * d;
    const f32 length = q * InvSqrtFast(q);
    if (!(length > 0.0f)) return 0;
    const Capsule_Z capsule(from, length, d * (1.0f / length), radius);
    const Vec2f min(Min(from.x, to.x) - radius, Min(from.z, to.z) - radius);
    const Vec2f max(Max(from.x, to.x) + radius, Max(from.z, to.z) + radius);
    ForCandidates(m_CollisionGrid, min, max, nodeInclude, nodeExclude, [&](Node_Z* node, Object_Z* object) {
        object->GetCollisionMovingSphere(node, node->GetObjectDatas(), capsule, result, include, exclude);
        return true;
    });
    return result.m_HasHit;
}

u8 World_Z::GetCollisionSphere(const Sphere_Z& sphere, ColSphereResultArray_Z& contacts, u64 include, u64 exclude,
                               u32 nodeInclude, u32 nodeExclude)
{
    contacts.SetSize(0);
    ColSphereResultArray_Z raw;
    const Vec3f& c = sphere.m_Center;
    const f32 r = sphere.m_Radius;
    ForCandidates(m_CollisionGrid, Vec2f(c.x - r, c.z - r), Vec2f(c.x + r, c.z + r), nodeInclude, nodeExclude,
                  [&](Node_Z* node, Object_Z* object) {
                      object->GetCollisionSphere(node, node->GetObjectDatas(), sphere, raw, include, exclude);
                      return true;
                  });
    if (include & ColFlagHigh(COLFLAG_HI_MERGE_CONTACTS)) {
        FilterSphereResult(raw, contacts);
    } else {
        for (const ColSphereResult_Z& contact : raw) contacts.Add(contact);
    }
    return contacts.GetSize() > 0 ? 1 : 0;
}

u8 World_Z::GetCollisions(const Sphere_Z& sphere, const Vec3f& dir, f32 length, ColLineResult_Z* results,
                          s32 nbSlots, u64 include, u64 exclude, u32 nodeInclude, u32 nodeExclude)
{
    // The length, not the sphere's radius, sizes the rectangle.
    const Vec3f& c = sphere.m_Center;
    s32 found = 0;
    // NOTE: no candidate is asked once every slot is written (none at all for a slot count
    // of 0 or less), and a negative answer counts as none: a slot before results is never
    // handed out.
    ForCandidates(m_CollisionGrid, Vec2f(c.x - length, c.z - length), Vec2f(c.x + length, c.z + length), nodeInclude,
                  nodeExclude, [&](Node_Z* node, Object_Z* object) {
                      if (found >= nbSlots) return false;
                      const s32 written = object->GetCollisions(node, sphere, dir, length, results + found,
                                                                nbSlots - found, include, exclude);
                      if (written > 0) found += written;
                      return found < nbSlots;
                  });
    return found > 0 ? 1 : 0;
}

u8 World_Z::GetClingLines(Segment_Z*, u32, ClingLineResult_Z*, u32, u32) { return 0; }

void World_Z::FilterSphereResult(ColSphereResultArray_Z& raw, ColSphereResultArray_Z& out)
{
    out.SetSize(0);
    const s32 count = raw.GetSize();
    for (;;) {
        // The nearest contact not hidden behind a kept one; an equal distance keeps the first.
        // NOTE: only a distance strictly below the best is taken, so a NaN distance is never
        // selected and every round ends with its pick marked used: the loop always ends.
        f32 best = USED_CONTACT;
        s32 bestIndex = 0;
        for (s32 i = 0; i < count; ++i) {
            ColSphereResult_Z& contact = raw[i];
            if (!(contact.m_Distance < best)) continue;
            bool hidden = false;
            for (s32 k = 0; k < out.GetSize(); ++k) {
                if ((contact.m_Point - out[k].m_Point) * out[k].m_Normal < SAME_POINT) {
                    contact.m_Distance = USED_CONTACT;
                    hidden = true;
                    break;
                }
            }
            if (hidden) continue;
            best = contact.m_Distance;
            bestIndex = i;
        }
        if (best == USED_CONTACT) return;

        ColSphereResult_Z kept;
        const ColSphereResult_Z& pick = raw[bestIndex];
        kept.m_Point = pick.m_Point;
        kept.m_Distance = pick.m_Distance;
        kept.m_pNode = pick.m_pNode;
        kept.m_CollisionFlag = pick.m_CollisionFlag;
        kept.m_Normal = Vec3f(0.0f, 0.0f, 0.0f);
        const Vec3f firstNormal = pick.m_Normal;
        // Every unused contact at the same point (the pick included) joins it.
        for (s32 j = 0; j < count; ++j) {
            ColSphereResult_Z& contact = raw[j];
            if (contact.m_Distance == USED_CONTACT) continue;
            if (j != bestIndex && !((contact.m_Point - kept.m_Point).GetNorm() < SAME_POINT)) continue;
            kept.m_Normal += contact.m_Normal;
            contact.m_Distance = USED_CONTACT;
        }
        const f32 q = kept.m_Normal.GetNorm2();
        // NOTE: normals that cancel out have no direction: the pick's own normal is kept.
        if (q > 0.0f) kept.m_Normal *= 1.0f / (q * InvSqrtFast(q));
        else kept.m_Normal = firstNormal;
        out.Add(kept);
    }
}
