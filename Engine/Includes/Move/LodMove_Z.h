// LodMove_Z: the mover of characters. On top of the thrown-object mover it has its own
// collision step (LodMoveColl_Z.cpp): a small set of spheres (body, additional, carried
// object, feet) pushed through the scenery in sub-steps of at most half the body radius,
// following the ground along its slope, pushed out of walls and ceilings and snapped to the
// ground, leaving per-frame result bits for the game's movers; then the collect query and
// the carry pick-up test. It places the character on a plot node when it enters a world,
// turns it upright towards where it goes, holds a carried object in the hand (bone LINK)
// after a pick-up curve, lets it ride a vehicle (seat bone SELLE) and keeps a block of camera
// data that the game's cameras read.
// Created by the class registry ("LodMove"), allocated in the main heap. Main thread only.
#pragma once
#include "Move/ObjectThrow_Z.h"
#include "Agents/Agent_Z.h"
#include "Core/StaticArray_Z.h"
#include "Render/World_ZHdl.h"

#include "Move/LodMove_ZHdl.h"


// Move flags of the character mover. World collision is MOVE_SWEEP_400; its result bits share
// values with the thrown mover's contact bits but mean what is written here.
enum : u64 {
    MOVE_ADD_SPHERE      = 0x800000,            // the additional collision sphere is swept too
    MOVE_CARRIED_SPHERE  = 0x1000000,           // a carried object's sphere is swept too
    MOVE_STICK_TO_GROUND = 0x0000001000000000ull,   // no foot sphere; the ground probes reach 0.5 further
    MOVE_ON_GROUND       = 0x0000004000000000ull,   // per frame: ground touched (with MOVE_STICK_TO_GROUND)
    MOVE_GROUND_ACCEPTED = MOVE_CONTACT_GROUND,     // per frame: UpdateCollisionLineFlag took a ground contact
    MOVE_CEILING         = MOVE_CONTACT_CEILING,    // per frame: a contact facing down beyond the slope limit
    MOVE_HEAD_ON         = 0x0000020000000000ull,   // per frame: the walls push against the horizontal move
    MOVE_NO_HORIZONTAL   = MOVE_LOD_FRAME_BIT,      // per frame: no horizontal move was wanted
    MOVE_WALL            = 0x0000100000000000ull,   // per frame: a wall contact
    MOVE_TOUCHED_SURFACE = 0x0004000000000000ull,   // per frame: a surface with class 0x10
};

// The swept spheres of one frame: centres are offsets from the character's position in world axes.
typedef StaticArray_Z<Sphere_Z, 10> LodSphereArray_Z;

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
    static constexpr f32 DEFAULT_HEAD_ON_LIMIT = 0.707f;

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
    // The collision step and its services (LodMoveColl_Z.cpp).
    void            UpdateCollision(World_Z* world, const Vec3f& pos, Vec3f& newPos, Vec3f& aim, Vec3f& front,
                                    f32 dt, s32 obj) override;
    void            UpdateShadow(World_Z* world, f32 dt, s32 obj) override;
    void            UpdateCollisionVolume(World_Z* world, const Vec3f& pos, const Vec3f& newPos, s32 obj,
                                          char inside) override;
    char            EndCollisionNode(char force, s32 obj) override;
    void            UpdateCollisionCarrying(World_Z* world, const Vec3f& pos, const Vec3f& start) override;
    void            UpdateCollisionCollectable(World_Z* world, const Vec3f& pos, const Vec3f& newPos) override;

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
    // One sub-step of the collision step from start by step; newPos gets where it ends.
    virtual void    UpdateCollisionMovingSphere(World_Z* world, const Vec3f& start, const Vec3f& step,
                                                LodSphereArray_Z& spheres, ColLineResult_Z& result, Vec3f& newPos);
    // The collect answer for one collect sphere; the player movers collect, this one does not.
    virtual void    UpdateSphereCollisionCollectable(World_Z*, Sphere_Z&, Vec3f&, f32) {}
    // A character clings only to a line the world reports, and the world reports none.
    virtual u8      UpdateCollisionCling(World_Z*, const Vec3f&, Vec3f&, Vec3f&, Vec3f&, f32) { return 0; }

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
    const ColLineResult_Z& GetCarryCandidate() const { return m_CarryCandidate; }

    // The head-on limit of the current engine parameters (the data's; 0.707 when unset).
    static f32      GetHeadOnLimit();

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
