// The interaction camera: the glide to the searched object's camera path.
#include "Actors/InteractionCameraManipulator.h"
#include "Agents/CameraAgent_Z.h"
#include "Agents/CameraZone_Z.h"
#include "Agents/Camera_Z.h"
#include "Agents/Game_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"
#include "Render/Object_Z.h"
#include "Render/World_Z.h"
#include "Shell/BaseLogicAgent_Z.h"
#include "Shell/ScriptManager_Z.h"
#include "ABC_Message_Game.h"

namespace {

Camera_Z* CameraOf(Node_Z* node)
{
    // A null node or one whose object is not a camera gives null.
    return node ? dynamic_cast<Camera_Z*>(static_cast<Object_Z*>(node->GetObject())) : nullptr;
}

// s = 0 gives a, s = 1 gives b; 0.5 gives the midpoint.
f32 Blend(f32 a, f32 b, f32 s) { return a + (b - a) * s; }

} // namespace

InteractionCameraManipulator::InteractionCameraManipulator() = default;

InteractionCameraManipulator::~InteractionCameraManipulator() = default;

int InteractionCameraManipulator::MarkHandles()
{
    if (!CameraEngineZone_Z::MarkHandles()) return 0;
    // The path is marked only after the base succeeds.
    if (BaseObject_Z* p = m_Path) p->MarkHandles();
    return 1;
}

void InteractionCameraManipulator::Reset() { CameraEngineZone_Z::Reset(); }

void InteractionCameraManipulator::SetDatas(InteractiveObjectAgentHdl object, Node_ZHdl node, char animated)
{
    // An invalid object is ignored and the earlier data stays.
    if (!object.IsValid()) return;
    m_Object = object;
    m_FramedNode = node;
    m_bAnimated = animated ? 1 : 0;
    // The set-up is done by the next Update, which calls InitCamera.
    m_bInitRequest = 1;
}

void InteractionCameraManipulator::InitCamera()
{
    Node_ZHdl cameraHdl = GetCameraNode();
    Node_Z* cameraNode = cameraHdl;
    Camera_Z* camera = CameraOf(cameraNode);
    InteractiveObjectAgent* object = m_Object;
    Node_Z* objectNode = object ? (Node_Z*)object->GetNode() : nullptr;

    // The path: the last spline among the object node's direct sons.
    m_Path = Spline_ZHdl();
    Node_ZHdl pathNode;
    if (objectNode) {
        NodeArray_Z sons;
        objectNode->GetAllSons(sons);
        // Every spline son overwrites the last, so the last one found is the path.
        for (Node_ZHdl& son : sons) {
            Object_Z* o = son->GetObject();
            if (o && o->GetGeometryType() == OBJECT_SPLINE) {
                m_Path = Spline_ZHdl(o->GetHandle());
                pathNode = son;
            }
        }
    }

    // The glide starts from where the camera is and looks now.
    if (cameraNode) m_StartPos = cameraNode->GetWorldTranslation();
    if (camera) m_StartTarget = camera->GetTarget();

    Spline_Z* path = m_Path;
    Node_Z* pn = pathNode;
    Node_Z* framed = m_FramedNode;
    if (path && pn && framed && objectNode) {
        Vec3f local = framed->GetWorldTranslation();
        // The framed position is taken into the path node's space, where the spline is searched.
        if (Mat4x4* inverse = pn->GetInverseWorldMatrix()) local = *inverse * local;
        pn->SetFlags(pn->GetFlags() & ~u32(NODE_INV_MATRIX_DIRTY));
        f32 distance = 0.0f;
        unsigned long segment = 0;
        Vec3f direction(0.0f, 1.0f, 0.0f);
        // The nearest point on the track, searched in NEAREST_STEPS steps, gives the track ratio;
        // the point at that ratio is then brought back to world space.
        const f32 ratio = path->GetTrackRatioFromNearestPoint(local, distance, segment, direction, -1, -1, NEAREST_STEPS);
        Vec3f onPath = local;
        path->GetValueOnTrack(ratio, onPath);
        // Without a world matrix the local point is used as is.
        m_EndPos = pn->GetWorldMatrix() ? *pn->GetWorldMatrix() * onPath : onPath;
        const Vec3f at = objectNode->GetWorldTranslation();
        // The object seen level from the viewpoint.
        m_EndTarget = Vec3f(at.x, m_EndPos.y, at.z);
    } else {
        // NOTE: no camera path under the object: the camera keeps the present view.
        m_EndPos = m_StartPos;
        m_EndTarget = m_StartTarget;
    }
    // Without animation start equals end, so the camera is at its goal from the first frame.
    if (!m_bAnimated) {
        m_StartPos = m_EndPos;
        m_StartTarget = m_EndTarget;
    }

    if (camera) {
        // Without a camera the start lens values of the last set-up remain.
        m_fStartFov = camera->GetFov();
        m_fStartFar = camera->GetFarClip();
        m_fStartNear = camera->GetNearClip();
    }
    // NOTE: end values that nothing gives yet start at the present ones.
    if (!m_bEndSet) {
        m_fEndFov = m_fStartFov;
        m_fEndFar = m_fStartFar;
        m_fEndNear = m_fStartNear;
        m_bEndSet = 1;
    }
    // ZONE_VALUE in any of the three means the value is taken from the camera zone.
    const f32 wanted[3] = {object ? object->GetInteractionCamFov() : ZONE_VALUE,
                           object ? object->GetInteractionCamFar() : ZONE_VALUE,
                           object ? object->GetInteractionCamNear() : ZONE_VALUE};
    World_ZHdl worldHdl = GetWorld();
    World_Z* world = worldHdl;
    CameraZoneData_Z data;
    // The zone is looked for at the end position with -1 as camera id.
    if (world && world->GetCameraZone(m_EndPos, data, -1)) {
        CameraZoneInterpolData_Z result;
        CameraZone_Z* zone = data.m_CameraZone;
        if (zone && zone->GetCameraZoneInterpol(m_EndPos, m_EndTarget, data, result)) {
            // An object field of view of 40 wins over a zone's 60; ZONE_VALUE takes the zone's 60.
            // If the zone gives no interpolation the earlier end values stay.
            m_fEndFov = wanted[0] != ZONE_VALUE ? wanted[0] : result.m_Fov;
            m_fEndFar = wanted[1] != ZONE_VALUE ? wanted[1] : result.m_FarClip;
            m_fEndNear = wanted[2] != ZONE_VALUE ? wanted[2] : result.m_NearClip;
        }
    } else if (object) {
        // NOTE: outside every zone a value the object leaves to the zone (-1.0) keeps the
        // present one: taken as it is, a field of view of -1 turns the picture upside down.
        m_fEndFov = wanted[0] != ZONE_VALUE ? wanted[0] : m_fStartFov;
        m_fEndFar = wanted[1] != ZONE_VALUE ? wanted[1] : m_fStartFar;
        m_fEndNear = wanted[2] != ZONE_VALUE ? wanted[2] : m_fStartNear;
    }
    // Restarts the glide and clears the request so InitCamera runs once per SetDatas.
    m_fTimer = 0.0f;
    m_bInitRequest = 0;
    Activate();
}

void InteractionCameraManipulator::Update(f32 dt)
{
    // A negative viewport means the camera is not in use.
    if (m_nViewport < 0) return;
    Node_ZHdl nodeHdl = GetCameraNode();
    Node_Z* node = nodeHdl;
    if (!node) return;
    // The object gone: no report.
    if (!m_Object.IsValid()) {
        Deactivate();
        return;
    }
    // Set-up happens inside Update, so data given by SetDatas takes effect on the next frame.
    if (m_bInitRequest) InitCamera();
    if (m_fTimer >= MOVE_TIME) m_fTimer = MOVE_TIME;
    else m_fTimer += dt;
    // s = 0.5 * (1 + sin(PI * t / MOVE_TIME - PI / 2)): t = 0 gives 0, half time 0.5, MOVE_TIME
    // gives 1, easing in and out.
    const f32 s = 0.5f * (1.0f + Sin(PI_Z * m_fTimer / MOVE_TIME - HALFPI_Z));
    m_CurPos = m_StartPos + (m_EndPos - m_StartPos) * s;
    node->SetTranslation(m_CurPos);
    node->Changed();
    m_CurTarget = m_StartTarget + (m_EndTarget - m_StartTarget) * s;
    m_fCurFov = Blend(m_fStartFov, m_fEndFov, s);
    m_fCurFar = Blend(m_fStartFar, m_fEndFar, s);
    m_fCurNear = Blend(m_fStartNear, m_fEndNear, s);
    if (Camera_Z* camera = CameraOf(node)) {
        camera->SetTarget(m_CurTarget);
        camera->SetFov(m_fCurFov);
        camera->SetFarClip(m_fCurFar);
        camera->SetNearClip(m_fCurNear);
    }
    // Until the glide ends nothing is sent.
    if (m_fTimer < MOVE_TIME) return;

    if (ScriptManager_Z* sm = static_cast<ScriptManager_Z*>(gData.m_pScriptManager)) {
        Game_ZHdl game = sm->GetMainGame();
        if (Game_Z* g = game)
            if (CameraAgent_Z* first = g->GetCameraAgent(0)) Send(MSG_CAMERA_MOVE_END, first, END_PARAM);
        if (BaseLogicAgent_Z* logic = sm->GetLogicAgent()) Send(MSG_CAMERA_MOVE_END, logic, END_PARAM);
    }
    // Deactivated after the end messages are sent.
    Deactivate();
}
