// The front-end screens' camera: its agent and the cuts and eased moves between the
// numbered stations of a menu scene.
#include "Actors/MenuCameraAgent.h"
#include "Agents/Camera_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include "ABC_Message_Game.h"
#include <cstdio>

// ---- agent -------------------------------------------------------------------------------

void MenuCameraAgent::InitClass()
{
    // The base camera behaviours are declared before the two station-change behaviours.
    CameraAgent_Z::InitClass();
    DeclareClass<MenuCameraAgent>({&MenuCameraAgent::ChangeCameraPos, &MenuCameraAgent::EndChangeCameraPos});
}

void MenuCameraAgent::Init()
{
    InitManipulator("MenuManipulatorCamera");
    // The manipulator is activated only when the one created by name really is a
    // MenuManipulatorCamera.
    if (MenuManipulatorCamera* m = GetMenuManipulator()) m->Activate();
}

MenuManipulatorCamera* MenuCameraAgent::GetMenuManipulator() const
{
    return dynamic_cast<MenuManipulatorCamera*>(m_Manipulator.GetPtr());
}

void MenuCameraAgent::OnChangeCameraPos()
{
    MenuManipulatorCamera* m = GetMenuManipulator();
    // Each MSG_CAMERA_CHANGE_POS in the current list cuts straight to its station, taken from the
    // truncated float parameter. When several arrive in one frame, the last one decides where the
    // camera ends.
    for (ABC_Message* msg = GetFirstMessage(MSGLIST_CURRENT); msg; msg = GetNextMessage(MSGLIST_CURRENT)) {
        if (msg->m_nId != MSG_CAMERA_CHANGE_POS) continue;
        m_nStation = s32(msg->m_fParam);
        if (m) m->ChangePos(m_nStation, 0);
    }
}

// ---- manipulator -------------------------------------------------------------------------

MenuManipulatorCamera::MenuManipulatorCamera() : StationCameraManipulator(WAIT_TIME, MOVE_TIME, 0, true) {}

MenuManipulatorCamera::~MenuManipulatorCamera() = default;

void MenuManipulatorCamera::ChangePos(long station, char animated)
{
    // Stations are found by node name, so station 3 needs nodes "POSCAM3" and "TARGET3". If the
    // camera node, the world or either station node is missing, nothing changes, not even Pos.
    Node_ZHdl nodeHdl = GetCameraNode();
    Node_Z* node = nodeHdl;
    if (!node) return;
    Camera_Z* camera = CameraOf(node);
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
    TakeZoneLens(world, camera);
    // Pos records the station. m_bMoveSet marks the end points as valid so BeginUpdate keeps them.
    Pos = s32(station);
    m_fTimer = 0.0f;
    m_bWaiting = 1;
    m_bMoveSet = 1;
    // An animated change starts from where the camera is now and looks at its current target, or
    // at the end target without a camera. The active manipulator then eases the move.
    if (animated) {
        m_StartPos = m_CurrentPos = node->GetWorldTranslation();
        m_StartTarget = m_CurrentTarget = camera ? camera->GetTarget() : m_EndTarget;
        Activate();
        return;
    }
    // A cut makes start, current and end equal, places the node and target at once, and
    // deactivates the manipulator.
    m_StartPos = m_CurrentPos = m_EndPos;
    m_StartTarget = m_CurrentTarget = m_EndTarget;
    if (camera) camera->SetTarget(m_EndTarget);
    node->SetTranslation(m_EndPos);
    node->Changed();
    node->Update();
    Deactivate();
}

bool MenuManipulatorCamera::BeginUpdate(Node_Z& node)
{
    // On the first update the camera cuts to the station stored in Pos. When that station exists,
    // the cut deactivates the manipulator and the update stops here. When it does not, the update
    // carries on with the fallback below.
    if (m_bFirstUpdate) {
        ChangePos(Pos, 0);
        m_bFirstUpdate = 0;
        if (!IsActive()) return false;  // the cut is done
    }
    if (!m_bMoveSet) {
        // No station was ever found: the move keeps the present view.
        Camera_Z* camera = CameraOf(&node);
        m_StartPos = m_EndPos = m_CurrentPos = node.GetTranslation();
        m_StartTarget = m_EndTarget = m_CurrentTarget = camera ? camera->GetTarget() : Vec3f(0.0f, 0.0f, 0.0f);
        m_bMoveSet = 1;
        m_bWaiting = 0;
        m_fTimer = 0.0f;
    }
    return true;
}
