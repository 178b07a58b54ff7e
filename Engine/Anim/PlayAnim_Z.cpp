/*
 * Plays keyframed animations on the skeleton of one node across NB_CHANNELS channels. SetNode
 * finds the skeleton, from a skin or from the first level of a LOD, and SetSkel may create dynamic
 * bones for it. SetAnim finishes a channel's previous animation, may build a smooth transition and
 * sizes its per-track cursors. Each Update advances the channels through UpdateAnim (transition,
 * end, loop and sequence chaining) and UpdateAnimRange (section markers on the tree track), down
 * to the windowed Update that poses bones, materials and meshes and emits messages. Message
 * receivers may start animations or release the player mid-pass, so each pass holds handles and
 * compares channel serials.
 */
#include "Anim/PlayAnim_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/RegMessage_Z.h"
#include "Anim/SequenceManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/CoreHooks_Z.h"
#include "Core/HandleManager_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/LodData_Z.h"
#include "Geometry/Lod_Z.h"
#include "Render/Material_Z.h"
#include <cmath>

namespace {
// Animation messages the player acts on.
enum : u32 {
    MSG_COLLIDABLE_ON = 5, MSG_COLLIDABLE_OFF = 6, MSG_SOUND = 14, MSG_SOUND_ONCE = 16, MSG_SOUND_STOP = 17,
    MSG_SOUND_RANDOM = 18, MSG_SOUND_ONE_OF = 22, MSG_HIDE = 23, MSG_SHOW = 24, MSG_COLOR = 25,
};
// Past this many section turns in one advance, the rest waits for the next frame.
constexpr s32 MAX_SECTION_TURNS = 1 << 17;

// A window that continues the last one leaves out the keys at its start: the last one
// delivered them. (A wrapped window's part from 0 lies below its start and stays.)
s32 LeaveOutStart(RegMessageArray_Z& messages, s32 count, f32 t0)
{
    // Compacts in place, keeping order, and returns the new count; entries past it are left stale.
    // With times {0.5, 0.5, 0.7} and t0 = 0.5, only 0.7 is kept and 1 is returned.
    s32 kept = 0;
    for (s32 k = 0; k < count; ++k) {
        if (messages[k].m_Time == t0) continue;
        if (kept != k) messages[kept] = messages[k];
        ++kept;
    }
    return kept;
}

void MessageSound(MessageSound_Z what, u32 word, const Node_ZHdl& node, Node_Z* bone)
{
    // Nothing happens without an installed hook; a null bone is passed as an empty handle.
    if (CoreHooks_Z::MessageSound) CoreHooks_Z::MessageSound(what, word, node, bone ? bone->GetHandle() : BaseObject_ZHdl());
}
} // namespace

void PlayAnim_Z::MixAnim_Z::ResetCursors()
{
    // Default ids put every track's cursor back at its start, as needed after time moves
    // backwards.
    for (AnimationNodeKeyId_Z& k : m_NodeIds) k = AnimationNodeKeyId_Z();
    for (AnimationMaterialKeyId_Z& k : m_MaterialIds) k = AnimationMaterialKeyId_Z();
    for (AnimationMeshKeyId_Z& k : m_MeshIds) k = AnimationMeshKeyId_Z();
}

PlayAnim_Z::PlayAnim_Z()
{
    // Channel 0 keeps cursor-based lookup; every other channel searches its tracks in full.
    for (s32 c = 1; c < NB_CHANNELS; ++c) m_Channels[c].m_Flags = CHANNEL_FULL_SEARCH;
}

PlayAnim_Z::~PlayAnim_Z()
{
    // Its dynamic bones may outlive it in the activable list: they let go of the skeleton.
    if (DynamicAnim_Z* d = m_DynAnim) {
        // Deactivation comes before the pointers are cleared.
        d->Deactivate();
        d->SetSkel(nullptr);
        d->SetNode(nullptr);
    }
    for (MixAnim_Z& ch : m_Channels) ch.m_Anim = Animation_ZHdl();
    m_Skel = Skel_ZHdl();
    m_Node = Node_ZHdl();
    m_DynAnim = DynamicAnim_ZHdl();
    m_SeqMan = SequenceManager_ZHdl();
}

void PlayAnim_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }

void PlayAnim_Z::Init()
{
    // The sequence manager is dropped before Reset clears the channels.
    Manipulator_Z::Init();
    SetGroup(ACTIVABLE_GROUP_ANIM);
    m_SeqMan = SequenceManager_ZHdl();
    Reset();
}

int PlayAnim_Z::MarkHandles()
{
    if (!Manipulator_Z::MarkHandles()) return 0;
    if (BaseObject_Z* d = m_DynAnim) d->MarkHandles();
    if (BaseObject_Z* s = m_SeqMan) s->MarkHandles();
    if (BaseObject_Z* s = m_Skel) s->MarkHandles();
    if (BaseObject_Z* n = m_Node) n->MarkHandles();
    for (MixAnim_Z& ch : m_Channels)
        if (BaseObject_Z* a = ch.m_Anim) a->MarkHandles();
    return 1;
}

void PlayAnim_Z::ActionOnActivate()
{
    if (DynamicAnim_Z* d = m_DynAnim) d->Activate();
}

void PlayAnim_Z::ActionOnDeactivate()
{
    if (DynamicAnim_Z* d = m_DynAnim) d->Deactivate();
}

void PlayAnim_Z::Reset()
{
    // Each channel is emptied with speed and factor 1. SNAP makes the next SetAnim pose at time 0
    // without a transition. The serial bump makes any pass still running on the channel stop at
    // its next check.
    for (s32 c = 0; c < NB_CHANNELS; ++c) {
        MixAnim_Z& ch = m_Channels[c];
        ch.m_Time = 0.0f;
        ch.m_Anim = Animation_ZHdl();
        ch.m_Speed = 1.0f;
        ch.m_Factor = 1.0f;
        ch.m_Flags = c == 0 ? CHANNEL_SNAP : CHANNEL_SNAP | CHANNEL_FULL_SEARCH;
        ch.m_Continues = false;
        ++ch.m_Serial;
    }
    if (Skel_Z* s = m_Skel) s->Reset();
    if (DynamicAnim_Z* d = m_DynAnim) d->Reset();
}

void PlayAnim_Z::Restart()
{
    // Keeps each channel's animation but rewinds it and clears its section state.
    for (MixAnim_Z& ch : m_Channels) {
        ch.m_Time = 0.0f;
        ch.m_Flags &= ~(CHANNEL_SECTION | CHANNEL_SECTION_COUNT | CHANNEL_NO_MARKERS);
        ch.m_Continues = false;
    }
}

void PlayAnim_Z::SetCurTime(f32 t)
{
    // NO_MARKERS makes the next range skip section markers. Clearing m_Continues lets keys exactly
    // at t be delivered.
    for (MixAnim_Z& ch : m_Channels) {
        ch.m_Time = t;
        ch.m_Flags |= CHANNEL_NO_MARKERS;
        ch.m_Flags &= ~(CHANNEL_SECTION | CHANNEL_SECTION_COUNT);
        ch.m_Continues = false;
    }
}

void PlayAnim_Z::AddConicForce(const Vec3f& origin, const Vec3f& direction, float strength, float innerCos,
                               float outerCos, float nearDistance, float band)
{
    if (DynamicAnim_Z* d = m_DynAnim) d->AddConicForce(origin, direction, strength, innerCos, outerCos, nearDistance, band);
}

void PlayAnim_Z::AddSphericForce(const Sphere_Z& sphere, float strength, float bandFactor)
{
    if (DynamicAnim_Z* d = m_DynAnim) d->AddSphericForce(sphere, strength, bandFactor);
}

// ---------------------------------------------------------------- binding

bool PlayAnim_Z::SetNode(const Node_ZHdl& node)
{
    m_Node = node;
    // On failure the node, skeleton and dynamic-bone bindings are all cleared.
    if (m_Node.IsValid() && ChangeNodeDatas()) return true;
    m_Node = Node_ZHdl();
    m_Skel = Skel_ZHdl();
    // The dynamic bones held the skeleton and node by pointer: they let go with the player.
    if (DynamicAnim_Z* d = m_DynAnim) {
        d->SetSkel(nullptr);
        d->SetNode(nullptr);
    }
    return false;
}

bool PlayAnim_Z::ChangeNodeDatas()
{
    Node_Z* n = m_Node;
    // Only a skin, or a LOD whose level 0 object is a skin, yields a skeleton; anything else
    // fails.
    Object_Z* object = n ? (Object_Z*)n->GetObject() : nullptr;
    if (!object) return false;
    Skel_Z* skel = nullptr;
    if (object->GetGeometryType() == OBJECT_SKIN) {
        skel = dynamic_cast<Skel_Z*>((ObjectDatas_Z*)n->GetObjectDatas());
    } else if (object->GetGeometryType() == OBJECT_LOD) {
        Lod_Z* lod = dynamic_cast<Lod_Z*>(object);
        Object_Z* first = lod ? lod->GetLevelObject(0) : nullptr;
        LodData_Z* data = dynamic_cast<LodData_Z*>((ObjectDatas_Z*)n->GetObjectDatas());
        if (first && first->GetGeometryType() == OBJECT_SKIN && data) skel = dynamic_cast<Skel_Z*>(data->GetLevelData(0));
    }
    if (!skel) return false;
    SetSkel(Skel_ZHdl(skel->GetHandle()));
    return true;
}

void PlayAnim_Z::SetSkel(const Skel_ZHdl& skel)
{
    m_Skel = skel;
    Skel_Z* s = m_Skel;
    // The skeleton is reset on every bind.
    if (s) s->Reset();
    AnimationManager_Z* am = gData.m_pAnimationManager;
    // A dynamic-bone object is created only once per player, and only if the skeleton has at least
    // one of the fixed dynamic bone ids.
    if (!m_DynAnim.IsValid() && s && am && gData.m_pClassManager) {
        for (s32 k = 0; k < DynamicAnim_Z::NB_BONES; ++k) {
            // The first fixed dynamic bone present is enough: one object is created and the search
            // stops.
            if (!GetBone(s, am->GetFixedNodeId(AnimationManager_Z::FIXED_DYN0 + k))) continue;
            m_DynAnim = gData.m_pClassManager->NewObject(Name_Z("DynamicAnim2"), GetName());
            if (DynamicAnim_Z* d = m_DynAnim) {
                // The new object follows the player's current activation.
                if (IsActive()) d->Activate();
            }
            break;
        }
    }
    if (DynamicAnim_Z* d = m_DynAnim) {
        d->SetSkel(s);
        d->SetNode(m_Node);
    }
}

BaseObject_ZHdl PlayAnim_Z::GetAgent() const
{
    Node_Z* n = m_Node;
    return n ? n->GetAgent() : BaseObject_ZHdl();
}

Node_Z* PlayAnim_Z::GetBone(Skel_Z* skel, s32 id) const
{
    // A null skeleton or an id outside [0, node count) gives null, which callers use to skip the
    // track.
    if (!skel || id < 0 || id >= skel->GetNbNodes()) return nullptr;
    return skel->GetNodePtr(id);
}

// ---------------------------------------------------------------- starting

void PlayAnim_Z::SetAnim(const Animation_ZHdl& animation, long channel, bool smooth)
{
    if (channel < 0 || channel >= NB_CHANNELS) {
        ConsoleReport("PlayAnim : channel %ld does not exist", channel);
        return;
    }
    // A copy: the caller's handle may live where the finishing messages' receivers write.
    const Animation_ZHdl anim = animation;
    MixAnim_Z& ch = m_Channels[channel];
    // The previous animation is finished only if the channel has been updated since its last
    // SetAnim (NEW cleared) and KEEP_PREVIOUS is not set.
    const bool finish = !(ch.m_Flags & (CHANNEL_NEW | CHANNEL_KEEP_PREVIOUS));
    // Marked new before finishing: a receiver of the finishing messages that starts another
    // animation here does not finish this one a second time.
    ch.m_Flags &= ~CHANNEL_KEEP_PREVIOUS;
    ch.m_Flags |= CHANNEL_NEW;
    ++ch.m_Serial;
    // EndPlayAnim delivers the previous animation's messages from its current time to its end.
    if (finish) EndPlayAnim(channel);
    if (smooth) ch.m_Flags |= CHANNEL_TRANSITION;
    // Section state is cleared on every channel, not just this one.
    for (MixAnim_Z& other : m_Channels) other.m_Flags &= ~(CHANNEL_SECTION | CHANNEL_SECTION_COUNT | CHANNEL_NO_MARKERS);
    ch.m_Continues = false;

    Animation_Z* a = anim;
    // A null animation leaves the channel empty, still marked NEW.
    if (!a) {
        ch.m_Anim = Animation_ZHdl();
        return;
    }
    Skel_Z* skel = m_Skel;
    if (a->GetFlags() & ANIMFLAG_NO_SMOOTH) ch.m_Flags &= ~CHANNEL_TRANSITION;
    // The first SetAnim after Reset poses the bones at time 0 at once, with no transition.
    if (ch.m_Flags & CHANNEL_SNAP) {
        ch.m_Flags &= ~(CHANNEL_SNAP | CHANNEL_TRANSITION);
        UpdateNodeRange(a, skel, 0.0f, 0.0f, a->GetDuration());
    }
    if (ch.m_Flags & CHANNEL_TRANSITION) {
        // A transition needs a skeleton to start from; without one it is dropped.
        if (skel) BuildSmooth(a, channel);
        else ch.m_Flags &= ~CHANNEL_TRANSITION;
    }
    ch.m_Anim = anim;
    ch.m_Time = 0.0f;
    ch.m_Speed = a->GetSpeed();
    ch.m_Factor = 1.0f;
    // A zero-length animation leaves the channel empty, even if a transition was built.
    if (a->GetDuration() == 0.0f) {
        ch.m_Anim = Animation_ZHdl();
        return;
    }
    // One cursor per node, material and mesh track, all reset to the track starts.
    ch.m_NodeIds.SetSize(a->GetNodeTracks().GetSize(), 1);
    ch.m_MaterialIds.SetSize(a->GetMaterialTracks().GetSize(), 1);
    ch.m_MeshIds.SetSize(a->GetMeshTracks().GetSize(), 1);
    ch.ResetCursors();
}

void PlayAnim_Z::BuildSmooth(Animation_Z* anim, s32 c)
{
    MixAnim_Z& ch = m_Channels[c];
    Skel_Z* skel = m_Skel;
    DynArray_Z<AnimationNode_Z, 8>& target = anim->GetNodeTracks();
    // The transition array only grows. Entries past the target's size go stale, and UpdateAnim
    // limits itself to the smaller size.
    if (ch.m_Transition.GetSize() < target.GetSize()) ch.m_Transition.SetSize(target.GetSize(), 1);
    for (s32 i = 0; i < target.GetSize(); ++i) {
        AnimationNode_Z& t = ch.m_Transition[i];
        t.m_Id = target[i].m_Id;
        // Each entry blends from the bone's current pose to the target track over TRANSITION_TIME;
        // ids with no bone keep their old data.
        if (Node_Z* bone = GetBone(skel, t.m_Id)) t.BuildSmooth(bone, target[i], TRANSITION_TIME);
    }
    ch.m_TransitionDuration = TRANSITION_TIME;
}

// ---------------------------------------------------------------- advancing

void PlayAnim_Z::Update(f32 dt)
{
    // A receiver of this update's messages may let go of the player.
    const BaseObject_ZHdl self = GetHandle();
    bool any = false;
    for (s32 c = 0; c < NB_CHANNELS; ++c) {
        if (!m_Channels[c].m_Anim.IsValid()) continue;
        any = true;
        UpdateAnim(dt, c);
    }
    if (!any) return;
    // While active with dynamic bones, the skeleton tree update is left to them.
    if (IsActive() && m_DynAnim.IsValid()) return;   // the dynamic bones update the tree later
    if (Skel_Z* s = m_Skel) s->UpdateTree();
    if (Node_Z* n = m_Node) n->Changed(16);
}

void PlayAnim_Z::UpdateAnim(f32 dt, s32 c)
{
    MixAnim_Z& ch = m_Channels[c];
    // Kept through the messages' receivers, which may start other animations or skeletons here.
    const Animation_ZHdl keepAnim = ch.m_Anim;
    const Skel_ZHdl keepSkel = m_Skel;
    Animation_Z* anim = keepAnim;
    Skel_Z* skel = keepSkel;
    // NOTE: a channel playing without a skeleton is not evaluated (nothing to pose).
    if (!anim || !skel) return;
    // The serial is compared after each message delivery to see whether a receiver replaced the
    // animation.
    const u32 serial = ch.m_Serial;
    f32 prev = ch.m_Time;
    // With speed 1, factor 0.5 and dt 0.02, time advances by 0.01.
    ch.m_Time += ch.m_Speed * (dt * ch.m_Factor);
    // Cleared so the next SetAnim finishes this animation.
    ch.m_Flags &= ~CHANNEL_NEW;
    const f32 duration = anim->GetDuration();

    if (ch.m_Flags & CHANNEL_TRANSITION) {
        f32 t = ch.m_Time;
        // Once time passes TRANSITION_TIME, the transition is evaluated at exactly its end and
        // then dropped. The overshoot carries into the animation: TRANSITION_TIME + 0.05 starts it
        // at 0.05 with prev 0.
        const bool ended = ch.m_Time > TRANSITION_TIME;
        if (ended) {
            ch.m_Flags &= ~CHANNEL_TRANSITION;
            t = TRANSITION_TIME;
        }
        const s32 n = Min(ch.m_Transition.GetSize(), anim->GetNodeTracks().GetSize());
        for (s32 i = 0; i < n; ++i) {
            AnimationNode_Z& track = ch.m_Transition[i];
            s32 none = 0;
            m_Discard.Empty();
            if (Node_Z* bone = GetBone(skel, track.m_Id)) track.UpdateFrame(prev, t, TRANSITION_TIME, bone, m_Discard, none);
        }
        m_Discard.Empty();
        if (ended) {
            ch.m_Time -= TRANSITION_TIME;
            prev = 0.0f;
            ch.m_Continues = false;
        }
    }
    // While the transition runs, the animation itself is not evaluated.
    if ((ch.m_Flags & CHANNEL_TRANSITION) || duration == 0.0f) return;

    if (ch.m_Time > duration && !(ch.m_Flags & CHANNEL_SECTION)) {
        // A non-looping animation clamps to its end and plays its last window. The sequence
        // manager may then chain the next animation; if not, the channel is emptied.
        if (!(anim->GetFlags() & ANIMFLAG_LOOP)) {
            ch.m_Time = duration;
            UpdateAnimRange(c, skel, prev, duration);
            if (ch.m_Serial != serial) return;      // a receiver started another animation here
            SequenceManager_ZHdl seq = m_SeqMan;    // kept alive through the calls
            if (SequenceManager_Z* s = seq) {
                s->WarnNext(c);
                if (s->Next(c)) return;
            }
            SetAnim(Animation_ZHdl(), c, false);
            return;
        }
        // WRAPPED survives until the window below has run, so the sequence manager can be warned.
        ch.m_Flags |= CHANNEL_WRAPPED;
        // fmod bounds the subtraction loop for very large times. With duration 2, a time of 5.3
        // becomes 1.3.
        if (ch.m_Time > duration * 1024.0f) ch.m_Time = std::fmod(ch.m_Time, duration);
        while (ch.m_Time > duration) ch.m_Time -= duration;
        // Time went backwards, so cursors restart from their track starts.
        ch.ResetCursors();
    }
    // The window runs from prev to the new time. A wrap, such as 1.9 to 0.1 with duration 2, is
    // passed as a single window.
    UpdateAnimRange(c, skel, prev, duration);
    if (ch.m_Serial != serial) return;
    if (ch.m_Flags & CHANNEL_WRAPPED) {
        SequenceManager_ZHdl seq = m_SeqMan;
        if (SequenceManager_Z* s = seq) {
            s->WarnNext(c);
            // Cursors are reset again after WarnNext.
            ch.ResetCursors();
        }
    }
    ch.m_Flags &= ~CHANNEL_WRAPPED;
}

void PlayAnim_Z::UpdateAnimRange(s32 c, Skel_Z* skel, f32 t0, f32 duration)
{
    MixAnim_Z& ch = m_Channels[c];
    Animation_Z* anim = ch.m_Anim;
    if (!anim) return;
    // After SetCurTime, markers are skipped and the window is played directly.
    if (ch.m_Flags & CHANNEL_NO_MARKERS) {
        Update(c, skel, t0, ch.m_Time, duration);
        return;
    }
    const u32 serial = ch.m_Serial;
    AnimationManager_Z* am = gData.m_pAnimationManager;
    const s32 tree = am ? am->GetFixedNodeId(AnimationManager_Z::FIXED_TREE) : -1;
    struct Marker { u32 m_Id, m_Param; f32 m_Time; } markers[NB_LOCAL_MESSAGES];
    RegMessageArray_Z found;
    // Each turn reads the tree track's messages in the current window and acts on its section
    // markers. It stops when a window has none left or acts on none.
    for (s32 turn = 0; turn < MAX_SECTION_TURNS; ++turn) {
        // Time is clamped to the duration before each search.
        if (ch.m_Time > duration) ch.m_Time = duration;
        s32 count = 0;
        found.Empty();
        anim->GetMessageFromNode(tree, t0, ch.m_Time, duration, found, count);
        if (ch.m_Continues) count = LeaveOutStart(found, count, t0);
        if (count == 0) break;
        // NOTE: the marker list holds 64 records; the rest of a crowded window is dropped.
        if (count > NB_LOCAL_MESSAGES) {
            ConsoleReport("PlayAnim : %d messages on the TREE track in one window, only %d read", (int)count,
                          (int)NB_LOCAL_MESSAGES);
            count = NB_LOCAL_MESSAGES;
        }
        for (s32 k = 0; k < count; ++k) markers[k] = {found[k].m_Id, found[k].m_Param, found[k].m_Time};
        bool handled = false;
        for (s32 k = 0; k < count; ++k) {
            const Marker& m = markers[k];
            // A section start records the loop point. If the window began past it, which means it
            // wrapped, the window restarts from 0.
            if (m.m_Id == MSG_SECTION_START && !(ch.m_Flags & CHANNEL_SECTION)) {
                ch.m_LoopStart = m.m_Time;
                ch.m_Flags |= CHANNEL_SECTION;
                if (t0 > ch.m_LoopStart) {
                    t0 = 0.0f;
                    ch.m_Continues = false;
                }
                handled = true;
            } else if (m.m_Id == MSG_SECTION_END && (ch.m_Flags & CHANNEL_SECTION)) {
                handled = true;
                if (ch.m_Flags & CHANNEL_SECTION_COUNT) {
                    // The first section end sets the count from its parameter and jumps back. Each
                    // later end decrements it, and the end that brings it to 0 lets play go on. A
                    // parameter of 3 therefore plays the section 4 times.
                    const u16 before = ch.m_LoopCount--;
                    if (before != 0 && ch.m_LoopCount == 0) {
                        ch.m_Flags &= ~(CHANNEL_SECTION | CHANNEL_SECTION_COUNT);
                        Update(c, skel, t0, m.m_Time, duration);
                        if (ch.m_Serial != serial) return;
                        t0 = m.m_Time;
                    }
                } else if ((m.m_Param & 0xFFFF) == 0) {
                    // NOTE: a count of 0 used to wrap to 65,535 turns; it plays the section
                    // once and goes on.
                    ch.m_Flags &= ~(CHANNEL_SECTION | CHANNEL_SECTION_COUNT);
                    Update(c, skel, t0, m.m_Time, duration);
                    if (ch.m_Serial != serial) return;
                    t0 = m.m_Time;
                } else {
                    ch.m_LoopCount = u16(m.m_Param & 0xFFFF);
                    ch.m_Flags |= CHANNEL_SECTION_COUNT;
                }
                if (ch.m_Flags & CHANNEL_SECTION_COUNT) {
                    // d is the overshoot past the end marker, or duration minus the marker when
                    // time has wrapped below it. With the marker at 1.5 and time 1.6, time becomes
                    // loop start + 0.1.
                    const f32 d = ch.m_Time >= m.m_Time ? ch.m_Time - m.m_Time : duration - m.m_Time;
                    ch.m_Time = m.m_Time;
                    // The window up to the marker is played before jumping back.
                    Update(c, skel, t0, m.m_Time, duration);
                    if (ch.m_Serial != serial) return;
                    t0 = ch.m_LoopStart;
                    ch.m_Continues = false;     // the section plays its start again
                    ch.m_Time = ch.m_LoopStart + d;
                    ch.ResetCursors();
                }
            }
        }
        if (!handled) break;
    }
    // The remaining window, or the whole window when no marker applied.
    Update(c, skel, t0, ch.m_Time, duration);
}

// ---------------------------------------------------------------- windows and messages

void PlayAnim_Z::Update(long channel, Skel_Z* skel, f32 t0, f32 t1, f32 duration)
{
    if (channel < 0 || channel >= NB_CHANNELS) return;
    MixAnim_Z& ch = m_Channels[channel];
    // Held through the pass: a receiver may start another animation on this channel, take
    // the skeleton away or let go of the player.
    const BaseObject_ZHdl self = GetHandle();
    const Animation_ZHdl keepAnim = ch.m_Anim;
    Animation_Z* anim = keepAnim;
    if (!anim || !skel) return;
    const Skel_ZHdl keepSkel(skel->GetHandle());
    const u32 serial = ch.m_Serial;
    const bool continues = ch.m_Continues;
    // Set before delivery, so the next window leaves out keys at its start that this one delivers
    // at its end.
    ch.m_Continues = true;
    DynArray_Z<AnimationNode_Z, 8>& tracks = anim->GetNodeTracks();
    if (ch.m_NodeIds.GetSize() < tracks.GetSize()) ch.m_NodeIds.SetSize(tracks.GetSize(), 1);
    // The window's messages, in a list of this pass: the receivers cannot touch it.
    RegMessageArray_Z messages;
    DynArray_Z<u32, 4, 1, 0> sounds22;
    for (s32 i = 0; i < tracks.GetSize(); ++i) {
        const AnimationNode_Z& track = tracks[i];
        Node_Z* bone = GetBone(skel, track.m_Id);
        if (!bone) continue;
        s32 count = 0;
        messages.Empty();
        // Once the serial changes, the rest of the tracks only give up their messages, and
        // materials and meshes are skipped below.
        if (ch.m_Serial != serial) {
            // Another animation has the bones now: this one's window only delivers its messages.
            if (track.m_Messages.GetNbKeys()) track.m_Messages.GetValue(t0, t1, duration, messages, count, 0);
        } else if (ch.m_Flags & CHANNEL_FULL_SEARCH) {
            track.UpdateFrame(t0, t1, duration, bone, messages, count);
        } else {
            track.UpdateFrame(t0, t1, duration, ch.m_NodeIds[i], bone, messages, count);
        }
        if (continues) count = LeaveOutStart(messages, count, t0);
        sounds22.Empty();
        for (s32 k = 0; k < count; ++k) EmitMessage(messages[k], bone, false, sounds22);
        // The one-of sounds in a track's window are collected, and one of them is played at random
        // per bone track.
        if (sounds22.GetSize()) PlayMessageSound(sounds22[Alea(0, sounds22.GetSize() - 1)], bone, false);
    }
    if (ch.m_Serial != serial) return;
    DynArray_Z<AnimationMaterial_Z, 4>& materials = anim->GetMaterialTracks();
    if (ch.m_MaterialIds.GetSize() < materials.GetSize()) ch.m_MaterialIds.SetSize(materials.GetSize(), 1);
    for (s32 i = 0; i < materials.GetSize(); ++i) {
        const AnimationMaterial_Z& track = materials[i];
        // Tracks whose id falls outside the skeleton's materials are skipped.
        if (track.m_Id < 0 || track.m_Id >= skel->GetNbMaterials()) continue;
        Material_Z* m = skel->GetMaterial(track.m_Id);
        if (!m) continue;
        // The current values are passed in, and all six are written back after the track is
        // evaluated at t1.
        AnimMaterialValues_Z v;
        v.m_Offset = m->GetUVTranslation();
        v.m_Scale = m->GetUVScale();
        v.m_Rotation = m->GetUVRotation();
        v.m_Color = m->GetMaterialColor();
        v.m_Color2 = m->GetTevColor();
        v.m_Opacity = m->GetOpacity();
        track.UpdateFrame(t1, ch.m_MaterialIds[i], v);
        m->SetUVTranslation(v.m_Offset);
        m->SetUVScale(v.m_Scale);
        m->SetUVRotation(v.m_Rotation);
        m->SetMaterialColor(v.m_Color);
        m->SetTevColor(v.m_Color2);
        m->SetOpacity(v.m_Opacity);
        m->UpdateTMatrix();
    }
    DynArray_Z<AnimationMesh_Z, 4>& meshes = anim->GetMeshTracks();
    if (ch.m_MeshIds.GetSize() < meshes.GetSize()) ch.m_MeshIds.SetSize(meshes.GetSize(), 1);
    // Mesh tracks are evaluated at t1 only.
    for (s32 i = 0; i < meshes.GetSize(); ++i) meshes[i].UpdateFrame(t1, ch.m_MeshIds[i], skel);
}

void PlayAnim_Z::EndPlayAnim(long channel)
{
    if (channel < 0 || channel >= NB_CHANNELS) return;
    MixAnim_Z& ch = m_Channels[channel];
    // Held through the delivery, as in a window.
    const BaseObject_ZHdl self = GetHandle();
    const Animation_ZHdl keepAnim = ch.m_Anim;
    const Skel_ZHdl keepSkel = m_Skel;
    Animation_Z* anim = keepAnim;
    Skel_Z* skel = keepSkel;
    // Finishing needs both the animation and a skeleton.
    if (!anim || !skel) return;
    const f32 end = anim->GetDuration();
    const f32 from = ch.m_Time;
    // Nothing is delivered at or past the end, so a channel clamped to its end finishes silently.
    if (!(from < end)) return;
    const bool continues = ch.m_Continues;
    RegMessageArray_Z messages;
    DynArray_Z<u32, 4, 1, 0> none;
    for (AnimationNode_Z& track : anim->GetNodeTracks()) {
        Node_Z* bone = GetBone(skel, track.m_Id);
        if (!bone || !track.m_Messages.GetNbKeys()) continue;
        s32 count = 0;
        messages.Empty();
        // Only messages are read; the bones are not posed.
        track.m_Messages.GetValue(from, end, end, messages, count, 0);
        if (continues) count = LeaveOutStart(messages, count, from);
        for (s32 k = 0; k < count; ++k) EmitMessage(messages[k], bone, true, none);
    }
    // Each mesh track is given the end time.
    for (AnimationMesh_Z& mesh : anim->GetMeshTracks()) mesh.EndAnim(end, skel);
}

void PlayAnim_Z::UpdateNodeRange(Animation_Z* anim, Skel_Z* skel, f32 t0, f32 t1, f32 duration)
{
    if (!anim || !skel) return;
    for (AnimationNode_Z& track : anim->GetNodeTracks()) {
        Node_Z* bone = GetBone(skel, track.m_Id);
        if (!bone) continue;
        s32 count = 0;
        m_Discard.Empty();
        // Poses the bones over the window; its messages go to m_Discard and are never emitted.
        track.UpdateFrame(t0, t1, duration, bone, m_Discard, count);
    }
    m_Discard.Empty();
}

void PlayAnim_Z::PlayMessageSound(u32 word, Node_Z* bone, bool forceMode15)
{
    // forceMode15 chooses the default play mode over the normal one.
    MessageSound(forceMode15 ? MESSAGE_SOUND_PLAY_DEFAULT : MESSAGE_SOUND_PLAY, word, m_Node, bone);
}

void PlayAnim_Z::EmitMessage(const RegMessage_Z& msg, Node_Z* bone, bool finishing, DynArray_Z<u32, 4, 1, 0>& sounds22)
{
    static const Name_Z vroot("Vroot");
    AnimationManager_Z* am = gData.m_pAnimationManager;
    Node_Z* node = m_Node;
    bool deliver = true;

    // The pool's record with its sources.
    s32 handle = -1;
    // A pool record holds the message with its sources. The handle stays -1 when the pool gives no
    // record.
    if (RegMessage_Z* r = am ? am->NewRegMessage(handle) : nullptr) {
        r->m_Id = msg.m_Id;
        r->m_Param = msg.m_Param;
        r->m_Name = msg.m_Name;
        r->m_Time = msg.m_Time;
        for (s32 k = 0; k < NB_CHANNELS; ++k) r->m_Anims[k] = m_Channels[k].m_Anim;
        r->m_Skel = m_Skel;
        r->m_Bone = Node_ZHdl(bone->GetHandle());
        r->m_Node = m_Node;
    }

    switch (msg.m_Id) {
    case MSG_COLLIDABLE_ON:
        bone->EnableFlag(NODE_COLLIDABLE, 0);
        // Besides the bone, the node follows when the bone is named Vroot, except while finishing.
        if (!finishing && node && bone->GetName() == vroot) node->EnableFlag(NODE_COLLIDABLE, 0);
        break;
    case MSG_COLLIDABLE_OFF:
        bone->DisableFlag(NODE_COLLIDABLE, 0);
        if (!finishing && node && bone->GetName() == vroot) node->DisableFlag(NODE_COLLIDABLE, 0);
        break;
    case MSG_SOUND:
        if (finishing) break;
        // A sound with parameter 0 is neither played nor delivered.
        if (!msg.m_Param) deliver = false;
        else PlayMessageSound(msg.m_Param, bone, false);
        break;
    case MSG_SOUND_ONCE:
        if (finishing) break;
        if (!msg.m_Param) {
            deliver = false;
        } else {
            MessageSound(MESSAGE_SOUND_ONCE, msg.m_Param, m_Node, bone);
        }
        break;
    case MSG_SOUND_STOP:
        MessageSound(finishing ? MESSAGE_SOUND_STOP_FINISHING : MESSAGE_SOUND_STOP, msg.m_Param, m_Node, bone);
        break;
    case MSG_SOUND_RANDOM:
        // Plays in the default mode, about half the time.
        if (!finishing && Random() < 0.5f) PlayMessageSound(msg.m_Param, bone, true);
        break;
    case MSG_SOUND_ONE_OF:
        // Collected for the caller to pick from, only outside finishing.
        if (!finishing) sounds22.Add(msg.m_Param);
        break;
    case MSG_HIDE: bone->DisableFlag(NODE_DYNAMIC_BONE, 1); break;
    case MSG_SHOW: bone->EnableFlag(NODE_DYNAMIC_BONE, 1); break;
    case MSG_COLOR:
        if (Skel_Z* skel = m_Skel) {
            for (s32 i = 0; i < skel->GetNbMaterials(); ++i) {
                Material_Z* m = skel->GetMaterial(i);
                if (!m || m->GetName() != msg.m_Name) continue;
                const u32 p = msg.m_Param;
                // The parameter is read as 8-bit red, green and blue fields: 0xFF8000 gives (1,
                // 128/255, 0). Only the first material with the message's name changes.
                m->SetMaterialColor(Vec3f(f32((p >> 16) & 0xFF) / 255.0f, f32((p >> 8) & 0xFF) / 255.0f,
                                          f32(p & 0xFF) / 255.0f));
                break;
            }
        }
        break;
    default: break;
    }

    // NOTE: a record the full pool could not take is acted on but not delivered.
    // The agent is looked up after the action: a sound call may have changed the node's agent.
    if (!deliver || handle < 0) return;
    // The pool handle is sent as a float, to the agent found after the action.
    SendTo(int(msg.m_Id), GetAgent(), f32(handle));
}
