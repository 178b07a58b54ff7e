// The common and the empty logic agents of the front end.
#include "Shell/CommonLogicAgent.h"
#include "Shell/EmptyLogicAgent.h"
#include "Shell/ScriptManager_Z.h"
#include "Agents/GameManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/LanguageManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Services/CursorManager_Z.h"

// Registers the font, loads the sentences and the missions, then launches the follow level, or
// TITLE_LEVEL when it is -1, unless the class manager is in write mode.
void CommonLogicAgent::Init()
{
    BaseLogicAgent_Z::Init();
    ScriptManager_Z* sm = GetGameScriptManager();
    if (FontManager* fonts = sm ? (FontManager*)sm->GetFontManager() : nullptr) fonts->RegisterFont();
    if (SentenceManager* sentences = sm ? (SentenceManager*)sm->GetSentenceManager() : nullptr)
        sentences->LoadLanguage(gData.m_pLanguageManager ? gData.m_pLanguageManager->GetCurLanguageId() : 1);
    LevelAgent_Z* level = GetGameLevelAgent();
    // Without a level agent, neither the missions nor any level are loaded.
    if (!level) return;
    if (MissionLogicManager* missions = level->GetMissionManager()) {
        missions->LoadMissions("Missions");
        missions->LoadInteraction("Interactions");
    }
    const ClassManager_Z* cm = gData.m_pClassManager;
    if (cm && cm->GetWriteMode()) return;
    const s32 follow = level->GetFollowLevel();
    level->LaunchLevel(follow == -1 ? TITLE_LEVEL : follow, 0);
    // Resetting the follow level to -1 means it is used once; the next Init goes to TITLE_LEVEL.
    level->SetFollowLevel(-1);
}

// Unlike PrepareMenuScreen, the base preparation runs first, the game goes to one viewport by its
// GetGameId, and the camera is not moved.
void EmptyLogicAgent::PrepareGame()
{
    BaseLogicAgent_Z::PrepareGame();
    if (CursorManager_Z* cursors = gData.m_pCursorManager) cursors->ChangeState(Name_Z("Default"), 0);
    SetInGameManager();
    if (GameManager_Z* gm = gData.m_pGameManager; gm && m_Game.IsValid()) gm->SwitchGameToMono(gm->GetGameId(m_Game));
    if (MenuManager* menu = GetGameMenuManager()) menu->StartFade(1, 0, 6);
}

void EmptyLogicAgent::SetInGameManager()
{
    BaseLogicAgent_Z::SetInGameManager();
    HideIngameDatas(0);
}
