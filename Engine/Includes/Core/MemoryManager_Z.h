// MemoryManager_Z: a first-fit heap over one memory arena (16-byte block headers,
// explicit alignment, free neighbours merged at once). Two exist for the whole run,
// built on first use (before any allocation): the MEM2 heap (GetMemManager) serves
// the engine's own allocations, the MEM1 heap (GetMem1Manager) the few buffers that ask
// for it by name; the top 5 MB of MEM1 are left to the auxiliary memory. Failure is a
// null return and nothing else. No lock: allocation happens on the main thread.
// With POMMET_HEAP_MALLOC both pass every block through to malloc (a 16-byte header
// still keeps size and alignment) so sanitizers see each block. A heap built over a
// given range always runs the first-fit algorithm (tests, benchmarks).
// The first fit is found through an index kept beside the arena (outside it, so the
// blocks and headers are those of the plain walk): for each 512-byte page of the arena the
// first free block starting in it and the size of the largest one in 16-byte units, and a
// max tree over the pages (16 children per node; a node may over-state its pages until a
// search sets it right, but the node above a page is set right whenever a block of the
// page is cut or taken). The last free block is left out: it follows all the others, so
// it is tried when none fits. Allocation descends to the first page whose largest reaches
// the request's units and walks only that page's blocks (all of them: the largest of the
// others then gives the page's new largest without a second walk; none may fit when the
// sizes share a unit, and the search goes on); freeing finds its place from a free
// neighbour of the block when it has one, else the same way. The choice is the walk's:
// the first free block by address that fits.
// A search also leaves a finger: an address below which no indexed free block fits its
// request (a few are kept, one per recent request size and alignment). A later request of
// the same size and alignment starts at its finger (a big file's objects and texts, cut
// one after another from one free region, then skip the descent); a free block that
// appears or grows below a finger pulls it back to itself.
#pragma once
#include "Types.h"

// One block as the walk reports it, in address order.
struct MemBlockInfo_Z {
    void*   ptr;        // allocated: the pointer handed out; free: the start of the region
    u32     size;       // allocated: bytes after the header; free: the whole region
    u16     align;      // allocated only
    bool    free;
};
typedef void (*MemBlockVisitor_Z)(const MemBlockInfo_Z& block, void* user);

// One call as a trace sees it (tests and benchmarks record allocation patterns this way).
struct MemTraceEvent_Z {
    enum Kind : u8 { ALLOC, REALLOC, FREE };
    Kind    kind;
    void*   ptr;        // ALLOC, REALLOC: the result (null: failed); FREE: the pointer freed
    void*   old;        // REALLOC: the pointer given
    u32     size;       // ALLOC, REALLOC: bytes asked
    u32     align;      // ALLOC: alignment asked
};
typedef void (*MemTraceFn_Z)(const MemTraceEvent_Z& event, void* user);

class MemoryManager_Z {
public:
    static constexpr u32 HEADER_SIZE   = 16;
    static constexpr u32 MEM1_AUX_SIZE = 0x500000;     // top of MEM1, for the auxiliary memory

                MemoryManager_Z();                      // next bank: first heap MEM2, second MEM1
    // Over [lo, hi); not counted as a bank. indexed false: the plain walk of the free
    // list finds every block (the reference the index is checked against).
                MemoryManager_Z(void* lo, void* hi, bool indexed = true);
                ~MemoryManager_Z();                     // the arena is not handed back
                MemoryManager_Z(const MemoryManager_Z&) = delete;
    MemoryManager_Z& operator=(const MemoryManager_Z&) = delete;

    // Pointer aligned to max(align, 4), or null. Tag, file and line are not kept.
    void*       Alloc(unsigned long size, const char* tag, const char* file, long line, unsigned long align);
    void*       Alloc(unsigned long size, unsigned long align);      // the block header, or null
    // Same size or smaller by < 17 bytes: p unchanged. Smaller: p keeps the head, the tail is
    // freed. Larger: a new block, contents copied, p freed; null (p untouched) when full.
    void*       Realloc(void* p, unsigned long size, const char* tag, const char* file, long line);
    void*       Realloc(void* p, unsigned long size);                // header form
    void        Free(void* p);                          // only pointers of this heap; null ignored

    // Inspection (the memory commands, tests).
    void        WalkBlocks(MemBlockVisitor_Z visit, void* user) const;
    u32         GetBlockSize(const void* p) const;      // size field of a handed-out pointer
    u64         GetFreeBytes() const;
    u32         GetNbFreeBlocks() const;
    u32         GetNbBlocks() const;                    // allocated, sentinels excluded
    u64         GetLargestFree() const;
    // Lists ordered, regions tile, no adjacent free blocks; the index agrees with the list.
    bool        CheckHeap() const;
    bool        IsPassThrough() const                   { return m_bPassThrough; }
    bool        IsIndexed() const                       { return m_pPageMax != nullptr; }
    // Every Alloc, Realloc and Free is reported to fn (null: none) after it is served.
    void        SetTrace(MemTraceFn_Z fn, void* user)   { m_pTrace = fn; m_pTraceUser = user; }
    void*       GetAuxArenaLo() const                   { return m_pAuxLo; }   // MEM1 heap only
    void*       GetAuxArenaHi() const                   { return m_pAuxHi; }

    // Test seam: the n-th allocation from now fails (1: the next one); 0 turns it off.
    void        SetFailAfter(long n)                    { m_nFailAfter = n; }
    long        GetFailAfter() const                    { return m_nFailAfter; }   // 0 once the failure was served

private:
    void        Build(u8* lo, u8* hi, bool indexed);
    void        BuildIndex();
    u32         FindFit(u32 need, unsigned long align, u32& gap, s64& rest);
    u32         FindFreeAtOrAbove(u32 off) const;   // first free block at or above off, else the tail sentinel
    // The same for allocated block h ending (before any change) at end, through its neighbours first.
    u32         FreeNeighbourAbove(u32 h, u32 end) const;
    u32         PageFrom(u32 page, u32 units) const;    // first page >= page whose largest block reaches units
    void        SetPageMax(u32 page, u32 value);
    void        RaisePageMax(u32 page, u32 value);  // the page holds a block of value bytes
    void        SetLeafAndParent(u32 page, u32 value);  // the page's largest is value
    void        RecomputePage(u32 page);
    // f left the free list (next followed it); into: the free block that took it in (NONE: none).
    void        IndexUnlinked(u32 f, u32 size, u32 next, u32 into);
    // The block found by FindFit was handed out whole or cut (nf of nsize bytes, the rest, took
    // its place); others: the largest other block of its page, as the search saw it.
    void        IndexTaken(u32 f, u32 next, u32 others);
    void        IndexSplit(u32 f, u32 nf, u32 nsize, u32 others);
    void        IndexLinked(u32 f);                 // f joined the free list or grew
    u32         AllocBlock(unsigned long size, unsigned long align);
    u32         ReallocBlock(u32 h, unsigned long size);
    void        FreeBlock(u32 h);
    void        InsertFreeAfterShrink(u32 h, u32 region, u32 size);
    void*       PassAlloc(unsigned long size, unsigned long align);
    void*       PassRealloc(void* p, unsigned long size);
    void        PassFree(void* p);
    bool        TakeFailure();

    u32         Get32(u32 off) const;
    void        Set32(u32 off, u32 value);
    u16         Get16(u32 off) const;
    void        Set16(u32 off, u16 value);

    // Offsets from m_pBase (the head sentinel): 32-bit links keep the header at 16 bytes.
    u32         m_nHead = 0;            // head sentinel (allocated, size 0)
    u32         m_nTail = 0;            // tail sentinel
    u32         m_nFreeHead = 0;        // free-list sentinels
    u32         m_nFreeTail = 0;
    u8*         m_pLo = nullptr;        // arena bounds
    u8*         m_pHi = nullptr;
    u8*         m_pBase = nullptr;
    void*       m_pAuxLo = nullptr;
    void*       m_pAuxHi = nullptr;
    // Index (see the top): first free block of each page (0: none), and the max tree of the
    // pages' largest free blocks (16-byte units, 0xFFFF: 1 MB or more), leaves at m_nLeaves +
    // page; the last free block is in neither.
    u32*        m_pPageFirst = nullptr;
    u16*        m_pPageMax = nullptr;
    void*       m_pIndexMemory = nullptr;   // both of them
    u32         m_nLeaves = 0;
    u32         m_nFitOthers = 0;       // FindFit's last choice: the largest other block of its page
    // Where a search from the start begins, for the page of the last free block (m_nStartTop):
    // the level, and how many of its first groups of 16 nodes cover every indexed page (0:
    // too many, the search starts at the top).
    mutable u32 m_nStartTop = 0xFFFFFFFFu;
    mutable u32 m_nStartLevel = 0;
    mutable u32 m_nStartGroups = 0;
    // The fingers (see the top), as arrays that are matched and pulled back four at a time:
    // every indexed free block below m_FingerFrom[k] fails the request of key m_FingerKey[k]
    // (need / 4 | log2(align) << 28, need the bytes with the header; 0: unused). A request
    // of 1 GB or more has no key: it uses the spare last place, kept for no later search.
    static constexpr u32 NB_FINGERS = 4;
    u32         m_FingerKey[NB_FINGERS] = {};
    u32         m_FingerFrom[NB_FINGERS + 1] = {};
    u32         m_nNextFinger = 0;      // the one a new request size takes over
    MemTraceFn_Z m_pTrace = nullptr;
    void*       m_pTraceUser = nullptr;
    long        m_nFailAfter = 0;
    bool        m_bValid = false;       // false: the arena was too small, every Alloc fails
    bool        m_bPassThrough = false;
    bool        m_bCounted = false;     // built as a bank heap

    static int  s_nNbHeaps;             // bank heaps built so far
};

MemoryManager_Z& GetMemManager();    // MEM2 heap: new, delete and nearly everything
MemoryManager_Z& GetMem1Manager();   // MEM1 heap: handle table, file reads, stream buffers ...

// Copies 32-bit words from the start while the offset is below n (at least one word).
void FastMemCpy(unsigned char* dst, const unsigned char* src, unsigned long n);

// NOTE: the console aligned plain allocations to 4 bytes; 64-bit objects and the
// compiler's vector code want 16, so the engine's allocation calls ask for at least 16.
constexpr unsigned long MEM_DEFAULT_ALIGN = 16;
constexpr unsigned long MemAlign_Z(unsigned long align) { return align < MEM_DEFAULT_ALIGN ? MEM_DEFAULT_ALIGN : align; }

#define AllocL_Z(size, tag)              GetMemManager().Alloc((size), (tag), __FILE__, __LINE__, MEM_DEFAULT_ALIGN)
#define AllocAlignL_Z(size, align, tag)  GetMemManager().Alloc((size), (tag), __FILE__, __LINE__, MemAlign_Z(align))
#define ReallocL_Z(p, size, tag)         GetMemManager().Realloc((p), (size), (tag), __FILE__, __LINE__)
#define Free_Z(p)                        GetMemManager().Free(p)

// Base of every engine class created with new: routes new and delete to the MEM2 heap.
// A failed new yields null (the constructor is not run).
struct HeapObject_Z {
    static void* operator new(size_t size) noexcept;
    static void* operator new[](size_t size) noexcept;
    static void* operator new(size_t size, const char* tag, const char* file, long line) noexcept;
    static void* operator new[](size_t size, const char* tag, const char* file, long line) noexcept;
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void  operator delete(void* p) noexcept;
    static void  operator delete[](void* p) noexcept;
    static void  operator delete(void* p, const char*, const char*, long) noexcept;
    static void  operator delete[](void* p, const char*, const char*, long) noexcept;
    static void  operator delete(void*, void*) noexcept {}
};
