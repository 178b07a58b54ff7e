// The orthographic 3D layer's portable part: placement in normalised screen units.
#include "Render/InGameOrthoObjects_Z.h"
#include "Render/Node_Z.h"
#include "Render/Renderer_Z.h"
#include "Core/RVLGlobals.h"

namespace {

constexpr f32 RATIO_4_3 = 4.0f / 3.0f;

f32 ScreenRatio()
{
    // Without a renderer, the 4:3 ratio is assumed.
    return gData.m_pRenderer ? gData.m_pRenderer->GetAspectRatio() : Renderer_Z::ASPECT_4_3;
}

// Lengths of the first three rows of the father's world matrix (its world scale).
bool FatherScale(Node_Z* node, Vec3f& s)
{
    // Returning false sends both placement functions to their centred fallback.
    Node_Z* father = node->GetFather();
    if (!father || !father->GetWorldMatrix()) return false;
    const Mat4x4& m = *father->GetWorldMatrix();
    s.x = Vec3f(m.m[0][0], m.m[0][1], m.m[0][2]).GetNorm();
    s.y = Vec3f(m.m[1][0], m.m[1][1], m.m[1][2]).GetNorm();
    s.z = Vec3f(m.m[2][0], m.m[2][1], m.m[2][2]).GetNorm();
    return true;
}

} // namespace

InGameOrthoObjects_Z::InGameOrthoObjects_Z() = default;
InGameOrthoObjects_Z::~InGameOrthoObjects_Z() = default;

void InGameOrthoObjects_Z::SetTranslation(const Node_ZHdl& nodeHdl, const Vec2f& p, f32 depth, char)
{
    Node_Z* node = nodeHdl;
    if (!node) return;
    const f32 r = ScreenRatio();
    Vec3f s;
    // NOTE: a father of zero scale on an axis places the node as if it had none.
    if (FatherScale(node, s) && s.x != 0.0f && s.y != 0.0f && s.z != 0.0f)
        node->SetTranslation(Vec3f(p.x / s.x, p.y / (s.y * r), depth / s.z));
    else
        node->SetTranslation(Vec3f(p.x - 0.5f, (p.y - 0.5f) / r, depth + 2.5f));
    node->Changed();
}

Vec3f InGameOrthoObjects_Z::GetTranslation(const Node_ZHdl& nodeHdl)
{
    Node_Z* node = nodeHdl;
    if (!node) return Vec3f(0.0f, 0.0f, 0.0f);
    const f32 r = ScreenRatio();
    const Vec3f& t = node->GetTranslation();
    Vec3f s;
    if (FatherScale(node, s) && s.x != 0.0f && s.y != 0.0f && s.z != 0.0f) return Vec3f(t.x * s.x, r * t.y * s.y, t.z * s.z);
    // This undoes the fallback placement: (0.5, 0.375, 2.5) at 4/3 gives back (1, 1, 0).
    return Vec3f(t.x + 0.5f, r * t.y + 0.5f, t.z - 2.5f);
}

void InGameOrthoObjects_Z::SetScale(const Node_ZHdl& nodeHdl, const Vec3f& s)
{
    if (Node_Z* node = nodeHdl) {
        // The factor k is 4/3 over the screen ratio, which is 0.75 on 16:9 and 1 on 4:3. GetScale
        // divides it back out.
        const f32 k = RATIO_4_3 / ScreenRatio();
        node->SetScale(Vec3f(s.x * k, s.y * k, s.z * k));
        node->Changed();
    }
}

Vec3f InGameOrthoObjects_Z::GetScale(const Node_ZHdl& nodeHdl)
{
    Node_Z* node = nodeHdl;
    if (!node) return Vec3f(0.0f, 0.0f, 0.0f);
    const f32 k = ScreenRatio() / RATIO_4_3;
    const Vec3f& s = node->GetScale();
    return Vec3f(s.x * k, s.y * k, s.z * k);
}

void InGameOrthoObjects_Z::SetRotation(const Node_ZHdl& nodeHdl, const Quat& q)
{
    if (Node_Z* node = nodeHdl) {
        node->SetRotation(q);
        node->Changed();
    }
}

// A missing node yields the identity rotation.
Quat InGameOrthoObjects_Z::GetRotation(const Node_ZHdl& nodeHdl)
{
    Node_Z* node = nodeHdl;
    return node ? node->GetRotation() : Quat(1.0f, 0.0f, 0.0f, 0.0f);
}
