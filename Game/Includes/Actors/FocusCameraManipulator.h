// FocusCameraManipulator: the focus camera's manipulator. On request the camera keeps its
// place and, after a short wait, turns its aim with an eased motion to the focus target; at
// the end it tells the game's first camera agent and the logic agent (message 175) and
// stops. Created by the class registry (its agent's Init), main heap; inactive until a
// request; main thread.
#pragma once
#include "Agents/CameraEngineZone_Z.h"

HANDLE_CLASS_Z(FocusCameraManipulator)

class FocusCameraManipulator : public CameraEngineZone_Z {
    REGISTRY_CLASS_Z(FocusCameraManipulator, CameraEngineZone_Z)
public:
    static constexpr f32 WAIT_TIME = 0.2f;          // before the move starts
    static constexpr f32 MOVE_TIME = 2.0f;
    static constexpr f32 END_PARAM = -1612.0f;      // message 175's parameter

                    FocusCameraManipulator();
                    ~FocusCameraManipulator() override;
    void            Reset() override;               // the zone camera's
    void            Update(f32 dt) override;
    // Starts a move from the camera's present aim (1) or from the focus target (0).
    void            ChangePos(char fromCurrentAim);

    // The aim at the end of every move. Until it is set, the camera's aim when a move first
    // starts is taken.
    void            SetFocusTarget(const Vec3f& t)  { m_FocusTarget = t; m_bFocusSet = 1; }
    const Vec3f&    GetFocusTarget() const          { return m_FocusTarget; }
    const Vec3f&    GetCurrentTarget() const        { return m_CurrentTarget; }
    const Vec3f&    GetCurrentPosition() const      { return m_CurrentPos; }
    f32             GetTimer() const                { return m_fTimer; }
    bool            IsWaiting() const               { return m_bWaiting != 0; }

private:
    Vec3f           m_StartTarget = Vec3f(0.0f, 0.0f, 0.0f);
    Vec3f           m_FocusTarget = Vec3f(0.0f, 0.0f, 0.0f);
    Vec3f           m_CurrentTarget = Vec3f(0.0f, 0.0f, 0.0f);
    Vec3f           m_StartPos = Vec3f(0.0f, 0.0f, 0.0f);
    Vec3f           m_EndPos = Vec3f(0.0f, 0.0f, 0.0f);
    Vec3f           m_CurrentPos = Vec3f(0.0f, 0.0f, 0.0f);
    u8              m_bFirstUpdate = 1;
    f32             m_fTimer = 0.0f;
    u8              m_bWaiting = 1;
    u8              m_bFocusSet = 0;
};
