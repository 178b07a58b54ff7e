// The console perspective 3D layer: its projection, viewport and scissor around the node walk.
#include "Render/InGameObjectsRVL_Z.h"
#include "Render/RVLRenderer_Z.h"
#include "Render/Viewport_Z.h"
#include "Core/RVLGlobals.h"
#include "Gx.h"

// Only five entries are non-zero. The x scale is negated, which matches the negated x in
// InGameObjects_Z::SetTranslation and SetScale.
void InGamePerspective(f32 sx, f32 sy, f32 (*m)[4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = 0.0f;
    m[0][0] = -sx;
    m[1][1] = sy;
    m[2][2] = 1.0031348f;   // 320/319
    m[2][3] = 1.0f;
    m[3][2] = -1.0f;
}

// k scales x (1, or INGAME_ORTHO_WIDE_K on a 16:9 set). y uses a fixed 8/3, and depth uses -1/9
// and -10/9.
void InGameOrtho(f32 k, f32 (*m)[4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = 0.0f;
    m[0][0] = 2.0f * k;
    m[1][1] = 8.0f / 3.0f;
    m[2][2] = -1.0f / 9.0f;
    m[2][3] = -10.0f / 9.0f;
    m[3][3] = 1.0f;
}

InGameObjectsRVL_Z::InGameObjectsRVL_Z() = default;
InGameObjectsRVL_Z::~InGameObjectsRVL_Z() = default;

void InGameObjectsRVL_Z::Draw(const Viewport_Z* viewport)
{
    if (!IsActive() || !viewport) return;
    // dynamic_cast gives null for a renderer that is not the console one, and then nothing is
    // drawn.
    RVLRenderer_Z* r = dynamic_cast<RVLRenderer_Z*>(viewport->GetRenderer() ? viewport->GetRenderer() : gData.m_pRenderer);
    long x, y, w, h;
    f32 sx, sy;
    GetInGameVpDrawParams(viewport, x, y, w, h, sx, sy);
    if (!r || w <= 0 || h <= 0) return;
    // NOTE: the depth clear that clears: the console renderer's ClearZBuffer does nothing.
    if (m_bClearZ) r->ClearZBufferArea(x, y, w, h);
    f32 m[4][4];
    InGamePerspective(sx, sy, m);
    GXSetProjection(m, GX_PERSPECTIVE);
    GXSetViewport((f32)x, (f32)y, (f32)w, (f32)h, 0.0f, 1.0f);
    GXSetScissor((u32)x, (u32)y, (u32)w, (u32)h);
    InGameObjects_Z::Draw(viewport);
    // This puts back the renderer's own viewport after the layer changed the projection, viewport
    // and scissor.
    r->RestoreViewport();
}
