// Temporary pass-through heap; the first-fit heap replaces it.
#include "Core/MemoryManager_Z.h"
#include <cstdlib>
#include <cstring>

MemoryManager_Z::MemoryManager_Z() = default;
MemoryManager_Z::~MemoryManager_Z() = default;

void* MemoryManager_Z::Alloc(unsigned long size, const char*, const char*, long, unsigned long align)
{
    if (align < 16) align = 16;
    size = (size + align - 1) / align * align;
    return std::aligned_alloc(align, size ? size : align);
}

void* MemoryManager_Z::Realloc(void* p, unsigned long size, const char*, const char*, long)
{
    return std::realloc(p, size);
}

void MemoryManager_Z::Free(void* p) { std::free(p); }

MemoryManager_Z& GetMemManager() { static MemoryManager_Z m; return m; }
MemoryManager_Z& GetMem1Manager() { GetMemManager(); static MemoryManager_Z m; return m; }

void* HeapObject_Z::operator new(size_t size) noexcept { return AllocL_Z(size, "Anonymous New"); }
void* HeapObject_Z::operator new[](size_t size) noexcept { return AllocL_Z(size, "Anonymous New"); }
void HeapObject_Z::operator delete(void* p) noexcept { if (p) Free_Z(p); }
void HeapObject_Z::operator delete[](void* p) noexcept { if (p) Free_Z(p); }
