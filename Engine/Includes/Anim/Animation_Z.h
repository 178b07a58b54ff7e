// Animation_Z: the resource of one skeletal animation ("Animation"): node tracks (bone
// position, rotation, scale and messages), mesh tracks (visibility of a named piece) and
// material tracks, matched to skeletons through the animation manager's global bone and
// material ids. Shared by every character that plays it and read-only after loading, but
// for its speed, which the fetching agent sets. Created by the class registry, tracks and
// keys in the main heap. Main thread only.
#pragma once
#include "Core/BaseObject_Z.h"
#include "Core/DynArray_Z.h"
#include "Anim/Keyframer_Z.h"
#include "Anim/KeyframerMessage_Z.h"

HANDLE_CLASS_Z(Animation_Z)

class Node_Z;
class Skel_Z;

// Animation flags.
enum : u16 {
    ANIMFLAG_LOOP      = 0x1,      // loops at its end
    ANIMFLAG_NO_SMOOTH = 0x2,      // never smoothed into
};

// Per-channel key cursors of the player, one record per track.
struct AnimationNodeKeyId_Z {
    u16             m_Pos = 1, m_Rot = 1, m_Scale = 1, m_Msg = 0;
};
struct AnimationMaterialKeyId_Z {
    u16             m_Keys[8] = {1, 1, 1, 1, 1, 1, 1, 1};
};
struct AnimationMeshKeyId_Z {
    u16             m_Key = 1;
};

// Track base: the bone, material or piece name and an id (the global id once loaded).
class AnimationObject_Z {
public:
    virtual         ~AnimationObject_Z() = default;
    virtual void    MarkHandles() {}

    Name_Z          m_Name;
    s16             m_Id = -1;

protected:
    bool            LoadHead(void** ppData);
};

// Every keyed track at t1 (searched from the first segment) into the node's local transform, the
// messages of [t0, t1] appended, then the node marked changed. Node tracks of animations and of
// cut-scenes share it; their position tracks differ in kind.
template <class PosKeys, class ScaleKeys, class NodeT>
void ApplyNodeKeys_Z(const PosKeys& pos, const KeyframerRot_Z& rot, const ScaleKeys& scale,
                     const KeyframerMessage_Z& messages, f32 t0, f32 t1, f32 duration, NodeT* node,
                     RegMessageArray_Z& out, s32& count)
{
    if (pos.GetNbKeys()) {
        Vec3f v = node->GetTranslation();
        pos.GetValue(t1, v, 1);
        node->SetTranslation(v);
    }
    if (rot.GetNbKeys()) {
        Quat q = node->GetRotation();
        rot.GetValue(t1, q, 1);
        node->SetRotation(q);
    }
    if (scale.GetNbKeys()) {
        Vec3f v = node->GetScale();
        scale.GetValue(t1, v, 1);
        node->SetScale(v);
    }
    if (messages.GetNbKeys()) messages.GetValue(t0, t1, duration, out, count, 0);
    node->Changed();
}

class AnimationNode_Z : public AnimationObject_Z {
public:
    bool            Load(void** ppData);
    void            EndLoad()                   { m_Messages.EndLoad(); }
    void            MarkHandles() override      { m_Messages.MarkHandles(); }

    // Cursor form (channel 0): position, rotation and scale at t1 where their track has more
    // than one key, cursors kept in ids; the messages of t0..t1 appended. The node is not
    // marked changed.
    void            UpdateFrame(f32 t0, f32 t1, f32 duration, AnimationNodeKeyId_Z& ids, Node_Z* node,
                                RegMessageArray_Z& messages, s32& count) const;
    // Full-search form: every track with a key, searched from the first segment; then the
    // node is marked changed.
    void            UpdateFrame(f32 t0, f32 t1, f32 duration, Node_Z* node, RegMessageArray_Z& messages,
                                s32& count) const;
    // This track becomes a two-key transition from the node's pose to the target's first
    // keys over duration seconds.
    void            BuildSmooth(Node_Z* node, const AnimationNode_Z& target, f32 duration);

    KeyframerVec3fComp_Z m_Pos;
    KeyframerRot_Z  m_Rot;
    KeyframerVec3fComp_Z m_Scale;
    KeyframerMessage_Z m_Messages;
};

class AnimationMesh_Z : public AnimationObject_Z {
public:
    bool            Load(void** ppData);
    // Visibility at t: exactly 0.0 hides the skeleton's piece of that name, anything else
    // shows it (unforced).
    void            UpdateFrame(f32 t, AnimationMeshKeyId_Z& id, Skel_Z* skel) const;
    void            EndAnim(f32 t, Skel_Z* skel) const;     // the same with the last key's value

    KeyframerFloat_Z m_Visibility;
};

// What a material track gives at a time: each field whose track has keys, with its bit in
// m_Set, in the order they are evaluated.
struct AnimMaterialValues_Z {
    enum : u32 {
        SET_OFFSET_U = 0x1, SET_OFFSET_V = 0x2, SET_ROTATION = 0x4, SET_SCALE_U = 0x8, SET_SCALE_V = 0x10,
        SET_COLOR = 0x20, SET_COLOR2 = 0x40, SET_OPACITY = 0x80,
    };
    u32             m_Set = 0;
    Vec2f           m_Offset{0.0f, 0.0f};
    Vec2f           m_Scale{1.0f, 1.0f};
    f32             m_Rotation = 0.0f;
    Vec3f           m_Color{0.0f, 0.0f, 0.0f};
    Vec3f           m_Color2{0.0f, 0.0f, 0.0f};
    f32             m_Opacity = 1.0f;
};

class AnimationMaterial_Z : public AnimationObject_Z {
public:
    enum { OFFSET_U, OFFSET_V, SCALE_U, SCALE_V, ROTATION };   // the five float tracks

    bool            Load(void** ppData);
    // Evaluates every track with keys at t from its cursor (offset u, offset v, rotation,
    // scale u, scale v, colour, second colour, opacity).
    // NOTE: the values come back for the caller to write into the material and rebuild its
    // texture matrix; the material's own fields belong to the material.
    void            UpdateFrame(f32 t, AnimationMaterialKeyId_Z& ids, AnimMaterialValues_Z& out) const;

    KeyframerFloat_Z m_Floats[5];
    KeyframerVec3fComp_Z m_Color;
    KeyframerVec3fComp_Z m_Color2;
    KeyframerFloat_Z m_Opacity;
};

class Animation_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(Animation_Z, BaseObject_Z)
public:
                    Animation_Z();
                    ~Animation_Z() override;
    // The payload: name, duration, flags, then the mesh, node and material tracks, each
    // array led by its count. A malformed record is refused (message, bounds failed).
    void            Load(void** ppData) override;
    void            EndLoad() override;             // message links of the node tracks
    void            AfterEndLoad() override;        // names -> global bone and material ids
    int             MarkHandles() override;

    // The first node track of that global id: its messages of t0..t1 appended at count;
    // true when count is not 0 afterwards, false when no track has the id.
    bool            GetMessageFromNode(s32 boneId, f32 t0, f32 t1, f32 duration, RegMessageArray_Z& messages,
                                       s32& count) const;

    f32             GetDuration() const             { return m_Duration; }
    f32             GetSpeed() const                { return m_Speed; }
    void            SetSpeed(f32 speed)             { m_Speed = speed; }
    u16             GetFlags() const                { return m_Flags; }
    void            ClearFlags(u16 flags)           { m_Flags &= u16(~flags); }   // lip-sync: the closed mouth never loops
    bool            IsLoadFailed() const            { return m_LoadFailed != 0; }
    DynArray_Z<AnimationNode_Z, 8>& GetNodeTracks()         { return m_NodeTracks; }
    DynArray_Z<AnimationMesh_Z, 4>& GetMeshTracks()         { return m_MeshTracks; }
    DynArray_Z<AnimationMaterial_Z, 4>& GetMaterialTracks() { return m_MaterialTracks; }
    const AnimationNode_Z* GetNodeTrack(s32 boneId) const;  // the first of that id, null when none

private:
    DynArray_Z<AnimationNode_Z, 8> m_NodeTracks;
    DynArray_Z<AnimationMaterial_Z, 4> m_MaterialTracks;
    DynArray_Z<AnimationMesh_Z, 4> m_MeshTracks;
    f32             m_Speed = 1.0f;
    f32             m_Duration = 0.0f;
    u16             m_Flags = 0;
    u8              m_LoadFailed = 0;
};
