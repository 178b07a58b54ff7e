// The console orthographic 3D layer: its projection around the node walk, and the scales
// narrowed for a 16:9 television.
#include "Render/InGameOrthoObjectsRVL_Z.h"
#include "Render/InGameObjectsRVL_Z.h"
#include "Render/Node_Z.h"
#include "Render/RVLRenderer_Z.h"
#include "Render/Viewport_Z.h"
#include "Core/RVLGlobals.h"
#include "Gx.h"
#include "Sc.h"

namespace {
constexpr f32 RATIO_4_3 = 4.0f / 3.0f;
// True when the system setting reports a 16:9 television.
bool Wide() { return SCGetAspectRatio() == SC_ASPECT_RATIO_16x9; }
}

InGameOrthoObjectsRVL_Z::InGameOrthoObjectsRVL_Z() = default;
InGameOrthoObjectsRVL_Z::~InGameOrthoObjectsRVL_Z() = default;

// This follows the same steps as the perspective layer, but uses the orthographic matrix with its
// x factor narrowed on a wide set.
void InGameOrthoObjectsRVL_Z::Draw(const Viewport_Z* viewport)
{
    if (!IsActive() || !viewport) return;
    RVLRenderer_Z* r = dynamic_cast<RVLRenderer_Z*>(viewport->GetRenderer() ? viewport->GetRenderer() : gData.m_pRenderer);
    long x, y, w, h;
    f32 sx, sy;
    GetInGameVpDrawParams(viewport, x, y, w, h, sx, sy);
    if (!r || w <= 0 || h <= 0) return;
    if (m_bClearZ) r->ClearZBufferArea(x, y, w, h);
    f32 m[4][4];
    InGameOrtho(Wide() ? INGAME_ORTHO_WIDE_K : 1.0f, m);
    GXSetProjection(m, GX_ORTHOGRAPHIC);
    GXSetViewport((f32)x, (f32)y, (f32)w, (f32)h, 0.0f, 1.0f);
    GXSetScissor((u32)x, (u32)y, (u32)w, (u32)h);
    InGameObjects_Z::Draw(viewport);
    r->RestoreViewport();
}

void InGameOrthoObjectsRVL_Z::SetScale(const Node_ZHdl& nodeHdl, const Vec3f& s)
{
    if (Node_Z* node = nodeHdl) {
        // On 16:9, x is divided by 4/3, so 1 becomes 0.75. GetScale multiplies it back. Unlike the
        // perspective layer, x is not negated and z is kept.
        node->SetScale(Wide() ? Vec3f(s.x / RATIO_4_3, s.y, s.z) : s);
        node->Changed();
    }
}

Vec3f InGameOrthoObjectsRVL_Z::GetScale(const Node_ZHdl& nodeHdl)
{
    Node_Z* node = nodeHdl;
    if (!node) return Vec3f(0.0f, 0.0f, 0.0f);
    const Vec3f& s = node->GetScale();
    return Wide() ? Vec3f(s.x * RATIO_4_3, s.y, s.z) : s;
}
