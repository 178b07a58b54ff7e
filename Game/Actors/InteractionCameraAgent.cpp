// The interaction camera's agent: it only owns the manipulator.
#include "Actors/InteractionCameraAgent.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "ABC_Message_Game.h"

InteractionCameraAgent::InteractionCameraAgent()
{
    // Taken out of camera-zone handling and marked as held from construction.
    ClearFlags(AGENT_FLAG_CAMERA_ZONE);
    SetFlags(AGENT_FLAG_HELD);
}

void InteractionCameraAgent::Init()
{
    CameraAgent_Z::Init();
    // Without a class manager no manipulator is made.
    if (ClassManager_Z* cm = gData.m_pClassManager) m_Manipulator = cm->NewObject(Name_Z("InteractionCameraManipulator"));
}

int InteractionCameraAgent::EndChangeCameraPos(behavior_state_type call, ABC_Behavior* b)
{
    // The manipulator sends MSG_CAMERA_MOVE_END when its glide ends; this behaviour runs
    // OnEndChangeCameraPos on it.
    return BehaveOnMessage(&InteractionCameraAgent::EndChangeCameraPos, call, b, {}, MSG_CAMERA_MOVE_END,
                           &InteractionCameraAgent::OnEndChangeCameraPos);
}

InteractionCameraManipulator* InteractionCameraAgent::GetInteractionManipulator() const
{
    // Null when the manipulator is not an InteractionCameraManipulator.
    return dynamic_cast<InteractionCameraManipulator*>(m_Manipulator.GetPtr());
}
