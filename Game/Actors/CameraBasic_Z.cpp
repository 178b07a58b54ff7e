// The basic game camera: placement behind the followed character through the camera zones.
#include "Actors/CameraBasic_Z.h"
#include "Agents/CameraZone_Z.h"
#include "Agents/Camera_Z.h"
#include "Collision/ColLineResult_Z.h"
#include "Core/Console_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Move/LodMove_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include "Shell/ScriptManager_Z.h"
#include <cmath>

namespace {

const Vec3f kZero(0.0f, 0.0f, 0.0f);

// (x, z) turned by a about the up axis; y kept.
Vec3f TurnAboutUp(const Vec3f& v, f32 a)
{
    const f32 c = Cos(a), s = Sin(a);
    return Vec3f(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
}

// Smooth towards goal; a factor of 0 or less (a missing tuning value) takes the goal.
Vec3f SmoothTo(const Vec3f& from, const Vec3f& goal, f32 k, f32 dt)
{
    if (!(k > 0.0f)) return goal;
    Vec3f out;
    Smooth(from, goal, k, dt, out);
    return out;
}

ScriptManager_Z* GameScripts() { return static_cast<ScriptManager_Z*>(gData.m_pScriptManager); }

} // namespace

CameraBasic_Z::CameraBasic_Z() = default;

CameraBasic_Z::~CameraBasic_Z() = default;

void CameraBasic_Z::Reset() { CameraEngineZone_Z::Reset(); }

f32 CameraBasic_Z::FarClipFactor(s32 players)
{
    return players > 0 ? 0.6f + 0.4f / f32(players) : 1.0f;
}

void CameraBasic_Z::ReadParameters(f32& dirSmooth, f32& radius, f32& falloff, f32& pushSmooth)
{
    dirSmooth = DEFAULT_DIR_SMOOTH;
    radius = DEFAULT_RADIUS;
    falloff = DEFAULT_FALLOFF;
    pushSmooth = DEFAULT_PUSH_SMOOTH;
    ScriptManager_Z* sm = GameScripts();
    if (!sm || sm->GetNbGameParameters() == 0) {
        if (!m_bToldNoParams) ConsoleReport("CameraBasic : no game parameters loaded; default smoothing and collision");
        m_bToldNoParams = 1;
        return;
    }
    if (const GameParameters* p = sm->GetGameParameters(0)) {
        dirSmooth = p->GetFloat(PARAM_DIR_SMOOTH);
        radius = p->GetFloat(PARAM_RADIUS);
        falloff = p->GetFloat(PARAM_FALLOFF);
        pushSmooth = p->GetFloat(PARAM_PUSH_SMOOTH);
    }
}

void CameraBasic_Z::Update(f32 dt)
{
    // The zone camera's capture tool, which this camera inherits, runs as it does there.
    if (IsCapturing()) {
        CameraEngineZone_Z::Update(dt);
        return;
    }
    LodMove_Z* mover = m_LodMove;
    if (!mover) return;

    // The followed point carries the mover's camera delta, which decays even while frozen.
    Vec3f delta = mover->GetCameraDelta();
    const Vec3f p = mover->GetPos(0) + delta;
    Smooth(delta, kZero, DELTA_DECAY, dt, delta);
    mover->SetCameraDelta(delta);

    ScriptManager_Z* sm = GameScripts();
    // Asked only of a logic agent that exists: without one there is no player to count.
    const s32 players = (sm && sm->GetLogicAgent().IsValid()) ? sm->GetNbPlayer() : 0;
    const f32 farFactor = FarClipFactor(players);

    if (m_bFrozen) return;

    Node_ZHdl cameraNode = GetCameraNode();
    Node_Z* camNode = cameraNode;
    Camera_Z* camera = camNode ? dynamic_cast<Camera_Z*>(static_cast<Object_Z*>(camNode->GetObject())) : nullptr;
    World_ZHdl worldHdl = GetWorld();
    World_Z* world = worldHdl;
    if (!camNode || !camera || !world) return;

    CameraZoneData_Z data;
    if (!world->GetCameraZone(p, data, mover->GetCameraId())) return;
    CameraZone_Z* zone = data.m_CameraZone;
    if (!zone) return;

    // The character's heading and rotation.
    f32 heading = 0.0f;
    Mat3x3 rot;
    rot.SetIdentity();
    if (Node_Z* followed = mover->GetNodeObject(0)) {
        if (const Mat4x4* m = followed->GetWorldMatrix()) heading = Atan2(m->m[2][0], m->m[2][2]);
        rot = followed->GetRotInWorld();
    }
    const Vec3f focus = p + TurnAboutUp(mover->GetCameraFocus(), heading);

    CameraZoneInterpolData_Z result;
    if (!zone->GetCameraZoneInterpol(p, focus, data, result)) {
        CameraEngineZone_Z::Update(dt);
        return;
    }

    camera->SetTarget(result.m_Target);
    camera->SetFov(result.m_Fov);
    camera->SetFarClip(result.m_FarClip * farFactor);
    camera->SetNearClip(result.m_NearClip);
    camera->SetFog(result.m_Fog);
    camera->SetFogColor(Vec3f(result.m_FogColor.r, result.m_FogColor.g, result.m_FogColor.b));

    f32 dirSmooth, radius, falloff, pushSmooth;
    ReadParameters(dirSmooth, radius, falloff, pushSmooth);

    // Behind and above the character, in its frame.
    const f32 height = result.m_Height, distance = result.m_Distance;
    const Vec3f wanted = p + rot * Vec3f(0.0f, height, -distance);
    Vec3f start = camNode->GetTranslation();
    if (IsUnsmooth()) {
        start = wanted;
        SetUnsmooth(0);
    }
    // Only the direction around the character lags; its distance is exact.
    const Vec3f s = SmoothTo(start, wanted, dirSmooth, dt);
    Vec3f d = s - p;
    d.y = 0.0f;
    if (d.GetNorm2() > 0.001f) d.Normalize();
    Vec3f c = p + d * distance;
    c.y += height;

    CollideCameraWith(c, radius, falloff, pushSmooth, dt);

    camNode->SetTranslation(c);
    mover->SetCameraPos(c);
    camNode->Changed();
    camNode->Update();
}

void CameraBasic_Z::CollideCamera(Vec3f& c, const Vec3f&, f32, f32 dt)
{
    f32 dirSmooth, radius, falloff, pushSmooth;
    ReadParameters(dirSmooth, radius, falloff, pushSmooth);
    CollideCameraWith(c, radius, falloff, pushSmooth, dt);
}

void CameraBasic_Z::CollideCameraWith(Vec3f& c, f32 radius, f32 falloff, f32 pushSmooth, f32 dt)
{
    World_ZHdl worldHdl = GetWorld();
    World_Z* world = worldHdl;
    if (!world || !(radius > 0.0f)) return;
    ColSphereResultArray_Z contacts;    // on the stack: nothing allocated
    if (!world->GetCollisionSphere(Sphere_Z(c, radius), contacts, COLLIDE_INCLUDE, 0, COLLIDE_NODE_INCLUDE,
                                   COLLIDE_NODE_EXCLUDE))
        return;
    // Each contact pushes the point left by the previous one.
    for (s32 i = 0; i < contacts.GetSize(); ++i) {
        const ColSphereResult_Z& contact = contacts[i];
        const f32 q = falloff * contact.m_Distance / radius;
        const f32 weight = std::pow(COLLIDE_BASE, -(q * q));
        c = SmoothTo(c, c + contact.m_Normal * weight, pushSmooth, dt);
    }
}
