// The perspective 3D layer's portable part: rectangle, placement by screen pixel, lights and
// the node walk.
#include "Render/InGameObjects_Z.h"
#include "Render/DrawInfo_Z.h"
#include "Render/Light_Z.h"
#include "Render/Node_Z.h"
#include "Render/Object_Z.h"
#include "Render/ObjectDatas_Z.h"
#include "Render/HFog_Z.h"
#include "Render/Renderer_Z.h"
#include "Render/Viewport_Z.h"
#include "Agents/Camera_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/SystemObjects_Z.h"
#include <cstdlib>

// Nodes are ordered by world z translation (m[3][2]), ascending. A null node or a missing matrix
// gives -1 whichever argument it is. Draw walks the sorted list from its end, so the largest z is
// drawn first.
int compareInGameNodes(const void* a, const void* b)
{
    Node_Z* na = *(const Node_ZHdl*)a;
    Node_Z* nb = *(const Node_ZHdl*)b;
    if (!na || !nb || !na->GetWorldMatrix() || !nb->GetWorldMatrix()) return -1;
    const f32 za = na->GetWorldMatrix()->m[3][2], zb = nb->GetWorldMatrix()->m[3][2];
    if (za == zb) return 0;
    return za > zb ? 1 : -1;
}

InGameObjects_Z::InGameObjects_Z()
{
    ClassManager_Z* cm = gData.m_pClassManager;
    // Without a class manager no camera is made, and m_CameraNode stays empty.
    if (!cm) return;
    m_CameraNode = cm->NewObject(Name_Z("Node"), Name_Z("InGameCameraNode"));
    Camera_ZHdl camera = cm->NewObject(Name_Z("Camera"), Name_Z("InGameCamera"));
    if (Node_Z* node = m_CameraNode) {
        node->SetObject(camera);
        node->Changed();
    }
}

InGameObjects_Z::~InGameObjects_Z()
{
    // An active layer first leaves its viewport's draw manipulators, and only then are its handles
    // released.
    if (gData.m_pRenderer && IsActive()) {
        if (Viewport_Z* vp = gData.m_pRenderer->GetViewport(m_nViewportIndex))
            vp->UnregisterManip(ManipulatorDraw_ZHdl(GetHandle()));
        Deactivate();
    }
    m_CameraNode = Node_ZHdl();
    for (Node_ZHdl& o : m_Omni) o = Node_ZHdl();
    m_Light = Node_ZHdl();
    m_Root = Node_ZHdl();
    m_DrawList.Flush();
}

int InGameObjects_Z::MarkHandles()
{
    // When the base marking returns 0, this layer's nodes are not marked and 0 is returned.
    if (!BaseObject_Z::MarkHandles()) return 0;
    if (Node_Z* n = m_Root) n->MarkHandles();
    if (Node_Z* n = m_Light) n->MarkHandles();
    for (Node_ZHdl& o : m_Omni)
        if (Node_Z* n = o) n->MarkHandles();
    if (Node_Z* n = m_CameraNode) n->MarkHandles();
    return 1;
}

// ---------------------------------------------------------------- rectangle

void InGameObjects_Z::SetScreenSizeFromRenderer()
{
    if (Renderer_Z* r = gData.m_pRenderer) {
        m_nScreenWidth = (s32)r->GetScreenWidth();
        m_nScreenHeight = (s32)r->GetScreenHeight();
    }
}

void InGameObjects_Z::SetPosAndSize(long left, long top, long right, long bottom)
{
    // The screen size is refreshed first, so the clamping uses the renderer's current size.
    SetScreenSizeFromRenderer();
    // Each value is clamped to [0, hi]. A left of -10 gives 0, and a right of 700 on a 640-wide
    // screen gives 640. Left is not forced below right; an empty or inverted rectangle gives w <=
    // 0, and Draw then skips.
    auto clamp = [](long v, long hi) { return (s32)(v < 0 ? 0 : v > hi ? hi : v); };
    m_nLeft = clamp(left, m_nScreenWidth);
    m_nRight = clamp(right, m_nScreenWidth);
    m_nTop = clamp(top, m_nScreenHeight);
    m_nBottom = clamp(bottom, m_nScreenHeight);
}

void InGameObjects_Z::GetPosAndSize(long& left, long& top, long& right, long& bottom) const
{
    left = m_nLeft;
    top = m_nTop;
    right = m_nRight;
    bottom = m_nBottom;
}

void InGameObjects_Z::ResizeScreen(long width, long height)
{
    // NOTE: a zero size on either side (old or new) leaves the rectangle as it is instead of
    // dividing by zero.
    if (width > 0 && height > 0 && m_nScreenWidth > 0 && m_nScreenHeight > 0) {
        // rx is the old width over the new one. Going from 640 to 1280 gives rx = 0.5, so a left
        // of 100 becomes 200. The result is truncated toward zero.
        const f32 rx = (f32)m_nScreenWidth / (f32)width, ry = (f32)m_nScreenHeight / (f32)height;
        m_nLeft = (s32)((f32)m_nLeft / rx);
        m_nRight = (s32)((f32)m_nRight / rx);
        m_nTop = (s32)((f32)m_nTop / ry);
        m_nBottom = (s32)((f32)m_nBottom / ry);
    }
    m_nScreenWidth = (s32)width;
    m_nScreenHeight = (s32)height;
}

f32 InGameObjects_Z::GetInGameVpDrawParams(const Viewport_Z* viewport, long& x, long& y, long& w, long& h, f32& sx,
                                           f32& sy)
{
    x = m_nLeft;
    y = m_nTop;
    w = m_nRight - m_nLeft;
    h = m_nBottom - m_nTop;
    const Renderer_Z* r = viewport && viewport->GetRenderer() ? viewport->GetRenderer() : gData.m_pRenderer;
    // The aspect ratio of width over height falls back to 1 when there is no renderer or the
    // height is 0. On 640 x 480, sy becomes m_fProjScaleY times about 1.333.
    const f32 a = (r && r->GetScreenHeight()) ? (f32)r->GetScreenWidth() / (f32)r->GetScreenHeight() : 1.0f;
    sx = m_fProjScaleX;
    sy = m_fProjScaleY * a;
    return a;
}

// ---------------------------------------------------------------- activation and lists

void InGameObjects_Z::ActivateDatas()
{
    // A second call does nothing. The layer still activates when no renderer or viewport is found,
    // just without registering.
    if (IsActive()) return;
    if (Renderer_Z* r = gData.m_pRenderer)
        if (Viewport_Z* vp = r->GetViewport(m_nViewportIndex)) vp->RegisterManip(ManipulatorDraw_ZHdl(GetHandle()));
    Activate();
}

void InGameObjects_Z::ActivateDatas(long viewportIndex)
{
    if (IsActive()) return;
    // The index picks a viewport and shifts the hide bit: one outside the renderer's viewports
    // is refused and the layer stays off.
    if (viewportIndex < 0 || viewportIndex >= Renderer_Z::NB_VIEWPORTS) {
        ConsoleReport("InGameObjects : viewport %ld is not one of the %d viewports; the layer is not shown", viewportIndex,
                      Renderer_Z::NB_VIEWPORTS);
        return;
    }
    // The stored index is used both to find the viewport and as the shift in the hide bit 64 <<
    // index.
    m_nViewportIndex = (s32)viewportIndex;
    ActivateDatas();
}

void InGameObjects_Z::DeactivateDatas()
{
    if (!IsActive()) return;
    if (Renderer_Z* r = gData.m_pRenderer)
        if (Viewport_Z* vp = r->GetViewport(m_nViewportIndex)) vp->UnregisterManip(ManipulatorDraw_ZHdl(GetHandle()));
    Deactivate();
}

void InGameObjects_Z::SetLights(Node_ZHdl& light, Node_ZHdl& omni0, Node_ZHdl& omni1, Node_ZHdl& omni2)
{
    // PrepareContext passes m_Light on as the context's light and each non-null omni as a touching
    // light.
    m_Light = light;
    m_Omni[0] = omni0;
    m_Omni[1] = omni1;
    m_Omni[2] = omni2;
}

void InGameObjects_Z::GetLights(Node_ZHdl& light, Node_ZHdl& omni0, Node_ZHdl& omni1, Node_ZHdl& omni2)
{
    light = m_Light;
    omni0 = m_Omni[0];
    omni1 = m_Omni[1];
    omni2 = m_Omni[2];
}

void InGameObjects_Z::GetAllNodes()
{
    // Draw walks m_DrawList as it was last filled here and does not refill it itself.
    m_DrawList.Empty();
    if (Node_Z* root = m_Root) root->GetAllNodes(m_DrawList);
    if (m_DrawList.GetSize() > 1) qsort(m_DrawList.GetArrayPtr(), (size_t)m_DrawList.GetSize(), sizeof(Node_ZHdl), compareInGameNodes);
}

// ---------------------------------------------------------------- placement

void InGameObjects_Z::SetTranslation(const Node_ZHdl& nodeHdl, const Vec2f& p, f32 depth, char near)
{
    Node_Z* node = nodeHdl;
    Renderer_Z* r = gData.m_pRenderer;
    // The screen size is checked before it is used as a divisor.
    if (!node || !r || r->GetScreenWidth() <= 0 || r->GetScreenHeight() <= 0) return;
    const long W = r->GetScreenWidth(), H = r->GetScreenHeight();
    const f32 a = (f32)W / (f32)H;
    const long hw = W / 2, hh = H / 2;
    const long cx = m_nLeft + (m_nRight - m_nLeft) / 2, cy = m_nTop + (m_nBottom - m_nTop) / 2;
    const f32 f = near ? 1.0f : 16.0f;
    const f32 d = depth + 2.5f;
    // With d = depth + 2.5 and f = 16 (or 1 when near), z is a * d * f and x and y are offsets
    // from the rectangle centre scaled by d * f over half the screen. Full screen at 640 x 480
    // with p = (480, 240), depth 0 and near gives (-1.667, 0, 3.333).
    node->SetTranslation(Vec3f(-(p.x - (f32)cx) * a * d * f / (f32)hw, -(p.y - (f32)cy) * d * f / (f32)hh, a * d * f));
    node->Changed();
}

Vec3f InGameObjects_Z::GetTranslation(const Node_ZHdl& nodeHdl)
{
    Node_Z* node = nodeHdl;
    Renderer_Z* r = gData.m_pRenderer;
    if (!node || !r || r->GetScreenHeight() <= 0) return Vec3f(0.0f, 0.0f, 0.0f);
    const long W = r->GetScreenWidth(), H = r->GetScreenHeight();
    const f32 a = (f32)W / (f32)H;
    const long hw = W / 2, hh = H / 2;
    const long cx = m_nLeft + (m_nRight - m_nLeft) / 2, cy = m_nTop + (m_nBottom - m_nTop) / 2;
    const Vec3f& t = node->GetTranslation();
    // NOTE: a node at depth 0 (never placed) reads as the rectangle's centre.
    if (t.z == 0.0f) return Vec3f((f32)cx, (f32)cy, -2.5f);
    // x and y come back as the pixel given to SetTranslation for either f. Depth comes back as z /
    // a - 2.5, which equals the given depth only for a near placement. (-1.667, 0, 3.333) on 640 x
    // 480 gives (480, 240, 0).
    return Vec3f((f32)cx - t.x * (f32)hw / t.z, (f32)cy - t.y * (f32)hh * a / t.z, t.z / a - 2.5f);
}

void InGameObjects_Z::SetScale(const Node_ZHdl& nodeHdl, const Vec3f& s)
{
    if (Node_Z* node = nodeHdl) {
        // x is negated to match the mirrored projection, and z takes s.y, so s.z is not used.
        // GetScale applies the same mapping, so it always reports z equal to y.
        node->SetScale(Vec3f(-s.x, s.y, s.y));
        node->Changed();
    }
}

Vec3f InGameObjects_Z::GetScale(const Node_ZHdl& nodeHdl)
{
    Node_Z* node = nodeHdl;
    if (!node) return Vec3f(0.0f, 0.0f, 0.0f);
    const Vec3f& s = node->GetScale();
    return Vec3f(-s.x, s.y, s.y);
}

// ---------------------------------------------------------------- node walk

u32 InGameObjects_Z::PrepareContext(DrawInfo_Z& info, const Viewport_Z* viewport)
{
    // The context gets the layer's camera, light and omnis, identity camera matrices and no fog or
    // node. The return value is the hide bit, for example 128 for viewport 1.
    info.m_pViewport = const_cast<Viewport_Z*>(viewport);
    info.m_nViewportIndex = m_nViewportIndex;
    info.m_pCameraNode = m_CameraNode;
    info.m_pCamera = info.m_pCameraNode ? Viewport_Z::GetCameraObject(info.m_pCameraNode) : nullptr;
    Node_Z* light = m_Light;
    info.m_pLight = light ? dynamic_cast<Light_Z*>(light->GetObject().GetPtr()) : nullptr;
    info.m_pFog = nullptr;
    info.m_pNode = nullptr;
    info.m_nClipFlags = 0x20;   // no layer node is tested against a frustum
    info.m_LocalToCamera.SetIdentity();
    info.m_WorldToCamera.SetIdentity();
    info.m_nNbTouchingLights = 0;
    for (Node_ZHdl& o : m_Omni)
        if (Node_Z* n = o) info.m_pTouchingLights[info.m_nNbTouchingLights++] = n;
    info.m_nNbPointLights = 0;
    return 64u << m_nViewportIndex;
}

void InGameObjects_Z::Draw(const Viewport_Z* viewport)
{
    if (!IsActive() || !viewport) return;
    Viewport_Z* vp = const_cast<Viewport_Z*>(viewport);
    // A viewport without a camera takes the layer's own camera node.
    if (!vp->GetCamera().IsValid()) vp->SetCamera(m_CameraNode);
    const u32 hideBit = 64u << m_nViewportIndex;
    // Updating the root first keeps every world matrix current for this walk.
    if (Node_Z* root = m_Root) root->Update();
    SystemObjects_Z* sd = SystemObjects_Z::Get();
    Light_Z* defaultLight = sd ? (Light_Z*)sd->GetDefaultLight() : nullptr;
    for (s32 i = m_DrawList.GetSize() - 1; i >= 0; --i) {
        Node_Z* node = m_DrawList[i];
        if (!node) continue;
        // A fresh context per node (the contexts are not copyable; each starts as step 3 made it).
        DrawInfo_Z info;
        PrepareContext(info, viewport);
        info.m_pNode = node;
        // With world-to-camera left as identity, the node's world matrix serves as
        // local-to-camera.
        if (Mat4x4* world = node->GetWorldMatrix()) info.m_LocalToCamera = *world;
        info.m_pFog = node->GetFog();
        Light_Z* nodeLight = node->GetLight();
        // A node's own light replaces the layer light, except when it is the system default light.
        if (nodeLight && nodeLight != defaultLight) info.m_pLight = nodeLight;
        if (node->GetFlags() & (NODE_NOT_DRAWN | NODE_FROZEN)) continue;
        ObjectDatas_Z* data = node->GetObjectDatas();
        // Data flag bit 0, or this viewport's hide bit, hides the node.
        if (data && (data->GetFlags() & (hideBit | 1))) continue;
        if (Object_Z* object = node->GetObject()) object->Draw(info, data);
        if (data) data->Draw(info);
    }
}
