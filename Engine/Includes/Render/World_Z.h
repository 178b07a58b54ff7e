// World_Z: one loaded level scene: a tree of nodes under one root, the node lists that find
// nodes quickly, three spatial grids over the XZ plane (display, omni lights, collision), the
// scene-wide objects that are not nodes (animation frames, camera zones, graphs, occluders,
// cull masks, sky warp, game object) and the collectables waiting to come back.
// Created by the class registry ("World") while a big file streams; entered in the world
// manager by its EndLoad, whose slot index is its id. Lists and grids live in the main heap.
// Main thread only.
#pragma once
#include "Core/ResourceObject_Z.h"
#include "Core/HoleArray_Z.h"
#include "Core/StaticArray_Z.h"
#include "Collision/SeadHandle_Z.h"
#include "Render/Node_Z.h"
#include "Anim/AnimFrame_ZHdl.h"
#include "Agents/CameraZone_ZHdl.h"
#include "Agents/GameObj_ZHdl.h"
#include "Move/Graph_ZHdl.h"
#include "Render/Occluder_ZHdl.h"
#include "Render/CullMask_ZHdl.h"
#include "Render/Warp_ZHdl.h"

#include "Render/World_ZHdl.h"

class DrawInfo_Z;
struct CameraZoneData_Z;
// The collision queries' records (Collision/ColLineResult_Z.h), by reference only.
struct ColLineResult_Z;
struct ColSphereResult_Z;
struct ClingLineResult_Z;
typedef StaticArray_Z<ColSphereResult_Z, 128> ColSphereResultArray_Z;

// One collected item waiting to come back.
struct CollectableStack {
    // NOTE: the node is kept as its handle value, without a reference, and resolved when the
    // item comes back: a node deleted meanwhile is skipped instead of dereferenced.
    u32         m_Node = 0;
    s32         m_Element = -1;     // element index in the node's object data; -1: all
    f32         m_Elapsed = 0.0f;   // time since it was collected
    f32         m_Delay = 0.0f;     // comes back after this; 0 or less: only on reset
};

class World_Z : public ResourceObject_Z {
    REGISTRY_CLASS_Z(World_Z, ResourceObject_Z)
public:
    static constexpr s32 MAX_CAMERA_ZONES = 8;
    static constexpr s32 MAX_OCCLUDERS = 8;
    // NOTE: a world record may reserve at most this many collectable slots (the original
    // sized its array to any count read).
    static constexpr u32 MAX_COLLECTABLE_SLOTS = 65536;

                    World_Z();
                    ~World_Z() override;
    // The world record. Counts beyond what the record holds, more than 8 camera zones or
    // occluders, or a malformed grid refuse the record with a message.
    void            Load(void** ppData) override;
    // Resolves the ids, registers the game object, enters the world manager. A world whose
    // record was refused is not entered.
    void            EndLoad() override;
    // Checks the node tree (no loop, links that agree), then hands the world to the script
    // manager. A broken tree refuses the world, with a message: it keeps no node and no root.
    void            AfterEndLoad() override;
    // True when the links under the root form a tree that holds every node of the node and
    // omni lists, and every removed node's father chain ends; else the name id of a node
    // at fault goes to offender.
    bool            CheckTree(u32* offender = nullptr);
    int             MarkHandles() override;

    // Per frame.
    void            Update(float dt);               // animation frames, lighting, node update
    void            Reset();                        // collectables back, animation frames reset
    void            UpdateAnims(float dt);
    void            ResetAnimFrames();              // ResetAnim on every entry that resolves
    // The entry whose animation moves node; the first entry when none does (null when the
    // world has no animation).
    AnimFrame_ZHdl& GetAnimationOnNode(const Node_ZHdl& node);
    bool            StartAnimationOnNode(const Node_ZHdl& node);   // false when the entry is null
    void            UpdateLightning();              // hands lights and fogs down after a change

    // Collectables.
    void            PushCollectable(ColLineResult_Z& hit, float delay);
    void            PopCollectable(float dt);
    void            RestoreCollectable();
    s32             GetNbCollectableSlots() const   { return m_Collectables.GetSize(); }
    s32             GetNbCollected() const          { return m_Collectables.GetNbUsed(); }
    bool            IsCollectableSlotUsed(s32 i) const { return m_Collectables.IsUsed(i); }
    const CollectableStack& GetCollectable(s32 i) const { return m_Collectables[i]; }

    // Queries.
    Node_ZHdl       GetNodeByName(const Name_Z& name) const;   // node list, then removed nodes
    s32             GetNodesByObjectType(NodeArray_Z& out, long kind) const;
    void            GetAllNodes();                  // the node list rebuilt from the root
    void            ReinitOmnis();                  // the omni list rebuilt from the node list
    char            IsRemovedNode(Node_ZHdl& node); // 0 when it took the node out of the tree
    CameraZone_ZHdl GetCameraZone(long index) const { return m_CameraZones[index]; }
    CameraZone_ZHdl GetCameraZoneSphere(Sphere_Z& sphere);
    // The camera zones from the last to the first (only zone number id when id >= 0): true at
    // the first whose records are found for the position, data's camera zone set to it.
    bool            GetCameraZone(const Vec3f& position, CameraZoneData_Z& data, long id);
    // NOTE: an index outside the graph list gives a null handle: graph-point objects name
    // their graph by an index read from data.
    Graph_ZHdl      GetIndGraph(long index) const
    {
        return index >= 0 && index < m_Graphs.GetSize() ? m_Graphs[s32(index)] : Graph_ZHdl();
    }
    // The occluders from the last to the first: the first whose zones hold the position
    // (zone gets the zone index); null when none.
    Occluder_Z*     GetOccluder(Vec3f& position, long& zone);

    // Cull masks (WorldCull_Z.cpp), once per draw before the objects: each mask whose bounding
    // sphere is in the camera's frustum is marked in view and builds its pyramid. Then a
    // camera-space sphere hidden by a mask in view gets CLIP_CULL_MASK in flags (1); else 0.
    void            UpdateCullMasks(DrawInfo_Z& info);
    char            SphereVsCullMasks(DrawInfo_Z& info, Sphere_Z& sphere, unsigned long& flags);

    // Collision queries (WorldCollision_Z.cpp). Candidates come from the collision grid in
    // grid order; a node counts when its flags share a bit with nodeInclude and none with
    // nodeExclude, and is asked through its object's collision slot with the masks as given.
    // Not reentrant: the grid's node list is the query's scratch state. Nothing allocates.
    // The nearest hit over all candidates (ties to the first met); the result's has-hit.
    u8              GetCollisionLines(const Segment_Z& seg, ColLineResult_Z& result, u64 include, u64 exclude,
                                      u32 nodeInclude, u32 nodeExclude);
    // A sphere of radius moving from -> to: the nearest first contact. NOTE: a sphere that
    // does not move (from == to) meets nothing on its way: no candidate is asked, 0.
    u8              GetCollisionMovingSphere(const Vec3f& from, const Vec3f& to, f32 radius, ColLineResult_Z& result,
                                             u64 include, u64 exclude, u32 nodeInclude, u32 nodeExclude);
    // Every contact of the sphere (128 at most, the last slot holding the last one written),
    // merged and filtered with COLFLAG_HI_MERGE_CONTACTS in the include mask; 1 when any.
    u8              GetCollisionSphere(const Sphere_Z& sphere, ColSphereResultArray_Z& contacts, u64 include,
                                       u64 exclude, u32 nodeInclude, u32 nodeExclude);
    // The sphere swept along dir for length, over trigger-like objects: each candidate fills
    // slots from the first free one; stops once nbSlots are written. 1 when any was written.
    u8              GetCollisions(const Sphere_Z& sphere, const Vec3f& dir, f32 length, ColLineResult_Z* results,
                                  s32 nbSlots, u64 include, u64 exclude, u32 nodeInclude, u32 nodeExclude);
    // Characters never cling: always 0, nothing written, no object asked.
    u8              GetClingLines(Segment_Z* segs, u32 nbSegs, ClingLineResult_Z* results, u32 nodeInclude,
                                  u32 nodeExclude);
    // Nearest first: contacts closer than 1e-4 become one with their normals summed and made
    // unit; a contact on or behind the tangent plane of a kept one is dropped. raw's distances
    // are overwritten (10000 marks a used contact).
    static void     FilterSphereResult(ColSphereResultArray_Z& raw, ColSphereResultArray_Z& out);

    // Contents.
    Node_ZHdl&      GetRoot()                       { return m_Root; }
    void            SetRoot(const Node_ZHdl& root)  { m_Root = root; }
    NodeArray_Z&    GetNodeList()                   { return m_NodeList; }
    NodeArray_Z&    GetOmniList()                   { return m_OmniList; }
    NodeArray_Z&    GetRemovedNodes()               { return m_RemovedNodes; }
    SeadHandle_Z&   GetDisplayGrid()                { return m_DisplayGrid; }
    SeadHandle_Z&   GetOmniGrid()                   { return m_OmniGrid; }
    SeadHandle_Z&   GetCollisionGrid()              { return m_CollisionGrid; }
    s32             GetNbAnimFrames() const         { return m_AnimFrames.GetSize(); }
    AnimFrame_ZHdl& GetAnimFrame(s32 i)             { return m_AnimFrames[i]; }
    s32             GetNbCameraZones() const        { return m_NbCameraZones; }
    s32             GetNbGraphs() const             { return m_Graphs.GetSize(); }
    s32             GetNbOccluders() const          { return m_NbOccluders; }
    Occluder_ZHdl&  GetOccluderHdl(s32 i)           { return m_Occluders[i]; }
    s32             GetNbCullMasks() const          { return m_CullMasks.GetSize(); }
    CullMask_ZHdl&  GetCullMask(s32 i)              { return m_CullMasks[i]; }
    Warp_ZHdl&      GetWarp()                       { return m_Warp; }
    GameObj_ZHdl&   GetGameObj()                    { return m_GameObj; }

    s32             GetWorldId() const              { return m_WorldId; }   // -1 while not registered
    void            SetWorldId(s32 id)              { m_WorldId = id; }     // the world manager's
    bool            IsLoadFailed() const            { return m_bLoadFailed; }

private:
    bool            LoadIds(void** ppData, NodeArray_Z& list, const char* what);
    template <class H, int S> bool LoadIds(void** ppData, DynArray_Z<H, S, 1, 0>& list, const char* what);
    bool            Fail(void** ppData, const char* why);
    void            DropForeignEntries(SeadHandle_Z& grid);
    void            Refuse();                       // keeps no node, no grid entry and no root

    NodeArray_Z     m_NodeList;
    NodeArray_Z     m_OmniList;
    NodeArray_Z     m_RemovedNodes;
    Node_ZHdl       m_Root;
    SeadHandle_Z    m_DisplayGrid;
    SeadHandle_Z    m_OmniGrid;
    SeadHandle_Z    m_CollisionGrid;
    DynArray_Z<AnimFrame_ZHdl, 32, 1, 0> m_AnimFrames;
    AnimFrame_ZHdl  m_NoAnimFrame;                  // what GetAnimationOnNode gives without animations
    CameraZone_ZHdl m_CameraZones[MAX_CAMERA_ZONES];
    s32             m_NbCameraZones = 0;
    DynArray_Z<Graph_ZHdl, 8, 1, 0>    m_Graphs;
    Occluder_ZHdl   m_Occluders[MAX_OCCLUDERS];
    s32             m_NbOccluders = 0;
    DynArray_Z<CullMask_ZHdl, 8, 1, 0> m_CullMasks;
    Warp_ZHdl       m_Warp;
    GameObj_ZHdl    m_GameObj;
    HoleArray_Z<CollectableStack, 8>   m_Collectables;
    s32             m_WorldId = -1;
    bool            m_bLoadFailed = false;
};
