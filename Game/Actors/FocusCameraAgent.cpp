// The focus camera: its agent and the eased turn of its aim.
#include "Actors/FocusCameraAgent.h"
#include "Agents/CameraZone_Z.h"
#include "Agents/Camera_Z.h"
#include "Agents/Game_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"
#include "Render/Renderer_Z.h"
#include "Render/Viewport_Z.h"
#include "Render/World_Z.h"
#include "Shell/ScriptManager_Z.h"
#include "ABC_Message_Game.h"

// ---- agent -------------------------------------------------------------------------------

FocusCameraAgent::FocusCameraAgent()
{
    ClearFlags(AGENT_FLAG_CAMERA_ZONE);
    SetFlags(AGENT_FLAG_HELD);
}

void FocusCameraAgent::InitClass()
{
    CameraAgent_Z::InitClass();
    DeclareClass<FocusCameraAgent>({&FocusCameraAgent::ChangeCameraPos, &FocusCameraAgent::EndChangeCameraPos});
}

void FocusCameraAgent::Init()
{
    CameraAgent_Z::Init();
    if (ClassManager_Z* cm = gData.m_pClassManager) m_Manipulator = cm->NewObject(Name_Z("FocusCameraManipulator"));
}

FocusCameraManipulator* FocusCameraAgent::GetFocusManipulator() const
{
    return dynamic_cast<FocusCameraManipulator*>(m_Manipulator.GetPtr());
}

void FocusCameraAgent::OnChangeCameraPos()
{
    FocusCameraManipulator* m = GetFocusManipulator();
    if (!m) return;
    for (ABC_Message* msg = GetFirstMessage(MSGLIST_CURRENT); msg; msg = GetNextMessage(MSGLIST_CURRENT))
        if (msg->m_nId == MSG_CAMERA_CHANGE_POS) m->ChangePos(0);
}

int FocusCameraAgent::ChangeCameraPos(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&FocusCameraAgent::ChangeCameraPos, call, b, {}, MSG_CAMERA_CHANGE_POS,
                           &FocusCameraAgent::OnChangeCameraPos);
}

int FocusCameraAgent::EndChangeCameraPos(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&FocusCameraAgent::EndChangeCameraPos, call, b, {}, MSG_CAMERA_MOVE_END,
                           &FocusCameraAgent::OnEndChangeCameraPos);
}

// ---- manipulator -------------------------------------------------------------------------

namespace {

Camera_Z* CameraOf(Node_Z* node)
{
    return node ? dynamic_cast<Camera_Z*>(static_cast<Object_Z*>(node->GetObject())) : nullptr;
}

} // namespace

FocusCameraManipulator::FocusCameraManipulator() = default;

FocusCameraManipulator::~FocusCameraManipulator() = default;

void FocusCameraManipulator::Reset() { CameraEngineZone_Z::Reset(); }

void FocusCameraManipulator::ChangePos(char fromCurrentAim)
{
    Node_ZHdl nodeHdl = GetCameraNode();
    Node_Z* node = nodeHdl;
    if (!node) return;
    Camera_Z* camera = CameraOf(node);
    // The camera does not travel.
    m_StartPos = m_EndPos = m_CurrentPos = node->GetWorldTranslation();
    if (!m_bFocusSet && camera) SetFocusTarget(camera->GetTarget());
    if (fromCurrentAim && camera) m_StartTarget = m_CurrentTarget = camera->GetTarget();
    else m_StartTarget = m_CurrentTarget = m_FocusTarget;

    World_ZHdl worldHdl = GetWorld();
    if (World_Z* world = worldHdl; world && camera) {
        CameraZoneData_Z data;
        if (world->GetCameraZone(m_EndPos, data, 0)) {
            CameraZoneInterpolData_Z result;
            CameraZone_Z* zone = data.m_CameraZone;
            if (zone && zone->GetCameraZoneInterpol(m_EndPos, m_FocusTarget, data, result)) {
                camera->SetFov(result.m_Fov);
                camera->SetFarClip(result.m_FarClip);
                camera->SetNearClip(result.m_NearClip);
            }
        }
    }
    m_fTimer = 0.0f;
    m_bWaiting = 1;
    Activate();
}

void FocusCameraManipulator::Update(f32 dt)
{
    if (m_nViewport < 0) return;
    Node_ZHdl nodeHdl = GetCameraNode();
    Node_Z* node = nodeHdl;
    if (!node) return;
    if (m_bFirstUpdate) {
        ChangePos(1);
        m_bFirstUpdate = 0;
    }
    m_fTimer += dt;
    if (m_bWaiting) {
        if (m_fTimer < WAIT_TIME) return;
        m_bWaiting = 0;
        m_fTimer = 0.0f;
    }
    bool complete = false;
    if (m_fTimer >= MOVE_TIME) {
        m_fTimer = MOVE_TIME;
        complete = true;
    }
    const f32 s = 0.5f * (1.0f + Sin(PI_Z * m_fTimer / MOVE_TIME - HALFPI_Z));
    m_CurrentPos = m_StartPos + (m_EndPos - m_StartPos) * s;
    node->SetTranslation(m_CurrentPos);
    node->Changed();
    m_CurrentTarget = m_StartTarget + (m_FocusTarget - m_StartTarget) * s;
    if (Camera_Z* camera = CameraOf(node)) camera->SetTarget(m_CurrentTarget);
    if (!complete) return;

    if (ScriptManager_Z* sm = static_cast<ScriptManager_Z*>(gData.m_pScriptManager)) {
        Game_ZHdl game = sm->GetMainGame();
        if (Game_Z* g = game)
            if (CameraAgent_Z* first = g->GetCameraAgent(0)) Send(MSG_CAMERA_MOVE_END, first, END_PARAM);
        if (BaseLogicAgent_Z* logic = sm->GetLogicAgent()) Send(MSG_CAMERA_MOVE_END, logic, END_PARAM);
    }
    Deactivate();
}
