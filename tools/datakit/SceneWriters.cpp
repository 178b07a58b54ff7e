#include "SceneWriters.h"
#include "GameWriters.h"
#include "GeometryWriters.h"
#include "AnimWriters.h"
#include "RenderWriters.h"
#include "PathWriters.h"
#include "SoundWriters.h"
#include <cmath>

SceneMat3 SceneIdentity3() { return {1, 0, 0, 0, 1, 0, 0, 0, 1}; }
SceneMat4 SceneIdentity4() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

void WriteSceneVec(PayloadWriter& w, const SceneVec3& v)
{
    w.F32(v.x);
    w.F32(v.y);
    w.F32(v.z);
}

void WriteSceneSphere(PayloadWriter& w, const SceneSphere& s)
{
    WriteSceneVec(w, s.center);
    w.F32(s.radius);
}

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

void WriteObjectHead(PayloadWriter& w, const std::string& objectName, const ObjectHeadRecord& head)
{
    w.Name(objectName);
    WriteSceneSphere(w, head.sphere);
    w.Bytes(head.geometry.data(), head.geometry.size());
    w.U16(head.kind);
    w.U16(head.flags);
}

void WriteObjectDataHead(PayloadWriter& w, const std::string& objectName, const ObjectDataHeadRecord& head)
{
    w.Name(objectName);
    w.U32(head.flags);
    WriteSceneSphere(w, head.sphere);
}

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
    first = int32_t(std::floor((a - origin) * inv * float(count)));
    end = int32_t(std::ceil((b - origin) * inv * float(count)));
    if (first < 0) first = 0;
    if (end > count) end = count;
}

SceneRect GridBuilder::RectOf(const SceneSphere& s) const
{
    SceneRect r;
    const float rad = s.radius;
    CellRange(s.center.x - rad, s.center.x + rad, m_Grid.originX, m_Grid.invExtentX, m_Grid.columns, r.minX, r.maxX);
    CellRange(s.center.z - rad, s.center.z + rad, m_Grid.originZ, m_Grid.invExtentZ, m_Grid.rows, r.minZ, r.maxZ);
    return r;
}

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
    if (m_Grid.freeHead < 0) grow();
    m_Grid.entries[size_t(e)].nextOfNode = m_Grid.freeHead;
    --m_Grid.freeCount;
    return e;
}

int32_t GridBuilder::Add(const std::string& node, const SceneSphere& worldSphere, SceneRect& cells)
{
    cells = RectOf(worldSphere);
    int32_t chain = -1;
    for (int32_t z = cells.minZ; z < cells.maxZ; ++z) {
        for (int32_t x = cells.minX; x < cells.maxX; ++x) {
            const int32_t cell = x + z * m_Grid.columns;
            const int32_t e = FreeEntry();
            const int32_t h = m_Grid.cellHeads[size_t(cell)];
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

// ---------------------------------------------------------------- sample world

namespace {

constexpr uint16_t KIND_MESH = 6, KIND_LIGHT = 13, KIND_COLLISIONVOL = 15, KIND_OMNI = 17;
constexpr uint16_t OBJFLAG_NO_COLLISION_GRID = 0x20;
constexpr uint32_t NODE_LIGHTING_CHANGED = 0x8;

SceneVec3 Add(const SceneVec3& a, const SceneVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
SceneVec3 Sub(const SceneVec3& a, const SceneVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// A small box mesh around its origin in one material, kept out of the collision grid.
MeshRecord SmallBoxMesh(const SceneVec3& half, const std::string& material)
{
    MeshRecord m;
    m.head.kind = KIND_MESH;
    m.head.flags = OBJFLAG_NO_COLLISION_GRID;
    AddMeshBox(m, {0.0f, 0.0f, 0.0f}, half, 0);
    m.materials = {material};
    FitMeshSphere(m);
    return m;
}

// Appends the quad a, b, c, d (counter-clockwise seen from its front) as one strip, its
// normal from the first three corners, texture corners 0 to 1.
void AddMeshQuad(MeshRecord& m, const SceneVec3& a, const SceneVec3& b, const SceneVec3& c, const SceneVec3& d)
{
    const SceneVec3 u = Sub(b, a), v = Sub(c, a);
    SceneVec3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    n = {n.x / len, n.y / len, n.z / len};
    const uint32_t normal = uint32_t(m.normals.size());
    m.normals.push_back(n);
    const uint32_t uv0 = uint32_t(m.uvs.size());
    m.uvs.insert(m.uvs.end(), {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}});
    const uint16_t base = uint16_t(m.points.size());
    m.points.insert(m.points.end(), {a, b, c, d});
    // Strip order 0, 1, 3, 2: both triangles keep the corners' turn.
    MeshStripRecord s;
    s.indices = {base, uint16_t(base + 1), uint16_t(base + 3), uint16_t(base + 2)};
    s.flags = STRIP_FIRST_OUTWARD;
    std::vector<uint32_t> attribs;
    for (uint32_t k : {0u, 1u, 3u, 2u}) attribs.push_back(((uv0 + k) << 16) | normal);
    m.strips.push_back(s);
    m.attribs.push_back(attribs);
}

// A collidable node of the ground at t (no rotation) carrying a mesh, filed in both grids.
NodeRecord GroundNode(const std::string& name, const SceneVec3& t, const std::string& mesh, const SceneSphere& local,
                      GridBuilder& display, GridBuilder& collision, const std::string& dataName)
{
    NodeRecord n = NodeAt(t, mesh);
    n.data.className = "MeshData";
    n.data.objectName = dataName;
    WriteMeshData(n.data.payload, dataName, {0, local});
    const SceneSphere world{Add(local.center, t), local.radius};
    n.displayEntry = display.Add(name, world, n.displayCells);
    n.collisionEntry = collision.Add(name, world, n.collisionCells);
    return n;
}


} // namespace

std::vector<SceneRecord> MakeSampleWorld()
{
    // The sky, the materials, their textures and the sample picture come first.
    std::vector<SceneRecord> records = MakeSampleRender();
    auto record = [&records](const std::string& cls, const std::string& name) -> PayloadWriter& {
        records.push_back({cls, name, {}});
        return records.back().payload;
    };

    // Scene objects.
    ObjectHeadRecord sunHead;
    sunHead.kind = KIND_LIGHT;
    sunHead.flags = OBJFLAG_NO_COLLISION_GRID;
    sunHead.sphere = {{0.0f, 0.0f, 1.0f}, 1.0f};
    LightRecord sun;
    sun.color = {1.0f, 0.95f, 0.8f};
    sun.ambient = {0.3f, 0.3f, 0.35f};
    WriteLight(record("Light", "SampleSunLight"), "SampleSunLight", sunHead, sun);

    ObjectHeadRecord lampHead;
    lampHead.kind = KIND_OMNI;
    lampHead.sphere = {{0.0f, 0.0f, 0.0f}, 4.0f};
    OmniRecord lamp;
    lamp.color = {1.0f, 0.6f, 0.2f};
    lamp.attenuation[0] = lamp.attenuation[1] = 2.0f;
    lamp.range[0] = lamp.range[1] = 4.0f;
    WriteOmni(record("Omni", "SampleLampOmni"), "SampleLampOmni", lampHead, lamp);

    ObjectHeadRecord volHead;
    volHead.kind = KIND_COLLISIONVOL;
    volHead.sphere = {{0.0f, 0.5f, 0.0f}, 1.5f};
    CollisionVolRecord vol;
    vol.boxes.resize(1);
    // A 2 x 1 x 2 box standing on the ground beside the crate, which can be pushed into it.
    vol.boxes[0].toBox = {0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, -0.5f, 0.0f, 1.0f};
    vol.inMessage = 1;
    vol.outMessage = 2;
    vol.nodeParams[0] = "SampleMarker";
    vol.agentClass = "VolumeAgent_Z";
    WriteCollisionVol(record("CollisionVol", "SampleTriggerVol"), "SampleTriggerVol", volHead, vol);

    // Nodes: the root's sons are Sun, Lamp, Trigger in list order; Marker hangs under Trigger.
    const SceneVec3 sunAt{0.0f, 5.0f, 0.0f}, lampAt{3.0f, 1.0f, -2.0f}, trigAt{-3.0f, 0.0f, 0.0f}, markAt{1.0f, 0.0f, 0.0f};
    GridBuilder display(-8.0f, -8.0f, 16.0f, 16.0f, 4, 4);
    GridBuilder omni(-8.0f, -8.0f, 16.0f, 16.0f, 4, 4);
    GridBuilder collision(-8.0f, -8.0f, 16.0f, 16.0f, 4, 4);

    NodeRecord root;
    root.headSon = "SampleSun";
    root.flags |= NODE_LIGHTING_CHANGED;   // the first world update hands the lights down

    NodeRecord sunNode = NodeAt(sunAt, "SampleSunLight");
    sunNode.nextBrother = "SampleLamp";
    sunNode.displayEntry = display.Add("SampleSun", {Add(sunAt, {0.0f, 0.0f, 1.0f}), 1.0f}, sunNode.displayCells);

    NodeRecord lampNode = NodeAt(lampAt, "SampleLampOmni");
    lampNode.prevBrother = "SampleSun";
    lampNode.nextBrother = "SampleTrigger";
    lampNode.displayEntry = omni.Add("SampleLamp", {lampAt, 4.0f}, lampNode.displayCells);

    NodeRecord trigNode = NodeAt(trigAt, "SampleTriggerVol");
    trigNode.prevBrother = "SampleLamp";
    trigNode.nextBrother = "SamplePath";
    trigNode.headSon = "SampleMarker";
    const SceneSphere trigWorld{Add(trigAt, volHead.sphere.center), volHead.sphere.radius};
    trigNode.displayEntry = display.Add("SampleTrigger", trigWorld, trigNode.displayCells);
    trigNode.collisionEntry = collision.Add("SampleTrigger", trigWorld, trigNode.collisionCells);

    NodeRecord markNode;
    markNode.father = "SampleTrigger";
    markNode.translation = markAt;
    const SceneVec3 markWorld = Add(trigAt, markAt);
    markNode.world = Translated(markWorld);
    markNode.invWorld = Translated({-markWorld.x, -markWorld.y, -markWorld.z});

    // A walking path over the ground, its node at the origin.
    const SplineRecord path = SmoothSpline({{-6.0f, 0.0f, 6.0f}, {-2.0f, 0.0f, 5.0f}, {2.0f, 0.0f, 6.0f}, {6.0f, 0.0f, 5.0f}});
    const SceneSphere pathSphere{{0.0f, 0.0f, 5.5f}, 6.5f};
    WriteSpline(record("Spline", "SamplePathSpline"), "SamplePathSpline", PathHead(KIND_SPLINE, pathSphere), path);
    NodeRecord pathNode;
    pathNode.father = "SampleRoot";
    pathNode.prevBrother = "SampleTrigger";
    pathNode.nextBrother = "SampleGraphPoint";
    pathNode.object = "SamplePathSpline";
    pathNode.displayEntry = display.Add("SamplePath", pathSphere, pathNode.displayCells);

    // A small graph over the ground: a chain of five points from x = -6 to 6 with a branch
    // to (0, 0, 7) from the middle; its graph point stands on the middle vertex.
    GraphRecord graph;
    graph.levels.push_back(MakeGraphLevel(
        {{-6.0f, 0.0f, 2.0f}, {-3.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 3.0f}, {3.0f, 0.0f, 2.0f}, {6.0f, 0.0f, 2.0f},
         {0.0f, 0.0f, 7.0f}},
        {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {2, 5}}, 2));
    WriteGraph(record("Graph", "SampleGraph"), "SampleGraph", PathHead(KIND_GRAPH), graph);
    WriteGraphDummy(record("GraphDummy", "SampleGraphDummy"), "SampleGraphDummy", PathHead(KIND_GRAPHDUMMY), 0);
    const SceneVec3 graphAt{0.0f, 0.0f, 3.0f};
    NodeRecord graphNode = NodeAt(graphAt, "SampleGraphDummy");
    graphNode.prevBrother = "SamplePath";
    graphNode.nextBrother = "SampleHidden";
    graphNode.displayEntry = display.Add("SampleGraphPoint", {graphAt, 0.0f}, graphNode.displayCells);

    // A cull mask: a 3 x 3 square standing across the camera's view at z = -6 (the camera of
    // a game stands at the origin looking along -z), and a small mesh just behind it.
    const SplineZoneRecord mask = OneZone({{-1.5f, -1.5f, -6.0f}, {1.5f, -1.5f, -6.0f}, {1.5f, 1.5f, -6.0f},
                                           {-1.5f, 1.5f, -6.0f}}, 0.0f);
    WriteCullMask(record("CullMask", "SampleCullMask"), "SampleCullMask",
                  PathHead(KIND_CULLMASK, {{0.0f, 0.0f, -6.0f}, 2.2f}), mask);
    const MeshRecord hiddenMesh = SmallBoxMesh({0.35f, 0.35f, 0.35f}, "SampleStone");
    WriteMesh(record("Mesh", "SampleHiddenMesh"), "SampleHiddenMesh", hiddenMesh);
    const SceneVec3 hiddenAt{0.0f, 0.0f, -7.0f};
    NodeRecord hiddenNode = NodeAt(hiddenAt, "SampleHiddenMesh");
    hiddenNode.prevBrother = "SampleGraphPoint";
    hiddenNode.nextBrother = "SampleSlab";
    hiddenNode.data.className = "MeshData";
    hiddenNode.data.objectName = "SampleHiddenData";
    WriteMeshData(hiddenNode.data.payload, "SampleHiddenData", {0, hiddenMesh.head.sphere});
    hiddenNode.displayEntry = display.Add("SampleHidden", {hiddenAt, 0.5f}, hiddenNode.displayCells);

    WriteNode(record("Node", "SampleRoot"), "SampleRoot", root);
    WriteNode(record("Node", "SampleSun"), "SampleSun", sunNode);
    WriteNode(record("Node", "SampleLamp"), "SampleLamp", lampNode);
    WriteNode(record("Node", "SampleTrigger"), "SampleTrigger", trigNode);
    WriteNode(record("Node", "SampleMarker"), "SampleMarker", markNode);
    WriteNode(record("Node", "SamplePath"), "SamplePath", pathNode);
    WriteNode(record("Node", "SampleGraphPoint"), "SampleGraphPoint", graphNode);
    WriteNode(record("Node", "SampleHidden"), "SampleHidden", hiddenNode);

    // The ground slab, the crate and the skinned dog (GeometryWriters.h), after the hidden mesh.
    SampleGeometry geometry = MakeSampleGeometry(display, &collision);
    geometry.nodes.front().second.prevBrother = "SampleHidden";
    for (SceneRecord& r : geometry.resources) records.push_back(std::move(r));
    // The player's walk, after the dog (coordinates in world space, the ground at y = 0):
    //   "Plot1" (-1.5, 0, -1.5), where player 1 stands, facing "Start_Base" (-1.5, 0, -7) along -z;
    //   the slope "SampleSlope", x in [-2.5, -0.5]: a ramp from z = -2.5 (y = 0) up to z = -4.5
    //   (y = 0.5), y = (-2.5 - z) / 4, then a flat top at y = 0.5 for z in [-5.5, -4.5];
    //   the wall "SampleWall", a box x in [-2.75, -0.25], y in [0, 1.5], z in [-6, -5.5].
    // Walking straight from Plot1 along -z the character climbs the ramp, crosses the top and
    // meets the wall's face z = -5.5.
    const SceneVec3 slopeAt{-1.5f, 0.0f, -4.0f}, wallAt{-1.5f, 0.0f, -5.75f};
    const SceneVec3 plotAt{-1.5f, 0.0f, -1.5f}, baseAt{-1.5f, 0.0f, -7.0f};
    MeshRecord slope;
    slope.head.kind = KIND_MESH;
    {
        // Local to the slope node: the ramp's foot at z = 1.5, its top edge at z = -0.5.
        const float x0 = -1.0f, x1 = 1.0f, zFoot = 1.5f, zTop = -0.5f, zBack = -1.5f, h = 0.5f;
        AddMeshQuad(slope, {x0, 0, zFoot}, {x1, 0, zFoot}, {x1, h, zTop}, {x0, h, zTop});      // ramp
        AddMeshQuad(slope, {x0, h, zTop}, {x1, h, zTop}, {x1, h, zBack}, {x0, h, zBack});      // top
        AddMeshQuad(slope, {x1, 0, zFoot}, {x1, 0, zBack}, {x1, h, zBack}, {x1, h, zTop});     // right side
        AddMeshQuad(slope, {x0, 0, zBack}, {x0, 0, zFoot}, {x0, h, zTop}, {x0, h, zBack});     // left side
        AddMeshQuad(slope, {x1, 0, zBack}, {x0, 0, zBack}, {x0, h, zBack}, {x1, h, zBack});    // back
    }
    slope.materials = {"SampleStone"};
    FitMeshSphere(slope);
    WriteMesh(record("Mesh", "SampleSlopeMesh"), "SampleSlopeMesh", slope);
    MaterialRecord wallMat;
    wallMat.color = {0.4f, 0.45f, 0.65f};
    wallMat.tevColor = {0.1f, 0.1f, 0.2f};
    WriteMaterial(record("Material", "SampleWallMat"), "SampleWallMat", wallMat);
    MeshRecord wall;
    wall.head.kind = KIND_MESH;
    AddMeshBox(wall, {0.0f, 0.75f, 0.0f}, {1.25f, 0.75f, 0.25f}, 0);
    // Its collision volume as the crate's: the canonical box scaled onto it.
    wall.boxes.push_back({1.25f, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1.0f, 1, 1, 1, 0});
    wall.materials = {"SampleWallMat"};
    FitMeshSphere(wall);
    WriteMesh(record("Mesh", "SampleWallMesh"), "SampleWallMesh", wall);

    NodeRecord slopeNode = GroundNode("SampleSlope", slopeAt, "SampleSlopeMesh", slope.head.sphere, display, collision,
                                      "SampleSlopeData");
    NodeRecord wallNode = GroundNode("SampleWall", wallAt, "SampleWallMesh", wall.head.sphere, display, collision,
                                     "SampleWallData");
    NodeRecord plotNode = NodeAt(plotAt), baseNode = NodeAt(baseAt);   // places looked up by name
    geometry.nodes.back().second.nextBrother = "SampleSlope";
    slopeNode.prevBrother = geometry.nodes.back().first;
    slopeNode.nextBrother = "SampleWall";
    wallNode.prevBrother = "SampleSlope";
    wallNode.nextBrother = "Plot1";
    plotNode.prevBrother = "SampleWall";
    plotNode.nextBrother = "Start_Base";
    baseNode.prevBrother = "Plot1";
    geometry.nodes.push_back({"SampleSlope", slopeNode});
    geometry.nodes.push_back({"SampleWall", wallNode});
    geometry.nodes.push_back({"Plot1", plotNode});
    geometry.nodes.push_back({"Start_Base", baseNode});
    for (const auto& [name, node] : geometry.nodes) WriteNode(record("Node", name), name, node);

    // The dog's skeleton and its idle animation (its skin comes with the meshes).
    WriteSkel(record("Skel", "SampleDogSkel"), "SampleDogSkel", MakeSampleDogSkel());
    WriteAnimation(record("Animation", "SampleDogIdle"), "SampleDogIdle", MakeSampleDogIdle());
    // The bark the idle animation's message 22 plays.
    WriteSound(record("Sound", "SampleBark"), "SampleBark", MakeSampleBark());

    // The hand cursor: a flat yellow plate in the object library "SampleCursors", the system
    // data the cursor states are cloned from ("LoadObjectLib SampleCursors").
    MaterialRecord handMat;
    handMat.color = {1.0f, 0.85f, 0.1f};
    handMat.tevColor = {1.0f, 0.85f, 0.1f};
    WriteMaterial(record("Material", "SampleHandMat"), "SampleHandMat", handMat);
    const MeshRecord handMesh = SmallBoxMesh({0.5f, 0.5f, 0.05f}, "SampleHandMat");
    WriteMesh(record("Mesh", "SampleHandMesh"), "SampleHandMesh", handMesh);
    NestedObjectRecord hand;
    hand.className = "Node";
    hand.objectName = "SampleHand";
    NodeRecord handNode;
    handNode.object = "SampleHandMesh";
    handNode.flags = 0;
    handNode.data.className = "MeshData";
    handNode.data.objectName = "SampleHandData";
    WriteMeshData(handNode.data.payload, "SampleHandData", {0, handMesh.head.sphere});
    WriteNode(hand.payload, "SampleHand", handNode);
    std::vector<NestedObjectRecord> cursors;
    cursors.push_back(std::move(hand));
    WriteGameObj(record("GameObj", "DB:>SampleCursors.TGAMEOBJ"), "DB:>SampleCursors.TGAMEOBJ", cursors);

    // The player's model: a second dog in the object library "SamplePlayer" ("LoadObjectLib
    // SamplePlayer"), its node named after the agent class "AddGamePlayer" gives it. Its
    // level-of-detail object is the dog's with a collision sphere around the body (centre
    // 0.5 above the feet, radius 0.45), the body sphere its character mover pushes through the
    // scenery; the placed dog keeps its own object, without one.
    LodRecord playerLod = MakeSampleDogLod();
    playerLod.volumes[0] = {0.0f, 0.5f, 0.0f, 0.45f};
    WriteLod(record("Lod", "SamplePlayerLod"), "SamplePlayerLod", playerLod);
    NestedObjectRecord player{"Node", "Player_Z", {}};
    NodeRecord playerNode;
    playerNode.object = "SamplePlayerLod";
    playerNode.data = MakeSampleDogData("SamplePlayerData");
    WriteNode(player.payload, "Player_Z", playerNode);
    std::vector<NestedObjectRecord> players;
    players.push_back(std::move(player));
    WriteGameObj(record("GameObj", "DB:>SamplePlayer.TGAMEOBJ"), "DB:>SamplePlayer.TGAMEOBJ", players);

    WorldRecord world;
    world.nodes = {"SampleRoot",   "SampleSun",  "SampleLamp",       "SampleTrigger",
                   "SampleMarker", "SamplePath", "SampleGraphPoint", "SampleHidden"};
    for (const auto& node : geometry.nodes) world.nodes.push_back(node.first);
    world.omniNodes = {"SampleLamp"};
    world.root = "SampleRoot";
    world.displayGrid = display.Record();
    world.omniGrid = omni.Record();
    world.collisionGrid = collision.Record();
    world.warp = "SampleSky";
    world.graphs = {"SampleGraph"};
    world.cullMasks = {"SampleCullMask"};
    WriteWorld(record("World", "SampleWorld"), "SampleWorld", world);
    return records;
}

std::vector<SceneRecord> MakeFatherLoopWorld()
{
    std::vector<SceneRecord> records(3);
    NodeRecord a, b;
    a.father = "LoopB";
    b.father = "LoopA";
    a.flags = b.flags = NODE_LIGHTING_CHANGED;
    records[0] = {"Node", "LoopA", {}};
    WriteNode(records[0].payload, "LoopA", a);
    records[1] = {"Node", "LoopB", {}};
    WriteNode(records[1].payload, "LoopB", b);
    WorldRecord world;
    world.nodes = {"LoopA", "LoopB"};
    GridBuilder grid(-8.0f, -8.0f, 16.0f, 16.0f, 2, 2);
    world.displayGrid = world.omniGrid = world.collisionGrid = grid.Record();
    records[2] = {"World", "LoopWorld", {}};
    WriteWorld(records[2].payload, "LoopWorld", world);
    return records;
}
