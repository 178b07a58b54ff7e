/*
 * Runs an expandable heap over the whole auxiliary arena of the MEM1 manager, and keeps a record
 * of each block: its name id, address, rounded size and user count. Init must run first; without
 * the heap, every allocation returns 0. Init takes the audio block and the reserved block ahead of
 * any other allocation. Named allocations share an existing block when it is large enough and
 * count its users, and Free returns the memory only when the last user is gone. Write copies only
 * into a range that lies inside both the area and a single recorded block.
 */
#include "Core/AramManager_Z.h"
#include "Core/Console_Z.h"
#include <cstring>
#include <new>

AramManager_Z::AramManager_Z() {}

AramManager_Z::~AramManager_Z()
{
    m_Records.Flush();
    if (m_pExpHeap) {
        m_pExpHeap->~MemoryManager_Z();
        Free_Z(m_pExpHeap);
        m_pExpHeap = nullptr;
    }
}

void AramManager_Z::Init()
{
    MemoryManager_Z& mem1 = GetMem1Manager();
    void* lo = mem1.GetAuxArenaLo();
    void* hi = mem1.GetAuxArenaHi();
    // The heap object is built in memory from the regular allocator and spans lo to hi; a later
    // Init keeps the heap it already has.
    if (!m_pExpHeap && lo && hi) {
        void* place = AllocL_Z(sizeof(MemoryManager_Z), "AramHeap");
        if (place) m_pExpHeap = new (place) MemoryManager_Z(lo, hi);
    }
    if (!m_pExpHeap) {
        ConsoleReport("AramManager_Z::Init : no auxiliary memory area");
        return;
    }
    // NOTE: the host's audio mixer keeps its own voice memory; the block is still taken so
    // that the area holds what it held on the console.
    m_pAudioMem = m_pExpHeap->Alloc(AUDIO_MEM_SIZE, "AXMem", __FILE__, __LINE__, BLOCK_ALIGN);
    m_pAreaLo = (u8*)lo;
    m_pAreaHi = (u8*)hi;
    m_nTotalSize = (u32)((u8*)hi - (u8*)lo);
    m_nFreeSizeAtStart = m_nTotalSize - RESERVED_SIZE;
    m_pReserved = m_pExpHeap->Alloc(RESERVED_SIZE, "AramReserved", __FILE__, __LINE__, BLOCK_ALIGN);
    m_Records.Flush();
}

unsigned long AramManager_Z::NewBlock(u32 id, unsigned long size)
{
    void* p = nullptr;
    unsigned long rounded = RoundUp(size);
    // A zero result becomes one alignment unit; if that zero came from wrap-around, the rounded >=
    // size test below still refuses the request.
    if (!rounded) rounded = BLOCK_ALIGN;
    if (m_pExpHeap && rounded >= size) p = m_pExpHeap->Alloc(rounded, "Aram", __FILE__, __LINE__, BLOCK_ALIGN);
    // NOTE: a failed allocation is not recorded: a record of address 0 would later be matched
    // by its name and handed out again as if it were a block.
    if (!p) return 0;
    // A new block starts with one user.
    m_Records.Add(Record{id, (unsigned long)p, rounded, 1});
    return (unsigned long)p;
}

unsigned long AramManager_Z::Alloc(unsigned long size) { return NewBlock(0, size); }

unsigned long AramManager_Z::Alloc(const Name_Z& name, unsigned long size)
{
    // Id 0 means unnamed: it always gets a block of its own and is never shared.
    if (name.m_ID == 0) return NewBlock(0, size);
    const Record* shared = nullptr;
    // The first record of this id that is large enough is shared. A smaller one is only remembered
    // for the report: asking 300 bytes under a name whose block holds 256 records a second block
    // with the same id.
    for (Record& r : m_Records) {
        if (r.m_ID != name.m_ID) continue;
        if (size <= r.m_nSize) {
            ++r.m_nUsers;
            return r.m_nAddress;
        }
        if (!shared) shared = &r;
    }
    if (shared)
        ConsoleReport("AramManager_Z::Alloc : %lu bytes do not fit the block of %lu shared under the name 0x%08X; "
                      "they get a block of their own", size, shared->m_nSize, (unsigned)name.m_ID);
    return NewBlock(name.m_ID, size);
}

u32 AramManager_Z::GetNbUsers(unsigned long address) const
{
    for (const Record& r : m_Records)
        if (r.m_nAddress == address) return r.m_nUsers;
    // An unknown address has 0 users.
    return 0;
}

const AramManager_Z::Record* AramManager_Z::FindBlock(unsigned long address) const
{
    for (const Record& r : m_Records)
        if (address >= r.m_nAddress && address - r.m_nAddress < r.m_nSize) return &r;
    return nullptr;
}

void AramManager_Z::Free(unsigned long address)
{
    for (s32 i = 0; i < m_Records.GetSize(); ++i) {
        if (m_Records[i].m_nAddress != address) continue;
        // Each sharing Alloc added a user; an address that has no record is ignored.
        if (--m_Records[i].m_nUsers > 0) return;
        if (m_pExpHeap && address) m_pExpHeap->Free((void*)address);
        m_Records.Remove(i);
        return;
    }
}

void AramManager_Z::Write(unsigned char* source, unsigned long address, unsigned long size, char)
{
    if (!source || !size) return;
    u8* dst = (u8*)address;
    // The test is size > hi - dst rather than dst + size > hi, so a huge size cannot wrap past the
    // end.
    if (!m_pAreaLo || dst < m_pAreaLo || dst >= m_pAreaHi || size > (unsigned long)(m_pAreaHi - dst)) {
        ConsoleReport("AramManager_Z::Write : %lu bytes at 0x%lx are outside the auxiliary memory", size, address);
        return;
    }
    // Within the area is not enough: the bytes must stay inside the one block they are written to.
    const Record* block = FindBlock(address);
    // Example: a 64-byte block at A with 32 bytes written at A+48 leaves room for only 64-48 = 16
    // bytes, so the write is refused.
    if (!block || size > block->m_nSize - (address - block->m_nAddress)) {
        ConsoleReport("AramManager_Z::Write : %lu bytes at 0x%lx run past their block of %lu bytes", size, address,
                      block ? block->m_nSize : 0ul);
        return;
    }
    memcpy((void*)address, source, size);
}
