/*
 * Keeps element pointers in an open-addressed table whose size is a power of two, with a u32 tag
 * array stored right after the pointers in the same block. Insert starts probing at the element's
 * base hash and moves by an odd step taken from its increment. It checks tags before calling the
 * element's own comparison, and grows the table once more than three fifths of the slots are in
 * use. ResizeTable reinserts the same pointers without cloning them. Flush empties the slots, and
 * NextScan walks the occupied slots using a cursor that ends at -1.
 */
#include "Core/HashTable_Z.h"
#include "Core/DynArray_Z.h"

// ---- Elements ---------------------------------------------------------------------------
BaseHashElem_Z* S32Hash_Z::Clone() const
{
    S32Hash_Z* c = new S32Hash_Z(m_nKey);
    if (!c) ContainerAllocFailed("HashTable_Z", sizeof(S32Hash_Z));
    // Only key and value are copied; Insert stores this copy when it is asked to clone.
    c->m_nValue = m_nValue;
    return c;
}

BaseHashElem_Z* Name_ZHash_Z::Clone() const
{
    Name_ZHash_Z* c = new Name_ZHash_Z(m_nKey);
    if (!c) ContainerAllocFailed("HashTable_Z", sizeof(Name_ZHash_Z));
    c->m_nValue = m_nValue;
    return c;
}

// ---- Table ------------------------------------------------------------------------------
HashTable_Z::HashTable_Z() { ResizeTable(256); }

HashTable_Z::HashTable_Z(s32 expected)
{
    // NOTE: held at 2^29 expected entries so that the slot count stays a 32-bit number.
    if (expected > (1 << 29)) expected = 1 << 29;
    // The smallest power of two at or above expected, then doubled: 100 expected gives p = 128 and
    // 256 slots, so the table starts under half full.
    s32 p = 1;
    while (p < expected) p <<= 1;
    ResizeTable(2 * p);
}

HashTable_Z::~HashTable_Z()
{
    // With kill set, every stored element gets KillMe before the slot block is freed.
    Flush(1);
    if (m_pTable) GetMemManager().Free(m_pTable);
    m_pTable = nullptr;
}

void HashTable_Z::Flush(char kill)
{
    // With no element counted, the slot scan is skipped.
    if (!m_nNb) return;
    for (s32 i = 0; i < m_nSize; ++i) {
        BaseHashElem_Z* e = m_pTable[i];
        m_pTable[i] = nullptr;
        if (e && kill) e->KillMe();
    }
    m_nNb = 0;
}

int HashTable_Z::Insert(BaseHashElem_Z* e, BaseHashElem_Z*& found, char clone)
{
    const u32 mask = (u32)m_nSize - 1;
    const u32 base = e->HashBase(), inc = e->HashIncrement(), tag = Tag(base, inc);
    u32 i = base & mask;
    const u32 step = inc | 1u;   // odd: the probe visits every slot
    while (BaseHashElem_Z* s = m_pTable[i]) {
        // A key already present is not replaced: found points at the stored element, 0 is
        // returned, and the given element is neither cloned nor stored.
        if (m_pTags[i] == tag && *s == *e) { found = s; return 0; }
        i = (i + step) & mask;
    }
    BaseHashElem_Z* stored = clone ? e->Clone() : e;
    m_pTable[i] = stored;
    m_pTags[i] = tag;
    ++m_nNb;
    found = stored;
    // Grows past 3/5 load: with 256 slots, the 154th element (5*154 = 770 > 768) resizes to 512.
    // The pointers are moved as they are, so found stays valid.
    if (5 * (s64)m_nNb > 3 * (s64)m_nSize) ResizeTable(2 * m_nSize);
    return 1;
}

BaseHashElem_Z* HashTable_Z::NextScan()
{
    // A negative cursor means the scan has ended, and null is returned until the cursor is set
    // again.
    if (m_nScan < 0) return nullptr;
    for (; m_nScan < m_nSize; ++m_nScan) {
        if (BaseHashElem_Z* e = m_pTable[m_nScan]) {
            // Step past the returned slot so that the next call resumes after it.
            ++m_nScan;
            return e;
        }
    }
    m_nScan = -1;
    return nullptr;
}

void HashTable_Z::ResizeTable(s32 n)
{
    // NOTE: kept a power of two with room for every stored element, so probing always ends.
    s32 p2 = 1;
    while (p2 < n || 5 * (s64)m_nNb > 3 * (s64)p2) p2 <<= 1;
    n = p2;
    BaseHashElem_Z** old = m_pTable;
    s32 oldSize = m_nSize;
    // One block holds n pointers followed by n tags; m_pTags starts just after the last pointer.
    unsigned long bytes = (unsigned long)n * (sizeof(BaseHashElem_Z*) + sizeof(u32));
    void* p = GetMemManager().Alloc(bytes, "Anonymous Alloc", "HashTable_Z", 382, alignof(BaseHashElem_Z*));
    if (!p) ContainerAllocFailed("HashTable_Z", bytes);
    m_pTable = (BaseHashElem_Z**)p;
    m_pTags = (u32*)(m_pTable + n);
    std::memset(m_pTable, 0, bytes);
    m_nSize = n;
    // The count restarts because each reinsertion below counts again. Since p2 already keeps the
    // load at or under 3/5, these Inserts never resize.
    m_nNb = 0;
    BaseHashElem_Z* found;
    for (s32 i = 0; i < oldSize; ++i)
        if (old[i]) Insert(old[i], found, 0);
    if (oldSize > 0) GetMemManager().Free(old);
}
