// The focus camera: its agent and the eased turn of its aim.
#include "Actors/FocusCameraAgent.h"
#include "Agents/Camera_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include "ABC_Message_Game.h"

// ---- agent -------------------------------------------------------------------------------

void FocusCameraAgent::InitClass()
{
    CameraAgent_Z::InitClass();
    // Registers the two behaviours this agent answers to, after the base class's own.
    DeclareClass<FocusCameraAgent>({&FocusCameraAgent::ChangeCameraPos, &FocusCameraAgent::EndChangeCameraPos});
}

// GetFocusManipulator returns null when the made object is not a FocusCameraManipulator.
void FocusCameraAgent::Init() { InitManipulator("FocusCameraManipulator"); }

FocusCameraManipulator* FocusCameraAgent::GetFocusManipulator() const
{
    return dynamic_cast<FocusCameraManipulator*>(m_Manipulator.GetPtr());
}

void FocusCameraAgent::OnChangeCameraPos()
{
    FocusCameraManipulator* m = GetFocusManipulator();
    if (!m) return;
    // Each change message restarts the turn with ChangePos(0), so the aim starts from the end
    // target.
    for (ABC_Message* msg = GetFirstMessage(MSGLIST_CURRENT); msg; msg = GetNextMessage(MSGLIST_CURRENT))
        if (msg->m_nId == MSG_CAMERA_CHANGE_POS) m->ChangePos(0);
}

// ---- manipulator -------------------------------------------------------------------------

FocusCameraManipulator::FocusCameraManipulator() : StationCameraManipulator(WAIT_TIME, MOVE_TIME, 1, false) {}

FocusCameraManipulator::~FocusCameraManipulator() = default;

void FocusCameraManipulator::ChangePos(char fromCurrentAim)
{
    Node_ZHdl nodeHdl = GetCameraNode();
    Node_Z* node = nodeHdl;
    if (!node) return;
    Camera_Z* camera = CameraOf(node);
    // The camera does not travel.
    m_StartPos = m_EndPos = m_CurrentPos = node->GetWorldTranslation();
    // The first call seeds the focus from wherever the camera already looks.
    if (!m_bFocusSet && camera) SetFocusTarget(camera->GetTarget());
    // With fromCurrentAim 0 the aim starts, and stays, on the end target.
    if (fromCurrentAim && camera) m_StartTarget = m_CurrentTarget = camera->GetTarget();
    else m_StartTarget = m_CurrentTarget = m_EndTarget;

    World_ZHdl worldHdl = GetWorld();
    TakeZoneLens(worldHdl, camera);
    m_fTimer = 0.0f;
    // Timer at 0 and waiting set: the base runs WAIT_TIME first, then MOVE_TIME of turn.
    m_bWaiting = 1;
    Activate();
}

bool FocusCameraManipulator::BeginUpdate(Node_Z&)
{
    // Only the first update starts a turn, from the camera's present aim.
    if (m_bFirstUpdate) {
        ChangePos(1);
        m_bFirstUpdate = 0;
    }
    return true;
}
