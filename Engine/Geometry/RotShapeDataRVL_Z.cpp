/*
 * Draws the ground shadows kept in a RotShapeData as flat squares queued for the transparent pass.
 * It runs only for a node flagged to cast a shadow and uses the viewport's renderer, or the global
 * one when the viewport has none. For each sprite whose flags carry the shadow bit but not the
 * hidden bit, it builds a transform from the record's position, normal and size. The square is
 * then recorded into a newly allocated display list with the system shadow material active and
 * handed to the renderer.
 */
#include "Geometry/RotShapeDataRVL_Z.h"
#include "Geometry/RotShapeRVL_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/MemoryManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/SystemObjects_Z.h"
#include "Render/Material_Z.h"
#include "Render/Node_Z.h"
#include "Render/RVLRenderer_Z.h"
#include "Render/Viewport_Z.h"
#include "Gx.h"

RotShapeDataRVL_Z::RotShapeDataRVL_Z() = default;

void RotShapeDataRVL_Z::Load(void** ppData) { RotShapeData_Z::Load(ppData); }

void RotShapeDataRVL_Z::Draw(DrawInfo_Z& info)
{
    Node_Z* node = info.m_pNode;
    // Both the node's world matrix and the camera are used below, so without either nothing is
    // drawn.
    if (!node || !(node->GetFlags() & NODE_CAST_SHADOW) || !node->GetWorldMatrix() || !info.m_pCameraNode) return;
    Renderer_Z* base = info.m_pViewport ? info.m_pViewport->GetRenderer() : nullptr;
    RVLRenderer_Z* r = dynamic_cast<RVLRenderer_Z*>(base ? base : gData.m_pRenderer);
    Mat4x4* view = info.m_pCameraNode->GetInverseWorldMatrix();
    if (!r || !view) return;
    SystemObjects_Z* system = SystemObjects_Z::Get();
    Material_Z* shadow = system ? dynamic_cast<Material_Z*>(system->GetSystemShadowMaterial()) : nullptr;
    const Mat4x4& W = *node->GetWorldMatrix();
    const Vec3f column(W.m[0][0], W.m[1][0], W.m[2][0]);
    // The length of the world matrix's first column is taken as the node's scale, so a record's
    // size follows the node's scaling: a column (2, 0, 0) gives d = 4 and s about 2.
    const f32 d = column * column;
    const f32 s = d * InvSqrtFast(d);
    // Only indexes present in both arrays are visited, so a short flag array is never read past
    // its end.
    for (s32 i = 0; i < m_Records.GetSize() && i < m_SpriteFlags.GetSize(); ++i) {
        // Masking both bits and comparing with SPRITE_SHADOW keeps a sprite only when the shadow
        // bit is set and the hidden bit is clear; shadow plus hidden fails the test.
        if ((m_SpriteFlags[i] & (SPRITE_SHADOW | SPRITE_HIDDEN)) != SPRITE_SHADOW) continue;
        const RotShapeRecord_Z& rec = m_Records[i];
        const Vec3f P = W * rec.m_Position;
        const f32 h = rec.m_Size * s;
        // Rotation turning the +Y axis onto the hit normal, so the square lies along the ground
        // surface.
        const Quat q(Vec3f(0.0f, 1.0f, 0.0f), rec.m_Normal);
        Mat4x4 M;
        // The scale stays 1 because the size h is applied to the corner coordinates instead.
        M.SetTRS(P, q, Vec3f(1.0f, 1.0f, 1.0f));
        Mat4x4 local = *view * M;
        r->SetLocal2Cam(local);
        // The render context is cleared and rebuilt around the shadow material so the sprite
        // layout applies to this square alone.
        r->SetRenderContext(0u);
        r->ResetAppliedRenderContext();
        r->SetActiveMaterial(shadow, GX_COLOR0A0);
        r->AddRenderContext(RC_LAYOUT_SPRITE);
        r->SetRenderContext();
        DisplayList_Z* list = nullptr;
        r->GetTransDisplayList(&list);
        if (!list) continue;
        // The buffer is aligned to 32 bytes, as GX display lists expect.
        list->m_pBuffer = AllocAlignL_Z(RotShapeRVL_Z::LIST_SIZE, 32, "RotShapeData shadow list");
        list->m_nCapacity = list->m_pBuffer ? RotShapeRVL_Z::LIST_SIZE : 0;
        list->m_nSize = 0;
        if (!list->m_pBuffer) continue;
        GXFlush();
        GXBeginDisplayList(list->m_pBuffer, list->m_nCapacity);
        GXBegin(GX_QUADS, GX_VTXFMT1, 4);
        // Wound to face up under the renderer's front culling (the other way round, seen from
        // above, it was culled in every frame), each corner keeping its texture coordinate.
        const f32 corners[4][4] = {{-h, -h, 0.0f, 0.0f}, {-h, h, 0.0f, 1.0f}, {h, h, 1.0f, 1.0f}, {h, -h, 1.0f, 0.0f}};
        for (const auto& c : corners) {
            // Corners lie in the local XZ plane, lifted by SHADOW_LIFT along Y, which the rotation
            // turns onto the normal; h is half the square's side.
            GXPosition3f32(c[0], SHADOW_LIFT, c[1]);
            GXColor1u32(SHADOW_COLOUR);
            GXTexCoord2f32(c[2], c[3]);
        }
        GXEnd();
        list->m_nSize = GXEndDisplayList();
        r->AddTransPrim(info, list, 0.0f);
    }
}
