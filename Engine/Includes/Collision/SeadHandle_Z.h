// SeadHandle_Z: a uniform grid over a world's XZ plane whose cells hold lists of references
// to scene nodes. A node whose bounding sphere covers several cells has one entry in each,
// chained together so it leaves the grid in one step. A world owns three (display, omni
// lights, collision), read with the world resource and kept current as nodes move.
// The cell heads and entries live in DynArray_Z on the main heap; the grid grows its entries
// by 16 when the free list runs out and never shrinks until Flush. Main thread only.
#pragma once
#include "Core/DynArray_Z.h"
#include "Core/Math_Z.h"
#include "Core/Primitives_Z.h"
#include "Core/Rect_Z.h"

class Node_Z;

// One reference of one node in one cell.
struct SeadEntry_Z {
    s32         m_NextInCell = -1;      // next entry of the cell's list
    s32         m_PrevInCell = -1;      // previous entry; -1 for the cell's head
    s32         m_NextOfNode = -1;      // next entry of the node's chain, or next free entry
    s32         m_CellIndex = -1;       // -1 for a free entry
    Node_Z*     m_pNode = nullptr;      // the node filed (null for a node id that did not resolve)
    u32         m_NodeId = 0;           // the node's object id, between Load and EndLoad
};

class SeadHandle_Z {
public:
    static constexpr s32 MAX_ZONE_NODES = 4096;    // the node list of SetZone
    static constexpr s32 ENTRY_GROWTH = 16;        // entries added when the free list runs out
    static constexpr int HEADER_SIZE = 40;         // file record: header bytes
    static constexpr int ENTRY_SIZE = 20;          // file record: bytes per entry

                SeadHandle_Z();
                SeadHandle_Z(const SeadHandle_Z&) = delete;
    SeadHandle_Z& operator=(const SeadHandle_Z&) = delete;

    // Reads one grid record. The counts, cell heads, entry links and chains are checked: a
    // malformed record gives a console message, leaves the grid empty and returns false.
    bool        Load(void** ppData);
    void        EndLoad();                  // node ids -> node pointers (only nodes are kept)
    void        Flush();                    // frees every array: an empty grid

    // Cell rectangle of the sphere's XZ square, cut to the grid.
    void        GetRect(const Sphere_Z& sphere, Rect_Z& rect) const;
    // False when chain is not -1 and the sphere's rectangle equals rect; else stores it in rect.
    bool        NeedUnRef(s32 chain, const Sphere_Z& sphere, Rect_Z& rect);
    // Links node into every cell of rect (cut to the grid); the head of its new chain, -1 when empty.
    s32         Ref(Node_Z* node, const Rect_Z& rect);
    // Unlinks a chain and frees its entries. NOTE: the walk stops at an index out of range,
    // at an entry already free and, when node is given, at an entry of another node, so a
    // stale or foreign chain head can never unlink what it does not own.
    void        UnRef(s32 chain, const Node_Z* node = nullptr);
    // True when chain is a used entry of this grid that files node.
    bool        IsChainOf(s32 chain, const Node_Z* node) const;
    s32         GetFreeEntry();             // an entry off the free list (grows it first when empty)
    // Gathers the distinct nodes of the cells under [min, max] (x, z) into the node list.
    // NOTE: the list stops at MAX_ZONE_NODES nodes (a console message says so once).
    s32         SetZone(const Vec2f& min, const Vec2f& max);

    s32         GetNbZoneNodes() const          { return m_NbNodes; }
    Node_Z*     GetZoneNode(s32 i) const        { return m_NodeList[i]; }
    Node_Z* const* GetZoneNodes() const         { return m_NodeList; }

    s32         GetNbColumns() const            { return m_NbColumns; }
    s32         GetNbRows() const               { return m_NbRows; }
    const Vec2f& GetOrigin() const              { return m_Origin; }
    const Vec2f& GetInvExtent() const           { return m_InvExtent; }
    s32         GetCellHead(s32 cell) const     { return m_CellHeads[cell]; }
    s32         GetNbEntries() const            { return m_Entries.GetSize(); }
    const SeadEntry_Z& GetEntry(s32 i) const    { return m_Entries[i]; }
    s32         GetFreeHead() const             { return m_FreeHead; }
    s32         GetFreeCount() const            { return m_FreeCount; }
    // Sets up an empty grid of cols x rows cells over [origin, origin + extent] (tests, tools).
    void        Init(const Vec2f& origin, const Vec2f& extent, s32 cols, s32 rows);

private:
    void        Range(f32 a, f32 b, f32 origin, f32 invExtent, s32 count, s32& first, s32& end) const;
    // An empty range of a point a on a cell border becomes the cells on both sides.
    void        TouchBorder(f32 a, f32 origin, f32 invExtent, s32 count, s32& first, s32& end) const;
    void        GrowEntries();
    bool        Check(const char*& why);

    Vec2f       m_Origin;                   // x and z of the lower corner
    Vec2f       m_Unused;                   // stored in the file; no operation reads it
    Vec2f       m_InvExtent;                // 1 / the grid's width along x and z
    s32         m_NbColumns = 0;
    s32         m_NbRows = 0;
    s32         m_FreeHead = -1;
    s32         m_FreeCount = 0;
    DynArray_Z<s32, 32, 1, 0>         m_CellHeads;
    DynArray_Z<SeadEntry_Z, 32, 1, 0> m_Entries;
    Node_Z*     m_NodeList[MAX_ZONE_NODES];
    s32         m_NbNodes = 0;
    u8          m_bToldFull = 0;            // the full-list message was given
};
