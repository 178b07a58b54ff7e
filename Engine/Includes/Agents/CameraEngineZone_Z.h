// CameraEngineZone_Z: the zone camera ("CameraEngineZone" under "CameraEngine"). Each frame,
// in update group 7, it follows its player's character mover through the world's camera
// zones, smooths the placement and writes it into the camera of its viewport; it reacts to
// a switched-off fix or focus of the mover with a five-second blend. It also hosts the
// camera-zone capture tool (CameraEngineZoneCapture_Z.cpp), which takes over the update while
// it runs and paints a top-down map of the last camera zone into a bitmap saved as TGA.
// Created by the class registry (a camera agent's Init), allocated in the main heap; the
// capture's bitmap is the only allocation, made when a capture starts. Main thread only.
#pragma once
#include "Agents/CameraEngine_Z.h"
#include "Agents/CameraZone_ZHdl.h"
#include "Render/Bitmap_Z.h"
#include "Core/Primitives_Z.h"

HANDLE_CLASS_Z(CameraEngineZone_Z)

class World_Z;

// Capture modes.
enum : s32 { CAPTURE_PATCH = 0, CAPTURE_FRAME = 1, CAPTURE_TEXTURE = 2 };

// Camera messages handed to the engine (InterpMessage).
enum : int {
    CAMERA_MSG_CAPTURE_PATCH = 82,
    CAMERA_MSG_CAPTURE_FRAME = 83,
    CAMERA_MSG_CAPTURE_TEXTURE = 84,
    CAMERA_MSG_CAPTURE_END = 85,
    CAMERA_MSG_CAPTURE_STEP = 86,
    CAMERA_MSG_CAPTURE_PATCH_MAX = 87,
    CAMERA_MSG_CAPTURE_FRAME_RATE = 88,
    CAMERA_MSG_TARGET_RESET = 89,
};

class CameraEngineZone_Z : public CameraEngine_Z {
    REGISTRY_CLASS_Z(CameraEngineZone_Z, CameraEngine_Z)
public:
    static constexpr f32 BLEND_TIME = 5.0f;         // a zone-entry blend lasts this long
    static constexpr f32 DELTA_SMOOTH = 1.1f, FOCUS_SMOOTH = 1.1f, DISTANCE_SMOOTH = 1.5f, TARGET_SMOOTH = 1.2f;
    static constexpr s32 CAPTURE_WAIT_FRAMES = 3;
    static constexpr s32 NB_LEGEND_COLORS = 10;
    static const Color  CAPTURE_PALETTE[NB_LEGEND_COLORS];

                    CameraEngineZone_Z();
                    ~CameraEngineZone_Z() override;    // releases the capture zone
    void            Load(void** ppData) override;
    void            Init() override;                // group 7, CaptureInit, Reset
    int             MarkHandles() override;
    // The world's camera zones lose their triggers, the mover's enables go back to 1, the
    // fields take their start values.
    void            Reset() override;
    void            Update(f32 dt) override;        // one placement (or one capture frame)
    // 82..85 start and end captures, 86..88 set their parameters, 89 drops the target.
    void            InterpMessage(const int& id, float value) override;
    // The collision hook of cameras: the zone camera is never pulled in by geometry.
    virtual Vec3f   CameraGameColl(const World_Z* world, Vec3f position, Vec3f target, float dt);

    // The capture tool.
    void            CaptureInit() override;
    void            CaptureStart(long mode) override;
    void            CaptureParams(long which, float value) override;
    void            CaptureDo(float dt) override;
    void            CaptureEnd() override;
    // The palette index of a frame-rate point whose three frames took timer seconds.
    static s32      FrameRateColor(f32 timer, f32 frameRate);

    // State, for the owner and the tests.
    const Vec3f&    GetTarget() const               { return m_Target; }
    bool            IsBlending() const              { return m_bBlending != 0; }
    f32             GetBlendTime() const            { return m_fBlendTime; }
    f32             GetBlendFactor() const          { return m_fBlendFactor; }
    const Vec3f&    GetFocus() const                { return m_Focus; }
    const Vec3f&    GetDistanceOffset() const       { return m_DistanceOffset; }
    bool            IsUnsmooth() const              { return m_bUnsmooth != 0; }
    // 1: the next placement is taken as it is, without smoothing (game cameras too).
    void            SetUnsmooth(u8 on)              { m_bUnsmooth = on; }
    bool            IsCapturing() const             { return m_bCapturing != 0; }
    Bitmap_Z*       GetCaptureBitmap() const        { return m_CaptureBitmap; }
    f32             GetCaptureStep() const          { return m_fStep; }
    f32             GetCaptureFrameRate() const     { return m_fFrameRate; }
    s32             GetCapturePatchMax() const      { return m_nPatchMax; }
    s32             GetCaptureWaitFrames() const    { return m_nWaitFrames; }
    s32             GetCaptureMode() const          { return m_nMode; }

private:
    // The next grid point with a zone, ground and placement under it; false at the end of
    // the scan.
    bool            CaptureNextPoint(World_Z* world);

    Vec3f           m_Target = Vec3f(0.0f, 0.0f, 0.0f);   // null: take the next one unsmoothed
    u8              m_bBlending = 0;
    f32             m_fBlendTime = 0.0f;
    f32             m_fBlendFactor = 8.0f;
    Vec3f           m_Focus = Vec3f(0.0f, 1.0f, 1.0f);
    Vec3f           m_DistanceOffset = Vec3f(0.0f, 0.0f, 0.0f);
    u8              m_bUnsmooth = 1;

    // Capture state.
    u8              m_bCapturing = 0;
    Bitmap_ZHdl     m_CaptureBitmap;
    Vec2f           m_Cursor = Vec2f(0.0f, 0.0f);
    Sphere_Z        m_Sphere;
    CameraZone_ZHdl m_CaptureZone;
    s32             m_nCounter = 0;
    f32             m_fTimer = 0.0f;
    f32             m_fTotalTime = 0.0f;
    Vec3f           m_Point = Vec3f(0.0f, 0.0f, 0.0f);
    f32             m_fStep = 1.0f;
    f32             m_fFrameRate = 60.0f;
    s32             m_nPatchMax = 250;
    s32             m_nWaitFrames = CAPTURE_WAIT_FRAMES;
    s32             m_nMode = CAPTURE_PATCH;
};
