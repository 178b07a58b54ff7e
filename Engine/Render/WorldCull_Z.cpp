// World_Z: occluders and cull masks
// A world's occluders and cull masks: the occluder holding a position, the masks in view of
// a draw and the test that hides a camera-space sphere behind one of them.
#include "Render/World_Z.h"
#include "Render/DrawInfo_Z.h"
#include "Render/Viewport_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/CullMask_Z.h"
#include "Render/Occluder_Z.h"

Occluder_Z* World_Z::GetOccluder(Vec3f& position, long& zone)
{
    for (s32 i = m_NbOccluders - 1; i >= 0; --i)
        if (Occluder_Z* o = m_Occluders[i])
            if (o->GetZone(position, zone)) return o;
    return nullptr;
}

void World_Z::UpdateCullMasks(DrawInfo_Z& info)
{
    const s32 count = m_CullMasks.GetSize();
    if (count == 0) return;
    Frustrum_Z* frustrum = info.m_pViewport ? info.m_pViewport->GetFrustrum() : nullptr;
    for (s32 i = 0; i < count; ++i) {
        CullMask_Z* mask = m_CullMasks[i];
        if (!mask) continue;
        mask->SetInView(0);
        if (gData.m_pConsole) gData.m_pConsole->MessageStatus(17, "No CullMask");
        unsigned long flags;
        if (frustrum && Viewport_Z::SphereVsFrustrum(*frustrum, info.m_WorldToCamera, mask->GetBSphere(), flags)) {
            mask->SetInView(1);
            mask->CalcFrustrum(info);
        }
    }
}

char World_Z::SphereVsCullMasks(DrawInfo_Z& info, Sphere_Z& sphere, unsigned long& flags)
{
    for (s32 i = 0; i < m_CullMasks.GetSize(); ++i) {
        CullMask_Z* mask = m_CullMasks[i];
        if (!mask || !mask->IsInView()) continue;
        if (mask->IsObjectInFrustrum(info, sphere, flags)) return 1;
    }
    return 0;
}
