// Allocation patterns for the first-fit heap: recorded from a heap's trace (or generated),
// replayed on any heap with every result kept, so two heaps can be compared call by call.
#pragma once
#include "Core/MemoryManager_Z.h"
#include <cstdint>
#include <unordered_map>
#include <vector>

struct HeapOp {
    enum Kind : u8 { ALLOC, REALLOC, FREE };
    Kind    kind;
    u32     id;         // the block: numbered in order of allocation
    u32     size = 0;
    u32     align = 0;
};

// Records the calls a heap serves, blocks named by id. Failed calls and blocks allocated
// before the recording began are left out.
class HeapRecorder {
public:
    explicit HeapRecorder(MemoryManager_Z& heap) : m_Heap(heap) { heap.SetTrace(&OnEvent, this); }
    ~HeapRecorder() { m_Heap.SetTrace(nullptr, nullptr); }
    HeapRecorder(const HeapRecorder&) = delete;
    HeapRecorder& operator=(const HeapRecorder&) = delete;
    const std::vector<HeapOp>& Ops() const { return m_Ops; }

private:
    static void OnEvent(const MemTraceEvent_Z& e, void* user)
    {
        HeapRecorder& r = *(HeapRecorder*)user;
        switch (e.kind) {
        case MemTraceEvent_Z::ALLOC:
            if (!e.ptr) return;
            r.m_Ids[e.ptr] = r.m_Next;
            r.m_Ops.push_back({HeapOp::ALLOC, r.m_Next++, e.size, e.align});
            return;
        case MemTraceEvent_Z::REALLOC: {
            auto it = r.m_Ids.find(e.old);
            if (!e.ptr || it == r.m_Ids.end()) return;
            const u32 id = it->second;
            r.m_Ids.erase(it);
            r.m_Ids[e.ptr] = id;
            r.m_Ops.push_back({HeapOp::REALLOC, id, e.size, 0});
            return;
        }
        case MemTraceEvent_Z::FREE: {
            auto it = r.m_Ids.find(e.ptr);
            if (it == r.m_Ids.end()) return;
            r.m_Ops.push_back({HeapOp::FREE, it->second, 0, 0});
            r.m_Ids.erase(it);
            return;
        }
        }
    }

    MemoryManager_Z& m_Heap;
    std::vector<HeapOp> m_Ops;
    std::unordered_map<const void*, u32> m_Ids;
    u32 m_Next = 0;
};

// A mixed pattern: a steady state of about `live` blocks, each step allocating (sizes from
// a few bytes to 64 KB, alignments 16 to 2,048), freeing or resizing one.
inline std::vector<HeapOp> MakeHeapPattern(u32 steps, u32 live, u32 seed)
{
    std::vector<HeapOp> ops;
    std::vector<u32> alive;
    u32 next = 0;
    auto rnd = [&seed] { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
    auto size = [&rnd] {
        const u32 r = rnd() % 100;
        return r < 60 ? 1 + rnd() % 128 : r < 90 ? 128 + rnd() % 1024 : r < 98 ? 1024 + rnd() % 8192 : 8192 + rnd() % 57344;
    };
    for (u32 s = 0; s < steps; ++s) {
        const u32 r = rnd() % 100;
        if (alive.empty() || (r < 45 && alive.size() < 2 * live) || (r < 55 && alive.size() < live)) {
            ops.push_back({HeapOp::ALLOC, next, size(), 16u << (rnd() % 8 < 5 ? 0 : rnd() % 8)});
            alive.push_back(next++);
        } else if (r < 85) {
            const u32 k = rnd() % (u32)alive.size();
            ops.push_back({HeapOp::FREE, alive[k]});
            alive[k] = alive.back();
            alive.pop_back();
        } else {
            ops.push_back({HeapOp::REALLOC, alive[rnd() % (u32)alive.size()], size()});
        }
    }
    return ops;
}

// One step's outcome: the offset of the returned pointer from base (0: null, or a free)
// and the heap's free-block count after it.
struct HeapStep {
    uintptr_t offset;
    u32 nbFree;
    bool operator==(const HeapStep& o) const { return offset == o.offset && nbFree == o.nbFree; }
};

// Replays ops on heap; a call on a block the replay could not allocate is skipped. With
// steps, every outcome is kept (base: the start of the heap's arena); with checkEvery, the
// heap is checked that often. False when a check failed.
inline bool ReplayHeap(MemoryManager_Z& heap, const std::vector<HeapOp>& ops, const void* base = nullptr,
                       std::vector<HeapStep>* steps = nullptr, u32 checkEvery = 0)
{
    bool ok = true;
    u32 n = 0;
    std::vector<void*> blocks;
    auto offset = [base](void* p) { return p ? (uintptr_t)p - (uintptr_t)base : 0; };
    for (const HeapOp& op : ops) {
        if (op.id >= blocks.size()) blocks.resize(op.id + 1, nullptr);
        void*& b = blocks[op.id];
        uintptr_t off = 0;
        switch (op.kind) {
        case HeapOp::ALLOC:
            b = heap.Alloc(op.size, "Anonymous Alloc", __FILE__, __LINE__, op.align);
            off = offset(b);
            break;
        case HeapOp::REALLOC:
            if (b) {
                void* q = heap.Realloc(b, op.size, "Anonymous Alloc", __FILE__, __LINE__);
                off = offset(q);
                if (q) b = q;   // null: full, the old block stays
            }
            break;
        case HeapOp::FREE:
            if (b) heap.Free(b);
            b = nullptr;
            break;
        }
        if (steps) steps->push_back({off, heap.GetNbFreeBlocks()});
        if (checkEvery && ++n % checkEvery == 0) ok = heap.CheckHeap() && ok;
    }
    for (void* b : blocks)
        if (b) heap.Free(b);
    return ok && (!checkEvery || heap.CheckHeap());
}
