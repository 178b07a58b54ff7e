#include "Core/IdTable_Z.h"
#include <cstring>

namespace {
constexpr u32 MIN_SLOTS = 16;
constexpr s32 MAX_ENTRIES = 1 << 29;    // keeps the slot count a 32-bit number
}

IdTable_Z::IdTable_Z(s32 expected)
{
    Reserve(expected);
}

IdTable_Z::~IdTable_Z()
{
    if (m_pSlots) Free_Z(m_pSlots);
    m_pSlots = nullptr;
}

bool IdTable_Z::Reserve(s32 expected)
{
    if (expected > MAX_ENTRIES) expected = MAX_ENTRIES;
    if (expected < m_nNb) expected = m_nNb;
    u32 slots = MIN_SLOTS;
    while (slots < 2 * (u32)expected) slots <<= 1;   // at most half full
    if (m_pSlots && slots <= m_nMask + 1) return true;
    return Rebuild(slots);
}

bool IdTable_Z::Rebuild(u32 slots)
{
    Slot* fresh = (Slot*)AllocL_Z((unsigned long)slots * sizeof(Slot), "IdTable_Z");
    if (!fresh) return false;
    memset(fresh, 0xFF, (size_t)slots * sizeof(Slot));
    Slot* old = m_pSlots;
    const u32 oldSlots = old ? m_nMask + 1 : 0;
    m_pSlots = fresh;
    m_nMask = slots - 1;
    // Ids are unique in the table, so each old entry goes to the first empty slot of its probe.
    for (u32 k = 0; k < oldSlots; ++k) {
        if (old[k].value < 0) continue;
        u32 i = Mix(old[k].id) & m_nMask;
        while (m_pSlots[i].value >= 0) i = (i + 1) & m_nMask;
        m_pSlots[i] = old[k];
    }
    if (old) Free_Z(old);
    return true;
}

int IdTable_Z::Insert(u32 id, s32 value)
{
    if (value < 0) return -1;
    if (!m_pSlots && !Rebuild(MIN_SLOTS)) return -1;
    u32 i = Mix(id) & m_nMask;
    for (; m_pSlots[i].value >= 0; i = (i + 1) & m_nMask)
        if (m_pSlots[i].id == id) return 0;
    if (2 * (u64)(m_nNb + 1) > (u64)m_nMask + 1) {
        // More entries than reserved: double, then find the empty slot again.
        if (m_nNb >= MAX_ENTRIES || !Rebuild(2 * (m_nMask + 1))) {
            // Without memory, the last empty slots still serve (one always stays empty).
            if ((u64)(m_nNb + 2) > (u64)m_nMask + 1) return -1;
        } else {
            for (i = Mix(id) & m_nMask; m_pSlots[i].value >= 0;) i = (i + 1) & m_nMask;
        }
    }
    m_pSlots[i].id = id;
    m_pSlots[i].value = value;
    ++m_nNb;
    return 1;
}

void IdTable_Z::Flush()
{
    if (m_pSlots && m_nNb) memset(m_pSlots, 0xFF, (size_t)(m_nMask + 1) * sizeof(Slot));
    m_nNb = 0;
}
