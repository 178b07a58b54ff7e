// The title screen: the logo of the current language, and A and B held together by the
// first player to go on.
#include "Shell/TitleLogicAgent.h"
#include "Shell/ScriptManager_Z.h"
#include "Hud/InGameManager.h"
#include "Agents/GameManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/LanguageManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Services/CursorManager_Z.h"
#include "Services/InputPlatForm_Z.h"
#include "Services/RVLSaveManager_Z.h"
#include "ABC_Message_Game.h"

// Indexed by language id minus one: SetInGameManager shows entry i only when the current language
// id equals i + 1, so with id 3 only the third entry stays visible and every other logo found in
// the TITLE node is hidden.
const char* const TitleLogicAgent::logoElements[NB_LOGOS] = {
    "LOGOTAVELUNE_ENGLISH", "LOGOTAVELUNE_FRENCH",  "LOGOTAVELUNE_GERMAN",   "LOGOTAVELUNE_SPANISH",
    "LOGOTAVELUNE_ITALIAN", "LOGOTAVELUNE_DEUTCH", "LOGOTAVELUNE_JAPANESE",
};

TitleLogicAgent::~TitleLogicAgent()
{
    // Detaches the updater started in Init from this agent, when there is one.
    if (AgentUpdaterManipulator* updater = m_Updater) updater->SetTarget(nullptr);
}

void TitleLogicAgent::Init()
{
    BaseLogicAgent_Z::Init();
    m_Updater = AgentUpdaterManipulator::Start(this);
    // One bit per button per player, laid out player by player: button b of player p is bit b +
    // BUTTONS_PER_PLAYER * p. ActionButtonDown and ActionButtonUp do nothing while the size is
    // still zero, before Init.
    m_HeldButtons.SetSize(NB_PLAYERS * BUTTONS_PER_PLAYER);
    m_HeldButtons.ClearAllBits();
    m_bInputChanged = 0;
}

int TitleLogicAgent::MarkHandles()
{
    // The updater handle is marked only when the base marking succeeds; otherwise 0 is returned at
    // once.
    if (!BaseLogicAgent_Z::MarkHandles()) return 0;
    if (BaseObject_Z* updater = m_Updater) updater->MarkHandles();
    return 1;
}

void TitleLogicAgent::PrepareGame()
{
    if (CursorManager_Z* cursors = gData.m_pCursorManager) cursors->ChangeState(Name_Z("Default"), 0);
    SetInGameManager();
    BaseLogicAgent_Z::PrepareGame();
    GameManager_Z* gm = gData.m_pGameManager;
    // Switches to mono only when a game manager exists and m_Game is valid.
    if (gm && m_Game.IsValid()) gm->SwitchGameToMono(gm->GetGameId(m_Game));
    if (MenuManager* menu = GetGameMenuManager()) menu->StartFade(1, 0, 6);
    ABC_ScriptManager* runtime = gData.m_pScriptManager;
    if (Game_Z* game = m_Game)
        if (CameraAgent_Z* camera = game->GetCameraAgent(0); camera && runtime) runtime->Send(MSG_CAMERA_CHANGE_POS, camera, 1.0f);
    if (runtime) runtime->Cycle(0.0f);
}

void TitleLogicAgent::StartGame()
{
    BaseLogicAgent_Z::StartGame();
    if (CursorManager_Z* cursors = gData.m_pCursorManager) cursors->HideCursor(1, 0);
}

void TitleLogicAgent::SetInGameManager()
{
    BaseLogicAgent_Z::SetInGameManager();
    ScriptManager_Z* sm = GetGameScriptManager();
    InGameManager* hud = sm ? (InGameManager*)sm->m_InGameManager : nullptr;
    if (!hud) return;
    hud->InitInGame("Title", 1);
    HideIngameDatas(0);
    // Without a language manager, id 1 is used, which keeps the first logo shown.
    const s32 language = gData.m_pLanguageManager ? gData.m_pLanguageManager->GetCurLanguageId() : 1;
    for (int i = 0; i < NB_LOGOS; ++i)
        if (InGameElement* logo = hud->FindNodeElementByName(Name_Z("TITLE"), Name_Z(logoElements[i]), Name_Z("")))
            logo->SetHidden(language == i + 1 ? 0 : 1);
}

void TitleLogicAgent::ResetInGameManager()
{
    BaseLogicAgent_Z::ResetInGameManager();
    ScriptManager_Z* sm = GetGameScriptManager();
    if (SentenceManager* sentences = sm ? (SentenceManager*)sm->GetSentenceManager() : nullptr) sentences->SortSentences();
}

// The first player, from 0 upward, whose pointer input id equals the device wins; -1 when there is
// no input platform or no player matches.
long TitleLogicAgent::PlayerOfDevice(long device)
{
    InputPlatForm_Z* input = gData.m_pInput;
    if (!input) return -1;
    for (long p = 0; p < NB_PLAYERS; ++p)
        if (input->GetPointerInputId(p) == device) return p;
    return -1;
}

bool TitleLogicAgent::IsButtonHeld(long button, long player) const
{
    // Rejecting out-of-range arguments keeps one player's button from reading another player's
    // bits: button 3 of player 1 is bit 3 + BUTTONS_PER_PLAYER.
    if (button < 0 || button >= BUTTONS_PER_PLAYER || player < 0 || player >= NB_PLAYERS) return false;
    const s32 bit = s32(button + BUTTONS_PER_PLAYER * player);
    return bit < m_HeldButtons.GetSize() && m_HeldButtons.GetBit(bit);
}

void TitleLogicAgent::ActionButtonDown(long button, long device)
{
    const LevelAgent_Z* level = GetGameLevelAgent();
    // Presses are dropped while a level launch is pending; releases in ActionButtonUp are still
    // recorded.
    if (level && level->IsLaunchPending()) return;
    const long player = PlayerOfDevice(device);
    // NOTE: a button number outside the 20 of a player is ignored, not set in another's bits.
    if (player < 0 || button < 0 || button >= BUTTONS_PER_PLAYER || m_HeldButtons.GetSize() == 0) return;
    m_HeldButtons.SetBit(s32(button + BUTTONS_PER_PLAYER * player));
    // Tells Update there is a change to test; Update clears it again when the count is not two.
    m_bInputChanged = 1;
}

void TitleLogicAgent::ActionButtonUp(long button, long device)
{
    const long player = PlayerOfDevice(device);
    if (player < 0 || button < 0 || button >= BUTTONS_PER_PLAYER || m_HeldButtons.GetSize() == 0) return;
    m_HeldButtons.ClearBit(s32(button + BUTTONS_PER_PLAYER * player));
    m_bInputChanged = 1;
}

void TitleLogicAgent::Update(float)
{
    const ClassManager_Z* cm = gData.m_pClassManager;
    if ((cm && cm->GetWriteMode()) || !m_bInputChanged) return;
    // Only the first player's range is counted, and exactly two buttons must be held; with any
    // other count the flag is cleared, so the test waits for the next press or release.
    if (m_HeldButtons.CountSetBitsInRange(0, BUTTONS_PER_PLAYER - 1) != 2) {
        m_bInputChanged = 0;
        return;
    }
    // Two other buttons held: the test runs again every frame until they change.
    if (!m_HeldButtons.GetBit(s32(BUTTON_B)) || !m_HeldButtons.GetBit(s32(BUTTON_A))) return;
    // The title game is left and the updater deactivated before the next level is chosen.
    ExitGame();
    if (AgentUpdaterManipulator* updater = m_Updater) updater->Deactivate();
    LevelAgent_Z* level = GetGameLevelAgent();
    if (!level) return;
    const RVLSaveManager_Z* saves = gData.m_pSaveManager;
    // With saving enabled the profile level comes next; otherwise the save state is put on no
    // profile slot and the missions are set up again before the menu level is launched.
    if (saves && saves->saveEnabled) {
        level->LaunchLevel(PROFILE_LEVEL, 1);
        return;
    }
    level->GetCurrentSaveState()->SetCurrentSlotIndex(SaveData::NO_PROFILE);
    if (MissionLogicManager* missions = level->GetMissionManager()) missions->InitMissions();
    level->LaunchLevel(MENU_LEVEL, 1);
}
