// Viewports: frustum, the sphere tests, the order of a viewport's passes and its draw
// manipulators.
#include "Render/Viewport_Z.h"
#include "Render/DrawInfo_Z.h"
#include "Render/Renderer_Z.h"
#include "Render/WorldDraw_Z.h"
#include "Agents/Camera_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/ManipulatorDraw_Z.h"
#include <cmath>

namespace {

// Falls back to the global renderer when the viewport has no renderer set.
Renderer_Z* RendererOf(Renderer_Z* own) { return own ? own : gData.m_pRenderer; }

// Length of a vector through the fast reciprocal square root.
f32 FastLength(const Vec3f& v) { return v.GetNorm(); }

} // namespace

// ---------------------------------------------------------------- construction

Viewport_Z::Viewport_Z() { Init(); }

Viewport_Z::~Viewport_Z() {}

void Viewport_Z::Init()
{
    m_pRenderer = nullptr;
    ClassManager_Z* cm = gData.m_pClassManager;
    // The fog is created by class name. Without a class manager, or when creation fails, the
    // handle is empty and height fog is skipped when drawing.
    m_HFog = cm ? HFog_ZHdl(cm->NewObject(Name_Z("HFog"))) : HFog_ZHdl();
    if (m_HFog.IsValid()) SetUpHeightFog();
}

// The viewport's own fog: enabled, turned -90 degrees about x (its height axis along the
// camera's view), black, kept out of the display grid.
void Viewport_Z::SetUpHeightFog()
{
    HFog_Z* fog = m_HFog;
    fog->SetEnabled(1);
    // Half of -90 degrees in radians: the quaternion is the cosine and sine of the half angle
    // about x.
    const f32 half = -0.7853982f;
    fog->SetRotation(Quat(std::cos(half), std::sin(half), 0.0f, 0.0f));
    fog->SetTranslation(Vec3f(0.0f, 0.0f, 0.0f));
    fog->SetScale(Vec3f(1.0f, 1.0f, 1.0f));
    fog->SetColor(Vec3f(0.0f, 0.0f, 0.0f));
    Mat4x4 inverse;
    // Removes the old local transform from the world matrix, then applies the new one, so the
    // world matrix follows the changed rotation, translation and scale.
    Inverse2(fog->GetLocalMatrix(), inverse);
    ConcatMat4x4(&fog->GetWorldMatrix(), &inverse, &fog->GetWorldMatrix());
    fog->UpdateLocalMatrix();
    ConcatMat4x4(&fog->GetWorldMatrix(), &fog->GetLocalMatrix(), &fog->GetWorldMatrix());
    const Mat4x4& local = fog->GetLocalMatrix();
    const Vec3f up(0.0f, 0.8f, 0.0f);
    // The bounding sphere is centred on the local point (0, 0.8, 0), with a radius equal to that
    // vector's transformed length.
    fog->GetBSphere() = Sphere_Z(local * up, local.MulWithoutTrans(up).GetNorm());
    fog->EnableFlag(OBJFLAG_NO_DISPLAY_GRID);
}

int Viewport_Z::MarkHandles()
{
    if (HFog_Z* fog = m_HFog) fog->MarkHandles();
    return 1;
}

void Viewport_Z::SetPosAndSize(long x, long y, long w, long h)
{
    m_nX = (s32)x;
    m_nY = (s32)y;
    m_nWidth = (s32)w;
    m_nHeight = (s32)h;
}

void Viewport_Z::GetPosAndSize(long& x, long& y, long& w, long& h) const
{
    x = m_nX;
    y = m_nY;
    w = m_nWidth;
    h = m_nHeight;
}

Mat4x4* Viewport_Z::GetMatrix()
{
    Node_Z* node = m_Camera;
    // Null when there is no camera node.
    return node ? node->GetWorldMatrix() : nullptr;
}

// ---------------------------------------------------------------- camera object

Camera_Z* Viewport_Z::GetCameraObject(Node_Z* cameraNode)
{
    if (!cameraNode) return nullptr;
    // Null when the node's object is not a Camera_Z.
    return dynamic_cast<Camera_Z*>((Object_Z*)cameraNode->GetObject());
}

// A node without a camera object gives the camera defaults.
f32 Viewport_Z::GetCameraFov(Camera_Z* c) { return c ? c->GetFov() : Camera_Z::DEFAULT_FOV; }
f32 Viewport_Z::GetCameraNear(Camera_Z* c) { return c ? c->GetNearClip() : Camera_Z::DEFAULT_NEAR; }
f32 Viewport_Z::GetCameraFar(Camera_Z* c) { return c ? c->GetFarClip() : Camera_Z::DEFAULT_FAR; }
f32 Viewport_Z::GetCameraFog(Camera_Z* c) { return c ? c->GetFog() : 0.0f; }
Vec3f Viewport_Z::GetCameraFogColor(Camera_Z* c) { return c ? c->GetFogColor() : VEC3F_NULL; }

// Without a camera object: one unit along the node's z axis.
Vec3f Viewport_Z::GetCameraTarget(Camera_Z* c, Node_Z* cameraNode)
{
    if (c) return c->GetTarget();
    if (!cameraNode || !cameraNode->GetWorldMatrix()) return VEC3F_NULL;
    const Mat4x4& m = *cameraNode->GetWorldMatrix();
    // Row 3 holds the translation and row 2 the z axis; if that axis is scaled, the point lies
    // farther than one unit.
    return Vec3f(m.m[3][0] + m.m[2][0], m.m[3][1] + m.m[2][1], m.m[3][2] + m.m[2][2]);
}

Frustrum_Z* Viewport_Z::GetFrustrum()
{
    if (!m_Camera.IsValid()) return nullptr;
    return &m_Frustrum;
}

// ---------------------------------------------------------------- frustum

void Viewport_Z::UpdateFrustrum()
{
    Node_Z* node = m_Camera;
    // Does nothing without a camera node; past this check, GetFrustrum is not null.
    if (!node) return;
    Camera_Z* camera = GetCameraObject(node);
    Frustrum_Z& fr = *GetFrustrum();
    Renderer_Z* renderer = RendererOf(m_pRenderer);
    const f32 aspect = renderer ? renderer->GetAspectRatio() : Renderer_Z::ASPECT_4_3;
    const f32 fov = GetCameraFov(camera);
    const f32 w = (f32)m_nWidth, h = (f32)m_nHeight;

    // The focal length in pixels is half the width over tan(fov / 2), divided by aspect / (4/3).
    // Width 640, tan(fov / 2) = 1 and a 4:3 aspect give 320; a wider aspect shrinks it in
    // proportion.
    m_fFocal = w / (2.0f * Tan(fov * 0.5f)) / (aspect / 1.3333334f);
    m_fPixelRatio = renderer ? renderer->GetVpRatio(this) : 1.0f;
    const f32 f = m_fFocal, r = m_fPixelRatio;

    // Image-plane corners at depth f in camera space, with y divided by the pixel ratio: top left,
    // bottom left, bottom right, top right.
    Vec3f c[4] = {Vec3f(-w / 2.0f, h / (2.0f * r), f), Vec3f(-w / 2.0f, -h / (2.0f * r), f),
                  Vec3f(w / 2.0f, -h / (2.0f * r), f), Vec3f(w / 2.0f, h / (2.0f * r), f)};
    for (int i = 0; i < 4; ++i) {
        // Each side normal is the cross product of two neighbouring corners, so each side plane
        // passes through the camera origin. SphereVsFrustrum reads positive distances as inside.
        Vec3f n = c[i] ^ c[(i + 1) & 3];
        n.Normalize();
        fr.SetSideNormal(i, n);
    }
    fr.m_Near = GetCameraNear(camera);
    fr.m_Far = GetCameraFar(camera);

    Mat4x4 identity;
    identity.SetIdentity();
    const Mat4x4& world = node->GetWorldMatrix() ? *node->GetWorldMatrix() : identity;
    for (int i = 0; i < 4; ++i) {
        // d is the corner ray scaled to z = 1, so d × near and d × far land on the near and far
        // planes before the world transform.
        const Vec3f d = c[i] / c[i].z;
        fr.m_Corners[i] = world * (d * fr.m_Near);
        fr.m_Corners[i + 4] = world * (d * fr.m_Far);
    }
    Vec3f lo = fr.m_Corners[0], hi = fr.m_Corners[0];
    for (int i = 1; i < 8; ++i) {
        MinVec(lo, fr.m_Corners[i], lo);
        MaxVec(hi, fr.m_Corners[i], hi);
    }
    // The centre of the corners' box; the squared radius then reaches the farthest of the 8
    // corners.
    fr.m_Center = (lo + hi) * 0.5f;
    fr.m_SqRadius = 0.0f;
    for (const Vec3f& corner : fr.m_Corners) fr.m_SqRadius = Max(fr.m_SqRadius, (corner - fr.m_Center).GetNorm2());
}

char Viewport_Z::SphereVsFrustrum(Frustrum_Z& fr, const Sphere_Z& s, unsigned long& flags)
{
    // Returns 0 when the sphere is wholly beyond any side, the near plane or the far plane.
    // Otherwise it returns 1, with flags naming the planes it straddles. The centre is read in
    // camera space: the side normals pass through the origin, and near and far are compared with
    // z.
    flags = 0;
    const Vec3f& c = s.m_Center;
    const f32 r = s.m_Radius;
    f32 d[4];
    for (int i = 0; i < 4; ++i) d[i] = fr.GetSideNormal(i) * c;
    for (f32 di : d)
        if (di < -r) return 0;
    for (f32 di : d)
        if (di < r) { flags |= CLIP_SIDE; break; }
    const f32 nearGap = fr.m_Near - c.z, farGap = fr.m_Far - c.z;
    if (nearGap > r) return 0;
    if (farGap < -r) return 0;
    // Near = 1, centre z = 0.5, r = 1: nearGap = 0.5 is not above r, so the sphere is kept with
    // CLIP_NEAR.
    if (-r < nearGap && nearGap < r) flags |= CLIP_NEAR;
    if (-r < farGap && farGap < r) flags |= CLIP_FAR;
    return 1;
}

char Viewport_Z::SphereVsFrustrum(Frustrum_Z& fr, const Mat4x4& m, const Sphere_Z& s, unsigned long& flags)
{
    Sphere_Z moved;
    return SphereVsFrustrum(fr, m, s, flags, moved);
}

char Viewport_Z::SphereVsFrustrum(Frustrum_Z& fr, const Mat4x4& m, const Sphere_Z& s, unsigned long& flags,
                                  Sphere_Z& out)
{
    out.m_Center = m * s.m_Center;
    // The radius is scaled by the length of m's z row only.
    out.m_Radius = s.m_Radius * FastLength(Vec3f(m.m[2][0], m.m[2][1], m.m[2][2]));
    return SphereVsFrustrum(fr, out, flags);
}

// ---------------------------------------------------------------- drawing

void Viewport_Z::ComputeHFogFromCamera(DrawInfo_Z& info)
{
    HFog_Z* fog = m_HFog;
    Node_Z* node = m_Camera;
    if (!fog || !node) return;
    Camera_Z* camera = GetCameraObject(node);
    const f32 v = GetCameraFog(camera);
    // A fog value in (0, 10] places the fog at the far distance, scaled by v × far, and updates it
    // against the camera node. Far 1000 with v = 0.5 gives scale 500. Zero, negative values and
    // values above 10 leave this draw without fog.
    if (v > 0.0f && v <= 10.0f) {
        const f32 far = GetCameraFar(camera);
        fog->SetTranslation(Vec3f(0.0f, 0.0f, far));
        fog->SetScale(Vec3f(v * far, v * far, v * far));
        fog->SetColor(GetCameraFogColor(camera));
        fog->UpdateObject(node, nullptr);
        info.m_pFog = fog;
    } else {
        info.m_pFog = nullptr;
    }
}

void Viewport_Z::Draw(DrawInfo_Z& info)
{
    Renderer_Z* renderer = RendererOf(m_pRenderer);
    info.m_pViewport = this;
    // Order: fog, then the world (only when there are both a world and a camera), transparent
    // objects, post effects (not on the overlay), manipulators, and transparent objects again.
    ComputeHFogFromCamera(info);
    {
        World_ZHdl world = m_World;
        if (world.IsValid() && m_Camera.IsValid()) WorldDraw_Z::Draw(*(World_Z*)world, info);
    }
    if (renderer) {
        renderer->DrawTransparent();
        if (info.m_nViewportIndex != Renderer_Z::OVERLAY_VIEWPORT) renderer->DrawPostRenderEffects(info);
    }
    // By index and through a copy of the handle: a manipulator may change the list.
    for (s32 i = 0; i < m_Manips.GetSize(); ++i) {
        ManipulatorDraw_ZHdl manip = m_Manips[i];
        if (ManipulatorDraw_Z* m = manip) m->Draw(this);
    }
    if (renderer) renderer->DrawTransparent();
}

void Viewport_Z::FitOnObject(Name_Z name)
{
    Node_Z* camera = m_Camera;
    World_Z* world = m_World;
    // The camera keeps its direction and moves along it until it stands radius + FIT_MARGIN in
    // front of the object's world sphere centre.
    if (!camera || !world) return;
    Node_ZHdl nodeHdl = world->GetNodeByName(name);
    Node_Z* node = nodeHdl;
    if (!node || !node->GetWorldMatrix()) return;
    // NOTE: a node without object has no sphere to frame; the camera stays.
    Object_Z* object = node->GetObject();
    if (!object) return;
    const Mat4x4& m = *node->GetWorldMatrix();
    const Sphere_Z& local = object->GetBSphere();
    const Vec3f centre = m * local.m_Center;
    // The sphere is taken to world space as in SphereVsFrustrum: the radius is scaled by the
    // length of the z row.
    const f32 radius = local.m_Radius * FastLength(Vec3f(m.m[2][0], m.m[2][1], m.m[2][2]));
    Vec3f d = GetCameraTarget(GetCameraObject(camera), camera) - camera->GetTranslation();
    d.Normalize();
    camera->SetFromWorldTrans(centre - d * (radius + FIT_MARGIN));
}

// ---------------------------------------------------------------- draw manipulators

int Viewport_Z::compareManip(const void* a, const void* b)
{
    const ManipulatorDraw_Z* ma = *(const ManipulatorDraw_ZHdl*)a;
    const ManipulatorDraw_Z* mb = *(const ManipulatorDraw_ZHdl*)b;
    if (!ma || !mb) return 0;
    const s32 oa = ma->GetDrawOrder(), ob = mb->GetDrawOrder();
    if (oa == ob) return 0;
    // Ascending draw order, so lower orders are drawn first.
    return oa < ob ? -1 : 1;
}

void Viewport_Z::RegisterManip(const ManipulatorDraw_ZHdl& manip)
{
    // No duplicate check: the same manipulator added twice is drawn twice.
    m_Manips.Add(manip);
    SortDrawManip();
}

void Viewport_Z::UnregisterManip(const ManipulatorDraw_ZHdl& manip)
{
    // Only the first matching entry is removed, and the list is sorted again.
    const ManipulatorDraw_Z* target = manip;
    if (!target) return;
    for (s32 i = 0; i < m_Manips.GetSize(); ++i) {
        if ((ManipulatorDraw_Z*)m_Manips[i] != target) continue;
        m_Manips[i] = ManipulatorDraw_ZHdl();
        m_Manips.Remove(i);
        SortDrawManip();
        return;
    }
}

// Insertion sort with compareManip. NOTE: a sort that cannot be upset by the comparison's
// "null equals anything" answer; equal orders keep no promised relative order either way.
void Viewport_Z::SortDrawManip()
{
    ManipulatorDraw_ZHdl* a = m_Manips.GetArrayPtr();
    const s32 n = m_Manips.GetSize();
    for (s32 i = 1; i < n; ++i) {
        // Swaps only when strictly greater, so equal or null neighbours stop the inner loop.
        for (s32 j = i; j > 0 && compareManip(&a[j - 1], &a[j]) > 0; --j) {
            ManipulatorDraw_ZHdl keep = a[j];
            a[j] = a[j - 1];
            a[j - 1] = keep;
        }
    }
}
