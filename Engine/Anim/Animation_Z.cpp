/*
 * Loads and evaluates an animation resource made of mesh visibility tracks, node
 * transform-and-message tracks and material tracks. Load reads the duration, the flags and the
 * three track arrays, each checked against a minimum record size. AfterEndLoad then maps track
 * names to the AnimationManager's node and material ids, which GetNodeTrack matches against bone
 * ids. Per-frame evaluation keeps a key id cache per track that is passed back on the next call.
 * It writes into nodes, into skeleton visibility or into a material value block. BuildSmooth
 * builds a two-key blend from a node's current pose to another track's first key.
 */
#include "Anim/Animation_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/RegMessage_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include "Geometry/Skel_Z.h"
#include "Render/Node_Z.h"
#include "Core/SceneLoad_Z.h"
#include <cmath>

namespace {
// Smallest records: the track head (u32 name, s16 id) and its key-framers with no key
// (u16 flags, u32 count; a message track the same).
constexpr u32 KEYFRAMER_MIN_SIZE = 6;
constexpr u32 TRACK_HEAD_SIZE = 6;
constexpr u32 MESH_TRACK_MIN_SIZE = TRACK_HEAD_SIZE + KEYFRAMER_MIN_SIZE;
constexpr u32 NODE_TRACK_MIN_SIZE = TRACK_HEAD_SIZE + 4 * KEYFRAMER_MIN_SIZE;
constexpr u32 MATERIAL_TRACK_MIN_SIZE = TRACK_HEAD_SIZE + 8 * KEYFRAMER_MIN_SIZE;
const char* const WHO = "Animation";

template <class A> bool ReadTracks(void** ppData, A& tracks, u32 minSize, const char* what)
{
    // Forwards to SceneLoadArray_Z, with minSize as the smallest record of one track.
    return SceneLoadArray_Z(ppData, tracks, minSize, WHO, what);
}
} // namespace

// ---------------------------------------------------------------- tracks

bool AnimationObject_Z::LoadHead(void** ppData)
{
    Sys_Z::Read(ppData, m_Name);
    Sys_Z::Read(ppData, m_Id);
    return !SceneLoadFailed_Z();
}

bool AnimationNode_Z::Load(void** ppData)
{
    // Loading stops at the first failed part, in this order.
    return LoadHead(ppData) && m_Pos.Load(ppData) && m_Rot.Load(ppData) && m_Scale.Load(ppData) &&
           m_Messages.Load(ppData);
}

void AnimationNode_Z::UpdateFrame(f32 t0, f32 t1, f32 duration, AnimationNodeKeyId_Z& ids, Node_Z* node,
                                  RegMessageArray_Z& messages, s32& count) const
{
    // Only tracks with two or more keys touch the node. Each one starts from the node's current
    // value, and the returned key id is stored for the next call.
    if (m_Pos.GetNbKeys() > 1) {
        Vec3f v = node->GetTranslation();
        ids.m_Pos = (u16)m_Pos.GetValue(t1, v, ids.m_Pos);
        node->SetTranslation(v);
    }
    if (m_Rot.GetNbKeys() > 1) {
        Quat q = node->GetRotation();
        ids.m_Rot = (u16)m_Rot.GetValue(t1, q, ids.m_Rot);
        node->SetRotation(q);
    }
    if (m_Scale.GetNbKeys() > 1) {
        Vec3f v = node->GetScale();
        ids.m_Scale = (u16)m_Scale.GetValue(t1, v, ids.m_Scale);
        node->SetScale(v);
    }
    // Messages crossed between t0 and t1 go into messages and count.
    if (m_Messages.GetNbKeys()) ids.m_Msg = (u16)m_Messages.GetValue(t0, t1, duration, messages, count, ids.m_Msg);
}

void AnimationNode_Z::UpdateFrame(f32 t0, f32 t1, f32 duration, Node_Z* node, RegMessageArray_Z& messages,
                                  s32& count) const
{
    ApplyNodeKeys_Z(m_Pos, m_Rot, m_Scale, m_Messages, t0, t1, duration, node, messages, count);
}

void AnimationNode_Z::BuildSmooth(Node_Z* node, const AnimationNode_Z& target, f32 duration)
{
    // Key 1 at floor(0.5 + 60 x duration) sixtieths.
    // NOTE: a duration beyond the s16 range of key times is cut to it.
    const f32 end = std::floor(0.5f + 60.0f * duration);
    const s16 endTime = (s16)Clamp(end, 0.0f, 32767.0f);
    const Vec3f zero(0.0f, 0.0f, 0.0f);

    auto smoothVec = [&](KeyframerVec3fComp_Z& track, const KeyframerVec3fComp_Z& goal, const Vec3f& current) {
        // A goal track with no keys empties this track.
        if (!goal.GetNbKeys()) {
            track.GetKeys().Flush();
            return;
        }
        Vec3f value, tgtIn;
        goal.GetKey(0).GetValue(value);
        goal.GetKey(0).GetTgtIn(tgtIn);
        track.GetKeys().SetSize(2);
        KeyVec3fComp_Z& k0 = track.GetKey(0);
        KeyVec3fComp_Z& k1 = track.GetKey(1);
        k0.m_Time = 0;
        // k0 takes the current value, with zero and the gap to the goal as its other two vectors.
        // k1 takes the goal value, with the goal key's negated in-tangent and zero.
        k0.Set(current, zero, value - current);
        k1.m_Time = endTime;
        k1.Set(value, -tgtIn, zero);
    };
    smoothVec(m_Pos, target.m_Pos, node->GetTranslation());
    smoothVec(m_Scale, target.m_Scale, node->GetScale());

    if (!target.m_Rot.GetNbKeys()) {
        m_Rot.GetKeys().Flush();
    } else {
        m_Rot.GetKeys().SetSize(2);
        KeyRot_Z& k0 = m_Rot.GetKey(0);
        k0.m_Time = 0;
        k0.Set(node->GetRotation());
        KeyRot_Z& k1 = m_Rot.GetKey(1);
        // The end key copies the goal's first rotation key whole, and then its time is replaced.
        k1 = target.m_Rot.GetKey(0);
        k1.m_Time = endTime;
        // Runs once both rotation keys are in place.
        m_Rot.OmegaAndSinH();
    }
}

bool AnimationMesh_Z::Load(void** ppData) { return LoadHead(ppData) && m_Visibility.Load(ppData); }

void AnimationMesh_Z::UpdateFrame(f32 t, AnimationMeshKeyId_Z& id, Skel_Z* skel) const
{
    if (!m_Visibility.GetNbKeys() || !skel) return;
    f32 v = 0.0f;
    id.m_Key = (u16)m_Visibility.GetValue(t, v, id.m_Key);
    // A visibility of exactly 0 hides the named object; any other value shows it.
    if (v == 0.0f) skel->HideObjectNamed(m_Name, 0);
    else skel->UnhideObjectNamed(m_Name, 0);
}

void AnimationMesh_Z::EndAnim(f32, Skel_Z* skel) const
{
    const s32 n = m_Visibility.GetNbKeys();
    if (!n || !skel) return;
    // At the end, the last key's value decides, whatever the time argument.
    if (m_Visibility.GetKey(n - 1).m_Value == 0.0f) skel->HideObjectNamed(m_Name, 0);
    else skel->UnhideObjectNamed(m_Name, 0);
}

bool AnimationMaterial_Z::Load(void** ppData)
{
    if (!LoadHead(ppData)) return false;
    // The float tracks load in array order, before the colours and the opacity.
    for (KeyframerFloat_Z& k : m_Floats)
        if (!k.Load(ppData)) return false;
    return m_Color.Load(ppData) && m_Color2.Load(ppData) && m_Opacity.Load(ppData);
}

void AnimationMaterial_Z::UpdateFrame(f32 t, AnimationMaterialKeyId_Z& ids, AnimMaterialValues_Z& out) const
{
    auto evalFloat = [&](int track, f32& value, u32 bit) {
        const KeyframerFloat_Z& k = m_Floats[track];
        if (!k.GetNbKeys()) return;
        ids.m_Keys[track] = (u16)k.GetValue(t, value, ids.m_Keys[track]);
        // Each evaluated track raises its bit, so m_Set lists which fields were written.
        out.m_Set |= bit;
    };
    evalFloat(OFFSET_U, out.m_Offset.x, AnimMaterialValues_Z::SET_OFFSET_U);
    evalFloat(OFFSET_V, out.m_Offset.y, AnimMaterialValues_Z::SET_OFFSET_V);
    evalFloat(ROTATION, out.m_Rotation, AnimMaterialValues_Z::SET_ROTATION);
    evalFloat(SCALE_U, out.m_Scale.x, AnimMaterialValues_Z::SET_SCALE_U);
    evalFloat(SCALE_V, out.m_Scale.y, AnimMaterialValues_Z::SET_SCALE_V);
    if (m_Color.GetNbKeys()) {
        // Slots 5, 6 and 7 of the key id cache hold the colour, second colour and opacity
        // positions.
        ids.m_Keys[5] = (u16)m_Color.GetValue(t, out.m_Color, ids.m_Keys[5]);
        out.m_Set |= AnimMaterialValues_Z::SET_COLOR;
    }
    if (m_Color2.GetNbKeys()) {
        ids.m_Keys[6] = (u16)m_Color2.GetValue(t, out.m_Color2, ids.m_Keys[6]);
        out.m_Set |= AnimMaterialValues_Z::SET_COLOR2;
    }
    if (m_Opacity.GetNbKeys()) {
        ids.m_Keys[7] = (u16)m_Opacity.GetValue(t, out.m_Opacity, ids.m_Keys[7]);
        out.m_Set |= AnimMaterialValues_Z::SET_OPACITY;
    }
}

// ---------------------------------------------------------------- the resource

Animation_Z::Animation_Z() = default;
Animation_Z::~Animation_Z() = default;

void Animation_Z::Load(void** ppData)
{
    // m_LoadFailed starts at 1, so any early return leaves the animation marked as failed. It is
    // cleared only when all three arrays are read without a scene-load failure.
    m_LoadFailed = 1;
    BaseObject_Z::Load(ppData);
    Sys_Z::Read(ppData, m_Duration);
    Sys_Z::Read(ppData, m_Flags);
    if (!ReadTracks(ppData, m_MeshTracks, MESH_TRACK_MIN_SIZE, "mesh track")) return;
    if (!ReadTracks(ppData, m_NodeTracks, NODE_TRACK_MIN_SIZE, "node track")) return;
    if (!ReadTracks(ppData, m_MaterialTracks, MATERIAL_TRACK_MIN_SIZE, "material track")) return;
    m_LoadFailed = SceneLoadFailed_Z() ? 1 : 0;
}

void Animation_Z::EndLoad()
{
    for (AnimationNode_Z& t : m_NodeTracks) t.EndLoad();
}

void Animation_Z::AfterEndLoad()
{
    AnimationManager_Z* am = gData.m_pAnimationManager;
    // Failed loads keep their track ids, and names new to the manager are added to its tables.
    if (!am || m_LoadFailed) return;
    for (AnimationNode_Z& t : m_NodeTracks) t.m_Id = (s16)am->GetNodeByName(t.m_Name);
    for (AnimationMaterial_Z& t : m_MaterialTracks) t.m_Id = (s16)am->GetMaterialByName(t.m_Name);
}

int Animation_Z::MarkHandles()
{
    if (!BaseObject_Z::MarkHandles()) return 0;
    for (AnimationNode_Z& t : m_NodeTracks) t.MarkHandles();
    return 1;
}

const AnimationNode_Z* Animation_Z::GetNodeTrack(s32 boneId) const
{
    for (const AnimationNode_Z& t : m_NodeTracks)
        if (t.m_Id == boneId) return &t;
    return nullptr;
}

bool Animation_Z::GetMessageFromNode(s32 boneId, f32 t0, f32 t1, f32 duration, RegMessageArray_Z& messages,
                                     s32& count) const
{
    const AnimationNode_Z* t = GetNodeTrack(boneId);
    if (!t) return false;
    // Returns true when count is nonzero after the node's messages are added, and false when no
    // track has the bone.
    t->m_Messages.GetValue(t0, t1, duration, messages, count, 0);
    return count != 0;
}
