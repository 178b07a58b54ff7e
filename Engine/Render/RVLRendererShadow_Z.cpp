// RVLRenderer_Z: the projected shadows
// Post-render effects: the projected shadows of the level-of-detail instances, rendered in a
// borrowed corner of the frame buffer that is saved before and put back after.
#include "Render/RVLRenderer_Z.h"
#include "Render/Bitmap_Z.h"
#include "Render/Material_Z.h"
#include "Render/Node_Z.h"
#include "Render/ObjectDatas_Z.h"
#include "Render/Object_Z.h"
#include "Render/ObjectHooks_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"

void RVLRenderer_Z::DrawPostRenderEffects(DrawInfo_Z&)
{
    // With no requests nothing is touched. The counter is reset only once the corner has been put
    // back.
    if (m_nNbShadowRequests <= 0) return;
    // The corner must be copied out before the shadows render into it, and drawn back afterwards;
    // the three calls keep that order.
    BackupRenderToTargetRegion();
    DrawPostRenderShadows();
    RestoreRenderToTargetRegion();
    m_nNbShadowRequests = 0;
}

void RVLRenderer_Z::BackupRenderToTargetRegion()
{
    ClassManager_Z* cm = gData.m_pClassManager;
    // The backup bitmap and material are created on first use and kept across frames. MarkHandles
    // marks them as in use.
    if (cm && !m_BackupBitmap.IsValid()) {
        m_BackupBitmap = cm->NewObject(Name_Z("Bitmap"), Name_Z("EFBBackupBitmap"));
        if (Bitmap_Z* b = m_BackupBitmap) b->InitBmap(SHADOW_SIZE, SHADOW_SIZE, BM_FORMAT_ARGB8, 0);
    }
    if (cm && !m_BackupMaterial.IsValid()) {
        m_BackupMaterial = cm->NewObject(Name_Z("Material"), Name_Z("EFBBackupMaterial"));
        if (Material_Z* m = m_BackupMaterial) {
            m->SetBitmap(0, m_BackupBitmap);
            m->EnableRenderFlag(MAT_RFLAG_CLAMP_U | MAT_RFLAG_CLAMP_V);
        }
    }
    Bitmap_Z* b = m_BackupBitmap;
    if (!b || !b->GetPixels()) return;
    // The copy with clear saves the top-left SHADOW_SIZE square and empties it to transparent
    // black at far depth, ready for the shadows.
    GXSetCopyClear(GXColor{0, 0, 0, 0}, 0x00FFFFFF);
    GXSetTexCopySrc(0, 0, SHADOW_SIZE, SHADOW_SIZE);
    GXSetTexCopyDst(SHADOW_SIZE, SHADOW_SIZE, GX_TF_RGBA8, GX_FALSE);
    GXCopyTex(b->GetPixels(), GX_TRUE);
    GXPixModeSync();
    GXDrawDone();
}

void RVLRenderer_Z::DrawPostRenderShadows()
{
    // Capped at the pool size, even if the counter holds more.
    for (s32 i = 0; i < m_nNbShadowRequests && i < NB_SHADOW_REQUESTS; ++i) {
        const ShadowRequest_Z& request = m_pShadowRequests[i];
        DrawInfo_Z info;
        info.m_pViewport = request.m_pViewport;
        info.m_pCamera = request.m_pCamera;
        info.m_pCameraNode = request.m_pCameraNode;
        info.m_pNode = request.m_pNode;
        info.m_pLight = request.m_pLight;
        info.m_pFog = nullptr;
        Node_Z* node = request.m_pNode;
        Object_Z* object = node ? (Object_Z*)node->GetObject() : nullptr;
        // Only nodes whose object has level-of-detail geometry get a shadow, and only when the
        // hook is installed.
        if (!object || object->GetGeometryType() != OBJECT_LOD) continue;
        if (ObjectHooks_Z::DrawLodShadow) ObjectHooks_Z::DrawLodShadow(node->GetObjectDatas(), info);
    }
}

void RVLRenderer_Z::RestoreRenderToTargetRegion()
{
    Material_Z* m = m_BackupMaterial;
    if (!m) return;
    // Opacity 1 keeps SetActiveMaterial from treating the backup material as transparent.
    m->SetOpacity(1.0f);
    m_nRenderContext = 0;
    m_nAppliedRenderContext = 0xFFFFFFFFu;
    SetActiveMaterial(m_BackupMaterial);
    const f32 side = f32(SHADOW_SIZE);
    Vec2f p0(0.0f, 0.0f), p1(side, side), uv0(0.0f, 0.0f), uv1(1.0f, 1.0f);
    // Begin2D's doubled colour turns 0.5 back into about 1, so the saved texels return at their
    // own brightness.
    Vec3f color(0.5f, 0.5f, 0.5f);
    DrawQuad(p0, p1, uv0, uv1, color, QUAD_Z);
    // The restoring quad wrote depth over the corner. Clearing that rectangle resets it to far
    // depth.
    ClearZBufferArea(0, 0, SHADOW_SIZE, SHADOW_SIZE);
}
