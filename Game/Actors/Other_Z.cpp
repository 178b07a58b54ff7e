// The other characters: their mover, their cut-scene hold and snap, their talk and placing.
#include "Actors/Other_Z.h"
#include "Actors/GameMember_Z.h"
#include "Actors/OtherMove_Z.h"
#include "Collision/ColLineResult_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/Primitives_Z.h"
#include "Core/RVLGlobals.h"
#include "Missions/MissionLogicAgent_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include "Render/WorldManager_Z.h"
#include "Shell/BaseLogicAgent_Z.h"
#include "Shell/LevelAgent_Z.h"
#include "Shell/ScriptManager_Z.h"
#include "ABC_Message_Game.h"

namespace {

constexpr f32 GROUND_ABOVE = 1.0f;          // the ground query starts this far above the feet
constexpr f32 GROUND_LENGTH = 5.0f;         // and reaches 4 units below them
// NOTE: the high word 0x1E4 names the kinds asked (meshes and their volumes, surface edges):
// as an exclusion, with no kind included, the query would never find any ground. Ground
// class 2 included, class 8 left out.
constexpr u64 GROUND_INCLUDE = (u64(0x1E4) << 32) | 2;
constexpr u64 GROUND_EXCLUDE = 8;
// Below this horizontal-and-vertical length the two nodes share one point: no direction.
constexpr f32 SAME_POINT2 = 1e-12f;

ScriptManager_Z* GameScripts() { return static_cast<ScriptManager_Z*>(gData.m_pScriptManager); }

Quat Heading(f32 heading)
{
    return Quat(Cos(heading * 0.5f), 0.0f, Sin(heading * 0.5f), 0.0f);
}

} // namespace

Other_Z::Other_Z()
{
    // Init makes the mover itself; sequences mix.
    ClearFlags(AGENT_FLAG_LOD_MOVE);
    SetFlags(AGENT_FLAG_SEQUENCE_MIX);
}

Other_Z::~Other_Z()
{
    m_SnapNode = Node_ZHdl();
    m_PommetNode = Node_ZHdl();
}

void Other_Z::InitClass()
{
    LodAgent_Z::InitClass();
    DeclareClass<Other_Z>({&Other_Z::ParticlesEfx, &Other_Z::OtherRtcStart, &Other_Z::OtherRtcEnd});
}

void Other_Z::ActivateRtcBehaviors()
{
    // Through the virtual slots: a subclass's overrides are the ones woken.
    CallBehavior(&Other_Z::OtherRtcStart, BEHAVIOR_ACTIVATE);
    CallBehavior(&Other_Z::OtherRtcEnd, BEHAVIOR_ACTIVATE);
}

void Other_Z::Init()
{
    LodAgent_Z::Init();
    if (ClassManager_Z* cm = gData.m_pClassManager) SetObjectMove(cm->NewObject(Name_Z("OtherMove")));
    ActivateRtcBehaviors();
}

void Other_Z::Reset()
{
    Throwable_Z::Reset();
    ActivateRtcBehaviors();
}

int Other_Z::MarkHandles()
{
    if (!LodAgent_Z::MarkHandles()) return 0;
    m_Particles.MarkHandles();
    return 1;
}

OtherMove_Z* Other_Z::GetOtherMove() { return dynamic_cast<OtherMove_Z*>(m_ObjectMove.GetPtr()); }

void Other_Z::OnParticlesMsg() { m_Particles.ParticlesMsg(this); }

int Other_Z::ParticlesEfx(behavior_state_type call, ABC_Behavior* b)
{
    return Behave(&Other_Z::ParticlesEfx, call, b, {{CATEGORY_PARTICLES, 1}}, [&](int value) {
        switch (value) {
        case BEHAVIOR_STEP_CONDITION: {
            if (Message(MSG_PARTICLES_START)) {
                // The truncated parameter is the effect's id: 0..511.
                const f32 p = GetLastMessageParam();
                if (p > -1.0f && p < f32(GameMember_Z::NB_PARTICLE_IDS)) return 1;
            }
            return int(Message(MSG_PARTICLES_PAUSE) || Message(MSG_PARTICLES_STOP));
        }
        case BEHAVIOR_STEP_ACTION:
            OnParticlesMsg();
            return 1;
        default: return BEHAVIOR_NO_CODE;
        }
    });
}

void Other_Z::OnRtcStart()
{
    CallBehavior(&Other_Z::OtherRtcStart, BEHAVIOR_DEACTIVATE);
    CallBehavior(&Other_Z::OtherRtcEnd, BEHAVIOR_ACTIVATE);
    if (OtherMove_Z* m = GetOtherMove()) m->RtcIsRunning(1);
    SnapOtherOn();
}

void Other_Z::OnRtcEnd()
{
    CallBehavior(&Other_Z::OtherRtcEnd, BEHAVIOR_DEACTIVATE);
    CallBehavior(&Other_Z::OtherRtcStart, BEHAVIOR_ACTIVATE);
    if (OtherMove_Z* m = GetOtherMove()) m->RtcIsRunning(0);
}

int Other_Z::OtherRtcStart(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&Other_Z::OtherRtcStart, call, b, {}, MSG_RTC_START, &Other_Z::OnRtcStart);
}

int Other_Z::OtherRtcEnd(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&Other_Z::OtherRtcEnd, call, b, {{CATEGORY_RUNNING_RTC, 1}}, MSG_RTC_END,
                           &Other_Z::OnRtcEnd);
}

void Other_Z::PlayRtc(long n, u32 flags)
{
    if (n == -1) return;
    if (LevelAgent_Z* level = GetGameLevelAgent())
        level->LoadAndStartRtc(n, long(flags), m_PommetNode, Name_Z("BasicRtcAgent_Z"));
}

void Other_Z::TalkWithPlayer()
{
    if (!GetHandle().IsValid()) return;
    ScriptManager_Z* sm = GameScripts();
    BaseLogicAgent_Z* logic = sm ? (BaseLogicAgent_Z*)sm->GetLogicAgent() : nullptr;
    if (m_nTalkRtcId == -1) {
        // No talk cut-scene: the logic takes the talk as already ended.
        if (logic) Send(MSG_RTC_END, logic, MSG_NO_PARAM);
        return;
    }
    if (MissionLogicAgent_Z* mission = dynamic_cast<MissionLogicAgent_Z*>(logic))
        mission->SetRtcKind(MissionLogicAgent_Z::RTC_FREE_TALK);
    PlayRtc(m_nTalkRtcId, TALK_RTC_FLAGS);
    if (logic) logic->HideIngameDatas(1);
}

void Other_Z::SnapOtherOn()
{
    Node_Z* snap = m_SnapNode;
    Node_Z* node = m_Node;
    if (!snap || !node) return;
    node->Remove(0);
    snap->AddSon(m_Node, 0);
    node->SetFromWorldScale(1.0f);
    node->SetTranslation(Vec3f(0.0f, 0.0f, 0.0f));
    node->SetRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
    // A hidden character shows during the cut-scene.
    node->SetFlags(node->GetFlags() & ~u32(NODE_NOT_DRAWN));
    node->Changed();
    node->Update();
}

f32 Other_Z::FacePlayer()
{
    Node_Z* target = m_PommetNode;
    Node_Z* node = m_Node;
    if (!target || !node) return 0.0f;
    const Vec3f at = node->GetWorldTranslation();
    const Vec3f d = target->GetWorldTranslation() - at;
    // NOTE: both nodes at one point give no direction: the orientation is kept.
    if (d.x * d.x + d.y * d.y + d.z * d.z <= SAME_POINT2) return 0.0f;
    const f32 heading = Atan2(d.x, d.z);
    node->SetFromWorldTransRot(at, Heading(heading));
    node->Changed();
    node->Update();
    return heading;
}

void Other_Z::SetOrientation(f32 heading)
{
    Node_Z* node = m_Node;
    if (!node) return;
    node->SetFromWorldTransRot(node->GetWorldTranslation(), Heading(heading));
    node->Changed();
    node->Update();
}

void Other_Z::StuckToGround()
{
    Node_Z* node = m_Node;
    WorldManager_Z* wm = gData.m_pWorldManager;
    if (!node || !wm) return;
    // The character's own world: the level's world need not hold slot 0 of the manager.
    const long id = wm->IsWorld(node->GetWorldId()) ? node->GetWorldId() : 0;
    if (!wm->IsWorld(id)) return;
    World_Z* world = wm->GetWorld(id);
    if (!world) return;
    const Vec3f p = node->GetWorldTranslation();
    const Segment_Z seg(p + Vec3f(0.0f, GROUND_ABOVE, 0.0f), Vec3f(0.0f, -1.0f, 0.0f), GROUND_LENGTH);
    ColLineResult_Z hit;
    if (!world->GetCollisionLines(seg, hit, GROUND_INCLUDE, GROUND_EXCLUDE, NODE_COLLIDABLE, NODE_NOT_DRAWN)) return;
    node->SetFromWorldTrans(hit.m_Point);
    node->Changed();
    node->Update();
}
