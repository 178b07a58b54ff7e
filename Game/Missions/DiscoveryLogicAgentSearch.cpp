// DiscoveryLogicAgent_Z: the search of the hub's objects. The profile's gifts dealt over the
// zones and their objects, the interaction camera, and the remote gestures that search.
#include "Missions/DiscoveryLogicAgent_Z.h"
#include "Actors/Player_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Agents/AnimatedAgent_Z.h"
#include "Agents/CameraAgent_Z.h"
#include "Agents/Game_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"
#include "Services/CursorManager_Z.h"
#include "Services/InputPlatForm_Z.h"
#include "Shell/LevelAgent_Z.h"
#include "Shell/ScriptInputManager_Z.h"
#include "Shell/ScriptManager_Z.h"
#include "ABC_Message_Game.h"
#include "Anim_Symbol_Game.h"
#include <algorithm>
#include <cstring>

namespace {

// The game's runtime is reached through the engine's generic script manager slot, cast to the
// game's own class; the helpers below return null when the slot is empty.
ScriptManager_Z* GameScripts() { return static_cast<ScriptManager_Z*>(gData.m_pScriptManager); }

LevelAgent_Z* Level()
{
    ScriptManager_Z* sm = GameScripts();
    return sm ? (LevelAgent_Z*)sm->GetLevelAgent() : nullptr;
}

Game_Z* MainGame()
{
    ScriptManager_Z* sm = GameScripts();
    if (!sm) return nullptr;
    Game_ZHdl game = sm->GetMainGame();
    return game;
}

// The first camera agent's present camera manipulator of the main game.
CameraEngine_Z* MainCameraManipulator()
{
    Game_Z* game = MainGame();
    CameraAgent_Z* agent = game ? (CameraAgent_Z*)game->GetCameraAgent(0) : nullptr;
    if (!agent) return nullptr;
    CameraEngine_ZHdl m = agent->GetCameraManipulator(-1);
    return m;
}

// The smallest positive float: the time-out of a search without rows.
f32 SmallestTimeOut()
{
    const u32 bits = 0x00000001u;
    f32 f;
    memcpy(&f, &bits, sizeof(f));
    return f;
}

// Gift record r is a block of GIFT_RECORD_SIZE bytes from GIFT_RECORDS on, so record 2 starts at
// GIFT_RECORDS + 2 * GIFT_RECORD_SIZE; GIFT_ZONE, GIFT_KIND, GIFT_FOUND and GIFT_OBJECT are
// offsets inside it.
u32 GiftRecord(int i) { return DiscoveryLogicAgent_Z::GIFT_RECORDS + DiscoveryLogicAgent_Z::GIFT_RECORD_SIZE * u32(i); }

u32 ZoneEntry(s32 zone, s32 i)
{
    // Each zone has ZONE_OBJECT_STATES_SIZE bytes of 4-byte entries, one per dealt object. An
    // entry is -1 for no object, 1 for an object still without a gift, or the kind of the gift
    // placed on it.
    return DiscoveryLogicAgent_Z::ZONE_OBJECT_STATES + DiscoveryLogicAgent_Z::ZONE_OBJECT_STATES_SIZE * u32(zone) + 4 * u32(i);
}

struct HintRow {
    const char* name;
    long        animation;
};
// Maps a movement's HUD hint name to the hint animation; GetHintAnimation searches it in order and
// answers 0 for a name not listed.
const HintRow kHints[] = {
    {"HUD_WiiMOV_GaucheDroite", ANIM_HINT_LEFT_RIGHT}, {"HUD_WiiMOV_Gauche", ANIM_HINT_LEFT},
    {"HUD_WiiMOV_Droite", ANIM_HINT_RIGHT},            {"HUD_WiiMOV_HautBas", ANIM_HINT_UP_DOWN},
    {"HUD_WiiMOV_Haut", ANIM_HINT_UP},                 {"HUD_WiiMOV_Bas", ANIM_HINT_DOWN},
    {"HUD_WiiMOV_RotationAxe", ANIM_HINT_ROTATE},      {"HUD_WiiMOV_TwistGauche", ANIM_HINT_TWIST_LEFT},
    {"HUD_WiiMOV_TwistDroit", ANIM_HINT_TWIST_RIGHT},
};

} // namespace

// ---- the deal ----------------------------------------------------------------------------

void DiscoveryLogicAgent_Z::SetupInteractiveObjects()
{
    // Ascending keys (squared distance from the origin); equal keys keep their registration
    // order so that the indexes are the same on every visit.
    std::stable_sort(m_InteractiveObjects.begin(), m_InteractiveObjects.end(),
                     [](const sIntObjInfo& a, const sIntObjInfo& b) { return _SortCompareFunc(&a, &b) < 0; });
    // NOTE: each object learns its new place in the list, which its gift record names.
    for (int i = 0; i < m_InteractiveObjects.GetSize(); ++i)
        if (InteractiveObjectAgent* o = m_InteractiveObjects[i].object) o->SetRegistrationIndex(i);
    // Only the first MAX_DEALT_OBJECTS sorted objects have save entries; any further object gets
    // no state from the profile.
    const s32 n = std::min(m_InteractiveObjects.GetSize(), MAX_DEALT_OBJECTS);

    LevelAgent_Z* level = Level();
    if (!level) return;
    SaveSlot slot = level->GetCurrentSaveState()->GetCurrentSlot();
    // The deal over zones happens once per profile, marked by GIFTS_DEALT; with no registered
    // objects it waits for a later visit.
    if (slot.Get8(GIFTS_DEALT) == 0 && n != 0) DealGiftsOverZones(slot);

    // A zone of -1 means the profile is in no hub zone and ends the setup silently; any other
    // value outside the table is reported.
    const s32 zone = slot.GetZone();
    if (zone == -1) return;
    if (zone < 0 || zone >= SaveSlot::NB_ZONES) {
        ConsoleReport("DiscoveryLogicAgent_Z : the profile's zone %d is no hub zone; no gift dealt", (int)zone);
        return;
    }
    // Each zone is dealt over its objects once, on its first visit, marked by its own
    // GIFTS_ZONE_DEALT byte.
    if (slot.Get8(GIFTS_ZONE_DEALT + u32(zone)) == 0) DealGiftsOverObjects(slot, zone, n);

    // Entries of -1 (indexes at or past n) are skipped; each other object takes its saved state
    // and learns its entry index so that it can write back later.
    for (s32 i = 0; i < n; ++i) {
        const s32 state = slot.Get32(ZoneEntry(zone, i));
        if (state == -1) continue;
        InteractiveObjectAgent* o = m_InteractiveObjects[i].object;
        if (!o) continue;
        o->SetObjectState(state);
        o->SetObjectSaveState(i);
    }
}

// The flag is set and the save requested before the loop, so the profile records the deal when the
// level is left.
void DiscoveryLogicAgent_Z::DealGiftsOverZones(SaveSlot& slot)
{
    slot.Set8(GIFTS_DEALT, 1);
    SetSaveOnExit(1);
    s32 held[SaveSlot::NB_ZONES] = {};
    for (int r = 0; r < NB_GIFTS; ++r) {
        // Records below NB_ZONE_STARS go to the zone of their own index; the rest are drawn at
        // random among zones holding fewer than MAX_ZONE_GIFTS.
        s32 zone = r;
        if (r >= NB_ZONE_STARS) {
            // 7 zones of 6 hold more than 33 records: a zone with room is always found.
            do zone = Alea(0, SaveSlot::NB_ZONES - 1);
            while (held[zone] >= MAX_ZONE_GIFTS);
        }
        ++held[zone];
        // The kind follows the record index: 0 to 23 stars, 24 to 26 presents, 27 to 29 gears, 30
        // and up keys; record 25, for instance, is a present.
        const s32 kind = r < 24 ? GIFT_STAR : r < 27 ? GIFT_PRESENT : r < 30 ? GIFT_GEAR : GIFT_KEY;
        const u32 at = GiftRecord(r);
        slot.Set32(at + GIFT_ZONE, zone);
        slot.Set32(at + GIFT_KIND, kind);
        slot.Set8(at + GIFT_FOUND, 0);
        // GIFT_OBJECT stays -1 until DealGiftsOverObjects places the gift on an object of its
        // zone.
        slot.Set32(at + GIFT_OBJECT, -1);
    }
}

void DiscoveryLogicAgent_Z::DealGiftsOverObjects(SaveSlot& slot, s32 zone, s32 n)
{
    // The zone's whole block is rewritten: the first n entries are marked free (1), the others -1,
    // so stale states from an earlier deal cannot survive.
    for (s32 i = 0; i < MAX_DEALT_OBJECTS; ++i) slot.Set32(ZoneEntry(zone, i), i < n ? 1 : -1);
    ClassManager_Z* cm = gData.m_pClassManager;
    const Name_Z mudHole("INT_MudHole");
    bool mud[MAX_DEALT_OBJECTS] = {};
    // Objects whose class is INT_MudHole are flagged; the free test below keeps presents off them
    // but lets other kinds land there.
    for (s32 i = 0; i < n; ++i) mud[i] = cm && cm->GetClassName(m_InteractiveObjects[i].object) == mudHole;

    for (int r = 0; r < NB_GIFTS; ++r) {
        const u32 at = GiftRecord(r);
        if (slot.Get32(at + GIFT_ZONE) != zone) continue;
        const s32 kind = slot.Get32(at + GIFT_KIND);
        if (kind < GIFT_STAR || kind > GIFT_KEY) {
            ConsoleReport("DiscoveryLogicAgent_Z : gift %d of zone %d has kind %d; left undealt", r, (int)zone, (int)kind);
            continue;
        }
        // An object is free while its entry is still 1; placing a gift overwrites the entry with
        // the kind, so two gifts of a zone never share an object.
        auto free = [&](s32 i) { return slot.Get32(ZoneEntry(zone, i)) == 1 && !(mud[i] && kind == GIFT_PRESENT); };
        // NOTE: the draw below only ends on a free object; without one the gift stays
        // undealt instead of drawing for ever.
        bool any = false;
        for (s32 i = 0; i < n && !any; ++i) any = free(i);
        if (!any) {
            ConsoleReport("DiscoveryLogicAgent_Z : zone %d has no free object for gift %d (kind %d); left undealt",
                          (int)zone, r, (int)kind);
            continue;
        }
        s32 i;
        do i = Alea(0, n - 1);
        while (!free(i));
        slot.Set32(ZoneEntry(zone, i), kind);
        slot.Set32(at + GIFT_OBJECT, i);
    }
    // The zone is marked dealt even when some gifts were left undealt, so the deal is not retried
    // on the next visit.
    slot.Set8(GIFTS_ZONE_DEALT + u32(zone), 1);
    SetSaveOnExit(1);
}

// ---- the interaction camera --------------------------------------------------------------

InteractionCameraManipulator* DiscoveryLogicAgent_Z::GetInteractionManipulator()
{
    // The interaction camera is initialised lazily, on the first call that finds it without a
    // manipulator.
    if (!m_InteractionCamera.GetCameraManipulator(-1).IsValid()) m_InteractionCamera.Init();
    return m_InteractionCamera.GetInteractionManipulator();
}

void DiscoveryLogicAgent_Z::MarkSearchHandles()
{
    // NOTE: the collector would otherwise delete the manipulator in the middle of a search.
    if (BaseObject_Z* camera = m_InteractionCamera.GetCameraManipulator(-1)) camera->MarkHandles();
}

void DiscoveryLogicAgent_Z::SetInteractionCamera()
{
    InteractiveObjectAgent* o = m_SelectedObject;
    if (!o) return;
    // Every search gets a fresh id from the shared counter sUId, given to the object as its gain
    // argument.
    ++sUId;
    o->SetGainArgument(sUId);
    if (CursorManager_Z* cursors = gData.m_pCursorManager) cursors->HideCursor(1, 0);
    ActiveInteractionCamera();
}

void DiscoveryLogicAgent_Z::ActiveInteractionCamera()
{
    // The main game's follow camera is frozen and deactivated while the interaction camera runs;
    // DeactiveInteractionCamera reverses both steps.
    if (CameraEngine_Z* follow = MainCameraManipulator()) {
        follow->Freeze(1);
        follow->Deactivate();
    }
    InteractionCameraManipulator* camera = GetInteractionManipulator();
    if (!camera) return;
    Game_Z* game = m_Game;
    // The camera is aimed from the selected object and player 0's node; without a player it gets
    // an empty node.
    Agent_ZHdl playerHdl = game && game->GetNbPlayers() > 0 ? game->GetPlayerAgent(0) : Agent_ZHdl();
    Agent_Z* player = playerHdl;
    camera->SetDatas(m_SelectedObject, player ? player->GetNode() : Node_ZHdl(), 1);
    camera->Activate();
    // Viewport 0 is given on activation and -1 on deactivation.
    camera->SetViewport(0);
}

void DiscoveryLogicAgent_Z::DeactiveInteractionCamera()
{
    if (CameraEngine_Z* follow = MainCameraManipulator()) {
        follow->Freeze(0);
        follow->Activate();
    }
    InteractionCameraManipulator* camera = GetInteractionManipulator();
    if (!camera) return;
    camera->Deactivate();
    camera->SetViewport(-1);
}

void DiscoveryLogicAgent_Z::SetPlayerMoveState(long state)
{
    Game_Z* game = m_Game;
    Agent_ZHdl playerHdl = game && game->GetNbPlayers() > 0 ? game->GetPlayerAgent(0) : Agent_ZHdl();
    // Only a player agent of class Player_Z has a mover to switch; otherwise the call does
    // nothing. The search uses state 4 and the reset uses -1.
    Player_Z* player = dynamic_cast<Player_Z*>(playerHdl.GetPtr());
    if (PlayerMove_Z* mover = player ? player->GetPlayerMove() : nullptr) mover->SetPlayerState(state);
}

void DiscoveryLogicAgent_Z::ResetInteractiveObject(char all)
{
    // The selection is cleared first. The camera is switched back through whichever logic agent is
    // current, but only when that agent is a mission logic agent.
    m_SelectedObject = InteractiveObjectAgentHdl();
    ScriptManager_Z* sm = GameScripts();
    BaseLogicAgent_Z* current = sm ? (BaseLogicAgent_Z*)sm->GetLogicAgent() : nullptr;
    if (MissionLogicAgent_Z* logic = dynamic_cast<MissionLogicAgent_Z*>(current)) logic->DeactiveInteractionCamera();
    // Only a full reset (all == 1) also stops gesture recognition, passes 0 to HideCursor where
    // SetInteractionCamera passed 1, and returns the player to state -1.
    if (all != 1) return;
    StopMovementRecognition();
    if (CursorManager_Z* cursors = gData.m_pCursorManager) cursors->HideCursor(0, 0);
    SetPlayerMoveState(-1);
}

// ---- the gestures ------------------------------------------------------------------------

long DiscoveryLogicAgent_Z::GetHintAnimation(const Name_Z& hint)
{
    for (const HintRow& row : kHints)
        if (hint == Name_Z(row.name)) return row.animation;
    return 0;
}

void DiscoveryLogicAgent_Z::UpdateInteractiveHUD(Name_Z gesture, char show)
{
    InGameElement* element = m_WiiMoveElement;
    if (!element) return;
    Node_Z* node = element->GetNode();
    if (!node) return;
    AnimatedAgent_Z* agent = dynamic_cast<AnimatedAgent_Z*>(node->GetAgent().GetPtr());
    // Showing clears NODE_NOT_DRAWN and plays the animation matched to the movement's hint name; a
    // gesture unknown to the input manager shows the element without an animation.
    if (show == 1) {
        InputPlatForm_Z* input = gData.m_pInput;
        const InputPlatForm_Z::Movement* movement = input ? input->GetMovement(gesture) : nullptr;
        const long animation = movement ? GetHintAnimation(movement->m_HintName) : 0;
        node->SetFlags(node->GetFlags() & ~NODE_NOT_DRAWN);
        if (animation != 0 && agent) agent->SetAnim(animation, 0);
        return;
    }
    // Hiding sets NODE_NOT_DRAWN again and sets animation 0 on the element's agent.
    node->SetFlags(node->GetFlags() | NODE_NOT_DRAWN);
    if (agent) agent->SetAnim(0, 0);
}

void DiscoveryLogicAgent_Z::StartMovementRecognition()
{
    // The time-out starts tiny and is raised to the longest row time, while the count starts at
    // NO_GESTURE_LIMIT and is lowered to the smallest row count. Rows (3 s, 5 gestures) and (4 s,
    // 2 gestures) give 4 s and 2 gestures.
    m_fGestureTimeOut = SmallestTimeOut();
    m_nGesturesNeeded = NO_GESTURE_LIMIT;
    InteractiveObjectAgent* o = m_SelectedObject;
    if (!o) return;
    InputPlatForm_Z* input = gData.m_pInput;
    ScriptInputManager_Z* contexts = gData.m_pScriptInputManager;
    MissionLogicManager* manager = m_MissionManager;
    // The agent's own mission manager is used when it has one; otherwise the level's.
    if (!manager)
        if (LevelAgent_Z* level = Level()) manager = level->GetMissionManager();
    for (const s32 index : o->GetInteractionRows()) {
        if (!manager || index < 0 || index >= manager->GetNbInteractions()) {
            ConsoleReport("DiscoveryLogicAgent_Z : no \"Interactions\" row %d; row refused", (int)index);
            continue;
        }
        const MissionLogicManager::InteractionInfo& row = manager->GetInteraction(index);
        // NOTE: a count of 0 or less would never end the search (or divide by 0): refused.
        if (row.m_nCount <= 0) {
            ConsoleReport("DiscoveryLogicAgent_Z : \"Interactions\" row %d asks for %d gestures; row refused",
                          (int)index, (int)row.m_nCount);
            continue;
        }
        // Each accepted row shows its hint, so with several rows the HUD shows the last one. The
        // row also turns on detection of its gesture and makes the player context send
        // MSG_MOVEMENT for it.
        UpdateInteractiveHUD(row.m_GestureName, 1);
        if (input) input->DetectMovement(row.m_GestureName, 1);
        if (contexts) contexts->SetContextMessageMovement(INPUT_CONTEXT_PLAYER, row.m_GestureName, MSG_MOVEMENT, -1.0f);
        if (row.m_fTime > m_fGestureTimeOut) m_fGestureTimeOut = row.m_fTime;
        if (row.m_nCount < m_nGesturesNeeded) m_nGesturesNeeded = row.m_nCount;
    }
    if (input) input->SetRecognitionOn(1);
    // Any pending time-out is flushed before the new one is sent, so only one MSG_MOVEMENT_TIMEOUT
    // is queued per search.
    if (ABC_ScriptManager* runtime = gData.m_pScriptManager) {
        runtime->FlushTimedMessagesTo(this, MSG_MOVEMENT_TIMEOUT);
        runtime->SendTimed(MSG_MOVEMENT_TIMEOUT, this, m_fGestureTimeOut, MSG_NO_PARAM);
    }
}

void DiscoveryLogicAgent_Z::StopMovementRecognition()
{
    InputPlatForm_Z* input = gData.m_pInput;
    ScriptInputManager_Z* contexts = gData.m_pScriptInputManager;
    MissionLogicManager* manager = m_MissionManager;
    if (!manager)
        if (LevelAgent_Z* level = Level()) manager = level->GetMissionManager();
    if (InteractiveObjectAgent* o = m_SelectedObject) {
        // Each valid row's detection is undone and its context message set to 0, which the input
        // manager sends as nothing.
        for (const s32 index : o->GetInteractionRows()) {
            if (!manager || index < 0 || index >= manager->GetNbInteractions()) continue;
            const Name_Z gesture = manager->GetInteraction(index).m_GestureName;
            if (input) input->DetectMovement(gesture, 0);
            if (contexts) contexts->SetContextMessageMovement(INPUT_CONTEXT_PLAYER, gesture, 0, -1.0f);
        }
    }
    if (input) input->StopMovementRecognition();
    UpdateInteractiveHUD(Name_Z(), 0);
    if (ABC_ScriptManager* runtime = gData.m_pScriptManager) runtime->FlushTimedMessagesTo(this, MSG_MOVEMENT_TIMEOUT);
}

void DiscoveryLogicAgent_Z::DoMovement()
{
    InteractiveObjectAgent* o = m_SelectedObject;
    if (!o) return;
    const s32 count = o->GetGestureCount();
    f32 p = 0.0f;
    // Progress is the count over the count needed, so 3 of 6 gives 0.5; with a needed count of -1
    // it stays 0.
    if (m_nGesturesNeeded != -1) p = f32(count) / f32(m_nGesturesNeeded);
    // Only an exact match completes the search: the pending time-out is flushed before the object
    // is notified, and recognition stops after player 0 is told to check the object.
    const bool complete = count == m_nGesturesNeeded;
    ABC_ScriptManager* runtime = gData.m_pScriptManager;
    if (complete && runtime) runtime->FlushTimedMessagesTo(this, MSG_MOVEMENT_TIMEOUT);
    o->MovementNotice(p);
    if (Game_Z* game = MainGame())
        if (game->GetNbPlayers() > 0)
            if (Agent_Z* player = game->GetPlayerAgent(0)) Send(MSG_CHECK_OBJECT, player, MSG_NO_PARAM);
    if (complete) StopMovementRecognition();
}

// When the time limit runs out, the object is told it failed, recognition stops and a full reset
// returns the camera, cursor and player state.
void DiscoveryLogicAgent_Z::DoMovTimeEnd()
{
    InteractiveObjectAgent* o = m_SelectedObject;
    if (!o) return;
    o->MovementFail();
    StopMovementRecognition();
    ResetInteractiveObject(1);
}

void DiscoveryLogicAgent_Z::DoCamMoveEnd()
{
    LevelAgent_Z* level = Level();
    // Once the profile has heard the gesture help, the search starts as soon as the camera
    // arrives. Otherwise the guide's sound plays, and a MSG_SPEAK_END timed to its length leads to
    // DoSprunelExplainEnd.
    if (level && level->GetCurrentSaveState()->GetCurrentSlot().Get8(PROFILE_GESTURE_HELP) != 0) {
        SetPlayerMoveState(4);
        StartMovementRecognition();
        return;
    }
    // The first search of the profile: the guide explains the gestures first.
    StopAllCodeSounds(SOUND_GESTURE_HELP);
    PlayCodeSound(SOUND_GESTURE_HELP, 0, Node_ZHdl(), 0);
    if (ABC_ScriptManager* runtime = gData.m_pScriptManager)
        runtime->SendTimed(MSG_SPEAK_END, this, GetSoundDuration(SOUND_GESTURE_HELP), MSG_NO_PARAM);
}

void DiscoveryLogicAgent_Z::DoSprunelExplainEnd()
{
    // The help flag is saved to the profile, so later searches skip the explanation.
    if (LevelAgent_Z* level = Level()) level->GetCurrentSaveState()->GetCurrentSlot().Set8(PROFILE_GESTURE_HELP, 1);
    SetSaveOnExit(1);
    SetPlayerMoveState(4);
    StartMovementRecognition();
}

// Each On method below ties one message to its Do method through BehaveOnMessage: a gesture, the
// time limit, the camera's arrival and the end of the guide's speech.
int DiscoveryLogicAgent_Z::OnMovement(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&DiscoveryLogicAgent_Z::OnMovement, call, b, {}, MSG_MOVEMENT, &DiscoveryLogicAgent_Z::DoMovement);
}

int DiscoveryLogicAgent_Z::OnMovTimeEnd(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&DiscoveryLogicAgent_Z::OnMovTimeEnd, call, b, {}, MSG_MOVEMENT_TIMEOUT,
                           &DiscoveryLogicAgent_Z::DoMovTimeEnd);
}

int DiscoveryLogicAgent_Z::OnCamMoveEnd(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&DiscoveryLogicAgent_Z::OnCamMoveEnd, call, b, {}, MSG_CAMERA_MOVE_END,
                           &DiscoveryLogicAgent_Z::DoCamMoveEnd);
}

int DiscoveryLogicAgent_Z::OnSprunelExplainEnd(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&DiscoveryLogicAgent_Z::OnSprunelExplainEnd, call, b, {}, MSG_SPEAK_END,
                           &DiscoveryLogicAgent_Z::DoSprunelExplainEnd);
}
