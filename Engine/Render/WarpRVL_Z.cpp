// The console sky box: one display list per face, replayed around the camera.
#include "Render/WarpRVL_Z.h"
#include "Render/Node_Z.h"
#include "Render/RVLRenderer_Z.h"
#include "Render/Viewport_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include "Gx.h"

// Strip order: the two triangles of each face cover it exactly.
const u8 WarpRVL_Z::FaceQuads[NB_FACES][4][2] = {
    {{0, 1}, {3, 0}, {1, 3}, {2, 2}}, {{4, 3}, {5, 1}, {7, 2}, {6, 0}}, {{2, 3}, {6, 1}, {1, 2}, {5, 0}},
    {{0, 2}, {1, 3}, {4, 0}, {5, 1}}, {{3, 3}, {7, 1}, {2, 2}, {6, 0}}, {{0, 3}, {4, 1}, {3, 2}, {7, 0}},
};

WarpRVL_Z::WarpRVL_Z()
{
    for (Vec2f& uv : m_UVs) uv = Vec2f(0.0f, 0.0f);
}

WarpRVL_Z::~WarpRVL_Z()
{
    for (DisplayList_Z& list : m_Lists) list.Free();
}

void WarpRVL_Z::Load(void** ppData)
{
    Warp_Z::Load(ppData);
    for (Vec2f& uv : m_UVs) {
        Sys_Z::Read(ppData, uv.x);
        Sys_Z::Read(ppData, uv.y);
    }
}

void WarpRVL_Z::EndLoad()
{
    Warp_Z::EndLoad();
    m_bDefaultUVs = 0;
    BuildDisplayList();
}

void WarpRVL_Z::BuildDisplayList()
{
    if (m_bDefaultUVs) {
        m_UVs[0] = Vec2f(0.0f, 0.0f);
        m_UVs[1] = Vec2f(1.0f, 0.0f);
        m_UVs[2] = Vec2f(0.0f, 1.0f);
        m_UVs[3] = Vec2f(1.0f, 1.0f);
    }
    // The processor records indexed vertices by the current description.
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
    GXSetVtxDesc(GX_VA_TEX0, GX_INDEX8);
    for (int face = 0; face < NB_FACES; ++face) {
        DisplayList_Z& list = m_Lists[face];
        list.Free();
        list.m_pBuffer = AllocAlignL_Z(LIST_SIZE, 32, "WarpDisplayList");
        if (!list.m_pBuffer) continue;
        list.m_nCapacity = LIST_SIZE;
        GXFlush();
        GXBeginDisplayList(list.m_pBuffer, LIST_SIZE);
        // NOTE: recorded as a triangle strip: in this vertex order a quad primitive would
        // leave a wedge of every face undrawn and cover the rest twice.
        GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT3, 4);
        for (const auto& v : FaceQuads[face]) {
            GXPosition1x8(v[0]);
            GXTexCoord1x8(v[1]);
        }
        GXEnd();
        list.m_nSize = GXEndDisplayList();
    }
    // The renderer's applied context no longer tells the vertex description.
    if (RVLRenderer_Z* r = dynamic_cast<RVLRenderer_Z*>(gData.m_pRenderer)) r->ResetAppliedRenderContext();
}

void WarpRVL_Z::Draw(Viewport_Z* viewport)
{
    if (!viewport) return;
    RVLRenderer_Z* r = dynamic_cast<RVLRenderer_Z*>(viewport->GetRenderer() ? viewport->GetRenderer() : gData.m_pRenderer);
    Node_Z* camera = viewport->GetCamera();
    Frustrum_Z* frustrum = viewport->GetFrustrum();
    if (!r || !camera || !frustrum || !camera->GetWorldMatrix()) return;
    Mat4x4* inverse = camera->GetInverseWorldMatrix();
    if (!inverse) return;
    Mat4x4 view = *inverse;
    view.m[3][0] = view.m[3][1] = view.m[3][2] = 0.0f;
    r->SetLocal2Cam(view);
    GXInvalidateVtxCache();
    GXSetArray(GX_VA_POS, m_Corners, sizeof(Vec3f));
    GXSetArray(GX_VA_TEX0, m_UVs, sizeof(Vec2f));
    for (int face = 0; face < NB_FACES; ++face) {
        if (!TestFaceVsFrustrum(*frustrum, *camera->GetWorldMatrix(), *inverse, u8(face))) continue;
        r->SetRenderContext(RC_LAYOUT_POSTEX);
        r->ResetAppliedRenderContext();
        r->SetActiveMaterial(m_Materials[face]);
        r->SetRenderContext();
        const DisplayList_Z& list = m_Lists[face];
        if (list.m_nSize && list.m_pBuffer) GXCallDisplayList(list.m_pBuffer, list.m_nSize);
    }
}
