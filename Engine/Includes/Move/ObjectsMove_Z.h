// ObjectsMove_Z: the mover of many scene nodes at once (projectiles, launched balloons,
// crawling enemies, the pieces of a broken object). Each object is one ObjectMove record
// in a slot store whose freed slots are reused; every per-object operation of the family
// answers for the index it is given. The heartbeat integrates speeds and counts live times
// down; the game's object driver runs the pipeline object by object: a swept sphere whose
// first hit removes the object here (subclasses bounce), the hit messages between the
// agents involved, the shadow probe under each object.
// The game's movers size it once with SetNodeObjectNb, make objects live with Add and keep
// the index Add returns. Created by the class registry ("ObjectsMove"), main heap. Main
// thread only.
#pragma once
#include "Move/ObjectMove_Z.h"
#include "Core/BitArray_Z.h"

HANDLE_CLASS_Z(ObjectsMove_Z)

// One moved object.
struct ObjectMove {
    Vec3f           m_Speed{0.0f, 0.0f, 0.0f};     // units per second
    Vec3f           m_Accel{0.0f, 0.0f, 0.0f};     // units per second squared
    f32             m_fLiveTime = -1.0f;            // seconds left; negative: unlimited
    f32             m_fFadeTime = 0.0f;             // seconds (breaking pieces)
    f32             m_fShrinkTime = 0.0f;           // seconds (breaking pieces)
    f32             m_fGroundFactor = 0.0f;         // speed kept at a floor contact (bouncing)
    f32             m_fShadowHeight = -1.0f;        // top of the shadow probe to the ground; < 0: none yet
    f32             m_fWallFactor = 0.0f;           // speed kept at a wall contact (bouncing)
    f32             m_fRestSpeed = 0.0f;            // below it a floor contact stops the object
    u64             m_MoveFlags = 0;
    Node_ZHdl       m_Node;
    ObjectMove_ZHdl m_Thrower;                      // its node is never hit; its agent is told
    ObjectMove_ZHdl m_OwnerNoCollision;             // not collidable during this object's step
    ObjectMove_ZHdl m_Target;
    // The node the object rests on (borrowed, one frame to the next).
    Node_Z*         m_pLinkNode = nullptr;
    Vec3f           m_LinkContact{0.0f, 0.0f, 0.0f};
    Vec3f           m_LinkLocal{0.0f, 0.0f, 0.0f};
    Vec3f           m_LinkLocalOffset{0.0f, 0.0f, 0.0f};
    s32             m_LinkElement = -1;
    f32             m_LinkU = 0.0f, m_LinkV = 0.0f;
    u64             m_LinkCollisionFlag = 0;
    Object_Z*       m_pLinkObject = nullptr;
    ObjectDatas_Z*  m_pLinkObjectDatas = nullptr;
    f32             m_fLinkSpare = 0.0f;

    // What a freed slot holds; the other fields keep their values.
    void            SetDefault();
};

class ObjectsMove_Z : public ObjectMove_Z {
    REGISTRY_CLASS_Z(ObjectsMove_Z, ObjectMove_Z)
public:
    // Contacts one object may meet in one frame's sweep; it stays at the last one.
    static constexpr s32 MAX_SWEEP_CONTACTS = 16;

                    ObjectsMove_Z();
                    ~ObjectsMove_Z() override;     // a banked mover gives its nodes back
    void            Load(void** ppData) override;
    void            Init() override;               // messages 0 / 70 / 71, bank -1, kind flags |= 0x2e02
    int             MarkHandles() override;
    void            Reset() override;              // every live object removed (each index once)
    void            Update(f32 dt) override;       // gate, speed, live time

    void            Update(const Vec3f& pos, const Vec3f& newPos, const Vec3f& target, f32 dt, s32 i) override;
    void            ComputeNewPos(const Vec3f& pos, Vec3f& newPos, Vec3f& dir, f32 dt, s32 i) override;
    void            DisableCollision(f32 dt, s32 i) override;
    void            UpdateCollision(World_Z* world, const Vec3f& pos, Vec3f& newPos, Vec3f& target, Vec3f& dir,
                                    f32 dt, s32 i) override;
    void            RestoreCollision(s32 i) override;
    s32             SetCollideData(const Node_ZHdl& node, const ObjectMoveCollData_Z& data) override;
    using ObjectMove_Z::SetCollideData;
    void            UpdateShadow(World_Z* world, f32 dt, s32 i) override;
    void            UpdateCollisionMsg(Node_Z* hitNode, const Vec3f& point, u64 flags, s32 i) override;
    bool            GetBSphereInWorld(Sphere_Z& out) override;     // false when no object is live
    bool            IsObject(s32 i) override        { return i >= 0 && i < m_nSlots && m_Live.GetBit(i); }
    s32             GetFirstObject() override;
    s32             GetNextObject(s32 i) override;
    s32             GetNodeObjectId(const Node_ZHdl& node) override;
    Node_ZHdl&      GetNodeObject(s32 i) override   { return Rec(i).m_Node; }
    Vec3f           GetPos(s32 i) override;
    f32             GetScale(s32 i) override;
    Quat            GetRot(s32 i) override;
    void            SetPos(const Vec3f& pos, s32 i) override;
    void            SetPosAndRot(const Vec3f& pos, const Quat& rot, s32 i) override;
    void            SetPosAndScale(const Vec3f& pos, f32 scale, s32 i) override;
    void            SetPosRotAndScale(const Vec3f& pos, const Quat& rot, f32 scale, s32 i) override;
    void            SetScale(f32 scale, s32 i) override;
    void            EnableFlag(u64 mask, s32 i) override    { Rec(i).m_MoveFlags |= mask; }
    void            DisableFlag(u64 mask, s32 i) override   { Rec(i).m_MoveFlags &= ~mask; }
    char            IsFlagEnable(u64 mask, s32 i) override  { return (Rec(i).m_MoveFlags & mask) ? 1 : 0; }
    u64             GetFlag(s32 i) override                 { return Rec(i).m_MoveFlags; }
    Vec3f&          GetLastEffectiveSpeed(s32 i) override   { return Rec(i).m_Speed; }
    Vec3f&          GetLastEffectiveAccel(s32 i) override   { return Rec(i).m_Accel; }
    void            FatherUnLinked(long i) override;       // the base's, then the mover's flags copied in
    void            UpdateCollisionDynamic(World_Z* world, const Vec3f& pos, const Vec3f& newPos, s32 i) override;
    void            InitLinkCollisionNode(ColLineResult_Z& hit, const Vec3f& offset, s32 i) override;
    char            EndCollisionNode(char, s32 i) override  { Rec(i).m_pLinkNode = nullptr; return 1; }
    Node_Z*         GetLinkCollisionNode(Vec3f& point, Vec3f& local, Vec3f& localOffset, s32 i) override;

    // Appended operations.
    virtual void    SetNodeObjectNb(s32 n);        // sizes every per-object array for n objects
    virtual u8      CheckObjectMove(s32, f32)       { return 1; }     // per-object gate of Update(dt)
    virtual void    EndLiveTimeObject(s32 i)        { RemoveObjectMove(i); }
    virtual void    RemoveObjectMove(s32 i);       // through the bank; nothing without one
    // A sweep hit; 1 stops the sweep. Here the object is removed at its first hit.
    virtual u8      UpdateObjectsMove(const ColLineResult_Z& hit, Vec3f& heading, Vec3f& newPos, s32 i);

    // The record store: the lowest free slot gets a copy of the record, else one is appended
    // (every per-object array grows with it). Returns the slot index.
    s32             Add(const ObjectMove& record);
    ObjectMove&     GetRecord(s32 i)                { return Rec(i); }
    s32             GetNbSlots() const              { return m_nSlots; }
    s32             GetNbLive() const               { return m_nLive; }
    void            SetHitMessages(s32 victim, s32 thrower) { m_nVictimHitMsg = victim; m_nThrowerHitMsg = thrower; }
    void            SetObjectBank(s32 bank)         { m_nObjectBank = bank; }
    s32             GetObjectBank() const           { return m_nObjectBank; }

protected:
    // The record of slot i; an index outside the store reads and writes a scratch record
    // (callers pass live indices; a wrong one must not reach past the array).
    ObjectMove&     Rec(s32 i);
    // The slot goes back to the default record and is freed (nothing for a free slot).
    void            FreeSlot(s32 i);
    // Sets a node aside from the queries and gives it back (the saved-collidable flag).
    static void     SetAside(Node_Z* n);
    static void     GiveBack(Node_Z* n);
    // The ground probe under object i from the top of its shadow sphere s: the shadow height,
    // the data's shadow and mirror, the node's cast-shadow flag.
    void            ProbeShadow(World_Z* world, f32 dt, s32 i, const Sphere_Z& s, ObjectDatas_Z* data, u64 include,
                                u64 exclude, bool lighting);
    // The sphere s placed by the world matrix m.
    static Sphere_Z PlaceSphere(const Sphere_Z& s, const Mat4x4& m);

    s32             m_nObjectBank = -1;
    BaseObject_ZHdl m_Spare;
    s32             m_nSceneryMsg = 0;
    s32             m_nTargetMsg = MOVE_MSG_TARGET_AGENT;
    s32             m_nTargetSceneryMsg = MOVE_MSG_TARGET_MOVER;
    s32             m_nThrowerHitMsg = 0;
    s32             m_nVictimHitMsg = 0;
    DynArray_Z<ObjectMove, 1, 1, 0> m_Records;
    BitArray_Z      m_Live;
    s32             m_nSlots = 0;
    s32             m_nLive = 0;
    ObjectMove      m_Scratch;
};
