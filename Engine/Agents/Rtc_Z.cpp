/*
 * Loads and drives an animation resource made of a duration, arrays of node, camera and omni
 * tracks, bindings that tie each track index to a node, its father and an animation, character
 * entries with a nested ObjectData template, and a global track. Load reads these in that fixed
 * order and clears m_LoadFailed only if every step succeeds. EndLoad resolves the stored links,
 * then CheckIndices turns any index that names no usable binding into -1 or NO_BINDING.
 * AfterEndLoad reads the binding nodes that EndLoad resolved; it hands each template its object
 * and drops camera and omni tracks whose node does not carry that kind of object. The UpdateFrame
 * methods apply only keyed channels, each starting from the target's current value.
 */
#include "Agents/Rtc_Z.h"
#include "Anim/RegMessage_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/SceneLoad_Z.h"
#include "Core/Sys_Z.h"
#include "Render/Node_Z.h"
#include "Render/ObjectDatas_Z.h"

namespace {

const char* const WHO = "Rtc";
constexpr u32 KEYFRAMER_MIN_SIZE = 6;                       // u16 flags, u32 count
// Smallest encoded node track is 6 bytes before its keyframers plus four empty keyframers
// (position, rotation, scale, messages): 6 + 4 * 6 = 30 bytes.
constexpr u32 NODE_TRACK_MIN_SIZE = 6 + 4 * KEYFRAMER_MIN_SIZE;
// Camera tracks hold four keyframers (roll, fov, far, near): 6 + 4 * 6 = 30 bytes.
constexpr u32 CAMERA_TRACK_MIN_SIZE = 6 + 4 * KEYFRAMER_MIN_SIZE;
// Omni tracks hold three keyframers (color, first, radius): 6 + 3 * 6 = 24 bytes.
constexpr u32 OMNI_TRACK_MIN_SIZE = 6 + 3 * KEYFRAMER_MIN_SIZE;
// Passed to SceneLoadCheckCount_Z as the smallest encoded size of one character entry.
constexpr u32 PERSO_MIN_SIZE = 20;                          // four words and the nested class id

// Routes every track array through SceneLoadArray_Z under the same WHO tag; minSize is the
// smallest encoded size of one element.
template <class A> bool ReadTracks(void** ppData, A& tracks, u32 minSize, const char* what)
{
    return SceneLoadArray_Z(ppData, tracks, minSize, WHO, what);
}

// For example 1.3 gives 1.0 and -0.2 gives 0.0; a NaN fails both comparisons and is returned
// unchanged.
f32 Clamp01(f32 v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

} // namespace

// ---------------------------------------------------------------- tracks

bool AnimationCamera_Z::Load(void** ppData)
{
    // The && chain stops at the first failing read, so later keyframers stay unread; the order
    // must match the file: roll, fov, far, near.
    return LoadHead(ppData) && m_Roll.Load(ppData) && m_Fov.Load(ppData) && m_Far.Load(ppData) && m_Near.Load(ppData);
}

void AnimationCamera_Z::UpdateFrame(float time, Camera_ZHdl& cameraHdl) const
{
    Camera_Z* camera = cameraHdl;
    // A handle that yields no camera means nothing is applied for this frame.
    if (!camera) return;
    f32 v = 0.0f;
    if (m_Roll.GetNbKeys()) {
        // v is seeded with the camera's current roll so GetValue starts from it; channels without
        // keys never touch the camera.
        v = camera->GetRoll();
        m_Roll.GetValue(time, v, 1);
        camera->SetRoll(v);
    }
    if (m_Fov.GetNbKeys()) {
        v = camera->GetFov();
        m_Fov.GetValue(time, v, 1);
        camera->SetFov(v);
    }
    if (m_Far.GetNbKeys()) {
        v = camera->GetFarClip();
        m_Far.GetValue(time, v, 1);
        camera->SetFarClip(v);
    }
    if (m_Near.GetNbKeys()) {
        v = camera->GetNearClip();
        m_Near.GetValue(time, v, 1);
        camera->SetNearClip(v);
    }
}

bool AnimationOmni_Z::Load(void** ppData)
{
    return LoadHead(ppData) && m_Color.Load(ppData) && m_First.Load(ppData) && m_Radius.Load(ppData);
}

void AnimationOmni_Z::UpdateFrame(float time, const Omni_ZHdl& omniHdl) const
{
    Omni_Z* omni = omniHdl;
    if (!omni) return;
    // One target type is fetched once and used for both attenuation and range, so both channels
    // act on the same target.
    const s32 type = Omni_Z::GetTargetType();
    if (m_First.GetNbKeys()) {
        f32 v = omni->GetAttenuation(type);
        m_First.GetValue(time, v, 1);
        omni->SetAttenuation(type, v);
    }
    if (m_Radius.GetNbKeys()) {
        f32 v = omni->GetRange(type);
        m_Radius.GetValue(time, v, 1);
        omni->SetRange(type, v);
    }
    if (m_Color.GetNbKeys()) {
        Vec3f c = omni->GetColor();
        m_Color.GetValue(time, c, 1);
        // Each component is clamped separately, e.g. (1.2, 0.5, -0.1) becomes (1.0, 0.5, 0.0).
        omni->SetColor(Vec3f(Clamp01(c.x), Clamp01(c.y), Clamp01(c.z)));
    }
}

bool RtcAnimationNode_Z::Load(void** ppData)
{
    return LoadHead(ppData) && m_Pos.Load(ppData) && m_Rot.Load(ppData) && m_Scale.Load(ppData) &&
           m_Messages.Load(ppData);
}

void RtcAnimationNode_Z::UpdateFrame(f32 t0, f32 t1, f32 duration, Node_Z* node, RegMessageArray_Z& out,
                                     s32& count) const
{
    // With no node nothing is applied here, and out and count are left as they were.
    if (node) ApplyNodeKeys_Z(m_Pos, m_Rot, m_Scale, m_Messages, t0, t1, duration, node, out, count);
}

// ---------------------------------------------------------------- the resource

Rtc_Z::Rtc_Z() = default;

Rtc_Z::~Rtc_Z()
{
    m_Persos.Flush();
    m_Bindings.Flush();
    m_OmniTracks.Flush();
    m_CameraTracks.Flush();
    m_NodeTracks.Flush();
}

void Rtc_Z::Load(void** ppData)
{
    // Every early return below leaves the flag at 1; only the last line can clear it.
    m_LoadFailed = 1;
    ResourceObject_Z::Load(ppData);
    Sys_Z::Read(ppData, m_Duration);
    if (!ReadTracks(ppData, m_NodeTracks, NODE_TRACK_MIN_SIZE, "node track")) return;
    if (!ReadTracks(ppData, m_CameraTracks, CAMERA_TRACK_MIN_SIZE, "camera track")) return;
    if (!ReadTracks(ppData, m_OmniTracks, OMNI_TRACK_MIN_SIZE, "omni track")) return;

    u32 n = 0;
    Sys_Z::Read(ppData, n);
    // The count is checked against BINDING_SIZE before SetSize, so a bad count stops the load
    // before the array is sized.
    if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, n, BINDING_SIZE, WHO, "binding")) return;
    m_Bindings.SetSize((int)n);
    for (RtcNode& b : m_Bindings) {
        Sys_Z::Read(ppData, b.m_FatherName);
        Sys_Z::Read(ppData, b.m_NodeName);
        Sys_Z::Read(ppData, b.m_FatherBinding);
        Sys_Z::Read(ppData, b.m_InPlace);
        // Links are only read here; EndLoad resolves them into objects.
        ClassManager_Z::LoadLink(b.m_Node, ppData);
        ClassManager_Z::LoadLink(b.m_Father, ppData);
        ClassManager_Z::LoadLink(b.m_Animation, ppData);
    }
    // Reads inside the loop are not checked one by one; a failure among them is caught once here.
    if (SceneLoadFailed_Z()) return;

    Sys_Z::Read(ppData, n);
    if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, n, PERSO_MIN_SIZE, WHO, "character")) return;
    m_Persos.SetSize((int)n);
    for (RtcPerso& p : m_Persos) {
        Sys_Z::Read(ppData, p.m_Binding);
        Sys_Z::Read(ppData, p.m_Name);
        // On disc the object link comes before the animation link.
        ClassManager_Z::LoadLink(p.m_Object, ppData);
        ClassManager_Z::LoadLink(p.m_Animation, ppData);
        BaseObject_ZHdl templ;
        // A failing nested ObjectData stops the load with the remaining characters unread and
        // m_LoadFailed still 1.
        if (!LoadNestedObject_Z(templ, ppData, Name_Z("ObjectData"), WHO)) return;
        p.m_Template = ObjectDatas_ZHdl(templ);
    }
    if (SceneLoadFailed_Z() || !m_Global.Load(ppData)) return;
    m_LoadFailed = SceneLoadFailed_Z() ? 1 : 0;
}

void Rtc_Z::EndLoad()
{
    for (RtcNode& b : m_Bindings) {
        // Links are resolved first, because CheckIndices tests m_Node.IsValid on the resolved
        // bindings.
        ResolveLink_Z<Node_Z>(b.m_Node, WHO, GetName(), "node");
        ResolveLink_Z<Node_Z>(b.m_Father, WHO, GetName(), "father");
        ResolveLink_Z<Animation_Z>(b.m_Animation, WHO, GetName(), "animation");
    }
    for (RtcAnimationNode_Z& t : m_NodeTracks) t.EndLoad();
    for (RtcPerso& p : m_Persos) {
        ResolveLink_Z<Object_Z>(p.m_Object, WHO, GetName(), "object");
        ResolveLink_Z<Animation_Z>(p.m_Animation, WHO, GetName(), "animation");
    }
    m_Global.EndLoad();
    CheckIndices();
}

// The player relies on every index naming a binding, and on every binding naming a node.
void Rtc_Z::CheckIndices()
{
    const s32 nb = m_Bindings.GetSize();
    for (s32 i = 0; i < m_NodeTracks.GetSize(); ++i) {
        RtcAnimationNode_Z& t = m_NodeTracks[i];
        // A negative id means the track is bound to nothing and is left alone.
        if (t.m_Id < 0) continue;
        if (!IsBinding(t.m_Id) || !m_Bindings[t.m_Id].m_Node.IsValid()) {
            ConsoleReport("Rtc %08X : node track %d names binding %d, which has no node; skipped", GetName().m_ID, int(i),
                          int(t.m_Id));
            // Setting -1 makes this track look unbound to later checks and to the player.
            t.m_Id = -1;
        }
    }
    for (s32 i = 0; i < m_Persos.GetSize(); ++i) {
        RtcPerso& p = m_Persos[i];
        if (p.m_Binding == NO_BINDING) continue;
        // Comparing as u32 rejects any index at or past the binding count; the NO_BINDING sentinel
        // was skipped just above.
        if (p.m_Binding >= u32(nb) || !m_Bindings[s32(p.m_Binding)].m_Node.IsValid()) {
            ConsoleReport("Rtc %08X : character %d names binding %u, which has no node; skipped", GetName().m_ID, int(i),
                          p.m_Binding);
            p.m_Binding = NO_BINDING;
        }
    }
    // Father bindings: in range, and no chain that comes back to itself.
    for (s32 i = 0; i < nb; ++i) {
        RtcNode& b = m_Bindings[i];
        if (b.m_FatherBinding < 0) continue;
        bool bad = b.m_FatherBinding >= nb;
        // The walk flags a chain that reaches i, leaves the range, or takes more than nb steps;
        // e.g. with nb = 3 and fathers 0→1, 1→2, 2→1, binding 0 visits 1, 2, 1, 2 and fails on the
        // fourth step.
        for (s32 f = b.m_FatherBinding, steps = 0; !bad && f >= 0; f = m_Bindings[f].m_FatherBinding) {
            if (f >= nb || f == i || ++steps > nb) bad = true;
        }
        if (bad) {
            ConsoleReport("Rtc %08X : binding %d has father binding %d (out of range or in a loop); its root is used",
                          GetName().m_ID, int(i), int(b.m_FatherBinding));
            // With -1 the binding is treated as a root.
            b.m_FatherBinding = -1;
        }
    }
}

void Rtc_Z::AfterEndLoad()
{
    for (RtcPerso& p : m_Persos)
        if (ObjectDatas_Z* t = p.m_Template) t->UpdatePointers(p.m_Object, 0);
    // Camera and omni tracks act on their binding node's object: it must be of that kind.
    auto objectOf = [this](s32 i) -> Object_Z* {
        // An out-of-range index or a nodeless binding gives nullptr, so the dynamic_cast below
        // fails and the track is dropped.
        if (!IsBinding(i)) return nullptr;
        Node_Z* n = m_Bindings[i].m_Node;
        return n ? (Object_Z*)n->GetObject() : nullptr;
    };
    for (s32 i = 0; i < m_CameraTracks.GetSize(); ++i) {
        AnimationCamera_Z& t = m_CameraTracks[i];
        if (t.m_Id < 0 || dynamic_cast<Camera_Z*>(objectOf(t.m_Id))) continue;
        ConsoleReport("Rtc %08X : camera track %d names binding %d, which carries no camera; skipped", GetName().m_ID,
                      int(i), int(t.m_Id));
        t.m_Id = -1;
    }
    for (s32 i = 0; i < m_OmniTracks.GetSize(); ++i) {
        AnimationOmni_Z& t = m_OmniTracks[i];
        if (t.m_Id < 0 || dynamic_cast<Omni_Z*>(objectOf(t.m_Id))) continue;
        ConsoleReport("Rtc %08X : omni track %d names binding %d, which carries no omni light; skipped", GetName().m_ID,
                      int(i), int(t.m_Id));
        t.m_Id = -1;
    }
}

int Rtc_Z::MarkHandles()
{
    // If the base reports 0, nothing referenced here is marked and 0 is passed on.
    if (!ResourceObject_Z::MarkHandles()) return 0;
    for (RtcNode& b : m_Bindings) {
        if (Node_Z* n = b.m_Node) n->MarkHandles();
        if (Node_Z* n = b.m_Father) n->MarkHandles();
        if (BaseObject_Z* a = b.m_Animation) a->MarkHandles();
    }
    for (RtcAnimationNode_Z& t : m_NodeTracks) t.MarkHandles();
    for (RtcPerso& p : m_Persos) {
        if (BaseObject_Z* a = p.m_Animation) a->MarkHandles();
        if (BaseObject_Z* o = p.m_Object) o->MarkHandles();
        if (BaseObject_Z* t = p.m_Template) t->MarkHandles();
    }
    m_Global.MarkHandles();
    return 1;
}

s32 Rtc_Z::GetCameraByName(const Name_Z& name) const
{
    for (const AnimationCamera_Z& t : m_CameraTracks)
        if (t.m_Name == name) return t.m_Id;
    return -1;
}
