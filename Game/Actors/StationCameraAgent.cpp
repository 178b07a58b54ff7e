// The common part of the station-moving cameras: their agent's requests and the eased move of
// their manipulator.
#include "Actors/StationCameraAgent.h"
#include "Actors/StationCameraManipulator.h"
#include "Agents/CameraZone_Z.h"
#include "Agents/Camera_Z.h"
#include "Agents/Game_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include "Shell/ScriptManager_Z.h"
#include "ABC_Message_Game.h"

// ---- agent -------------------------------------------------------------------------------

StationCameraAgent::StationCameraAgent()
{
    // The camera-zone flag is cleared and the held flag set at construction; InitManipulator later
    // builds the manipulator.
    ClearFlags(AGENT_FLAG_CAMERA_ZONE);
    SetFlags(AGENT_FLAG_HELD);
}

void StationCameraAgent::InitManipulator(const char* className)
{
    CameraAgent_Z::Init();
    // The base Init runs first. The manipulator is then created by the class name passed in, so
    // each station camera picks its own manipulator class. Without a class manager nothing is
    // created.
    if (ClassManager_Z* cm = gData.m_pClassManager) m_Manipulator = cm->NewObject(Name_Z(className));
}

int StationCameraAgent::ChangeCameraPos(behavior_state_type call, ABC_Behavior* b)
{
    // This binds MSG_CAMERA_CHANGE_POS to OnChangeCameraPos through the generic message behaviour;
    // EndChangeCameraPos does the same for MSG_CAMERA_MOVE_END.
    return BehaveOnMessage(&StationCameraAgent::ChangeCameraPos, call, b, {}, MSG_CAMERA_CHANGE_POS,
                           &StationCameraAgent::OnChangeCameraPos);
}

int StationCameraAgent::EndChangeCameraPos(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&StationCameraAgent::EndChangeCameraPos, call, b, {}, MSG_CAMERA_MOVE_END,
                           &StationCameraAgent::OnEndChangeCameraPos);
}

// ---- manipulator -------------------------------------------------------------------------

StationCameraManipulator::StationCameraManipulator(f32 waitTime, f32 moveTime, u8 waiting, bool updateNode)
    : m_bWaiting(waiting), m_fWaitTime(waitTime), m_fMoveTime(moveTime), m_bUpdateNode(updateNode)
{
}

Camera_Z* StationCameraManipulator::CameraOf(Node_Z* node)
{
    return node ? dynamic_cast<Camera_Z*>(static_cast<Object_Z*>(node->GetObject())) : nullptr;
}

void StationCameraManipulator::TakeZoneLens(World_Z* world, Camera_Z* camera)
{
    // The lens comes from the camera zone that holds the end position, looked up with camera id 0.
    // With no zone, or no interpolation result, the camera's field of view and clip planes stay as
    // they were.
    if (!world || !camera) return;
    CameraZoneData_Z data;
    if (!world->GetCameraZone(m_EndPos, data, 0)) return;
    CameraZoneInterpolData_Z result;
    CameraZone_Z* zone = data.m_CameraZone;
    if (!zone || !zone->GetCameraZoneInterpol(m_EndPos, m_EndTarget, data, result)) return;
    camera->SetFov(result.m_Fov);
    camera->SetFarClip(result.m_FarClip);
    camera->SetNearClip(result.m_NearClip);
}

void StationCameraManipulator::Update(f32 dt)
{
    // A negative viewport index means the manipulator has no viewport yet, so nothing moves.
    if (m_nViewport < 0) return;
    Node_ZHdl nodeHdl = GetCameraNode();
    Node_Z* node = nodeHdl;
    if (!node) return;
    if (!BeginUpdate(*node)) return;
    m_fTimer += dt;
    // The wait phase runs first. When it ends the timer restarts at 0, so the move gets its whole
    // duration.
    if (m_bWaiting) {
        if (m_fTimer < m_fWaitTime) return;
        m_bWaiting = 0;
        m_fTimer = 0.0f;
    }
    bool complete = false;
    // Clamping the timer to the move time makes the last frame land exactly on the end position
    // and target.
    if (m_fTimer >= m_fMoveTime) {
        m_fTimer = m_fMoveTime;
        complete = true;
    }
    // This is a sine ease from 0 to 1. At timer 0, sin(-pi/2) gives s = 0; at half the move time s
    // = 0.5; at the full move time sin(pi/2) gives s = 1.
    const f32 s = 0.5f * (1.0f + Sin(PI_Z * m_fTimer / m_fMoveTime - HALFPI_Z));
    // The aim first: the node's update turns the camera toward it.
    m_CurrentTarget = m_StartTarget + (m_EndTarget - m_StartTarget) * s;
    if (Camera_Z* camera = CameraOf(node)) camera->SetTarget(m_CurrentTarget);
    m_CurrentPos = m_StartPos + (m_EndPos - m_StartPos) * s;
    node->SetTranslation(m_CurrentPos);
    node->Changed();
    // The node updates here only when the manipulator was built with updateNode set.
    if (m_bUpdateNode) node->Update();
    if (!complete) return;

    // On completion MSG_CAMERA_MOVE_END goes to the main game's first camera agent and to the
    // logic agent, and then the manipulator deactivates.
    if (ScriptManager_Z* sm = GetGameScriptManager()) {
        Game_ZHdl game = sm->GetMainGame();
        if (Game_Z* g = game)
            if (CameraAgent_Z* first = g->GetCameraAgent(0)) Send(MSG_CAMERA_MOVE_END, first, END_PARAM);
        if (BaseLogicAgent_Z* logic = sm->GetLogicAgent()) Send(MSG_CAMERA_MOVE_END, logic, END_PARAM);
    }
    Deactivate();
}
