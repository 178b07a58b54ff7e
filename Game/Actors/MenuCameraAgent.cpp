// The front-end screens' camera: its agent and the cuts and eased moves between the
// numbered stations of a menu scene.
#include "Actors/MenuCameraAgent.h"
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
#include <cstdio>

// ---- agent -------------------------------------------------------------------------------

MenuCameraAgent::MenuCameraAgent()
{
    ClearFlags(AGENT_FLAG_CAMERA_ZONE);
    SetFlags(AGENT_FLAG_HELD);
}

void MenuCameraAgent::InitClass()
{
    CameraAgent_Z::InitClass();
    DeclareClass<MenuCameraAgent>({&MenuCameraAgent::ChangeCameraPos, &MenuCameraAgent::EndChangeCameraPos});
}

void MenuCameraAgent::Init()
{
    CameraAgent_Z::Init();
    if (ClassManager_Z* cm = gData.m_pClassManager) m_Manipulator = cm->NewObject(Name_Z("MenuManipulatorCamera"));
    if (MenuManipulatorCamera* m = GetMenuManipulator()) m->Activate();
}

MenuManipulatorCamera* MenuCameraAgent::GetMenuManipulator() const
{
    return dynamic_cast<MenuManipulatorCamera*>(m_Manipulator.GetPtr());
}

void MenuCameraAgent::OnChangeCameraPos()
{
    MenuManipulatorCamera* m = GetMenuManipulator();
    for (ABC_Message* msg = GetFirstMessage(MSGLIST_CURRENT); msg; msg = GetNextMessage(MSGLIST_CURRENT)) {
        if (msg->m_nId != MSG_CAMERA_CHANGE_POS) continue;
        m_nStation = s32(msg->m_fParam);
        if (m) m->ChangePos(m_nStation, 0);
    }
}

int MenuCameraAgent::ChangeCameraPos(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&MenuCameraAgent::ChangeCameraPos, call, b, {}, MSG_CAMERA_CHANGE_POS,
                           &MenuCameraAgent::OnChangeCameraPos);
}

int MenuCameraAgent::EndChangeCameraPos(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&MenuCameraAgent::EndChangeCameraPos, call, b, {}, MSG_CAMERA_MOVE_END,
                           &MenuCameraAgent::OnEndChangeCameraPos);
}

// ---- manipulator -------------------------------------------------------------------------

namespace {

Camera_Z* MenuCameraOf(Node_Z* node)
{
    return node ? dynamic_cast<Camera_Z*>(static_cast<Object_Z*>(node->GetObject())) : nullptr;
}

} // namespace

MenuManipulatorCamera::MenuManipulatorCamera() = default;

MenuManipulatorCamera::~MenuManipulatorCamera() = default;

void MenuManipulatorCamera::Reset() { CameraEngineZone_Z::Reset(); }

void MenuManipulatorCamera::ChangePos(long station, char animated)
{
    Node_ZHdl nodeHdl = GetCameraNode();
    Node_Z* node = nodeHdl;
    if (!node) return;
    Camera_Z* camera = MenuCameraOf(node);
    World_ZHdl worldHdl = GetWorld();
    World_Z* world = worldHdl;
    if (!world) return;
    char posName[32], targetName[32];
    snprintf(posName, sizeof(posName), "POSCAM%ld", station);
    snprintf(targetName, sizeof(targetName), "TARGET%ld", station);
    Node_ZHdl posNode = world->GetNodeByName(Name_Z(posName));
    Node_ZHdl targetNode = world->GetNodeByName(Name_Z(targetName));
    if (!posNode.IsValid() || !targetNode.IsValid()) return;
    m_EndTarget = targetNode->GetWorldTranslation();
    m_EndPos = posNode->GetWorldTranslation();
    if (camera) {
        CameraZoneData_Z data;
        if (world->GetCameraZone(m_EndPos, data, 0)) {
            CameraZoneInterpolData_Z result;
            CameraZone_Z* zone = data.m_CameraZone;
            if (zone && zone->GetCameraZoneInterpol(m_EndPos, m_EndTarget, data, result)) {
                camera->SetFov(result.m_Fov);
                camera->SetFarClip(result.m_FarClip);
                camera->SetNearClip(result.m_NearClip);
            }
        }
    }
    Pos = s32(station);
    m_fTimer = 0.0f;
    m_bWaiting = 1;
    m_bMoveSet = 1;
    if (animated) {
        m_StartPos = m_CurrentPos = node->GetWorldTranslation();
        m_StartTarget = m_CurrentTarget = camera ? camera->GetTarget() : m_EndTarget;
        Activate();
        return;
    }
    m_StartPos = m_CurrentPos = m_EndPos;
    m_StartTarget = m_CurrentTarget = m_EndTarget;
    if (camera) camera->SetTarget(m_EndTarget);
    node->SetTranslation(m_EndPos);
    node->Changed();
    node->Update();
    Deactivate();
}

void MenuManipulatorCamera::Update(f32 dt)
{
    if (m_nViewport < 0) return;
    Node_ZHdl nodeHdl = GetCameraNode();
    Node_Z* node = nodeHdl;
    if (!node) return;
    if (m_bFirstUpdate) {
        ChangePos(Pos, 0);
        m_bFirstUpdate = 0;
        if (!IsActive()) return;    // the cut is done
    }
    Camera_Z* camera = MenuCameraOf(node);
    if (!m_bMoveSet) {
        // No station was ever found: the move keeps the present view.
        m_StartPos = m_EndPos = m_CurrentPos = node->GetTranslation();
        m_StartTarget = m_EndTarget = m_CurrentTarget = camera ? camera->GetTarget() : Vec3f(0.0f, 0.0f, 0.0f);
        m_bMoveSet = 1;
        m_bWaiting = 0;
        m_fTimer = 0.0f;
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
    m_CurrentTarget = m_StartTarget + (m_EndTarget - m_StartTarget) * s;
    if (camera) camera->SetTarget(m_CurrentTarget);
    m_CurrentPos = m_StartPos + (m_EndPos - m_StartPos) * s;
    node->SetTranslation(m_CurrentPos);
    node->Changed();
    node->Update();
    if (!complete) return;
    if (ScriptManager_Z* sm = GetGameScriptManager()) {
        Game_ZHdl game = sm->GetMainGame();
        if (Game_Z* g = game)
            if (CameraAgent_Z* first = g->GetCameraAgent(0)) Send(MSG_CAMERA_MOVE_END, first, END_PARAM);
        if (BaseLogicAgent_Z* logic = sm->GetLogicAgent()) Send(MSG_CAMERA_MOVE_END, logic, END_PARAM);
    }
    Deactivate();
}
