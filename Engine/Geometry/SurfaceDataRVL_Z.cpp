/*
 * Adds platform draw-cache links on top of the base surface data. Load reads a table of 32-bit
 * words and then only a link count, which sizes the links. InvalidCache and ForgetDrawSlot set
 * links back to NO_SLOT so that their grids are filled again.
 */
#include "Geometry/SurfaceDataRVL_Z.h"
#include "Core/SceneLoad_Z.h"
#include "Core/Sys_Z.h"

SurfaceDataRVL_Z::SurfaceDataRVL_Z() = default;

SurfaceDataRVL_Z::~SurfaceDataRVL_Z()
{
    m_DrawLinks.Flush();
    m_Words.Flush();
}

void SurfaceDataRVL_Z::Load(void** ppData)
{
    SurfaceDatas_Z::Load(ppData);
    m_Words.Flush();
    m_DrawLinks.Flush();
    if (SceneLoadFailed_Z()) return;
    u32 n = 0;
    Sys_Z::Read(ppData, n);
    if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, n, 4, "SurfaceDatas", "word")) return;
    m_Words.SetSize((int)n);
    for (u32& w : m_Words) Sys_Z::Read(ppData, w);
    Sys_Z::Read(ppData, n);
    if (SceneLoadFailed_Z()) return;
    // ForgetDrawSlot takes the patch as a u16, so links past 65,535 could never be reached.
    if (n > 0xFFFFu) {
        SceneLoadFail_Z(ppData, "SurfaceDatas", "more than 65,535 draw cache links");
        return;
    }
    m_DrawLinks.SetSize((int)n);
}

void SurfaceDataRVL_Z::InvalidCache()
{
    SurfaceDatas_Z::InvalidCache();
    for (PatchRVLCache& l : m_DrawLinks) l.m_Slot = Surface_Z::NO_SLOT;
}

void SurfaceDataRVL_Z::ForgetDrawSlot(u16 patch, u16 slot)
{
    if (patch < m_DrawLinks.GetSize() && m_DrawLinks[patch].m_Slot == slot) m_DrawLinks[patch].m_Slot = Surface_Z::NO_SLOT;
}
