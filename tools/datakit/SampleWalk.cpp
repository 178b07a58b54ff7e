#include "SampleParts.h"
#include "RenderWriters.h"
#include <cmath>

namespace {

SceneVec3 Sub(const SceneVec3& a, const SceneVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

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
    const SceneSphere world{SampleAdd(local.center, t), local.radius};
    n.displayEntry = display.Add(name, world, n.displayCells);
    n.collisionEntry = collision.Add(name, world, n.collisionCells);
    return n;
}

} // namespace

void AddSampleWalk(std::vector<SceneRecord>& records, SampleGrids& grids, SampleNodes& nodes)
{
    auto record = [&records](const std::string& cls, const std::string& name) -> PayloadWriter& {
        return AddSampleRecord(records, cls, name);
    };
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
    slope.head.kind = SAMPLE_KIND_MESH;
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
    wall.head.kind = SAMPLE_KIND_MESH;
    AddMeshBox(wall, {0.0f, 0.75f, 0.0f}, {1.25f, 0.75f, 0.25f}, 0);
    // Its collision volume as the crate's: the canonical box scaled onto it.
    wall.boxes.push_back({1.25f, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1.0f, 1, 1, 1, 0});
    wall.materials = {"SampleWallMat"};
    FitMeshSphere(wall);
    WriteMesh(record("Mesh", "SampleWallMesh"), "SampleWallMesh", wall);

    NodeRecord slopeNode = GroundNode("SampleSlope", slopeAt, "SampleSlopeMesh", slope.head.sphere, grids.display, grids.collision,
                                      "SampleSlopeData");
    NodeRecord wallNode = GroundNode("SampleWall", wallAt, "SampleWallMesh", wall.head.sphere, grids.display, grids.collision,
                                     "SampleWallData");
    NodeRecord plotNode = NodeAt(plotAt), baseNode = NodeAt(baseAt);   // places looked up by name
    nodes.back().second.nextBrother = "SampleSlope";
    slopeNode.prevBrother = nodes.back().first;
    slopeNode.nextBrother = "SampleWall";
    wallNode.prevBrother = "SampleSlope";
    wallNode.nextBrother = "Plot1";
    plotNode.prevBrother = "SampleWall";
    plotNode.nextBrother = "Start_Base";
    baseNode.prevBrother = "Plot1";
    nodes.push_back({"SampleSlope", slopeNode});
    nodes.push_back({"SampleWall", wallNode});
    nodes.push_back({"Plot1", plotNode});
    nodes.push_back({"Start_Base", baseNode});
}
