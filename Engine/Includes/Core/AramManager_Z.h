// AramManager_Z: the auxiliary memory (gData.m_pAramManager): 32-byte-aligned blocks of the
// 5 MB area that the MEM1 heap leaves at its top, for sound samples, sound streams and the
// movie player. Blocks may carry a name so that a named block is shared. Every block is
// recorded until freed. Created first by the console start-up; main thread only. The
// record table lives in the main heap; the blocks in the area's own first-fit heap.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/Name_Z.h"

class AramManager_Z : public HeapObject_Z {
public:
    static constexpr u32 BLOCK_ALIGN = 32;
    static constexpr u32 RESERVED_SIZE = 256;       // kept at start, never freed
    static constexpr u32 AUDIO_MEM_SIZE = 71424;    // the audio library's voice memory

    // size: rounded to 32; users: the Alloc calls that were handed the block and not yet freed it.
    struct Record { u32 m_ID; unsigned long m_nAddress; unsigned long m_nSize; u32 m_nUsers; };

                    AramManager_Z();                // empty record table, no area yet
    virtual         ~AramManager_Z();               // the table goes; blocks stay in the area
    void            Init();                         // the area's heap, the audio memory, the reserved block
    // A new unnamed block of size rounded up to 32; 0 when the area is full.
    unsigned long   Alloc(unsigned long size);
    // The first block recorded under the name that holds size bytes, or a new one recorded
    // under it (name 0: always new). NOTE: a block shared by name is never handed out for
    // more than it holds: a larger request gets a block of its own, with a message.
    unsigned long   Alloc(const Name_Z& name, unsigned long size);
    // NOTE: each user of a shared block frees it once; the block goes back with its last user
    // (freeing it at the first would leave the others writing into a block handed out again).
    // An address never recorded changes nothing.
    void            Free(unsigned long address);
    u32             GetNbUsers(unsigned long address) const;   // of the block at address; 0: none
    // Copies size bytes into the block. NOTE: the host has no data cache to flush or store;
    // a range that is not inside one recorded block is refused with a message instead of written.
    void            Write(unsigned char* source, unsigned long address, unsigned long size, char flag);
    void            Flush()                         {}

    s32             GetNbRecords() const            { return m_Records.GetSize(); }
    const Record&   GetRecord(s32 i) const          { return m_Records[i]; }
    const Record*   FindBlock(unsigned long address) const;   // the recorded block holding address
    u32             GetTotalSize() const            { return m_nTotalSize; }
    MemoryManager_Z* GetExpHeap() const             { return m_pExpHeap; }   // tests

private:
    static unsigned long RoundUp(unsigned long size) { return (size + BLOCK_ALIGN - 1) & ~(unsigned long)(BLOCK_ALIGN - 1); }
    unsigned long   NewBlock(u32 id, unsigned long size);

    u32             m_nFreeSizeAtStart = 0;         // the area less the reserved 256 bytes
    DynArray_Z<Record, 100> m_Records;
    void*           m_pReserved = nullptr;
    u32             m_nTotalSize = 0;
    u32             m_nAudioMemSize = AUDIO_MEM_SIZE;
    MemoryManager_Z* m_pExpHeap = nullptr;          // over the area; built in the main heap
    void*           m_pAudioMem = nullptr;
    u8*             m_pAreaLo = nullptr;
    u8*             m_pAreaHi = nullptr;
};
