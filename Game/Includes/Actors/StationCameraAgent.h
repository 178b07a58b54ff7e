// StationCameraAgent: the common part of the camera agents whose manipulator moves between
// placements on request (the menu and focus cameras). Message 162 hands each request of the
// current list to OnChangeCameraPos; message 175 marks the end of a move. It has no default
// zone camera (flag 0x400 cleared) and keeps its players' restore alone (flag 0x40000). Not a
// class of the registry of its own: its derived classes are, on "CameraAgent_Z".
#pragma once
#include "Agents/CameraAgent_Z.h"

class StationCameraAgent : public CameraAgent_Z {
public:
    // Message 162: OnChangeCameraPos.
    virtual int     ChangeCameraPos(behavior_state_type call, ABC_Behavior* b);
    // Message 175: the end of a move, taken note of.
    virtual int     EndChangeCameraPos(behavior_state_type call, ABC_Behavior* b);

protected:
                    StationCameraAgent();           // clears 0x400, sets 0x40000
    // The base's Init, then a manipulator of the registry's class className.
    void            InitManipulator(const char* className);
    virtual void    OnChangeCameraPos() = 0;
    void            OnEndChangeCameraPos()          {}
};
