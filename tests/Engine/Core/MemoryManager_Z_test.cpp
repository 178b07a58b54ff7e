#include "Core/MemoryManager_Z.h"
#include "Core/BigFile_Z.h"
#include "BigFileWriter.h"
#include "SmallResourceWriters.h"
#include "Support/HeapReplay.h"
#include "Support/TestEngine.h"
#include "Os.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A heap over its own 64-byte aligned range, so every address below is worked out by hand:
// head sentinel at lo, free-list head at lo+16, first free block at lo+32 reaching the
// free-list tail 16 bytes below the tail sentinel at (hi-17) rounded down to 32.
struct TestHeap {
    explicit TestHeap(size_t size) : size(size)
    {
        lo = (u8*)aligned_alloc(64, (size + 63) / 64 * 64);
        memset(lo, 0xCD, size);
        heap = new (storage) MemoryManager_Z(lo, lo + size);
    }
    ~TestHeap()
    {
        heap->~MemoryManager_Z();
        free(lo);
    }
    u64 InitialFree() const { return ((uintptr_t)(lo + size - 17) / 32 * 32 - 16) - (uintptr_t)(lo + 32); }

    size_t size;
    u8* lo;
    alignas(MemoryManager_Z) unsigned char storage[sizeof(MemoryManager_Z)];
    MemoryManager_Z* heap;
};

void* A(MemoryManager_Z& h, unsigned long size, unsigned long align = 4)
{
    return h.Alloc(size, "Anonymous Alloc", __FILE__, __LINE__, align);
}

// Blocks in address order; no two free ones may follow each other (they would be adjacent).
std::vector<MemBlockInfo_Z> Walk(const MemoryManager_Z& h)
{
    std::vector<MemBlockInfo_Z> blocks;
    h.WalkBlocks([](const MemBlockInfo_Z& b, void* user) { ((std::vector<MemBlockInfo_Z>*)user)->push_back(b); },
                 &blocks);
    return blocks;
}

void ExpectNoAdjacentFree(const MemoryManager_Z& h)
{
    std::vector<MemBlockInfo_Z> blocks = Walk(h);
    for (size_t i = 1; i < blocks.size(); ++i)
        EXPECT_FALSE(blocks[i - 1].free && blocks[i].free) << "free blocks " << i - 1 << " and " << i << " touch";
    EXPECT_TRUE(h.CheckHeap());
}

// Two heaps over arenas at the same 4 KB alignment, one found through its index, one by
// the plain walk of its free list: any alignment up to 2,048 skips the same bytes in both.
struct TwinHeaps {
    explicit TwinHeaps(size_t size) : size(size)
    {
        for (int k = 0; k < 2; ++k) {
            lo[k] = (u8*)aligned_alloc(4096, (size + 4095) / 4096 * 4096);
            heap[k] = new (storage[k]) MemoryManager_Z(lo[k], lo[k] + size, k == 0);
        }
    }
    ~TwinHeaps()
    {
        for (int k = 0; k < 2; ++k) {
            heap[k]->~MemoryManager_Z();
            free(lo[k]);
        }
    }
    // Replays ops on both with every outcome and a heap check every 7 steps; the first
    // step where they part is reported.
    void ExpectSameSteps(const std::vector<HeapOp>& ops)
    {
        ASSERT_TRUE(heap[0]->IsIndexed());
        ASSERT_FALSE(heap[1]->IsIndexed());
        std::vector<HeapStep> steps[2];
        for (int k = 0; k < 2; ++k) EXPECT_TRUE(ReplayHeap(*heap[k], ops, lo[k], &steps[k], 7)) << "heap " << k;
        ASSERT_EQ(steps[0].size(), ops.size());
        ASSERT_EQ(steps[1].size(), ops.size());
        for (size_t i = 0; i < ops.size(); ++i) {
            ASSERT_EQ(steps[0][i].offset, steps[1][i].offset) << "step " << i << " kind " << (int)ops[i].kind;
            ASSERT_EQ(steps[0][i].nbFree, steps[1][i].nbFree) << "step " << i;
            if (steps[0][i].offset == 0 && ops[i].kind != HeapOp::FREE) ++failures;
        }
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(heap[k]->GetNbFreeBlocks(), 1u);   // the replay frees what it left
            EXPECT_TRUE(heap[k]->CheckHeap());
        }
    }

    size_t size;
    u8* lo[2];
    alignas(MemoryManager_Z) unsigned char storage[2][sizeof(MemoryManager_Z)];
    MemoryManager_Z* heap[2];
    int failures = 0;
};

struct HeapProbe : HeapObject_Z {
    HeapProbe() { ++built; }
    static inline int built = 0;
};

} // namespace

TEST(MemoryManager_Z, FreshHeapIsOneFreeBlockBetweenTheSentinels)
{
    TestHeap t(4096);
    EXPECT_EQ(t.heap->GetNbFreeBlocks(), 1u);
    EXPECT_EQ(t.heap->GetNbBlocks(), 0u);
    EXPECT_EQ(t.heap->GetFreeBytes(), t.InitialFree());
    std::vector<MemBlockInfo_Z> blocks = Walk(*t.heap);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].ptr, t.lo + 32);
    EXPECT_TRUE(t.heap->CheckHeap());
}

TEST(MemoryManager_Z, AlignmentGapIsAddedToTheBlockBefore)
{
    TestHeap t(4096);
    // Alloc(1, 4): header at lo+32, pointer lo+48, size rounded to 4.
    u8* p1 = (u8*)A(*t.heap, 1, 4);
    ASSERT_EQ(p1, t.lo + 48);
    EXPECT_EQ(t.heap->GetBlockSize(p1), 4u);
    // Next free region starts at lo+52; its data would be at lo+68, so a 32-aligned block
    // puts its pointer at lo+96 and the 28 skipped bytes go to the first block.
    u8* p2 = (u8*)A(*t.heap, 8, 32);
    ASSERT_EQ(p2, t.lo + 96);
    EXPECT_EQ(t.heap->GetBlockSize(p1), 4u + 28u);
    EXPECT_EQ(t.heap->GetBlockSize(p2), 32u);
    ExpectNoAdjacentFree(*t.heap);
}

TEST(MemoryManager_Z, EveryAlignmentIsHonoured)
{
    struct Case { unsigned long size, align, expectAlign, expectSize; };
    const Case cases[] = {
        {1, 1, 4, 4}, {1, 4, 4, 4}, {5, 8, 8, 8}, {17, 16, 16, 32},
        {1, 32, 32, 32}, {100, 64, 64, 128}, {3, 128, 128, 128}, {10, 4096, 4096, 4096},
    };
    TestHeap t(64 * 1024);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        u8* p = (u8*)A(*t.heap, c.size, c.align);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ((uintptr_t)p % c.expectAlign, 0u);
        EXPECT_EQ(t.heap->GetBlockSize(p), c.expectSize);
        memset(p, 0x5A, c.size);
        EXPECT_TRUE(t.heap->CheckHeap());
    }
    // An alignment that is no power of two, or wider than the header's 16-bit field, is refused.
    EXPECT_EQ(A(*t.heap, 8, 24), nullptr);
    EXPECT_EQ(A(*t.heap, 8, 0x10000), nullptr);
}

TEST(MemoryManager_Z, SmallRemainderGoesWithTheBlock)
{
    TestHeap t(4096);
    u8* a = (u8*)A(*t.heap, 64);
    u8* b = (u8*)A(*t.heap, 64);
    u8* c = (u8*)A(*t.heap, 64);
    ASSERT_TRUE(a && b && c);
    t.heap->Free(b);                       // an 80-byte hole between a and c
    ASSERT_EQ(t.heap->GetNbFreeBlocks(), 2u);
    // 56 bytes need 72 with the header: 8 are left, too few for a free header.
    u8* d = (u8*)A(*t.heap, 56);
    EXPECT_EQ(d, b);
    EXPECT_EQ(t.heap->GetBlockSize(d), 64u);
    EXPECT_EQ(t.heap->GetNbFreeBlocks(), 1u);
    ExpectNoAdjacentFree(*t.heap);
    // With 16 or more left the hole is split instead.
    t.heap->Free(d);
    u8* e = (u8*)A(*t.heap, 40);
    EXPECT_EQ(e, b);
    EXPECT_EQ(t.heap->GetBlockSize(e), 40u);
    EXPECT_EQ(t.heap->GetNbFreeBlocks(), 2u);
    ExpectNoAdjacentFree(*t.heap);
}

TEST(MemoryManager_Z, FreeingNeighboursMergesThem)
{
    TestHeap t(4096);
    const u64 initial = t.heap->GetFreeBytes();
    u8* a = (u8*)A(*t.heap, 64);
    u8* b = (u8*)A(*t.heap, 32);
    u8* c = (u8*)A(*t.heap, 48);
    ASSERT_TRUE(a && b && c);

    t.heap->Free(b);                       // middle: a hole of its own
    EXPECT_EQ(t.heap->GetNbFreeBlocks(), 2u);
    ExpectNoAdjacentFree(*t.heap);

    t.heap->Free(a);                       // first: merges with the hole after it
    std::vector<MemBlockInfo_Z> blocks = Walk(*t.heap);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_TRUE(blocks[0].free);
    EXPECT_EQ(blocks[0].ptr, a - 16);
    EXPECT_EQ(blocks[0].size, (16u + 64u) + (16u + 32u));
    ExpectNoAdjacentFree(*t.heap);

    t.heap->Free(c);                       // third: joins the hole before and the free rest after
    EXPECT_EQ(t.heap->GetNbFreeBlocks(), 1u);
    EXPECT_EQ(t.heap->GetNbBlocks(), 0u);
    EXPECT_EQ(t.heap->GetFreeBytes(), initial);
    ExpectNoAdjacentFree(*t.heap);
}

TEST(MemoryManager_Z, ReallocKeepsShrinksOrMoves)
{
    struct Case { const char* name; unsigned long size; bool guard; bool samePtr; u32 size_after; int freeDelta; };
    const Case cases[] = {
        {"same size", 64, true, true, 64, 0},
        {"smaller by 4", 60, true, true, 64, 0},
        {"smaller by 16", 48, true, true, 64, 0},
        {"47 rounds to 48", 47, true, true, 64, 0},
        {"smaller by 20, block after", 44, true, true, 44, 1},
        {"smaller by 20, free after", 44, false, true, 44, 0},
        {"larger", 128, true, false, 128, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHeap t(4096);
        u8* p = (u8*)A(*t.heap, 64);
        ASSERT_NE(p, nullptr);
        if (c.guard) {
            ASSERT_NE(A(*t.heap, 16), nullptr);
        }
        for (int i = 0; i < 64; ++i) p[i] = (u8)i;
        u32 freeBefore = t.heap->GetNbFreeBlocks();
        u64 bytesBefore = t.heap->GetFreeBytes();

        u8* q = (u8*)t.heap->Realloc(p, c.size, "Anonymous Alloc", __FILE__, __LINE__);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q == p, c.samePtr);
        EXPECT_EQ(t.heap->GetBlockSize(q), c.size_after);
        EXPECT_EQ((int)t.heap->GetNbFreeBlocks() - (int)freeBefore, c.freeDelta);
        unsigned long kept = c.size < 64 ? c.size : 64;
        for (unsigned long i = 0; i < kept; ++i) {
            ASSERT_EQ(q[i], (u8)i) << "byte " << i;
        }
        if (c.samePtr && c.size_after < 64) {
            EXPECT_EQ(t.heap->GetFreeBytes(), bytesBefore + (64 - c.size_after));
        }
        ExpectNoAdjacentFree(*t.heap);
    }
}

TEST(MemoryManager_Z, FailedAllocationLeavesTheHeapAsItWas)
{
    TestHeap t(1024);
    u8* p = (u8*)A(*t.heap, 256);
    ASSERT_NE(p, nullptr);
    memset(p, 0x77, 256);
    const u64 freeBytes = t.heap->GetFreeBytes();
    const u32 blocks = t.heap->GetNbBlocks();

    EXPECT_EQ(A(*t.heap, 4096), nullptr);
    EXPECT_EQ(A(*t.heap, ~0ul), nullptr);
    // Realloc that cannot grow: null, and the old block stays allocated and intact.
    EXPECT_EQ(t.heap->Realloc(p, 2048, "Anonymous Alloc", __FILE__, __LINE__), nullptr);
    EXPECT_EQ(t.heap->GetFreeBytes(), freeBytes);
    EXPECT_EQ(t.heap->GetNbBlocks(), blocks);
    EXPECT_EQ(t.heap->GetBlockSize(p), 256u);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(p[i], 0x77);
    }
    EXPECT_TRUE(t.heap->CheckHeap());

    // The injected failure takes exactly one allocation.
    t.heap->SetFailAfter(2);
    EXPECT_NE(A(*t.heap, 8), nullptr);
    EXPECT_EQ(A(*t.heap, 8), nullptr);
    EXPECT_NE(A(*t.heap, 8), nullptr);
}

TEST(MemoryManager_Z, ArenaTooSmallRefusesEverything)
{
    TestHeap t(96);
    EXPECT_EQ(A(*t.heap, 1), nullptr);
    EXPECT_EQ(t.heap->GetNbFreeBlocks(), 0u);
}

TEST(MemoryManager_Z, HeaderFormsPointSixteenBytesBelow)
{
    TestHeap t(4096);
    u8* h = (u8*)t.heap->Alloc(40, 8);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(t.heap->GetBlockSize(h + 16), 40u);
    u8* g = (u8*)t.heap->Realloc(h, 400);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(t.heap->GetBlockSize(g + 16), 400u);
    t.heap->Free(g + 16);
    EXPECT_EQ(t.heap->GetNbBlocks(), 0u);
}

TEST(MemoryManager_Z, RandomTrafficKeepsContentsAndInvariants)
{
    TestHeap t(256 * 1024);
    struct Live { u8* p; unsigned long size; u8 fill; };
    std::vector<Live> live;
    u32 seed = 12345;
    auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
    for (int step = 0; step < 4000; ++step) {
        u32 r = next() % 10;
        if (r < 5 || live.empty()) {
            unsigned long size = next() % 700;
            unsigned long align = 4ul << (next() % 5);
            u8* p = (u8*)A(*t.heap, size, align);
            if (!p) continue;
            ASSERT_EQ((uintptr_t)p % align, 0u);
            u8 fill = (u8)next();
            memset(p, fill, size);
            live.push_back({p, size, fill});
        } else if (r < 8) {
            size_t i = next() % live.size();
            for (unsigned long k = 0; k < live[i].size; ++k) {
                ASSERT_EQ(live[i].p[k], live[i].fill);
            }
            t.heap->Free(live[i].p);
            live[i] = live.back();
            live.pop_back();
        } else {
            size_t i = next() % live.size();
            unsigned long size = next() % 900;
            u8* q = (u8*)t.heap->Realloc(live[i].p, size, "Anonymous Alloc", __FILE__, __LINE__);
            if (!q) continue;
            unsigned long kept = size < live[i].size ? size : live[i].size;
            for (unsigned long k = 0; k < kept; ++k) {
                ASSERT_EQ(q[k], live[i].fill);
            }
            memset(q, live[i].fill, size);
            live[i].p = q;
            live[i].size = size;
        }
        ASSERT_TRUE(t.heap->CheckHeap()) << "step " << step;
    }
    for (Live& l : live) t.heap->Free(l.p);
    EXPECT_EQ(t.heap->GetNbFreeBlocks(), 1u);
    EXPECT_EQ(t.heap->GetNbBlocks(), 0u);
    EXPECT_TRUE(t.heap->CheckHeap());
}

TEST(MemoryManager_Z, GlobalHeapsServeTheEngine)
{
    MemoryManager_Z& heap = GetMemManager();
#ifdef POMMET_HEAP_MALLOC
    EXPECT_TRUE(heap.IsPassThrough());
#endif
    u8* p = (u8*)AllocL_Z(10, "Anonymous Alloc");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ((uintptr_t)p % MEM_DEFAULT_ALIGN, 0u);
    memcpy(p, "pommet!!!", 10);
    // Same rules as the first-fit heap: a small shrink keeps the block, growth copies.
    EXPECT_EQ(ReallocL_Z(p, 8, "Anonymous Alloc"), p);
    u8* q = (u8*)ReallocL_Z(p, 1000, "Anonymous Alloc");
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ((char*)q, "pommet!!!");
    u8* r = (u8*)AllocAlignL_Z(64, 256, "Anonymous Alloc");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ((uintptr_t)r % 256, 0u);
    Free_Z(q);
    Free_Z(r);

    // A failed new yields null without running the constructor.
    heap.SetFailAfter(1);
    HeapProbe* none = new HeapProbe;
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(HeapProbe::built, 0);
    HeapProbe* one = new HeapProbe;
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(HeapProbe::built, 1);
    delete one;
}

TEST(MemoryManager_Z, SecondHeapIsMem1WithTheAuxiliaryTopReserved)
{
    MemoryManager_Z& mem1 = GetMem1Manager();
    EXPECT_NE(&mem1, &GetMemManager());
    EXPECT_EQ(mem1.GetAuxArenaHi(), OSGetMEM1ArenaHi());
    EXPECT_EQ((u8*)mem1.GetAuxArenaHi() - (u8*)mem1.GetAuxArenaLo(), (long)MemoryManager_Z::MEM1_AUX_SIZE);
    EXPECT_EQ(GetMemManager().GetAuxArenaLo(), nullptr);
}

TEST(MemoryManager_Z, FastMemCpyCopiesWholeWords)
{
    struct Case { unsigned long n; int copied; };
    const Case cases[] = {{0, 4}, {1, 4}, {4, 4}, {5, 8}, {12, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        unsigned char src[16], dst[16];
        for (int i = 0; i < 16; ++i) { src[i] = (unsigned char)(i + 1); dst[i] = 0; }
        FastMemCpy(dst, src, c.n);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(dst[i], i < c.copied ? src[i] : 0) << "byte " << i;
    }
}

TEST(MemoryManager_Z, IndexedFirstFitChoosesAsThePlainWalk)
{
    // Mixed allocations, frees and reallocs, alignments 16 to 2,048; the small arena runs
    // full now and then, so failures must agree too. A search from the start tries up to
    // four groups of one level of the index side by side: in the 16 MB arena the heap's
    // top moves across them, in the 1 MB one it lies past four groups of the level below
    // the top. With alignments of 4 and 8 as well, free blocks start at any word.
    struct Case { const char* name; size_t arena; u32 steps, live, seed; bool smallAligns, runsFull; };
    const Case cases[] = {
        {"roomy", 16u << 20, 30000, 400, 1, false, false},
        {"tight", 512u << 10, 30000, 250, 7, false, true},
        {"few blocks", 64u << 10, 5000, 8, 3, false, true},
        {"past four groups", 1u << 20, 20000, 150, 11, false, false},
        {"alignments 4 and 8", 1u << 20, 20000, 200, 5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HeapOp> ops = MakeHeapPattern(c.steps, c.live, c.seed);
        if (c.smallAligns)
            for (size_t i = 0; i < ops.size(); i += 3)
                if (ops[i].kind == HeapOp::ALLOC) ops[i].align = 4u << (i % 2);
        TwinHeaps twins(c.arena);
        twins.ExpectSameSteps(ops);
        EXPECT_EQ(twins.failures > 0, c.runsFull);
    }
}

TEST(MemoryManager_Z, BlocksCutFromAFreeRegionBelowTheLastStillTakeTheFirstFit)
{
    // Objects and texts cut one after another from a hole below the last free block: each
    // size's search starts where its previous one ended. A block freed behind them, or a
    // larger alignment, must still find the first fit by address.
    TwinHeaps twins(1u << 20);
    std::vector<HeapOp> ops;
    u32 id = 0;
    auto alloc = [&](u32 size, u32 align) { ops.push_back({HeapOp::ALLOC, id, size, align}); return id++; };
    auto release = [&](u32 which) { ops.push_back({HeapOp::FREE, which, 0, 0}); };
    const u32 hole = alloc(64 << 10, 16);
    alloc(16, 16);                              // keeps the hole off the last free block
    release(hole);
    std::vector<u32> small, text;
    for (int i = 0; i < 60; ++i) {
        small.push_back(alloc(32, 16));
        text.push_back(alloc(628, 16));
    }
    release(small[3]);                          // far behind both searches
    alloc(32, 16);                              // takes its place
    alloc(32, 16);                              // and on along the hole again
    release(text[5]);
    alloc(600, 16);                             // a smaller text fits there
    alloc(628, 64);                             // more aligned: searches from the start
    release(small[40]);
    release(text[40]);                          // the two merge
    alloc(640, 16);                             // fits the merged block
    alloc(32, 16);
    twins.ExpectSameSteps(ops);
    EXPECT_EQ(twins.failures, 0);

    // The same by hand on one heap: the freed small block is reused before the hole goes on.
    TestHeap t(1u << 20);
    void* h = A(*t.heap, 64 << 10, 16);
    A(*t.heap, 16, 16);
    t.heap->Free(h);
    std::vector<void*> objs;
    for (int i = 0; i < 20; ++i) {
        objs.push_back(A(*t.heap, 32, 16));
        A(*t.heap, 628, 16);
    }
    EXPECT_EQ(objs.front(), h);
    t.heap->Free(objs[2]);
    EXPECT_TRUE(t.heap->CheckHeap());
    EXPECT_EQ(A(*t.heap, 32, 16), objs[2]);
    EXPECT_GT((u8*)A(*t.heap, 32, 16), (u8*)objs.back());
    EXPECT_TRUE(t.heap->CheckHeap());
}

TEST(MemoryManager_Z, StepsOnTheEdgesOfTheIndexChooseAsThePlainWalk)
{
    // The index keeps sizes only to 16 bytes, and all sizes from 1 MB on as one: a free block
    // a few bytes short of a request, or a large one short of a larger request, lies in a
    // page the index offers, and the search must go on to the first block that really fits.
    // A request of 1 GB or more keeps no finger: it fails here, and the requests after it
    // still start from their own. A freed block without free neighbours links in before
    // the next free block: a few pages on, far on, or the last one.
    // Steps: an allocation (size, alignment), or the free of allocation number `size`.
    struct Step { bool free; u32 size, align; };
    struct Case { const char* name; size_t arena; std::vector<Step> steps; int failures = 0; };
    const Case cases[] = {
        {"a few bytes short", 64u << 10, {
            {false, 20, 4}, {false, 16, 4},            // 0: 36 bytes with its header
            {false, 2000, 4},                          // on to another page
            {false, 28, 4}, {false, 16, 4},            // 3: 44 bytes
            {false, 30, 8}, {false, 16, 4},            // 5: 48 bytes
            {true, 0, 0}, {true, 3, 0}, {true, 5, 0},
            {false, 28, 4},                            // 44 bytes: not the first hole, the second
            {false, 28, 8},                            // 8-aligned: the third, or past it
            {false, 20, 4},                            // the first hole at last
        }},
        {"all of them past 1 MB", 16u << 20, {
            {false, 1200u << 10, 16}, {false, 16, 16},  // 0
            {false, 1500u << 10, 16}, {false, 16, 16},  // 2
            {false, 3000u << 10, 16}, {false, 16, 16},  // 4
            {true, 0, 0}, {true, 4, 0},
            {false, 2000u << 10, 16},                  // passes the first hole for the third
            {false, 1100u << 10, 16},                  // the first
            {true, 2, 0},
            {false, 1400u << 10, 64},
            {false, 1200u << 10, 16},                  // only the last free block is left
        }},
        {"a request of a gigabyte", 64u << 10, {
            {false, 100, 16}, {false, 16, 16},         // 0
            {false, 100, 16}, {false, 16, 16},         // 2
            {true, 0, 0},
            {false, 1u << 30, 16},                     // fails
            {false, 100, 16},                          // the first hole
            {true, 2, 0},
            {false, (1u << 30) + 64, 64},              // fails
            {false, 100, 16},                          // the second hole
            {false, 100, 16},
        }, 2},
        {"the next free block after a freed one", 256u << 10, {
            {false, 100, 16}, {false, 100, 16},        // 0, 1
            {false, 2000, 16}, {false, 100, 16},       // 2, 3
            {false, 20000, 16},                        // 4: some 40 pages
            {false, 100, 16}, {false, 100, 16},        // 5, 6
            {true, 3, 0},
            {true, 5, 0},                              // before the last block
            {true, 1, 0},                              // before 3's hole, a few pages on
            {false, 100, 16},                          // 7: in 1's hole
            {false, 100, 16},                          // 8: in 3's hole
            {true, 7, 0},                              // before 5's hole, past block 4
            {false, 100, 16},                          // 9: in 7's hole
            {false, 100, 16},                          // 10: in 5's hole
            {true, 8, 0},                              // before the last block
            {false, 100, 16},
        }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HeapOp> ops;
        u32 id = 0;
        for (const Step& st : c.steps) {
            if (st.free) ops.push_back({HeapOp::FREE, st.size, 0, 0});
            else ops.push_back({HeapOp::ALLOC, id++, st.size, st.align});
        }
        TwinHeaps twins(c.arena);
        twins.ExpectSameSteps(ops);
        EXPECT_EQ(twins.failures, c.failures);
    }
}

TEST(MemoryManager_Z, RecordedBigFileLoadReplaysTheSameOnBothHeaps)
{
    // The main heap's calls while a file of 3,000 text records loads, ends and closes,
    // twice: the second load cuts its blocks from the room the first one left.
    std::vector<HeapOp> ops;
    {
        TestEngine<> env;
        BigFileWriter bf(0x8000);
        for (int i = 0; i < 3000; ++i) {
            PayloadWriter w;
            const std::string name = "Text" + std::to_string(i);
            WriteTxt(w, name, name + std::string(40 + (i * 37) % 500, 'x'));
            ASSERT_TRUE(bf.Add("Txt", name, w));
        }
        const std::vector<uint8_t> file = bf.Bytes();
        const s32 blocks = BigFile_Z::GetNbBlocks(s32(file.size() / BigFile_Z::SECTOR_SIZE), bf.GetBlockSize());
        std::vector<uint8_t> work(file.begin() + BigFile_Z::SECTOR_SIZE, file.end());
        ClassManager_Z& cm = env.Manager();
        HeapRecorder recorder(GetMemManager());
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_TRUE(cm.BeginLoadBigFile("REPLAY.DBR"));
            cm.SetLoadBlockCount(blocks);
            for (s32 i = 0; i < blocks; ++i)
                ASSERT_TRUE(cm.LoadBlock(work.data() + (size_t)i * bf.GetBlockSize(), bf.GetBlockSize()));
            cm.EndLoadBigFile();
            EXPECT_EQ(cm.GetLoadedList().GetSize(), 3000);
            cm.CloseBigFile();
        }
        ops = recorder.Ops();
    }
    ASSERT_GT(ops.size(), 12000u);  // at least an object and its text per record, twice
    TwinHeaps twins(32u << 20);
    twins.ExpectSameSteps(ops);
    EXPECT_EQ(twins.failures, 0);
}
