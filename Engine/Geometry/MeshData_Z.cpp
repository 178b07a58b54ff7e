/*
 * Holds per-instance mesh data: per-slot opacities and a projected ground shadow. SetShadowData
 * records where a downward hit met the ground, sizes the shadow by height and marks the node as a
 * shadow caster. GetBSphere and IsBSphere then cull that shadow as a sphere at the ground point,
 * which they refresh on each call.
 */
#include "Geometry/MeshData_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Material_Z.h"
#include "Collision/ColLineResult_Z.h"
#include "Render/DrawInfo_Z.h"
#include "Render/Node_Z.h"
#include "Render/Viewport_Z.h"

MeshData_Z::MeshData_Z() = default;

MeshData_Z::~MeshData_Z() { m_Opacities.Flush(); }

void MeshData_Z::Load(void** ppData) { PointsDatas_Z::Load(ppData); }

void MeshData_Z::Clone(ObjectDatas_ZHdl& clone, Object_ZHdl&)
{
    clone = ObjectDatas_ZHdl();
    if (ClassManager_Z* cm = gData.m_pClassManager) clone = cm->NewObject(Name_Z("MeshData"), m_Name);
    if (ObjectDatas_Z* c = clone) {
        // All flags are cleared before this object's flags are enabled, so the clone carries
        // exactly the same flags.
        c->DisableFlag(0xFFFFFFFFu);
        c->EnableFlag(m_Flags);
    }
}

void MeshData_Z::SetOpacityData(const MaterialHdlArray_Z& materials, const DynArray_Z<long, 16, 1, 0>& slots)
{
    const s32 old = m_Opacities.GetSize();
    // The array follows the slot count. Entries added by growth start at opacity 1, and a slot
    // that names no material keeps its current value.
    m_Opacities.SetSize(slots.GetSize(), 1);
    for (s32 i = old; i < m_Opacities.GetSize(); ++i) m_Opacities[i] = 1.0f;
    for (s32 i = 0; i < slots.GetSize(); ++i) {
        const long s = slots[i];
        if (s < 0 || s >= materials.GetSize()) continue;
        if (Material_Z* m = materials[(int)s]) m_Opacities[i] = m->GetOpacity();
    }
}

void MeshData_Z::SetShadowData(Node_Z* node, const Vec3f& from, const ColLineResult_Z& hit, float radius)
{
    if (!node) return;
    f32 h = from.y - hit.m_Point.y;
    // The height is clamped to [0, SHADOW_FADE_HEIGHT], so fade runs from 1 on the ground down to
    // 0 at the fade height.
    h = h < 0.0f ? 0.0f : (h > SHADOW_FADE_HEIGHT ? SHADOW_FADE_HEIGHT : h);
    const f32 fade = 1.0f - h / SHADOW_FADE_HEIGHT;
    Mat4x4* inverse = node->GetInverseWorldMatrix();
    m_GroundPoint = inverse ? *inverse * hit.m_Point : hit.m_Point;
    m_GroundNormal = hit.m_Normal;
    // The radius is scaled by the inverse's first column to convert world units into the node's
    // local units.
    const f32 unit = inverse ? Vec3f(inverse->m[0][0], inverse->m[1][0], inverse->m[2][0]).GetNorm() : 1.0f;
    m_BSphere = Sphere_Z(m_GroundPoint, radius * unit);
    f32 size = radius * fade;
    // The size is kept within [radius/2, radius]: with radius 2 and fade 0.3, 0.6 is raised to 1.
    size = size < 0.5f * radius ? 0.5f * radius : (size > radius ? radius : size);
    m_ShadowRadius = size;
    node->EnableFlag(NODE_CAST_SHADOW, 0);
}

Sphere_Z& MeshData_Z::GetBSphere()
{
    m_BSphere.m_Center = m_GroundPoint;
    return m_BSphere;
}

char MeshData_Z::IsBSphere(Node_Z* node, Frustrum_Z* frustrum, DrawInfo_Z* info)
{
    if (!node || !(node->GetFlags() & NODE_CAST_SHADOW) || !frustrum || !info) return 0;
    unsigned long flags = 0;
    const char in = Viewport_Z::SphereVsFrustrum(*frustrum, info->m_LocalToCamera, GetBSphere(), flags, info->m_CameraSphere);
    info->m_nClipFlags = (u32)flags;
    return in;
}
