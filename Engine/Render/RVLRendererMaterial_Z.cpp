// RVLRenderer_Z: materials and textures
// The console renderer's material and texture binding: materials, plain textures, the light
// map and the fog colour.
#include "Render/RVLRenderer_Z.h"
#include "Render/Material_Z.h"
#include "Render/TextureManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Mtx.h"
#include <cmath>

namespace {

u8 Byte(f32 c)
{
    const f32 v = 255.0f * c;
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return (u8)v;
}

// Texture bit plus the alpha-test or blend bit of the bitmap's alpha mode.
u32 TextureBits(const Bitmap_Z* b)
{
    u32 bits = RC_TEXTURE;
    if (b->GetAlphaMode() == BM_ALPHA_TEST) bits |= RC_ALPHA_TEST;
    else if (b->GetAlphaMode() == BM_ALPHA_BLEND) bits |= RC_BLEND;
    return bits;
}

// Loads an identity 3x4 matrix into the given texture-matrix slot, so the coordinates sent to that
// slot pass through unchanged.
void LoadIdentityTexMtx(u32 id)
{
    f32 m[3][4];
    PSMTXIdentity(m);
    GXLoadTexMtxImm(m, id, GX_MTX3x4);
}

} // namespace

// ---------------------------------------------------------------- materials

void RVLRenderer_Z::SetActiveMaterial(Material_ZHdl h)
{
    // Keeps the handle, because Quad2DAlpha reads the active material's opacity from it, then
    // binds the material to colour channel 0.
    m_ActiveMaterial = h;
    SetActiveMaterial((Material_Z*)h, GX_COLOR0A0);
}

void RVLRenderer_Z::SetActiveMaterial(Material_Z* m, GXChannelID channel)
{
    // A null material resets texture matrix 0 to identity. It sets the channel's material colour
    // and TEV register 0 to opaque black.
    if (!m) {
        LoadIdentityTexMtx(GX_TEXMTX0);
        GXSetChanMatColor(channel, GXColor{0, 0, 0, 255});
        GXSetTevColor(GX_TEVREG0, GXColor{0, 0, 0, 255});
        return;
    }
    TextureManager_Z* tm = gData.m_pTextureManager;
    Bitmap_Z* b0 = m->GetBitmap(0);
    // If this is the same material as last time and its first bitmap is already on map 0 (or there
    // is nothing to load), the upload is skipped. The texture bits are still ORed in, because the
    // caller may have emptied the render context since.
    if (m == m_pCurrentMaterial && (!b0 || !tm || tm->GetLoadedOnMap(GX_TEXMAP0) == b0)) {
        if (b0) m_nRenderContext |= TextureBits(b0);
    } else {
        const u32 flags = m->GetRenderFlags();
        const unsigned long wrapS = (flags & MAT_RFLAG_CLAMP_U) ? GX_CLAMP : GX_REPEAT;
        const unsigned long wrapT = (flags & MAT_RFLAG_CLAMP_V) ? GX_CLAMP : GX_REPEAT;
        // Wrap modes come from the material's clamp flags. The texture bits are added only when
        // the load succeeds, so a failed load leaves the context untextured.
        if (b0 && tm && tm->LoadTexture(b0, wrapS, wrapT, GX_TEXMAP0)) m_nRenderContext |= TextureBits(b0);
        m_pCurrentMaterial = m;
    }
    // A second bitmap is loaded on map 2, always clamped, and sets the environment-map bit.
    if (Bitmap_Z* b1 = m->GetBitmap(1))
        if (tm && tm->LoadTexture(b1, GX_CLAMP, GX_CLAMP, GX_TEXMAP2)) m_nRenderContext |= RC_ENVMAP;

    // Transparency; an opacity that compares with nothing counts as transparent.
    const f32 opacity = m->GetOpacity();
    const bool additive = (m->GetRenderFlags() & MAT_RFLAG_ADDITIVE) != 0;
    // A NaN opacity fails the >= 1 test and so counts as transparent. An additive material also
    // takes its opacity as alpha, whatever its value.
    const bool transparent = !(opacity >= 1.0f) || additive || (b0 && b0->GetAlphaMode() == BM_ALPHA_BLEND);
    u8 alpha = 255;
    if (transparent) {
        m_nRenderContext |= additive ? RC_ADDITIVE : RC_BLEND;
        alpha = Byte(opacity);
    }

    // Texture matrix: row i of the processor's 3x4 is column i of the material's matrix.
    const Mat3x3& t = m->GetTMatrix();
    f32 mtx[3][4];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) mtx[i][j] = t.m[j][i];
        mtx[i][3] = 0.0f;
    }
    GXLoadTexMtxImm(mtx, GX_TEXMTX0, GX_MTX3x4);

    const Vec3f& mc = m->GetMaterialColor();
    const Vec3f& tc = m->GetTevColor();
    GXSetChanMatColor(channel, GXColor{Byte(mc.x), Byte(mc.y), Byte(mc.z), alpha});
    // TEV register 0 carries the material's tint, always opaque. The unlit layout's first stage
    // multiplies by it.
    GXSetTevColor(GX_TEVREG0, GXColor{Byte(tc.x), Byte(tc.y), Byte(tc.z), 255});
}

// ---------------------------------------------------------------- textures

void RVLRenderer_Z::SetActiveTexture(Bitmap_ZHdl h)
{
    m_ActiveBitmap = h;
    if (Bitmap_Z* b = h) SetActiveTexture(b, GX_REPEAT, GX_REPEAT);
}

void RVLRenderer_Z::SetActiveTexture(Bitmap_Z* b, unsigned long wrapS, unsigned long wrapT)
{
    if (!b) return;
    TextureManager_Z* tm = gData.m_pTextureManager;
    if (tm && tm->LoadTexture(b, wrapS, wrapT, GX_TEXMAP0)) m_nRenderContext |= TextureBits(b);
}

void RVLRenderer_Z::FreeTexture(long slot)
{
    // -1 means "no slot". Any other value goes to the texture manager as an unsigned slot.
    if (slot == -1) return;
    if (TextureManager_Z* tm = gData.m_pTextureManager) tm->RemoveTexture((unsigned long)slot);
}

void RVLRenderer_Z::SetLightMap(Bitmap_Z* b)
{
    if (!b) return;
    // The light-map bit is set even without a texture manager, so the context still generates the
    // light-map coordinate.
    m_nRenderContext |= RC_LIGHTMAP;
    if (TextureManager_Z* tm = gData.m_pTextureManager) tm->LoadTexture(b, GX_CLAMP, GX_CLAMP, GX_TEXMAP2);
    // Texture matrix 2 feeds the light-map coordinate that ApplyTexCoords generates, so it is
    // reset to identity.
    LoadIdentityTexMtx(GX_TEXMTX2);
}

void RVLRenderer_Z::SetFogColor(const Vec3f& c)
{
    // The register write is skipped when every component is within 1e-6 of the cached colour. The
    // transparent pass calls this for each primitive.
    if (std::fabs(c.x - m_FogColor.x) < 1e-6f && std::fabs(c.y - m_FogColor.y) < 1e-6f &&
        std::fabs(c.z - m_FogColor.z) < 1e-6f)
        return;
    m_FogColor = c;
    // TEV register 1 is the colour that FogStage blends toward.
    GXSetTevColor(GX_TEVREG1, GXColor{Byte(c.x), Byte(c.y), Byte(c.z), 255});
}
