/*
 * Keeps per-instance surface data beyond the points: per-patch caches holding collision slots, and
 * light maps of four UVs plus a bitmap link each. Load reads both, EndLoad resolves the bitmap
 * links and MarkHandles keeps them alive. For deformed data, Clone gives the copy its own patch
 * caches and strips the surface's precomputed collision. SetCacheEntry then rebuilds bounding
 * spheres from the cached points. Collision slots are freed by FreeColSlots or dropped by
 * ForgetColSlot.
 */
#include "Geometry/SurfaceDatas_Z.h"
#include "Collision/ColSurfaceDatasCache_Z.h"
#include "Collision/CollisionHooks_Z.h"
#include "Collision/PointsCache_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/SceneLoad_Z.h"
#include "Core/Sys_Z.h"

namespace {
const char* const WHO = "SurfaceDatas";
}

SurfaceDatas_Z::SurfaceDatas_Z()
{
    // Sets a global hook that lets the collision cache tell a data object its slot was taken;
    // owners of other classes fall through the dynamic_cast. Each construction writes the same
    // lambda again.
    CollisionHooks_Z::ForgetSurfaceDatasSlot = [](BaseObject_Z* owner, u16 patch, u16 slot) {
        if (SurfaceDatas_Z* d = dynamic_cast<SurfaceDatas_Z*>(owner)) d->ForgetColSlot(patch, slot);
    };
}

SurfaceDatas_Z::~SurfaceDatas_Z()
{
    FreeColSlots();
    m_PatchCaches.Flush();
    m_LightMaps.Flush();
}

void SurfaceDatas_Z::Load(void** ppData)
{
    PointsDatas_Z::Load(ppData);
    // Slots held by the old patch caches go back to the cache before LoadPatchCaches replaces
    // them.
    FreeColSlots();
    m_LightMaps.Flush();
    if (SceneLoadFailed_Z() || !Surface_Z::LoadPatchCaches(ppData, m_PatchCaches)) return;
    u32 n = 0;
    Sys_Z::Read(ppData, n);
    if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, n, LMInfo::DISK_SIZE, WHO, "light map")) return;
    m_LightMaps.SetSize((int)n);
    for (LMInfo& l : m_LightMaps) {
        for (Vec2f& uv : l.m_UVs) Sys_Z::Read(ppData, uv);
        ClassManager_Z::LoadLink(l.m_LightMap, ppData);
    }
    // A failure partway leaves some entries read, so the table is emptied and EndLoad and drawing
    // see no partial light maps.
    if (SceneLoadFailed_Z()) m_LightMaps.Flush();
}

void SurfaceDatas_Z::EndLoad()
{
    for (LMInfo& l : m_LightMaps) ResolveLink_Z<Bitmap_Z>(l.m_LightMap, WHO, m_Name, "light map");
}

int SurfaceDatas_Z::MarkHandles()
{
    if (!PointsDatas_Z::MarkHandles()) return 0;
    for (LMInfo& l : m_LightMaps)
        if (BaseObject_Z* b = l.m_LightMap.GetPtr()) b->MarkHandles();
    return 1;
}

void SurfaceDatas_Z::Clone(ObjectDatas_ZHdl& clone, Object_ZHdl& object)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return;
    clone = cm->NewObject(Name_Z("SurfaceDatas"), m_Name);
    SurfaceDatas_Z* c = dynamic_cast<SurfaceDatas_Z*>(clone.GetPtr());
    if (!c) return;
    ObjectDatas_Z::Clone(clone, object);
    c->m_Flags = m_Flags;
    c->m_LightMaps = m_LightMaps;
    if (!(m_Flags & SURFDATA_DEFORMED)) return;
    Surface_Z* s = dynamic_cast<Surface_Z*>(object.GetPtr());
    if (!s) return;
    // Only deformed data gets one patch cache per surface patch, each starting without a collision
    // slot.
    c->m_PatchCaches.SetSize(s->GetPatches().GetSize());
    for (PatchCache& pc : c->m_PatchCaches) pc.m_ColSlot = Surface_Z::NO_SLOT;
    // A deformed surface cannot use precomputed collision data.
    s->FreeColSlots();
    s->GetEdgeCols().Flush();
    s->GetClingEdgeCols().Flush();
    s->GetTree().Flush();
}

char SurfaceDatas_Z::IsCacheValid() { return m_CacheSlot != NO_CACHE_SLOT; }

void SurfaceDatas_Z::SetCacheEntry(unsigned short slot, Object_ZHdl& object)
{
    PointsDatas_Z::SetCacheEntry(slot, object);
    if (!(m_Flags & SURFDATA_DEFORMED)) return;
    PointsCache_Z* cache = gData.m_pPointsCache;
    Surface_Z* s = dynamic_cast<Surface_Z*>(object.GetPtr());
    if (!cache || !s) return;
    cache->MoveToFront(slot);
    if (const Vec3f* points = cache->GetPoints(slot)) s->UpdateCacheBSphere(m_PatchCaches, points);
}

void SurfaceDatas_Z::InvalidCache()
{
    PointsDatas_Z::InvalidCache();
    FreeColSlots();
}

void SurfaceDatas_Z::FreeColSlots()
{
    ColSurfaceDatasCache_Z* cache = gData.m_pColSurfaceDatasCache;
    for (PatchCache& pc : m_PatchCaches) {
        // Slots are freed only when the cache exists, but every entry is reset to NO_SLOT either
        // way.
        if (pc.m_ColSlot != Surface_Z::NO_SLOT && cache) cache->FreeEntry(pc.m_ColSlot);
        pc.m_ColSlot = Surface_Z::NO_SLOT;
    }
}

void SurfaceDatas_Z::ForgetColSlot(u16 patch, u16 slot)
{
    // The slot must still match, so a newer slot the patch took since then is kept.
    if (patch < m_PatchCaches.GetSize() && m_PatchCaches[patch].m_ColSlot == slot)
        m_PatchCaches[patch].m_ColSlot = Surface_Z::NO_SLOT;
}
