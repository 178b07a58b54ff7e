// The zone camera's placement: the followed position through the world's camera zones,
// smoothed into the viewport's camera. The capture tool is in CameraEngineZoneCapture_Z.cpp.
#include "Agents/CameraEngineZone_Z.h"
#include "Agents/CameraZone_Z.h"
#include "Agents/Camera_Z.h"
#include "Core/MathTools_Z.h"
#include "Move/LodMove_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"

namespace {

// (x, z) turned by a about the vertical; y kept.
Vec3f TurnY(const Vec3f& v, f32 a)
{
    // x and z mix by the cosine and sine of a, so the vector turns in the ground plane.
    const f32 c = Cos(a), s = Sin(a);
    return Vec3f(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
}

// m_Target equal to kNull means no target has been taken yet, which Update checks before blending.
const Vec3f kNull(0.0f, 0.0f, 0.0f);

} // namespace

CameraEngineZone_Z::CameraEngineZone_Z() = default;

CameraEngineZone_Z::~CameraEngineZone_Z()
{
    m_CaptureZone = CameraZone_ZHdl();
    m_CaptureBitmap = Bitmap_ZHdl();
}

void CameraEngineZone_Z::Load(void** ppData) { CameraEngine_Z::Load(ppData); }

void CameraEngineZone_Z::Init()
{
    CameraEngine_Z::Init();
    // CaptureInit leaves capture off with its default step, patch maximum and frame rate; Reset
    // then sets the placement state.
    CaptureInit();
    Reset();
}

int CameraEngineZone_Z::MarkHandles()
{
    if (!CameraEngine_Z::MarkHandles()) return 0;
    if (BaseObject_Z* z = m_CaptureZone) z->MarkHandles();
    if (BaseObject_Z* b = m_CaptureBitmap) b->MarkHandles();
    return 1;
}

void CameraEngineZone_Z::Reset()
{
    // Camera zones are reset only for an engine that has a viewport.
    if (m_nViewport >= 0) {
        World_ZHdl world = GetWorld();
        if (World_Z* w = world)
            for (s32 i = 0; i < w->GetNbCameraZones(); ++i)
                if (CameraZone_Z* z = w->GetCameraZone(long(i))) z->Reset();
    }
    // Fix and focus are switched back on so the next Update does not take them as switched off and
    // raise triggers.
    if (LodMove_Z* m = m_LodMove) {
        m->SetFixCameraEnable(1);
        m->SetFocusCameraEnable(1);
    }
    m_Target = kNull;
    m_bBlending = 0;
    m_fBlendFactor = 8.0f;
    m_Focus = Vec3f(0.0f, 1.0f, 1.0f);
    m_DistanceOffset = kNull;
    // m_bUnsmooth makes the next Update take the focus as it is, without smoothing.
    m_bUnsmooth = 1;
}

void CameraEngineZone_Z::InterpMessage(const int& id, float value)
{
    switch (id) {
    // These start, end or tune the capture; starting and tuning are ignored while a capture runs.
    case CAMERA_MSG_CAPTURE_PATCH: CaptureStart(CAPTURE_PATCH); break;
    case CAMERA_MSG_CAPTURE_FRAME: CaptureStart(CAPTURE_FRAME); break;
    case CAMERA_MSG_CAPTURE_TEXTURE: CaptureStart(CAPTURE_TEXTURE); break;
    case CAMERA_MSG_CAPTURE_END: CaptureEnd(); break;
    case CAMERA_MSG_CAPTURE_STEP: CaptureParams(0, value); break;
    case CAMERA_MSG_CAPTURE_PATCH_MAX: CaptureParams(1, value); break;
    case CAMERA_MSG_CAPTURE_FRAME_RATE: CaptureParams(2, value); break;
    // With the target back at kNull, the next placement takes the zone's target directly.
    case CAMERA_MSG_TARGET_RESET: m_Target = kNull; break;
    default: break;
    }
}

// The position comes back unchanged: no collision pushes the camera here.
Vec3f CameraEngineZone_Z::CameraGameColl(const World_Z*, Vec3f position, Vec3f, float) { return position; }

void CameraEngineZone_Z::Update(f32 dt)
{
    LodMove_Z* mover = m_LodMove;
    if (!mover) return;
    Node_ZHdl cameraNode = GetCameraNode();
    Node_Z* camNode = cameraNode;
    Camera_Z* camera = camNode ? dynamic_cast<Camera_Z*>(static_cast<Object_Z*>(camNode->GetObject())) : nullptr;
    World_ZHdl worldHdl = GetWorld();
    World_Z* world = worldHdl;
    if (!camNode || !camera || !world) return;

    // While a capture runs it alone moves the camera, and placement waits.
    if (m_bCapturing) {
        CaptureDo(dt);
        return;
    }

    // A switched-off fix or focus raises its trigger in the records where it was switched off
    // and eases the camera to its new place.
    const bool fix = mover->IsFixCameraEnable(), focus = mover->IsFocusCameraEnable();
    // Triggers are raised in every record of the zone found at the disabling node; fix and focus
    // are switched back on even when no zone is found, so this runs once for each switch-off.
    if (!fix || !focus) {
        Node_Z* off = mover->GetCameraNodeDisable();
        CameraZoneData_Z data;
        if (off && world->GetCameraZone(off->GetWorldTranslation(), data, mover->GetCameraId())) {
            if (CameraZone_Z* z = data.m_CameraZone) {
                for (s32 i = 0; i < data.m_Count; ++i) {
                    if (!fix) z->EnableTriggerFlag(data.m_Indices[i], CAMZONE_FLAG_FIX_TRIGGER);
                    if (!focus) z->EnableTriggerFlag(data.m_Indices[i], CAMZONE_FLAG_FOCUS_TRIGGER);
                }
            }
            // The blend restarts from time 0, so the camera eases over BLEND_TIME.
            m_bBlending = 1;
            m_fBlendTime = 0.0f;
        }
        mover->SetFixCameraEnable(1);
        mover->SetFocusCameraEnable(1);
    }

    // The followed position; the mover's camera delta decays.
    Vec3f delta = mover->GetCameraDelta();
    // The position uses the delta before it decays; the decayed delta is stored for the next
    // frame.
    const Vec3f pos = mover->GetPos(0) + mover->GetVehiculeDelta() + delta;
    Smooth(delta, kNull, DELTA_SMOOTH, dt, delta);
    mover->SetCameraDelta(delta);

    CameraZoneData_Z data;
    if (world->GetCameraZone(pos, data, mover->GetCameraId())) {
        Vec3f f = mover->GetCameraFocus();
        if (m_bUnsmooth) {
            m_Focus = f;
        } else {
            Smooth(m_Focus, f, FOCUS_SMOOTH, dt, m_Focus);
            f = m_Focus;
        }
        // The focus offset is in the followed object's heading frame (+Z forward).
        f32 heading = 0.0f;
        if (Node_Z* followed = mover->GetNodeObject(0))
            if (const Mat4x4* m = followed->GetWorldMatrix()) heading = Atan2(m->m[2][0], m->m[2][2]);
        const Vec3f look = pos + TurnY(f, heading);

        CameraZoneInterpolData_Z result;
        CameraZone_Z* zone = data.m_CameraZone;
        if (!zone || !zone->GetCameraZoneInterpol(pos, look, data, result)) return;

        // Blending needs a result flag of 1 and a target already taken; otherwise the zone's
        // target is taken directly and no distance offset is added.
        const bool blended = result.m_Flag == 1 && m_Target != kNull;
        if (blended) {
            Smooth(m_DistanceOffset, mover->GetCameraDistance(), DISTANCE_SMOOTH, dt, m_DistanceOffset);
            result.m_Position += m_DistanceOffset;
        }
        Vec3f dir = result.m_Target - result.m_Position;
        dir.Normalize();
        mover->SetCameraDirFromZone(dir);

        if (!blended) {
            m_Target = result.m_Target;
        } else {
            if (m_bBlending) {
                const Vec3f c = camNode->GetTranslation();
                // Time is clamped at BLEND_TIME, where blending ends; r runs from 0 to 1 and the
                // factor from 1.01 to 8.0, e.g. r = 0.5 gives 1.01 + 6.99 × 0.25 = 2.7575. The
                // start point is the node's current translation.
                if (m_fBlendTime >= BLEND_TIME) {
                    m_bBlending = 0;
                    m_fBlendTime = BLEND_TIME;
                }
                const f32 r = m_fBlendTime / BLEND_TIME;
                m_fBlendFactor = 1.01f + 6.99f * r * r;
                Smooth(c, result.m_Position, m_fBlendFactor, dt, result.m_Position);
                m_fBlendTime += dt;
            }
            Smooth(m_Target, result.m_Target, TARGET_SMOOTH, dt, m_Target);
        }
        // The collision pass sees the final smoothed position.
        result.m_Position = CameraGameColl(world, result.m_Position, m_Target, dt);
        camera->SetTarget(m_Target);
        camera->SetFov(result.m_Fov);
        camera->SetFarClip(result.m_FarClip);
        camera->SetNearClip(result.m_NearClip);
        camNode->SetTranslation(result.m_Position);
        camNode->Changed();
        // The mover gets back the placed camera position.
        mover->SetCameraPos(result.m_Position);
    }
    // This clear is skipped only when interpolation fails; a frame with no zone still clears it.
    m_bUnsmooth = 0;
    // The camera node is updated even when no zone holds the position, keeping its last placement.
    camNode->Update();
}
