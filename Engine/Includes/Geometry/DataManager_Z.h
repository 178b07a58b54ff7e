// DataManager_Z<T>: a named pool of T records handed to owners in blocks. Every record is in
// exactly one chain (the pool's free chain, or an entry's live or spare chain), chained by
// the records' u16 links (0xFFFF none). An owner holds an entry index (Hdl); it reaches its
// records through UpdateObjectEntry, which hands them out on first use and stamps the entry
// with the pool's clock. When the free chain runs short, the blocks of entries unused for
// longer than the minimum age are taken back (their owners ask again at their next use);
// then the record array grows by the request + 16, up to 32,000 records.
// T needs u16 m_Prev and m_Next. Arrays in the main heap; the pool never shrinks.
// Main thread only.
#pragma once
#include "Types.h"
#include "Core/DynArray_Z.h"
#include "Core/MemoryManager_Z.h"
#include <cstdio>

constexpr u16 DATAMANAGER_NO_LINK = 0xFFFF;

template <class T>
class DataManager_Z : public HeapObject_Z {
public:
    typedef s32     Hdl;                            // an entry index, -1 none
    static constexpr s32 MAX_RECORDS = 32000;

    enum : u32 { ENTRY_HOLDS = 0, ENTRY_FREE = 1, ENTRY_WAITING = 2 };

    struct Chain {
        s16         m_Head = -1;
        s16         m_Tail = -1;
        s16         m_Count = 0;
    };
    struct Entry {
        T*          m_pRecords = nullptr;           // refreshed at every use: the array moves
        u32         m_State = ENTRY_FREE;
        Chain       m_Live;
        Chain       m_Spare;
        f32         m_fLastUse = 0.0f;
    };

    DataManager_Z(const char* name, s32 nbRecords = 2, f32 minAge = 2.0f) : m_fMinAge(minAge)
    {
        snprintf(m_szName, sizeof(m_szName), "%s", name ? name : "");
        if (nbRecords > 0) Grow(nbRecords);
    }
    virtual         ~DataManager_Z()                { m_Entries.Flush(); m_Records.Flush(); }
    virtual void    Update(f32 dt)                  { m_fTime += dt; }   // once a frame
    const char*     GetName() const                 { return m_szName; }

    // The owner's entry with its records (handed out now when it was waiting, fresh = 1);
    // null for -1, an index out of range, a free entry or when the pool cannot give.
    Entry*          UpdateObjectEntry(Hdl h, char* fresh = nullptr)
    {
        if (fresh) *fresh = 0;
        if (h < 0 || h >= m_Entries.GetSize()) return nullptr;
        Entry& e = m_Entries[h];
        if (e.m_State == ENTRY_FREE) return nullptr;
        if (e.m_State == ENTRY_WAITING) {
            if (!AllocMem(&e, s16(e.m_Live.m_Count + e.m_Spare.m_Count))) return nullptr;
            if (fresh) *fresh = 1;
        }
        e.m_fLastUse = m_fTime;
        e.m_pRecords = m_Records.GetArrayPtr();
        return &m_Entries[h];
    }
    // The same without handing anything out: only an entry that holds its records.
    Entry*          TouchObjectEntry(Hdl h)
    {
        if (h < 0 || h >= m_Entries.GetSize() || m_Entries[h].m_State != ENTRY_HOLDS) return nullptr;
        Entry& e = m_Entries[h];
        e.m_fLastUse = m_fTime;
        e.m_pRecords = m_Records.GetArrayPtr();
        return &e;
    }

    // Gives entry e n records as its spare chain; 1 on success.
    s32             AllocMem(Entry* e, s16 n)
    {
        if (!e || e->m_State != ENTRY_WAITING || n <= 0) return 0;
        if (m_Free.m_Count < n) {
            s32 total = 0;
            while (total < n) {
                const s32 lru = GetLRUObjectEntry(m_fMinAge);
                if (lru < 0) break;
                Entry& old = m_Entries[lru];
                total += old.m_Live.m_Count + old.m_Spare.m_Count;
                GiveBack(old);
                old.m_State = ENTRY_WAITING;
            }
        }
        if (m_Free.m_Count < n) {
            const s32 grown = m_Records.GetSize() + n + 16;
            if (grown > m_nMaxRecords) return 0;
            Grow(n + 16);
        }
        T* r = m_Records.GetArrayPtr();
        e->m_State = ENTRY_HOLDS;
        e->m_Live = Chain();
        e->m_Spare.m_Head = m_Free.m_Head;
        u16 at = u16(m_Free.m_Head), last = at;
        for (s32 i = 0; i < n; ++i) {
            last = at;
            at = r[at].m_Next;
        }
        r[last].m_Next = DATAMANAGER_NO_LINK;
        e->m_Spare.m_Tail = s16(last);
        e->m_Spare.m_Count = n;
        m_Free.m_Count = s16(m_Free.m_Count - n);
        if (m_Free.m_Count == 0) m_Free.m_Head = m_Free.m_Tail = -1;
        else {
            m_Free.m_Head = s16(at);
            r[at].m_Prev = DATAMANAGER_NO_LINK;
        }
        e->m_pRecords = r;
        return 1;
    }

    // The entry holding records whose age is the greatest and above minAge (ties: the lower
    // index); -1 when none.
    s32             GetLRUObjectEntry(f32 minAge) const
    {
        s32 best = -1;
        f32 bestAge = 0.0f;
        for (s32 i = 0; i < m_Entries.GetSize(); ++i) {
            const Entry& e = m_Entries[i];
            if (e.m_State != ENTRY_HOLDS) continue;
            const f32 age = m_fTime - e.m_fLastUse;
            if (age > minAge && (best < 0 || age > bestAge)) {
                best = i;
                bestAge = age;
            }
        }
        return best;
    }

    // A new owner's entry, waiting for n records (the first free one, or a new one); -1 for n 0.
    Hdl             NewEntry(s16 n)
    {
        if (n <= 0) return -1;
        s32 i = 0;
        while (i < m_Entries.GetSize() && m_Entries[i].m_State != ENTRY_FREE) ++i;
        if (i == m_Entries.GetSize()) {
            if (m_Entries.GetSize() == m_Entries.GetReservedSize()) m_Entries.SetReserve(m_Entries.GetSize() + 16);
            m_Entries.Add();
        }
        Entry& e = m_Entries[i];
        e.m_State = ENTRY_WAITING;
        e.m_pRecords = nullptr;
        e.m_Live = Chain();
        e.m_Spare = Chain();
        e.m_Spare.m_Count = n;
        return i;
    }
    // The owner lets its entry go: its records return to the free chain.
    void            FreeEntry(Hdl h)
    {
        if (h < 0 || h >= m_Entries.GetSize()) return;
        Entry& e = m_Entries[h];
        if (e.m_State == ENTRY_FREE) return;
        GiveBack(e);
        e.m_State = ENTRY_FREE;
    }

    s32             GetNbEntries() const            { return m_Entries.GetSize(); }
    Entry&          GetEntry(s32 i)                 { return m_Entries[i]; }
    s32             GetNbRecords() const            { return m_Records.GetSize(); }
    T*              GetRecords() const              { return m_Records.GetArrayPtr(); }
    s16             GetFreeCount() const            { return m_Free.m_Count; }
    f32             GetTime() const                 { return m_fTime; }
    void            SetMaxRecords(s32 n)            { m_nMaxRecords = n < MAX_RECORDS ? n : MAX_RECORDS; }

    char            m_szName[32];
    f32             m_fTime = 0.0f;                 // the pool's clock
    f32             m_fMinAge = 2.0f;               // seconds unused before a block is taken back

protected:
    // Appends the entry's live then spare chain to the free chain (only in a state that holds
    // records); the entry keeps no record.
    void            GiveBack(Entry& e)
    {
        if (e.m_State == ENTRY_HOLDS) {
            Append(e.m_Live);
            Append(e.m_Spare);
        }
        e.m_Live = Chain();
        e.m_Spare = Chain();
        e.m_pRecords = nullptr;
    }
    void            Append(const Chain& c)
    {
        if (c.m_Count <= 0 || c.m_Head < 0) return;
        T* r = m_Records.GetArrayPtr();
        if (m_Free.m_Count == 0) {
            m_Free.m_Head = c.m_Head;
            r[u16(c.m_Head)].m_Prev = DATAMANAGER_NO_LINK;
        } else {
            r[u16(m_Free.m_Tail)].m_Next = u16(c.m_Head);
            r[u16(c.m_Head)].m_Prev = u16(m_Free.m_Tail);
        }
        m_Free.m_Tail = c.m_Tail;
        r[u16(c.m_Tail)].m_Next = DATAMANAGER_NO_LINK;
        m_Free.m_Count = s16(m_Free.m_Count + c.m_Count);
    }
    // n new records chained in index order at the tail of the free chain.
    void            Grow(s32 n)
    {
        const s32 first = m_Records.GetSize();
        m_Records.SetSize(first + n);
        T* r = m_Records.GetArrayPtr();
        for (s32 i = 0; i < n; ++i) {
            r[first + i].m_Prev = i ? u16(first + i - 1) : DATAMANAGER_NO_LINK;
            r[first + i].m_Next = i + 1 < n ? u16(first + i + 1) : DATAMANAGER_NO_LINK;
        }
        Chain c;
        c.m_Head = s16(first);
        c.m_Tail = s16(first + n - 1);
        c.m_Count = s16(n);
        Append(c);
    }

    Chain           m_Free;
    DynArray_Z<Entry, 16> m_Entries;
    DynArray_Z<T, 16> m_Records;
    s32             m_nMaxRecords = MAX_RECORDS;
};
