// IdTable_Z: a map from 32-bit ids to non-negative values where the first entry of an id
// stays (a later insertion of the same id is refused). Open addressing with linear probing
// from a well-mixed start slot, at most half full: a lookup touches one or two slots
// whatever the ids look like, so the big-file loader resolves each link in one lookup and
// the class registry finds a class row without scanning. Sized once for the entries it is
// told to expect (Reserve); it doubles only when more arrive. Slots come from the main
// heap. Main thread only.
#pragma once
#include "Core/MemoryManager_Z.h"

class IdTable_Z : public HeapObject_Z {
public:
    explicit    IdTable_Z(s32 expected = 0);
                ~IdTable_Z();
                IdTable_Z(const IdTable_Z&) = delete;
    IdTable_Z&  operator=(const IdTable_Z&) = delete;

    // Room for expected entries without growing again; false (table unchanged) without memory.
    bool        Reserve(s32 expected);
    // 1: stored; 0: the id is present already (its first value stays); -1: no memory.
    int         Insert(u32 id, s32 value);
    bool        Search(u32 id, s32& value) const
    {
        if (!m_pSlots) return false;
        for (u32 i = Mix(id) & m_nMask;; i = (i + 1) & m_nMask) {
            const Slot& s = m_pSlots[i];
            if (s.value < 0) return false;
            if (s.id == id) {
                value = s.value;
                return true;
            }
        }
    }
    // Starts fetching id's first slot (a pass entering many ids asks a few ahead).
    void        Prefetch(u32 id) const
    {
        if (m_pSlots) __builtin_prefetch(m_pSlots + (Mix(id) & m_nMask), 1);
    }
    void        Flush();                        // no entry left; the slots are kept
    s32         GetNb() const   { return m_nNb; }
    s32         GetSize() const { return m_pSlots ? (s32)m_nMask + 1 : 0; }

private:
    struct Slot { u32 id; s32 value; };         // value < 0: empty
    // Every key bit reaches every slot bit (a 32-bit finaliser).
    static u32  Mix(u32 k)
    {
        k ^= k >> 16;
        k *= 0x85EBCA6Bu;
        k ^= k >> 13;
        k *= 0xC2B2AE35u;
        k ^= k >> 16;
        return k;
    }
    bool        Rebuild(u32 slots);

    Slot*       m_pSlots = nullptr;
    u32         m_nMask = 0;
    s32         m_nNb = 0;
};
