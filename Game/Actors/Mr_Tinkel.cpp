// The old man: talks by progress, chained cut-scenes, hidden actors, muted music, shadows.
#include "Actors/Mr_Tinkel.h"
#include "Actors/PlayerMove_Z.h"
#include "Agents/Game_Z.h"
#include "Agents/RtcAgent_Z.h"
#include "Agents/RtcPlayer_Z.h"
#include "Core/RVLGlobals.h"
#include "Missions/DiscoveryLogicAgent_Z.h"
#include "Render/Node_Z.h"
#include "Render/Object_Z.h"
#include "Services/SoundManager_Z.h"
#include "Shell/LevelAgent_Z.h"
#include "Shell/MenuManager.h"
#include "Shell/ScriptManager_Z.h"
#include "ABC_Message_Game.h"

namespace {

ScriptManager_Z* GameScripts() { return static_cast<ScriptManager_Z*>(gData.m_pScriptManager); }

BaseLogicAgent_Z* Logic()
{
    ScriptManager_Z* sm = GameScripts();
    return sm ? (BaseLogicAgent_Z*)sm->GetLogicAgent() : nullptr;
}

// The current profile slot; false without a level agent.
bool CurrentSlot(SaveSlot& out)
{
    ScriptManager_Z* sm = GameScripts();
    LevelAgent_Z* level = sm ? (LevelAgent_Z*)sm->GetLevelAgent() : nullptr;
    if (!level) return false;
    out = level->GetCurrentSaveState()->GetCurrentSlot();
    return true;
}

// Only the NODE_NOT_DRAWN bit is set or cleared; all other node flags are kept.
void SetHidden(Node_Z* node, char hide)
{
    if (!node) return;
    node->SetFlags(hide ? node->GetFlags() | NODE_NOT_DRAWN : node->GetFlags() & ~u32(NODE_NOT_DRAWN));
}

} // namespace

void Mr_Tinkel::InitClass()
{
    Other_Z::InitClass();
    // Only RtcPatch is declared here; the cut-scene start and end behaviours come from
    // Other_Z::InitClass.
    DeclareClass<Mr_Tinkel>({&Mr_Tinkel::RtcPatch});
}

void Mr_Tinkel::Init()
{
    Other_Z::Init();
    // A chain step of -1 means no chained cut-scene is under way, so the start and end handlers do
    // nothing extra.
    m_nChainStep = -1;
    m_fSavedMusicVol = 0.0f;
}

void Mr_Tinkel::Reset() { Other_Z::Reset(); }

void Mr_Tinkel::TalkWithPlayer()
{
    SaveSlot slot(nullptr);
    if (!CurrentSlot(slot)) return;
    const s32 t = m_nTalkRtcId;
    // Cut-scenes are chosen by offsets from the talk id. State 0 plays t and moves to state 1.
    // State 1 plays t + 1, or t + 2 as chain step 0 when the keys equal STORY_KEYS. State 2 plays
    // t + 4 as chain step 2. Any other state plays nothing.
    switch (slot.GetOldManState()) {
    case 0:
        PlayRtc(t, TALK_RTC_FLAGS);
        slot.SetOldManState(1);
        break;
    case 1:
        if (slot.GetKeys() == STORY_KEYS) {
            m_nChainStep = 0;
            PlayRtc(t + 2, TALK_RTC_FLAGS);
        } else {
            PlayRtc(t + 1, TALK_RTC_FLAGS);
        }
        break;
    case 2:
        m_nChainStep = 2;
        PlayRtc(t + 4, TALK_RTC_FLAGS);
        break;
    default: break;
    }
}

void Mr_Tinkel::HideWithPlayer(char hide)
{
    SetHidden(m_Node, hide);
    ScriptManager_Z* sm = GameScripts();
    Game_Z* game = sm ? (Game_Z*)sm->GetMainGame() : nullptr;
    Agent_ZHdl playerHdl = game ? game->GetPlayerAgent(0) : Agent_ZHdl();
    // NOTE: a game without a player agent leaves the player's node and mover alone.
    Agent_Z* player = playerHdl;
    if (!player) return;
    SetHidden(player->GetNode(), hide);
    // Hiding also puts the player's mover into HIDDEN_PLAYER_STATE, and only when the player is a
    // MovingAgent_Z with a PlayerMove_Z. Showing again only clears the draw flag.
    if (!hide) return;
    if (MovingAgent_Z* moving = dynamic_cast<MovingAgent_Z*>(player))
        if (PlayerMove_Z* mover = dynamic_cast<PlayerMove_Z*>(moving->GetObjectMove().GetPtr()))
            mover->SetPlayerState(HIDDEN_PLAYER_STATE);
}

void Mr_Tinkel::OnTinkelRtcStart()
{
    OnRtcStart();
    // Steps 0 and 2 add nothing at cut-scene start. Step 1 (t + 3) records old-man state 2 and
    // asks for a save on exit. Step 3 (the ending) patches shadows, hides both characters and
    // mutes the music.
    switch (m_nChainStep) {
    case 1: {
        SaveSlot slot(nullptr);
        if (CurrentSlot(slot)) slot.SetOldManState(2);
        if (BaseLogicAgent_Z* logic = Logic()) logic->SetSaveOnExit(1);
        HideWithPlayer(1);
        break;
    }
    case 3:
        // The patch message is sent to this agent, and RtcPatch is activated so it is there to
        // receive it.
        Send(MSG_SHADOW_PATCH, this, MSG_NO_PARAM);
        CallBehavior(&Mr_Tinkel::RtcPatch, BEHAVIOR_ACTIVATE);
        HideWithPlayer(1);
        if (SoundManager_Z* sound = gData.m_pSoundManager) {
            // The music volume is kept so that the end of step 3 can restore it.
            m_fSavedMusicVol = sound->GetMusicVol();
            sound->SetMusicVol(0.0f);
        }
        break;
    default: break;
    }
}

void Mr_Tinkel::OnTinkelRtcEnd()
{
    OnRtcEnd();
    const s32 t = m_nTalkRtcId;
    SaveSlot slot(nullptr);
    const bool hasSlot = CurrentSlot(slot);
    const bool presents = hasSlot && slot.GetPresents() == ENDING_PRESENTS;
    DiscoveryLogicAgent_Z* hub = dynamic_cast<DiscoveryLogicAgent_Z*>(Logic());
    // The chain runs 0 → plays t + 3 → 1 → fade and stop, and 2 → plays t + 5, or t + 6 when the
    // presents equal ENDING_PRESENTS → 3 → restore and stop. The story characters hidden for t + 6
    // are shown again at step 3 only if the presents still match at that time.
    switch (m_nChainStep) {
    case 0:
        PlayRtc(t + 3, TALK_RTC_FLAGS);
        m_nChainStep = 1;
        break;
    case 1:
        HideWithPlayer(0);
        if (MenuManager* menu = GetGameMenuManager()) menu->StartFade(1, 0, 0);
        m_nChainStep = -1;
        break;
    case 2:
        if (!presents) {
            PlayRtc(t + 5, ENDING_RTC_FLAGS);
        } else {
            PlayRtc(t + 6, ENDING_RTC_FLAGS);
            if (hub) hub->HideCurrentStoryOthers(1);
        }
        m_nChainStep = 3;
        break;
    case 3:
        HideWithPlayer(0);
        if (presents && hub) hub->HideCurrentStoryOthers(0);
        if (SoundManager_Z* sound = gData.m_pSoundManager) sound->SetMusicVol(m_fSavedMusicVol);
        m_nChainStep = -1;
        break;
    default: break;
    }
}

int Mr_Tinkel::OtherRtcStart(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&Mr_Tinkel::OtherRtcStart, call, b, {}, MSG_RTC_START, &Mr_Tinkel::OnTinkelRtcStart);
}

int Mr_Tinkel::OtherRtcEnd(behavior_state_type call, ABC_Behavior* b)
{
    // The same category argument as Other_Z::OtherRtcEnd, with Mr_Tinkel's own end handler.
    return BehaveOnMessage(&Mr_Tinkel::OtherRtcEnd, call, b, {{CATEGORY_RUNNING_RTC, 1}}, MSG_RTC_END,
                           &Mr_Tinkel::OnTinkelRtcEnd);
}

void Mr_Tinkel::PatchShadows(RtcAgent_Z* rtc)
{
    RtcPlayer_Z* player = rtc ? (RtcPlayer_Z*)rtc->GetPlayer() : nullptr;
    if (!player) return;
    const Name_Z named[] = {Name_Z("Mirabine"), Name_Z("Pommet"), Name_Z("Colimar")};
    for (RtcNode& binding : player->GetBindings()) {
        Node_Z* node = binding.m_Node;
        Object_Z* object = node ? (Object_Z*)node->GetObject() : nullptr;
        // Only LOD objects named one of the three characters are changed. Shadow casting is
        // cleared and NODE_NO_SHADOW is set; every other binding keeps its flags.
        if (!object || object->GetGeometryType() != OBJECT_LOD) continue;
        for (const Name_Z& name : named)
            if (object->GetName() == name) {
                node->SetFlags((node->GetFlags() & ~u32(NODE_CAST_SHADOW)) | NODE_NO_SHADOW);
                break;
            }
    }
}

void Mr_Tinkel::OnRtcPatch()
{
    // The behaviour switches itself off first, so a later MSG_SHADOW_PATCH is ignored until step 3
    // reactivates it.
    CallBehavior(&Mr_Tinkel::RtcPatch, BEHAVIOR_DEACTIVATE);
    ScriptManager_Z* sm = GameScripts();
    Game_Z* game = sm ? (Game_Z*)sm->GetMainGame() : nullptr;
    if (!game) return;
    // The cut-scene the level agent plays; the first slot when it plays none.
    DynArray_Z<RtcAgent_ZHdl, 8, 1, 0>& slots = game->GetRtcSlots();
    const LevelAgent_Z* level = GetGameLevelAgent();
    const s32 current = level ? level->GetCurrentRtc() : -1;
    // For example, with 4 slots a current cut-scene of 2 patches slot 2, while -1 or 5 fall back
    // to slot 0. An empty slot array patches nothing.
    const s32 slot = current >= 0 && current < slots.GetSize() ? current : 0;
    if (slots.GetSize() > slot) PatchShadows(slots[slot]);
}

int Mr_Tinkel::RtcPatch(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&Mr_Tinkel::RtcPatch, call, b, {}, MSG_SHADOW_PATCH, &Mr_Tinkel::OnRtcPatch);
}
