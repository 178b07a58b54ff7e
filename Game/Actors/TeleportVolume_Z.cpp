// Teleport volumes: the entry (108), the registration at the game's start (224), and the
// arrival's start and end, which the mission logic agent's fades call.
#include "Actors/TeleportVolume_Z.h"
#include "Actors/Player_Z.h"
#include "Actors/PlayerMove_Z.h"
#include "Actors/SplineCamera_Z.h"
#include "Agents/CameraAgent_Z.h"
#include "Agents/Game_Z.h"
#include "Core/Console_Z.h"
#include "Core/MathTools_Z.h"
#include "Missions/MissionLogicManager.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include "Shell/ScriptManager_Z.h"
#include "ABC_Message_Game.h"

namespace {

MissionLogicManager* Missions()
{
    // The result is null when there is no level agent.
    LevelAgent_Z* level = GetGameLevelAgent();
    return level ? (MissionLogicManager*)level->GetMissionManager() : nullptr;
}

Player_Z* FirstPlayer(Game_Z* game)
{
    // The result is null when the first player agent is not a Player_Z.
    return game ? dynamic_cast<Player_Z*>(game->GetPlayerAgent(0).GetPtr()) : nullptr;
}

// The current camera manipulator of the main game's first camera agent, when it is a spline
// camera.
SplineCamera_Z* MainSplineCamera(Game_Z* game)
{
    if (!game) return nullptr;
    CameraAgent_ZHdl agentHdl = game->GetCameraAgent(0);
    CameraAgent_Z* agent = agentHdl;
    if (!agent) return nullptr;
    CameraEngine_ZHdl manip = agent->GetCameraManipulator(-1);
    return dynamic_cast<SplineCamera_Z*>(manip.GetPtr());
}

} // namespace

void TeleportVolume_Z::InitClass()
{
    VolumeAgent_Z::InitClass();
    // Two behaviours are declared: PlayerIn reacts to MSG_PLAYER_IN and Register to MSG_REGISTER.
    DeclareClass<TeleportVolume_Z>({&TeleportVolume_Z::PlayerIn, &TeleportVolume_Z::Register});
}

void TeleportVolume_Z::Init()
{
    VolumeAgent_Z::Init();
    ActivateCategory(CATEGORY_DEFAULT);
    // A volume id and target level of -1 mean the volume is not registered yet; OnRegister fills
    // them in.
    m_nVolumeId = -1;
    m_nTargetLevel = -1;
    // A volume counts as same-world until OnRegister compares the destination's name with the
    // world's name.
    m_bSameWorld = 1;
}

void TeleportVolume_Z::Reset()
{
    VolumeAgent_Z::Reset();
    ActivateCategory(CATEGORY_DEFAULT);
}

// ---- Behaviours ---------------------------------------------------------------------------

int TeleportVolume_Z::PlayerIn(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&TeleportVolume_Z::PlayerIn, call, b, {}, MSG_PLAYER_IN, &TeleportVolume_Z::OnPlayerIn);
}

void TeleportVolume_Z::OnPlayerIn()
{
    // An entry by anything but a player with a move component is ignored here.
    Player_Z* player = dynamic_cast<Player_Z*>(GetLastMessageSender().GetPtr());
    PlayerMove_Z* move = player ? player->GetPlayerMove() : nullptr;
    if (!move) return;
    if (!m_bSameWorld && m_nTargetLevel == -1) {
        // NOTE: a launch of level -1 would be refused anyway, with the dog's input gone.
        ConsoleReport("TeleportVolume_Z : volume %d leads to no level; entry ignored", int(m_nVolumeId));
        FlushMessage(MSG_PLAYER_IN);
        return;
    }
    // Input is suspended and the move reset on both paths, so the player stays still through the
    // fade or the level launch. EndTeleport restores input.
    player->SuspendInput();
    move->ResetForTeleport();
    MissionLogicManager* missions = Missions();
    // Float param 1 is stored as the target volume id with flag 0. The volume whose id matches it
    // at registration becomes the arrival point.
    if (missions) missions->SetTargetVolumeId(long(GetFloatParam(1)), 0);
    // In the same world only the arrival sound and the teleport fade start here; the player is
    // placed later.
    if (m_bSameWorld) {
        if (BaseLogicAgent_Z* logic = GetGameLogicAgent()) logic->PlayCodeSound(SOUND_ARRIVAL, 0, Node_ZHdl(), 0);
        if (MenuManager* menu = GetGameMenuManager()) menu->StartFade(0, 0, FADE_TELEPORT);
    } else {
        if (missions) missions->Deactivate();
        if (BaseLogicAgent_Z* logic = GetGameLogicAgent()) logic->ExitGame();
        LevelAgent_Z* level = GetGameLevelAgent();
        SaveSlot slot = level ? level->GetCurrentSaveState()->GetCurrentSlot() : SaveSlot(nullptr);
        // When the outro mode is available and the target is the town, the outro level is launched
        // instead and free mode is unlocked.
        if (level && slot.IsModeAvailable(MODE_OUTRO) == 1 && m_nTargetLevel == LEVEL_TOWN) {
            if (missions) missions->UnlockFreeMode();
            level->LaunchLevel(LEVEL_OUTRO, 1);
        } else if (level) {
            level->LaunchLevel(m_nTargetLevel, 1);
        }
    }
    // One entry starts one teleport.
    FlushMessage(MSG_PLAYER_IN);
}

int TeleportVolume_Z::Register(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&TeleportVolume_Z::Register, call, b, {}, MSG_REGISTER, &TeleportVolume_Z::OnRegister);
}

void TeleportVolume_Z::OnRegister()
{
    // Param 0 is the destination node. Its name gives the target level and, compared with the
    // world's name, whether the teleport stays in this world.
    Node_Z* destination = GetNodeParam(0);
    const Name_Z name = destination ? destination->GetName() : Name_Z();
    // Without a destination the target level is -1, which OnPlayerIn refuses when the volume leads
    // to another world.
    m_nTargetLevel = destination ? s32(LevelAgent_Z::GetLevelFromMissionName(name)) : -1;
    MissionLogicManager* missions = Missions();
    if (missions) missions->AddTeleportVolume(TeleportVolume_ZHdl(GetHandle()));
    Game_ZHdl game = GetGameMainGame();
    Game_Z* g = game;
    World_Z* world = g ? (World_Z*)g->GetWorld() : nullptr;
    m_bSameWorld = destination && world && name == world->GetName() ? 1 : 0;
    long id = -1;
    char flag = 0;
    if (missions) missions->GetTargetVolumeId(id, flag);
    m_nVolumeId = s32(GetFloatParam(0));
    // A volume that registers while its id is the stored target with flag 0 is the arrival point,
    // so the player is placed on it at once.
    if (missions && id == m_nVolumeId && flag == 0) TeleportStart();
}

// ---- The arrival --------------------------------------------------------------------------

void TeleportVolume_Z::TeleportStart()
{
    Game_ZHdl game = GetGameMainGame();
    Game_Z* g = game;
    Player_Z* player = FirstPlayer(g);
    PlayerMove_Z* move = player ? player->GetPlayerMove() : nullptr;
    Node_Z* node = m_Node;
    if (move && node) {
        const Mat3x3& rot = node->GetRotInWorld();
        // The third row of the node's world rotation is its forward axis. The yaw is atan2(x, z),
        // so forward (0,0,1) gives 0 and (1,0,0) gives pi/2.
        const Vec3f d(rot.m[2][0], rot.m[2][1], rot.m[2][2]);
        const f32 yaw = Atan2(d.x, d.z);
        move->SetPosAndRot(node->GetWorldTranslation(), Quat(rot), 0);
        move->SetYawAngle(yaw);
        move->SetCurrentDir(d);
    }
    // Snap makes the spline camera hold its look-at on the zone's point until EndTeleport asks for
    // release.
    if (SplineCamera_Z* camera = MainSplineCamera(g)) camera->SetSnap(1);
}

void TeleportVolume_Z::EndTeleport()
{
    Game_ZHdl game = GetGameMainGame();
    Game_Z* g = game;
    if (Player_Z* player = FirstPlayer(g)) player->RestoreInput();
    // A target id of -1 clears the stored arrival target.
    if (MissionLogicManager* missions = Missions()) missions->SetTargetVolumeId(-1, 0);
    // Release lets the spline camera drop the snap once its target comes within RELEASE_DISTANCE
    // of the zone's look-at.
    if (SplineCamera_Z* camera = MainSplineCamera(g)) camera->SetRelease(1);
}
