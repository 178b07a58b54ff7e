// World drawing: sky, camera, visible omni lights, the display grid's nodes and their draws.
#include "Render/WorldDraw_Z.h"
#include "Render/DrawInfo_Z.h"
#include "Render/Frustrum_Z.h"
#include "Render/Node_Z.h"
#include "Render/Omni_Z.h"
#include "Render/Viewport_Z.h"
#include "Render/World_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Agents/GameManager_Z.h"
#include "Render/Renderer_Z.h"
#include "Core/EngineParameters.h"
#include "Core/RVLGlobals.h"
#include "Render/ObjectDatas_Z.h"
#include "Render/Warp_Z.h"
#include "Render/Light_Z.h"

namespace {

// Both hooks stay null until SetCullMaskHooks; while null, Draw skips the mask update and
// DrawObjects skips the mask test, so no object is hidden by a mask.
CullMaskUpdate_Z sCullMaskUpdate = nullptr;
CullMaskTest_Z sCullMaskTest = nullptr;

// The sky warp first, around the camera, without depth.
void DrawSky(World_Z& world, Viewport_Z* viewport)
{
    Warp_ZHdl warp = world.GetWarp();
    if (Warp_Z* w = warp) w->Draw(viewport);
}

// Null when there is no script manager; each caller then falls back to its default.
EngineParameters* CurrentParameters()
{
    ABC_ScriptManager* sm = gData.m_pScriptManager;
    return sm ? sm->GetCurrentEngineParameters() : nullptr;
}

// Node world matrix followed by the camera's world-to-camera matrix.
void LocalToCamera(const Mat4x4& world, const Mat4x4& worldToCamera, Mat4x4& out)
{
    // The world matrix is applied first and the world-to-camera matrix after it, so the result
    // takes node-local points straight to camera space.
    ConcatMat4x4(&worldToCamera, &world, &out);
}

} // namespace

void WorldDraw_Z::SetCullMaskHooks(CullMaskUpdate_Z update, CullMaskTest_Z test)
{
    sCullMaskUpdate = update;
    sCullMaskTest = test;
}

// DEFAULT_OMNI_MARGIN is used only when no engine parameters are reachable.
f32 WorldDraw_Z::GetOmniMargin()
{
    EngineParameters* params = CurrentParameters();
    return params ? params->GetParam(OMNI_MARGIN_PARAM) : DEFAULT_OMNI_MARGIN;
}

// Off without parameters, and off when the parameter is exactly 1.0; any other value turns it on.
bool WorldDraw_Z::IsTargetProjectionOn()
{
    EngineParameters* params = CurrentParameters();
    return params && params->GetParam(TARGET_PROJECTION_PARAM) != 1.0f;
}

void WorldDraw_Z::Draw(World_Z& world, DrawInfo_Z& info)
{
    Viewport_Z* viewport = info.m_pViewport;
    if (!viewport) return;
    // The sky is drawn before the camera and frustum are checked; the warp's Draw makes its own
    // checks on the viewport.
    DrawSky(world, viewport);

    Node_ZHdl cameraHdl = viewport->GetCamera();
    Node_Z* cameraNode = cameraHdl;
    Frustrum_Z* frustrum = viewport->GetFrustrum();
    if (!cameraNode || !frustrum) return;
    info.m_pCameraNode = cameraNode;
    info.m_pCamera = Viewport_Z::GetCameraObject(cameraNode);
    // With no inverse world matrix, the identity is used, so world space is treated as camera
    // space.
    if (Mat4x4* inverse = cameraNode->GetInverseWorldMatrix()) info.m_WorldToCamera = *inverse;
    else info.m_WorldToCamera.SetIdentity();

    // The masks are updated here, before DrawObjects, because the per-object test reads each
    // mask's in-view state and frustum from this pass.
    if (sCullMaskUpdate) sCullMaskUpdate(world, info);

    // Point lights in view, in the order of the world's omni list.
    OmniFrustArray_Z omnis;
    const f32 margin = GetOmniMargin();
    NodeArray_Z& omniList = world.GetOmniList();
    // The loop stops once MAX_VISIBLE_OMNIS lights are kept, so visible lights later in the omni
    // list are dropped.
    for (s32 i = 0; i < omniList.GetSize() && omnis.GetSize() < (u32)MAX_VISIBLE_OMNIS; ++i) {
        Node_Z* node = omniList[i];
        if (!node || !node->GetWorldMatrix()) continue;
        Omni_Z* omni = dynamic_cast<Omni_Z*>((Object_Z*)node->GetObject());
        if (!omni || !omni->IsEnabled()) continue;
        Sphere_Z& sphere = omni->GetBSphere();
        const f32 radius = sphere.m_Radius;
        // The light's own sphere is grown in place by the margin for the test and put back at 315
        // on every path through the body. Example: radius 10 with margin 2 is tested as 12, then
        // reset to 10.
        sphere.m_Radius = radius + margin;
        Mat4x4 localToCamera;
        LocalToCamera(*node->GetWorldMatrix(), info.m_WorldToCamera, localToCamera);
        unsigned long flags;
        OmniFrust visible;
        if (Viewport_Z::SphereVsFrustrum(*frustrum, localToCamera, sphere, flags, visible.m_Sphere)) {
            visible.m_pNode = node;
            visible.m_pOmni = omni;
            omnis.Add(visible);
        }
        sphere.m_Radius = radius;
    }

    // Reset every frame; it only changes when target projection is on.
    info.m_ProjectedTarget = VEC2F_NULL;
    if (IsTargetProjectionOn()) ProjectCameraTargetToScreen(world, info, info.m_ProjectedTarget);

    // The display grid gathers the nodes under the frustum's ground footprint.
    Vec2f lo(frustrum->m_Corners[0].x, frustrum->m_Corners[0].z), hi = lo;
    for (const Vec3f& corner : frustrum->m_Corners) {
        lo.x = Min(lo.x, corner.x);
        lo.y = Min(lo.y, corner.z);
        hi.x = Max(hi.x, corner.x);
        hi.y = Max(hi.y, corner.z);
    }
    // SetZone fills the list of zone nodes that DrawObjects walks.
    world.GetDisplayGrid().SetZone(lo, hi);

    DrawObjects(world, info, *frustrum, omnis);
}

void WorldDraw_Z::DrawObjects(World_Z& world, DrawInfo_Z& info, Frustrum_Z& frustrum, const OmniFrustArray_Z& omnis)
{
    HFog_Z* viewportFog = info.m_pFog;
    SeadHandle_Z& grid = world.GetDisplayGrid();
    // One hidden bit per viewport, shifted by the viewport index: index 2 tests
    // DATAFLAG_HIDDEN_VIEWPORT0 << 2, together with the general hidden flag.
    const u32 hiddenHere = DATAFLAG_HIDDEN | ((u32)DATAFLAG_HIDDEN_VIEWPORT0 << info.m_nViewportIndex);
    for (s32 i = 0; i < grid.GetNbZoneNodes(); ++i) {
        Node_Z* node = grid.GetZoneNode(i);
        if (!node || (node->GetFlags() & (NODE_NOT_DRAWN | NODE_FROZEN))) continue;
        ObjectDatas_Z* data = node->GetObjectDatas();
        if (data && (data->GetFlags() & hiddenHere)) continue;
        Mat4x4* nodeWorld = node->GetWorldMatrix();
        if (!nodeWorld) continue;

        info.m_pNode = node;
        LocalToCamera(*nodeWorld, info.m_WorldToCamera, info.m_LocalToCamera);
        info.m_pLight = node->GetLight();
        HFog_Z* ownFog = node->GetFog();
        // A node's own fog wins over the viewport's; the viewport fog is put back into info at
        // 383.
        info.m_pFog = ownFog ? ownFog : viewportFog;
        info.m_nLevelOfDetail = 0;
        // NOTE: every node starts without touching lights, so one that the cull masks hide
        // does not inherit the previous node's.
        info.m_nNbTouchingLights = 0;

        Object_Z* object = node->GetObject();
        if (object && !(object->GetFlags() & OBJFLAG_DRAW_DATA_ONLY)) {
            unsigned long flags = 0;
            const char inside =
                Viewport_Z::SphereVsFrustrum(frustrum, info.m_LocalToCamera, object->GetBSphere(), flags,
                                             info.m_CameraSphere);
            // Set before the mask test so the hook sees the frustum clip flags, then set again at
            // 367 with whatever flags the test has added.
            info.m_nClipFlags = (u32)flags;
            if (inside) {
                // Objects touching the far plane mark their data as drawn.
                if ((flags & CLIP_FAR) && data) data->EnableFlag(DATAFLAG_DRAWN);
                if (sCullMaskTest) sCullMaskTest(world, info, info.m_CameraSphere, flags);
                info.m_nClipFlags = (u32)flags;
                // NOTE: an object that a cull mask hides is not drawn.
                if (!(flags & CLIP_CULL_MASK)) {
                    const Sphere_Z& s = info.m_CameraSphere;
                    // Lights touch an object when the two camera-space spheres overlap, compared
                    // in squared distance: radii 3 and 4 give reach 7, so a centre distance below
                    // 7 (squared below 49) counts. At most MAX_LIGHTS are kept, in omni-list
                    // order.
                    for (u32 k = 0; k < omnis.GetSize() && info.m_nNbTouchingLights < DrawInfo_Z::MAX_LIGHTS; ++k) {
                        const Sphere_Z& o = omnis[k].m_Sphere;
                        const f32 reach = s.m_Radius + o.m_Radius;
                        if ((s.m_Center - o.m_Center).GetNorm2() < reach * reach)
                            info.m_pTouchingLights[info.m_nNbTouchingLights++] = omnis[k].m_pNode;
                    }
                    object->Draw(info, data);
                }
            }
        }
        // The object data is tested and drawn on its own, whether or not the object was drawn or
        // culled.
        if (data && data->IsBSphere(node, &frustrum, &info)) data->Draw(info);
    }
    info.m_pFog = viewportFog;
}

// The character mover of the active viewport, when a player uses it.
// NOTE: its sphere goes to the renderer's WorldSphereToVpCoord once movers give one; that
// operation has an empty body on this console, so the target stays (0, 0) either way.
void WorldDraw_Z::ProjectCameraTargetToScreen(World_Z&, DrawInfo_Z&, Vec2f&)
{
    GameManager_Z* gm = gData.m_pGameManager;
    Renderer_Z* renderer = gData.m_pRenderer;
    if (!gm || !renderer) return;
    LodMove_ZHdl mover;
    CameraAgent_ZHdl cameraAgent;
    World_ZHdl world;
    // The output vector is never written here; the function only returns when there is no valid
    // mover.
    gm->GetDataFromViewPort(renderer->GetActiveViewport(), mover, cameraAgent, world);
    if (!mover.IsValid()) return;
}

// Nothing is done at the end of a world draw.
void WorldDraw_Z::EndDraw(World_Z&) {}
