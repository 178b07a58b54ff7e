// Node_Z: a scene-graph node. Ties together its place in a tree (father, head son, brothers),
// the shared object it shows and that object's per-node data, its light and height fog, its
// local transform and its world matrices (two slots of the matrix pool), its entries in its
// world's grids, its agent and one flags word the whole engine reads.
// Created by the class registry ("Node"), allocated in the main heap; a node lives while a
// handle holds it (its father, its previous brother, a world, an agent ...). Main thread only.
#pragma once
#include "Core/BaseObject_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/Math_Z.h"
#include "Core/Primitives_Z.h"
#include "Core/Rect_Z.h"
#include "Core/UserDefine_ZHdl.h"
#include "Render/Object_ZHdl.h"
#include "Render/ObjectDatas_ZHdl.h"
#include "Render/Light_ZHdl.h"
#include "Render/HFog_ZHdl.h"

#include "Render/Node_ZHdl.h"

class World_Z;
class SeadHandle_Z;

// Node flags.
enum : u32 {
    NODE_SON_CHANGED        = 0x1,      // a node below changed: the update walks into the sons
    NODE_ZONE_MARK          = 0x2,      // set and cleared within SeadHandle_Z::SetZone
    NODE_CHANGED            = 0x4,      // local transform changed: matrices of the subtree recomputed
    NODE_LIGHTING_CHANGED   = 0x8,      // on a root: its world hands lights and fogs down again
    NODE_OBJECT_CHANGED     = 0x10,     // object or data refreshed and node re-filed, no new matrix
    NODE_INV_MATRIX_DIRTY   = 0x20,
    NODE_INV_ROT_DIRTY      = 0x40,
    NODE_ANIM_RESET         = 0x80,
    NODE_LINK_ON_CONTACT    = 0x200,
    NODE_LOD_AGENT          = 0x400,
    NODE_SURFACE_LINK       = 0x800,
    NODE_BONE_HIDDEN        = 0x1000,
    NODE_DYNAMIC_BONE       = 0x2000,
    NODE_COLLIDABLE_SAVED   = 0x4000,
    NODE_NO_COLLISION_GRID  = 0x8000,
    NODE_NOT_DRAWN          = 0x10000,
    NODE_LINK_LOCKED        = 0x20000,
    NODE_COLLIDABLE         = 0x40000,
    NODE_CAST_SHADOW        = 0x80000,
    NODE_ANIM_MESSAGES_OFF  = 0x100000,
    NODE_FROZEN             = 0x200000, // the update skips the subtree, the opaque pass the node
    NODE_NO_SHADOW          = 0x400000,
};

typedef DynArray_Z<Node_ZHdl, 32, 1, 0> NodeArray_Z;

class Node_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(Node_Z, BaseObject_Z)
public:
    static constexpr int RECORD_TAIL_SIZE = 304;   // bytes after the nested object data

                    Node_Z();                       // identity transform, flags 0x40000, two pool slots
                    ~Node_Z() override;             // leaves its world's grids, gives back its slots
    void            Load(void** ppData) override;
    void            EndLoad() override;             // links -> handles (of the right class only)
    // Object data UpdatePointers; the system data's default light when the node has none.
    void            AfterEndLoad() override;
    int             MarkHandles() override;         // object, data, head son, next brother, light, fog, agent, user define

    // Links and attachments (setters mark nothing: callers use Changed()).
    Node_ZHdl&      GetFather()                     { return m_Father; }
    Node_ZHdl&      GetHeadSon()                    { return m_HeadSon; }
    const Node_ZHdl& GetHeadSon() const             { return m_HeadSon; }
    Node_ZHdl&      GetPrevBrother()                { return m_PrevBrother; }
    Node_ZHdl&      GetNextBrother()                { return m_NextBrother; }
    Object_ZHdl&    GetObject()                     { return m_Object; }
    ObjectDatas_ZHdl& GetObjectDatas()              { return m_ObjectDatas; }
    void            SetObject(const Object_ZHdl& o) { m_Object = o; }
    void            SetObjectDatas(const ObjectDatas_ZHdl& d) { m_ObjectDatas = d; }
    Light_ZHdl&     GetLight()                      { return m_Light; }
    void            SetLight(const Light_ZHdl& l)   { m_Light = l; }
    HFog_ZHdl&      GetFog()                        { return m_Fog; }
    void            SetFog(const HFog_ZHdl& f)      { m_Fog = f; }
    UserDefine_ZHdl& GetUserDefine()                { return m_UserDefine; }
    void            SetUserDefine(const UserDefine_ZHdl& u) { m_UserDefine = u; }
    // NOTE: typed as the agent class once the agent runtime has one.
    BaseObject_ZHdl& GetAgent()                     { return m_Agent; }

    // Local transform.
    Vec3f&          GetTranslation()                { return m_Translation; }
    const Quat&     GetRotation() const             { return m_Rotation; }
    const Vec3f&    GetScale() const                { return m_Scale; }
    void            SetTranslation(const Vec3f& t)  { m_Translation = t; }
    void            SetRotation(const Quat& q)      { m_Rotation = q; }
    void            SetScale(const Vec3f& s)        { m_Scale = s; }

    // World transform (kept by the update).
    Mat4x4*         GetWorldMatrix()                { return m_pWorldMatrix; }
    const Mat3x3&   GetRotInWorld() const           { return m_RotInWorld; }
    void            SetRotInWorld(const Mat3x3& r)  { m_RotInWorld = r; }   // objects that orient their node (cameras)
    Vec3f           GetWorldTranslation() const;
    Mat4x4*         GetInverseWorldMatrix();        // recomputed first when stale
    const Mat3x3&   GetInverseRotInWorld();         // recomputed first when stale

    u32             GetFlags() const                { return m_Flags; }
    void            SetFlags(u32 flags)             { m_Flags = flags; }
    s32             GetWorldId() const              { return m_WorldId; }
    void            SetWorldId(long id, char recurse);   // recurse: subtree and following brothers
    s32             GetDisplayEntry() const         { return m_DisplayEntry; }
    s32             GetCollisionEntry() const       { return m_CollisionEntry; }
    const Rect_Z&   GetDisplayCells() const         { return m_DisplayCells; }
    const Rect_Z&   GetCollisionCells() const       { return m_CollisionCells; }
    f32             GetSoundRangeIn() const         { return m_SoundRangeIn; }
    f32             GetSoundRangeOut() const        { return m_SoundRangeOut; }
    void            SetSoundRanges(f32 in, f32 out) { m_SoundRangeIn = in; m_SoundRangeOut = out; }
    s16             GetWorldMatrixSlot() const      { return m_WorldMatrixSlot; }
    s16             GetInverseMatrixSlot() const    { return m_InvMatrixSlot; }

    // Tree.
    Node_ZHdl       GetRoot();
    // Son becomes the head son (the son added last comes first). keepWorld: its local
    // transform is recomputed so that its world placement stays.
    // NOTE: a son that still hangs under a father is unlinked from it first, and a son that
    // is this node or one of its ancestors is refused with a message (no loop in a tree).
    void            AddSon(Node_ZHdl son, char keepWorld);
    void            AddBrother(Node_ZHdl brother, char keepWorld);   // AddSon on the father
    // Takes the node out of its tree; its local transform becomes its world transform.
    // keepSons 0: its sons go to its father first, at the front, in their order, in place.
    // NOTE: every son is re-attached, however many (the original kept at most 16).
    void            Remove(char keepSons);
    void            GetAllSons(NodeArray_Z& out) const;    // appends the direct sons
    void            GetAllNodes(NodeArray_Z& out) const;   // this, its subtree, the following brothers and theirs
    void            Clone(Node_ZHdl& clone, char withSons);
    void            InitNode();                     // matrices of the subtree and following brothers

    // Transforms and update.
    void            Update();                       // the subtree, in the world of the node's id
    void            Update(World_Z* world, Node_Z* father);
    void            UpdateTM(Node_Z* father);       // needs a father
    void            UpdateRootTM();
    void            SkelUpdate(Node_Z* father);     // unconditional, no filing
    void            Changed()                       { Changed(NODE_CHANGED); }
    void            Changed(long bits);             // bits here, son-changed up the ancestors
    void            UpdateCache();                  // skin collision cache (collision services)
    // Local transform so that the world placement becomes the given one (need a father; a
    // node without one is left as it is).
    void            SetFromWorldTrans(const Vec3f& t);
    void            SetFromWorldRot(const Quat& q);
    void            SetFromWorldTransRot(const Vec3f& t, const Quat& q);
    void            SetFromWorldScale(float s);
    void            SetFromWorldTransScale(const Vec3f& t, float s);
    void            SetFromWorldTransRotScale(const Vec3f& t, const Quat& q, const float& s);

    // Grids, lighting, fade and flags.
    // Files the node with object in the world's grids (display or omni, and collision).
    // NOTE: filing in a world moves the node's entries (and its world id) to that world; a
    // node without object leaves the grids; an entry in a grid the node no longer belongs
    // to (kind or flags changed) is released.
    void            Ref(World_Z* world, Object_Z* object);
    // Leaves the grids of its world. NOTE: each entry is released from the grid it is filed
    // in, whatever the object is now (the original kept a display entry once the object
    // had gone).
    void            UnRef();
    void            SetLightning(const Light_ZHdl& light, const HFog_ZHdl& fog);
    void            LightningChanged();             // the lighting-changed flag on the root
    void            SetFadeValue(float value, char recurse);
    float           GetFadeValue(char recurse) const;
    void            EnableFlag(unsigned long bits, char recurse);
    void            DisableFlag(unsigned long bits, char recurse);
    void            Optim(char unused);             // not drawn, frozen, omni lights off: the subtree

private:
    int             MarkOwn();                      // MarkHandles without the following brothers
    void            BuildLocal(Mat4x4& local, Mat3x3& rot) const;
    void            DeriveMatrixPointers();
    void            Unlink();
    void            SetLocalFromWorld(const Mat4x4& m, const Mat3x3& rot);
    void            FileIn(SeadHandle_Z* target, SeadHandle_Z* a, SeadHandle_Z* b, s32& entry, Rect_Z& cells,
                           const Sphere_Z& sphere);
    static World_Z* WorldOf(s32 id);

    Node_ZHdl       m_Father;
    Node_ZHdl       m_HeadSon;
    Node_ZHdl       m_PrevBrother;
    Node_ZHdl       m_NextBrother;
    Object_ZHdl     m_Object;
    ObjectDatas_ZHdl m_ObjectDatas;
    Light_ZHdl      m_Light;
    HFog_ZHdl       m_Fog;
    UserDefine_ZHdl m_UserDefine;
    Mat3x3          m_RotInWorld;
    Mat3x3          m_InvRotInWorld;                // set at the first transform update
    Vec3f           m_Translation;
    s32             m_DisplayEntry = -1;            // display grid, or omni grid for an omni light
    Quat            m_Rotation;
    Vec3f           m_Scale;
    s32             m_CollisionEntry = -1;
    f32             m_SoundRangeIn = 0.0f;          // squared; 0 in both: the sounds' defaults
    f32             m_SoundRangeOut = 0.0f;
    Rect_Z          m_DisplayCells;
    Rect_Z          m_CollisionCells;
    u32             m_Flags = NODE_COLLIDABLE;
    Mat4x4*         m_pWorldMatrix = nullptr;
    Mat4x4*         m_pInvWorldMatrix = nullptr;
    s16             m_WorldMatrixSlot = -1;
    s16             m_InvMatrixSlot = -1;
    BaseObject_ZHdl m_Agent;
    s32             m_WorldId = -1;
    // NOTE: when the matrix pool is full (or absent) the node keeps its two matrices here,
    // in the main heap, instead of failing.
    Mat4x4*         m_pOwnMatrices = nullptr;
};
