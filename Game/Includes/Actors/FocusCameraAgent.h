// FocusCameraAgent: the focus camera's agent. Message 162 restarts its manipulator's aim
// move; message 175 marks the arrival. It has no default zone camera (flag 0x400 cleared)
// and its manipulator stays inactive until a request (flag 0x40000). Created by the
// runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/CameraAgent_Z.h"
#include "Actors/FocusCameraManipulator.h"

HANDLE_CLASS_Z(FocusCameraAgent)

class FocusCameraAgent : public CameraAgent_Z {
    AGENT_CLASS_Z(FocusCameraAgent, CameraAgent_Z)
public:
                    FocusCameraAgent();             // clears 0x400, sets 0x40000
    static void     InitClass();                   // the base's, then ChangeCameraPos, EndChangeCameraPos
    void            Init() override;               // the base's, then its "FocusCameraManipulator"

    // Message 162: every one in the current list restarts the move (ChangePos(0)).
    virtual int     ChangeCameraPos(behavior_state_type call, ABC_Behavior* b);
    // Message 175: the arrival, taken note of.
    virtual int     EndChangeCameraPos(behavior_state_type call, ABC_Behavior* b);

    FocusCameraManipulator* GetFocusManipulator() const;

private:
    void            OnChangeCameraPos();
    void            OnEndChangeCameraPos()          {}
};
