// The pieces of the sample's little scenes (the town, the menu) and of its HUD plates.
#include "SampleParts.h"
#include "GameWriters.h"
#include "RenderWriters.h"

// Writes a light object under the given name, with a kind 13 head and a bounding sphere of radius
// 1 centred one unit up; the colour and ambient go into the light record as given.
void WriteSampleSun(std::vector<SceneRecord>& records, const std::string& name, const SceneVec3& color,
                    const SceneVec3& ambient)
{
    ObjectHeadRecord head;
    head.kind = 13;
    head.flags = SAMPLE_OBJFLAG_NO_COLLISION_GRID;
    head.sphere = {{0.0f, 0.0f, 1.0f}, 1.0f};
    LightRecord sun;
    sun.color = color;
    sun.ambient = ambient;
    WriteLight(AddSampleRecord(records, "Light", name), name, head, sun);
}

// Writes a material whose colour and TEV colour are the two values given; WriteSamplePlate passes
// the same colour for both.
void WriteSampleMaterial(std::vector<SceneRecord>& records, const std::string& name, const SceneVec3& color,
                         const SceneVec3& tevColor)
{
    MaterialRecord m;
    m.color = color;
    m.tevColor = tevColor;
    WriteMaterial(AddSampleRecord(records, "Material", name), name, m);
}

// Builds the ground from AddMeshGrid and fits its sphere after the grid is in place, then writes
// it. The mesh is returned so the caller can hand it to AddSampleNode, which sizes the node's data
// and display entry from head.sphere.
MeshRecord WriteSampleGround(std::vector<SceneRecord>& records, const std::string& name, const std::string& material)
{
    MeshRecord ground;
    ground.head.kind = SAMPLE_KIND_MESH;
    ground.head.flags = SAMPLE_OBJFLAG_NO_COLLISION_GRID;
    AddMeshGrid(ground, 16.0f, 8, 0.0f, 0, 4.0f);
    ground.materials = {material};
    FitMeshSphere(ground);
    WriteMesh(AddSampleRecord(records, "Mesh", name), name, ground);
    return ground;
}

// Works like WriteSampleGround, but the geometry is one box from AddMeshBox with the given centre
// and half sizes. The mesh is returned for its sphere.
MeshRecord WriteSampleBox(std::vector<SceneRecord>& records, const std::string& name, const SceneVec3& center,
                          const SceneVec3& half, const std::string& material)
{
    MeshRecord box;
    box.head.kind = SAMPLE_KIND_MESH;
    box.head.flags = SAMPLE_OBJFLAG_NO_COLLISION_GRID;
    AddMeshBox(box, center, half, 0);
    box.materials = {material};
    FitMeshSphere(box);
    WriteMesh(AddSampleRecord(records, "Mesh", name), name, box);
    return box;
}

// Starts a node list that holds only the root. The root names headSon as its first child and
// carries the lighting-changed flag.
SampleNodes SampleSceneRoot(const std::string& root, const std::string& headSon)
{
    NodeRecord node;
    node.headSon = headSon;
    node.flags |= SAMPLE_NODE_LIGHTING_CHANGED;
    return {{root, node}};
}

// Appends one child of the root at `at`. With a mesh, the node gets mesh data named name+"Data"
// and a display entry built from the mesh sphere and `at`. With no mesh but an object name, it
// gets a radius-1 entry built from `at` and (0,0,1). With neither, it gets no display entry.
void AddSampleNode(SampleNodes& nodes, GridBuilder& display, const std::string& name, const SceneVec3& at,
                   const std::string& object, const MeshRecord* mesh)
{
    NodeRecord n = NodeAt(at, object);
    // The father is always the list's front, so the list must start with the root from
    // SampleSceneRoot and must not be empty.
    n.father = nodes.front().first;
    if (mesh) {
        n.data.className = "MeshData";
        n.data.objectName = name + "Data";
        WriteMeshData(n.data.payload, name + "Data", {0, mesh->head.sphere});
        n.displayEntry = display.Add(name, {SampleAdd(at, mesh->head.sphere.center), mesh->head.sphere.radius}, n.displayCells);
    } else if (!object.empty()) {
        n.displayEntry = display.Add(name, {SampleAdd(at, {0.0f, 0.0f, 1.0f}), 1.0f}, n.displayCells);
    }
    // The brother link is made before the push, so it runs against the nodes already in the list.
    LinkSampleBrother(nodes, name, n);
    nodes.push_back({name, n});
}

// Writes one Node record per entry, in list order. The names come back in that same order, root
// first, as WriteSampleWorld needs.
std::vector<std::string> WriteSampleNodes(std::vector<SceneRecord>& records, const SampleNodes& nodes)
{
    std::vector<std::string> names;
    for (const auto& [name, node] : nodes) {
        WriteNode(AddSampleRecord(records, "Node", name), name, node);
        names.push_back(name);
    }
    return names;
}

void WriteSampleWorld(std::vector<SceneRecord>& records, const std::string& name,
                      const std::vector<std::string>& nodes, GridBuilder& display)
{
    // Nothing is ever added to this builder, so the omni and collision grids carry no entries.
    // Only the display grid holds what AddSampleNode added.
    GridBuilder empty(-8.0f, -8.0f, 16.0f, 16.0f, 4, 4);
    WorldRecord world;
    world.nodes = nodes;
    // The root is taken as the first name, so nodes must not be empty.
    world.root = nodes.front();
    world.displayGrid = display.Record();
    world.omniGrid = empty.Record();
    world.collisionGrid = empty.Record();
    WriteWorld(AddSampleRecord(records, "World", name), name, world);
}

// Makes a plate for an object library. It writes a material name+"Mat" in one colour and a box
// mesh name+"Mesh" as top-level records. It returns a nested Node whose mesh data is name+"Data".
// For "SampleHubFrame", this gives SampleHubFrameMat, SampleHubFrameMesh and a node holding
// SampleHubFrameData.
NestedObjectRecord WriteSamplePlate(std::vector<SceneRecord>& records, const std::string& name,
                                    const SceneVec3& half, const SceneVec3& color)
{
    WriteSampleMaterial(records, name + "Mat", color, color);
    const MeshRecord mesh = SmallBoxMesh(half, name + "Mat");
    WriteMesh(AddSampleRecord(records, "Mesh", name + "Mesh"), name + "Mesh", mesh);
    NestedObjectRecord plate{"Node", name, {}};
    NodeRecord node;
    node.object = name + "Mesh";
    // Flags are set to 0 outright instead of being left at the record's default.
    node.flags = 0;
    node.data.className = "MeshData";
    node.data.objectName = name + "Data";
    WriteMeshData(node.data.payload, name + "Data", {0, mesh.head.sphere});
    WriteNode(plate.payload, name, node);
    return plate;
}
