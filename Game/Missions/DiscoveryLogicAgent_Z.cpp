// DiscoveryLogicAgent_Z: the hub's own flow (prepare, start, end, pause, train board,
// carousel). The characters and the object search have their own files.
#include "Missions/DiscoveryLogicAgent_Z.h"

// The search's behaviours (345, 346, 175, 284) join this list.
void DiscoveryLogicAgent_Z::InitClass()
{
    MissionLogicAgent_Z::InitClass();
    DeclareClass<DiscoveryLogicAgent_Z>({});
}

DiscoveryLogicAgent_Z::~DiscoveryLogicAgent_Z() = default;

void DiscoveryLogicAgent_Z::Init()
{
    MissionLogicAgent_Z::Init();
    m_SelectedObject = InteractiveObjectAgentHdl();
    m_bTrainArrival = 0;
    m_TrainPlace = Node_ZHdl();
}

int DiscoveryLogicAgent_Z::MarkHandles() { return MissionLogicAgent_Z::MarkHandles() ? 1 : 0; }

void DiscoveryLogicAgent_Z::Reset()
{
    MissionLogicAgent_Z::Reset();
    SetFlags(AGENT_FLAG_RUN_IN_PAUSE);
}

void DiscoveryLogicAgent_Z::SetGame(const Game_ZHdl& game) { MissionLogicAgent_Z::SetGame(game); }
void DiscoveryLogicAgent_Z::PrepareGame() { MissionLogicAgent_Z::PrepareGame(); }
void DiscoveryLogicAgent_Z::StartGame() { MissionLogicAgent_Z::StartGame(); }
void DiscoveryLogicAgent_Z::EndGame(long result)
{
    BaseLogicAgent_Z::EndGame(result);
    ExitGame();
}
void DiscoveryLogicAgent_Z::ExitGame() { BaseLogicAgent_Z::ExitGame(); }
void DiscoveryLogicAgent_Z::SetInGameManager() { MissionLogicAgent_Z::SetInGameManager(); }
bool DiscoveryLogicAgent_Z::IsPauseAvailable() { return MissionLogicAgent_Z::IsPauseAvailable(); }
bool DiscoveryLogicAgent_Z::PauseGame(long player) { return MissionLogicAgent_Z::PauseGame(player); }
bool DiscoveryLogicAgent_Z::StopPauseGame(long player) { return MissionLogicAgent_Z::StopPauseGame(player); }
void DiscoveryLogicAgent_Z::ResumeGame()
{
    ResetInGameManager();
    SetInGameManager();
}
void DiscoveryLogicAgent_Z::ConfirmSelect(const InGameElementHdl& button, long value) { MissionLogicAgent_Z::ConfirmSelect(button, value); }
void DiscoveryLogicAgent_Z::ClicOnTrainHUD(const InGameElementHdl&, long) {}
void DiscoveryLogicAgent_Z::StartTavelune() {}
