// LodMove_Z: the mover of characters. On top of the thrown-object mover it places the
// character on a plot node when it enters a world, turns it upright towards where it goes,
// holds a carried object in the hand (bone LINK) after a pick-up curve, lets it ride a
// vehicle (seat bone SELLE) and keeps a block of camera data that the game's cameras read.
// Least form: its own collision step (swept collision spheres in sub-steps, slopes, walls,
// collectables, the carry pick-up test) is still the thrown-object mover's swept sphere.
// Created by the class registry ("LodMove"), allocated in the main heap. Main thread only.
#pragma once
#include "Move/ObjectThrow_Z.h"
#include "Agents/Agent_Z.h"
#include "Render/World_ZHdl.h"

#include "Move/LodMove_ZHdl.h"


enum : u64 {
    MOVE_ADD_SPHERE      = 0x800000,            // the additional collision sphere is swept too
    MOVE_CARRIED_SPHERE  = 0x1000000,           // a carried object's sphere is swept too
    MOVE_TOUCHED_SURFACE = 0x0004000000000000ull,   // per frame: a surface with class 0x10
};

enum : int {
    MOVE_MSG_PICK_CARRIER = 64,
    MOVE_MSG_PICK_OBJECT = 66,
    MOVE_MSG_PICKED = 67,
    MOVE_MSG_TOUCHED_SURFACE = 80,
};

class LodMove_Z : public ObjectThrow_Z {
    REGISTRY_CLASS_Z(LodMove_Z, ObjectThrow_Z)
public:
    static constexpr long BONE_SELLE = 6;           // the vehicle's seat
    static constexpr long BONE_LINK = 9;            // the hand

                    LodMove_Z();
                    ~LodMove_Z() override;
    void            Load(void** ppData) override;
    void            Init() override;
    int             MarkHandles() override;
    void            Reset() override;
    using ObjectThrow_Z::Update;
    void            Update(const Vec3f& pos, const Vec3f& newPos, const Vec3f& aim, f32 dt, s32 obj) override;
    void            DisableCollision(f32 dt, s32 obj) override;
    void            RestoreCollision(s32 obj) override;
    char            UpdateCollisionLineFlag(const ColLineResult_Z& hit, const Vec3f& pos, s32 obj) override;
    Vec3f           GetPos(s32 obj) override;
    void            SetPos(const Vec3f& pos, s32 obj) override;
    void            SetPosAndRot(const Vec3f& pos, const Quat& rot, s32 obj) override;

    virtual void    ResetForTeleport()              {}
    virtual void    SetNodeObjectInWorld(Node_ZHdl& plot, Node_ZHdl& lookAt, World_ZHdl& world);
    virtual s32     GetCameraId()                   { return -1; }
    virtual void    SetCameraAgent(Agent_ZHdl&)     {}
    virtual void    ResetNode(Vec3f&)               { Reset(); }
    virtual void    SetCameraDirFromZone(Vec3f&)    {}
    virtual void    SetCameraPos(Vec3f&)            {}
    virtual Vec3f   GetCameraDirFromZone()          { return Vec3f(0.0f, 0.0f, 0.0f); }
    virtual Vec3f   GetCameraPos()                  { return Vec3f(0.0f, 0.0f, 0.0f); }
    virtual Node_ZHdl& GetCameraNodeDisable()       { return m_CameraNodeDisable; }
    virtual void    SetCameraNodeDisable(Node_ZHdl& n) { m_CameraNodeDisable = n; }

    void            SetVehicule(const ObjectMove_ZHdl& vehicle);
    ObjectMove_ZHdl& GetVehicule()                  { return m_Vehicule; }
    // Holds the carried object for a carrier standing at pos with rotation rot.
    void            LinkCarrying(const Vec3f& pos, const Quat& rot);

    Vec3f&          GetCameraFocus()                { return m_CameraFocus; }
    Vec3f&          GetVehiculeDelta()              { return m_VehiculeDelta; }
    Vec3f&          GetCameraDistance()             { return m_CameraDistance; }
    Vec3f&          GetCameraDelta()                { return m_CameraDelta; }
    void            SetCameraDelta(const Vec3f& d)  { m_CameraDelta = d; }
    bool            IsFocusCameraEnable() const     { return m_FocusCamera != 0; }
    void            SetFocusCameraEnable(char e)    { m_FocusCamera = u8(e); }
    bool            IsFixCameraEnable() const       { return m_FixCamera != 0; }
    void            SetFixCameraEnable(char e)      { m_FixCamera = u8(e); }
    bool            IsCameraRotate() const          { return m_CameraRotate != 0; }
    bool            IsCameraFront() const           { return m_CameraFront != 0; }
    bool            IsCameraBack() const            { return m_CameraBack != 0; }
    void            SetCameraBack(char b)           { m_CameraBack = u8(b); }

protected:
    ObjectMove_ZHdl m_Vehicule;
    Vec3f           m_CameraFocus{0.0f, 0.0f, 0.0f};
    Vec3f           m_VehiculeDelta{0.0f, 0.0f, 0.0f};
    Vec3f           m_CameraDistance{0.0f, 0.0f, 0.0f};
    Vec3f           m_CameraDelta{0.0f, 0.0f, 0.0f};
    u8              m_FocusCamera = 1;
    u8              m_FixCamera = 1;
    Node_ZHdl       m_CameraNodeDisable;
    u8              m_CameraRotate = 0, m_CameraFront = 0, m_CameraBack = 0;
    Quat            m_PickStartRot{1.0f, 0.0f, 0.0f, 0.0f};
    Quat            m_PickUprightRot{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3f           m_PickTarget{0.0f, 0.0f, 0.0f};
    Vec3f           m_PickStart{0.0f, 0.0f, 0.0f};
    Vec3f           m_PickCurve[4] = {};
    ColLineResult_Z m_CarryCandidate;
};
