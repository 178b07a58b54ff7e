// Test set-up of the bitmap, material and sky suites: the renderer's set-up (RendererTestEnv)
// plus the texture cache and the material manager in gData, and helpers that make bitmaps
// and materials from the data kit's writers.
#pragma once
#include "Support/RendererTestEnv.h"
#include "Render/Bitmap_Z.h"
#include "Render/MaterialManager_Z.h"
#include "Render/MaterialRVL_Z.h"
#include "Render/TextureManager_Z.h"
#include "RenderWriters.h"
#include "Support/GxDraw.h"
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

// The colour now in the frame buffer at (x, y) as 0xRRGGBB.
inline u32 EfbRgb(u32 x, u32 y) { return gxtest::Rgb(x, y); }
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
