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
    if (m_pExpHeap) {
        const unsigned long rounded = (size + BLOCK_ALIGN - 1) & ~(unsigned long)(BLOCK_ALIGN - 1);
        p = m_pExpHeap->Alloc(rounded ? rounded : BLOCK_ALIGN, "Aram", __FILE__, __LINE__, BLOCK_ALIGN);
    }
    // NOTE: a failed allocation is not recorded: a record of address 0 would later be matched
    // by its name and handed out again as if it were a block.
    if (!p) return 0;
    m_Records.Add(Record{id, (unsigned long)p});
    return (unsigned long)p;
}

unsigned long AramManager_Z::Alloc(unsigned long size) { return NewBlock(0, size); }

unsigned long AramManager_Z::Alloc(const Name_Z& name, unsigned long size)
{
    if (name.m_ID != 0)
        for (const Record& r : m_Records)
            if (r.m_ID == name.m_ID) return r.m_nAddress;
    return NewBlock(name.m_ID, size);
}

void AramManager_Z::Free(unsigned long address)
{
    for (s32 i = 0; i < m_Records.GetSize(); ++i) {
        if (m_Records[i].m_nAddress != address) continue;
        if (m_pExpHeap && address) m_pExpHeap->Free((void*)address);
        m_Records.Remove(i);
        return;
    }
}

void AramManager_Z::Write(unsigned char* source, unsigned long address, unsigned long size, char)
{
    if (!source || !size) return;
    u8* dst = (u8*)address;
    if (!m_pAreaLo || dst < m_pAreaLo || dst >= m_pAreaHi || size > (unsigned long)(m_pAreaHi - dst)) {
        ConsoleReport("AramManager_Z::Write : %lu bytes at 0x%lx are outside the auxiliary memory", size, address);
        return;
    }
    memcpy((void*)address, source, size);
}
