// FocusCameraAgent: the focus camera's agent. Message 162 restarts its manipulator's aim
// move; message 175 marks the arrival. It has no default zone camera (flag 0x400 cleared)
// and its manipulator stays inactive until a request (flag 0x40000). Created by the
// runtime's NewAgent (class registry, main heap).
#pragma once
#include "Actors/StationCameraAgent.h"
#include "Actors/FocusCameraManipulator.h"

HANDLE_CLASS_Z(FocusCameraAgent)

class FocusCameraAgent : public StationCameraAgent {
    AGENT_CLASS_Z(FocusCameraAgent, CameraAgent_Z)
public:
    static void     InitClass();                   // the base's, then ChangeCameraPos, EndChangeCameraPos
    void            Init() override;               // the base's, then its "FocusCameraManipulator"

    FocusCameraManipulator* GetFocusManipulator() const;

private:
    // Message 162: every one in the current list restarts the move (ChangePos(0)).
    void            OnChangeCameraPos() override;
};
