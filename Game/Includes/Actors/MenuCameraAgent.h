// MenuCameraAgent: the camera agent of the front-end screens. Message 162 cuts its
// manipulator to the station numbered by the message's parameter ("POSCAM<n>" and
// "TARGET<n>" of the world); message 175 marks the end of a move. It has no default zone
// camera (flag 0x400 cleared) and keeps its players' restore alone (flag 0x40000). Created by
// the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Actors/StationCameraAgent.h"
#include "Actors/MenuManipulatorCamera.h"

HANDLE_CLASS_Z(MenuCameraAgent)

class MenuCameraAgent : public StationCameraAgent {
    AGENT_CLASS_Z(MenuCameraAgent, CameraAgent_Z)
public:
    static void     InitClass();                    // the base's, then ChangeCameraPos, EndChangeCameraPos
    // The base's, then its "MenuManipulatorCamera", activated: its first update cuts to the
    // station of the last move.
    void            Init() override;

    MenuManipulatorCamera* GetMenuManipulator() const;
    s32             GetStation() const              { return m_nStation; }

private:
    // Message 162: every one in the current list cuts to station trunc(parameter).
    void            OnChangeCameraPos() override;

    s32             m_nStation = 0;
};
