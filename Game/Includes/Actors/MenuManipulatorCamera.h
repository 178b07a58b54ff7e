// MenuManipulatorCamera: the manipulator of the front-end screens' camera. ChangePos puts the
// camera at a station of the viewport's world (position node "POSCAM<n>", aim node
// "TARGET<n>", the camera zone's field of view and clips there): a cut, or an eased move after
// a short wait that ends with message 175 to the game's first camera agent and the logic
// agent. The station of the last change is kept for the whole run, so a new menu scene starts
// where the previous one ended. Created by the class registry (its agent's Init), main heap;
// main thread.
#pragma once
#include "Agents/CameraEngineZone_Z.h"

HANDLE_CLASS_Z(MenuManipulatorCamera)

class MenuManipulatorCamera : public CameraEngineZone_Z {
    REGISTRY_CLASS_Z(MenuManipulatorCamera, CameraEngineZone_Z)
public:
    static constexpr f32 WAIT_TIME = 0.02f;         // before a move starts
    static constexpr f32 MOVE_TIME = 0.01f;
    static constexpr f32 END_PARAM = -1612.0f;      // message 175's parameter

    // The station of the last successful ChangePos of any menu camera; 1 at start.
    static inline s32 Pos = 1;

                    MenuManipulatorCamera();
                    ~MenuManipulatorCamera() override;
    void            Reset() override;               // the zone camera's
    void            Update(f32 dt) override;
    // To station n: a cut (animated 0) or a move (animated 1). Without a camera node, or
    // without both station nodes, nothing changes (Pos neither).
    void            ChangePos(long station, char animated);

    const Vec3f&    GetCurrentTarget() const        { return m_CurrentTarget; }
    const Vec3f&    GetCurrentPosition() const      { return m_CurrentPos; }
    f32             GetTimer() const                { return m_fTimer; }
    bool            IsWaiting() const               { return m_bWaiting != 0; }

private:
    Vec3f           m_StartTarget = Vec3f(0.0f, 0.0f, 0.0f);
    Vec3f           m_EndTarget = Vec3f(0.0f, 0.0f, 0.0f);
    Vec3f           m_CurrentTarget = Vec3f(0.0f, 0.0f, 0.0f);
    Vec3f           m_StartPos = Vec3f(0.0f, 0.0f, 0.0f);
    Vec3f           m_EndPos = Vec3f(0.0f, 0.0f, 0.0f);
    Vec3f           m_CurrentPos = Vec3f(0.0f, 0.0f, 0.0f);
    u8              m_bFirstUpdate = 1;
    f32             m_fTimer = 0.0f;
    // NOTE: until a ChangePos succeeds no move is pending: an update keeps the present view.
    u8              m_bWaiting = 0;
    u8              m_bMoveSet = 0;
};
