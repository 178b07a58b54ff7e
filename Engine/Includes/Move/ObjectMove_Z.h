// ObjectMove_Z: the mover of one scene node, root of the family of movers. Each frame the
// game's object driver proposes a new position from the node's speed (ComputeNewPos),
// checks the move against the world (UpdateCollision and the end-of-collision services of
// ObjectMoveColl_Z.cpp), writes it into the node (Update) and tells the node's agent what it
// touched. This class's own collision step only keeps the object on the ground below it
// (move flag 0x40000); the thrown-object and character movers sweep spheres.
// Every per-object operation takes an object index; a mover of this class has the single
// object 0 and answers for it whatever index it is given.
// Created by the class registry ("ObjectMove"), allocated in the main heap. Main thread only.
#pragma once
#include "Core/Manipulator_Z.h"
#include "Collision/ColLineResult_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/Math_Z.h"
#include "Core/Primitives_Z.h"
#include "Render/Node_ZHdl.h"

#include "Move/ObjectMove_ZHdl.h"

class World_Z;
class Node_Z;
class Object_Z;
class ObjectDatas_Z;
class ABC_Agent;

// Move flags (u64). Low half: modes; high half above MOVE_MODE_HIGH_BITS: per-frame results.
enum : u64 {
    MOVE_LOD_MOVE        = 0x1,                 // a character mover (IsLodMove)
    MOVE_OBJECTS         = 0x2,                 // a multi-object mover (IsObjects)
    MOVE_SAVED_SHADOW    = 0x8,                 // while carried: saved 0x2000
    MOVE_SAVED_MIRROR    = 0x10,                // while carried: saved 0x8000
    MOVE_SAVED_VOLUME    = 0x20,                // while carried: saved 0x1000
    MOVE_SUPPORT_MOVED   = 0x40,                // the support moved the object this frame
    MOVE_FRAME_BITS_LOW  = 0x1C0,               // 0x40, 0x80, 0x100: per frame
    MOVE_SWEEP_LOD       = 0x200,               // swept sphere: level-of-detail volumes
    MOVE_SWEEP_400       = 0x400,
    MOVE_SWEEP_EDGES     = 0x800,               // swept sphere: surface edges
    MOVE_COL_VOLUME      = 0x1000,              // report trigger volumes entered and left
    MOVE_SHADOW          = 0x2000,              // cast a projected shadow
    MOVE_DYNAMIC         = 0x4000,              // push the dynamic animations of touched nodes
    MOVE_MIRROR          = 0x8000,              // planar mirror in reflective ground
    MOVE_DEPTH           = 0x10000,             // track the depth below a depth surface
    MOVE_THROW_CLASS     = 0x20000,             // set by ObjectThrow_Z
    MOVE_KEEP_ON_GROUND  = 0x40000,             // simple collision: stay on the ground below
    MOVE_COLLECTABLES    = 0x80000,
    MOVE_CHECK_CARRYING  = 0x80000000ull,
    MOVE_DEPL_FROM_POS   = 0x0000000200000000ull,   // support displacement from the current position
    MOVE_CARRY_LINKED    = 0x0000000400000000ull,
    MOVE_THROWN          = 0x0000000800000000ull,   // in flight after a throw
    MOVE_REPORT_FREE     = 0x0000002000000000ull,   // message 76 once the sphere touches nothing
    MOVE_MODE_HIGH_BITS  = 0x0000003F00000000ull,   // the high bits that are modes
    MOVE_CONTACT_GROUND  = 0x0000048000000000ull,
    MOVE_CONTACT_CEILING = 0x0000010000000000ull,
    MOVE_CONTACT_WALL    = 0x0000020000000000ull,
    MOVE_LOD_FRAME_BIT   = 0x0000080000000000ull,
    MOVE_STOPS_OTHERS    = 0x0000400000000000ull,   // on contact, holds the other still a frame
    MOVE_STOPPED         = 0x0000800000000000ull,   // the driver's next step is 0
    MOVE_STOPPED_OTHER   = 0x0001000000000000ull,
    MOVE_UNDER_DEPTH     = 0x0002000000000000ull,   // below a depth surface
    MOVE_FLAGS_DEFAULT   = 0xC000,
};

// Node flag bits the movers read besides Node_Z's named ones.
enum : u32 {
    MOVE_NODE_SEQUENCED        = 0x400,         // moved by an animation sequence
    MOVE_NODE_SEQUENCE_ABORTED = 0x100000,
};

// Sphere kinds of GetSphere.
enum : u16 {
    MOVE_SPHERE_COLLISION = 0,
    MOVE_SPHERE_COLLISION_ADD = 1,
    MOVE_SPHERE_COLLECT = 2,
    MOVE_SPHERE_SHADOW = 3,
    MOVE_SPHERE_STRENGTH = 4,
};

// Agent messages of the movers.
enum : int {
    MOVE_MSG_VOLUME_IN = 59,
    MOVE_MSG_VOLUME_OUT = 60,
    MOVE_MSG_VOLUME_INSIDE = 61,
    MOVE_MSG_DROPPED = 65,
    MOVE_MSG_ABORT = 69,
    MOVE_MSG_TARGET_AGENT = 70,
    MOVE_MSG_TARGET_MOVER = 71,
    MOVE_MSG_HIT_AGENT = 72,
    MOVE_MSG_HIT_SCENERY = 73,
    MOVE_MSG_THROWER_AGENT = 74,
    MOVE_MSG_THROWER_SCENERY = 75,
    MOVE_MSG_FREE = 76,
    MOVE_MSG_SEQUENCED = 77,
};

// One contact handed to a mover.
struct ObjectMoveCollData_Z {
    Vec3f           m_Point;                // world space
    u64             m_CollisionFlag = 0;
    Vec3f           m_Speed;                // the last effective speed of the mover that hit
};

class ObjectMove_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(ObjectMove_Z, Manipulator_Z)
public:
    static constexpr f32 NO_PARAM = -1612.0f;

                    ObjectMove_Z();
                    ~ObjectMove_Z() override;
    void            Load(void** ppData) override;
    void            Init() override;               // flags 0xC000, shadow height -1, group 1, one object
    int             MarkHandles() override;
    void            Reset() override;              // back to the starting position and father
    void            Update(f32 dt) override;       // heartbeat: speed 0 (subclasses integrate)

    // The driver's pipeline, in its order.
    virtual void    Update(const Vec3f& pos, const Vec3f& newPos, const Vec3f& aim, f32 dt, s32 obj);
    virtual void    ComputeNewPos(const Vec3f& pos, Vec3f& newPos, Vec3f& front, f32 dt, s32 obj);
    virtual void    DisableCollision(f32 dt, s32 obj);
    virtual void    UpdateCollision(World_Z* world, const Vec3f& pos, Vec3f& newPos, Vec3f& aim, Vec3f& front,
                                    f32 dt, s32 obj);
    virtual void    RestoreCollision(s32 obj);
    virtual s32     SetCollideData(const Node_ZHdl& node, const ObjectMoveCollData_Z& data);
    virtual void    UpdateShadow(World_Z* world, f32 dt, s32 obj);
    virtual char    UpdateCollisionLineFlag(const ColLineResult_Z& hit, const Vec3f& pos, s32 obj);
    virtual char    UpdateCollisionSphereFlag(const ColSphereResult_Z& hit, const Vec3f& pos, s32 obj);
    virtual void    UpdateCollisionMsg(Node_Z* node, const Vec3f& point, u64 flags, s32 obj);
    virtual void    UpdateCollisionDepth(World_Z* world, const Vec3f& newPos, s32 obj);
    virtual f32     GetDepthAdd()                   { return 4.0f; }
    virtual f32     GetDepthOrigin(s32)             { return 0.000001f; }
    virtual void    SetDepthValue(f32, s32)         {}
    virtual void    SetDepthOrigin(f32, s32)        {}
    virtual bool    GetBSphereInWorld(Sphere_Z& out);   // true; the node's object sphere (and its data's)
    virtual void    SetNodeObject(Node_ZHdl& node);     // the node, its agent, StoreStartingPos(0)
    virtual bool    GetSphere(Sphere_Z& out, u16 kind, s32 obj);

    // Objects.
    virtual bool    IsObject(s32)                   { return true; }
    virtual s32     GetFirstObject()                { return 0; }
    virtual s32     GetNextObject(s32)              { return -1; }
    virtual s32     GetNodeObjectId(const Node_ZHdl&) { return 0; }
    virtual Node_ZHdl& GetNodeObject(s32)           { return m_Node; }
    virtual bool    IsNodeFlag(u32 flags, s32 obj);
    virtual void    SetNodeFlag(u32 flags, s32 obj);
    virtual void    EnableNodeFlag(u32 flags, s32 obj);
    virtual void    DisableNodeFlag(u32 flags, s32 obj);
    virtual Vec3f   GetPos(s32 obj);                // the node's world translation
    virtual f32     GetScale(s32 obj);
    virtual Quat    GetRot(s32 obj);
    virtual void    SetPos(const Vec3f& pos, s32 obj);
    virtual void    SetPosAndRot(const Vec3f& pos, const Quat& rot, s32 obj);
    virtual void    SetPosAndScale(const Vec3f& pos, f32 scale, s32 obj);
    virtual void    SetPosRotAndScale(const Vec3f& pos, const Quat& rot, f32 scale, s32 obj);
    virtual void    SetScale(f32 scale, s32 obj);
    virtual void    ParentLink(s32 obj);
    virtual void    RestoreStartingPos(s32 obj);
    virtual void    StoreStartingPos(s32 obj);
    virtual void    EnableFlag(u64 mask, s32)       { m_MoveFlags |= mask; }
    virtual void    DisableFlag(u64 mask, s32)      { m_MoveFlags &= ~mask; }
    virtual char    IsFlagEnable(u64 mask, s32)     { return (m_MoveFlags & mask) ? 1 : 0; }
    virtual u64     GetFlag(s32)                    { return m_MoveFlags; }
    virtual Vec3f&  GetLastEffectiveSpeed(s32)      { return m_LastSpeed; }
    virtual Vec3f&  GetLastEffectiveAccel(s32)      { return m_LastAccel; }
    virtual void    FatherUnLinked(long obj);       // under the root, falling with (0, -9.8, 0)
    virtual void    AbortSequence()                 { EnableNodeFlag(MOVE_NODE_SEQUENCE_ABORTED, 0); }
    virtual void    Abort();                        // speed 0; message 69 when in flight

    // Collision services (ObjectMoveColl_Z.cpp).
    virtual void    EndUpdateCollision(World_Z* world, const Vec3f& pos, const Vec3f& start, const Vec3f& newPos,
                                       f32 dt, s32 obj);
    virtual void    UpdateCollisionDynamic(World_Z* world, const Vec3f& pos, const Vec3f& newPos, s32 obj);
    virtual void    UpdateCollisionVolume(World_Z* world, const Vec3f& pos, const Vec3f& newPos, s32 obj, char inside);
    virtual Vec3f   UpdateCollisionNode(World_Z* world, const Vec3f& pos, const Sphere_Z& sphere, Vec3f& front,
                                        Vec3f& aim, s32 obj, char linked);
    virtual Vec3f   GetCollisionNodeDepl(const Vec3f& pos, Vec3f& front, Vec3f& aim, s32 obj);
    virtual void    InitLinkCollisionNode(ColLineResult_Z& hit, const Vec3f& offset, s32 obj);
    virtual char    EndCollisionNode(char, s32)     { m_pLinkNode = nullptr; return 1; }
    virtual Node_Z* GetLinkCollisionNode(Vec3f& contact, Vec3f& local, Vec3f& localOffset, s32 obj);

    // Non-virtual.
    BaseObject_ZHdl& GetAgent()                     { return m_Agent; }
    ABC_Agent*      GetAgentPtr() const;
    void            SetAgent(const BaseObject_ZHdl& agent) { m_Agent = agent; }
    BaseObject_ZHdl& GetGame()                      { return m_Game; }
    void            SetGame(const BaseObject_ZHdl& game) { m_Game = game; }
    bool            IsLodMove() const               { return (m_MoveFlags & MOVE_LOD_MOVE) != 0; }
    bool            IsObjects() const               { return (m_MoveFlags & MOVE_OBJECTS) != 0; }
    bool            IsSequenced();
    void            SetOwnerNoCollision(const ObjectMove_ZHdl& owner) { m_OwnerNoCollision = owner; }
    ObjectMove_ZHdl& GetOwnerNoCollision()          { return m_OwnerNoCollision; }
    void            SetCollideData(const ObjectMoveCollData_Z& data, s32 obj);
    const ObjectMoveCollData_Z& GetCollideData(s32 obj) const { return m_CollideData[ObjIndex(obj)]; }
    bool            UpdateRestoreNodeCollide(Node_ZHdl& ownerNode, const Vec3f& pos, const Vec3f& newPos, Vec3f& speed);
    void            ChangeLink(const Node_ZHdl& node, Node_Z* father, char update);
    void            EnableFlag(u64 mask)            { m_MoveFlags |= mask; }
    bool            IsFlagEnable(u64 mask) const    { return (m_MoveFlags & mask) != 0; }
    u64             GetMoveFlags() const            { return m_MoveFlags; }
    f32             GetShadowHeight() const         { return m_fShadowHeight; }
    void            SetShadowHeight(f32 h)          { m_fShadowHeight = h; }

    // The slope limit of the current engine parameters (the data's; 0.707 when unset).
    static f32      GetSlopeLimit();

protected:
    s32             ObjIndex(s32 obj) const         { return obj > 0 && obj < m_CollideData.GetSize() ? obj : 0; }
    // Sends id from sender's agent to receiver (both may be null: nothing is sent).
    static void     SendTo(BaseObject_Z* sender, ABC_Agent* receiver, int id, f32 param);
    static ABC_Agent* AgentOfNode(Node_Z* node);

    Node_ZHdl       m_Node;
    BaseObject_ZHdl m_Agent;
    ObjectMove_ZHdl m_OwnerNoCollision;
    u64             m_MoveFlags = MOVE_FLAGS_DEFAULT;
    DynArray_Z<Vec3f, 1, 1, 0>      m_StartTrans;
    DynArray_Z<Quat, 1, 1, 0>       m_StartRot;
    DynArray_Z<Vec3f, 1, 1, 0>      m_StartScale;
    DynArray_Z<Node_ZHdl, 1, 1, 0>  m_StartFather;
    DynArray_Z<ObjectMoveCollData_Z, 1, 1, 0> m_CollideData;
    // The moving support (borrowed pointers, one frame to the next).
    Node_Z*         m_pLinkNode = nullptr;
    Vec3f           m_LinkContact{0.0f, 0.0f, 0.0f};
    Vec3f           m_LinkLocal{0.0f, 0.0f, 0.0f};
    Vec3f           m_LinkLocalOffset{0.0f, 0.0f, 0.0f};
    s32             m_LinkElement = -1;
    f32             m_LinkU = 0.0f, m_LinkV = 0.0f;
    u64             m_LinkCollisionFlag = 0;
    Object_Z*       m_pLinkObject = nullptr;
    ObjectDatas_Z*  m_pLinkObjectDatas = nullptr;
    f32             m_fShadowHeight = -1.0f;
    Vec3f           m_LastSpeed{0.0f, 0.0f, 0.0f};
    Vec3f           m_LastAccel{0.0f, 0.0f, 0.0f};
    BaseObject_ZHdl m_Game;                         // set by the driver for multi-object movers
};
