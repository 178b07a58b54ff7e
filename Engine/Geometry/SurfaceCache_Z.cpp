/*
 * Holds a fixed number of vertex-buffer slots for tessellated patches in one 32-byte-aligned
 * block: positions, normals, colours and two UV sets per slot. Slot s is record s + 1 of a doubly
 * linked index list, with record 0 as the front sentinel and m_nNbSlots + 1 as the back one.
 * MoveToFront marks a slot as just used. GetFreeEntry takes the slot nearest the back and tells
 * its former owner to forget it.
 */
#include "Geometry/SurfaceCache_Z.h"
#include "Geometry/SurfaceDataRVL_Z.h"
#include "Geometry/SurfaceRVL_Z.h"
#include "Render/DrawInfo_Z.h"
#include "Render/HFog_Z.h"
#include "Core/Console_Z.h"

namespace {

// Each buffer rounded up to 32 bytes so every one starts aligned.
constexpr u32 Round32(u32 n) { return (n + 31u) & ~31u; }
constexpr u32 POS_BYTES = Round32(SurfaceCache_Z::GRID_VERTICES * 12);
constexpr u32 NRM_BYTES = POS_BYTES;
constexpr u32 CLR_BYTES = Round32(SurfaceCache_Z::GRID_VERTICES * 4);
constexpr u32 UV_BYTES = Round32(SurfaceCache_Z::GRID_VERTICES * 8);
// Each part is a multiple of 32 bytes, so every slot in the block starts aligned.
constexpr u32 SLOT_BYTES = POS_BYTES + NRM_BYTES + CLR_BYTES + 2 * UV_BYTES;

// The owner's draw cache link of that patch forgets the slot.
void ForgetSlot(BaseObject_Z* owner, u16 tag, u16 slot)
{
    if (SurfaceRVL_Z* s = dynamic_cast<SurfaceRVL_Z*>(owner)) s->ForgetDrawSlot(tag, slot);
    else if (SurfaceDataRVL_Z* d = dynamic_cast<SurfaceDataRVL_Z*>(owner)) d->ForgetDrawSlot(tag, slot);
}

} // namespace

SurfaceCache_Z::SurfaceCache_Z(s32 nbSlots)
{
    // The clamp keeps the back sentinel's index, m_nNbSlots + 1, within the u16 links.
    m_nNbSlots = nbSlots < 0 ? 0 : (nbSlots > 0xFFFD ? 0xFFFD : nbSlots);
    m_List.SetSize(m_nNbSlots + 2);
    const s32 tail = m_nNbSlots + 1;
    // Builds the chain 0 ↔ 1 ↔ … ↔ tail; the front sentinel's prev and the tail's next point to
    // themselves.
    for (s32 i = 0; i <= tail; ++i) {
        m_List[i].m_Prev = u16(i > 0 ? i - 1 : 0);
        m_List[i].m_Next = u16(i < tail ? i + 1 : tail);
    }
    if (!m_nNbSlots) return;
    m_pSlots = new Patch_Z[m_nNbSlots];
    m_pBlock = AllocAlignL_Z((unsigned long)SLOT_BYTES * (unsigned long)m_nNbSlots, 32, "SurfaceCache");
    if (!m_pBlock) {
        // Without buffers no slot is given (GetSlot answers slots whose buffers are null).
        ConsoleReport("SurfaceCache : no memory for %d grids", m_nNbSlots);
        return;
    }
    u8* at = (u8*)m_pBlock;
    for (s32 i = 0; i < m_nNbSlots; ++i) {
        Patch_Z& p = m_pSlots[i];
        p.m_pPositions = (Vec3f*)at;
        p.m_pNormals = (Vec3f*)(at + POS_BYTES);
        p.m_pColors = (u32*)(at + POS_BYTES + NRM_BYTES);
        p.m_pUVs = (Vec2f*)(at + POS_BYTES + NRM_BYTES + CLR_BYTES);
        p.m_pLightMapUVs = (Vec2f*)(at + POS_BYTES + NRM_BYTES + CLR_BYTES + UV_BYTES);
        at += SLOT_BYTES;
    }
}

SurfaceCache_Z::~SurfaceCache_Z()
{
    // The owners let go while the cache is whole.
    for (ListRecord& r : m_List) r.m_Owner = BaseObject_ZHdl();
    m_List.Flush();
    delete[] m_pSlots;
    if (m_pBlock) Free_Z(m_pBlock);
}

// Takes the record just before the back sentinel. It returns that record's slot times
// m_nSlotGroupSize, so record 3 gives 2 × group size. With no slots, the tail's prev is 0 and FREE
// comes back. The former owner is told the plain slot index, r − 1.
u16 SurfaceCache_Z::GetFreeEntry(const BaseObject_ZHdl& owner, unsigned short tag)
{
    const s32 tail = m_nNbSlots + 1;
    const u16 r = m_List[tail].m_Prev;
    if (r == 0) return FREE;        // no slot at all
    ListRecord& rec = m_List[r];
    if (rec.m_Tag != FREE)
        if (BaseObject_Z* former = rec.m_Owner.GetPtr()) ForgetSlot(former, rec.m_Tag, u16(r - 1));
    rec.m_Tag = tag;
    rec.m_Owner = owner;
    return u16((r - 1) * m_nSlotGroupSize);
}

// Takes an unscaled slot index, ignores indices out of range, unlinks record slot + 1 and relinks
// it right after the front sentinel.
void SurfaceCache_Z::MoveToFront(u16 slot)
{
    if (slot >= m_nNbSlots) return;
    const u16 e = u16(slot + 1);
    ListRecord& n = m_List[e];
    m_List[n.m_Prev].m_Next = n.m_Next;
    m_List[n.m_Next].m_Prev = n.m_Prev;
    n.m_Next = m_List[0].m_Next;
    n.m_Prev = 0;
    m_List[m_List[0].m_Next].m_Prev = e;
    m_List[0].m_Next = e;
}

void ApplyFogOnPatch(const DrawInfo_Z& info, Patch_Z* patch)
{
    if (!patch) return;
    const long t = info.m_nLevelOfDetail;
    // NOTE: a level outside the slot's 11 x 11 buffers is refused rather than overrun.
    if (t < 0 || t > 10) return;
    // Level t fogs a grid of (t + 1)² vertices; level 10 gives 121.
    ApplyFogOnGrid(info, patch->m_pPositions, patch->m_pColors, (unsigned long)((t + 1) * (t + 1)));
}
