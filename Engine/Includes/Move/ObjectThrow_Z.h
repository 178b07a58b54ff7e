// ObjectThrow_Z: the mover of objects that fall, are thrown along an arc, bounce off walls
// and ground, strike a target, come to rest on what they land on, and are carried. Unlike its
// base it keeps its speed from frame to frame and integrates its acceleration, and it sweeps
// its collision sphere through the world. Carrying is symmetric: the carrier holds a handle
// of what it carries and the carried object one of its carrier; the two never collide.
// Created by the class registry ("ObjectThrow"), allocated in the main heap. Main thread only.
#pragma once
#include "Move/ObjectMove_Z.h"

HANDLE_CLASS_Z(ObjectThrow_Z)

// The launch record of a throw; Reset gives the default throw.
struct ObjectMoveData_Z {
    f32             m_fGravity;                 // y of the thrown object's acceleration
    f32             m_fGroundFactor;            // speed multiplier at a ground hit
    f32             m_fLiveTime;                // seconds of flight; -1: unlimited
    f32             m_fAim[7];                  // the thrower's aim parameters
    f32             m_fWallFactor;              // speed multiplier at a wall hit
    f32             m_fRestSpeed;               // a ground hit below this speed ends the throw
    Vec3f           m_AimFrom;                  // the thrower's aim data
    Vec3f           m_AimTo;
    s32             m_nAimIndex;
    Vec3f           m_AimPoint;
    f32             m_fAimFactor;
    Vec3f           m_LaunchSpeed;              // the initial velocity
    ObjectMove_ZHdl m_Thrower;
    ObjectMove_ZHdl m_Target;                   // or null

                    ObjectMoveData_Z()          { Reset(); }
    void            Reset();
};

class ObjectThrow_Z : public ObjectMove_Z {
    REGISTRY_CLASS_Z(ObjectThrow_Z, ObjectMove_Z)
public:
                    ObjectThrow_Z();
                    ~ObjectThrow_Z() override;
    void            Load(void** ppData) override;
    void            Init() override;               // and move flags 0x23E00
    int             MarkHandles() override;
    void            Reset() override;
    void            Update(f32 dt) override;       // live time, speed += acceleration x dt
    void            Update(const Vec3f& pos, const Vec3f& newPos, const Vec3f& aim, f32 dt, s32 obj) override;
    void            DisableCollision(f32 dt, s32 obj) override;
    void            UpdateCollision(World_Z* world, const Vec3f& pos, Vec3f& newPos, Vec3f& aim, Vec3f& front,
                                    f32 dt, s32 obj) override;
    void            RestoreCollision(s32 obj) override;
    char            UpdateCollisionLineFlag(const ColLineResult_Z& hit, const Vec3f& pos, s32 obj) override;
    void            UpdateCollisionMsg(Node_Z* node, const Vec3f& point, u64 flags, s32 obj) override;
    void            SetNodeObject(Node_ZHdl& node) override;
    void            FatherUnLinked(long obj) override;
    void            Abort() override;
    void            EndUpdateCollision(World_Z* world, const Vec3f& pos, const Vec3f& start, const Vec3f& newPos,
                                       f32 dt, s32 obj) override;

    virtual void    UnLinkThrow(ObjectMoveData_Z* data);
    virtual void    EndLiveTimeObject()             {}
    // Hit response: true when the object stops.
    virtual char    UpdateObjectsMove(const ColLineResult_Z& hit, Vec3f& dir, Vec3f& newPos, s32 obj);
    virtual void    SetCarrier(ObjectThrow_ZHdl carrier);
    virtual void    SetCarrying(ObjectThrow_ZHdl object, f32 t);
    virtual void    UpdateCollisionCarrying(World_Z*, const Vec3f&, const Vec3f&) {}
    virtual void    UpdateCollisionCollectable(World_Z*, const Vec3f&, const Vec3f&) {}
    virtual void    SetNodeDepl(const Vec3f&, f32, s32) {}

    ObjectThrow_ZHdl& GetCarrying()                 { return m_Carrying; }
    ObjectThrow_ZHdl& GetCarrier()                  { return m_Carrier; }
    BaseObject_ZHdl& GetSkelObject()                { return m_Skel; }
    ObjectMove_ZHdl& GetThrower()                   { return m_Thrower; }
    ObjectMove_ZHdl& GetTarget()                    { return m_Target; }
    void            SetCurRot(const Quat& q)        { m_CurRot = q; }
    void            SetLastRot(const Quat& q)       { m_LastRot = q; m_fRotTime = 0.0f; }
    const Quat&     GetCurRot() const               { return m_CurRot; }
    f32             GetCarryTime() const            { return m_fCarryTime; }
    u8              GetCarryState() const           { return m_CarryState; }
    const Vec3f&    GetLastContactNormal() const    { return m_LastNormal; }
    f32             GetGroundFactor() const         { return m_fGroundFactor; }
    f32             GetLiveTime() const             { return m_fLiveTime; }
    f32             GetWallFactor() const           { return m_fWallFactor; }
    f32             GetRestSpeed() const            { return m_fRestSpeed; }

protected:
    BaseObject_ZHdl m_Object;
    BaseObject_ZHdl m_Skel;
    f32             m_fGroundFactor = 0.0f;
    f32             m_fLiveTime = -1.0f;
    f32             m_fWallFactor = 1.1f;
    f32             m_fRestSpeed = 2.0f;
    ObjectMove_ZHdl m_Target;
    ObjectMove_ZHdl m_Thrower;
    Quat            m_CurRot{1.0f, 0.0f, 0.0f, 0.0f};
    Quat            m_LastRot{1.0f, 0.0f, 0.0f, 0.0f};
    f32             m_fRotTime = 0.2f;
    ObjectThrow_ZHdl m_Carrying;
    ObjectThrow_ZHdl m_Carrier;
    f32             m_fCarryTime = 0.0f;
    u8              m_CarryState = 0;
    Vec3f           m_LastNormal{0.0f, 1.0f, 0.0f};
};
