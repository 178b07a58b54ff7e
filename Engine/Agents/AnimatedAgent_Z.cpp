/*
 * Agent that drives a skinned node's animation. On UseNode it creates a PlayAnim player and, with
 * the sequence flag, a sequence manager that uses that player as its resource manipulator.
 * Animations come from the animation manager by the class id found for the node's object and the
 * current animation set. They go through the sequence manager, or straight to the player when
 * there is none. The player and node are declared to and withdrawn from the game as manipulators,
 * and the player is paused or resumed by Suspend and Restore.
 */
#include "Agents/AnimatedAgent_Z.h"
#include "Agents/Game_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/PlayAnim_Z.h"
#include "Anim/SequenceManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"
#include "Render/Object_Z.h"

namespace {
// The node carries an animated (skeleton-deformed) object. The movers read the same bit as
// NODE_SURFACE_LINK: whatever touches a moving shape follows it. Only the player is made
// here; it finds a skeleton on skinned objects alone (PlayAnim_Z::SetNode).
constexpr u32 NODE_ANIMATED_OBJECT = 0x800;
}

AnimatedAgent_Z::AnimatedAgent_Z()
{
    // By default the agent asks for a player, a sequence manager and a sound class; UseNode here
    // and in Agent_Z reads these flags.
    SetFlags(AGENT_FLAG_PLAY_ANIM | AGENT_FLAG_SEQUENCE | AGENT_FLAG_SOUND_CLASS);
}

AnimatedAgent_Z::~AnimatedAgent_Z()
{
    m_SeqMan = SequenceManager_ZHdl();
    m_PlayAnim = PlayAnim_ZHdl();
}

void AnimatedAgent_Z::InitClass()
{
    AnimatedMsgAgent_Z::InitClass();
    DeclareClass<AnimatedAgent_Z>({});
}

void AnimatedAgent_Z::Init()
{
    AnimatedMsgAgent_Z::Init();
    // Init and Reset both clear the collision message action; Init also selects animation set 1,
    // which GetAnimation maps to keys from 0.
    SetCollisionMessageAction(0);
    m_nAnimSet = 1;
}

int AnimatedAgent_Z::MarkHandles()
{
    if (!AnimatedMsgAgent_Z::MarkHandles()) return 0;
    if (BaseObject_Z* p = m_PlayAnim) p->MarkHandles();
    if (BaseObject_Z* s = m_SeqMan) s->MarkHandles();
    return 1;
}

void AnimatedAgent_Z::Reset()
{
    AnimatedMsgAgent_Z::Reset();
    SetCollisionMessageAction(0);
    // The sequence is reset before SetAnim(0, 0), so animation 0 restarts on a cleared sequence.
    if (SequenceManager_Z* s = m_SeqMan) s->ResetSeqMan(-1, 1);
    SetAnim(0, 0);
}

void AnimatedAgent_Z::UseNode(Node_ZHdl& node)
{
    AnimatedMsgAgent_Z::UseNode(node);
    Node_Z* n = m_Node;
    ClassManager_Z* cm = gData.m_pClassManager;
    // Only an agent with the play-anim flag, on a node flagged NODE_ANIMATED_OBJECT, gets a
    // player; otherwise m_PlayAnim and m_SeqMan are left as they were.
    if (!n || !cm || !HasFlags(AGENT_FLAG_PLAY_ANIM) || !(n->GetFlags() & NODE_ANIMATED_OBJECT)) return;
    m_PlayAnim = cm->NewObject(Name_Z("PlayAnim"));
    if (HasFlags(AGENT_FLAG_SEQUENCE)) {
        // The mix flag picks the mixing sequence class; the new sequence manager feeds the player
        // just made and reports to this agent.
        m_SeqMan = cm->NewObject(Name_Z(HasFlags(AGENT_FLAG_SEQUENCE_MIX) ? "SequenceMixAnim" : "SequenceAnim"));
        if (SequenceManager_Z* s = m_SeqMan) {
            s->SetResourceManipulator(Manipulator_ZHdl(m_PlayAnim));
            s->SetAgent(ABC_AgentHdl(GetHandle()));
        }
    }
    if (AnimationManager_Z* am = gData.m_pAnimationManager) {
        if (Object_Z* o = n->GetObject()) {
            long id = -1;
            // id starts at -1; whatever the manager leaves there becomes m_nAnimClassId, which
            // GetAnimation needs to be 0 or more.
            am->GetClassID(o->GetName(), cm->GetHandleName(n->GetObject()), id, 0);
            m_nAnimClassId = s32(id);
        }
    }
    if (PlayAnim_Z* p = m_PlayAnim) {
        // The player is bound to the node before the first SetAnim, which plays animation 0 on
        // channel 0.
        p->SetNode(m_Node);
        SetAnim(0, 0);
    }
}

Animation_ZHdl AnimatedAgent_Z::GetAnimation(long animation)
{
    AnimationManager_Z* am = gData.m_pAnimationManager;
    // Without a class id of 0 or more, or without the manager, an empty handle comes back and
    // callers do nothing.
    if (m_nAnimClassId < 0 || !am) return Animation_ZHdl();
    // Each set spans 65536 keys from set 1: animation 5 is key 5 in set 1 and key 65541 in set 2.
    const long key = animation + 65536L * (m_nAnimSet - 1);
    BaseObject_ZHdl h = am->GetObjectInClass(m_nAnimClassId, key);
    Animation_Z* a = dynamic_cast<Animation_Z*>((BaseObject_Z*)h);
    if (!a) return Animation_ZHdl();
    const f32 speed = am->GetAnimSpeed(m_nAnimClassId, key);
    // A stored speed of exactly 0 is played at 1.
    a->SetSpeed(speed == 0.0f ? 1.0f : speed);
    return Animation_ZHdl(a->GetHandle());
}

void AnimatedAgent_Z::SetAnim(long animation, long channel)
{
    Animation_ZHdl anim = GetAnimation(animation);
    if (!anim.IsValid()) return;
    // With a sequence manager the animation goes through it with message 0; only without one is it
    // set on the player directly.
    if (SequenceManager_Z* s = m_SeqMan) s->SetResourceAndMessage(anim, 0, channel);
    else if (PlayAnim_Z* p = m_PlayAnim) p->SetAnim(anim, 0, true);
}

// Unlike SetAnim, this needs a sequence manager and does nothing without one.
void AnimatedAgent_Z::SetAnimAndMsg(long animation, int message, long channel)
{
    SequenceManager_Z* s = m_SeqMan;
    if (!s) return;
    Animation_ZHdl anim = GetAnimation(animation);
    if (anim.IsValid()) s->SetResourceAndMessage(anim, message, channel);
}

void AnimatedAgent_Z::AddAnim(long animation, long channel) { AddAnimAndMsg(animation, 0, channel); }

void AnimatedAgent_Z::AddAnimAndMsg(long animation, int message, long channel)
{
    SequenceManager_Z* s = m_SeqMan;
    if (!s) return;
    Animation_ZHdl anim = GetAnimation(animation);
    if (anim.IsValid()) s->AddResourceAndMessage(anim, message, channel);
}

void AnimatedAgent_Z::DoNotSmoothNextAnim()
{
    if (SequenceManager_Z* s = m_SeqMan) s->DoNotSmoothNext();
}

void AnimatedAgent_Z::RegisterWithGame(Game_ZHdl& game)
{
    Game_Z* g = game;
    if (!g) return;
    // The player is declared as a skeleton manipulator only if it was created; the node is
    // declared as a node manipulator whenever the game exists.
    if (m_PlayAnim.IsValid()) g->DeclareSkelManipulator(m_PlayAnim);
    g->DeclareNodeManipulator(m_Node);
}

void AnimatedAgent_Z::UnRegisterFromGame(Game_ZHdl& game)
{
    Game_Z* g = game;
    if (!g) return;
    if (m_PlayAnim.IsValid()) g->UnDeclareSkelManipulator(m_PlayAnim);
    g->UnDeclareNodeManipulator(m_Node);
}

void AnimatedAgent_Z::Suspend()
{
    // An agent flagged to run in pause keeps its player going through Suspend.
    if (HasFlags(AGENT_FLAG_RUN_IN_PAUSE)) return;
    if (PlayAnim_Z* p = m_PlayAnim) p->Deactivate();
}

void AnimatedAgent_Z::Restore()
{
    // A held agent keeps its player stopped through Restore.
    if (HasFlags(AGENT_FLAG_HELD)) return;
    if (PlayAnim_Z* p = m_PlayAnim) p->Activate();
}

bool AnimatedAgent_Z::GetCollisionMessageAction(int& id)
{
    // A zero action counts as none: false comes back and id is left untouched.
    if (!m_nCollisionAction) return false;
    id = m_nCollisionAction;
    return true;
}

void AnimatedAgent_Z::AddSphericForce(const Sphere_Z& sphere, f32 strength, f32 bandFactor)
{
    if (PlayAnim_Z* p = m_PlayAnim) p->AddSphericForce(sphere, strength, bandFactor);
}
