// ObjectMove_Z: the mover of one object.
// Least form for now: it keeps its node and its agent and answers the driver's pipeline with
// neutral values (nothing moves); the class's own fields and movement come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Agents/Manipulator_Z.h"
#include "Core/Math_Z.h"
#include "Core/Primitives_Z.h"
#include "Render/Node_ZHdl.h"

#include "Move/ObjectMove_ZHdl.h"

class World_Z;

// Kind flags of a mover.
enum : u32 {
    MOVE_KIND_LOD_MOVE   = 0x1,         // a character mover (IsLodMove)
    MOVE_KIND_OBJECTS    = 0x2,         // a multi-object mover (IsObjects)
    MOVE_KIND_COL_VOLUME = 0x1000,      // updates the collision volumes at its position
};
// State word bits.
enum : u32 {
    MOVE_STATE_ZERO_STEP = 0x8000,      // the new position is computed with a step of 0
};

class ObjectMove_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(ObjectMove_Z, Manipulator_Z)
public:
                    ObjectMove_Z();
                    ~ObjectMove_Z() override;
    void            Load(void** ppData) override;
    void            Init() override;               // joins the list, then update group 1
    int             MarkHandles() override;
    using Manipulator_Z::Update;

    // The object (k: object index, 0 for single-object movers).
    virtual void    SetNodeObject(Node_ZHdl& node);   // the node, and its agent as owner
    virtual s32     GetFirstObject()                { return 0; }
    virtual s32     GetNextObject(s32)              { return -1; }
    virtual bool    IsObject(s32 k)                 { return k == 0; }
    virtual Node_ZHdl GetNodeObject(s32)            { return m_Node; }
    virtual Vec3f   GetPos(s32 k);                  // the node's world position
    // Its world bounding sphere: the node's object sphere taken to the world; false without.
    virtual bool    GetBSphereInWorld(Sphere_Z& out);

    // The driver's pipeline, in its order.
    virtual void    ComputeNewPos(const Vec3f& pos, Vec3f& newPos, Vec3f& speed, f32 dt, s32 k);
    virtual void    DisableCollision(f32, s32)      {}
    virtual void    UpdateCollision(World_Z*, const Vec3f&, Vec3f&, Vec3f&, Vec3f&, f32, s32) {}
    virtual void    Update(const Vec3f&, Vec3f&, Vec3f&, f32, s32) {}
    virtual void    UpdateShadow(World_Z*, f32, s32) {}
    virtual void    RestoreCollision(s32)           {}
    virtual void    UpdateCollisionVolume(World_Z*, const Vec3f&, const Vec3f&, s32, char) {}

    virtual void    FatherUnLinked(long)            {}
    virtual ObjectMove_ZHdl GetOwnerNoCollision()   { return ObjectMove_ZHdl(); }

    BaseObject_ZHdl& GetAgent()                     { return m_Agent; }
    void            SetAgent(const BaseObject_ZHdl& agent) { m_Agent = agent; }
    BaseObject_ZHdl& GetGame()                      { return m_Game; }
    void            SetGame(const BaseObject_ZHdl& game) { m_Game = game; }
    u32             GetKindFlags() const            { return m_nKindFlags; }
    void            SetKindFlags(u32 flags)         { m_nKindFlags = flags; }
    bool            IsLodMove() const               { return (m_nKindFlags & MOVE_KIND_LOD_MOVE) != 0; }
    bool            IsObjects() const               { return (m_nKindFlags & MOVE_KIND_OBJECTS) != 0; }
    u32             GetState() const                { return m_nState; }
    void            SetState(u32 state)             { m_nState = state; }

protected:
    Node_ZHdl       m_Node;
    BaseObject_ZHdl m_Agent;
    BaseObject_ZHdl m_Game;
    u32             m_nKindFlags = 0;
    u32             m_nState = 0;
};
