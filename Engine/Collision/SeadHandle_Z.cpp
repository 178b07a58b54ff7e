/*
 * Files nodes into a two-dimensional grid of cells over the world's X and Z, and answers which
 * nodes lie in a rectangle. Each cell heads a doubly linked list of entries drawn from one pooled
 * array. The entries a node holds are chained through m_NextOfNode, which also links the free list
 * of unused entries. Ref files a node into the cell rectangle from GetRect and returns its chain,
 * UnRef hands that chain back, and SetZone gathers each distinct node of a rectangle into
 * m_NodeList. A loaded grid must pass Check, and its node ids become pointers only in EndLoad.
 */
#include "Collision/SeadHandle_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include "Render/Node_Z.h"
#include <climits>
#include <cmath>

namespace {

void RefuseRecord(const char* why)
{
    // Reports the refused record on the console and, when a load bounds object is current, marks
    // that load failed with the same reason.
    ConsoleReport("SeadHandle_Z : bad grid record: %s", why);
    if (LoadBounds_Z* b = LoadBounds_Z::GetCurrent()) b->SetFailed(why);
}

} // namespace

// m_Unused is only filled by Load.
SeadHandle_Z::SeadHandle_Z() : m_Origin(0.0f, 0.0f), m_Unused(0.0f, 0.0f), m_InvExtent(0.0f, 0.0f) {}

// Leaves a grid of no cells: with a count of 0, Range clamps every span to an empty one.
void SeadHandle_Z::Flush()
{
    m_CellHeads.Flush();
    m_Entries.Flush();
    m_NbColumns = m_NbRows = 0;
    m_InvExtent = Vec2f(0.0f, 0.0f);
    m_FreeHead = -1;
    m_FreeCount = 0;
    m_NbNodes = 0;
}

void SeadHandle_Z::Init(const Vec2f& origin, const Vec2f& extent, s32 cols, s32 rows)
{
    // Flushing first drops the entries of an earlier grid, whose cell indices would not match the
    // new cell count.
    Flush();
    if (cols < 0) cols = 0;
    if (rows < 0) rows = 0;
    m_Origin = origin;
    // A zero extent stores an inverse of 0, so Range maps every coordinate on that axis to 0 and
    // its floor and ceil give the empty span [0, 0).
    m_InvExtent = Vec2f(extent.x != 0.0f ? 1.0f / extent.x : 0.0f, extent.y != 0.0f ? 1.0f / extent.y : 0.0f);
    m_NbColumns = cols;
    m_NbRows = rows;
    // Every cell starts with an empty list (-1); the entry pool stays empty until the first Ref
    // grows it.
    m_CellHeads.SetSize(cols * rows);
    for (s32& h : m_CellHeads) h = -1;
}

// ---------------------------------------------------------------- loading

bool SeadHandle_Z::Load(void** ppData)
{
    // Fields come in record order: origin, m_Unused, inverse extent, then the four counts; the
    // single failure check below covers all ten reads.
    Flush();
    Sys_Z::Read(ppData, m_Origin.x);
    Sys_Z::Read(ppData, m_Origin.y);
    Sys_Z::Read(ppData, m_Unused.x);
    Sys_Z::Read(ppData, m_Unused.y);
    Sys_Z::Read(ppData, m_InvExtent.x);
    Sys_Z::Read(ppData, m_InvExtent.y);
    s32 cols, rows, freeHead, freeCount;
    Sys_Z::Read(ppData, cols);
    Sys_Z::Read(ppData, rows);
    Sys_Z::Read(ppData, freeHead);
    Sys_Z::Read(ppData, freeCount);
    if (LoadBounds_Z* b = LoadBounds_Z::GetCurrent(); b && b->IsFailed()) { Flush(); return false; }

    // Counts are checked against what the record can hold before anything is sized.
    if (cols < 0 || rows < 0) {
        RefuseRecord("negative column or row count");
        return false;
    }
    // The product is taken in 64 bits so that counts such as 100000 x 100000 cannot wrap; each
    // cell head takes 4 bytes of the record.
    const u64 cells = u64(cols) * u64(rows);
    if (cells > u64(INT_MAX) || cells * 4 > Sys_Z::Remaining(*ppData)) {
        RefuseRecord("more cells than the record holds");
        return false;
    }
    m_NbColumns = cols;
    m_NbRows = rows;
    m_FreeHead = freeHead;
    m_FreeCount = freeCount;
    m_CellHeads.SetSize(s32(cells));
    for (s32& h : m_CellHeads) Sys_Z::Read(ppData, h);

    u32 n;
    Sys_Z::Read(ppData, n);
    // n is unsigned and is held to the same two limits, at ENTRY_SIZE bytes an entry.
    if (u64(n) > u64(INT_MAX) || u64(n) * ENTRY_SIZE > Sys_Z::Remaining(*ppData)) {
        RefuseRecord("more entries than the record holds");
        Flush();
        return false;
    }
    m_Entries.SetSize(s32(n));
    for (SeadEntry_Z& e : m_Entries) {
        Sys_Z::Read(ppData, e.m_NextInCell);
        Sys_Z::Read(ppData, e.m_PrevInCell);
        Sys_Z::Read(ppData, e.m_NextOfNode);
        Sys_Z::Read(ppData, e.m_CellIndex);
        Sys_Z::Read(ppData, e.m_NodeId);
        // Pointers stay null here; EndLoad turns the stored node ids into pointers.
        e.m_pNode = nullptr;
    }
    if (LoadBounds_Z* b = LoadBounds_Z::GetCurrent(); b && b->IsFailed()) { Flush(); return false; }

    const char* why = nullptr;
    // Check runs before the grid is used, since Ref and SetZone follow the links with no range
    // checks of their own.
    if (!Check(why)) {
        RefuseRecord(why);
        Flush();
        return false;
    }
    return true;
}

// The invariants the grid operations rely on: every index in range, every cell list well
// linked and holding only entries of its cell, every used entry on its cell's list, the free
// list made of free entries and ending.
bool SeadHandle_Z::Check(const char*& why)
{
    const s32 n = m_Entries.GetSize();
    const s32 cells = m_NbColumns * m_NbRows;
    // -1 is the end marker, so it counts as in range for every link.
    auto inEntries = [n](s32 i) { return i >= -1 && i < n; };

    if (!inEntries(m_FreeHead)) { why = "free head out of range"; return false; }
    if (m_FreeCount < 0 || m_FreeCount > n) { why = "free count out of range"; return false; }
    for (const SeadEntry_Z& e : m_Entries) {
        if (!inEntries(e.m_NextInCell) || !inEntries(e.m_PrevInCell) || !inEntries(e.m_NextOfNode)) {
            why = "entry link out of range";
            return false;
        }
        if (e.m_CellIndex < -1 || e.m_CellIndex >= cells) { why = "entry cell index out of range"; return false; }
    }

    DynArray_Z<u8, 32, 1, 0> seen;   // 1: on a cell list, 2: on the free list
    seen.SetSize(n);
    for (u8& s : seen) s = 0;
    // An entry is marked when first met, so a second visit means a loop or two lists sharing it;
    // this also bounds the whole walk to n steps.
    for (s32 c = 0; c < cells; ++c) {
        s32 h = m_CellHeads[c];
        if (!inEntries(h)) { why = "cell head out of range"; return false; }
        s32 prev = -1;
        while (h != -1) {
            if (seen[h]) { why = "cell list loops or shares an entry"; return false; }
            seen[h] = 1;
            const SeadEntry_Z& e = m_Entries[h];
            if (e.m_CellIndex != c) { why = "entry listed in another cell than its own"; return false; }
            if (e.m_PrevInCell != prev) { why = "cell list back link broken"; return false; }
            prev = h;
            h = e.m_NextInCell;
        }
    }
    // A used entry has a cell index, and one that no cell walk reached would never be found by
    // SetZone.
    for (s32 i = 0; i < n; ++i)
        if (m_Entries[i].m_CellIndex != -1 && !seen[i]) { why = "used entry missing from its cell list"; return false; }
    // The free list runs through m_NextOfNode; meeting an entry already seen on a cell list or
    // earlier on this list stops it, so this walk also ends within n steps.
    for (s32 h = m_FreeHead; h != -1; h = m_Entries[h].m_NextOfNode) {
        if (seen[h] || m_Entries[h].m_CellIndex != -1) { why = "free list loops or holds a used entry"; return false; }
        seen[h] = 2;
    }
    return true;
}

void SeadHandle_Z::EndLoad()
{
    // Each stored id is cleared whether or not it resolves; without a class manager every entry
    // keeps a null node, which SetZone skips.
    ClassManager_Z* cm = gData.m_pClassManager;
    for (SeadEntry_Z& e : m_Entries) {
        const u32 id = e.m_NodeId;
        e.m_NodeId = 0;
        e.m_pNode = nullptr;
        if (!id || !cm) continue;
        BaseObject_ZHdl h;
        cm->UpdateLinkFromId(h, s32(id));
        // NOTE: an id naming an object of another class is kept as null, like an id that
        // does not resolve: the grid writes node flags through its pointers.
        e.m_pNode = dynamic_cast<Node_Z*>(cm->GetPtr(h));
    }
}

// ---------------------------------------------------------------- filing

void SeadHandle_Z::Range(f32 a, f32 b, f32 origin, f32 invExtent, s32 count, s32& first, s32& end) const
{
    // Cell indices along one axis: with origin 0, extent 100 and 10 cells, a = 25 and b = 37 give
    // 2.5 and 3.7, so the cells [2, 4). If first ends at or above end, the span is empty to every
    // loop over it.
    f32 lo = std::floor((a - origin) * invExtent * f32(count));
    f32 hi = std::ceil((b - origin) * invExtent * f32(count));
    // NOTE: values are held within +-1e9 before they become integers (a NaN gives an empty
    // range), which changes no cell range: the grid's counts are far below.
    constexpr f32 LIMIT = 1e9f;
    // x == x is false only for a NaN.
    if (!(lo == lo) || !(hi == hi)) { first = end = 0; return; }
    lo = lo < -LIMIT ? -LIMIT : (lo > LIMIT ? LIMIT : lo);
    hi = hi < -LIMIT ? -LIMIT : (hi > LIMIT ? LIMIT : hi);
    first = s32(lo);
    end = s32(hi);
    // Only the outer bounds are clamped to [0, count].
    if (first < 0) first = 0;
    if (end > count) end = count;
}

void SeadHandle_Z::TouchBorder(f32 a, f32 origin, f32 invExtent, s32 count, s32& first, s32& end) const
{
    // Acts only on an empty span whose coordinate falls exactly on a cell border within [0,
    // count]. With 10 cells, u = 3 gives [2, 4), u = 0 gives [0, 1) and u = 10 gives [9, 10).
    if (first < end) return;
    const f32 u = (a - origin) * invExtent * f32(count);
    if (!(u == std::floor(u)) || !(u >= 0.0f) || !(u <= f32(count))) return;
    const s32 k = s32(u);
    first = k > 0 ? k - 1 : 0;
    end = k < count ? k + 1 : count;
}

void SeadHandle_Z::GetRect(const Sphere_Z& s, Rect_Z& r) const
{
    // Gives the sphere's bounding square in X and Z; the grid's second axis is world Z, so
    // m_Origin.y and m_InvExtent.y hold Z values.
    const f32 rad = s.m_Radius;
    Range(s.m_Center.x - rad, s.m_Center.x + rad, m_Origin.x, m_InvExtent.x, m_NbColumns, r.m_MinX, r.m_MaxX);
    Range(s.m_Center.z - rad, s.m_Center.z + rad, m_Origin.y, m_InvExtent.y, m_NbRows, r.m_MinZ, r.m_MaxZ);
}

bool SeadHandle_Z::NeedUnRef(s32 chain, const Sphere_Z& sphere, Rect_Z& rect)
{
    // Returns false only when the node already has a chain (not -1) and its new rectangle equals
    // the filed one; otherwise rect takes the new value and the node is to be filed again.
    Rect_Z r;
    GetRect(sphere, r);
    if (chain != -1 && r == rect) return false;
    rect = r;
    return true;
}

void SeadHandle_Z::GrowEntries()
{
    // Both callers reach this only with an empty free list, and m_FreeHead is replaced, not
    // appended to. The ENTRY_GROWTH new entries are linked in index order, and the last one ends
    // the list.
    const s32 old = m_Entries.GetSize();
    // Resizing may move the array, which is why callers hold indices rather than references across
    // this call.
    m_Entries.SetSize(old + ENTRY_GROWTH, 1);
    for (s32 i = old; i < old + ENTRY_GROWTH; ++i) {
        SeadEntry_Z& e = m_Entries[i];
        e = SeadEntry_Z();
        e.m_NextOfNode = (i + 1 < old + ENTRY_GROWTH) ? i + 1 : -1;
    }
    m_FreeHead = old;
    m_FreeCount += ENTRY_GROWTH;
}

s32 SeadHandle_Z::GetFreeEntry()
{
    // NOTE: a grid read without a free entry is grown before its first entry is taken.
    if (m_FreeHead < 0) GrowEntries();
    const s32 e = m_FreeHead;
    m_FreeHead = m_Entries[e].m_NextOfNode;
    // The list is refilled as soon as the taken entry was its last, so m_FreeHead is never -1
    // between calls; Ref overwrites the taken entry's m_NextOfNode.
    if (m_FreeHead < 0) GrowEntries();
    m_Entries[e].m_NextOfNode = m_FreeHead;
    --m_FreeCount;
    return e;
}

s32 SeadHandle_Z::Ref(Node_Z* node, const Rect_Z& rect)
{
    // The rectangle is clamped to the grid, so a rectangle wholly outside files nothing and
    // returns -1.
    const s32 x0 = rect.m_MinX < 0 ? 0 : rect.m_MinX, z0 = rect.m_MinZ < 0 ? 0 : rect.m_MinZ;
    const s32 x1 = rect.m_MaxX > m_NbColumns ? m_NbColumns : rect.m_MaxX;
    const s32 z1 = rect.m_MaxZ > m_NbRows ? m_NbRows : rect.m_MaxZ;
    s32 chain = -1;
    for (s32 z = z0; z < z1; ++z) {
        for (s32 x = x0; x < x1; ++x) {
            const s32 cell = x + z * m_NbColumns;
            const s32 e = GetFreeEntry();      // may move the entries: index, never keep references
            const s32 h = m_CellHeads[cell];
            // The new entry is pushed at the head of its cell list, so the old head gets a back
            // link to it.
            if (h != -1) m_Entries[h].m_PrevInCell = e;
            SeadEntry_Z& entry = m_Entries[e];
            entry.m_NextInCell = h;
            entry.m_PrevInCell = -1;
            // Each entry is chained to the one filed before it, so the returned chain lists the
            // node's cells last filed first.
            entry.m_NextOfNode = chain;
            entry.m_CellIndex = cell;
            entry.m_pNode = node;
            entry.m_NodeId = 0;
            m_CellHeads[cell] = e;
            chain = e;
        }
    }
    return chain;
}

bool SeadHandle_Z::IsChainOf(s32 chain, const Node_Z* node) const
{
    // A chain belongs to the node only if its first entry is in range, in use and points at that
    // node.
    return chain >= 0 && chain < m_Entries.GetSize() && m_Entries[chain].m_CellIndex != -1 &&
           m_Entries[chain].m_pNode == node;
}

void SeadHandle_Z::UnRef(s32 chain, const Node_Z* node)
{
    s32 e = chain;
    while (e >= 0 && e < m_Entries.GetSize()) {
        SeadEntry_Z& entry = m_Entries[e];
        // The walk stops at -1, at an index past the pool, at a free entry, or, when node is
        // given, at an entry of another node. With a null node, it frees every used entry the
        // chain reaches.
        if (entry.m_CellIndex == -1 || (node && entry.m_pNode != node)) break;
        const s32 next = entry.m_NextInCell, prev = entry.m_PrevInCell;
        if (next != -1) m_Entries[next].m_PrevInCell = prev;
        if (prev == -1) m_CellHeads[entry.m_CellIndex] = next;
        else m_Entries[prev].m_NextInCell = next;
        // The chain link is saved before m_NextOfNode is reused as the free list link.
        const s32 following = entry.m_NextOfNode;
        entry.m_NextOfNode = m_FreeHead;
        entry.m_CellIndex = -1;
        entry.m_NextInCell = entry.m_PrevInCell = -1;
        entry.m_pNode = nullptr;
        m_FreeHead = e;
        ++m_FreeCount;
        e = following;
    }
}

// ---------------------------------------------------------------- queries

s32 SeadHandle_Z::SetZone(const Vec2f& min, const Vec2f& max)
{
    s32 x0, x1, z0, z1;
    Range(min.x, max.x, m_Origin.x, m_InvExtent.x, m_NbColumns, x0, x1);
    Range(min.y, max.y, m_Origin.y, m_InvExtent.y, m_NbRows, z0, z1);
    // NOTE: a rectangle of no width lying on a cell border (a vertical segment's at x = 0,
    // say) would meet no cell by the bare floor and ceil, and a query there would find
    // nothing; it meets the cells on both sides of the border.
    if (min.x == max.x) TouchBorder(min.x, m_Origin.x, m_InvExtent.x, m_NbColumns, x0, x1);
    if (min.y == max.y) TouchBorder(min.y, m_Origin.y, m_InvExtent.y, m_NbRows, z0, z1);
    s32 count = 0;
    bool full = false;
    for (s32 z = z0; z < z1 && !full; ++z) {
        for (s32 x = x0; x < x1 && !full; ++x) {
            for (s32 e = m_CellHeads[x + z * m_NbColumns]; e != -1; e = m_Entries[e].m_NextInCell) {
                Node_Z* node = m_Entries[e].m_pNode;
                // NODE_ZONE_MARK keeps a node filed in several cells from being listed twice; null
                // nodes, from unresolved ids, are skipped.
                if (!node || (node->GetFlags() & NODE_ZONE_MARK)) continue;
                // The limit is tested only for a node not yet listed, so at most MAX_ZONE_NODES
                // distinct nodes are kept.
                if (count == MAX_ZONE_NODES) {
                    full = true;
                    break;
                }
                node->SetFlags(node->GetFlags() | NODE_ZONE_MARK);
                m_NodeList[count++] = node;
            }
        }
    }
    // m_bToldFull is never reset here, so the report appears once per grid.
    if (full && !m_bToldFull) {
        ConsoleReport("SeadHandle_Z : more than %d nodes in a zone; the rest is left out", MAX_ZONE_NODES);
        m_bToldFull = 1;
    }
    // The marks are cleared before returning, so the flag is set only during this call and the
    // next query starts with none.
    for (s32 i = 0; i < count; ++i) m_NodeList[i]->SetFlags(m_NodeList[i]->GetFlags() & ~NODE_ZONE_MARK);
    m_NbNodes = count;
    return count;
}
