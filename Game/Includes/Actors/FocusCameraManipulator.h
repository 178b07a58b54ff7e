// FocusCameraManipulator: the focus camera's manipulator. On request the camera keeps its
// place and, after a short wait, turns its aim with an eased motion to the focus target; at
// the end it tells the game's first camera agent and the logic agent (message 175) and
// stops. Created by the class registry (its agent's Init), main heap; inactive until a
// request; main thread.
#pragma once
#include "Actors/StationCameraManipulator.h"

HANDLE_CLASS_Z(FocusCameraManipulator)

class FocusCameraManipulator : public StationCameraManipulator {
    REGISTRY_CLASS_Z(FocusCameraManipulator, CameraEngineZone_Z)
public:
    static constexpr f32 WAIT_TIME = 0.2f;          // before the move starts
    static constexpr f32 MOVE_TIME = 2.0f;

                    FocusCameraManipulator();
                    ~FocusCameraManipulator() override;
    // Starts a move from the camera's present aim (1) or from the focus target (0).
    void            ChangePos(char fromCurrentAim);

    // The aim at the end of every move. Until it is set, the camera's aim when a move first
    // starts is taken.
    void            SetFocusTarget(const Vec3f& t)  { m_EndTarget = t; m_bFocusSet = 1; }
    const Vec3f&    GetFocusTarget() const          { return m_EndTarget; }

private:
    bool            BeginUpdate(Node_Z& node) override;    // the first update starts a move

    u8              m_bFocusSet = 0;
};
