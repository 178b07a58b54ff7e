// DiscoveryLogicAgent_Z: the hub's own flow (prepare, start, end, pause, train board,
// carousel). The characters and the object search have their own files.
#include "Missions/DiscoveryLogicAgent_Z.h"
#include "Shell/ScriptManager_Z.h"
#include "Shell/ScriptInputManager_Z.h"
#include "Shell/LevelAgent_Z.h"
#include "Shell/MenuManager.h"
#include "Actors/Player_Z.h"
#include "Agents/GameManager_Z.h"
#include "Anim/AnimFrame_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Hud/InGameManager.h"
#include "Render/World_Z.h"
#include "Services/CursorManager_Z.h"
#include "Services/InputPlatForm_Z.h"

namespace {

constexpr long ARRIVAL_RTC = 1;             // the zone's first Train cut-scene: the arrival
constexpr long ARRIVAL_RTC_FLAGS = 5;       // fade in at the start, hold the last picture
constexpr long PAUSE_HELP_TEXT = 3;         // help text 3: sentence 606
// Passed to SetGainState together with PENDING_STARS when a star is pending.
constexpr long GAIN_STAR = 2;
constexpr char PENDING_STARS = 3;

// Null when there is no script manager.
InGameManager* Hud()
{
    ScriptManager_Z* sm = GetGameScriptManager();
    return sm ? (InGameManager*)sm->m_InGameManager : nullptr;
}

SaveData* Record()
{
    LevelAgent_Z* level = GetGameLevelAgent();
    return level ? level->GetCurrentSaveState() : nullptr;
}

// The main game's world, which PrepareGame searches for the train and carousel nodes; PlaceOthers
// uses m_Game's world instead.
World_Z* MainWorld()
{
    Game_ZHdl main = GetGameMainGame();
    Game_Z* game = main;
    return game ? (World_Z*)game->GetWorld().GetPtr() : nullptr;
}

Node_ZHdl MainWorldNode(const char* name)
{
    World_Z* world = MainWorld();
    return world ? world->GetNodeByName(Name_Z(name)) : Node_ZHdl();
}

// The same id is used to add the agent to the player context in PrepareGame and to remove it in
// ExitGame, so the two calls match; -1 without an input platform.
long PointerInputId()
{
    InputPlatForm_Z* input = gData.m_pInput;
    return input ? input->GetPointerInputId(0) : -1;
}

} // namespace

// The search's behaviours (345, 346, 175, 284).
void DiscoveryLogicAgent_Z::InitClass()
{
    MissionLogicAgent_Z::InitClass();
    // The base declares its behaviours first; these four are added on top.
    DeclareClass<DiscoveryLogicAgent_Z>({&DiscoveryLogicAgent_Z::OnMovement, &DiscoveryLogicAgent_Z::OnMovTimeEnd,
                                         &DiscoveryLogicAgent_Z::OnCamMoveEnd, &DiscoveryLogicAgent_Z::OnSprunelExplainEnd});
}

DiscoveryLogicAgent_Z::~DiscoveryLogicAgent_Z() = default;

void DiscoveryLogicAgent_Z::Init()
{
    MissionLogicAgent_Z::Init();
    ActivateCategory(CATEGORY_DEFAULT);
    m_SelectedObject = InteractiveObjectAgentHdl();
    m_bTrainArrival = 0;
    m_TrainPlace = Node_ZHdl();
}

int DiscoveryLogicAgent_Z::MarkHandles()
{
    // The search handles are marked only when the base marking succeeded.
    if (!MissionLogicAgent_Z::MarkHandles()) return 0;
    MarkSearchHandles();
    return 1;
}

void DiscoveryLogicAgent_Z::Reset()
{
    MissionLogicAgent_Z::Reset();
    // The engine's reset clears it; the quit dialog must keep working in pause.
    SetFlags(AGENT_FLAG_RUN_IN_PAUSE);
}

void DiscoveryLogicAgent_Z::SetGame(const Game_ZHdl& game) { MissionLogicAgent_Z::SetGame(game); }

void DiscoveryLogicAgent_Z::SetInGameManager()
{
    // The layout is set up before the base call; then the accessories and train includes are set
    // up over it.
    InGameManager* hud = Hud();
    if (hud) hud->InitInGame(LAYOUT_NAME, 1);
    MissionLogicAgent_Z::SetInGameManager();
    if (hud) {
        if (InGameInclude* accessories = hud->FindIncludeByName(Name_Z("ACCESSORIES"))) {
            accessories->SetHidden(0);
            for (const char* name : {"WIIMOVE_OBJ", "DETECTOR_OBJ"})
                if (InGameElement* e = hud->FindNodeElementByName(Name_Z("ACCESSORIES_GRP"), Name_Z(name),
                                                                  Name_Z("ACCESSORIES")))
                    e->SetHidden(1);
        }
        if (InGameInclude* train = hud->FindIncludeByName(Name_Z("TRAIN"))) {
            // Depends on m_Train, so PrepareGame must find the train before calling this.
            if (Train* t = m_Train) {
                train->SetHidden(0);
                t->ShowHud(0);
            } else {
                train->SetHidden(1);
                hud->SetActiveGroupByName(Name_Z("TRAIN_GRP"), 0, 1, Name_Z("TRAIN"));
            }
        }
    }
    // Called last, so the HUD data are shown again, also through ResumeGame.
    HideIngameDatas(0);
}

void DiscoveryLogicAgent_Z::PrepareGame()
{
    AddAndActivatePlayer();
    GameManager_Z* gm = gData.m_pGameManager;
    if (gm && m_Game.IsValid()) gm->SwitchGameToMono(gm->GetGameId(m_Game));
    if (CursorManager_Z* cursors = gData.m_pCursorManager) cursors->ChangeState(Name_Z("Default"), 0);

    SaveData* record = Record();
    if (record) {
        SaveSlot slot = record->GetCurrentSlot();
        // The first entry into a slot marks it started and asks for a save on exit.
        if (slot.IsStarted() == 0) {
            slot.SetStarted(1);
            m_bSaveOnExit = 1;
        }
        // Characters are placed only when a zone is set and the mode is not hide.
        if (slot.GetZone() != -1 && slot.GetMode() != SaveSlot::MODE_HIDE) PlaceOthers();
    }

    Node_ZHdl trainNode = MainWorldNode("Train");
    if (Node_Z* node = trainNode) {
        Train* train = dynamic_cast<Train*>(node->GetAgent().GetPtr());
        // m_Train is null when the Train node's agent is not a Train; the two places are looked up
        // only when the node exists.
        m_Train = train ? TrainHdl(train->GetHandle()) : TrainHdl();
        m_TrainDogPlace = MainWorldNode("Pos_Pommet_Train");
        m_TrainPlace = MainWorldNode("Pos_Train");
    }

    SetInGameManager();
    MissionLogicAgent_Z::PrepareGame();

    // Player 0 is bound to the first pointer, and the agent is registered for player input on the
    // same device.
    const long pointer = PointerInputId();
    if (Game_Z* game = m_Game) {
        Agent_ZHdl first = game->GetPlayerAgent(0);
        if (Player_Z* player = dynamic_cast<Player_Z*>(first.GetPtr())) player->SetInputId(pointer);
    }
    if (InputPlatForm_Z* input = gData.m_pInput) input->LoadMovementFile(GESTURE_FILE);
    if (ScriptInputManager_Z* input = gData.m_pScriptInputManager)
        input->AddAgentToContextAndDevice(INPUT_CONTEXT_PLAYER, pointer, ABC_AgentHdl(GetHandle()));
    const Game_ZHdl main = GetGameMainGame();
    if (ScriptManager_Z* sm = GetGameScriptManager())
        if (Game_Z* g = main) sm->GetCameraInfosFromSpline(g->GetWorld());

    LevelAgent_Z* level = GetGameLevelAgent();
    bool arrivalStarted = false;
    if (level && level->m_bTrainArrived) {
        MissionLogicManager* manager = m_MissionManager;
        const long rtc = manager ? manager->GetTrainRTCId(ARRIVAL_RTC) : -1;
        // Cleared after PlaceOthers has read it, so the Train rows depended on it.
        level->m_bTrainArrived = 0;
        // Both the train and a cut-scene id are needed; m_bTrainArrival tells DoRtcEnd to show the
        // train and dog again and fade in.
        if (Train* train = m_Train; train && rtc != -1) {
            train->SetRideState(1);
            level->LoadAndStartRtc(rtc, ARRIVAL_RTC_FLAGS, Node_ZHdl(), Name_Z("BasicRtcAgent_Z"));
            m_bTrainArrival = 1;
            HideIngameDatas(1);
            arrivalStarted = true;
        } else {
            // NOTE: nothing would ever end a cut-scene that was not started: the fade-in starts
            // at once and the HUD stays shown, instead of a black screen for good.
            ConsoleReport("DiscoveryLogicAgent : arrival by train without %s; the hub fades in at once",
                          m_Train.IsValid() ? "a Train cut-scene for this zone" : "a train in this world");
        }
    }
    // With an arrival started, DoRtcEnd does this fade when the cut-scene ends.
    if (!arrivalStarted)
        if (MenuManager* menu = GetGameMenuManager()) menu->StartFade(1, 0, FADE_START);

    StartTavelune();
}

void DiscoveryLogicAgent_Z::StartGame()
{
    MissionLogicAgent_Z::StartGame();
    RestorePlayersInput();
    MissionLogicManager* manager = m_MissionManager;
    // A pending star goes to the game's logic agent once; the flag is then cleared so it is not
    // given again.
    if (manager && manager->IsStarPending()) {
        if (auto* logic = dynamic_cast<MissionLogicAgent_Z*>(GetGameLogicAgent())) logic->SetGainState(GAIN_STAR, 0, PENDING_STARS);
        manager->SetStarPending(0);
    }
}

// The hub has no jingle and no result: it leaves at once, whatever the result.
void DiscoveryLogicAgent_Z::EndGame(long result)
{
    BaseLogicAgent_Z::EndGame(result);
    ExitGame();
}

// No mission ends and no level is launched here: the caller launches the next level.
void DiscoveryLogicAgent_Z::ExitGame()
{
    // The manager is taken from the level agent, and input is removed with the id that PrepareGame
    // registered.
    BaseLogicAgent_Z::ExitGame();
    if (LevelAgent_Z* level = GetGameLevelAgent())
        if (MissionLogicManager* manager = level->GetMissionManager()) manager->Deactivate();
    SuspendPlayersInput();
    if (ScriptInputManager_Z* input = gData.m_pScriptInputManager)
        input->RemoveAgentFromContextAndDevice(INPUT_CONTEXT_PLAYER, PointerInputId(), ABC_AgentHdl(GetHandle()));
}

bool DiscoveryLogicAgent_Z::IsPauseAvailable()
{
    if (!MissionLogicAgent_Z::IsPauseAvailable()) return false;
    // Pause is refused while the gesture help sound plays.
    return !IsPlayingCodeSound(SOUND_GESTURE_HELP, Node_ZHdl());
}

bool DiscoveryLogicAgent_Z::PauseGame(long player)
{
    // Calls BaseLogicAgent_Z's pause directly; on refusal none of the hub's pause setup runs.
    if (!BaseLogicAgent_Z::PauseGame(player)) return false;
    ResetInteractiveObject(1);
    m_nPauseSound = SOUND_PAUSE_HUB;
    m_nDefaultHelpSentence = PAUSE_HELP_SENTENCE;
    // The help text lasts as long as the pause sound.
    SetHelpSentence(PAUSE_HELP_TEXT, GetSoundDuration(SOUND_PAUSE_HUB));
    m_HoveredElement = InGameElementHdl();
    ActivateValidation(1, 1);
    return true;
}

bool DiscoveryLogicAgent_Z::StopPauseGame(long player)
{
    if (!MissionLogicAgent_Z::StopPauseGame(player)) return false;
    HUD_RestorePlayerContext();
    return true;
}

void DiscoveryLogicAgent_Z::ResumeGame()
{
    // Rebuilds the HUD, used after the declining answer in DoRtcEnd.
    ResetInGameManager();
    SetInGameManager();
}

void DiscoveryLogicAgent_Z::ConfirmSelect(const InGameElementHdl&, long value)
{
    // 1 quits to the main menu, 0 resumes; any other value does nothing.
    if (value == 1) {
        ExitGame();
        ReturnToMainMenu();
    } else if (value == 0) {
        StopPauseGame(1);
    }
}

void DiscoveryLogicAgent_Z::ClicOnTrainHUD(const InGameElementHdl&, long destination)
{
    Train* train = m_Train;
    if (!train) return;
    LevelAgent_Z* level = GetGameLevelAgent();
    // The destination is stored before the train leaves; without a level agent the train gets -1
    // as its start level.
    if (level) level->SetFollowLevel(s32(destination));
    train->GoToDestination(level ? level->GetCurrentLevel() : -1, destination);
}

void DiscoveryLogicAgent_Z::StartTavelune()
{
    SaveData* record = Record();
    if (!record) return;
    SaveSlot slot = record->GetCurrentSlot();
    // Only in the Town zone, and only while the old man is at the carousel.
    if (slot.GetZone() != TOWN_ZONE || slot.GetOldManState() != OLD_MAN_CAROUSEL) return;
    // The node is looked up once and cached in m_CarouselNode.
    if (!m_CarouselNode.IsValid()) m_CarouselNode = MainWorldNode("Tavelune_Start");
    World_Z* world = MainWorld();
    if (!world || !m_CarouselNode.IsValid()) return;
    if (AnimFrame_Z* anim = world->GetAnimationOnNode(m_CarouselNode)) anim->DoStart(0.0f, 0.0f, -1.0f);
}
