/*
 * Serializes scene records field by field into a PayloadWriter, with each write order fixing that
 * record's byte layout. GridBuilder builds the grid records that worlds carry: a node's world
 * sphere becomes a rectangle of cells. Each covered cell gets one entry at the head of its doubly
 * linked cell list, and the node's entries are chained to each other through nextOfNode. Add
 * returns that chain's last entry, which the node record keeps with its cell rectangle.
 */
#include "SceneWriters.h"
#include <cmath>

namespace {

void Rect(PayloadWriter& w, const SceneRect& r)
{
    w.S32(r.minX);
    w.S32(r.minZ);
    w.S32(r.maxX);
    w.S32(r.maxZ);
}

template <size_t N> void Floats(PayloadWriter& w, const std::array<float, N>& a)
{
    for (float v : a) w.F32(v);
}

// With an empty class name only the no-object marker is written; the object name and payload are
// ignored.
void Nested(PayloadWriter& w, const NestedObjectRecord& o)
{
    if (o.className.empty()) w.NoObject();
    else w.Object(o.className, o.objectName, o.payload);
}

void Links(PayloadWriter& w, const std::vector<std::string>& names)
{
    w.U32(uint32_t(names.size()));
    for (const std::string& n : names) w.Link(n);
}

} // namespace

// Reordering or dropping any of these writes shifts every later field of the node record.
void WriteNode(PayloadWriter& w, const std::string& objectName, const NodeRecord& n)
{
    w.Name(objectName);
    w.Link(n.father);
    w.Link(n.headSon);
    w.Link(n.prevBrother);
    w.Link(n.nextBrother);
    w.Link(n.object);
    Nested(w, n.data);
    w.Link(n.light);
    w.Link(n.fog);
    w.Link(n.userDefine);
    Floats(w, n.rotInWorld);
    Floats(w, n.invRotInWorld);
    WriteSceneVec(w, n.translation);
    w.S32(n.displayEntry);
    w.F32(n.rotation.w);
    w.F32(n.rotation.x);
    w.F32(n.rotation.y);
    w.F32(n.rotation.z);
    WriteSceneVec(w, n.scale);
    w.S32(n.collisionEntry);
    w.F32(n.soundRangeIn);
    w.F32(n.soundRangeOut);
    Rect(w, n.displayCells);
    Rect(w, n.collisionCells);
    w.U32(n.flags);
    Floats(w, n.world);
    Floats(w, n.invWorld);
}

void WriteLight(PayloadWriter& w, const std::string& objectName, const ObjectHeadRecord& head, const LightRecord& l)
{
    WriteObjectHead(w, objectName, head);
    w.F32(l.rotation.w);
    w.F32(l.rotation.x);
    w.F32(l.rotation.y);
    w.F32(l.rotation.z);
    WriteSceneVec(w, l.color);
    WriteSceneVec(w, l.direction);
    WriteSceneVec(w, l.ambient);
    // Three zero bytes follow the one-byte flag, filling out a full word before the sphere offset.
    w.U8(l.subTreeLight);
    w.U8(0);
    w.U8(0);
    w.U8(0);
    WriteSceneVec(w, l.sphereOffset);
}

void WriteOmni(PayloadWriter& w, const std::string& objectName, const ObjectHeadRecord& head, const OmniRecord& o)
{
    WriteObjectHead(w, objectName, head);
    WriteSceneVec(w, o.color);
    w.F32(o.attenuation[0]);
    w.F32(o.attenuation[1]);
    w.F32(o.range[0]);
    w.F32(o.range[1]);
    w.U8(o.enabled);
}

void WriteFog(PayloadWriter& w, const std::string& objectName) { w.Name(objectName); }

void WriteCollisionVol(PayloadWriter& w, const std::string& objectName, const ObjectHeadRecord& head,
                       const CollisionVolRecord& v)
{
    WriteObjectHead(w, objectName, head);
    w.U32(uint32_t(v.boxes.size()));
    for (const CollisionVolBoxRecord& b : v.boxes) {
        Floats(w, b.matrix);
        Floats(w, b.toBox);
    }
    w.S32(v.inMessage);
    w.S32(v.outMessage);
    // Unlike nodeAnims and matAnims, no count precedes these links.
    for (const std::string& n : v.nodeParams) w.Link(n);
    Floats(w, v.floatParams);
    Links(w, v.nodeAnims);
    Links(w, v.matAnims);
    w.Name(v.agentClass);
    w.F32(v.animDelay);
}

void WriteEmiter(PayloadWriter& w, const std::string& objectName, const ObjectHeadRecord& head,
                 const std::array<float, 4>& shape)
{
    WriteObjectHead(w, objectName, head);
    Floats(w, shape);
}

void WriteGrid(PayloadWriter& w, const GridRecord& g)
{
    w.F32(g.originX);
    w.F32(g.originZ);
    w.F32(g.unused0);
    w.F32(g.unused1);
    w.F32(g.invExtentX);
    w.F32(g.invExtentZ);
    w.S32(g.columns);
    w.S32(g.rows);
    w.S32(g.freeHead);
    w.S32(g.freeCount);
    // The cell heads carry no count; there are columns times rows of them.
    for (int32_t h : g.cellHeads) w.S32(h);
    w.U32(uint32_t(g.entries.size()));
    for (const GridEntryRecord& e : g.entries) {
        w.S32(e.nextInCell);
        w.S32(e.prevInCell);
        w.S32(e.nextOfNode);
        w.S32(e.cellIndex);
        w.Link(e.node);
    }
}

void WriteWorld(PayloadWriter& w, const std::string& objectName, const WorldRecord& world)
{
    w.Name(objectName);
    w.U32(world.collectableSlots);
    Links(w, world.nodes);
    Links(w, world.removedNodes);
    Links(w, world.omniNodes);
    w.Link(world.root);
    WriteGrid(w, world.displayGrid);
    WriteGrid(w, world.omniGrid);
    WriteGrid(w, world.collisionGrid);
    w.U32(uint32_t(world.animFrames.size()));
    for (const NestedObjectRecord& f : world.animFrames) Nested(w, f);
    Links(w, world.cameraZones);
    Links(w, world.graphs);
    Links(w, world.occluders);
    Links(w, world.cullMasks);
    w.Link(world.warp);
    w.Link(world.gameObj);
}

// ---------------------------------------------------------------- grid builder

GridBuilder::GridBuilder(float originX, float originZ, float width, float depth, int32_t columns, int32_t rows)
{
    // Inverses are kept so a position maps to a cell as (pos - origin) * inv * count: with origin
    // -8, width 16 and 4 columns, x = 0 gives 8 / 16 * 4 = 2; a zero width makes the inverse
    // infinite. Every cell head starts at -1, an empty cell.
    m_Grid.originX = originX;
    m_Grid.originZ = originZ;
    m_Grid.invExtentX = 1.0f / width;
    m_Grid.invExtentZ = 1.0f / depth;
    m_Grid.columns = columns;
    m_Grid.rows = rows;
    m_Grid.cellHeads.assign(size_t(columns) * size_t(rows), -1);
}

// The cell range of [a, b] as the engine computes it: floor and ceil of the scaled ends, the
// first raised to 0 and the end lowered to the count.
static void CellRange(float a, float b, float origin, float inv, int32_t count, int32_t& first, int32_t& end)
{
    // Example: centre x 0, radius 1, origin -8, width 16, 4 columns: -1 gives 1.75, floored to 1;
    // 1 gives 2.25, ceiled to 3; the cells are 1 and 2, end exclusive. A span wholly outside the
    // grid yields first >= end, so no cell.
    first = int32_t(std::floor((a - origin) * inv * float(count)));
    end = int32_t(std::ceil((b - origin) * inv * float(count)));
    if (first < 0) first = 0;
    if (end > count) end = count;
}

// x picks columns and z picks rows; maxX and maxZ are exclusive ends.
SceneRect GridBuilder::RectOf(const SceneSphere& s) const
{
    SceneRect r;
    const float rad = s.radius;
    CellRange(s.center.x - rad, s.center.x + rad, m_Grid.originX, m_Grid.invExtentX, m_Grid.columns, r.minX, r.maxX);
    CellRange(s.center.z - rad, s.center.z + rad, m_Grid.originZ, m_Grid.invExtentZ, m_Grid.rows, r.minZ, r.maxZ);
    return r;
}

// Free entries are threaded through nextOfNode and added 16 at a time, each linking to the next
// and the last to -1. On the first call entries 0 to 15 are made and 0 is returned, leaving
// freeCount 15.
int32_t GridBuilder::FreeEntry()
{
    auto grow = [this] {
        const int32_t old = int32_t(m_Grid.entries.size());
        m_Grid.entries.resize(size_t(old) + 16);
        for (int32_t i = old; i < old + 16; ++i) m_Grid.entries[size_t(i)].nextOfNode = i + 1 < old + 16 ? i + 1 : -1;
        m_Grid.freeHead = old;
        m_Grid.freeCount += 16;
    };
    if (m_Grid.freeHead < 0) grow();
    const int32_t e = m_Grid.freeHead;
    m_Grid.freeHead = m_Grid.entries[size_t(e)].nextOfNode;
    // Taking the last free entry grows the list at once, so freeHead is never negative after a
    // call.
    if (m_Grid.freeHead < 0) grow();
    // Add overwrites this link with the node's own chain.
    m_Grid.entries[size_t(e)].nextOfNode = m_Grid.freeHead;
    --m_Grid.freeCount;
    return e;
}

// Cells are visited row by row; each new entry is pushed in front of its cell's list and points
// back to the node's previous entry, so the returned index walks the node's entries from last to
// first, or is -1 when no cell is covered.
int32_t GridBuilder::Add(const std::string& node, const SceneSphere& worldSphere, SceneRect& cells)
{
    cells = RectOf(worldSphere);
    int32_t chain = -1;
    for (int32_t z = cells.minZ; z < cells.maxZ; ++z) {
        for (int32_t x = cells.minX; x < cells.maxX; ++x) {
            // Row-major index: x 2, z 1 in 4 columns gives cell 6.
            const int32_t cell = x + z * m_Grid.columns;
            const int32_t e = FreeEntry();
            const int32_t h = m_Grid.cellHeads[size_t(cell)];
            // The old head's back link now points at the new entry, keeping the cell list doubly
            // linked.
            if (h != -1) m_Grid.entries[size_t(h)].prevInCell = e;
            GridEntryRecord& entry = m_Grid.entries[size_t(e)];
            entry.nextInCell = h;
            entry.prevInCell = -1;
            entry.nextOfNode = chain;
            entry.cellIndex = cell;
            entry.node = node;
            m_Grid.cellHeads[size_t(cell)] = e;
            chain = e;
        }
    }
    return chain;
}
