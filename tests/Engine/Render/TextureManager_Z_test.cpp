#include "Support/RenderResourceEnv.h"
#include <functional>

namespace {

void FreshGx() { gxtest::FreshScreen(); }

std::vector<RenderRgba> Solid(int n, RenderRgba c) { return std::vector<RenderRgba>(size_t(n), c); }

} // namespace

TEST(TextureManager_Z, AnEntryLivesWhileItsBitmapIsBoundEveryFrame)
{
    RenderResourceEnv env;
    FreshGx();
    TextureManager_Z& tm = env.Textures();
    Bitmap_ZHdl a = env.SolidBitmap("A", BITMAP_RGB565, 8, 8, {255, 0, 0, 255});
    Bitmap_ZHdl b = env.SolidBitmap("B", BITMAP_RGB565, 8, 8, {0, 255, 0, 255});

    // Frame 1: both bound.
    EXPECT_TRUE(tm.LoadTexture(a, GX_REPEAT, GX_REPEAT, GX_TEXMAP0));
    EXPECT_TRUE(tm.LoadTexture(b, GX_REPEAT, GX_REPEAT, GX_TEXMAP0));
    EXPECT_EQ(a->GetTextureId(), 0);
    EXPECT_EQ(b->GetTextureId(), 1);
    EXPECT_TRUE(tm.LoadTexture(a, GX_CLAMP, GX_CLAMP, GX_TEXMAP0));   // found again, not rebuilt
    EXPECT_EQ(tm.GetEntry(0).m_TexObj.wrapS, GX_CLAMP);              // the wrap modes follow each binding
    EXPECT_EQ(tm.GetNbUsed(), 2);
    tm.Clean();
    // Frame 2: only B; A's entry goes at the end of the frame.
    tm.LoadTexture(b, GX_REPEAT, GX_REPEAT, GX_TEXMAP0);
    tm.Clean();
    EXPECT_EQ(a->GetTextureId(), -1);
    EXPECT_EQ(tm.GetNbUsed(), 1);
    // Frame 3: A gets a new entry in the slot freed in frame 2.
    tm.LoadTexture(a, GX_REPEAT, GX_REPEAT, GX_TEXMAP0);
    tm.LoadTexture(b, GX_REPEAT, GX_REPEAT, GX_TEXMAP0);
    EXPECT_EQ(a->GetTextureId(), 0);
    EXPECT_EQ(tm.GetNbEntries(), 2);
    tm.Clean();

    // Two freed slots: the next build takes the lower one.
    Bitmap_ZHdl c = env.SolidBitmap("C", BITMAP_RGB565, 8, 8, {0, 0, 255, 255});
    tm.LoadTexture(c, GX_REPEAT, GX_REPEAT, GX_TEXMAP0);
    EXPECT_EQ(c->GetTextureId(), 2);
    tm.Clean();
    tm.LoadTexture(c, GX_REPEAT, GX_REPEAT, GX_TEXMAP0);
    tm.Clean();   // A and B go: slots 0 and 1 free
    Bitmap_ZHdl d = env.SolidBitmap("D", BITMAP_RGB565, 8, 8, {9, 9, 9, 255});
    tm.LoadTexture(d, GX_REPEAT, GX_REPEAT, GX_TEXMAP0);
    EXPECT_EQ(d->GetTextureId(), 0);

    // A destroyed bitmap gives its slot back.
    const s32 slot = c->GetTextureId();
    c = Bitmap_ZHdl();
    env.Scene().Collect();
    EXPECT_FALSE(tm.IsSlotUsed(slot));
}

TEST(TextureManager_Z, ABitmapGivenNewPixelsWithoutARendererGivesItsEntryBack)
{
    struct Case {
        const char* name;
        std::function<void(Bitmap_ZHdl&)> renew;
    };
    const Case cases[] = {
        {"loaded again",
         [](Bitmap_ZHdl& b) {
             PayloadWriter w;
             WriteBitmap(w, "A", MakeBitmap(BITMAP_RGB565, 16, 8, Solid(16 * 8, {0, 0, 255, 255})));
             SceneTestEnv::LoadInto(b, w);
         }},
        {"made again", [](Bitmap_ZHdl& b) { EXPECT_TRUE(b->InitBmap(16, 8, BITMAP_RGB565, 0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderResourceEnv env;
        FreshGx();
        ASSERT_EQ(gData.m_pRenderer, nullptr);
        TextureManager_Z& tm = env.Textures();
        Bitmap_ZHdl a = env.SolidBitmap("A", BITMAP_RGB565, 8, 8, {255, 0, 0, 255});
        ASSERT_TRUE(tm.LoadTexture(a, GX_REPEAT, GX_REPEAT, GX_TEXMAP0));
        c.renew(a);
        EXPECT_EQ(a->GetTextureId(), -1);
        EXPECT_EQ(tm.GetNbUsed(), 0);   // no entry left over the old pixels
        EXPECT_EQ(tm.GetLoadedOnMap(GX_TEXMAP0), nullptr);
        // The next binding builds from the new pixels.
        ASSERT_TRUE(tm.LoadTexture(a, GX_REPEAT, GX_REPEAT, GX_TEXMAP0));
        EXPECT_EQ(tm.GetEntry(a->GetTextureId()).m_TexObj.width, 16);
        EXPECT_EQ(tm.GetEntry(a->GetTextureId()).m_TexObj.image, (const void*)a->GetPixels());
        EXPECT_EQ(tm.GetNbUsed(), 1);
    }
}

TEST(TextureManager_Z, BitmapsWithoutATextureFormOrDataAreRefused)
{
    RenderResourceEnv env;
    FreshGx();
    TextureManager_Z& tm = env.Textures();
    Bitmap_ZHdl a = env.LoadBitmap("NoForm", MakeBitmap(BITMAP_RGB5A1, 4, 4, Solid(16, {})));
    // 6 x 6 RGB565 as computed (72 bytes) while its 4 x 4 tiles need 128.
    BitmapRecord cut = MakeBitmap(BITMAP_RGB565, 6, 6, Solid(36, {1, 2, 3, 255}));
    cut.pixels.resize(72);
    cut.storedSize = 0;
    Bitmap_ZHdl b = env.LoadBitmap("Short", cut);
    Bitmap_ZHdl none = env.Scene().New<Bitmap_ZHdl>("Bitmap", "Empty");   // made by name: no pixels
    for (Bitmap_Z* bitmap : {(Bitmap_Z*)a, (Bitmap_Z*)b, (Bitmap_Z*)none}) {
        env.Scene().console.Clear();
        EXPECT_FALSE(tm.LoadTexture(bitmap, GX_REPEAT, GX_REPEAT, GX_TEXMAP0));
        EXPECT_EQ(bitmap->GetTextureId(), -1);
        EXPECT_TRUE(env.Scene().Said("not bound"));
        env.Scene().console.Clear();
        tm.LoadTexture(bitmap, GX_REPEAT, GX_REPEAT, GX_TEXMAP0);   // said once, not every frame
        EXPECT_FALSE(env.Scene().Said("not bound"));
    }
    EXPECT_EQ(tm.GetNbUsed(), 0);
}

TEST(TextureManager_Z, TwentyFourBitBitmapsAreBoundAsConvertedCopies)
{
    RenderResourceEnv env;
    FreshGx();
    std::vector<RenderRgba> rows(8 * 4);
    for (int i = 0; i < 32; ++i) rows[size_t(i)] = (i % 8 < 4) ? RenderRgba{200, 100, 50, 255} : RenderRgba{10, 20, 30, 255};
    Bitmap_ZHdl b = env.LoadBitmap("Bgr", MakeBitmap(BITMAP_BGR8, 8, 4, rows));
    ASSERT_TRUE(env.Textures().LoadTexture(b, GX_CLAMP, GX_CLAMP, GX_TEXMAP0));
    EXPECT_NE(env.Textures().GetEntry(b->GetTextureId()).m_pConverted, nullptr);
    DrawMapOneToOne(GX_TEXMAP0, 8, 4);
    EXPECT_EQ(EfbRgb(1, 1), 0xC86432u);
    EXPECT_EQ(EfbRgb(6, 3), 0x0A141Eu);
}

TEST(TextureManager_Z, ColourIndexTexturesReadThePaletteOfTheirMap)
{
    RenderResourceEnv env;
    FreshGx();
    TextureManager_Z& tm = env.Textures();
    Bitmap_ZHdl red = env.LoadBitmap("Red", MakePaletteBitmap(BITMAP_C4, 8, 8, std::vector<u8>(64, 1),
                                                              {{0, 0, 0, 255}, {255, 0, 0, 255}}, PALETTE_RGB565));
    Bitmap_ZHdl green = env.LoadBitmap("Green", MakePaletteBitmap(BITMAP_C4, 8, 8, std::vector<u8>(64, 1),
                                                                  {{0, 0, 0, 255}, {0, 255, 0, 255}}, PALETTE_RGB565));
    tm.LoadTexture(red, GX_REPEAT, GX_REPEAT, GX_TEXMAP0);     // built with palette slot 0
    tm.LoadTexture(red, GX_REPEAT, GX_REPEAT, GX_TEXMAP1);     // now on map 1: its palette goes to slot 1
    tm.LoadTexture(green, GX_REPEAT, GX_REPEAT, GX_TEXMAP0);   // slot 0 gets green
    DrawMapOneToOne(GX_TEXMAP1, 8, 8);
    EXPECT_EQ(EfbRgb(3, 3), 0xFF0000u);
    DrawMapOneToOne(GX_TEXMAP0, 8, 8);
    EXPECT_EQ(EfbRgb(3, 3), 0x00FF00u);
}

TEST(TextureManager_Z, FiltersAndLevelsFollowTheBitmapFlags)
{
    RenderResourceEnv env;
    FreshGx();
    TextureManager_Z& tm = env.Textures();
    Bitmap_ZHdl mips = env.LoadBitmap("Mips", MakeBitmap(BITMAP_CMPR, 64, 64, Solid(64 * 64, {80, 90, 100, 255}), 2));
    Bitmap_ZHdl smooth = env.LoadBitmap("Smooth", MakeBitmap(BITMAP_CMPR, 64, 64, Solid(64 * 64, {}), 3,
                                                             BITMAP_FLAG_LINEAR | BITMAP_FLAG_SMOOTH));
    Bitmap_ZHdl nearest = env.LoadBitmap("Near", MakeBitmap(BITMAP_RGB565, 8, 8, Solid(64, {}), 0, 0));
    for (Bitmap_Z* b : {(Bitmap_Z*)mips, (Bitmap_Z*)smooth, (Bitmap_Z*)nearest}) tm.LoadTexture(b, GX_REPEAT, GX_REPEAT, GX_TEXMAP0);
    const GXTexObj& m = tm.GetEntry(mips->GetTextureId()).m_TexObj;
    EXPECT_EQ(m.mipmap, 1);
    EXPECT_EQ(m.minFilter, GX_LIN_MIP_NEAR);
    EXPECT_EQ(m.magFilter, GX_LINEAR);
    EXPECT_EQ(m.maxLod, 2.0f);            // levels 0 to the mip count, as the data is sized
    EXPECT_FLOAT_EQ(m.lodBias, -1.2f);    // no engine parameter set
    EXPECT_EQ(m.biasClamp, 1);
    EXPECT_EQ(tm.GetEntry(smooth->GetTextureId()).m_TexObj.minFilter, GX_LIN_MIP_LIN);
    const GXTexObj& n = tm.GetEntry(nearest->GetTextureId()).m_TexObj;
    EXPECT_EQ(n.minFilter, GX_NEAR);
    EXPECT_EQ(n.magFilter, GX_NEAR);
    EXPECT_EQ(n.maxLod, 0.0f);
    EXPECT_EQ(n.biasClamp, 0);
    // The mip chain is read whole: its last level shows the colour too.
    tm.LoadTexture(mips, GX_REPEAT, GX_REPEAT, GX_TEXMAP0);
    DrawMapOneToOne(GX_TEXMAP0, 16, 16);   // a quarter of the size: level 2
    EXPECT_TRUE(EfbNear(8, 8, 0x505A64, 8)) << std::hex << EfbRgb(8, 8);
}
