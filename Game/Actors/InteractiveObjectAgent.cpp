// The searchable objects: registration, reactions to the search, pay-out and saved state.
#include "Actors/InteractiveObjectAgent.h"
#include "Agents/ABC_ScriptManager.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Missions/MissionLogicAgent_Z.h"
#include "Missions/MissionLogicManager.h"
#include "Render/Node_Z.h"
#include "Shell/LevelAgent_Z.h"
#include "Shell/ScriptManager_Z.h"
#include "ABC_Message_Game.h"
#include "Anim_Symbol_Game.h"
#include <cmath>

namespace {

// The search progress, a value from 0 to 1, is split into this many bands, and each band plays its
// own search animation.
constexpr s32 NB_THIRDS = 3;

ScriptManager_Z* GameScripts() { return static_cast<ScriptManager_Z*>(gData.m_pScriptManager); }

BaseLogicAgent_Z* Logic()
{
    ScriptManager_Z* sm = GameScripts();
    return sm ? (BaseLogicAgent_Z*)sm->GetLogicAgent() : nullptr;
}

LevelAgent_Z* Level()
{
    ScriptManager_Z* sm = GameScripts();
    return sm ? (LevelAgent_Z*)sm->GetLevelAgent() : nullptr;
}

s32 Third(f32 p) { return s32(std::floor(f32(NB_THIRDS) * p)); }

} // namespace

void InteractiveObjectAgent::InitClass()
{
    // The base class is declared first so the inherited behaviours exist before the three
    // behaviours added here.
    ClickableObjectAgent::InitClass();
    DeclareClass<InteractiveObjectAgent>(
        {&InteractiveObjectAgent::Register, &InteractiveObjectAgent::EndOfAnim, &InteractiveObjectAgent::NoMovement});
}

void InteractiveObjectAgent::Init()
{
    ClickableObjectAgent::Init();
    ActivateCategory(CATEGORY_DEFAULT);
    // A state of -1 falls inside the -1..1 range that OnEndOfAnim treats as "no pay-out". A save
    // slot of -1 makes SetObjectState skip the save write.
    m_nObjectState = -1;
    m_fDogDistance = NO_VALUE;
    m_nSaveSlot = -1;
    m_nGestureCount = 0;
    m_fProgress = NO_VALUE;
    m_fNoMoveTimeOut = NO_VALUE;
    m_fCamFov = m_fCamFar = m_fCamNear = NO_VALUE;
    m_fInteractionDistance = 3.0f;
    m_nGainArgument = -1;
}

// ---- registration ------------------------------------------------------------------------

void InteractiveObjectAgent::OnRegister()
{
    // Squared distance of the node from the world origin, or 0 without a node. It is handed to the
    // mission logic only when that logic is a MissionLogicAgent_Z.
    f32 d2 = 0.0f;
    if (Node_Z* n = m_Node) d2 = n->GetWorldTranslation().GetNorm2();
    if (MissionLogicAgent_Z* mission = dynamic_cast<MissionLogicAgent_Z*>(Logic()))
        mission->AddInteractiveObject(GetHandle(), d2);

    LevelAgent_Z* level = Level();
    MissionLogicManager* manager = level ? (MissionLogicManager*)level->GetMissionManager() : nullptr;
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!manager || !cm) return;
    // The common level reads the rows at start-up; a run started elsewhere reads them here, once.
    manager->LoadInteraction();
    const Name_Z own = cm->GetClassName(GetHandle());
    // A second registration (the hub's start after a script's) must not double the rows.
    m_InteractionRows.Flush();
    // Every interaction row whose class name equals this agent's class is kept by index. When
    // several rows match, each overwrites the size and any timeout it carries, so the last
    // matching row wins. A row whose time is NO_VALUE keeps the earlier timeout.
    for (s32 i = 0; i < manager->GetNbInteractions(); ++i) {
        const MissionLogicManager::InteractionInfo& row = manager->GetInteraction(i);
        if (row.m_ClassName != own) continue;
        m_InteractionRows.Add(i);
        if (row.m_fTime != NO_VALUE) m_fNoMoveTimeOut = row.m_fTime / TIMEOUT_DIVISOR;
        SetSizeObject(row.m_fDistance);
    }
}

int InteractiveObjectAgent::Register(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&InteractiveObjectAgent::Register, call, b, {}, MSG_REGISTER,
                           &InteractiveObjectAgent::OnRegister);
}

// ---- the search --------------------------------------------------------------------------

void InteractiveObjectAgent::MovementNotice(f32 p)
{
    // Any pending no-movement message is dropped first, so only the timer armed by the latest
    // gesture can fire.
    ABC_ScriptManager* runtime = gData.m_pScriptManager;
    if (runtime) runtime->FlushTimedMessagesTo(this, MSG_NO_MOVEMENT);
    if (p < 1.0f) {
        // The progress field keeps the value at which the current third began.
        const s32 now = Third(p);
        // A new animation starts only when the band changes. Progress 0.2 then 0.4 moves from band
        // 0 to band 1, stores 0.4 and plays ANIM_SEARCH_1 + 1. A later 0.5 stays in band 1, so
        // nothing is replayed and 0.4 is kept.
        if (now != Third(m_fProgress)) {
            m_fProgress = p;
            SetAnim(ANIM_SEARCH_1 + now, 0);
        }
        ++m_nGestureCount;
        // The no-movement timer is re-armed only when a matching row supplied a time.
        if (m_fNoMoveTimeOut != NO_VALUE && runtime)
            runtime->SendTimed(MSG_NO_MOVEMENT, this, m_fNoMoveTimeOut, MSG_NO_PARAM);
        return;
    }
    // Reaching 1 a second time does nothing, so the success animation and its end message are sent
    // once. Only SetObjectState or MovementFail clear the progress again.
    if (m_fProgress == 1.0f) return;
    m_fProgress = 1.0f;
    // The end of the success animation sends MSG_ANIM_END, which EndOfAnim routes to OnEndOfAnim
    // for the pay-out.
    SetAnimAndMsg(ANIM_SEARCH_SUCCESS, MSG_ANIM_END, 0);
}

void InteractiveObjectAgent::MovementFail()
{
    // A failed search clears the gesture count and progress, so the next gesture is measured from
    // a fresh start.
    SetAnim(ANIM_SEARCH_FAIL, 0);
    m_nGestureCount = 0;
    m_fProgress = NO_VALUE;
}

int InteractiveObjectAgent::NoMovement(behavior_state_type call, ABC_Behavior* b)
{
    // MSG_NO_MOVEMENT is the timed message armed in MovementNotice.
    return BehaveOnMessage(&InteractiveObjectAgent::NoMovement, call, b, {}, MSG_NO_MOVEMENT,
                           &InteractiveObjectAgent::OnNoMovement);
}

void InteractiveObjectAgent::OnEndOfAnim()
{
    MissionLogicAgent_Z* mission = dynamic_cast<MissionLogicAgent_Z*>(Logic());
    // States -1..1 pay nothing and reset the search with 1. Any other state asks the mission for
    // its gain. GAIN_PRESENT and GAIN_KEEP reset with 0, and any other gain resets with 1.
    if (m_nObjectState >= -1 && m_nObjectState <= 1) {
        if (mission) mission->ResetInteractiveObject(1);
    } else if (mission) {
        const long gain = mission->SetGainState(m_nObjectState, m_nGainArgument, 1);
        m_nObjectState = s32(gain);
        if (gain == GAIN_PRESENT) {
            mission->ResetInteractiveObject(0);
            // No pause until the guide's gift explanation that follows.
            mission->ClearFreeOfExplanations();
        } else if (gain == GAIN_KEEP) {
            mission->ResetInteractiveObject(0);
        } else {
            mission->ResetInteractiveObject(1);
        }
    }
    // In every case the object ends with state 0, which also clears the search and writes the
    // save.
    SetObjectState(0);
}

int InteractiveObjectAgent::EndOfAnim(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&InteractiveObjectAgent::EndOfAnim, call, b, {}, MSG_ANIM_END,
                           &InteractiveObjectAgent::OnEndOfAnim);
}

// ---- saved state -------------------------------------------------------------------------

void InteractiveObjectAgent::SetObjectSaveState(long slot)
{
    m_nSaveSlot = s32(slot);
    // Only an object already at state 0 switches to the emptied animation when its save slot is
    // given.
    if (m_nObjectState == 0) SetAnim(ANIM_EMPTIED, 0);
}

void InteractiveObjectAgent::SetObjectState(long state)
{
    m_nObjectState = s32(state);
    m_nGestureCount = 0;
    m_fProgress = NO_VALUE;
    LevelAgent_Z* level = Level();
    // Objects never given a save slot (still -1) keep their state in memory only.
    if (!level || m_nSaveSlot == -1) return;
    SaveSlot slot = level->GetCurrentSaveState()->GetCurrentSlot();
    const s32 zone = slot.GetZone();
    const s32 mode = slot.GetMode();
    if (mode != SaveSlot::MODE_STORY && mode != SaveSlot::MODE_FREE && mode != SaveSlot::MODE_HIDE) return;
    // NOTE: a slot or a hub zone (read from the save file) outside the tables would write
    // outside them: nothing is stored.
    if (m_nSaveSlot < 0 || m_nSaveSlot >= SaveSlot::NB_ZONE_OBJECTS || zone < 0 || zone >= SaveSlot::NB_ZONES) {
        ConsoleReport("InteractiveObjectAgent : object slot %d in zone %d is outside the state table; not saved",
                      (int)m_nSaveSlot, (int)zone);
        return;
    }
    // Each object takes a 4-byte entry inside its zone's block. For example, zone 2 and slot 3
    // give 2 * ZONE_STRIDE + 12.
    const u32 at = ZONE_STRIDE * u32(zone) + 4 * u32(m_nSaveSlot);
    BaseLogicAgent_Z* logic = Logic();
    // Hide mode stores into its own table and leaves the objectives untouched.
    if (mode == SaveSlot::MODE_HIDE) {
        slot.Set32(PARTY_STATES + at, m_nObjectState);
        if (logic) logic->SetSaveOnExit(1);
        return;
    }
    slot.Set32(STORY_STATES + at, m_nObjectState);
    if (logic) logic->SetSaveOnExit(1);
    // Every objective record whose zone word and object word match this zone and registration
    // index gets its found byte set to 1. All matching records are marked, not just the first.
    for (s32 i = 0; i < SaveSlot::NB_OBJECTIVES; ++i) {
        const u32 objective = OBJECTIVES + OBJECTIVE_SIZE * u32(i);
        if (slot.Get32(objective) == zone && slot.Get32(objective + OBJECTIVE_OBJECT) == m_nRegistrationIndex)
            slot.Set8(objective + OBJECTIVE_FOUND, 1);
    }
}
