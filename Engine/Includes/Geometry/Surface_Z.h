// Surface_Z: a Bezier patch surface (kind 1): control points (Points_Z), patches whose four
// boundary curves are shared edges, and the collision data of the collision queries: the
// per-patch bounding caches, the collision and cling edge lists, the edge tree over the
// collision edges and an optional voxel index (owned). Its collision answers tessellate each
// patch a query reaches into a slot of the collision caches (ColSurfaceCache_Z).
// Least form for now: the collision data and answers; the record reader, drawing and the
// rest of the patch data come later. Arrays in the main heap, freed with it.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Geometry/Points_Z.h"
#include "Anim/MaterialAnim_ZHdl.h"

HANDLE_CLASS_Z(Surface_Z)

class SeadIndex_Z;
class SurfaceDatas_Z;

// One collidable edge of the collision or cling edge list (24 bytes in records: flags,
// edge, 4 spare bytes, sphere).
struct EdgeCol {
    static constexpr u32 DISK_SIZE = 24;
    u16             m_Flags = 0;                    // cling list: 0x1 picks the normal's side
    u16             m_Edge = 0;                     // into the edges
    Sphere_Z        m_Sphere{Vec3f(0.0f, 0.0f, 0.0f), 0.0f};
    void            Load(void** ppData);
};

// One cubic curve: start P0, end P3, control next to the start P1, control next to the end P2.
struct Edge {
    static constexpr u32 DISK_SIZE = 8;
    u16             m_Points[4] = {0, 0, 0, 0};
    void            Load(void** ppData);
};

// Kept as read (4 bytes in records); no collision query reads it.
struct EdgeLink {
    static constexpr u32 DISK_SIZE = 4;
    u16             m_Edge = 0;
    u16             m_Patch = 0;
    void            Load(void** ppData);
};

// A node of the edge tree (24 bytes: sphere, flags, left, right).
struct SurfaceTreeEle {
    static constexpr u32 DISK_SIZE = 24;
    enum : u32 { LEFT_IS_EDGE = 0x1, RIGHT_IS_EDGE = 0x2, NO_LEFT = 0x4, NO_RIGHT = 0x8 };
    Sphere_Z        m_Sphere{Vec3f(0.0f, 0.0f, 0.0f), 0.0f};
    u32             m_Flags = 0;
    s16             m_Left = 0;                     // a tree element, or a collision edge (flags)
    s16             m_Right = 0;
    void            Load(void** ppData);
};

// A walk-stack entry of the edge tree: element and visit state (0 pushed, 1 left done, 2 both).
struct TreeStackEle {
    u16             m_Element;
    u16             m_State;
};

// The bounds of one patch (104 bytes: sphere, box, the u16 collision slot at byte 96, spare).
struct PatchCache {
    static constexpr u32 DISK_SIZE = 104;
    Sphere_Z        m_Sphere{Vec3f(0.0f, 0.0f, 0.0f), 0.0f};
    Box_Z           m_Box;                          // inverse box: local point to box space
    u16             m_ColSlot = 0xFFFF;             // its slot in a collision cache, 0xFFFF none
    void            Load(void** ppData);            // the stored slot is not kept: 0xFFFF
};

// Patch flags.
enum : u32 {
    PATCH_NO_SHADOW = 0x40,         // receives no projected shadow
    PATCH_LEVEL1    = 0x10000,      // 0x10000 << (L - 1): level L allowed (L 1 to 8)
    PATCH_LEVELS    = 0xFF0000,
};

// One patch (104 bytes and a material name id in records).
struct Patch {
    static constexpr u32 DISK_SIZE = 108;
    Vec2f           m_UVs[4];                       // at corners 0 to 3
    Vec3f           m_Colors[4];                    // 0 to 1
    u16             m_Normals[4] = {0, 0, 0, 0};    // into the normals
    u16             m_Edges[4] = {0, 0, 0, 0};      // edges 0 to 3, into the edges
    u32             m_Flags = 0;                    // 0x2 << k: edge k runs backwards
    u32             m_NeighbourIndex = 0;
    MaterialAnim_ZHdl m_Material;
    void            Load(void** ppData);            // the material id stays until EndLoad
};

class Surface_Z : public Points_Z {
    REGISTRY_CLASS_Z(Surface_Z, Points_Z)
public:
    static constexpr u16 NO_SLOT = 0xFFFF;

                    Surface_Z();                    // kind 1, no data
                    ~Surface_Z() override;          // frees the index and its cache slots
    // The whole record: points, the collision arrays, patches, curves, normals, patch caches,
    // neighbour lists, edge links, tree and the index. Every index is checked against its
    // array; a record that fails is refused ("Surface : ..." message) and left empty.
    void            Load(void** ppData) override;
    void            EndLoad() override;             // the patches' material animations
    int             MarkHandles() override;
    s32             GetNbNormals() override         { return m_Normals.GetSize(); }
    void            SetFadeValue(float f) override; // opacity of every patch's material
    float           GetFadeValue() override;        // the first patch's; -1.0 without materials

    // ---- geometry of a patch
    // The sphere around the 16 control points (of points when given).
    void            InitPatchSphere(const Patch& patch, Sphere_Z& out, const Vec3f* points = nullptr) const;
    void            UpdateCacheBSphere(DynArray_Z<PatchCache, 32, 1, 0>& caches, const Vec3f* points = nullptr) const;
    // The point at (u, v) and its derivatives along u and v.
    Vec3f           GetPointAndTangentsFromUV(unsigned long patch, const Vec2f& uv, Vec3f& du, Vec3f& dv) const;
    // The unit surface direction at uv that moves the texture along direction (texture space);
    // the null vector for a degenerate texture map.
    Vec3f           GetMapVector(unsigned long patch, const Vec2f& direction, const Vec2f& uv);
    // 1 and the direction the patch's animated texture scrolls; 0 when it does not scroll or
    // its texture map is degenerate.
    s32             GetMapAnimVector(unsigned long patch, const Vec2f& uv, Vec3f& out);
    static Vec3f    PointFromControlPoint(const Vec3f& p0, const Vec3f& p1, const Vec3f& p2, const Vec3f& p3, f32 t);
    static Vec3f    DerivFromControlPoint(const Vec3f& p0, const Vec3f& p1, const Vec3f& p2, const Vec3f& p3, f32 t);

    // ---- tessellation levels (the renderer's range, 1 to 6 after start-up)
    static void     GetMinMaxLodFromFlag(long flags, long& min, long& max);
    static long     GetLodFromFlag(long flags, long level);

    DynArray_Z<Vec3f, 32, 1, 0>& GetNormals()       { return m_Normals; }
    DynArray_Z<char, 32, 1, 0>& GetPatchLevels()    { return m_PatchLevels; }
    s32             GetLastDrawLevel() const        { return m_nLastDrawLevel; }
    void            SetLastDrawLevel(s32 l)         { m_nLastDrawLevel = l; }

    // ---- collision (local space inside; the node's matrices carry queries and answers)
    u8              GetCollisionLines(Node_Z* node, ObjectDatas_Z* data, const Segment_Z& seg,
                                      ColLineResult_Z& result, unsigned long long include,
                                      unsigned long long exclude) override;
    u8              GetClingLines(Node_Z* node, ObjectDatas_Z* data, Segment_Z* segs, Sphere_Z& sphere,
                                  unsigned long nbSegs, ClingLineResult_Z* results) override;
    u8              GetCollisionSphere(Node_Z* node, ObjectDatas_Z* data, const Sphere_Z& sphere,
                                       StaticArray_Z<ColSphereResult_Z, 128>& results,
                                       unsigned long long include, unsigned long long exclude) override;
    u8              GetCollisionMovingSphere(Node_Z* node, ObjectDatas_Z* data, const Capsule_Z& capsule,
                                             ColLineResult_Z& result, unsigned long long include,
                                             unsigned long long exclude) override;
    // Always 0: nothing asks a surface for capsule contacts.
    u8              GetCollisionCapsule(Node_Z* node, ObjectDatas_Z* data, const Capsule_Z& capsule,
                                        StaticArray_Z<ColSphereResult_Z, 128>& results,
                                        unsigned long long include, unsigned long long exclude) override;

    // The patch's tessellated slot (points, then normals), filled when it was not cached.
    // The pointer is good until the next patch is asked for.
    Vec4f*          GetCollisionPtr(u16 patch, const ObjectDatas_Z* data);
    void            FillColCache(Vec4f* slot, const Patch& patch, const Vec3f* points);
    Vec3f           GetLocalCoordFromPatchIdAndUV(ObjectDatas_Z* data, u32 patch, Vec2f uv);
    f32             GetEdgePosAndTFromLen(const Mat4x4& m, s32 edge, f32 length, Vec3f& position);
    f32             GetEdgeLengthAndPosFromT(const Mat4x4& m, s32 edge, f32 t, Vec3f* position);

    // The 16 control points (row, column) from the surface's points or a deformed copy of
    // them; false (and zeros) when the patch names an edge or point outside the arrays.
    bool            GetQuadPatchCtrlPoint(const Patch& patch, Vec3f (&out)[4][4], const Vec3f* points = nullptr) const;
    // The material's collision word of a patch; 0 without a material.
    u32             GetPatchCollisionFlag(const Patch& patch) const;
    // A collision cache took back the slot of one of its patches.
    void            ForgetColSlot(u16 patch, u16 slot);
    // Frees every collision cache slot the surface holds.
    void            FreeColSlots();

    // The neighbours of a patch: a u16 count at the patch's neighbour index, then the patch
    // indices; none when the list does not hold them.
    u16             GetNbNeighbours(s32 patch) const;
    u16             GetNeighbour(s32 patch, u16 k) const;
    DynArray_Z<u16, 32, 1, 0>& GetNeighbourList()   { return m_Neighbours; }

    DynArray_Z<EdgeCol, 32, 1, 0>& GetEdgeCols()    { return m_EdgeCols; }
    DynArray_Z<EdgeCol, 32, 1, 0>& GetClingEdgeCols() { return m_ClingEdgeCols; }
    DynArray_Z<Patch, 32, 1, 0>& GetPatches()       { return m_Patches; }
    DynArray_Z<Edge, 32, 1, 0>& GetEdges()          { return m_Edges; }
    DynArray_Z<PatchCache, 32, 1, 0>& GetPatchCaches() { return m_PatchCaches; }
    DynArray_Z<EdgeLink, 32, 1, 0>& GetEdgeLinks()  { return m_EdgeLinks; }
    DynArray_Z<SurfaceTreeEle, 32, 1, 0>& GetTree() { return m_Tree; }
    SeadIndex_Z*    GetSeadIndex() const            { return m_pSeadIndex; }
    void            SetSeadIndex(SeadIndex_Z* index);   // owned from now on (null: none)
    void            SetFlags(u16 flags)             { m_Flags = flags; }

    // Readers of the collision arrays of the record: u32 count, then the elements. A count
    // the record cannot hold is refused ("Surface : ..." message, bounds failed, array empty).
    static bool     LoadEdgeCols(void** ppData, DynArray_Z<EdgeCol, 32, 1, 0>& out);
    static bool     LoadEdges(void** ppData, DynArray_Z<Edge, 32, 1, 0>& out);
    static bool     LoadEdgeLinks(void** ppData, DynArray_Z<EdgeLink, 32, 1, 0>& out);
    static bool     LoadTree(void** ppData, DynArray_Z<SurfaceTreeEle, 32, 1, 0>& out);
    static bool     LoadPatchCaches(void** ppData, DynArray_Z<PatchCache, 32, 1, 0>& out);
    // The index byte and, when it is not 0, the index record (voxel index of the surface).
    bool            LoadSeadIndex(void** ppData);
    // Every index the collision data holds (edges, tree, points, voxel patches) against its
    // arrays; a bad one gives a "Surface : ..." message and empties the collision data.
    bool            CheckCollisionData();

protected:
    // Indices of the drawing data (normals, neighbour lists) against their arrays.
    bool            CheckPatchData(void** ppData);
    // The patch's texture coordinates through its material's texture matrix; false without one.
    bool            GetPatchTexCoords(const Patch& patch, Vec2f (&out)[4]);

    DynArray_Z<u16, 32, 1, 0> m_Neighbours;
    DynArray_Z<Vec3f, 32, 1, 0> m_Normals;
    DynArray_Z<char, 32, 1, 0> m_PatchLevels;
    s32             m_nLastDrawLevel = 0;
    // Calls found(edge) once for each collision edge whose sphere passes test, walking the
    // tree from its root.
    template <class Test, class Found> void WalkEdgeTree(Test test, Found found);
    // The edge's curve (moved by m when given); false for indices outside the arrays.
    bool            GetEdgeCurve(const DynArray_Z<EdgeCol, 32, 1, 0>& list, s32 entry, Vec3f (&coef)[4],
                                 const Mat4x4* m) const;
    const PatchCache* GetPatchBounds(s32 patch, const ObjectDatas_Z* data) const;
    // The patches the voxel index lists (after SetZone or RayCast) whose collision material
    // counts for the masks and whose box meets accepts: fn(patch, flag).
    template <class Meets, class F> void ForIndexedPatches(u64 include, u64 exclude, Meets&& meets, F&& fn);
    template <class F> void ForZonePatches(const Sphere_Z& q, u64 include, u64 exclude, F&& fn);

    DynArray_Z<EdgeCol, 32, 1, 0> m_EdgeCols;
    DynArray_Z<EdgeCol, 32, 1, 0> m_ClingEdgeCols;
    DynArray_Z<Patch, 32, 1, 0> m_Patches;
    DynArray_Z<Edge, 32, 1, 0> m_Edges;
    DynArray_Z<PatchCache, 32, 1, 0> m_PatchCaches;
    DynArray_Z<EdgeLink, 32, 1, 0> m_EdgeLinks;
    DynArray_Z<SurfaceTreeEle, 32, 1, 0> m_Tree;
    DynArray_Z<TreeStackEle, 16, 1, 0> m_WalkStack;  // scratch of one query
    SeadIndex_Z*    m_pSeadIndex = nullptr;
};
