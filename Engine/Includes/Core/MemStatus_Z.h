// MemStatus_Z: what one heap holds, for the memory commands ("PrintMemStatus"). A heap that
// passes its blocks to malloc (sanitizer builds) has no free list: it knows only the blocks it
// handed out and their bytes.
#pragma once
#include "Types.h"

class MemoryManager_Z;

struct MemStatus_Z {
    u64     usedBytes = 0;      // bytes after the headers of the blocks handed out
    u32     usedBlocks = 0;
    u64     freeBytes = 0;      // whole free regions
    u32     freeBlocks = 0;
    u64     largestFree = 0;
    bool    passThrough = false;
};

MemStatus_Z GetMemStatus(const MemoryManager_Z& heap);
