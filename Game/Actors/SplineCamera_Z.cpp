// The spline camera: the zone camera's placement, its look-at held on the camera zone's own
// look-at point around a teleport.
#include "Actors/SplineCamera_Z.h"
#include "Agents/CameraZone_Z.h"
#include "Agents/Camera_Z.h"
#include "Core/MathTools_Z.h"
#include "Move/LodMove_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"

namespace {

// The start placement outside every zone: behind the followed character and above it.
constexpr f32 START_DISTANCE = 3.5f, START_HEIGHT = 2.25f;

// (x, z) turned by a about the vertical; y kept (the zone camera's focus frame).
Vec3f TurnY(const Vec3f& v, f32 a)
{
    const f32 c = Cos(a), s = Sin(a);
    return Vec3f(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
}

Camera_Z* CameraOf(Node_Z* node)
{
    return node ? dynamic_cast<Camera_Z*>(static_cast<Object_Z*>(node->GetObject())) : nullptr;
}

} // namespace

void SplineCamera_Z::Reset()
{
    // The teleport's flags survive a reset: a replay during a teleport still releases it.
    CameraEngineZone_Z::Reset();
}

void SplineCamera_Z::Update(f32 dt)
{
    if (IsCapturing()) {
        CameraEngineZone_Z::Update(dt);
        return;
    }
    Node_ZHdl cameraNode = GetCameraNode();
    Node_Z* camNode = cameraNode;
    Camera_Z* camera = CameraOf(camNode);
    LodMove_Z* mover = m_LodMove;
    if (!mover) return;
    World_ZHdl worldHdl = GetWorld();
    World_Z* world = worldHdl;
    if (!camNode || !camera || !world) return;

    const Vec3f p = mover->GetPos(0);
    CameraZoneData_Z data;
    if (!world->GetCameraZone(p, data, mover->GetCameraId())) {
        if (!m_bPlaced) PlaceOutsideZones();
        return;
    }
    // Following (both flags 0) the zone's own look-at changes nothing: the zone camera's
    // placement stands as it is.
    const bool teleport = m_bSnap || m_bRelease;
    CameraZone_Z* zone = data.m_CameraZone;
    CameraZoneInterpolData_Z result;
    const bool zoneLook = teleport && zone && zone->GetCameraZoneInterpol(p, p + mover->GetCameraFocus(), data, result);

    CameraEngineZone_Z::Update(dt);
    m_bPlaced = 1;
    if (!zoneLook) return;
    const Vec3f zoneTarget = result.m_Target;
    const Vec3f position = camNode->GetTranslation();
    Vec3f target = camera->GetTarget();

    if (m_bRelease && (target - zoneTarget).GetNorm2() < RELEASE_DISTANCE * RELEASE_DISTANCE) {
        m_bRelease = 0;
        m_bSnap = 0;
    }
    if (m_bSnap) target = zoneTarget;

    camNode->SetTranslation(position);
    camera->SetTarget(target);
    camNode->Changed();
    Vec3f told = position;
    mover->SetCameraPos(told);
    camNode->Update();
}

// NOTE: the zone camera holds still outside its zones, and its camera node starts at the
// world's origin looking along -z: a character that starts outside every zone would be
// watched from there, seeing sky, until it first walks into one. Until a zone has placed the
// camera it stands behind and above the character instead, looking at its focus point.
void SplineCamera_Z::PlaceOutsideZones()
{
    LodMove_Z* mover = m_LodMove;
    Node_ZHdl cameraNode = GetCameraNode();
    Node_Z* camNode = cameraNode;
    Camera_Z* camera = CameraOf(camNode);
    if (!mover || !camera) return;
    const Vec3f p = mover->GetPos(0);
    f32 heading = 0.0f;
    if (Node_Z* followed = mover->GetNodeObject(0))
        if (const Mat4x4* m = followed->GetWorldMatrix()) heading = Atan2(m->m[2][0], m->m[2][2]);
    Vec3f position = p + TurnY(Vec3f(0.0f, START_HEIGHT, -START_DISTANCE), heading);
    camera->SetTarget(p + TurnY(mover->GetCameraFocus(), heading));
    camNode->SetTranslation(position);
    camNode->Changed();
    mover->SetCameraPos(position);
    camNode->Update();
}
