// InteractionCameraAgent: the agent of the interaction camera, held inside the hub's logic
// agent (never created by name, never in the runtime's agent list). Its Init makes its
// "InteractionCameraManipulator" (class registry, main heap), which the hub drives while the
// dog searches an object. No default zone camera (flag 0x400 cleared); its players' restore
// is left alone (flag 0x40000). Main thread only.
#pragma once
#include "Agents/CameraAgent_Z.h"
#include "Actors/InteractionCameraManipulator.h"

class InteractionCameraAgent : public CameraAgent_Z {
    AGENT_CLASS_Z(InteractionCameraAgent, CameraAgent_Z)
public:
                    InteractionCameraAgent();       // clears 0x400, sets 0x40000
    void            Init() override;               // the base's, then its manipulator
    // Message 175: the end of the camera's move, taken note of.
    int             EndChangeCameraPos(behavior_state_type call, ABC_Behavior* b);

    InteractionCameraManipulator* GetInteractionManipulator() const;

private:
    void            OnEndChangeCameraPos()          {}
};
