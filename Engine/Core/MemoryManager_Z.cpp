#include "Core/MemoryManager_Z.h"
#include "Core/MemStatus_Z.h"
#include <atomic>
#include "Os.h"
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Header layouts (byte offsets inside the 16 bytes):
//   allocated: +0 u32 size, +4 u16 alignment, +6 u16 mark, +8 previous block, +12 next block
//   free:      +0 owner (allocated block before), +4 u32 size of the whole region,
//              +8 previous free block, +12 next free block
// Links are offsets from the head sentinel. Fields are read through memcpy because the
// same bytes serve as either header over time.
namespace {
constexpr u32 NONE = 0xFFFFFFFFu;
constexpr u32 A_SIZE = 0, A_ALIGN = 4, A_MARK = 6, A_PREV = 8, A_NEXT = 12;
constexpr u32 F_OWNER = 0, F_SIZE = 4, F_PREV = 8, F_NEXT = 12;
constexpr u64 MAX_ARENA = 0xFFFFFF00ull;   // offsets and sizes are 32-bit
constexpr unsigned long MAX_ALIGN = 0x8000;    // the alignment field is 16-bit

constexpr u32 TAIL_AHEAD = 2048;           // bytes fetched ahead of blocks cut from the last free block
constexpr u32 PAGE_SHIFT = 9;              // index pages of 512 bytes: a page seldom holds more than one or two free blocks
// The max tree has 16 children per node (one cache line each), so a path is 4 or 5 nodes.
// With L leaves (a power of two, at least 16), level k holds L >> 4k nodes at [L >> 4k, 2L >> 4k).
constexpr u32 FAN_SHIFT = 4, FAN = 1u << FAN_SHIFT;
constexpr u32 START_GROUPS = 4;            // groups a search from the start tries side by side

// f is a free block of this page other than the last free block (last), which the index
// leaves out: allocation takes it when no other block fits, without touching the index.
// A walk of a page's blocks goes on while the next one passes; it never reaches the
// free-list tail, as the last block stops it first.
inline bool IndexedIn(u32 f, u32 page, u32 last)
{
    return f != last && (f >> PAGE_SHIFT) == page;
}

// Header fields through a base held in a local: stores through the arena's bytes could
// otherwise alias the heap's own members, which the compiler would then reload after each.
inline u32 Rd(const u8* base, u32 off) { u32 v; memcpy(&v, base + off, 4); return v; }
inline void Wr(u8* base, u32 off, u32 value) { memcpy(base + off, &value, 4); }

// The free block after one of this page, if it is another indexed block of the page; else 0.
inline u32 NextInPage(const u8* base, u32 freeTail, u32 next, u32 page)
{
    return next != freeTail && IndexedIn(next, page, Rd(base, freeTail + F_PREV)) ? next : 0;
}

// Tree nodes hold sizes in units of 16 bytes (65,535: that much or more), so that a group
// of 16 nodes is 32 bytes and compares in two steps. The unit is a lower bound that keeps
// the order of sizes: a node that falls short of a request's units holds no fit; one that
// reaches them may (the page's own blocks decide).
typedef u16 Node;
constexpr u32 UNIT_SHIFT = 4;
constexpr u32 MAX_UNITS = 0xFFFFu;
// The larger without a branch (which one is data): an even chance makes it a conditional
// move, fewer steps than masks.
inline u32 MaxU(u32 a, u32 b)
{
    return __builtin_expect_with_probability(b > a, 1, 0.5) ? b : a;
}
inline u32 Units(u32 size) { return size >= (MAX_UNITS << UNIT_SHIFT) ? MAX_UNITS : size >> UNIT_SHIFT; }

// Bit k set: v[k] >= units (units >= 1), over one group of 16 tree nodes. Without branches:
// which child holds the first fit is data, and a mispredicted compare per child cost more
// than the whole group.
inline u32 FitMask16(const Node* v, u32 units)
{
#if defined(__SSE2__)
    // v >= units: units - v saturates to 0.
    const __m128i n = _mm_set1_epi16((short)units);
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_cmpeq_epi16(_mm_subs_epu16(n, _mm_loadu_si128((const __m128i*)v)), zero);
    const __m128i b = _mm_cmpeq_epi16(_mm_subs_epu16(n, _mm_loadu_si128((const __m128i*)(v + 8))), zero);
    return (u32)_mm_movemask_epi8(_mm_packs_epi16(a, b));
#else
    u32 mask = 0;
    for (u32 k = 0; k < FAN; ++k) mask |= (u32)(v[k] >= units) << k;
    return mask;
#endif
}

inline u32 MaxOf16(const Node* v)
{
#if defined(__SSE2__)
    // max(a, b) = (a - b, saturated at 0) + b.
    const __m128i a = _mm_loadu_si128((const __m128i*)v);
    const __m128i b = _mm_loadu_si128((const __m128i*)(v + 8));
    __m128i m = _mm_add_epi16(_mm_subs_epu16(a, b), b);
    __m128i o = _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2));
    m = _mm_add_epi16(_mm_subs_epu16(m, o), o);
    o = _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1));
    m = _mm_add_epi16(_mm_subs_epu16(m, o), o);
    o = _mm_shufflelo_epi16(m, _MM_SHUFFLE(2, 3, 0, 1));
    m = _mm_add_epi16(_mm_subs_epu16(m, o), o);
    return (u32)_mm_extract_epi16(m, 0);
#else
    u32 m = 0;
    for (u32 k = 0; k < FAN; ++k) m = v[k] > m ? v[k] : m;
    return m;
#endif
}

// A finger's key: need is a multiple of 4 (the alignment is at least 4) and the alignment a
// power of two up to 2^15, so both fit 32 bits below 1 GB. 0: no key.
inline u32 FingerKey(u32 need, unsigned long align)
{
    return need < (1u << 30) ? need >> 2 | (u32)__builtin_ctzl(align) << 28 : 0;
}

// The place of key among the n fingers' keys (n a multiple of 4), or n: without a branch
// per finger.
inline u32 FindFinger(const u32* keys, u32 n, u32 key)
{
    u32 hit = 1u << n;
#if defined(__SSE2__)
    const __m128i k4 = _mm_set1_epi32((int)key);
    for (u32 k = 0; k < n; k += 4)
        hit |= (u32)_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_loadu_si128((const __m128i*)(keys + k)), k4))) << k;
#else
    for (u32 k = 0; k < n; ++k) hit |= (u32)(keys[k] == key) << k;
#endif
    return key ? (u32)__builtin_ctz(hit) : n;   // no key matches the unused places
}

// Every one of the n fingers (a multiple of 4) at most f.
inline void PullFingers(u32* from, u32 n, u32 f)
{
#if defined(__SSE2__)
    // Unsigned order through signed compares, with the top bit flipped.
    const __m128i top = _mm_set1_epi32((int)0x80000000u);
    const __m128i v = _mm_set1_epi32((int)f);
    const __m128i vt = _mm_xor_si128(v, top);
    for (u32 k = 0; k < n; k += 4) {
        const __m128i cur = _mm_loadu_si128((const __m128i*)(from + k));
        const __m128i above = _mm_cmpgt_epi32(_mm_xor_si128(cur, top), vt);
        _mm_storeu_si128((__m128i*)(from + k), _mm_or_si128(_mm_and_si128(above, v), _mm_andnot_si128(above, cur)));
    }
#else
    for (u32 k = 0; k < n; ++k) from[k] = f < from[k] ? f : from[k];
#endif
}

// Alignments are powers of two (BadAlign refuses the others).
inline u64 RoundUp(u64 v, u64 a) { return (v + a - 1) & ~(a - 1); }
inline bool BadAlign(unsigned long a) { return a > MAX_ALIGN || (a & (a - 1)) != 0; }
}

// Hot helpers of Alloc and Free, each called from one or two places: inlined.
#define HOT __attribute__((always_inline)) inline

int MemoryManager_Z::s_nNbHeaps = 0;

u32 MemoryManager_Z::Get32(u32 off) const { u32 v; memcpy(&v, m_pBase + off, 4); return v; }
void MemoryManager_Z::Set32(u32 off, u32 value) { memcpy(m_pBase + off, &value, 4); }
u16 MemoryManager_Z::Get16(u32 off) const { u16 v; memcpy(&v, m_pBase + off, 2); return v; }
void MemoryManager_Z::Set16(u32 off, u16 value) { memcpy(m_pBase + off, &value, 2); }

MemoryManager_Z::MemoryManager_Z()
{
    m_bCounted = true;
    bool mem1 = s_nNbHeaps > 0;
    ++s_nNbHeaps;
    u8* lo = (u8*)(mem1 ? OSGetMEM1ArenaLo() : OSGetMEM2ArenaLo());
    u8* hi = (u8*)(mem1 ? OSGetMEM1ArenaHi() : OSGetMEM2ArenaHi());
    if (mem1 && lo && hi && (u64)(hi - lo) > MEM1_AUX_SIZE) {
        m_pAuxLo = hi - MEM1_AUX_SIZE;
        m_pAuxHi = hi;
        hi -= MEM1_AUX_SIZE;
    } else if (mem1) {
        hi = lo;
    }
#ifdef POMMET_HEAP_MALLOC
    m_bPassThrough = true;
    (void)lo;
#else
    Build(lo, hi, true);
#endif
}

MemoryManager_Z::MemoryManager_Z(void* lo, void* hi, bool indexed)
{
    Build((u8*)lo, (u8*)hi, indexed);
}

MemoryManager_Z::~MemoryManager_Z()
{
    if (m_bCounted) {
        // A bank heap lives to program end: blocks may still be freed into it by later
        // destructors, so its index stays too.
        --s_nNbHeaps;
        return;
    }
    std::free(m_pIndexMemory);
    m_pIndexMemory = nullptr;
    m_pPageFirst = nullptr;
    m_pPageMax = nullptr;
}

void MemoryManager_Z::Build(u8* lo, u8* hi, bool indexed)
{
    m_pLo = lo;
    m_pHi = hi;
    if (!lo || !hi || hi <= lo) return;
    if ((u64)(hi - lo) > MAX_ARENA) hi = lo + MAX_ARENA;
    uintptr_t head = RoundUp((uintptr_t)lo, 32);
    uintptr_t tailEnd = (uintptr_t)hi - 17;
    if ((uintptr_t)hi < 17 + head) return;
    uintptr_t tail = tailEnd / 32 * 32;
    // Head sentinel, free-list head, one free block of at least 32 bytes, free-list tail, tail sentinel.
    if (tail < head + 80) return;

    m_pBase = (u8*)head;
    m_nHead = 0;
    m_nTail = (u32)(tail - head);
    m_nFreeHead = 16;
    m_nFreeTail = m_nTail - 16;
    u32 first = 32;

    Set32(m_nHead + A_SIZE, 0);
    Set16(m_nHead + A_ALIGN, 32);
    Set16(m_nHead + A_MARK, 0);
    Set32(m_nHead + A_PREV, NONE);
    Set32(m_nHead + A_NEXT, m_nTail);
    Set32(m_nTail + A_SIZE, 0);
    Set16(m_nTail + A_ALIGN, 32);
    Set16(m_nTail + A_MARK, 0);
    Set32(m_nTail + A_PREV, m_nHead);
    Set32(m_nTail + A_NEXT, NONE);

    Set32(m_nFreeHead + F_OWNER, NONE);
    Set32(m_nFreeHead + F_SIZE, 0);
    Set32(m_nFreeHead + F_PREV, NONE);
    Set32(m_nFreeHead + F_NEXT, first);
    Set32(m_nFreeTail + F_OWNER, NONE);
    Set32(m_nFreeTail + F_SIZE, 0);
    Set32(m_nFreeTail + F_PREV, first);
    Set32(m_nFreeTail + F_NEXT, NONE);

    Set32(first + F_OWNER, m_nHead);
    Set32(first + F_SIZE, m_nFreeTail - first);
    Set32(first + F_PREV, m_nFreeHead);
    Set32(first + F_NEXT, m_nFreeTail);
    m_bValid = true;
    if (indexed) BuildIndex();
}

// ---- Index ------------------------------------------------------------------------------
// Kept in host memory beside the arena, zeroed lazily by the system: only the pages the
// heap reaches cost anything. Without it the heap walks its free list as before.
void MemoryManager_Z::BuildIndex()
{
    const u32 pages = (m_nFreeTail >> PAGE_SHIFT) + 1;
    u32 leaves = FAN;
    while (leaves < pages) leaves <<= 1;
    // One block for both; the tree on a cache line boundary, so that a group of 16 nodes is
    // half a line (a large calloc starts 16 bytes into a page).
    m_pIndexMemory = std::calloc(2 * (size_t)leaves * sizeof(Node) + (size_t)leaves * sizeof(u32) + 64, 1);
    if (!m_pIndexMemory) return;
    m_pPageMax = (u16*)RoundUp((uintptr_t)m_pIndexMemory, 64);
    m_pPageFirst = (u32*)(m_pPageMax + 2 * (size_t)leaves);
    m_nLeaves = leaves;   // the one free block is the last: nothing to enter
}

HOT void MemoryManager_Z::RaisePageMax(u32 page, u32 value)
{
    // The page and the node above it without a test (whether the value is larger is data);
    // higher nodes, which hold the largest of 256 pages or more, seldom change: there a
    // test stops at the first one as large.
    Node* const t = m_pPageMax;
    value = Units(value);
    u32 n = m_nLeaves, i = page;
    const u32 leaf = t[n + i];
    t[n + i] = (Node)MaxU(leaf, value);
    n >>= FAN_SHIFT;
    i >>= FAN_SHIFT;
    const u32 parent = t[n + i];
    t[n + i] = (Node)MaxU(parent, value);
    while (n >= FAN) {
        n >>= FAN_SHIFT;
        i >>= FAN_SHIFT;
        if (t[n + i] >= value) break;
        t[n + i] = (Node)value;
    }
}

void MemoryManager_Z::SetPageMax(u32 page, u32 value)
{
    value = Units(value);
    m_pPageMax[m_nLeaves + page] = (Node)value;
    // A node holds at least the largest page below it: a larger value is copied up; a
    // smaller one is left for the search, which sets a node right when it finds it too large.
    for (u32 n = m_nLeaves, i = page; n >= FAN; n >>= FAN_SHIFT, i >>= FAN_SHIFT) {
        Node& parent = m_pPageMax[(n >> FAN_SHIFT) + (i >> FAN_SHIFT)];
        if (parent >= value) break;
        parent = (Node)value;
    }
}

void MemoryManager_Z::RecomputePage(u32 page)
{
    u8* const base = m_pBase;
    const u32 last = Rd(base, m_nFreeTail + F_PREV);
    u32 largest = 0;
    for (u32 f = m_pPageFirst[page]; f && IndexedIn(f, page, last); f = Rd(base, f + F_NEXT)) {
        const u32 size = Rd(base, f + F_SIZE);
        largest = size > largest ? size : largest;
    }
    SetPageMax(page, largest);
}

HOT void MemoryManager_Z::IndexUnlinked(u32 f, u32 size, u32 next, u32 into)
{
    u32* const first = m_pPageFirst;
    const u32 page = f >> PAGE_SHIFT;
    if (first[page] == f) first[page] = NextInPage(m_pBase, m_nFreeTail, next, page);
    // A block of the same page that took f in is larger than f was, and is entered next:
    // the page's largest is its size or stays.
    if (into != NONE && (into >> PAGE_SHIFT) == page) return;
    if (Units(size) >= m_pPageMax[m_nLeaves + page]) RecomputePage(page);   // it may have been the largest
}

HOT void MemoryManager_Z::IndexTaken(u32 f, u32 next, u32 others)
{
    u32* const first = m_pPageFirst;
    const u32 page = f >> PAGE_SHIFT;
    const u32 after = NextInPage(m_pBase, m_nFreeTail, next, page);
    const u32 cur = first[page];
    first[page] = cur == f ? after : cur;
    SetLeafAndParent(page, others);
}

HOT void MemoryManager_Z::IndexSplit(u32 f, u32 nf, u32 nsize, u32 others)
{
    // nf (smaller, higher) takes f's place in the list: below any finger that f was below it
    // fits no more than f did, so the fingers stay. Nothing of f's page followed f when nf
    // lies in a later page, nor preceded nf in its own. Chosen without branches: the page
    // (same or next) is data.
    u32* const first = m_pPageFirst;
    const u32 page = f >> PAGE_SHIFT, npage = nf >> PAGE_SHIFT;
    const u32 cur = first[page];
    first[page] = cur == f ? (page == npage ? nf : 0) : cur;
    first[npage] = page == npage ? first[npage] : nf;
    // In f's page nf is one more of its blocks; above the page's node the tree already
    // holds f's size, larger than nf's.
    if (page == npage) {
        SetLeafAndParent(page, nsize > others ? nsize : others);
    } else {
        SetLeafAndParent(page, others);
        RaisePageMax(npage, nsize);
    }
}

HOT void MemoryManager_Z::SetLeafAndParent(u32 page, u32 value)
{
    // The node above the page is set right at once: a cut usually lowers the page's largest,
    // and a node left too large would send the next search down to it for nothing.
    Node* const t = m_pPageMax;
    const u32 n = m_nLeaves;
    t[n + page] = (Node)Units(value);
    t[(n >> FAN_SHIFT) + (page >> FAN_SHIFT)] = (Node)MaxOf16(t + n + (page & ~(FAN - 1)));
}

HOT void MemoryManager_Z::IndexLinked(u32 f)
{
    u8* const base = m_pBase;
    u32* const first = m_pPageFirst;
    const u32 page = f >> PAGE_SHIFT;
    PullFingers(m_FingerFrom, NB_FINGERS, f);           // a block below a finger may fit now
    const u32 cur = first[page];
    first[page] = cur - 1 >= f ? f : cur;   // none (0) or a later one: f comes first
    RaisePageMax(page, Rd(base, f + F_SIZE));
}

HOT u32 MemoryManager_Z::PageFrom(u32 page, u32 units) const
{
    Node* t = m_pPageMax;   // nodes that over-state their children are set right on the way
    if (page >= m_nLeaves) return NONE;
    // A search from a finger usually goes on in the finger's own page.
    if (page != 0 && t[m_nLeaves + page] >= units) return page;
    u32 n = m_nLeaves, i = page;
    bool across = true;     // false: node i of level n is known to hold a fit
    if (page == 0) {
        // From the start. Every indexed block lies below the last free block: the search
        // starts at the lowest level whose first groups of 16 nodes (up to four) cover that
        // block's page, and nothing after them can hold a fit. The groups are tried side by
        // side, one step down the tree less than a single group a level up.
        // The level is kept for the last block's page, which rarely changes.
        const u32 top = Rd(m_pBase, m_nFreeTail + F_PREV) >> PAGE_SHIFT;
        if (top != m_nStartTop) {
            u32 span = FAN;             // pages under a group of level n
            while (START_GROUPS * span <= top && (n >> FAN_SHIFT) >= FAN) {
                n >>= FAN_SHIFT;
                span <<= FAN_SHIFT;
            }
            const bool covered = START_GROUPS * span > top;
            if (!covered)
                while (n >= FAN) n >>= FAN_SHIFT;   // a large heap: from the top level
            m_nStartTop = top;
            m_nStartLevel = n;
            m_nStartGroups = covered ? top / span + 1 : 0;
        }
        n = m_nStartLevel;
        if (const u32 groups = m_nStartGroups) {
            u64 mask = 0;
            for (u32 g = 0; g < groups; ++g) mask |= (u64)FitMask16(t + n + g * FAN, units) << (g * FAN);
            if (!mask) return NONE;
            i = (u32)__builtin_ctzll(mask);
            across = false;
        }
    }
    for (;; across = true) {
        if (!across) {
            // Node i is the place to go down from.
        } else if (i >= n) {
            return NONE;
        } else if (n < FAN) {
            // The top level (fewer than 16 nodes): across it.
            while (i < n && t[n + i] < units) ++i;
            if (i == n) return NONE;
        } else {
            // Across: the rest of i's group of 16 at this level.
            const u32 group = i & ~(FAN - 1);
            const u32 mask = FitMask16(t + n + group, units) & (~0u << (i & (FAN - 1)));
            if (!mask) {
                const u32 end = group + FAN;
                if (end == n) return NONE;          // nothing to the right
                n >>= FAN_SHIFT;                    // climb: the groups after this one, a level up
                i = end >> FAN_SHIFT;
                continue;
            }
            i = group + (u32)__builtin_ctz(mask);
        }
        // Down: the first child large enough, level by level.
        while (n < m_nLeaves) {
            const u32 mask = FitMask16(t + (n << FAN_SHIFT) + (i << FAN_SHIFT), units);
            if (!mask) break;
            n <<= FAN_SHIFT;
            i = (i << FAN_SHIFT) + (u32)__builtin_ctz(mask);
        }
        if (n == m_nLeaves) return i;
        // This node held a size its children no longer have: set it right, go on after it.
        t[n + i] = (Node)MaxOf16(t + (n << FAN_SHIFT) + (i << FAN_SHIFT));
        ++i;
    }
}

HOT u32 MemoryManager_Z::FindFit(u32 need, unsigned long align, u32& gap, s64& rest)
{
    u8* const base = m_pBase;
    const u32 freeTail = m_nFreeTail;
    const u32 freeHead = m_nFreeHead;
    if (!m_pPageMax) {
        for (u32 f = Rd(base, freeHead + F_NEXT); f != freeTail; f = Rd(base, f + F_NEXT)) {
            const uintptr_t data = (uintptr_t)(base + f) + 16;
            gap = (u32)(RoundUp(data, align) - data);
            rest = (s64)Rd(base, f + F_SIZE) - ((s64)need + gap);
            if (rest >= 0) return f;
        }
        return NONE;
    }
    // Below the finger of this request's size and alignment nothing fits it: the search
    // starts there (a finger of a smaller request would do too, but one far behind costs a
    // climb of the tree, dearer than the descent from the top). It covers every block below
    // its answer either way, so the answer becomes the finger.
    const u32 key = FingerKey(need, align);
    u32 mine = FindFinger(m_FingerKey, NB_FINGERS, key), from = 0;
    if (mine < NB_FINGERS) {
        from = m_FingerFrom[mine];
    } else if (key) {
        mine = m_nNextFinger;
        m_nNextFinger = (mine + 1) % NB_FINGERS;
        m_FingerKey[mine] = key;
    }
    // Pages whose largest block is smaller than need cannot hold the first fit; in a page
    // that may, its blocks are tried in address order (the alignment gap decides). Indexed
    // blocks all lie below the last free block: a finger at or past it leaves none to try.
    const u32 last = Rd(base, freeTail + F_PREV);
    // The alignment gap of a block from the low bits of its data's address.
    const u32 dataLow = (u32)(uintptr_t)base + 16, alignLow = (u32)align - 1;
    const u32 units = Units(need);
    for (u32 page = from < last ? PageFrom(from >> PAGE_SHIFT, units) : NONE; page != NONE;
         page = PageFrom(page + 1, units)) {
        // The page holds a block of need's units, so it has a first block (one that fits,
        // unless need and the largest share a unit). Its blocks are tried in order; the
        // largest of the others, those before the choice and those after it, gives the
        // page's largest once the choice is cut (no second walk).
        u32 f = m_pPageFirst[page], others = 0;
        u32 size = Rd(base, f + F_SIZE), g = (0u - (dataLow + f)) & alignLow;
        while ((u64)size < (u64)need + g) {
            others = MaxU(others, size);
            f = Rd(base, f + F_NEXT);
            if (!IndexedIn(f, page, last)) goto nextPage;
            size = Rd(base, f + F_SIZE);
            g = (0u - (dataLow + f)) & alignLow;
        }
        for (u32 o = Rd(base, f + F_NEXT); IndexedIn(o, page, last); o = Rd(base, o + F_NEXT))
            others = MaxU(others, Rd(base, o + F_SIZE));
        gap = g;
        rest = (s64)size - ((s64)need + g);
        m_nFitOthers = others;
        m_FingerFrom[mine] = f;
        return f;
    nextPage:;
    }
    m_FingerFrom[mine] = freeTail;      // no indexed block fits: all of them lie below it
    // The last free block, after all the others: the usual home of a new block while loading.
    if (last == freeHead) return NONE;
    const uintptr_t data = (uintptr_t)(base + last) + 16;
    gap = (u32)(RoundUp(data, align) - data);
    rest = (s64)Rd(base, last + F_SIZE) - ((s64)need + gap);
    return rest >= 0 ? last : NONE;
}

HOT u32 MemoryManager_Z::FindFreeAtOrAbove(u32 off) const
{
    u8* const base = m_pBase;
    const u32 freeTail = m_nFreeTail;
    const u32 freeHead = m_nFreeHead;
    if (!m_pPageMax) {
        u32 f = Rd(base, freeHead + F_NEXT);
        while (f != freeTail && f < off) f = Rd(base, f + F_NEXT);
        return f;
    }
    const u32 page = off >> PAGE_SHIFT;
    const u32 last = Rd(base, freeTail + F_PREV);
    for (u32 f = m_pPageFirst[page]; f && IndexedIn(f, page, last); f = Rd(base, f + F_NEXT))
        if (f >= off) return f;
    // The next page with a free block (a header at least, so a unit): usually among the
    // next few pages, whose leaves (exact, unlike the nodes above) one compare covers.
    u32 from = page + 1;
    if (from + FAN <= m_nLeaves) {
        if (const u32 mask = FitMask16(m_pPageMax + m_nLeaves + from, 1))
            return m_pPageFirst[from + (u32)__builtin_ctz(mask)];
        from += FAN;
    }
    const u32 next = PageFrom(from, 1);
    if (next != NONE) return m_pPageFirst[next];
    return last != freeHead && last >= off ? last : freeTail;
}

u32 MemoryManager_Z::FreeNeighbourAbove(u32 h, u32 end) const
{
    u8* const base = m_pBase;
    const bool indexed = m_pPageMax != nullptr;
    const u32 tail = m_nTail;
    const u32 head = m_nHead;
    const u32 freeTail = m_nFreeTail;
    const u32 freeHead = m_nFreeHead;
    if (indexed) {
        // Regions tile the arena: a free block starts where an allocated block ends unless
        // the next allocated block does. A free neighbour of h gives the answer at once.
        const u32 next = Rd(base, h + A_NEXT);
        if (end != (next == tail ? freeTail : next)) return end;
        const u32 prev = Rd(base, h + A_PREV);
        const u32 below = (prev == head ? freeHead + 16 : prev + 16) + Rd(base, prev + A_SIZE);
        if (below != h) return Rd(base, below + F_NEXT);
    }
    return FindFreeAtOrAbove(h);
}

bool MemoryManager_Z::TakeFailure()
{
    return m_nFailAfter > 0 && --m_nFailAfter == 0;
}

HOT u32 MemoryManager_Z::AllocBlock(unsigned long size, unsigned long align)
{
    u8* const base = m_pBase;
    const bool indexed = m_pPageMax != nullptr;
    const u32 freeTail = m_nFreeTail;
    const u32 freeHead = m_nFreeHead;
    if (!m_bValid) return NONE;
    if (align < 4) align = 4;
    if (BadAlign(align) || size > MAX_ARENA) return NONE;
    const u64 need = RoundUp(size, align) + 16;
    if (need > MAX_ARENA) return NONE;

    u32 gap = 0;
    s64 rest = -1;
    const u32 f = FindFit((u32)need, align, gap, rest);
    if (f == NONE) return NONE;
    const u32 fsize = Rd(base, f + F_SIZE);
    const u32 last = Rd(base, freeTail + F_PREV);

    u32 owner = Rd(base, f + F_OWNER);
    u32 fprev = Rd(base, f + F_PREV);
    u32 fnext = Rd(base, f + F_NEXT);
    u32 h = f + gap;
    u32 bsize = (u32)(need - 16);

    if (rest < 16) {
        // Too little left for a free header: the block takes the whole region.
        bsize += (u32)rest;
        Wr(base, fprev + F_NEXT, fnext);
        Wr(base, fnext + F_PREV, fprev);
        if (indexed) {
            if (f != last) IndexTaken(f, fnext, m_nFitOthers);
            else if (fprev != freeHead) IndexUnlinked(fprev, Rd(base, fprev + F_SIZE), freeTail, NONE);   // the new last
        }
    } else {
        u32 nf = h + 16 + bsize;
        Wr(base, nf + F_OWNER, h);
        Wr(base, nf + F_SIZE, (u32)rest);
        Wr(base, nf + F_PREV, fprev);
        Wr(base, nf + F_NEXT, fnext);
        Wr(base, fprev + F_NEXT, nf);
        Wr(base, fnext + F_PREV, nf);
        if (indexed && f != last) IndexSplit(f, nf, (u32)rest, m_nFitOthers);   // a split last block leaves a new last block
        if (bsize <= TAIL_AHEAD && (u32)rest > TAIL_AHEAD + 16 + bsize) {
            // Small blocks taken one after another from a large free region (a big file
            // loading): the lines as far ahead as this block's own are fetched for writing,
            // so its headers and contents do not each wait for memory.
            for (u32 k = 0; k < 16 + bsize; k += 64) __builtin_prefetch(base + nf + TAIL_AHEAD + k, 1);
        }
    }
    // The bytes skipped for alignment belong to the block before.
    if (gap > 0) Wr(base, owner + A_SIZE, Rd(base, owner + A_SIZE) + gap);

    // The allocated block after the owner starts where f's region ended (no two free regions
    // touch): known without waiting for the owner's header.
    const u32 fend = f + fsize;
    const u32 onext = fend == freeTail ? m_nTail : fend;
    Wr(base, h + A_SIZE, bsize);
    const u16 alignMark[2] = {(u16)align, 0};
    memcpy(base + h + A_ALIGN, alignMark, 4);
    Wr(base, h + A_PREV, owner);
    Wr(base, h + A_NEXT, onext);
    Wr(base, owner + A_NEXT, h);
    Wr(base, onext + A_PREV, h);
    return h;
}

HOT void MemoryManager_Z::FreeBlock(u32 h)
{
    u8* const base = m_pBase;
    const bool indexed = m_pPageMax != nullptr;
    const u32 freeTail = m_nFreeTail;
    const u32 freeHead = m_nFreeHead;
    const u32 hsize = Rd(base, h + A_SIZE);
    const u32 hprev = Rd(base, h + A_PREV);
    const u32 hnext = Rd(base, h + A_NEXT);
    const u32 last0 = Rd(base, freeTail + F_PREV);
    // The free neighbours of h (NONE: none), and the first free block at or above h when
    // known (NONE: not yet).
    u32 lower, upper, above;
    if (indexed) {
        // Regions tile the arena: a free block lies between two allocated ones wherever one
        // does not end at the other's start. Both neighbours come from the headers beside h,
        // without waiting for a free block's header.
        // Their headers are fetched before the tests that say whether they are free: a
        // mispredicted test would otherwise start the wait only once it is resolved.
        const u32 end = h + 16 + hsize;
        __builtin_prefetch(base + end);
        upper = end != (hnext == m_nTail ? freeTail : hnext) ? end : NONE;
        const u32 below = (hprev == m_nHead ? freeHead + 16 : hprev + 16) + Rd(base, hprev + A_SIZE);
        __builtin_prefetch(base + below);
        lower = below != h ? below : NONE;
        above = upper;
    } else {
        above = FindFreeAtOrAbove(h);
        const u32 p = Rd(base, above + F_PREV);
        upper = above < hnext && above != freeTail ? above : NONE;
        lower = p > hprev && p != freeHead ? p : NONE;
    }
    Wr(base, hprev + A_NEXT, hnext);
    Wr(base, hnext + A_PREV, hprev);

    // The freed region, and p: the free block before it in the list.
    u32 region, p, psize0 = 0;
    if (lower != NONE) {
        region = p = lower;
        psize0 = Rd(base, p + F_SIZE);
        Wr(base, p + F_SIZE, psize0 + hsize + 16);
    } else {
        const u32 f = above != NONE ? above : FindFreeAtOrAbove(h);
        p = Rd(base, f + F_PREV);
        region = h;
        Wr(base, h + F_OWNER, hprev);
        Wr(base, h + F_SIZE, hsize + 16);
        Wr(base, h + F_PREV, p);
        Wr(base, h + F_NEXT, f);
        Wr(base, p + F_NEXT, h);
        Wr(base, f + F_PREV, h);
    }
    if (upper != NONE) {
        const u32 f = upper;
        const u32 fnext = Rd(base, f + F_NEXT);
        const u32 fsize = Rd(base, f + F_SIZE);
        Wr(base, region + F_SIZE, Rd(base, region + F_SIZE) + fsize);
        Wr(base, region + F_NEXT, fnext);
        Wr(base, fnext + F_PREV, region);
        if (indexed && f != last0) IndexUnlinked(f, fsize, fnext, region);
    }
    if (indexed) {
        const u32 last1 = Rd(base, freeTail + F_PREV);
        if (region != last1) IndexLinked(region);
        else if (region == p && p != last0) IndexUnlinked(p, psize0, freeTail, NONE);   // p took in the last block
        if (region == h && region == last1 && p != freeHead) IndexLinked(p);     // the old last block is last no more
    }
}

u32 MemoryManager_Z::ReallocBlock(u32 h, unsigned long size)
{
    u32 align = Get16(h + A_ALIGN);
    u32 old = Get32(h + A_SIZE);
    if (size > MAX_ARENA) return NONE;
    u64 want = RoundUp(size, align);
    if (want > old) {
        if (TakeFailure()) return NONE;
        u32 nh = AllocBlock(size, align);
        if (nh == NONE) return NONE;
        u32 n = Get32(nh + A_SIZE) < old ? Get32(nh + A_SIZE) : old;
        FastMemCpy(m_pBase + nh + 16, m_pBase + h + 16, n);
        FreeBlock(h);
        return nh;
    }
    u32 diff = old - (u32)want;
    if (diff < 17) return h;

    // Shrink: the tail becomes a free block owned by this one.
    Set32(h + A_SIZE, (u32)want);
    InsertFreeAfterShrink(h, h + 16 + (u32)want, diff);
    return h;
}

void MemoryManager_Z::InsertFreeAfterShrink(u32 h, u32 region, u32 size)
{
    u8* const base = m_pBase;
    const bool indexed = m_pPageMax != nullptr;
    const u32 freeTail = m_nFreeTail;
    const u32 freeHead = m_nFreeHead;
    u32 f = FreeNeighbourAbove(h, region + size);
    u32 p = Rd(base, f + F_PREV);
    const u32 last0 = Rd(base, freeTail + F_PREV);
    u32 hnext = Rd(base, h + A_NEXT);
    u32 merged = NONE, mergedSize = 0;
    if (f < hnext && f != freeTail) {
        // The free block right after merges into the new one.
        u32 fnext = Rd(base, f + F_NEXT);
        merged = f;
        mergedSize = Rd(base, f + F_SIZE);
        size += mergedSize;
        f = fnext;
    }
    Wr(base, region + F_OWNER, h);
    Wr(base, region + F_SIZE, size);
    Wr(base, region + F_PREV, p);
    Wr(base, region + F_NEXT, f);
    Wr(base, p + F_NEXT, region);
    Wr(base, f + F_PREV, region);
    if (indexed) {
        if (merged != NONE && merged != last0) IndexUnlinked(merged, mergedSize, f, region);
        if (region != Rd(base, freeTail + F_PREV)) IndexLinked(region);
        else if (merged == NONE && p != freeHead) IndexLinked(p);   // the old last block is last no more
    }
}

void* MemoryManager_Z::Alloc(unsigned long size, const char*, const char*, long, unsigned long align)
{
    void* p;
    if (m_bPassThrough) {
        p = PassAlloc(size, align);
    } else if (TakeFailure()) {
        p = nullptr;
    } else {
        u32 h = AllocBlock(size, align);
        p = h == NONE ? nullptr : m_pBase + h + 16;
    }
    if (m_pTrace) m_pTrace({MemTraceEvent_Z::ALLOC, p, nullptr, (u32)size, (u32)align}, m_pTraceUser);
    return p;
}

void* MemoryManager_Z::Alloc(unsigned long size, unsigned long align)
{
    void* p = Alloc(size, nullptr, nullptr, 0, align);
    return p ? (u8*)p - 16 : nullptr;
}

void* MemoryManager_Z::Realloc(void* p, unsigned long size, const char* tag, const char* file, long line)
{
    if (!p) return Alloc(size, tag, file, line, MEM_DEFAULT_ALIGN);
    void* q;
    if (m_bPassThrough) {
        q = PassRealloc(p, size);
    } else {
        u32 h = ReallocBlock((u32)((u8*)p - m_pBase) - 16, size);
        q = h == NONE ? nullptr : m_pBase + h + 16;
    }
    if (m_pTrace) m_pTrace({MemTraceEvent_Z::REALLOC, q, p, (u32)size, 0}, m_pTraceUser);
    return q;
}

void* MemoryManager_Z::Realloc(void* p, unsigned long size)
{
    void* q = Realloc(p ? (u8*)p + 16 : nullptr, size, nullptr, nullptr, 0);
    return q ? (u8*)q - 16 : nullptr;
}

void MemoryManager_Z::Free(void* p)
{
    if (!p) return;
    if (m_bPassThrough) PassFree(p);
    else FreeBlock((u32)((u8*)p - m_pBase) - 16);
    if (m_pTrace) m_pTrace({MemTraceEvent_Z::FREE, p, nullptr, 0, 0}, m_pTraceUser);
}

// --- Pass-through to malloc -------------------------------------------------------------
// Header before the pointer: u32 size, u16 alignment, u16 mark, u64 distance to malloc's block.

// The blocks the two bank heaps pass to malloc, and their bytes, for the memory status (the
// only heaps that pass through are the two banks).
namespace {
struct PassTally {
    std::atomic<const MemoryManager_Z*> heap{nullptr};
    std::atomic<s64> blocks{0};
    std::atomic<s64> bytes{0};
};
PassTally sPassTally[2];

PassTally* TallyOf(const MemoryManager_Z* heap, bool create)
{
    for (PassTally& t : sPassTally) {
        if (t.heap.load(std::memory_order_relaxed) == heap) return &t;
        const MemoryManager_Z* none = nullptr;
        if (create && t.heap.compare_exchange_strong(none, heap)) return &t;
        if (create && t.heap.load() == heap) return &t;
    }
    return nullptr;
}

void PassCount(const MemoryManager_Z* heap, s64 blocks, s64 bytes)
{
    if (PassTally* t = TallyOf(heap, true)) {
        t->blocks.fetch_add(blocks, std::memory_order_relaxed);
        t->bytes.fetch_add(bytes, std::memory_order_relaxed);
    }
}

void PassCounts(const MemoryManager_Z* heap, u32& blocks, u64& bytes)
{
    const PassTally* t = TallyOf(heap, false);
    const s64 nb = t ? t->blocks.load(std::memory_order_relaxed) : 0;
    const s64 nbytes = t ? t->bytes.load(std::memory_order_relaxed) : 0;
    blocks = nb > 0 ? u32(nb) : 0;
    bytes = nbytes > 0 ? u64(nbytes) : 0;
}
} // namespace

void* MemoryManager_Z::PassAlloc(unsigned long size, unsigned long align)
{
    if (TakeFailure()) return nullptr;
    if (align < 4) align = 4;
    if (BadAlign(align) || size > MAX_ARENA) return nullptr;
    u64 want = RoundUp(size, align);
    u8* raw = (u8*)malloc(want + align + 16);
    if (!raw) return nullptr;
    u8* p = (u8*)RoundUp((uintptr_t)raw + 16, align);
    u32 s = (u32)want;
    u16 a = (u16)align, mark = 0;
    u64 back = (u64)(p - raw);
    memcpy(p - 16, &s, 4);
    memcpy(p - 12, &a, 2);
    memcpy(p - 10, &mark, 2);
    memcpy(p - 8, &back, 8);
    PassCount(this, 1, s64(want));
    return p;
}

void* MemoryManager_Z::PassRealloc(void* p, unsigned long size)
{
    u8* b = (u8*)p;
    u32 old;
    u16 align;
    memcpy(&old, b - 16, 4);
    memcpy(&align, b - 12, 2);
    if (size > MAX_ARENA) return nullptr;
    u64 want = RoundUp(size, align);
    if (want <= old) {
        if (old - want >= 17) {
            u32 s = (u32)want;
            memcpy(b - 16, &s, 4);
            PassCount(this, 0, -s64(old - want));
        }
        return p;
    }
    void* q = PassAlloc(size, align);
    if (!q) return nullptr;
    memcpy(q, p, old);
    PassFree(p);
    return q;
}

void MemoryManager_Z::PassFree(void* p)
{
    u64 back;
    u32 size;
    memcpy(&back, (u8*)p - 8, 8);
    memcpy(&size, (u8*)p - 16, 4);
    PassCount(this, -1, -s64(size));
    free((u8*)p - back);
}

// --- Inspection -------------------------------------------------------------------------

u32 MemoryManager_Z::GetBlockSize(const void* p) const
{
    u32 s;
    memcpy(&s, (const u8*)p - 16, 4);
    return s;
}

void MemoryManager_Z::WalkBlocks(MemBlockVisitor_Z visit, void* user) const
{
    if (!m_bValid || m_bPassThrough) return;
    u32 a = Get32(m_nHead + A_NEXT);
    u32 f = Get32(m_nFreeHead + F_NEXT);
    while (a != m_nTail || f != m_nFreeTail) {
        MemBlockInfo_Z info{};
        if (f != m_nFreeTail && (a == m_nTail || f < a)) {
            info.ptr = m_pBase + f;
            info.size = Get32(f + F_SIZE);
            info.free = true;
            f = Get32(f + F_NEXT);
        } else {
            info.ptr = m_pBase + a + 16;
            info.size = Get32(a + A_SIZE);
            info.align = Get16(a + A_ALIGN);
            info.free = false;
            a = Get32(a + A_NEXT);
        }
        visit(info, user);
    }
}

MemStatus_Z GetMemStatus(const MemoryManager_Z& heap)
{
    MemStatus_Z st;
    if (heap.IsPassThrough()) {
        st.passThrough = true;
        PassCounts(&heap, st.usedBlocks, st.usedBytes);
        return st;
    }
    heap.WalkBlocks(
        [](const MemBlockInfo_Z& b, void* user) {
            MemStatus_Z& s = *(MemStatus_Z*)user;
            if (b.free) {
                ++s.freeBlocks;
                s.freeBytes += b.size;
                if (b.size > s.largestFree) s.largestFree = b.size;
            } else {
                ++s.usedBlocks;
                s.usedBytes += b.size;
            }
        },
        &st);
    return st;
}

u64 MemoryManager_Z::GetFreeBytes() const
{
    u64 total = 0;
    if (!m_bValid || m_bPassThrough) return 0;
    for (u32 f = Get32(m_nFreeHead + F_NEXT); f != m_nFreeTail; f = Get32(f + F_NEXT)) total += Get32(f + F_SIZE);
    return total;
}

u64 MemoryManager_Z::GetLargestFree() const
{
    u64 largest = 0;
    if (!m_bValid || m_bPassThrough) return 0;
    for (u32 f = Get32(m_nFreeHead + F_NEXT); f != m_nFreeTail; f = Get32(f + F_NEXT))
        if (Get32(f + F_SIZE) > largest) largest = Get32(f + F_SIZE);
    return largest;
}

u32 MemoryManager_Z::GetNbFreeBlocks() const
{
    u32 n = 0;
    if (!m_bValid || m_bPassThrough) return 0;
    for (u32 f = Get32(m_nFreeHead + F_NEXT); f != m_nFreeTail; f = Get32(f + F_NEXT)) ++n;
    return n;
}

u32 MemoryManager_Z::GetNbBlocks() const
{
    u32 n = 0;
    if (!m_bValid || m_bPassThrough) return 0;
    for (u32 a = Get32(m_nHead + A_NEXT); a != m_nTail; a = Get32(a + A_NEXT)) ++n;
    return n;
}

bool MemoryManager_Z::CheckHeap() const
{
    if (m_bPassThrough || !m_bValid) return true;
    // Both lists in address order with consistent back links.
    for (u32 a = m_nHead; a != m_nTail; a = Get32(a + A_NEXT)) {
        u32 n = Get32(a + A_NEXT);
        if (n <= a || n > m_nTail || Get32(n + A_PREV) != a) return false;
    }
    for (u32 f = m_nFreeHead; f != m_nFreeTail; f = Get32(f + F_NEXT)) {
        u32 n = Get32(f + F_NEXT);
        if (n <= f || n > m_nFreeTail || Get32(n + F_PREV) != f) return false;
    }
    // Regions tile the arena between the sentinels; a free region is never followed by another.
    u32 cursor = m_nFreeHead + 16 + Get32(m_nHead + A_SIZE);
    u32 a = Get32(m_nHead + A_NEXT);
    u32 f = Get32(m_nFreeHead + F_NEXT);
    bool lastFree = false;
    while (cursor != m_nFreeTail) {
        if (a != m_nTail && cursor == a) {
            cursor = a + 16 + Get32(a + A_SIZE);
            a = Get32(a + A_NEXT);
            lastFree = false;
        } else if (f != m_nFreeTail && cursor == f) {
            if (lastFree) return false;
            u32 owner = Get32(f + F_OWNER);
            if (owner != m_nHead && owner + 16 + Get32(owner + A_SIZE) != f) return false;
            cursor = f + Get32(f + F_SIZE);
            f = Get32(f + F_NEXT);
            lastFree = true;
        } else {
            return false;
        }
        if (cursor > m_nFreeTail) return false;
    }
    if (a != m_nTail || f != m_nFreeTail) return false;
    if (!m_pPageMax) return true;
    // The index: each page's first and largest free block as the list has them (the last
    // free block left out), and every tree node at least as large as its children.
    f = Get32(m_nFreeHead + F_NEXT);
    const u32 lastBlock = Get32(m_nFreeTail + F_PREV);
    for (u32 page = 0; page < m_nLeaves; ++page) {
        u32 first = 0, largest = 0;
        for (; f != m_nFreeTail && IndexedIn(f, page, lastBlock); f = Get32(f + F_NEXT)) {
            if (!first) first = f;
            if (Get32(f + F_SIZE) > largest) largest = Get32(f + F_SIZE);
        }
        if (m_pPageFirst[page] != first || m_pPageMax[m_nLeaves + page] != Units(largest)) return false;
    }
    for (u32 n = m_nLeaves; n >= FAN; n >>= FAN_SHIFT)
        for (u32 i = 0; i < n; i += FAN)
            if (m_pPageMax[(n >> FAN_SHIFT) + (i >> FAN_SHIFT)] < MaxOf16(m_pPageMax + n + i)) return false;
    // The fingers: no indexed free block below one fits its request.
    const u32 last = Get32(m_nFreeTail + F_PREV);
    for (u32 k = 0; k < NB_FINGERS; ++k) {
        const u32 key = m_FingerKey[k];
        if (!key) continue;
        const u64 need = (u64)(key & 0x0FFFFFFFu) << 2, align = 1ull << (key >> 28);
        for (f = Get32(m_nFreeHead + F_NEXT); f != m_nFreeTail && f != last && f < m_FingerFrom[k]; f = Get32(f + F_NEXT)) {
            const uintptr_t data = (uintptr_t)(m_pBase + f) + 16;
            const u64 gap = RoundUp(data, align) - data;
            if ((u64)Get32(f + F_SIZE) >= need + gap) return false;
        }
    }
    return true;
}

void FastMemCpy(unsigned char* dst, const unsigned char* src, unsigned long n)
{
    // The words of the loop "copy while the offset is below n", in one call.
    memcpy(dst, src, n ? (size_t)RoundUp(n, 4) : 4);
}

MemoryManager_Z& GetMemManager()
{
    static MemoryManager_Z heap;
    return heap;
}

MemoryManager_Z& GetMem1Manager()
{
    GetMemManager();   // the MEM1 heap must be the second built
    static MemoryManager_Z heap;
    return heap;
}

// NOTE: new asks for MEM_DEFAULT_ALIGN instead of the console's 4 (see the header).
void* HeapObject_Z::operator new(size_t size) noexcept { return GetMemManager().Alloc(size, "Anonymous New", __FILE__, __LINE__, MEM_DEFAULT_ALIGN); }
void* HeapObject_Z::operator new[](size_t size) noexcept { return GetMemManager().Alloc(size, "Anonymous New", __FILE__, __LINE__, MEM_DEFAULT_ALIGN); }
void* HeapObject_Z::operator new(size_t size, const char* tag, const char* file, long line) noexcept { return GetMemManager().Alloc(size, tag, file, line, MEM_DEFAULT_ALIGN); }
void* HeapObject_Z::operator new[](size_t size, const char* tag, const char* file, long line) noexcept { return GetMemManager().Alloc(size, tag, file, line, MEM_DEFAULT_ALIGN); }
void HeapObject_Z::operator delete(void* p) noexcept { if (p) Free_Z(p); }
void HeapObject_Z::operator delete[](void* p) noexcept { if (p) Free_Z(p); }
void HeapObject_Z::operator delete(void* p, const char*, const char*, long) noexcept { if (p) Free_Z(p); }
void HeapObject_Z::operator delete[](void* p, const char*, const char*, long) noexcept { if (p) Free_Z(p); }
