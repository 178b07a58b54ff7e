// Cull masks: the outline taken from the first zone's border, the per-draw pyramid and the
// hiding test of a camera-space sphere.
#include "Render/CullMask_Z.h"
#include "Render/DrawInfo_Z.h"
#include "Render/Frustrum_Z.h"
#include "Core/SceneLoad_Z.h"
#include "Core/Console_Z.h"
#include <cfloat>

CullMask_Z::CullMask_Z() { m_Type = OBJECT_CULLMASK; }

CullMask_Z::~CullMask_Z()
{
    m_Planes.Flush();
    m_Outline.Flush();
}

void CullMask_Z::Load(void** ppData)
{
    m_Outline.Flush();
    m_Planes.Flush();
    m_bInView = 0;
    SplineZone_Z::Load(ppData);
    if (SceneLoadFailed_Z()) return;
    BuildOutline();
    if (HasOutline()) m_Planes.SetSize(NB_PLANES);
    else ConsoleReport("CullMask : %08X has no four-point outline; it hides nothing", m_Name.m_ID);
}

// NOTE: the loaded mask carries no outline of its own; the first zone's border, when it is
// four segments closing on itself, gives the four corners in walk order.
void CullMask_Z::BuildOutline()
{
    m_Outline.Flush();
    if (GetNbZones() == 0) return;
    const SplineZone& zone = GetZoneRecord(0);
    if (zone.m_Border.GetSize() != NB_OUTLINE) return;
    long corners[NB_OUTLINE + 1];
    const Spline* s0 = GetSpline(zone.m_Border[0]);
    corners[0] = zone.IsForward(0) ? s0->m_Start : s0->m_End;
    for (int k = 0; k < NB_OUTLINE; ++k) {
        const Spline* s = GetSpline(zone.m_Border[k]);
        corners[k + 1] = zone.IsForward(k) ? s->m_End : s->m_Start;
    }
    if (corners[NB_OUTLINE] != corners[0] && *GetPoint(corners[NB_OUTLINE]) != *GetPoint(corners[0])) return;
    for (int k = 0; k < NB_OUTLINE; ++k) m_Outline.Add(corners[k]);
}

void CullMask_Z::CalcFrustrum(DrawInfo_Z& info)
{
    if (!HasOutline() || m_Planes.GetSize() != NB_PLANES) return;
    m_Depth = FLT_MAX;
    Vec3f p[NB_OUTLINE];
    for (int i = 0; i < NB_OUTLINE; ++i) {
        p[i] = info.m_WorldToCamera * *GetPoint(m_Outline[i]);
        m_Depth = Min(m_Depth, p[i].z);
    }
    const Vec3f O(0.0f, 0.0f, 0.0f);
    m_Planes[0] = Plane(p[0], p[1], p[2], 1);
    if (m_Planes[0].d > 0.0f) {
        for (int i = 0; i < NB_OUTLINE; ++i) m_Planes[1 + i] = Plane(O, p[i], p[(i + 1) % NB_OUTLINE], 1);
    } else {
        m_Planes[0] = Plane(p[2], p[1], p[0], 1);
        for (int i = 0; i < NB_OUTLINE; ++i) m_Planes[1 + i] = Plane(O, p[(i + 1) % NB_OUTLINE], p[i], 1);
    }
}

char CullMask_Z::IsObjectInFrustrum(DrawInfo_Z&, Sphere_Z& sphere, unsigned long& flags)
{
    if (!HasOutline() || m_Planes.GetSize() != NB_PLANES) return 0;
    const Vec3f& c = sphere.m_Center;
    const f32 r = sphere.m_Radius;
    if (m_Depth > c.z - r) return 0;
    for (const Plane& pl : m_Planes)
        if (pl.a * c.x + pl.b * c.y + pl.c * c.z + pl.d > -r) return 0;
    flags |= CLIP_CULL_MASK;
    return 1;
}
