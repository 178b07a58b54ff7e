/*
 * Plays one keyframed animation on a scene node from tracks loaded out of scene data. Each frame,
 * UpdateMessage advances m_Time by dt and handles the start delay, the end and wrapping. It also
 * fires start/stop orders and notes crossed since m_PrevTime. Update then poses the node, or its
 * light or fog object, at m_Time through Apply. The ADVANCED flag records that time already moved
 * this frame, so a second UpdateMessage only retimes, and Update clears it. Start/stop keys let
 * one animation start, stop or pause others, and notes become pooled records sent to the node's
 * agent or to the SendToFirstGame hook.
 */
#include "Anim/AnimFrame_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/RegMessage_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/CoreHooks_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/SceneLoad_Z.h"
#include "Core/Sys_Z.h"
#include "Move/Spline_Z.h"
#include "Render/HFog_Z.h"
#include "Render/Light_Z.h"
#include "Render/Node_Z.h"
#include "Render/Omni_Z.h"

namespace {

const char* const WHO = "AnimFrame";

// Note ids that ActOnNote turns into sound or enable actions.
constexpr u32 NOTE_SOUND = 14;
constexpr u32 NOTE_SOUND_ONCE = 16;
constexpr u32 NOTE_SOUND_STOP = 17;
constexpr u32 NOTE_ENABLE = 29;

f32 Clamp01(f32 v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Normalised with a length guard: a null vector stays null.
Vec3f Normalised(const Vec3f& v)
{
    const f32 l = std::sqrt(v * v);
    return l > 0.0f ? v * (1.0f / l) : v;
}

Spline_Z* SplineOf(const Node_ZHdl& h)
{
    // Null when the handle is empty or when the node's object is not a spline.
    Node_Z* n = h;
    return n ? dynamic_cast<Spline_Z*>((Object_Z*)n->GetObject()) : nullptr;
}

// A link resolved; an object of another class than the handle's is refused (null).
template <class T> void Resolve(Hdl_Z<T>& h)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return;
    cm->UpdateLink(h);
    if (BaseObject_Z* o = h.GetPtr(); o && !dynamic_cast<T*>(o)) h = BaseObject_ZHdl();
}

Vec3f InWorld(Node_Z* node, const Vec3f& p)
{
    Mat4x4* w = node ? node->GetWorldMatrix() : nullptr;
    // Without a node or a world matrix, the point is returned unchanged.
    return w ? *w * p : p;
}

} // namespace

// ---------------------------------------------------------------- follow keys

bool KeyframerFollow_Z::Load(void** ppData)
{
    m_Keys.Flush();
    u32 n = 0;
    Sys_Z::Read(ppData, n);
    // The count is checked through SceneLoadCheckCount_Z at KEY_SIZE per key before the array is
    // sized.
    if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, n, KEY_SIZE, WHO, "follow key")) return false;
    m_Keys.SetSize((int)n);
    for (KeyFollow_Z& k : m_Keys) {
        k = KeyFollow_Z();
        ClassManager_Z::LoadLink(k.m_Spline, ppData);
        Sys_Z::Read(ppData, k.m_XFlag);
        Sys_Z::Read(ppData, k.m_YFlag);
        Sys_Z::Read(ppData, k.m_ZFlag);
        Sys_Z::Read(ppData, k.m_Orient);
        // Three bytes between the orientation and look-ahead fields are skipped.
        Sys_Z::Skip(ppData, 3);
        Sys_Z::Read(ppData, k.m_LookAhead);
    }
    return !SceneLoadFailed_Z();
}

void KeyframerFollow_Z::EndLoad()
{
    for (KeyFollow_Z& k : m_Keys) Resolve(k.m_Spline);
}

void KeyframerFollow_Z::MarkHandles()
{
    for (KeyFollow_Z& k : m_Keys)
        if (Node_Z* n = k.m_Spline) n->MarkHandles();
}

bool KeyframerFollow_Z::GetValue(float t, float length, Vec3f& position, Quat& rotation, char forward) const
{
    const s32 n = m_Keys.GetSize();
    if (!n) return false;
    // Only the last key is evaluated by this method; earlier keys are loaded and marked, nothing
    // more.
    const KeyFollow_Z& k = m_Keys[n - 1];
    Spline_Z* spline = SplineOf(k.m_Spline);
    if (!spline) return false;
    Node_Z* sn = k.m_Spline;
    // NOTE: a zero length would divide by zero; the spline's start serves.
    const f32 ratio = length > 0.0f ? t / length : 0.0f;
    Vec3f p = position;
    spline->GetValueOnTrack(ratio, p);
    position = InWorld(sn, p);
    // Position has already been written when false is returned. False only means no rotation was
    // built, and Apply then leaves the rotation alone.
    if (!k.m_Orient || !(k.m_LookAhead > 0.0f) || !(length > 0.0f)) return false;
    // The look-ahead point as a track ratio: t 3, look-ahead 1 and length 10 give 0.4 going
    // forward and 0.2 going backward.
    f32 u = (forward ? t + k.m_LookAhead : t - k.m_LookAhead) / length;
    Vec3f q = p;
    // Outside [0,1), a spline with flag 0x100 set wraps the ratio by whole units, so 1.3 becomes
    // 0.3 and -0.2 becomes 0.8. Other splines are sampled past their ends with GetValueOutTrack.
    if (u >= 0.0f && u < 1.0f) {
        spline->GetValueOnTrack(u, q);
    } else if (spline->GetFlags() & 0x100) {
        while (u > 1.0f) u -= 1.0f;
        while (u < 0.0f) u += 1.0f;
        spline->GetValueOnTrack(u, q);
    } else {
        spline->GetValueOutTrack(u, q);
    }
    // Direction from the followed position to the look-ahead point, both in world space.
    Vec3f dir = Normalised(InWorld(sn, q) - position);
    // A nonzero X or Y flag removes that component from the facing direction before it is
    // normalised again.
    if (k.m_XFlag != 0.0f) dir.x = 0.0f;
    if (k.m_YFlag != 0.0f) dir.y = 0.0f;
    if (k.m_ZFlag != 0.0f) dir.z = 1.0f;
    dir = Normalised(dir);
    BuildLookAtRotation(dir, Vec3f(0.0f, 1.0f, 0.0f), rotation);
    return true;
}

// ---------------------------------------------------------------- start/stop keys

bool KeyframerStartStop_Z::Load(void** ppData)
{
    m_Keys.Flush();
    u32 n = 0;
    Sys_Z::Read(ppData, n);
    // Each key needs at least 6 bytes and each order at least 8; both counts are checked before
    // their arrays are sized.
    if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, n, 6, WHO, "start/stop key")) return false;
    m_Keys.SetSize((int)n);
    for (KeyStartStop_Z& k : m_Keys) {
        u32 m = 0;
        Sys_Z::Read(ppData, m);
        Sys_Z::Read(ppData, k.m_Time);
        if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, m, 8, WHO, "order")) {
            // A bad order count drops every key, so no half-read key survives.
            m_Keys.Flush();
            return false;
        }
        k.m_Orders.SetSize((int)m);
        for (StartStop_Z& o : k.m_Orders) {
            o = StartStop_Z();
            ClassManager_Z::LoadLink(o.m_Target, ppData);
            Sys_Z::Read(ppData, o.m_Action);
        }
    }
    return !SceneLoadFailed_Z();
}

void KeyframerStartStop_Z::EndLoad()
{
    for (KeyStartStop_Z& k : m_Keys)
        for (StartStop_Z& o : k.m_Orders) Resolve(o.m_Target);
}

void KeyframerStartStop_Z::MarkHandles()
{
    for (KeyStartStop_Z& k : m_Keys)
        for (StartStop_Z& o : k.m_Orders)
            if (AnimFrame_Z* a = o.m_Target) a->MarkHandles();
}

bool KeyframerStartStop_Z::GetValue(float t0, float t1, float duration, AnimFrame_Z* self)
{
    // t1 below t0 means time wrapped this frame. With t0 1.8, t1 0.3 and duration 2, it scans
    // [1.8, 2] and then [0, 0.3]. The second scan is skipped when the first returns false.
    if (t1 < t0) {
        if (!Range(t0, duration, self)) return false;
        return Range(0.0f, t1, self);
    }
    return Range(t0, t1, self);
}

bool KeyframerStartStop_Z::Range(float t0, float t1, AnimFrame_Z* self)
{
    for (s32 i = 0; i < m_Keys.GetSize(); ++i) {
        const f32 kt = KeyTimeToSeconds(m_Keys[i].m_Time);
        if (kt < t0 || kt > t1) continue;
        for (s32 j = 0; j < m_Keys[i].m_Orders.GetSize(); ++j) {
            const StartStop_Z& o = m_Keys[i].m_Orders[j];
            AnimFrame_Z* target = o.m_Target;
            if (!target) continue;
            switch (o.m_Action) {
            case 1:
                if (target->IsStartable()) {
                    target->m_Flags = u16((target->m_Flags | 0x7) & ~AnimFrame_Z::ENDED);
                    if (target->m_Flags & AnimFrame_Z::PAUSED) {
                        target->m_Flags &= u16(~AnimFrame_Z::PAUSED);
                    } else {
                        // The target catches up from the key's time.
                        target->m_Flags &= u16(~AnimFrame_Z::ADVANCED);
                        target->m_Delay = target->m_Time = 0.0f;
                        // A key at 1.0 with t1 at 1.25 leaves the target 0.25 into its run.
                        target->UpdateMessage(t1 - kt);
                    }
                }
                break;
            case 0:
            case 2:
                if (target->m_Flags & AnimFrame_Z::PLAYING) {
                    const bool pause = o.m_Action == 2;
                    // The target advances only up to the key's time before it stops or pauses; a
                    // pause adds 0.000001 to that step.
                    target->UpdateMessage(pause ? kt - t0 + 0.000001f : kt - t0);
                    target->Update();
                    target->m_Flags = u16((target->m_Flags | (pause ? AnimFrame_Z::PAUSED : AnimFrame_Z::ENDED)) ^ 0x5);
                }
                // An order aimed at itself drops what follows.
                if (target == self) return false;
                break;
            default: break;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------- the animation

AnimFrame_Z::AnimFrame_Z()
{
    m_Color.SetFlags(2);
    m_Ambient.SetFlags(2);
}

AnimFrame_Z::~AnimFrame_Z()
{
    if (m_pScratch) {
        // The scratch array was placement-constructed in AllocL_Z memory, so it is destroyed and
        // freed by hand.
        m_pScratch->~DynArray_Z();
        Free_Z(m_pScratch);
    }
    m_Node = Node_ZHdl();
}

void AnimFrame_Z::Load(void** ppData)
{
    Manipulator_Z::Load(ppData);
    ClassManager_Z::LoadLink(m_Node, ppData);
    Sys_Z::Read(ppData, m_Duration);
    if (SceneLoadFailed_Z()) return;
    // The key-framers load in this fixed order. The first failure stops the load and leaves the
    // state block unread.
    if (!m_Position.Load(ppData) || !m_Rotation.Load(ppData) || !m_Scale.Load(ppData) || !m_Progress.Load(ppData) ||
        !m_Color.Load(ppData) || !m_Ambient.Load(ppData) || !m_Notes.Load(ppData) || !m_Follow.Load(ppData) ||
        !m_StartStop.Load(ppData))
        return;
    // The state block is checked as one record of STATE_SIZE bytes before the flags and times are
    // read.
    if (!SceneLoadCheckCount_Z(ppData, 1, STATE_SIZE, WHO, "state block")) return;
    Sys_Z::Read(ppData, m_Flags);
    Sys_Z::Skip(ppData, 2);
    Sys_Z::Read(ppData, m_Time);
    Sys_Z::Read(ppData, m_Delay);
    Sys_Z::Read(ppData, m_PrevTime);
}

void AnimFrame_Z::EndLoad()
{
    Resolve(m_Node);
    m_Follow.EndLoad();
    m_StartStop.EndLoad();
    m_Notes.EndLoad();
}

int AnimFrame_Z::MarkHandles()
{
    // When the base marking returns 0, neither the node nor the tracks are marked, and 0 is
    // returned.
    if (!Manipulator_Z::MarkHandles()) return 0;
    if (Node_Z* n = m_Node) n->MarkHandles();
    m_Follow.MarkHandles();
    m_StartStop.MarkHandles();
    m_Notes.MarkHandles();
    return 1;
}

bool AnimFrame_Z::IsStartable() const
{
    // Startable when idle and not an ended one-shot. An ended one-shot is also startable when
    // NO_REPLAY is clear.
    return ((m_Flags & PLAYING) == 0 && (m_Flags & (ENDED | PLAY_ONCE)) != (ENDED | PLAY_ONCE)) ||
           (m_Flags & (ENDED | PLAY_ONCE | NO_REPLAY)) == (ENDED | PLAY_ONCE);
}

void AnimFrame_Z::DoStart(f32 delay, f32 time, f32 previous)
{
    if (!IsStartable()) return;
    // Starting sets STARTED and KEYS_RUN and clears ENDED; with a delay, PLAYING is set later by
    // UpdateMessage once m_Time passes m_Delay.
    m_Flags = u16((m_Flags | STARTED | KEYS_RUN) & ~ENDED);
    // A paused animation resumes where it stopped, keeping its time, delay and previous time.
    if (m_Flags & PAUSED) {
        m_Flags = u16((m_Flags ^ PAUSED) | PLAYING);
        return;
    }
    // A negative previous time keeps the stored m_PrevTime.
    if (previous >= 0.0f) m_PrevTime = previous;
    m_Time = time;
    m_Delay = delay;
    if (delay == 0.0f) m_Flags |= PLAYING;
}

void AnimFrame_Z::Stop(f32 dt)
{
    if (!(m_Flags & PLAYING)) return;
    // The last step is applied before the flags change, so the node ends posed at the stop time.
    UpdateMessage(dt);
    Update();
    // PLAYING is known to be set here, so the XOR clears it while ENDED is raised.
    m_Flags = u16((m_Flags | ENDED) ^ (PLAYING | KEYS_RUN));
}

// Duration 2 and time 5.3 wrap to 1.3. A time equal to the duration is kept as it is.
void AnimFrame_Z::WrapTime()
{
    // NOTE: a looping animation of no length would subtract nothing for ever; it holds 0.
    if (!(m_Duration > 0.0f)) {
        if (m_Time > m_Duration) m_Time = 0.0f;
        return;
    }
    while (m_Time > m_Duration) m_Time -= m_Duration;
}

void AnimFrame_Z::UpdateMessage(f32 dt)
{
    Node_Z* node = m_Node;
    // Nothing moves without a node, while the node's animation messages are off, while paused, or
    // before a start.
    if (!node || (node->GetFlags() & NODE_ANIM_MESSAGES_OFF) || (m_Flags & PAUSED) || !(m_Flags & STARTED)) return;
    if (m_Flags & ADVANCED) {
        // Already moved this frame (an order of another animation): only the time follows.
        m_Time = m_PrevTime + dt;
        WrapTime();
        return;
    }
    // On the first advance this frame, the start time is kept for the note and start/stop ranges.
    m_PrevTime = m_Time;
    m_Flags |= ADVANCED;
    m_Time += dt;
    // Example: delay 0.5, time 0.4 and dt 0.3 give a time of 0.7, which passes the delay and
    // leaves a rest of 0.2. A startable animation then restarts at 0 and advances by 0.2 with no
    // delay left.
    if (m_Delay != 0.0f) {
        if (m_Time <= m_Delay) return;
        const f32 rest = m_Time - m_Delay;
        m_PrevTime = 0.0f;
        if (IsStartable()) {
            m_Flags = u16((m_Flags | PLAYING | STARTED | KEYS_RUN) & ~ENDED);
            if (m_Flags & PAUSED) {
                m_Flags &= u16(~PAUSED);
            } else {
                // ADVANCED is cleared so that the recursive call advances time instead of only
                // retiming.
                m_Flags &= u16(~ADVANCED);
                m_Delay = 0.0f;
                m_Time = 0.0f;
                UpdateMessage(rest);
                return;
            }
        }
    }
    if (m_Time > m_Duration) {
        // A one-shot stops at its end: ENDED is raised and time is clamped to the duration, which
        // WrapTime then leaves alone. A looping animation wraps instead.
        if (m_Flags & PLAY_ONCE) {
            m_Flags |= ENDED;
            m_Time = m_Duration;
        }
        WrapTime();
    }
    // Orders fire only while KEYS_RUN is set. A wrapped range, with m_Time below m_PrevTime, is
    // split inside GetValue.
    if ((m_Flags & KEYS_RUN) && m_StartStop.GetNbKeys()) m_StartStop.GetValue(m_PrevTime, m_Time, m_Duration, this);
    UpdateNoteTrack(node);
}

void AnimFrame_Z::Update()
{
    m_Flags &= u16(~ADVANCED);
    Node_Z* node = m_Node;
    if (!node || (node->GetFlags() & NODE_ANIM_MESSAGES_OFF)) return;
    if ((m_Flags & (PLAYING | STARTED)) != (PLAYING | STARTED)) return;
    // An ended animation gets one last pose and loses STARTED, so later UpdateMessage calls return
    // early.
    if (m_Flags & ENDED) m_Flags &= u16(~STARTED);
    Apply(node, m_Time);
}

s32 AnimFrame_Z::GetAnimatedObjects(Node_Z* node, Light_Z** light, HFog_Z** fog, Omni_Z** omni)
{
    *light = nullptr;
    *fog = nullptr;
    *omni = nullptr;
    Object_Z* o = node ? (Object_Z*)node->GetObject() : nullptr;
    // Returns -1 when there is no node or no object. Otherwise it returns the geometry type, with
    // at most one out-pointer set.
    if (!o) return -1;
    const s32 kind = o->GetGeometryType();
    if (kind == OBJECT_LIGHT) *light = dynamic_cast<Light_Z*>(o);
    else if (kind == OBJECT_HFOG) *fog = dynamic_cast<HFog_Z*>(o);
    else if (kind == OBJECT_OMNI) *omni = dynamic_cast<Omni_Z*>(o);
    return kind;
}

void AnimFrame_Z::Apply(Node_Z* node, f32 t)
{
    f32 p = t;
    char direction = 1;
    // Progress keys remap t to a value clamped to 0..1 and may set the direction. The follow track
    // is read at p times the duration, so p 0.25 with duration 4 reads the spline at 1.
    if (m_Progress.GetNbKeys()) {
        m_Progress.GetValue(t, p, direction, 1);
        p = Clamp01(p);
    }
    Light_Z* light;
    HFog_Z* fog;
    Omni_Z* omni;
    GetAnimatedObjects(node, &light, &fog, &omni);
    // Lights and fogs take the transform on their object; omnis and plain nodes move the node
    // itself.
    const bool object = light || fog;

    const bool hasPos = m_Position.GetNbKeys() > 0, hasRot = m_Rotation.GetNbKeys() > 0,
               hasScale = m_Scale.GetNbKeys() > 0;
    Vec3f position = VEC3F_NULL, scale(1.0f, 1.0f, 1.0f);
    Quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    // Tracks without keys keep the identity defaults, and their setters are skipped below.
    if (hasPos) m_Position.GetValue(t, position, 1);
    if (hasRot) m_Rotation.GetValue(t, rotation, 1);
    if (hasScale) m_Scale.GetValue(t, scale, 1);
    bool setPos = hasPos, setRot = hasRot;

    if (m_Follow.GetNbKeys()) {
        Vec3f followPos = VEC3F_NULL;
        Quat followRot(1.0f, 0.0f, 0.0f, 0.0f);
        const bool turned = m_Follow.GetValue(p * m_Duration, m_Duration, followPos, followRot, direction);
        Node_Z* father = node->GetFather();
        Mat4x4* inv = father ? father->GetInverseWorldMatrix() : nullptr;
        // The followed world position is brought into the father's space and then added to the
        // keyed position.
        position = position + (inv ? *inv * followPos : followPos);
        setPos = true;
        if (turned) {
            // The inverse father rotation times the follow rotation gives a local rotation, and
            // the keyed rotation is applied after it.
            Quat fatherRot = father ? Quat(father->GetRotInWorld()) : Quat(1.0f, 0.0f, 0.0f, 0.0f);
            fatherRot.SetInverse();
            Quat r = fatherRot * followRot;
            if (hasRot) r = r * rotation;
            rotation = r;
            setRot = true;
        }
    }

    if (object) {
        if (setPos) {
            if (light) light->SetSphereOffset(position);
            else fog->SetTranslation(position);
        }
        if (setRot) {
            if (light) light->SetRotation(rotation);
            else fog->SetRotation(rotation);
        }
        if (hasScale && fog) fog->SetScale(scale);
        // Object changes are reported as NODE_OBJECT_CHANGED, and only when something was set; a
        // light never takes scale.
        if (setPos || setRot || (hasScale && fog)) node->Changed(NODE_OBJECT_CHANGED);
    } else {
        if (setPos) node->SetTranslation(position);
        if (setRot) node->SetRotation(rotation);
        if (hasScale) node->SetScale(scale);
        node->Changed();
    }

    if (m_Color.GetNbKeys() && (light || fog || omni)) {
        Vec3f c;
        m_Color.GetValue(t, c, 1);
        if (light) light->SetColor(c);
        if (fog) fog->SetColor(c);
        if (omni) omni->SetColor(c);
    }
    if (m_Ambient.GetNbKeys() && light) {
        Vec3f c;
        m_Ambient.GetValue(t, c, 1);
        light->SetAmbiant(c);
    }
}

void AnimFrame_Z::ResetAnim()
{
    m_Time = m_Delay = 0.0f;
    Node_Z* node = m_Node;
    // NOTE: an animation whose node does not resolve has nothing to pose or flag.
    if (node) {
        Apply(node, 0.0f);
        node->EnableFlag(NODE_LINK_ON_CONTACT, 1);
        // Clearing NODE_ANIM_MESSAGES_OFF lets UpdateMessage and Update act on this node again.
        node->SetFlags((node->GetFlags() | NODE_ANIM_RESET) & ~u32(NODE_ANIM_MESSAGES_OFF));
        node->Update();
    }
    m_Flags &= u16(~(PLAYING | STARTED | KEYS_RUN | ENDED | ADVANCED | PAUSED));
    // START_AT_RESET starts the animation at once from time 0, with no delay.
    if (m_Flags & START_AT_RESET) m_Flags |= PLAYING | STARTED | KEYS_RUN;
}

void AnimFrame_Z::UpdateNoteTrack(Node_Z* node)
{
    if (!m_Notes.GetNbKeys()) return;
    // The scratch array is made on first use and then reused; it is emptied before and after each
    // call.
    if (!m_pScratch) m_pScratch = new (AllocL_Z(sizeof(*m_pScratch), "AnimFrame notes")) DynArray_Z<RegMessage_Z, 16, 1, 0>;
    DynArray_Z<RegMessage_Z, 16, 1, 0>& found = *m_pScratch;
    found.Empty();
    s32 count = 0;
    // Collects the notes crossed between m_PrevTime and m_Time; the loop below is bounded by both
    // count and found's size.
    m_Notes.GetValue(m_PrevTime, m_Time, m_Duration, found, count, 1);
    AnimationManager_Z* am = gData.m_pAnimationManager;
    for (s32 i = 0; i < count && i < found.GetSize(); ++i) {
        s32 handle = -1;
        // A pool record copies the note and points at this animation's node. Its handle becomes
        // the message parameter below.
        if (RegMessage_Z* r = am ? am->NewRegMessage(handle) : nullptr) {
            *r = found[i];
            r->m_Node = m_Node;
        }
        ActOnNote(node, found[i]);
        // NOTE: a record the full pool could not take is acted on but not delivered.
        if (handle < 0) continue;
        const BaseObject_ZHdl agent = node->GetAgent();
        // The handle travels as a float parameter. Without a valid agent, the note goes to the
        // first game hook when one is set.
        if (agent.IsValid()) SendTo(int(found[i].m_Id), agent, f32(handle));
        else if (SendToFirstGame) SendToFirstGame(s32(found[i].m_Id), f32(handle));
    }
    found.Empty();
}

void AnimFrame_Z::ActOnNote(Node_Z* node, const RegMessage_Z& msg)
{
    const BaseObject_ZHdl nodeHdl = node->GetHandle();
    switch (msg.m_Id) {
    case NOTE_SOUND:
        if (CoreHooks_Z::MessageSound) CoreHooks_Z::MessageSound(MESSAGE_SOUND_PLAY_DEFAULT, msg.m_Param, nodeHdl, BaseObject_ZHdl());
        break;
    case NOTE_SOUND_ONCE:
        if (CoreHooks_Z::MessageSound) CoreHooks_Z::MessageSound(MESSAGE_SOUND_ONCE, msg.m_Param, nodeHdl, BaseObject_ZHdl());
        break;
    case NOTE_SOUND_STOP:
        if (CoreHooks_Z::MessageSound) CoreHooks_Z::MessageSound(MESSAGE_SOUND_STOP, msg.m_Param, nodeHdl, BaseObject_ZHdl());
        break;
    case NOTE_ENABLE: {
        // Any nonzero parameter enables, and zero disables.
        const u8 enabled = msg.m_Param != 0 ? 1 : 0;
        Light_Z* light;
        HFog_Z* fog;
        Omni_Z* omni;
        GetAnimatedObjects(node, &light, &fog, &omni);
        // A light's enabled byte is the one that hands it down to the node's subtree.
        if (light) {
            light->SetSubTreeLight(enabled);
            node->LightningChanged();
        } else if (fog) {
            fog->SetEnabled(enabled);
            node->LightningChanged();
        } else if (omni) {
            omni->SetEnabled(enabled);
        } else if (AgentNote) {
            AgentNote(msg.m_Id, msg.m_Param, node);
        }
        break;
    }
    // These ids go straight to the AgentNote hook when one is set.
    case 28:
    case 30:
        if (AgentNote) AgentNote(msg.m_Id, msg.m_Param, node);
        break;
    default: break;
    }
}
