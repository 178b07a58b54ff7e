// CameraUser_Z: the free-flying development camera ("CameraUser" under "Manipulator", update
// group 9). It takes over the camera of one renderer viewport and moves it under the first
// remote's buttons, read by its companion RVLCameraUserInterface: arrows move (with B held,
// turn), One and Two rise and sink, A switches Plus and Minus between moving and changing a
// setting (near clip, far clip, field of view, speed). The game manager keeps one per
// viewport; "SwitchCameraUser" switches a viewport to it and back.
// Created by the class registry, allocated in the main heap; allocates nothing after. Main
// thread only.
#pragma once
#include "Core/Manipulator_Z.h"
#include "Core/Math_Z.h"
#include "Render/Node_ZHdl.h"

HANDLE_CLASS_Z(CameraUser_Z)
#include "Agents/Camera_Z.h"

// The console's remote reader of the user camera: turns the first remote's sixteen button
// states into movement rates and setting changes of its camera user.
// NOTE: it holds its camera user, the object it is a member of, by pointer: a counted handle
// to its owner would keep the camera alive for ever.
class CameraUser_Z;
class RVLCameraUserInterface {
public:
    void            SetCameraUser(CameraUser_Z* user) { m_pCameraUser = user; }
    void            Update(float dt);

private:
    CameraUser_Z*   m_pCameraUser = nullptr;
};

class CameraUser_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(CameraUser_Z, Manipulator_Z)
public:
    static constexpr s32 NB_BUTTONS = 16;
    enum : s32 { SETTING_NEAR = 0, SETTING_FAR = 1, SETTING_FOV = 2, SETTING_SPEED = 3, NB_SETTINGS = 4 };

                    CameraUser_Z();
                    ~CameraUser_Z() override;
    void            Load(void** ppData) override;
    void            Init() override;                // the values after Init, the interface told
    int             MarkHandles() override;
    virtual void    Activate()                      { Activable_Z::Activate(); }
    virtual void    Deactivate()                    { Activable_Z::Deactivate(); }
    // Reads the remote, applies each rate times dt, changes the chosen setting, updates the
    // camera node. Nothing when the viewport is not one of the renderer's.
    void            Update(f32 dt) override;

    // Movements of the camera node and its target together; RotateCamera orbits the target.
    void            ThrustCamera(float d);
    void            StrafeCamera(float d);
    void            VerticalThrustCamera(float d);
    void            RotateCamera(Vec3f axis, float angle);
    // Setting changes by the setting step.
    void            ChangeNearClip();
    void            ChangeFarClip();
    void            ChangeFOV();
    void            ChangeSpeed();
    void            ResetUpdateValues();
    void            PrintCameraInfos()              {}

    // The renderer viewport whose camera it drives; the owner sets it.
    s32             GetViewport() const             { return m_nViewport; }
    void            SetViewport(long v)             { m_nViewport = s32(v); }
    f32             GetSpeed() const                { return m_fSpeed; }
    s32             GetSetting() const              { return m_nSetting; }
    bool            IsSettingMode() const           { return m_bSettingMode != 0; }

private:
    friend class RVLCameraUserInterface;
    typedef void (CameraUser_Z::*SettingOp)();

    f32             m_fSpeed = 10.0f;
    s32             m_nViewport = 0;
    s32             m_nSetting = SETTING_SPEED;
    Node_ZHdl       m_CameraNode;
    Camera_ZHdl     m_Camera;
    f32             m_fYawRate = 0.0f, m_fPitchRate = 0.0f, m_fThrust = 0.0f, m_fVertical = 0.0f, m_fStrafe = 0.0f;
    f32             m_fSettingStep = 0.0f;
    u8              m_bSettingMode = 0;
    u32             m_PreviousState[NB_BUTTONS] = {};
    u32             m_Toggle[NB_BUTTONS] = {};
    u32             m_Pressed[NB_BUTTONS] = {};
    RVLCameraUserInterface m_Interface;
    SettingOp       m_SettingOps[NB_SETTINGS] = {&CameraUser_Z::ChangeNearClip, &CameraUser_Z::ChangeFarClip,
                                                 &CameraUser_Z::ChangeFOV, &CameraUser_Z::ChangeSpeed};
};
