// Payload writers of the scene resources, each a whole payload opening with the object's
// name id: "Node", "World" (with its three grid records), "Light", "Omni", "Fog",
// "CollisionVol" and "Emiter". GridBuilder files nodes in a grid the way the engine does,
// so a world written with it needs no filing pass.
#pragma once
#include "RecordWriters.h"
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// ---- Node -------------------------------------------------------------------------------

struct NodeRecord {
    std::string father, headSon, prevBrother, nextBrother, object;   // object names; "" for none
    NestedObjectRecord data;                // the node's object data
    std::string light, fog, userDefine;
    SceneMat3   rotInWorld = SceneIdentity3();
    SceneMat3   invRotInWorld = SceneIdentity3();
    SceneVec3   translation;
    int32_t     displayEntry = -1;          // head of its chain in the display (or omni) grid
    SceneQuat   rotation;
    SceneVec3   scale{1.0f, 1.0f, 1.0f};
    int32_t     collisionEntry = -1;
    float       soundRangeIn = 0.0f, soundRangeOut = 0.0f;
    SceneRect   displayCells, collisionCells;
    uint32_t    flags = 0x40000;            // collidable
    SceneMat4   world = SceneIdentity4();
    SceneMat4   invWorld = SceneIdentity4();
};
void WriteNode(PayloadWriter& w, const std::string& objectName, const NodeRecord& node);

// ---- Scene objects ----------------------------------------------------------------------

struct LightRecord {
    SceneQuat   rotation;
    SceneVec3   color{1.0f, 1.0f, 1.0f};
    SceneVec3   direction{0.0f, 0.0f, 1.0f};
    SceneVec3   ambient;
    uint8_t     subTreeLight = 1;
    SceneVec3   sphereOffset;
};
void WriteLight(PayloadWriter& w, const std::string& objectName, const ObjectHeadRecord& head, const LightRecord& l);

struct OmniRecord {
    SceneVec3   color{1.0f, 1.0f, 1.0f};
    float       attenuation[2] = {0.0f, 0.0f};   // per render target type
    float       range[2] = {0.0f, 0.0f};
    uint8_t     enabled = 1;
};
void WriteOmni(PayloadWriter& w, const std::string& objectName, const ObjectHeadRecord& head, const OmniRecord& o);

void WriteFog(PayloadWriter& w, const std::string& objectName);

struct CollisionVolBoxRecord {
    SceneMat4   matrix = SceneIdentity4();
    SceneMat4   toBox = SceneIdentity4();   // node space -> box space, the box [-0.5, 0.5]^3
};
struct CollisionVolRecord {
    std::vector<CollisionVolBoxRecord> boxes;
    int32_t     inMessage = 0, outMessage = 0;
    std::array<std::string, 10> nodeParams;
    std::array<float, 10> floatParams{};
    std::vector<std::string> nodeAnims, matAnims;
    std::string agentClass;                 // "" for none
    float       animDelay = 0.0f;
};
void WriteCollisionVol(PayloadWriter& w, const std::string& objectName, const ObjectHeadRecord& head,
                       const CollisionVolRecord& v);

void WriteEmiter(PayloadWriter& w, const std::string& objectName, const ObjectHeadRecord& head,
                 const std::array<float, 4>& shape);

// ---- Grids and worlds -------------------------------------------------------------------

struct GridEntryRecord {
    int32_t     nextInCell = -1, prevInCell = -1, nextOfNode = -1, cellIndex = -1;
    std::string node;                       // "" for none
};
struct GridRecord {
    float       originX = 0.0f, originZ = 0.0f, unused0 = 0.0f, unused1 = 0.0f;
    float       invExtentX = 0.0f, invExtentZ = 0.0f;
    int32_t     columns = 0, rows = 0;
    int32_t     freeHead = -1, freeCount = 0;
    std::vector<int32_t> cellHeads;         // columns x rows, x fastest
    std::vector<GridEntryRecord> entries;
};
void WriteGrid(PayloadWriter& w, const GridRecord& grid);

// Builds a grid record as the engine files nodes: Add gives the node's chain head and the
// cell rectangle to store in its node record.
class GridBuilder {
public:
    GridBuilder(float originX, float originZ, float width, float depth, int32_t columns, int32_t rows);
    // Files a node by its world bounding sphere; returns the chain head (-1 outside the grid).
    int32_t     Add(const std::string& node, const SceneSphere& worldSphere, SceneRect& cells);
    SceneRect   RectOf(const SceneSphere& worldSphere) const;
    const GridRecord& Record() const        { return m_Grid; }

private:
    int32_t     FreeEntry();
    GridRecord  m_Grid;
};

struct WorldRecord {
    uint32_t    collectableSlots = 0;
    std::vector<std::string> nodes, removedNodes, omniNodes;
    std::string root;
    GridRecord  displayGrid, omniGrid, collisionGrid;
    std::vector<NestedObjectRecord> animFrames;
    std::vector<std::string> cameraZones, graphs, occluders, cullMasks;   // at most 8 zones, 8 occluders
    std::string warp, gameObj;
};
void WriteWorld(PayloadWriter& w, const std::string& objectName, const WorldRecord& world);

