// RVLRenderer_Z: the transparent pass
// The transparent pass: queued primitives sorted by key and drawn back to front in two passes
// (patch and indexed primitives first, then the others).
#include "Render/RVLRenderer_Z.h"
#include "Render/HFog_Z.h"
#include "Render/Light_Z.h"
#include "Render/Material_Z.h"
#include "Mtx.h"
#include <cstring>

namespace {

// Clamped truncation to a byte; NaN gives 0.
u8 Clamp255(f32 v)
{
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return u8(v);
}

// Clamps to [0, 1]. NaN passes through unchanged, because both comparisons fail.
f32 Clamp01(f32 v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// Positions, normals, colours and texture coordinates; missing arrays are left as they were.
void SetArrays(void* const* arrays)
{
    // Array i is bound only when it is non-null. Strides match float xyz positions and normals
    // (12), RGBA8 colours (4) and float st coordinates (8).
    if (!arrays) return;
    static const GXAttr kAttrs[4] = {GX_VA_POS, GX_VA_NRM, GX_VA_CLR0, GX_VA_TEX0};
    static const u8 kStrides[4] = {12, 12, 4, 8};
    for (int i = 0; i < 4; ++i)
        if (arrays[i]) GXSetArray(kAttrs[i], arrays[i], kStrides[i]);
}

// Indexed layouts are drawn in the first pass, with depth writes on.
constexpr u32 PASS1_KINDS = RC_LAYOUT_IDX8 | RC_LAYOUT_IDX16;

} // namespace

Primitive_Z* RVLRenderer_Z::AddTransPrim(DrawInfo_Z& di, DisplayList_Z* list, float key)
{
    Primitive_Z* p = nullptr;
    // A full pool yields null, and the primitive is not queued.
    GetTransPrim(&p);
    if (!p) return nullptr;
    // Snapshots the current context, material, matrices and fog colour, so the primitive can be
    // drawn after the state that queued it has changed.
    p->m_nRenderContext = m_nRenderContext;
    p->m_pDisplayList = list;
    p->m_pArraySet = nullptr;
    p->m_pMaterial = m_pCurrentMaterial;
    std::memcpy(p->m_Local2Cam, m_Local2Cam, sizeof(m_Local2Cam));
    p->m_LocalToCamera = di.m_LocalToCamera;
    // Kept as SetLight takes it (third column negated, as the opaque draws pass it), so a lit
    // primitive is lit from the same side in the pass as it would be at once.
    p->m_WorldToCamera = di.m_WorldToCamera;
    for (auto& row : p->m_WorldToCamera.m) row[2] = -row[2];
    p->m_pLight = di.m_pLight;
    p->m_pNode = di.m_pNode;
    p->m_FogColor = m_FogColor;
    // Defaults for the vertex-fog loop: grid size 0 gives (0 + 1)^2 = 1 vertex.
    p->m_nGridSize = 0;
    p->m_FogPlane = Vec4f(0.0f, 0.0f, 0.0f, 255.0f);
    p->m_fKey = key;
    for (void*& a : p->m_pArrays) a = nullptr;
    return p;
}

void RVLRenderer_Z::QuickSortTransPrim(unsigned short* idx, long lo, long hi)
{
    while (lo < hi) {
        // Middle element as pivot. Both scans stop on keys equal to it, so the indices stay inside
        // [lo, hi] and runs of equal keys split evenly.
        const f32 pivot = m_pTransPrims[idx[lo + (hi - lo) / 2]].m_fKey;
        long i = lo - 1, j = hi + 1;
        for (;;) {
            do ++i; while (m_pTransPrims[idx[i]].m_fKey < pivot);
            do --j; while (m_pTransPrims[idx[j]].m_fKey > pivot);
            if (i >= j) break;
            const unsigned short t = idx[i];
            idx[i] = idx[j];
            idx[j] = t;
        }
        // The smaller side by recursion, the larger by the loop: the depth stays logarithmic.
        if (j - lo < hi - j) {
            QuickSortTransPrim(idx, lo, j);
            lo = j + 1;
        } else {
            QuickSortTransPrim(idx, j + 1, hi);
            hi = j;
        }
    }
}

u16 RVLRenderer_Z::SortTransPrimList()
{
    // Precondition: at least one primitive, since idx[0] and idx[n - 1] are read. DrawTransparent
    // checks this before calling.
    const s32 n = m_nNbTransPrim;
    unsigned short idx[NB_TRANS_PRIMS];
    for (s32 i = 0; i < n; ++i) idx[i] = u16(i);
    QuickSortTransPrim(idx, 0, n - 1);
    // Chains from the largest key down. Keys 3, 1, 2 at slots 0, 1, 2 sort to idx = 1, 2, 0,
    // giving chain 0 -> 2 -> 1 with head 0.
    for (s32 i = n - 1; i >= 1; --i) m_pTransPrims[idx[i]].m_nNext = idx[i - 1];
    m_pTransPrims[idx[0]].m_nNext = Primitive_Z::END_OF_CHAIN;
    return idx[n - 1];
}

// Step a of either pass: a new render context or material starts from an empty context.
void RVLRenderer_Z::ApplyPrimitiveState(Primitive_Z& p, bool& first, u32& lastContext, Material_Z*& lastMaterial,
                                        bool& changed)
{
    // The context is emptied for the first primitive and whenever the context or material differs
    // from the last pair applied. finish then ORs the primitive's bits back in.
    changed = first || p.m_nRenderContext != lastContext || p.m_pMaterial != lastMaterial;
    if (changed) {
        m_nRenderContext = 0;
        m_nAppliedRenderContext = 0xFFFFFFFFu;
    }
    first = false;
}

void RVLRenderer_Z::DrawTransparent()
{
    if (!m_pTransPrims || m_nNbTransPrim <= 0) return;
    const u16 head = SortTransPrimList();
    // Pass 1 tests and writes depth.
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);

    bool first = true, changed = false;
    u32 lastContext = 0;
    Material_Z* lastMaterial = nullptr;
    // Step d: fog colour, the context when it changed, the list.
    auto finish = [&](Primitive_Z& p) {
        SetFogColor(p.m_FogColor);
        if (changed) {
            // SetActiveMaterial may already have ORed texture bits into the emptied context. The
            // primitive's own bits are added before applying, and the pair is remembered for the
            // next comparison.
            m_nRenderContext |= p.m_nRenderContext;
            SetRenderContext();
            lastContext = p.m_nRenderContext;
            lastMaterial = p.m_pMaterial;
        }
        // A primitive with no list, or an empty list, sets its state but draws nothing.
        if (p.m_pDisplayList && p.m_pDisplayList->m_nSize && p.m_pDisplayList->m_pBuffer)
            GXCallDisplayList(p.m_pDisplayList->m_pBuffer, p.m_pDisplayList->m_nSize);
    };

    // Pass 1: patch (0x10) and indexed (0x20) primitives.
    for (u16 i = head; i != Primitive_Z::END_OF_CHAIN; i = m_pTransPrims[i].m_nNext) {
        Primitive_Z& p = m_pTransPrims[i];
        const u32 rc = p.m_nRenderContext;
        if (!(rc & PASS1_KINDS)) continue;
        ApplyPrimitiveState(p, first, lastContext, lastMaterial, changed);
        if (rc & RC_LAYOUT_IDX8) {
            // Indexed-8 material goes on channel 1, the lit channel that LitStage reads.
            SetActiveMaterial(p.m_pMaterial, GX_COLOR1A1);
            SetLight(p.m_pLight, p.m_WorldToCamera, p.m_pNode);
            SetLocal2Cam(p.m_Local2Cam);
            // The omni count comes from the first of the three bits that is set. Omnis go to
            // hardware lights 1 to 3.
            const int omnis = (rc & RC_OMNI1) ? 1 : (rc & RC_OMNI2) ? 2 : (rc & RC_OMNI3) ? 3 : 0;
            for (int o = 0; o < omnis; ++o) SetOmni(unsigned(o), &p.m_Omnis[o], p.m_LocalToCamera, p.m_pNode);
            // The vertex cache is invalidated before arrays are rewritten or rebound, so stale
            // vertices are not reused.
            GXInvalidateVtxCache();
            void** set = p.m_pArraySet;
            // For vertex fog, each vertex's 4-byte colour and a factor from the fog plane and its
            // position go to SetFogAlpha before the arrays are bound. A grid of size 4 has 25
            // vertices.
            if (set && (rc & RC_VERTEX_FOG) && set[0] && set[2]) {
                const u32 k = p.m_nGridSize, count = (k + 1) * (k + 1);
                const Vec3f* pos = (const Vec3f*)set[0];
                u8* colors = (u8*)set[2];
                for (u32 v = 0; v < count; ++v) SetFogAlpha(colors + 4 * v, FogFactor(p.m_FogPlane, pos[v]));
            }
            SetArrays(set);
        } else {
            SetLocal2Cam(p.m_Local2Cam);
            GXInvalidateVtxCache();
            SetArrays(p.m_pArrays);
            SetLight(p.m_pLight, p.m_WorldToCamera, p.m_pNode);
            SetActiveMaterial(p.m_pMaterial, GX_COLOR1A1);
        }
        finish(p);
    }

    // Pass 2 tests depth but does not write it, so one transparent primitive does not hide another
    // drawn later.
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE);

    // Pass 2: everything else.
    for (u16 i = head; i != Primitive_Z::END_OF_CHAIN; i = m_pTransPrims[i].m_nNext) {
        Primitive_Z& p = m_pTransPrims[i];
        const u32 rc = p.m_nRenderContext;
        if (rc & PASS1_KINDS) continue;
        ApplyPrimitiveState(p, first, lastContext, lastMaterial, changed);
        Material_Z* m = p.m_pMaterial;
        if (rc & RC_LAYOUT_UNLIT) {
            SetActiveMaterial(m, GX_COLOR0A0);
            const Vec3f tev = m ? m->GetTevColor() : Vec3f(0.0f, 0.0f, 0.0f);
            const Vec3f mc = m ? m->GetMaterialColor() : Vec3f(0.0f, 0.0f, 0.0f);
            const f32 opacity = m ? m->GetOpacity() : 1.0f;
            // Unlit colour register: per component, 2 x tint + 1.5 x material colour, clamped to
            // 1. Tint 0.2 and colour 0.4 give 0.4 + 0.6 = 1.0, byte 255. Alpha is the opacity.
            GXSetTevColor(GX_TEVREG0, GXColor{Clamp255(255.0f * Clamp01(2.0f * tev.x + 1.5f * mc.x)),
                                              Clamp255(255.0f * Clamp01(2.0f * tev.y + 1.5f * mc.y)),
                                              Clamp255(255.0f * Clamp01(2.0f * tev.z + 1.5f * mc.z)),
                                              Clamp255(255.0f * opacity)});
            // Unlit vertices are sent without the object matrix.
            GXSetCurrentMtx(GX_IDENTITY);
        } else if (rc & RC_LAYOUT_SPRITE) {
            SetActiveMaterial(m, GX_COLOR0A0);
            SetLocal2Cam(p.m_Local2Cam);
        } else if (rc & RC_LAYOUT_AMB) {
            SetActiveMaterial(m, GX_COLOR1A1);
            if (Light_Z* light = p.m_pLight) {
                // Ambient-only layout: channel 1's ambient colour becomes the light's colour plus
                // its ambient.
                const Vec3f c = light->GetColor() + light->GetAmbiant();
                GXSetChanAmbColor(GX_COLOR1, GXColor{Clamp255(255.0f * c.x), Clamp255(255.0f * c.y),
                                                     Clamp255(255.0f * c.z), 255});
            }
            SetLocal2Cam(p.m_Local2Cam);
        } else {
            SetActiveMaterial(m, GX_COLOR1A1);
            SetLight(p.m_pLight, p.m_WorldToCamera, p.m_pNode);
            SetLocal2Cam(p.m_Local2Cam);
            GXInvalidateVtxCache();
            SetArrays(p.m_pArrays);
        }
        finish(p);
    }
    // The queue is emptied here; the transparent display lists are freed in EndRender.
    m_nNbTransPrim = 0;
}
