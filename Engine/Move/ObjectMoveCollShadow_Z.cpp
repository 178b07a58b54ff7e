// ObjectMove_Z: the shadow
// ObjectMove_Z's shadow: the ground under the shadow sphere gives the projected shadow, the
// planar mirror and the light the object takes from the ground. The search starts just below
// the last ground found, so a resting object costs one short query per frame.
#include "Move/ObjectMove_Z.h"
#include "Geometry/LodData_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"

namespace {
constexpr u64 SHADOW_INCLUDE = 0x2;
constexpr u64 SHADOW_EXCLUDE = 0x0000876400000408ull;
constexpr u32 DATAFLAG_MIRROR = DATAFLAG_LOD;          // the renderer draws the object mirrored
constexpr u32 CLASS_REFLECTIVE = 0x100;
constexpr f32 SEARCH = 10.0f;
constexpr f32 BELOW_SEARCH = 9.999999f;         // the largest f32 below 10
} // namespace

void ObjectMove_Z::UpdateShadow(World_Z* world, f32 dt, s32)
{
    if (!(m_MoveFlags & (MOVE_SHADOW | MOVE_MIRROR)) || !world) return;
    Sphere_Z s;
    if (!GetSphere(s, MOVE_SPHERE_SHADOW, 0)) return;
    Node_Z* node = GetNodeObject(0);
    if (!node) return;
    ObjectDatas_Z* data = node->GetObjectDatas();
    const Vec3f top0 = s.m_Center + Vec3f(0.0f, 0.1f, 0.0f);
    Vec3f top = top0;
    f32 length = m_fShadowHeight + 0.1f;
    if (length < 0.0f) length = 2.0f;
    if (length >= SEARCH) length = BELOW_SEARCH;
    // NOTE: the search covers the whole 10 units below the top, the first probe included
    // (counting it twice stopped the search 8 units down); the last probe ends at 10.
    f32 remaining = SEARCH;
    ColLineResult_Z hit;
    bool found = false;
    while (remaining > 0.0f) {
        if (world->GetCollisionLines(Segment_Z(top, Vec3f(0.0f, -1.0f, 0.0f), length), hit, SHADOW_INCLUDE,
                                     SHADOW_EXCLUDE, NODE_COLLIDABLE, NODE_NOT_DRAWN)) {
            found = true;
            break;
        }
        remaining -= length;
        top.y -= length;
        length = remaining < 1.0f ? remaining : 1.0f;
    }
    if (!found) {
        node->SetFlags(node->GetFlags() & ~NODE_CAST_SHADOW);
        if (data) data->DisableFlag(DATAFLAG_MIRROR);
        return;
    }
    m_fShadowHeight = top0.y - hit.m_Point.y;
    if (data) data->SetShadowData(node, top0, hit, s.m_Radius);
    if (!(m_MoveFlags & MOVE_SHADOW)) node->SetFlags(node->GetFlags() & ~NODE_CAST_SHADOW);
    if (data) {
        if ((m_MoveFlags & MOVE_MIRROR) && (u32(hit.m_CollisionFlag) & CLASS_REFLECTIVE)) data->EnableFlag(DATAFLAG_MIRROR);
        else data->DisableFlag(DATAFLAG_MIRROR);
    }
    Object_Z* o = node->GetObject();
    if (o && o->GetGeometryType() == OBJECT_LOD)
        if (LodData_Z* ld = dynamic_cast<LodData_Z*>(data)) ld->SetLightingData(node, hit.m_pNode, dt);
}
