#include "Geometry/SurfaceCache_Z.h"
#include "Render/DrawInfo_Z.h"
#include "Render/HFog_Z.h"

SurfaceCache_Z::SurfaceCache_Z() {}
SurfaceCache_Z::~SurfaceCache_Z() {}

void ApplyFogOnPatch(const DrawInfo_Z& info, Patch_Z* patch)
{
    if (!patch) return;
    const long t = info.m_nLevelOfDetail;
    // NOTE: a level outside the slot's 11 x 11 buffers is refused rather than overrun.
    if (t < 0 || t > 10) return;
    ApplyFogOnGrid(info, patch->m_pPositions, patch->m_pColors, (unsigned long)((t + 1) * (t + 1)));
}
