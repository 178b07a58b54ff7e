// The other characters' mover: the passenger states and the detective cap.
#include "Actors/OtherMove_Z.h"
#include "Actors/Other_Z.h"
#include "Agents/Game_Z.h"
#include "Anim/PlayAnim_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/LodData_Z.h"
#include "Geometry/Skel_Z.h"
#include "Render/Node_Z.h"
#include "Render/Object_Z.h"
#include "Shell/LevelAgent_Z.h"
#include "Shell/ScriptManager_Z.h"
#include "Anim_Symbol_Game.h"

namespace {

// The detective cap is drawn only once the profile holds at least this many presents.
constexpr u8 CAP_MIN_PRESENTS = 2;

ScriptManager_Z* GameScripts() { return static_cast<ScriptManager_Z*>(gData.m_pScriptManager); }

Game_Z* MainGame()
{
    ScriptManager_Z* sm = GameScripts();
    return sm ? (Game_Z*)sm->GetMainGame() : nullptr;
}

u8 CurrentPresents()
{
    ScriptManager_Z* sm = GameScripts();
    LevelAgent_Z* level = sm ? (LevelAgent_Z*)sm->GetLevelAgent() : nullptr;
    // Without a script manager or level agent the count is 0, so the cap stays hidden.
    return level ? level->GetCurrentSaveState()->GetCurrentSlot().GetPresents() : 0;
}

} // namespace

OtherMove_Z::OtherMove_Z() = default;

// The bone links are emptied and the cap handle released. Deleting the cap agent itself is done in
// Reset.
OtherMove_Z::~OtherMove_Z()
{
    m_BoneLinks.SetSize(0);
    m_CapAgent = Agent_ZHdl();
}

void OtherMove_Z::Init()
{
    LodMove_Z::Init();
    m_bRtcRunning = 0;
    m_fHoldTime = 0.0f;
    m_fStateTimer = 0.0f;
    m_State = STATE_IDLE;
    m_NextState = STATE_NONE;
    m_bPending = 0;
}

int OtherMove_Z::MarkHandles()
{
    if (!LodMove_Z::MarkHandles()) return 0;
    // The cap agent is marked with the mover so it stays alive as long as its owner's mover.
    if (BaseObject_Z* cap = m_CapAgent) cap->MarkHandles();
    return 1;
}

void OtherMove_Z::Reset()
{
    LodMove_Z::Reset();
    m_bRtcRunning = 0;
    m_fStateTimer = 0.0f;
    m_bPending = 0;
    m_NextState = STATE_NONE;
    // A created cap agent is deleted through the game. HideAttachedObject then makes a new one the
    // next time it runs. m_State itself is not touched.
    if (m_bCap && m_CapAgent.IsValid()) {
        if (Game_Z* g = MainGame()) g->DeleteAgentFromSystemObject(m_CapAgent);
        m_CapAgent = Agent_ZHdl();
    }
}

void OtherMove_Z::RtcIsRunning(char running)
{
    m_bRtcRunning = running ? 1 : 0;
    // The new state is only queued; Update applies it at the start of its next call.
    SetNextState(running ? STATE_RTC_START : STATE_IDLE);
}

f32 OtherMove_Z::GetAnimTime(long anim)
{
    AnimatedAgent_Z* agent = dynamic_cast<AnimatedAgent_Z*>(GetAgentPtr());
    if (!agent) return 0.0f;
    Animation_ZHdl a = agent->GetAnimation(anim);
    const Animation_Z* animation = a;
    if (!animation || animation->GetSpeed() == 0.0f) return 0.0f;
    // Play time in seconds is the duration divided by the speed. For example, a duration of 2 at
    // speed 0.5 lasts 4 s.
    return animation->GetDuration() / animation->GetSpeed();
}

void OtherMove_Z::PlayAnim(long anim)
{
    if (AnimatedAgent_Z* agent = dynamic_cast<AnimatedAgent_Z*>(GetAgentPtr())) agent->SetAnim(anim, 0);
}

void OtherMove_Z::QueueAnim(long anim)
{
    if (AnimatedAgent_Z* agent = dynamic_cast<AnimatedAgent_Z*>(GetAgentPtr())) agent->AddAnim(anim, 0);
}

// For example, asked 7 s, a first animation of 3 s and a loop of 1.5 s: the hold is 3, 4 s are
// left, n = floor(4 / 1.5) = 2, and the hold becomes 3 + 3 = 6.
void OtherMove_Z::SetLongTime(long firstAnim, long loopAnim, f32 wanted)
{
    const f32 asked = wanted;
    m_fHoldTime = 0.0f;
    if (firstAnim != -1) {
        const f32 d1 = GetAnimTime(firstAnim);
        m_fHoldTime = d1;
        wanted -= d1;
        // A long idle longer than the time asked: the next one comes when it ends.
        if (wanted <= 0.0f) wanted = d1;
    }
    const f32 d2 = GetAnimTime(loopAnim);
    if (d2 <= 0.0f) {
        // NOTE: no loop length to round on (no animation, no duration or speed 0): the time
        // asked, kept within 5 to 10 s, is taken as it is.
        m_fHoldTime = Clamp(asked, LONG_TIME_MIN, LONG_TIME_MIN + LONG_TIME_SPREAD);
        return;
    }
    // The truncation rounds down to whole loops. A loop longer than the time left gives n = 0, so
    // only the first animation counts.
    const s32 n = s32(wanted / d2);
    m_fHoldTime += f32(n) * d2;
}

void OtherMove_Z::Update(f32 dt)
{
    m_LastSpeed = Vec3f(0.0f, 0.0f, 0.0f);
    // A queued state takes effect here and its timer restarts, so the `first` test below is true
    // on that state's first frame.
    if (m_bPending) {
        m_State = m_NextState;
        m_bPending = 0;
        m_fStateTimer = 0.0f;
    }
    const bool first = m_fStateTimer == 0.0f;
    switch (m_State) {
    case STATE_IDLE:
        // Once the hold runs out, a random long idle plays with the idle loop queued after it. A
        // new hold is computed from LONG_TIME_MIN plus a random share of LONG_TIME_SPREAD.
        if (m_fStateTimer > m_fHoldTime) {
            const long a = Alea(ANIM_LONG_IDLE_1, ANIM_LONG_IDLE_2);
            PlayAnim(a);
            QueueAnim(ANIM_IDLE);
            m_fStateTimer = 0.0f;
            SetLongTime(a, ANIM_IDLE, LONG_TIME_MIN + LONG_TIME_SPREAD * Random());
        } else if (first) {
            PlayAnim(ANIM_IDLE);
            SetLongTime(-1, ANIM_IDLE, LONG_TIME_MIN + LONG_TIME_SPREAD * Random());
        }
        break;
    // Sitting down runs for a single frame. STATE_SEATED falls to the default case, and the queued
    // seated loop keeps playing.
    case STATE_SIT_DOWN:
        PlayAnim(ANIM_SIT_DOWN);
        QueueAnim(ANIM_SEATED);
        m_State = STATE_SEATED;
        break;
    case STATE_WALK: ObjectThrow_Z::Update(dt); break;
    // Speaking lasts exactly one play of ANIM_SPEAK, then returns to idle in STATE_HOLD.
    case STATE_SPEAK:
        if (m_fStateTimer > m_fHoldTime) {
            PlayAnim(ANIM_IDLE);
            m_fStateTimer = 0.0f;
            m_State = STATE_HOLD;
        } else if (first) {
            PlayAnim(ANIM_SPEAK);
            m_fHoldTime = GetAnimTime(ANIM_SPEAK);
        }
        break;
    case STATE_RTC_START:
        PlayAnim(ANIM_IDLE);
        // STATE_HOLD does nothing each frame and stays until the next SetNextState.
        m_State = STATE_HOLD;
        break;
    default: break;
    }
    // The timer advances after the switch, so each state sees 0 on its first frame.
    m_fStateTimer += dt;
}

void OtherMove_Z::Update(const Vec3f& pos, const Vec3f& newPos, const Vec3f& speed, f32 dt, s32 obj)
{
    // Snapped onto a cut-scene node: its father's move is not the character's own.
    if (m_bRtcRunning)
        if (Node_Z* n = m_Node)
            if (Node_Z* father = n->GetFather()) father->SetFlags(father->GetFlags() & ~u32(NODE_CHANGED));
    LodMove_Z::Update(pos, newPos, speed, dt, obj);
}

void OtherMove_Z::UpdateShadow(World_Z* world, f32 dt, s32 obj)
{
    LodMove_Z::UpdateShadow(world, dt, obj);
    // The cap follows the head every frame, after the mover's shadow update.
    if (m_bCap) UpdateAttachedObject();
}

void OtherMove_Z::SetNodeObject(Node_ZHdl& node)
{
    LodMove_Z::SetNodeObject(node);
    if (Other_Z* owner = dynamic_cast<Other_Z*>(GetAgentPtr())) m_bCap = owner->IsCapAttached();
    if (!m_bCap) return;
    // The bone links are sized once and then reused by later calls.
    if (m_BoneLinks.GetSize() == 0)
        m_BoneLinks.SetSize(NB_BONE_LINKS);
    if (AnimatedAgent_Z* agent = dynamic_cast<AnimatedAgent_Z*>(GetAgentPtr()))
        if (PlayAnim_Z* player = agent->GetPlayAnim())
            if (Skel_Z* skel = player->GetSkel()) {
                BoneLink& head = m_BoneLinks[HEAD_LINK];
                // Only the head link is filled, from the skeleton's "POM_Head" bone with a zero
                // value and an identity rotation.
                head.m_Bone = skel->FindNodeByName(Name_Z("POM_Head"));
                head.m_fValue = 0.0f;
                head.m_Rot = Quat(1.0f, 0.0f, 0.0f, 0.0f);
            }
    // This creates the cap when needed and applies the present rule straight away.
    HideAttachedObject(0);
}

void OtherMove_Z::HideAttachedObject(char hide)
{
    if (!m_bCap) return;
    if (!m_CapAgent.IsValid()) {
        Game_Z* g = MainGame();
        if (!g) return;
        // The new cap node is reset to an identity transform so that only the head matrix written
        // later places it.
        m_CapAgent = g->CreateAgentForSystemObject(Name_Z("DetectiveCap"), Name_Z(), m_Node);
        Agent_Z* cap = m_CapAgent;
        if (!cap) return;
        if (Node_Z* n = cap->GetNode()) {
            n->SetTranslation(Vec3f(0.0f, 0.0f, 0.0f));
            n->SetRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
            n->SetScale(Vec3f(1.0f, 1.0f, 1.0f));
        }
    }
    Agent_Z* cap = m_CapAgent;
    Node_Z* n = cap ? (Node_Z*)cap->GetNode() : nullptr;
    if (!n) return;
    // For example, with 1 present the cap is hidden even when hide is 0. With 3 presents and hide
    // 0 it is drawn.
    const bool hidden = CurrentPresents() < CAP_MIN_PRESENTS || hide;
    n->SetFlags(hidden ? n->GetFlags() | NODE_NOT_DRAWN : n->GetFlags() & ~u32(NODE_NOT_DRAWN));
}

void OtherMove_Z::UpdateAttachedObject()
{
    if (!m_bCap) return;
    Node_Z* moved = m_Node;
    // The cap hides whenever the character itself is not drawn.
    HideAttachedObject(moved && (moved->GetFlags() & NODE_NOT_DRAWN) ? 1 : 0);
    Agent_Z* cap = m_CapAgent;
    Node_Z* capNode = cap ? (Node_Z*)cap->GetNode() : nullptr;
    if (!capNode || !moved) return;
    const BoneLink* head = GetHeadLink();
    Node_Z* bone = head ? (Node_Z*)head->m_Bone : nullptr;
    Mat4x4* boneWorld = bone ? bone->GetWorldMatrix() : nullptr;
    Mat4x4* nodeWorld = moved->GetWorldMatrix();
    Mat4x4* capWorld = capNode->GetWorldMatrix();
    if (!boneWorld || !nodeWorld || !capWorld) {
        // NOTE: without a head bone there is no matrix to read: the cap is not drawn.
        capNode->SetFlags(capNode->GetFlags() | NODE_NOT_DRAWN);
        return;
    }
    // Straight into the cap node's slot of the current matrix buffer.
    ConcatMat4x4(nodeWorld, boneWorld, capWorld);
    capNode->SetFlags(capNode->GetFlags() | NODE_INV_MATRIX_DIRTY);

    Object_Z* capObject = capNode->GetObject();
    LodData_Z* capData = dynamic_cast<LodData_Z*>(capNode->GetObjectDatas().GetPtr());
    // Lighting is copied only for a LOD cap with LOD data. The character's ground node lights it,
    // or the lighting is reset when there is none.
    if (!capObject || capObject->GetGeometryType() != OBJECT_LOD || !capData) return;
    LodData_Z* movedData = dynamic_cast<LodData_Z*>(moved->GetObjectDatas().GetPtr());
    Node_Z* lighting = movedData ? (Node_Z*)movedData->GetGroundNode() : nullptr;
    if (lighting) capData->SetLightingData(capNode, lighting, 1.0f);
    else capData->ResetLightningData(capNode);
}
