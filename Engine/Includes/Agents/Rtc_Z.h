// Rtc_Z: a real-time cut-scene resource ("Rtc", named "..._RTC.TRTC"): the world nodes it
// drives (bindings: world nodes used in place, or template nodes cloned for its length), the
// characters it puts on cloned nodes, key-framed tracks for nodes, cameras and omni lights,
// one global message track and a duration. Inert once loaded: the cut-scene player copies
// what it changes. The reader refuses a record whose counts exceed it, and skips (with a
// console message) a track or character whose binding index is outside the bindings, a
// camera or omni track whose binding carries no camera or omni, and a father binding out of
// range or in a loop: the player never meets an index it cannot use.
// Created by the class registry, allocated in the main heap; main thread only.
#pragma once
#include "Core/ResourceObject_Z.h"
#include "Core/DynArray_Z.h"
#include "Anim/Animation_Z.h"
#include "Anim/Keyframer_Z.h"
#include "Anim/KeyframerMessage_Z.h"
#include "Render/Node_ZHdl.h"
#include "Render/Object_ZHdl.h"
#include "Render/ObjectDatas_ZHdl.h"
#include "Agents/Camera_Z.h"
#include "Render/Omni_Z.h"

HANDLE_CLASS_Z(Rtc_Z)

class Node_Z;

// A camera's roll, field of view and clipping distances over time; m_Id is the binding.
class AnimationCamera_Z : public AnimationObject_Z {
public:
    bool            Load(void** ppData);            // name, u16 binding, four float key-framers
    // Every key-framer with keys, evaluated at time, into the camera: roll, fov, far, near.
    void            UpdateFrame(float time, Camera_ZHdl& camera) const;

    KeyframerFloat_Z m_Roll;
    KeyframerFloat_Z m_Fov;
    KeyframerFloat_Z m_Far;
    KeyframerFloat_Z m_Near;
};

// An omni light's colour and the two values of the renderer's target type over time.
class AnimationOmni_Z : public AnimationObject_Z {
public:
    bool            Load(void** ppData);            // name, u16 binding, colour, first value, radius
    // First value, radius, then the colour clamped to 0..1; tracks without keys change nothing.
    void            UpdateFrame(float time, const Omni_ZHdl& omni) const;

    KeyframerVec3fComp_Z m_Color;
    KeyframerFloat_Z m_First;
    KeyframerFloat_Z m_Radius;
};

// A node track; m_Id is the binding whose node it drives.
class RtcAnimationNode_Z : public AnimationObject_Z {
public:
    bool            Load(void** ppData);
    void            EndLoad()                       { m_Messages.EndLoad(); }
    void            MarkHandles() override          { m_Messages.MarkHandles(); }
    // Keyed channels at t1 into the node's local transform, messages of [t0, t1] appended
    // (wrapping through the duration when t1 < t0), then the node marked changed.
    void            UpdateFrame(f32 t0, f32 t1, f32 duration, Node_Z* node, RegMessageArray_Z& out, s32& count) const;

    KeyframerVec3f_Z m_Pos;
    KeyframerRot_Z  m_Rot;
    KeyframerVec3fComp_Z m_Scale;
    KeyframerMessage_Z m_Messages;
};

// A binding: a world node driven in place, or a template node cloned into the world.
struct RtcNode {
    Name_Z          m_FatherName;                   // 0: the world's root
    Name_Z          m_NodeName;                     // camera targets of that name are re-pointed
    s32             m_FatherBinding = -1;
    u8              m_InPlace = 0;
    Node_ZHdl       m_Node;
    Node_ZHdl       m_Father;
    Animation_ZHdl  m_Animation;
};

// A character put on a cloned node.
struct RtcPerso {
    u32             m_Binding = 0;
    Name_Z          m_Name;
    Animation_ZHdl  m_Animation;
    Object_ZHdl     m_Object;
    ObjectDatas_ZHdl m_Template;                    // null: none
};

class Rtc_Z : public ResourceObject_Z {
    REGISTRY_CLASS_Z(Rtc_Z, ResourceObject_Z)
public:
    static constexpr u32 BINDING_SIZE = 25;
    static constexpr u32 NO_BINDING = 0xFFFFFFFFu;  // a skipped character

                    Rtc_Z();
                    ~Rtc_Z() override;
    void            Load(void** ppData) override;
    void            EndLoad() override;             // links, then the checks of the indices
    void            AfterEndLoad() override;        // the templates learn their object; camera and omni checks
    int             MarkHandles() override;

    // The binding of the first camera track of that name; -1 when none.
    s32             GetCameraByName(const Name_Z& name) const;
    bool            IsBinding(s32 i) const          { return i >= 0 && i < m_Bindings.GetSize(); }

    f32             GetDuration() const             { return m_Duration; }
    DynArray_Z<RtcAnimationNode_Z, 16>& GetNodeTracks()     { return m_NodeTracks; }
    DynArray_Z<AnimationCamera_Z, 32>& GetCameraTracks()    { return m_CameraTracks; }
    DynArray_Z<AnimationOmni_Z, 32>& GetOmniTracks()        { return m_OmniTracks; }
    DynArray_Z<RtcNode, 16>& GetBindings()          { return m_Bindings; }
    DynArray_Z<RtcPerso, 16>& GetPersos()           { return m_Persos; }
    KeyframerMessage_Z& GetGlobalTrack()            { return m_Global; }
    bool            IsLoadFailed() const            { return m_LoadFailed != 0; }

private:
    void            CheckIndices();

    DynArray_Z<RtcAnimationNode_Z, 16> m_NodeTracks;
    DynArray_Z<AnimationCamera_Z, 32> m_CameraTracks;
    DynArray_Z<AnimationOmni_Z, 32> m_OmniTracks;
    DynArray_Z<RtcNode, 16> m_Bindings;
    DynArray_Z<RtcPerso, 16> m_Persos;
    KeyframerMessage_Z m_Global;
    f32             m_Duration = 0.0f;
    u8              m_LoadFailed = 0;
};
