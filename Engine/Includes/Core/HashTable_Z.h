// HashTable_Z: an open-addressing hash table with double hashing over pointers to keyed
// elements (BaseHashElem_Z). Its slot array (a power of two, from the main heap) always
// exists; the load stays at or below 60 %: the insertion that passes it doubles the table.
// The table stores the pointers it is given (or clones of them) and deletes stored elements
// only through KillMe, when flushed with kill or destroyed. Beside each slot pointer the
// table keeps a 32-bit tag folded from the element's two hash values, so a probe only calls
// the element's operator== when the tags agree. Main thread only.
#pragma once
#include "Core/MemoryManager_Z.h"

// A keyed element. value is for the table's user (-888: no value); the table never reads it.
class BaseHashElem_Z : public HeapObject_Z {
public:
                        BaseHashElem_Z() = default;
    virtual void        KillMe() { delete this; }
    virtual u32         HashBase() const = 0;        // start slot (masked by the table)
    virtual u32         HashIncrement() const = 0;   // probe step (made odd by the table)
    virtual bool        operator==(const BaseHashElem_Z& e) const = 0;   // same key
    virtual bool        operator!=(const BaseHashElem_Z& e) const { return !(*this == e); }
    virtual BaseHashElem_Z* Clone() const = 0;       // same class, key and value
    virtual             ~BaseHashElem_Z() = default;

    s32                 m_nValue = -888;
};

// Key: a signed 32-bit integer (fields folded with an arithmetic shift).
class S32Hash_Z final : public BaseHashElem_Z {
public:
    explicit            S32Hash_Z(s32 key) : m_nKey(key) {}
    // The key's bits 0-9, 10-19 and 20-31 folded with one addition or two exclusive-ors.
    u32                 HashBase() const override
    {
        return (u32)(m_nKey >> 20) + (u32)(m_nKey & 0x3FF) + (u32)((m_nKey >> 10) & 0x3FF);
    }
    u32                 HashIncrement() const override
    {
        return (u32)(m_nKey >> 20) ^ (u32)(m_nKey & 0x3FF) ^ (u32)((m_nKey >> 10) & 0x3FF);
    }
    bool                operator==(const BaseHashElem_Z& e) const override
    {
        return m_nKey == static_cast<const S32Hash_Z&>(e).m_nKey;
    }
    BaseHashElem_Z*     Clone() const override;
    s32                 GetKey() const { return m_nKey; }

    s32                 m_nKey;
};

// Key: a 32-bit name id (fields folded with a logical shift).
// NOTE: keyed by the id itself, so this header does not depend on the name class; pass a
// name's id (the same 32 bits).
class Name_ZHash_Z final : public BaseHashElem_Z {
public:
    explicit            Name_ZHash_Z(u32 nameId) : m_nKey(nameId) {}
    // New key for an element that is not in a table; the value goes back to -888.
    void                ChangeName(u32 nameId) { m_nKey = nameId; m_nValue = -888; }
    u32                 HashBase() const override
    {
        return (m_nKey >> 20) + (m_nKey & 0x3FF) + ((m_nKey >> 10) & 0x3FF);
    }
    u32                 HashIncrement() const override
    {
        return (m_nKey >> 20) ^ (m_nKey & 0x3FF) ^ ((m_nKey >> 10) & 0x3FF);
    }
    bool                operator==(const BaseHashElem_Z& e) const override
    {
        return m_nKey == static_cast<const Name_ZHash_Z&>(e).m_nKey;
    }
    BaseHashElem_Z*     Clone() const override;
    u32                 GetKey() const { return m_nKey; }

    u32                 m_nKey;
};

class HashTable_Z {
public:
                HashTable_Z();                 // 256 slots
    explicit    HashTable_Z(s32 expected);     // 2 x the smallest power of two >= expected
                ~HashTable_Z();                // KillMe on every stored element
                HashTable_Z(const HashTable_Z&) = delete;
    HashTable_Z& operator=(const HashTable_Z&) = delete;

    s32         GetSize() const { return m_nSize; }   // slots
    s32         GetNb() const   { return m_nNb; }     // stored elements
    BaseHashElem_Z* GetSlot(s32 i) const { return m_pTable[i]; }   // null: empty slot

    // Stores e (or e->Clone() when clone) and returns 1 with found = the stored pointer;
    // returns 0 with found = the stored element of the same key (e is then neither stored
    // nor deleted).
    int         Insert(BaseHashElem_Z* e, BaseHashElem_Z*& found, char clone);
    // 1 and found = the stored element equal to probe; 0 and found unchanged. Inline, so
    // that a probe of a known class is hashed and compared without virtual calls.
    int         Search(const BaseHashElem_Z* probe, BaseHashElem_Z*& found) const
    {
        const u32 mask = (u32)m_nSize - 1;
        const u32 base = probe->HashBase(), inc = probe->HashIncrement(), tag = Tag(base, inc);
        u32 i = base & mask;
        const u32 step = inc | 1u;
        while (BaseHashElem_Z* s = m_pTable[i]) {
            if (m_pTags[i] == tag && *probe == *s) { found = s; return 1; }
            i = (i + step) & mask;
        }
        return 0;
    }
    void        Flush(char kill);              // empties the slots; KillMe only with kill
    void        InitScan() { m_nScan = m_nNb ? 0 : -1; }
    // Next stored element in slot order; null (and no scan) at the end. An insertion that
    // resizes the table invalidates a scan.
    BaseHashElem_Z* NextScan();
    void        ResizeTable(s32 n);            // n slots (a power of two); elements re-inserted

private:
    static u32  Tag(u32 base, u32 inc) { return base ^ (inc * 0x9E3779B9u); }

    s32         m_nScan = -1;
    s32         m_nSize = 0;
    s32         m_nNb = 0;
    BaseHashElem_Z** m_pTable = nullptr;   // size pointers, then size tags, in one block
    u32*        m_pTags = nullptr;
};
