// Test set-up of the bitmap, material and sky suites: the renderer's set-up (RendererTestEnv)
// plus the texture cache and the material manager in gData, and helpers that make bitmaps
// and materials from the data kit's writers.
#pragma once
#include "Engine/Render/RendererTestEnv.h"
#include "Render/Bitmap_Z.h"
#include "Render/MaterialManager_Z.h"
#include "Render/MaterialRVL_Z.h"
#include "Render/TextureManager_Z.h"
#include "RenderWriters.h"
#include "Mtx.h"
#include <vector>

class RenderResourceEnv : public RendererTestEnv {
public:
    RenderResourceEnv()
    {
        gData.m_pTextureManager = new TextureManager_Z;
        gData.m_pMaterialManager = new MaterialManager_Z;
    }
    ~RenderResourceEnv()
    {
        Scene().Collect();          // bitmaps give their slots back to the cache
        delete gData.m_pRenderer;
        gData.m_pRenderer = nullptr;
        delete gData.m_pMaterialManager;
        gData.m_pMaterialManager = nullptr;
        delete gData.m_pTextureManager;
        gData.m_pTextureManager = nullptr;
    }

    // A bitmap loaded from the data kit's record.
    Bitmap_ZHdl LoadBitmap(const char* name, const BitmapRecord& record)
    {
        Bitmap_ZHdl b = Scene().New<Bitmap_ZHdl>("Bitmap", name);
        PayloadWriter w;
        WriteBitmap(w, name, record);
        SceneTestEnv::LoadInto(b, w);
        b->EndLoad();
        return b;
    }
    // A w x h bitmap of one colour in a format without palette.
    Bitmap_ZHdl SolidBitmap(const char* name, u8 format, int w, int h, RenderRgba c)
    {
        return LoadBitmap(name, MakeBitmap(format, w, h, std::vector<RenderRgba>(size_t(w) * h, c)));
    }
    Material_ZHdl NewMaterial(const char* name, const Bitmap_ZHdl& bitmap = Bitmap_ZHdl())
    {
        Material_ZHdl m = Scene().New<Material_ZHdl>("Material", name);
        m->SetBitmap(0, bitmap);
        return m;
    }
    TextureManager_Z& Textures() { return *gData.m_pTextureManager; }
};

// Draws the texture loaded on map at 1:1 from the screen origin (w x h pixels), colour and
// alpha as sampled; a plain 2D set-up of its own (no renderer state is used).
inline void DrawMapOneToOne(GXTexMapID map, u32 w, u32 h)
{
    Mtx44 p;
    C_MTXOrtho(p, 0, 480, 0, 640, 0, 100);
    GXSetProjection(p, GX_ORTHOGRAPHIC);
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    Mtx id;
    PSMTXIdentity(id);
    GXLoadPosMtxImm(id, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXSetCullMode(GX_CULL_NONE);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetColorUpdate(GX_TRUE);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetNumChans(0);
    GXSetNumTexGens(1);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, map, GX_COLOR_NULL);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXBegin(GX_QUADS, GX_VTXFMT3, 4);
    GXPosition3f32(0, 0, -1); GXTexCoord2f32(0, 0);
    GXPosition3f32(f32(w), 0, -1); GXTexCoord2f32(1, 0);
    GXPosition3f32(f32(w), f32(h), -1); GXTexCoord2f32(1, 1);
    GXPosition3f32(0, f32(h), -1); GXTexCoord2f32(0, 1);
    GXEnd();
    GXDrawDone();
}

// The colour now in the frame buffer at (x, y) as 0xRRGGBB.
inline u32 EfbRgb(u32 x, u32 y) { return GXHostReadEfb(x, y) & 0xFFFFFFu; }
// True when every channel of the frame buffer's (x, y) is within tolerance of rgb.
inline bool EfbNear(u32 x, u32 y, u32 rgb, int tolerance = 3)
{
    const u32 v = EfbRgb(x, y);
    for (int s = 0; s < 24; s += 8) {
        const int d = int((v >> s) & 255) - int((rgb >> s) & 255);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}
