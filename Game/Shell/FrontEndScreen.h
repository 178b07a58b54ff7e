// Small steps the front-end screens (profile, save, main menu) share: finding their HUD
// elements with a type check, the look of a button's agent, sentence texts and the
// single-player screen set-up and preparation. Main thread only.
#pragma once
#include "Shell/BaseLogicAgent_Z.h"
#include "Shell/ScriptManager_Z.h"
#include "Shell/LevelAgent_Z.h"
#include "Shell/SaveData.h"
#include "Shell/MenuManager.h"
#include "Hud/InGameInteractive.h"
#include "Hud/InGameHUDText.h"
#include "Hud/InGameManager.h"
#include "Hud/SentenceManager.h"
#include "Agents/AnimatedAgent_Z.h"
#include "Agents/CameraAgent_Z.h"
#include "Agents/GameManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Services/CursorManager_Z.h"
#include "ABC_Message_Game.h"

namespace FrontEndScreen {

inline InGameManager* Hud()
{
    ScriptManager_Z* sm = GetGameScriptManager();
    return sm ? (InGameManager*)sm->m_InGameManager : nullptr;
}

inline SentenceManager* Sentences()
{
    ScriptManager_Z* sm = GetGameScriptManager();
    return sm ? (SentenceManager*)sm->GetSentenceManager() : nullptr;
}

// The text of a sentence; "" without a sentence manager.
inline const char* SentenceText(long id)
{
    const SentenceManager* s = Sentences();
    const char* text = s ? s->GetSentence(s32(id)) : nullptr;
    return text ? text : "";
}

inline SaveData* Record()
{
    LevelAgent_Z* level = GetGameLevelAgent();
    return level ? level->GetCurrentSaveState() : nullptr;
}

inline InGameElement* FindElement(const char* group, const char* element, const char* include = "")
{
    InGameManager* hud = Hud();
    return hud ? (InGameElement*)hud->FindNodeElementByName(Name_Z(group), Name_Z(element), Name_Z(include)).GetPtr()
               : nullptr;
}

// An element of another kind than the one asked for counts as missing.
inline InGameInteractiveObjectHdl FindButton(const char* group, const char* element, const char* include = "")
{
    auto* b = dynamic_cast<InGameInteractiveObject*>(FindElement(group, element, include));
    return b ? InGameInteractiveObjectHdl(b->GetHandle()) : InGameInteractiveObjectHdl();
}

inline InGameHUDTextHdl FindText(const char* group, const char* element, const char* include = "")
{
    auto* t = dynamic_cast<InGameHUDText*>(FindElement(group, element, include));
    return t ? InGameHUDTextHdl(t->GetHandle()) : InGameHUDTextHdl();
}

// The animated agent of a button's node, when it has one.
inline AnimatedAgent_Z* ButtonAgent(const InGameInteractiveObjectHdl& button)
{
    InGameInteractiveObject* b = button;
    Node_Z* n = b ? (Node_Z*)b->GetNode().GetPtr() : nullptr;
    return n ? dynamic_cast<AnimatedAgent_Z*>(n->GetAgent().GetPtr()) : nullptr;
}

inline void SetVariant(const InGameInteractiveObjectHdl& button, s32 variant)
{
    if (AnimatedAgent_Z* a = ButtonAgent(button)) a->SetAnimSet(variant);
}

inline void PlayAnim(const InGameInteractiveObjectHdl& button, long anim)
{
    if (AnimatedAgent_Z* a = ButtonAgent(button)) a->SetAnim(anim, 0);
}

inline void SetActive(const InGameInteractiveObjectHdl& button, char active, char reset)
{
    if (InGameInteractiveObject* b = button) b->SetActive(active, reset);
}

inline void SetHidden(InGameElement* e, char hide)
{
    if (e) e->SetHidden(hide);
}

// The agent receives the button's hover (260) and leave (261) messages.
inline void ReportHover(const InGameInteractiveObjectHdl& button, BaseLogicAgent_Z* agent)
{
    InGameInteractiveObject* b = button;
    if (!b) return;
    b->SetMsgAgent(Agent_ZHdl(agent->GetHandle()));
    b->m_EventMessages[InGameInteractiveObject::EVENT_HOVER] = MSG_CURSOR_HOVER;
    b->m_EventMessages[InGameInteractiveObject::EVENT_LEAVE] = MSG_CURSOR_LEAVE;
}

// The screen's game in one viewport and player 0's "Default" cursor.
inline void MonoScreen(const Game_ZHdl& game)
{
    GameManager_Z* gm = gData.m_pGameManager;
    if (gm && game.IsValid()) {
        Game_Z* g = game;
        const s32 id = gm->GetGameIdByWorld(g->GetWorld());
        if (id >= 0) gm->SwitchGameToMono(id);
    }
}

inline void DefaultCursor()
{
    if (CursorManager_Z* cursors = gData.m_pCursorManager) cursors->ChangeState(Name_Z("Default"), 0);
}

// Station 1 of the menu camera (the first game's first camera agent), taken at once.
inline void CameraToFirstStation()
{
    GameManager_Z* gm = gData.m_pGameManager;
    ABC_ScriptManager* sm = gData.m_pScriptManager;
    if (!sm) return;
    Game_Z* g = gm && gm->GetNbGames() > 0 ? (Game_Z*)gm->GetGame(0) : nullptr;
    if (CameraAgent_Z* camera = g ? (CameraAgent_Z*)g->GetCameraAgent(0) : nullptr)
        sm->Send(MSG_CAMERA_CHANGE_POS, camera, 1.0f);
    sm->Cycle(0.0f);
}

// A menu screen's PrepareGame: its game alone on the screen, the default cursor, its HUD,
// the base's preparation, a fade in and the camera at station 1.
inline void PrepareMenuScreen(BaseLogicAgent_Z& agent, const Game_ZHdl& game)
{
    MonoScreen(game);
    DefaultCursor();
    agent.SetInGameManager();
    agent.BaseLogicAgent_Z::PrepareGame();
    if (MenuManager* menu = GetGameMenuManager()) menu->StartFade(1, 0, 6);
    CameraToFirstStation();
}

} // namespace FrontEndScreen
