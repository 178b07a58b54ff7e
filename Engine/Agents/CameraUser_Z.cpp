/*
 * Free-flying camera driven by the buttons of input device 0. RVLCameraUserInterface::Update turns
 * button changes into one-frame presses and a per-button toggle, then adds motion and rotation
 * amounts to the CameraUser_Z accumulators, or picks and steps a setting while button A's toggle
 * is on. Each frame CameraUser_Z::Update rebinds to the camera of its viewport, runs the
 * interface, and applies the accumulated moves scaled by dt. It then runs the selected setting
 * operation, updates the node and zeroes the accumulators. Moves shift the node and the camera
 * target together; rotations swing the node around a fixed target.
 */
#include "Agents/CameraUser_Z.h"
#include "Agents/Camera_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"
#include "Render/Renderer_Z.h"
#include "Render/Viewport_Z.h"
#include "Services/InputPlatForm_Z.h"
#include <cmath>

namespace {

// Only this flag value counts as held; every other value reads as released.
constexpr u32 HELD = 255;
constexpr f32 PITCH_LIMIT = 0.99f;
// Radians per degree, so each plus or minus press changes the FOV by one degree.
constexpr f32 DEGREE = 0.0174533f;
constexpr f32 TWO_PI = 6.2831855f;

Vec3f Unit(Vec3f v)
{
    v.Normalize();
    return v;
}

} // namespace

// ---- RVLCameraUserInterface -------------------------------------------------------------

void RVLCameraUserInterface::Update(float dt)
{
    CameraUser_Z* u = m_pCameraUser;
    if (!u) return;
    // Every button starts as released. With no input service or no device 0, held buttons
    // therefore read as released, and no press is reported.
    u32 state[CameraUser_Z::NB_BUTTONS] = {};
    if (InputPlatForm_Z* input = gData.m_pInput)
        if (const InputDevice* d = input->GetDevice(0))
            for (s32 i = 0; i < CameraUser_Z::NB_BUTTONS; ++i) state[i] = d->m_Flags[i];
    for (s32 i = 0; i < CameraUser_Z::NB_BUTTONS; ++i) {
        // Cleared on every call, so a press lasts exactly one call.
        u->m_Pressed[i] = 0;
        // A press is recorded only when the flag changes to HELD. For example, the flags 0, 255,
        // 255, 0, 255 over five calls give presses on calls 2 and 5, and the toggle flips twice.
        if (state[i] != u->m_PreviousState[i]) {
            u->m_PreviousState[i] = state[i];
            if (state[i] == HELD) {
                u->m_Pressed[i] = HELD;
                u->m_Toggle[i] ^= 1;
            }
        }
    }
    // Button A's toggle parity selects setting mode: the first press enters it and the second
    // leaves it.
    u->m_bSettingMode = u->m_Toggle[INPUT_BUTTON_A] == 1;
    auto held = [&](u8 b) { return state[b] == HELD; };
    auto pressed = [&](u8 b) { return u->m_Pressed[b] == HELD; };
    if (!u->m_bSettingMode) {
        // With dt 0.02 and speed 10, v is 2. CameraUser_Z::Update multiplies the accumulator by dt
        // again, so a held thrust moves the camera 0.04 that frame.
        const f32 v = 10.0f * dt * u->m_fSpeed;
        // While B is held, the arrows turn the camera at a quarter of v (left/right yaw, up/down
        // pitch); otherwise they strafe and thrust.
        if (held(INPUT_BUTTON_B)) {
            if (held(INPUT_BUTTON_LEFT)) u->m_fYawRate += 0.25f * v;
            if (held(INPUT_BUTTON_RIGHT)) u->m_fYawRate -= 0.25f * v;
            if (held(INPUT_BUTTON_UP)) u->m_fPitchRate += 0.25f * v;
            if (held(INPUT_BUTTON_DOWN)) u->m_fPitchRate -= 0.25f * v;
        } else {
            if (held(INPUT_BUTTON_LEFT)) u->m_fStrafe -= v;
            if (held(INPUT_BUTTON_RIGHT)) u->m_fStrafe += v;
            if (held(INPUT_BUTTON_UP)) u->m_fThrust += v;
            if (held(INPUT_BUTTON_DOWN)) u->m_fThrust -= v;
        }
        // Buttons 1 and 2 move the camera vertically in both sub-modes.
        if (held(INPUT_BUTTON_1)) u->m_fVertical += v;
        if (held(INPUT_BUTTON_2)) u->m_fVertical -= v;
    } else {
        const s32 n = CameraUser_Z::NB_SETTINGS;
        // Adding n - 1 instead of subtracting 1 keeps the left operand non-negative, so the
        // setting before 0 wraps to n - 1.
        if (pressed(INPUT_BUTTON_LEFT) || pressed(INPUT_BUTTON_UP)) u->m_nSetting = (u->m_nSetting + n - 1) % n;
        if (pressed(INPUT_BUTTON_RIGHT) || pressed(INPUT_BUTTON_DOWN)) u->m_nSetting = (u->m_nSetting + 1) % n;
        // The step lasts one frame and is consumed by the setting operation in
        // CameraUser_Z::Update. If plus and minus are pressed in the same call, minus wins because
        // it is assigned last.
        if (pressed(INPUT_BUTTON_PLUS)) u->m_fSettingStep = 1.0f;
        if (pressed(INPUT_BUTTON_MINUS)) u->m_fSettingStep = -1.0f;
    }
}

// ---- CameraUser_Z -----------------------------------------------------------------------

CameraUser_Z::CameraUser_Z() = default;

CameraUser_Z::~CameraUser_Z()
{
    m_Camera = Camera_ZHdl();
    m_CameraNode = Node_ZHdl();
}

void CameraUser_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }

// Must run before Update: it sets the default speed, zeroes the accumulators and button state, and
// gives m_Interface this object to drive.
void CameraUser_Z::Init()
{
    Manipulator_Z::Init();
    m_fSpeed = 10.0f;
    m_nViewport = 0;
    m_nSetting = SETTING_SPEED;
    m_bSettingMode = 0;
    ResetUpdateValues();
    // With all previous states at 0, the first held reading counts as a press.
    for (s32 i = 0; i < NB_BUTTONS; ++i) m_PreviousState[i] = m_Toggle[i] = m_Pressed[i] = 0;
    m_Interface.SetCameraUser(this);
}

int CameraUser_Z::MarkHandles()
{
    if (!Manipulator_Z::MarkHandles()) return 0;
    if (BaseObject_Z* n = m_CameraNode) n->MarkHandles();
    if (BaseObject_Z* c = m_Camera) c->MarkHandles();
    return 1;
}

void CameraUser_Z::ResetUpdateValues()
{
    m_fYawRate = m_fPitchRate = m_fThrust = m_fVertical = m_fStrafe = 0.0f;
    m_fSettingStep = 0.0f;
}

void CameraUser_Z::Update(f32 dt)
{
    Renderer_Z* r = gData.m_pRenderer;
    // The viewport index is checked against the renderer's current viewport count.
    if (!r || m_nViewport < 0 || m_nViewport >= r->GetNbViewport()) return;
    Viewport_Z* vp = r->GetViewport(m_nViewport);
    if (!vp) return;
    // The node and camera are re-read from the viewport every frame, so a camera placed in the
    // viewport is followed from the next call.
    m_CameraNode = vp->GetCamera();
    Node_Z* node = m_CameraNode;
    m_Camera = node ? Camera_ZHdl(node->GetObject()) : Camera_ZHdl();
    Camera_Z* camera = m_Camera;
    if (!node || !camera) return;

    // Input is read only once a camera is bound. A button pressed while no camera is bound, and
    // still held, registers as a press on the first bound frame.
    m_Interface.Update(dt);
    if (m_fThrust != 0.0f) ThrustCamera(m_fThrust * dt);
    if (m_fStrafe != 0.0f) StrafeCamera(m_fStrafe * dt);
    if (m_fVertical != 0.0f) VerticalThrustCamera(m_fVertical * dt);
    // Yaw turns about world up. RotateCamera swings the node around the target, so the target
    // stays put.
    if (m_fYawRate != 0.0f) RotateCamera(Vec3f(0.0f, 1.0f, 0.0f), m_fYawRate * dt);
    if (m_fPitchRate != 0.0f) {
        // D runs from the node to the target. A = D × up is the horizontal side axis used for
        // pitch, and it is built from the position after this frame's moves and yaw.
        const Vec3f D = Unit(camera->GetTarget() - node->GetTranslation());
        const Vec3f A = Unit(D ^ Vec3f(0.0f, 1.0f, 0.0f));
        // The pitch stops short of looking straight up or down; turning back is allowed.
        if ((m_fPitchRate > 0.0f && D.y < PITCH_LIMIT) || (m_fPitchRate < 0.0f && D.y > -PITCH_LIMIT))
            RotateCamera(A, m_fPitchRate * dt);
    }
    // The setting operation is chosen through the member-function table by m_nSetting. It runs
    // only on a frame where plus or minus was pressed.
    if (m_fSettingStep != 0.0f && m_nSetting >= 0 && m_nSetting < NB_SETTINGS) (this->*m_SettingOps[m_nSetting])();
    node->Changed();
    node->Update();
    // Zeroed so that each frame's motion comes only from that frame's input.
    ResetUpdateValues();
}

void CameraUser_Z::ThrustCamera(float d)
{
    Node_Z* node = m_CameraNode;
    Camera_Z* camera = m_Camera;
    if (!node || !camera) return;
    Vec3f f = camera->GetTarget() - node->GetTranslation();
    // The height is dropped so thrust stays horizontal while looking up or down. For example,
    // (0,3,4) flattens to (0,0,4), and d = 0.5 moves 0.5 along z. Node and target move by the same
    // vector, so the view direction is kept.
    f.y = 0.0f;
    const Vec3f move = Unit(f) * d;
    node->SetTranslation(node->GetTranslation() + move);
    camera->SetTarget(camera->GetTarget() + move);
}

void CameraUser_Z::StrafeCamera(float d)
{
    Node_Z* node = m_CameraNode;
    Camera_Z* camera = m_Camera;
    if (!node || !camera) return;
    // The view direction × up gives a horizontal vector perpendicular to the view.
    const Vec3f side = Unit(Unit(camera->GetTarget() - node->GetTranslation()) ^ Vec3f(0.0f, 1.0f, 0.0f));
    const Vec3f move = side * d;
    node->SetTranslation(node->GetTranslation() + move);
    camera->SetTarget(camera->GetTarget() + move);
}

void CameraUser_Z::VerticalThrustCamera(float d)
{
    Node_Z* node = m_CameraNode;
    Camera_Z* camera = m_Camera;
    if (!node || !camera) return;
    const Vec3f move(0.0f, d, 0.0f);
    node->SetTranslation(node->GetTranslation() + move);
    camera->SetTarget(camera->GetTarget() + move);
}

void CameraUser_Z::RotateCamera(Vec3f axis, float angle)
{
    Node_Z* node = m_CameraNode;
    Camera_Z* camera = m_Camera;
    if (!node || !camera) return;
    axis.Normalize();
    const Quat q(angle, axis);
    const Vec3f target = camera->GetTarget();
    // The node-to-target vector is rotated, and the node is placed so the target lies at the
    // rotated offset; only the node moves.
    node->SetTranslation(target - q * (target - node->GetTranslation()));
}

void CameraUser_Z::ChangeNearClip()
{
    // Steps of 0.1 with a floor of 0.1. For example, 0.15 minus one step gives 0.05, which becomes
    // 0.1.
    if (Camera_Z* c = m_Camera) c->SetNearClip(Max(0.1f, c->GetNearClip() + 0.1f * m_fSettingStep));
}

void CameraUser_Z::ChangeFarClip()
{
    // Steps of 1 with a floor of 1.
    if (Camera_Z* c = m_Camera) c->SetFarClip(Max(1.0f, c->GetFarClip() + m_fSettingStep));
}

void CameraUser_Z::ChangeFOV()
{
    // fmod brings values past a full turn back toward zero.
    if (Camera_Z* c = m_Camera) c->SetFov(f32(std::fmod(c->GetFov() + m_fSettingStep * DEGREE, TWO_PI)));
}

// Steps of 0.5, kept within 1 to 100, so 10 becomes 10.5 on a plus press.
void CameraUser_Z::ChangeSpeed() { m_fSpeed = Clamp(m_fSpeed + 0.5f * m_fSettingStep, 1.0f, 100.0f); }
