// MemoryManager_Z: a first-fit heap over one memory arena (16-byte block headers,
// explicit alignment, free neighbours merged at once). Two exist for the whole run:
// the MEM2 heap (GetMemManager) serves the engine's own allocations, the MEM1 heap
// (GetMem1Manager) the few buffers that ask for it by name. Failure is a null return.
// With POMMET_HEAP_MALLOC both pass every block through to malloc so sanitizers see it.
#pragma once
#include "Types.h"

class MemoryManager_Z {
public:
                MemoryManager_Z();
                ~MemoryManager_Z();

    void*       Alloc(unsigned long size, const char* tag, const char* file, long line, unsigned long align);
    void*       Realloc(void* p, unsigned long size, const char* tag, const char* file, long line);
    void        Free(void* p);
};

MemoryManager_Z& GetMemManager();    // MEM2 heap: new, delete and nearly everything
MemoryManager_Z& GetMem1Manager();   // MEM1 heap: handle table, file reads, stream buffers ...

#define AllocL_Z(size, tag)              GetMemManager().Alloc((size), (tag), __FILE__, __LINE__, 4)
#define AllocAlignL_Z(size, align, tag)  GetMemManager().Alloc((size), (tag), __FILE__, __LINE__, (align))
#define ReallocL_Z(p, size, tag)         GetMemManager().Realloc((p), (size), (tag), __FILE__, __LINE__)
#define Free_Z(p)                        GetMemManager().Free(p)

// Base of every engine class created with new: routes new and delete to the MEM2 heap.
// A failed new yields null (the constructor is not run).
struct HeapObject_Z {
    static void* operator new(size_t size) noexcept;
    static void* operator new[](size_t size) noexcept;
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void  operator delete(void* p) noexcept;
    static void  operator delete[](void* p) noexcept;
};
