/*
 * Plays a cut-scene resource over a world. InitRtc copies the resource's bindings and clones the
 * nodes that are not in place into the world under their fathers. It also puts the characters on
 * their nodes and makes one animation player per animated character or binding. Start rewinds
 * those players, sets the camera, shows the characters and registers with the viewport for
 * drawing. Each Update advances the time and handles loop markers. UpdateRange then applies the
 * span from the previous time to the current one to the node tracks, ground probes, players,
 * camera and light tracks and global messages. Stop, Reset and ShutRtc undo the start and the
 * binding.
 */
#include "Agents/RtcPlayer_Z.h"
#include "Agents/RtcAgent_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Anim/PlayAnim_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/Lod_Z.h"
#include "Geometry/LodData_Z.h"
#include "Geometry/Skel_Z.h"
#include "Render/Node_Z.h"
#include "Render/Renderer_Z.h"
#include "Render/Viewport_Z.h"
#include "Render/World_Z.h"
#include "Services/SoundManager_Z.h"
#include "Services/Sound_Z.h"
#include "ABC_Message_Engine.h"

namespace {

// Message ids of the tracks.
constexpr u32 RTC_SOUND = 14;
constexpr u32 RTC_SOUND_TO_MARK = 15;
constexpr u32 RTC_SOUND_STOP = 17;
constexpr u32 RTC_SOUND_RANDOM = 18;
constexpr u32 RTC_STREAM = 19;
constexpr u32 RTC_STREAM_LOOP = 20;
constexpr u32 RTC_STREAM_STOP = 21;
constexpr u32 RTC_LOOP_START = 12;
constexpr u32 RTC_LOOP_END = 13;
constexpr u32 SOUND_PLAY_MODE = 15;
constexpr u32 HIDDEN = 0x1;                     // instance-data flag of a hidden character
constexpr s32 MAX_LOOP_PASSES = 4096;           // a guard against marker data that never settles

// The ground probe of characters.
constexpr f32 PROBE_LIFT = 0.5f;
constexpr f32 SHADOW_LIFT = 0.05f;
constexpr f32 PROBE_LENGTH = 30.0f;
constexpr u64 PROBE_INCLUDE = 0x2;
// Both masks go unchanged to the two downward collision lines in GroundProbe.
constexpr u64 PROBE_EXCLUDE = (u64(0x8604) << 32) | 0x8;

ABC_Agent* AgentOf(Node_Z* node)
{
    // Null when the node is null or its agent handle holds no agent.
    return node ? dynamic_cast<ABC_Agent*>(node->GetAgent().GetPtr()) : nullptr;
}

Sound_ZHdl SoundOfWord(u32 word)
{
    Sound_ZHdl sound;
    ClassManager_Z* cm = gData.m_pClassManager;
    // A zero word or a missing class manager gives an invalid handle, and so does a word whose
    // object is not a sound.
    if (!word || !cm) return sound;
    BaseObject_ZHdl h = cm->U32ToHandle(word);
    if (Sound_Z* s = dynamic_cast<Sound_Z*>(h.GetPtr())) sound = s->GetHandle();
    return sound;
}

const char* FileOf(u32 id)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    return cm ? cm->GetExtFileName(s32(id)) : nullptr;
}

// Reinterprets the bits rather than converting the number, so a mark stored as a float's bits
// comes back as that float.
f32 FloatOfBits(u32 bits)
{
    f32 f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

Viewport_Z* ViewportOf(s32 i)
{
    Renderer_Z* r = gData.m_pRenderer;
    // Negative indices give null without asking the renderer.
    return (r && i >= 0) ? r->GetViewport(i) : nullptr;
}

void RunCycle()
{
    // Runs one script-manager cycle with zero elapsed time. Update calls it right after sending
    // the end message.
    if (ABC_ScriptManager* sm = gData.m_pScriptManager) sm->Cycle(0.0f);
}

} // namespace

RtcPlayer_Z::RtcPlayer_Z() = default;

// NOTE: the clones are taken out of the world first; left there, they would stay for good.
RtcPlayer_Z::~RtcPlayer_Z()
{
    ShutRtc();
    m_Bindings.Flush();
}

void RtcPlayer_Z::Load(void** ppData) { ManipulatorDraw_Z::Load(ppData); }

void RtcPlayer_Z::Init()
{
    ManipulatorDraw_Z::Init();
    SetGroup(ACTIVABLE_GROUP_ANIM);
}

int RtcPlayer_Z::MarkHandles()
{
    if (!ManipulatorDraw_Z::MarkHandles()) return 0;
    for (PlayAnim_ZHdl& p : m_Players)
        if (BaseObject_Z* o = p) o->MarkHandles();
    for (Animation_ZHdl& a : m_Animations)
        if (BaseObject_Z* o = a) o->MarkHandles();
    for (RtcNode& b : m_Bindings)
        if (Node_Z* n = b.m_Node) n->MarkHandles();
    if (BaseObject_Z* o = m_Rtc) o->MarkHandles();
    if (BaseObject_Z* o = m_Image) o->MarkHandles();
    return 1;
}

// Any index outside the bindings gives null, so callers can pass track ids without checking them.
Node_Z* RtcPlayer_Z::BindingNode(s32 i)
{
    return (i >= 0 && i < m_Bindings.GetSize()) ? (Node_Z*)m_Bindings[i].m_Node : nullptr;
}

// ---------------------------------------------------------------- binding

void RtcPlayer_Z::InitRtc(const World_ZHdl& worldHdl, const Rtc_ZHdl& rtcHdl, RtcAgent_ZHdl agent, long viewport)
{
    m_Rtc = rtcHdl;
    m_Viewport = s32(viewport);
    m_World = worldHdl;
    m_Agent = agent;
    m_Time = 0.0f;
    Rtc_Z* rtc = m_Rtc;
    World_Z* world = m_World;
    ClassManager_Z* cm = gData.m_pClassManager;
    // Time, viewport, world and agent are set even when binding is skipped. The rest runs only
    // with a resource and only while no bindings are held, so a second call without ShutRtc keeps
    // the first binding.
    if (!rtc || m_Bindings.GetSize()) return;

    // Copies of the bindings; the templates are cloned without their sons.
    for (RtcNode& b : rtc->GetBindings()) {
        // Every binding is copied, and in-place ones keep the resource's own node.
        const s32 i = m_Bindings.Add(b);
        RtcNode& copy = m_Bindings[i];
        if (b.m_InPlace) continue;
        Node_ZHdl clone;
        if (Node_Z* templ = b.m_Node) templ->Clone(clone, 0);
        copy.m_Node = clone;
        // Each clone's agent handle is set to the cut-scene agent.
        if (Node_Z* c = clone) c->GetAgent() = BaseObject_ZHdl(agent);
    }
    // Each clone hangs under its explicit father, its father binding's node, the root or the
    // world node of its father name.
    for (RtcNode& copy : m_Bindings) {
        Node_Z* clone = copy.m_InPlace ? nullptr : (Node_Z*)copy.m_Node;
        if (!clone) continue;
        Node_ZHdl father = copy.m_Father;
        // Fathers are tried in this order: the explicit father, then the node of the father
        // binding, which the first loop has already cloned, then the world root when no father
        // name is set, or else the world node of that name. A clone left without a father is
        // reported and not added.
        if (!father.IsValid() && copy.m_FatherBinding >= 0) father = Node_ZHdl(BindingNode(copy.m_FatherBinding) ? BindingNode(copy.m_FatherBinding)->GetHandle() : BaseObject_ZHdl());
        if (!father.IsValid() && world) {
            if (copy.m_FatherName.IsNull()) {
                father = world->GetRoot();
            } else {
                father = world->GetNodeByName(copy.m_FatherName);
                if (!father.IsValid())
                    ConsoleReport("RtcPlayer : no node %08X to hang a clone under; left out of the world",
                                  copy.m_FatherName.m_ID);
            }
        }
        if (Node_Z* f = father) f->AddSon(copy.m_Node, 0);
    }
    // Camera targets named like a binding follow its node.
    for (AnimationCamera_Z& t : rtc->GetCameraTracks()) {
        Node_Z* n = BindingNode(t.m_Id);
        Camera_Z* camera = n ? dynamic_cast<Camera_Z*>((Object_Z*)n->GetObject()) : nullptr;
        Node_Z* target = camera ? (Node_Z*)camera->GetTargetNode() : nullptr;
        if (!target) continue;
        // The first binding whose node name equals the target's name and that has a node becomes
        // the camera's target.
        for (RtcNode& copy : m_Bindings)
            if (copy.m_NodeName == target->GetName() && copy.m_Node.IsValid()) {
                camera->SetTargetNode(copy.m_Node);
                break;
            }
    }
    if (world) {
        // The world's node list and omni lights are rebuilt after the clones have been hung.
        world->GetAllNodes();
        world->ReinitOmnis();
    }
    // The characters on their nodes, each with its own instance data.
    for (RtcPerso& p : rtc->GetPersos()) {
        Node_Z* node = p.m_Binding == Rtc_Z::NO_BINDING ? nullptr : BindingNode(s32(p.m_Binding));
        if (!node) continue;
        // The node is marked changed after its object and again after its data, then initialised
        // and finished as a loaded node would be.
        node->SetObject(p.m_Object);
        node->Changed();
        ObjectDatas_ZHdl data;
        // Without a template the data handle stays empty, and the node is given no data.
        if (ObjectDatas_Z* t = p.m_Template) t->Clone(data, p.m_Object);
        node->SetObjectDatas(data);
        node->Changed();
        node->InitNode();
        node->AfterEndLoad();
        if (!p.m_Animation.IsValid() || !cm) continue;
        PlayAnim_ZHdl player(cm->NewObject("PlayAnim"));
        if (PlayAnim_Z* pa = player) {
            // Players and animations are added in pairs, so m_Animations[i] is always the
            // animation of m_Players[i]. Start relies on this pairing.
            m_Players.Add(player);
            m_Animations.Add(p.m_Animation);
            pa->SetNode(node->GetHandle());
            pa->SetAnim(p.m_Animation, 0, 1);
        }
    }
    // Bindings played as a whole.
    // NOTE: a cloned binding's animation plays on its clone, the node in the world (the
    // template is in no world, so nothing would show).
    for (s32 i = 0; i < m_Bindings.GetSize() && cm; ++i) {
        RtcNode& copy = m_Bindings[i];
        Node_Z* node = copy.m_Node;
        if (!copy.m_Animation.IsValid() || !node) continue;
        PlayAnim_ZHdl player(cm->NewObject("PlayAnim"));
        if (PlayAnim_Z* pa = player) {
            m_Players.Add(player);
            m_Animations.Add(copy.m_Animation);
            pa->SetNode(node->GetHandle());
            pa->SetAnim(copy.m_Animation, 0, 1);
        }
    }
    // Bars are cleared, and the player stays inactive with its characters hidden until Start.
    m_BarFrames = m_BarCounter = 0;
    m_TopBar = m_BottomBar = 0;
    Deactivate();
    HidePersos(true);
}

void RtcPlayer_Z::HidePersos(bool hide)
{
    Rtc_Z* rtc = m_Rtc;
    if (!rtc) return;
    for (RtcPerso& p : rtc->GetPersos()) {
        // Characters without a binding or without instance data are skipped.
        Node_Z* node = p.m_Binding == Rtc_Z::NO_BINDING ? nullptr : BindingNode(s32(p.m_Binding));
        ObjectDatas_Z* data = node ? (ObjectDatas_Z*)node->GetObjectDatas() : nullptr;
        if (!data) continue;
        // NOTE: the node is kept from drawing too: a skinned character draws its pieces from
        // its skeleton, which the data's hidden bit does not reach.
        if (hide) {
            data->EnableFlag(HIDDEN);
            node->SetFlags(node->GetFlags() | NODE_NOT_DRAWN);
        } else {
            data->DisableFlag(HIDDEN);
            node->SetFlags(node->GetFlags() & ~NODE_NOT_DRAWN);
        }
    }
}

// Tells each binding's agent its bound state: 1 on start and continue, 0 on pause and end.
void RtcPlayer_Z::SendToBound(f32 state)
{
    Rtc_Z* rtc = m_Rtc;
    if (!rtc) return;
    for (RtcNode& b : rtc->GetBindings())
        if (ABC_Agent* a = AgentOf(b.m_Node)) Send(MSG_RTC_BOUND_STATE, a, state);
}

// NOTE: released over the same bindings that Start holds (only those with a node track
// were released, so the agent of an untracked one stayed held for good).
void RtcPlayer_Z::HoldInPlaceAgents(bool hold)
{
    Rtc_Z* rtc = m_Rtc;
    if (!rtc) return;
    for (RtcNode& b : rtc->GetBindings()) {
        // Only in-place bindings that carry an animation are held or released.
        if (!b.m_InPlace || !b.m_Animation.IsValid()) continue;
        ABC_Agent* a = AgentOf(b.m_Node);
        if (!a) continue;
        if (hold) {
            a->Suspend();
            a->SetFlags(AGENT_FLAG_HELD);
        } else {
            // Release only clears the flag and does not restore the agent.
            a->ClearFlags(AGENT_FLAG_HELD);
        }
    }
}

// ---------------------------------------------------------------- playing

void RtcPlayer_Z::Start()
{
    Rtc_Z* rtc = m_Rtc;
    if (!rtc) return;
    for (s32 i = 0; i < m_Players.GetSize(); ++i)
        if (PlayAnim_Z* p = m_Players[i]) {
            // Each player is rewound to its paired animation.
            p->SetAnim(m_Animations[i], 0, 1);
            p->Restart();
        }
    m_Flags = 0;
    RtcAgent_Z* agent = m_Agent;
    // With AGENT_FLAG_RTC_NO_CAMERA on the agent, neither the first camera track nor later camera
    // messages change the viewport. Otherwise the viewport gets the node of the first camera
    // track.
    if (agent && agent->HasFlags(AGENT_FLAG_RTC_NO_CAMERA)) m_Flags |= CAMERA_LEFT_ALONE;
    if (!(m_Flags & CAMERA_LEFT_ALONE) && rtc->GetCameraTracks().GetSize())
        if (Viewport_Z* vp = ViewportOf(m_Viewport))
            if (Node_Z* n = BindingNode(rtc->GetCameraTracks()[0].m_Id)) vp->SetCamera(n->GetHandle());
    HidePersos(false);
    SendToBound(1.0f);
    HoldInPlaceAgents(true);
    m_BarCounter = 0;
    m_Image = Bitmap_ZHdl();
    m_Time = 0.0f;
    m_PrevTime = 0.0f;
    // Time 0 is applied at once, so messages keyed at 0 act on the first frame.
    Update(0.0f);
    if (World_Z* world = m_World)
        if (Node_Z* root = world->GetRoot()) root->Update();
    // Registering makes Draw run for this viewport, and DeactivateRtc unregisters it.
    if (Viewport_Z* vp = ViewportOf(m_Viewport)) vp->RegisterManip(ManipulatorDraw_ZHdl(GetHandle()));
    Activate();
}

void RtcPlayer_Z::Update(f32 dt)
{
    // Does nothing while paused, for a negative dt, without a resource, or once ENDED is set.
    if ((m_Flags & PAUSED) || dt < 0.0f) return;
    Rtc_Z* rtc = m_Rtc;
    if (!rtc) return;
    // NOTE: once the end is reached and told, nothing more happens until a new start (the
    // end's messages were re-applied and 36 sent again every frame).
    if (m_Flags & ENDED) return;
    Rtc_ZHdl keep(m_Rtc);
    const f32 duration = rtc->GetDuration();
    // atEnd records whether an earlier frame already sat at the end.
    const bool atEnd = m_Time >= duration;
    m_PrevTime = m_Time;
    m_Time += dt;

    KeyframerMessage_Z& global = rtc->GetGlobalTrack();
    // Each pass collects global messages from the previous time to the current one, capped at the
    // duration, and acts on the first loop marker that applies. A jump or a newly recorded start
    // makes another pass, up to MAX_LOOP_PASSES passes.
    for (s32 pass = 0; global.GetNbKeys() && pass < MAX_LOOP_PASSES; ++pass) {
        RegMessageArray_Z found;
        const s32 n = Collect(global, m_PrevTime, m_Time < duration ? m_Time : duration, found);
        bool again = false;
        for (s32 i = 0; i < n && !again; ++i) {
            const RegMessage_Z& m = found[i];
            if (m.m_Id == RTC_LOOP_START) {
                // A start marker is ignored while a loop start is recorded, so the first start is
                // kept.
                if (m_Flags & LOOP_START) continue;
                m_Flags = u16((m_Flags | LOOP_START) & ~LOOP_ARMED);
                m_LoopStart = m.m_Time;
                // The same span is collected once more, so end markers in it are seen with the
                // start recorded. Recording a start clears LOOP_ARMED, so the next end marker
                // reads its count afresh.
                again = true;
            } else if (m.m_Id == RTC_LOOP_END) {
                // NOTE: an end marker without a recorded start has nowhere to go back to.
                if (!(m_Flags & LOOP_START)) continue;
                if (!(m_Flags & LOOP_ARMED)) {
                    // NOTE: a count of 0 plays the section once (the 16-bit counter wrapped
                    // to 65,537 plays).
                    if (m.m_Param & 0xFFFF) {
                        m_Flags |= LOOP_ARMED;
                        m_LoopCounter = u16(m.m_Param);
                    } else {
                        m_Flags &= u16(~LOOP_START);
                    }
                } else {
                    const u16 before = m_LoopCounter--;
                    if (before != 0 && m_LoopCounter == 0) m_Flags &= u16(~(LOOP_START | LOOP_ARMED));
                }
                if (m_Flags & LOOP_ARMED) {
                    // The jump keeps the time that ran past the end marker. For example, with the
                    // end marker at 10 s, the time at 10.2 s and the start at 4 s, the span up to
                    // 10 s is applied and the players go to 4 s. The previous time then becomes 4
                    // s and the time 4.2 s.
                    const f32 overshoot = m_Time - m.m_Time;
                    m_Time = m.m_Time;
                    UpdateRange(0);
                    m_PrevTime = m_LoopStart;
                    for (PlayAnim_ZHdl& p : m_Players)
                        if (PlayAnim_Z* pa = p) pa->SetCurTime(m_LoopStart);
                    m_Time = m_LoopStart + overshoot;
                    again = true;
                }
            }
        }
        // A pause applied by the span handled at a jump stops any further passes.
        if (!again || (m_Flags & PAUSED)) break;
    }

    bool ended = false;
    // Time is clamped to the duration, and ended marks the frame that goes past it.
    if (m_Time > duration) {
        m_Time = duration;
        ended = true;
    }
    // The range at the end was applied by the frame that reached it (a player paused there).
    if (!(atEnd && ended)) UpdateRange(0);
    // When paused at the end, ENDED stays clear. After ContinueRtc the next frame passes the
    // duration and ends the scene then, telling the agent once.
    if (ended && !(m_Flags & PAUSED)) {
        m_Flags |= ENDED;
        if (ABC_Agent* a = (RtcAgent_Z*)m_Agent) Send(MSG_RTC_END, a, MSG_NO_PARAM);
        RunCycle();
    }
}

s32 RtcPlayer_Z::Collect(const KeyframerMessage_Z& track, f32 t0, f32 t1, RegMessageArray_Z& out)
{
    Rtc_Z* rtc = m_Rtc;
    s32 count = 0;
    // The track gathers its messages between t0 and t1 and is given the duration. Records beyond
    // MAX_RANGE_MESSAGES are reported and then ignored.
    track.GetValue(t0, t1, rtc ? rtc->GetDuration() : 0.0f, out, count, 0);
    if (count > MAX_RANGE_MESSAGES) {
        ConsoleReport("RtcPlayer : %d messages in one track between %.3f and %.3f s; the first 64 are kept", int(count),
                      double(t0), double(t1));
        count = MAX_RANGE_MESSAGES;
    }
    return count;
}

void RtcPlayer_Z::UpdateRange(char skipping)
{
    // A nonzero skipping means a jump: sounds and streams that would start are left out, while
    // stops and other messages still apply.
    Rtc_ZHdl keep(m_Rtc);
    Rtc_Z* rtc = m_Rtc;
    if (!rtc) return;
    World_ZHdl worldKeep(m_World);
    const f32 t0 = m_PrevTime, t1 = m_Time, duration = rtc->GetDuration();

    for (s32 i = 0; i < rtc->GetNodeTracks().GetSize(); ++i) {
        RtcAnimationNode_Z& track = rtc->GetNodeTracks()[i];
        Node_Z* node = BindingNode(track.m_Id);
        if (!node) continue;
        Node_ZHdl nodeHdl(node->GetHandle());
        RegMessageArray_Z records;
        s32 count = 0;
        // Each node track sets its node for the span and returns the messages it passed.
        track.UpdateFrame(t0, t1, duration, node, records, count);
        if (count > MAX_RANGE_MESSAGES) {
            ConsoleReport("RtcPlayer : %d messages in node track %d between %.3f and %.3f s; the first 64 are kept",
                          int(count), int(i), double(t0), double(t1));
            count = MAX_RANGE_MESSAGES;
        }
        Object_Z* object = node->GetObject();
        // Only nodes carrying a LOD object get a ground probe. A skeleton is looked up only for
        // animated LODs that have LOD data, taken from level 0.
        Lod_Z* lod = (object && object->GetGeometryType() == OBJECT_LOD) ? dynamic_cast<Lod_Z*>(object) : nullptr;
        LodData_Z* data = lod ? dynamic_cast<LodData_Z*>((ObjectDatas_Z*)node->GetObjectDatas()) : nullptr;
        Skel_Z* skel = (data && (lod->GetLodFlags() & Lod_Z::LODFLAG_ANIMATED))
                           ? dynamic_cast<Skel_Z*>(data->GetLevelData(0)) : nullptr;
        for (s32 k = 0; k < count; ++k) {
            RegMessage_Z& r = records[k];
            // Each record gets its track's node, with no skeleton or bone, before it is handled.
            r.m_Node = nodeHdl;
            r.m_Skel = Skel_ZHdl();
            r.m_Bone = Node_ZHdl();
            NodeMessage(r, skipping);
        }
        if (lod && nodeHdl.IsValid()) GroundProbe(node, lod, data, skel);
    }

    const f32 step = t1 - t0;
    // Players advance by the span's length rather than being set to t1.
    for (PlayAnim_ZHdl& p : m_Players)
        if (PlayAnim_Z* pa = p) pa->Update(step);

    for (AnimationCamera_Z& t : rtc->GetCameraTracks()) {
        Node_Z* n = BindingNode(t.m_Id);
        Camera_Z* camera = n ? dynamic_cast<Camera_Z*>((Object_Z*)n->GetObject()) : nullptr;
        if (!camera) continue;
        Camera_ZHdl h(camera->GetHandle());
        // Camera and light tracks are sampled at t1 only and produce no messages.
        t.UpdateFrame(t1, h);
    }
    for (AnimationOmni_Z& t : rtc->GetOmniTracks()) {
        Node_Z* n = BindingNode(t.m_Id);
        Omni_Z* omni = n ? dynamic_cast<Omni_Z*>((Object_Z*)n->GetObject()) : nullptr;
        if (!omni) continue;
        t.UpdateFrame(t1, Omni_ZHdl(omni->GetHandle()));
    }

    KeyframerMessage_Z& global = rtc->GetGlobalTrack();
    if (!global.GetNbKeys()) return;
    RegMessageArray_Z records;
    const s32 count = Collect(global, t0, t1, records);
    for (s32 k = 0; k < count; ++k) {
        RegMessage_Z& r = records[k];
        // Global records carry no node, so their sounds play without a position.
        r.m_Node = Node_ZHdl();
        r.m_Skel = Skel_ZHdl();
        r.m_Bone = Node_ZHdl();
        GlobalMessage(r, skipping);
    }
}

void RtcPlayer_Z::PlayMessageSound(u32 word, Node_ZHdl node)
{
    SoundManager_Z* sm = gData.m_pSoundManager;
    Sound_ZHdl sound = SoundOfWord(word);
    // Nothing plays without a sound manager, or when the word is not a sound.
    if (!sm || !sound.IsValid()) return;
    sm->PlaySound(sound, SOUND_PLAY_MODE, node, Node_ZHdl());
}

// Pause, then message 37 with the record's name when the sound is over, then the sound.
void RtcPlayer_Z::SoundToMark(RegMessage_Z& msg, const Node_ZHdl& node)
{
    PauseRtc();
    Sound_ZHdl sound = SoundOfWord(msg.m_Param);
    // The mark comes from the record's name id as float bits and is sent on as the message
    // parameter.
    const f32 mark = FloatOfBits(msg.m_Name.m_ID);
    if (ABC_Agent* a = (RtcAgent_Z*)m_Agent) {
        const Sound_Z* s = sound;
        // For a sound with a length, the message waits that long. Otherwise it is sent at once.
        if (s && s->GetLength() > 0.0f) SendTimed(MSG_RTC_SOUND_TO_MARK, a, s->GetLength(), mark);
        else Send(MSG_RTC_SOUND_TO_MARK, a, mark);
    }
    PlayMessageSound(msg.m_Param, node);
}

void RtcPlayer_Z::NodeMessage(RegMessage_Z& msg, char skipping)
{
    SoundManager_Z* sm = gData.m_pSoundManager;
    Node_ZHdl node = msg.m_Node;
    // A lip-synced sound speaks from the first son of an object-less node.
    if (msg.m_Id == RTC_SOUND || msg.m_Id == RTC_SOUND_TO_MARK || msg.m_Id == RTC_SOUND_RANDOM ||
        msg.m_Id == RTC_SOUND_STOP) {
        Sound_ZHdl sound = SoundOfWord(msg.m_Param);
        Node_Z* n = node;
        // A lip-synced sound on a node with no object but a first son plays from that son.
        if (const Sound_Z* s = sound; s && (s->GetFlags() & SOUND_HAS_LIPSYNC) && n && !n->GetObject().IsValid() &&
                                      n->GetHeadSon().IsValid())
            node = n->GetHeadSon();
    }
    switch (msg.m_Id) {
    case RTC_SOUND:
        if (!skipping) PlayMessageSound(msg.m_Param, node);
        return;
    case RTC_SOUND_TO_MARK:
        if (!skipping) SoundToMark(msg, node);
        return;
    case RTC_SOUND_STOP: {
        Sound_ZHdl sound = SoundOfWord(msg.m_Param);
        if (sm && sound.IsValid()) sm->StopSound(sound, node, -1.0f);
        return;
    }
    case RTC_SOUND_RANDOM:
        // A random sound plays only when Random() is below 0.5.
        if (!skipping && Random() < 0.5f) PlayMessageSound(msg.m_Param, node);
        return;
    case RTC_STREAM:
    case RTC_STREAM_LOOP:
        if (!skipping && sm)
            if (const char* f = FileOf(msg.m_Param)) sm->PlayStreamSound(f, msg.m_Id == RTC_STREAM ? 0 : 2, node, Node_ZHdl());
        return;
    case RTC_STREAM_STOP:
        if (sm)
            if (const char* f = FileOf(msg.m_Param)) sm->StopStreamSound(f);
        return;
    default:
        // Every other id goes to the agent, together with the skipping flag.
        if (RtcAgent_Z* a = m_Agent) a->NodeMessage(msg, skipping);
        return;
    }
}

void RtcPlayer_Z::GlobalMessage(RegMessage_Z& msg, char skipping)
{
    SoundManager_Z* sm = gData.m_pSoundManager;
    RtcAgent_Z* agent = m_Agent;
    Rtc_Z* rtc = m_Rtc;
    switch (msg.m_Id) {
    case RTC_SOUND:
        if (!skipping) PlayMessageSound(msg.m_Param, Node_ZHdl());
        return;
    case RTC_SOUND_TO_MARK:
        if (!skipping) SoundToMark(msg, Node_ZHdl());
        return;
    case RTC_SOUND_RANDOM:
        // When skipping, random sounds and looping streams are passed on to the agent rather than
        // dropped.
        if (skipping) break;
        if (Random() < 0.5f) PlayMessageSound(msg.m_Param, Node_ZHdl());
        return;
    case RTC_STREAM:
        if (!skipping && sm)
            if (const char* f = FileOf(msg.m_Param)) sm->PlayStreamSound(f, 0, Node_ZHdl(), Node_ZHdl());
        return;
    case RTC_STREAM_LOOP:
        if (skipping) break;
        if (sm)
            if (const char* f = FileOf(msg.m_Param)) sm->PlayStreamSound(f, 2, Node_ZHdl(), Node_ZHdl());
        return;
    case RTC_STREAM_STOP:
        if (sm)
            if (const char* f = FileOf(msg.m_Param)) sm->StopStreamSound(f);
        return;
    case MSG_RTC_CAMERA: {
        if (!rtc) return;
        // The camera is found by the record's name. CAMERA_LEFT_ALONE keeps the viewport's current
        // camera.
        const s32 b = rtc->GetCameraByName(msg.m_Name);
        Node_Z* n = BindingNode(b);
        if (!n || (m_Flags & CAMERA_LEFT_ALONE)) return;
        if (Viewport_Z* vp = ViewportOf(m_Viewport)) vp->SetCamera(n->GetHandle());
        return;
    }
    case MSG_RTC_IMAGE: {
        m_Image = Bitmap_ZHdl();
        ClassManager_Z* cm = gData.m_pClassManager;
        // A zero parameter, or a handle that is not a bitmap, leaves the image cleared.
        BaseObject_ZHdl h = (cm && msg.m_Param) ? cm->U32ToHandle(msg.m_Param) : BaseObject_ZHdl();
        if (Bitmap_Z* b = dynamic_cast<Bitmap_Z*>(h.GetPtr())) m_Image = b->GetHandle();
        return;
    }
    case MSG_RTC_IMAGE_OFF:
        m_Image = Bitmap_ZHdl();
        return;
    case MSG_RTC_PAUSE:
        PauseRtc();
        return;
    case MSG_RTC_BARS_IN: {
        Viewport_Z* vp = ViewportOf(m_Viewport);
        long x = 0, y = 0, w = 0, h = 0;
        if (vp) vp->GetPosAndSize(x, y, w, h);
        const u32 p = msg.m_Param;
        // Bits 16-23 give the frame count, and bits 8-15 and 0-7 give the top and bottom bars as
        // percentages of viewport height. For example, 0x0A0C0C on a 480-pixel viewport gives 10
        // frames and 57-pixel bars (12*480/100).
        m_BarFrames = u8(p >> 16);
        m_BarCounter = 0;
        m_TopBar = u32(((p >> 8) & 0xFF) * u32(h) / 100u);
        m_BottomBar = u32((p & 0xFF) * u32(h) / 100u);
        m_Flags |= BARS_SHOWN;
        return;
    }
    case MSG_RTC_BARS_OUT:
        // Bars-out takes its frame count from the parameter's low byte.
        m_BarFrames = u8(msg.m_Param);
        m_BarCounter = 0;
        m_Flags &= u16(~BARS_SHOWN);
        return;
    case MSG_RTC_BARS_COLOR:
        // The colour bytes sit in bits 16-23, 8-15 and 0-7, and each is divided by 255.
        m_BarColor = Vec3f(f32((msg.m_Param >> 16) & 0xFF) / 255.0f, f32((msg.m_Param >> 8) & 0xFF) / 255.0f,
                           f32(msg.m_Param & 0xFF) / 255.0f);
        return;
    default:
        break;
    }
    if (agent) agent->GlobalTrackMessage(msg, skipping);
}

// ---------------------------------------------------------------- ground under characters

void RtcPlayer_Z::GroundProbe(Node_Z* node, Lod_Z* lod, LodData_Z* data, Skel_Z* skel)
{
    World_Z* world = m_World;
    // A line is cast PROBE_LENGTH downward from PROBE_LIFT above the node, and nothing changes
    // without a hit. The hit feeds lighting and fog; a second line from just above the shadow
    // sphere places the shadow.
    if (!world || !node) return;
    ColLineResult_Z hit;
    const Vec3f down(0.0f, -1.0f, 0.0f);
    const Vec3f from = node->GetWorldTranslation() + Vec3f(0.0f, PROBE_LIFT, 0.0f);
    if (!world->GetCollisionLines(Segment_Z(from, down, PROBE_LENGTH), hit, PROBE_INCLUDE, PROBE_EXCLUDE,
                                  NODE_COLLIDABLE, NODE_NOT_DRAWN))
        return;
    Node_Z* last = hit.m_pNode;
    if (data) {
        // Lighting is taken only from a hit node that has a light.
        if (last && last->GetLight().IsValid()) data->SetLightingData(node, last, 0.0f);
        const LodShadowSphere_Z* s = lod->GetShadowSphere();
        Mat4x4* world4 = node->GetWorldMatrix();
        if (s && world4) {
            Sphere_Z moved;
            // A shadow sphere tied to a bone of an animated skeleton uses the LOD's own world
            // placement. Otherwise the sphere goes through the node's world matrix, with its
            // radius scaled by the third row.
            if (skel && s->m_Bone >= 0) {
                lod->GetWorldShadowSphere(node, moved);
            } else {
                const Mat4x4& m = *world4;
                moved = Sphere_Z(m * s->m_Sphere.m_Center,
                                 s->m_Sphere.m_Radius * Vec3f(m.m[2][0], m.m[2][1], m.m[2][2]).GetNorm());
            }
            const Vec3f top = moved.m_Center + Vec3f(0.0f, SHADOW_LIFT, 0.0f);
            ColLineResult_Z shadowHit;
            if (world->GetCollisionLines(Segment_Z(top, down, PROBE_LENGTH), shadowHit, PROBE_INCLUDE, PROBE_EXCLUDE,
                                         NODE_COLLIDABLE, NODE_NOT_DRAWN)) {
                data->SetShadowData(node, top, shadowHit, moved.m_Radius);
                // When the shadow line hits, its node supplies the fog instead of the first hit.
                last = shadowHit.m_pNode;
            }
        }
    }
    if (last) node->SetFog(last->GetFog());
}

// ---------------------------------------------------------------- pause, end, jumps

void RtcPlayer_Z::PauseRtc()
{
    if (!m_Rtc.IsValid()) return;
    // Pause and continue only flip PAUSED and tell the bound agents, and Update does nothing while
    // PAUSED is set.
    m_Flags |= PAUSED;
    SendToBound(0.0f);
}

void RtcPlayer_Z::ContinueRtc()
{
    if (!m_Rtc.IsValid()) return;
    m_Flags &= u16(~PAUSED);
    SendToBound(1.0f);
}

void RtcPlayer_Z::EndPlayRtc()
{
    Rtc_ZHdl keep(m_Rtc);
    Rtc_Z* rtc = m_Rtc;
    if (!rtc) return;
    m_PrevTime = m_Time;
    // Jumps to the end in one span with skipping set, so end state applies without starting
    // sounds. Held agents are then released and the characters hidden.
    m_Time = rtc->GetDuration();
    UpdateRange(1);
    SendToBound(0.0f);
    HoldInPlaceAgents(false);
    HidePersos(true);
}

void RtcPlayer_Z::DeactivateRtc()
{
    // Reset and Stop both finish here, unregistering from the viewport before deactivating.
    if (Viewport_Z* vp = ViewportOf(m_Viewport)) vp->UnregisterManip(ManipulatorDraw_ZHdl(GetHandle()));
    Deactivate();
}

void RtcPlayer_Z::Stop()
{
    EndPlayRtc();
    DeactivateRtc();
}

void RtcPlayer_Z::Reset()
{
    if (!m_Rtc.IsValid()) return;
    // Unlike Stop, Reset applies no remaining span and sends no bound state.
    HoldInPlaceAgents(false);
    Deactivate();
    HidePersos(true);
    DeactivateRtc();
}

bool RtcPlayer_Z::Goto(const Message_Z& target, RegMessage_Z& found)
{
    Rtc_ZHdl keep(m_Rtc);
    Rtc_Z* rtc = m_Rtc;
    if (!rtc) return false;
    const KeyframerMessage_Z& global = rtc->GetGlobalTrack();
    // Global keys are searched in order for the first message, at or before the duration, whose id
    // and name match the target. Without a match, false is returned and nothing changes.
    for (s32 k = 0; k < global.GetNbKeys(); ++k) {
        const KeyMessage_Z& key = global.GetKey(k);
        const f32 t = KeyTimeToSeconds(key.m_Time);
        if (t > rtc->GetDuration()) continue;
        for (const Message_Z& m : key.m_Messages) {
            if (m.m_Id != target.m_Id || m.m_Name != target.m_Name) continue;
            found.m_Id = m.m_Id;
            found.m_Param = m.m_Param;
            found.m_Name = m.m_Name;
            found.m_Time = t;
            m_PrevTime = m_Time;
            m_Time = t;
            // Landing before the end clears ENDED, so Update resumes.
            if (m_Time < rtc->GetDuration()) m_Flags &= u16(~ENDED);
            // Forward: what lies between applies, without sounds; backward: nothing.
            if (m_Time >= m_PrevTime) UpdateRange(1);
            // Any recorded loop start is dropped.
            m_Flags &= u16(~LOOP_START);
            return true;
        }
    }
    return false;
}

void RtcPlayer_Z::ShutRtc()
{
    if (!m_Rtc.IsValid()) return;
    // Waits for the renderer's frame to end before the clones are removed from the world.
    if (Renderer_Z* r = gData.m_pRenderer) r->WaitEndFrame();
    for (RtcNode& copy : m_Bindings)
        if (!copy.m_InPlace)
            if (Node_Z* n = copy.m_Node) n->Remove(1);
    // Emptying the bindings lets the next InitRtc bind afresh.
    m_Bindings.Empty();
    for (PlayAnim_ZHdl& p : m_Players)
        if (PlayAnim_Z* pa = p) pa->SetAnim(Animation_ZHdl(), 0, 1);
    m_Players.Flush();
    m_Animations.Flush();
    if (World_Z* world = m_World) {
        world->GetAllNodes();
        world->ReinitOmnis();
    }
}

// ---------------------------------------------------------------- drawing

void RtcPlayer_Z::Draw(const Viewport_Z* viewport)
{
    Renderer_Z* r = gData.m_pRenderer;
    if (!r || !viewport) return;
    long x = 0, y = 0, w = 0, h = 0;
    viewport->GetPosAndSize(x, y, w, h);
    if (Bitmap_Z* image = m_Image) {
        r->SetActiveMaterial(Material_ZHdl());
        r->SetActiveTexture(image->GetHandle());
        const Vec3f grey(0.5f, 0.5f, 0.5f);
        // The image covers the area from (0,0) to the viewport's size, tinted mid grey.
        r->Draw2DQuad(Vec2f(0.0f, 0.0f), Vec2f(f32(w), f32(h)), Vec2f(0.0f, 0.0f), Vec2f(1.0f, 1.0f), grey, grey, 1.0f);
    }
    s32 top = 0, bottom = 0;
    // During a transition the bars grow with the counter when shown and shrink when hiding. For
    // example, 10 frames and a 57-pixel top bar give 0, 5 and 11 pixels at counts 0, 1 and 2 while
    // showing.
    if (m_BarCounter < m_BarFrames) {
        f32 ratio = f32(m_BarCounter) / f32(m_BarFrames);
        if (!(m_Flags & BARS_SHOWN)) ratio = 1.0f - ratio;
        m_BarAlpha = ratio;
        top = s32(f32(m_TopBar) * ratio);
        bottom = s32(f32(m_BottomBar) * ratio);
        ++m_BarCounter;
    } else {
        // Once the transition is over, hidden bars draw nothing. The counter advances once per
        // Draw call.
        if (!(m_Flags & BARS_SHOWN)) return;
        m_BarAlpha = 1.0f;
        top = s32(m_TopBar);
        bottom = s32(m_BottomBar);
    }
    r->SetActiveTexture(Bitmap_ZHdl());
    Color solid(m_BarColor.x, m_BarColor.y, m_BarColor.z, 1.0f);
    Color fading(m_BarColor.x, m_BarColor.y, m_BarColor.z, m_BarAlpha);
    if (top > 0) {
        Vec2f p0{f32(x), f32(y)}, p1{f32(x + w), f32(y + top)};
        // Each bar is opaque at the screen edge and takes the fade alpha toward the picture.
        r->DrawQuad(p0, p1, solid, fading, 1.0f);
    }
    if (bottom > 0) {
        Vec2f p0{f32(x), f32(y + h - bottom)}, p1{f32(x + w), f32(y + h)};
        r->DrawQuad(p0, p1, fading, solid, 1.0f);
    }
}
