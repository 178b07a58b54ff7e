// PlayerMove_Z: the pointer pick, the action button and the click effect.
#include "Actors/PlayerMove_Z.h"
#include "Actors/FxBank_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Agents/LodAgent_Z.h"
#include "Anim/Animation_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Primitives_Z.h"
#include "Core/RVLGlobals.h"
#include "Missions/MissionLogicAgent_Z.h"
#include "Render/Node_Z.h"
#include "Render/Renderer_Z.h"
#include "Render/Viewport_Z.h"
#include "Render/World_Z.h"
#include "Render/WorldManager_Z.h"
#include "Services/InputPlatForm_Z.h"
#include "Shell/ScriptManager_Z.h"
#include <cstring>

namespace {

constexpr f32 PICK_RAY_LENGTH = 100.0f;
// Any of these collision-flag bits marks the hit as not walkable.
constexpr u64 UNWALKABLE_HIT = (u64(0x4) << 32) | 0x1000;
constexpr f32 CLICK_SPACING = 0.05f;
constexpr long ANIM_CLICK_SELF = 264;
constexpr long ANIM_WAIT = 1;
constexpr int MSG_CLICK_END = 209;

} // namespace

// Approximates 1/sqrt(x) from a bit-level first guess refined by two Newton steps; memcpy keeps
// the reinterpretation defined. For x=4 the result is about 0.5.
f32 PlayerMove_Z::FastInvSqrt(f32 x)
{
    u32 i;
    std::memcpy(&i, &x, sizeof(i));
    i = 0x5f3759df - (i >> 1);
    f32 y;
    std::memcpy(&y, &i, sizeof(y));
    const f32 h = 0.5f * x;
    y = y * (1.5f - h * y * y);
    y = y * (1.5f - h * y * y);
    return y;
}

// The angle is about the vertical axis, 0 along +z and pi/2 along +x.
f32 PlayerMove_Z::YawOf(const Vec3f& v) { return std::atan2(v.x, v.z); }

// Null when there is no script manager or its logic agent is not a MissionLogicAgent_Z. Every Ask
// call then answers -1 or null.
MissionLogicAgent_Z* PlayerMove_Z::CurrentLogicAgent()
{
    ScriptManager_Z* sm = dynamic_cast<ScriptManager_Z*>(gData.m_pScriptManager);
    return sm ? dynamic_cast<MissionLogicAgent_Z*>(sm->GetLogicAgent().GetPtr()) : nullptr;
}

// A level that runs no mission logic agent is asked nothing and answers nothing.
void PlayerMove_Z::TellPickedAgent(const BaseObject_ZHdl& picked, char canWalk)
{
    if (MissionLogicAgent_Z* logic = CurrentLogicAgent()) logic->SetPickedAgent(Agent_ZHdl(picked), canWalk);
}

void PlayerMove_Z::AskSelectAgent()
{
    if (MissionLogicAgent_Z* logic = CurrentLogicAgent()) logic->SetSelectedAgent();
}

s32 PlayerMove_Z::AskSelectedTargetType()
{
    MissionLogicAgent_Z* logic = CurrentLogicAgent();
    return logic ? s32(logic->GetSelectedTargetType()) : -1;
}

BaseObject_Z* PlayerMove_Z::AskSelectedTarget()
{
    MissionLogicAgent_Z* logic = CurrentLogicAgent();
    return logic ? logic->GetSelectedTarget().GetPtr() : nullptr;
}

BaseObject_Z* PlayerMove_Z::AskLastPickedAgent()
{
    MissionLogicAgent_Z* logic = CurrentLogicAgent();
    return logic ? logic->GetLastPickedAgent().GetPtr() : nullptr;
}

FxBank_Z* PlayerMove_Z::AskFxBank()
{
    MissionLogicAgent_Z* logic = CurrentLogicAgent();
    return logic ? dynamic_cast<FxBank_Z*>(logic->GetFxBank().GetPtr()) : nullptr;
}

void PlayerMove_Z::GetInput(f32) { UpdatePickInfo(WALK_PICK_MASK); }

void PlayerMove_Z::UpdatePickInfo(u64 includeMask)
{
    // Cleared first, so every early return leaves the spot unwalkable.
    m_bCanWalk = 0;
    LodAgent_Z* owner = dynamic_cast<LodAgent_Z*>(GetAgent().GetPtr());
    const s32 inputId = owner ? owner->GetInputId() : -1;
    if (inputId == -1) return;
    InputDevice* device = gData.m_pInput ? gData.m_pInput->GetDevice(inputId) : nullptr;
    Renderer_Z* renderer = gData.m_pRenderer;
    if (!device || !renderer) return;
    const long x = device->m_nPointerX, y = device->m_nPointerY;
    const long vp = renderer->GetViewportIndex(x, y);
    if (vp == -1) return;
    Node_Z* self = m_Node;
    WorldManager_Z* wm = gData.m_pWorldManager;
    const s32 worldId = self ? self->GetWorldId() : -1;
    World_Z* world = (worldId >= 0 && wm && wm->IsWorld(worldId)) ? (World_Z*)wm->GetWorld(worldId) : nullptr;
    Viewport_Z* viewport = renderer->GetViewport(vp);
    Node_Z* camera = viewport ? (Node_Z*)viewport->GetCamera() : nullptr;
    if (!world || !camera) return;

    Vec3f p(0.0f, 0.0f, 0.0f);
    // Casts a ray from the camera through the pointer's world point, normalised and 100 units
    // long. The collision test fills m_PickResult.
    renderer->VpToWorldCoord(vp, x, y, p);
    Vec3f d = p - camera->GetTranslation();
    const f32 len2 = d.x * d.x + d.y * d.y + d.z * d.z;
    if (len2 <= 0.0f) return;   // the pointer's point is the camera itself: no ray
    d = d * FastInvSqrt(len2);

    BaseObject_ZHdl picked;
    if (world->GetCollisionLines(Segment_Z(p, d, PICK_RAY_LENGTH), m_PickResult, includeMask, 0, NODE_COLLIDABLE,
                                 0x10000)) {
        m_bCanWalk = (m_PickResult.m_CollisionFlag & UNWALKABLE_HIT) ? 0 : 1;
        if (m_PickResult.m_pNode) picked = m_PickResult.m_pNode->GetAgent();
        ClassManager_Z* cm = gData.m_pClassManager;
        const bool known = picked.IsValid() && cm;
        const Name_Z interactive("InteractiveObjectAgent");
        // Interactive means the class is InteractiveObjectAgent or inherits from it.
        m_bPickedInteractive =
            known && (cm->GetClassName(picked) == interactive || cm->IsObjectInherit(cm->GetClassName(picked), interactive));
        m_bPickedPlayer = known && cm->GetClassName(picked) == Name_Z("Player_Z");
    }
    // Reported on every completed pick, with an empty handle when nothing was hit.
    TellPickedAgent(picked, char(m_bCanWalk));
}

void PlayerMove_Z::PlayerAction()
{
    // Selection comes first so UpdateDestination reads the fresh target type. A zero click timer
    // makes DisplayClick show the effect at once.
    AskSelectAgent();
    m_fClickTimer = 0.0f;
    m_bPathReady = 0;
    m_bButtonHeld = 1;
    UpdateDestination();
    // Only a type-1 destination reached while idle plays the click-on-self animation, then queues
    // the wait animation. The timed message fires after duration divided by speed: 2 and 0.5 give
    // 4.
    if (m_nDestinationType != 1 || m_nPlayerState != 0) return;
    m_nNextPlayerState = 0;
    m_nPlayerState = 9;
    AnimatedAgent_Z* owner = dynamic_cast<AnimatedAgent_Z*>(GetAgent().GetPtr());
    if (!owner) return;
    owner->SetAnim(ANIM_CLICK_SELF, 0);
    owner->AddAnim(ANIM_WAIT, 0);
    Animation_ZHdl anim = owner->GetAnimation(ANIM_CLICK_SELF);
    Animation_Z* a = anim;
    if (a && gData.m_pScriptManager) {
        const f32 delay = a->GetSpeed() != 0.0f ? a->GetDuration() / a->GetSpeed() : a->GetDuration();
        gData.m_pScriptManager->SendTimed(MSG_CLICK_END, owner, delay, ObjectMove_Z::NO_PARAM);
    }
}

void PlayerMove_Z::UpdateDestination()
{
    const s32 type = AskSelectedTargetType();
    // Without logic the old destination type stays. Type 1 and unwalkable picks build no path, and
    // the build restarts only from a finished one.
    if (type == -1) return;
    m_nDestinationType = type;
    if (type == 1) return;
    if (!m_bCanWalk) return;
    if (m_nSplineState == SS_Over) m_nSplineState = SS_Init;
    m_bPathReady = 0;
    UpdateSplineState();
}

void PlayerMove_Z::DisplayClick()
{
    // A nonzero timer counts down by the frame time and is snapped to 0 once below it. The effect
    // shows only on a call that finds it at 0, so effects are at least 0.05 apart.
    if (m_fClickTimer != 0.0f) {
        if (m_fClickTimer < 0.0f) m_fClickTimer = 0.0f;
        else m_fClickTimer -= gData.m_fDeltaTime;
        return;
    }
    m_fClickTimer = CLICK_SPACING;
    if (m_nDestinationType != 0) return;
    FxBank_Z* bank = AskFxBank();
    if (!bank) return;
    // The effect account is created once and kept; -1 means none yet, and a failed creation is
    // retried later.
    if (m_nClickAccount == -1) {
        m_nClickAccount = s32(bank->CreateAccount(1, Name_Z("FX_CLICKCONFIRM"), Name_Z(), 1, Node_ZHdl()));
        if (m_nClickAccount == -1) return;
        bank->ResetAccount(m_nClickAccount, 0, 0, 1);
    }
    bank->StartNextObjectAt(m_nClickAccount, m_FinalDestination);
}
