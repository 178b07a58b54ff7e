#include "Support/RenderResourceEnv.h"

namespace {

// A renderer in a frame with the overlay (the whole screen) active, the frame buffer blue.
struct PrimScene {
    RenderResourceEnv env;
    RVLRenderer_Z* r;
    PrimScene()
    {
        r = env.MakeRenderer();
        r->InitViewport(1);
        r->BeginRender();
        r->SetActiveViewport(Renderer_Z::OVERLAY_VIEWPORT);
        GXHostClearEfb(0xFF0000FFu, 0xFFFFFF);
    }
    ~PrimScene()
    {
        if (r->IsInFrame()) r->EndRender();
    }
};

int Channel(u32 rgb, int shift) { return int((rgb >> shift) & 255); }

} // namespace

TEST(RVLRenderer_ZPrim, PlainQuadsDoubleTheirColour)
{
    PrimScene s;
    struct Case { const char* name; f32 grey; u32 rgb; };
    const Case cases[] = {{"0.5 fills with white", 0.5f, 0xFEFEFE}, {"0.25 with mid grey", 0.25f, 0x7E7E7E}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec2f p0(10.0f, 10.0f), p1(60.0f, 40.0f);
        Color col(c.grey, c.grey, c.grey, 1.0f);
        s.r->DrawQuad(p0, p1, col, 2.0f);
        EXPECT_TRUE(EfbNear(30, 20, c.rgb, 2)) << std::hex << EfbRgb(30, 20);
        EXPECT_EQ(EfbRgb(70, 20), 0x0000FFu);   // outside: untouched
        EXPECT_EQ(s.r->GetAppliedRenderContext(), 0u);
    }
    // Alpha 0.5: blended over the blue.
    Vec2f p0(100.0f, 10.0f), p1(140.0f, 40.0f);
    Color red(0.5f, 0.0f, 0.0f, 0.5f);
    s.r->DrawQuad(p0, p1, red, 3.0f);
    const u32 mixed = EfbRgb(120, 20);
    EXPECT_NEAR(Channel(mixed, 16), 127, 4);
    EXPECT_NEAR(Channel(mixed, 0), 128, 4);
    EXPECT_EQ(s.r->GetAppliedRenderContext(), RC_BLEND);
    EXPECT_EQ(s.r->GetSavedCullMode(), u32(GX_CULL_FRONT));   // the cull mode comes back
}

TEST(RVLRenderer_ZPrim, GradientQuadBlendsWhenEitherColourIsTranslucent)
{
    PrimScene s;
    GXSetCullMode(GX_CULL_NONE);   // this form keeps the cull mode it finds
    Vec2f p0(0.0f, 0.0f), p1(20.0f, 20.0f);
    Color top(0.5f, 0.5f, 0.5f, 1.0f), bottom(0.0f, 0.0f, 0.0f, 0.5f);
    s.r->DrawQuad(p0, p1, top, bottom, 2.0f);
    EXPECT_EQ(s.r->GetAppliedRenderContext(), RC_BLEND);
    Color opaque(0.0f, 0.5f, 0.0f, 1.0f);
    s.r->DrawQuad(p0, p1, top, opaque, 2.0f);
    EXPECT_EQ(s.r->GetAppliedRenderContext(), 0u);
    // White at the top fading to green at the bottom.
    EXPECT_GT(Channel(EfbRgb(10, 0), 16), 240);
    EXPECT_LT(Channel(EfbRgb(10, 19), 16), 16);
    EXPECT_GT(Channel(EfbRgb(10, 19), 8), 240);
}

TEST(RVLRenderer_ZPrim, TexturedQuadAtHalfColourShowsTheTextureUnchanged)
{
    PrimScene s;
    Bitmap_ZHdl tex = s.env.SolidBitmap("Tex", BITMAP_ARGB8, 8, 8, {200, 120, 40, 255});
    s.r->SetActiveTexture(tex);
    Vec2f p0(200.0f, 100.0f), p1(264.0f, 164.0f), uv0(0.0f, 0.0f), uv1(1.0f, 1.0f);
    Vec3f half(0.5f, 0.5f, 0.5f);
    s.r->DrawQuad(p0, p1, uv0, uv1, half, 2.0f);
    EXPECT_TRUE(EfbNear(232, 132, 0xC87828, 3)) << std::hex << EfbRgb(232, 132);
}

TEST(RVLRenderer_ZPrim, TwoDQuadsAreOffsetByTheActiveViewportsCorner)
{
    PrimScene s;
    s.r->SetVpType(VIEWPORT_SIDE_BY_SIDE);
    s.r->SetVpFullSize(1);
    s.r->InitViewport(2);
    const u32 x = u32(s.r->GetViewport(1)->GetX());
    ASSERT_GE(x, 320u);
    s.r->SetActiveViewport(1);
    Bitmap_ZHdl tex = s.env.SolidBitmap("White", BITMAP_RGB565, 4, 4, {255, 255, 255, 255});
    s.r->SetActiveTexture(tex);
    GXHostClearEfb(0xFF000000u, 0xFFFFFF);
    const Vec3f half(0.5f, 0.5f, 0.5f);
    s.r->Draw2DQuad(Vec2f(0.0f, 0.0f), Vec2f(20.0f, 20.0f), Vec2f(0.0f, 0.0f), Vec2f(1.0f, 1.0f), half, half, 2.0f);
    EXPECT_TRUE(EfbNear(x + 10, 10, 0xFFFFFF, 3)) << std::hex << EfbRgb(x + 10, 10);
    EXPECT_EQ(EfbRgb(x - 2, 10), 0u);
    EXPECT_EQ(EfbRgb(10, 10), 0u);
    EXPECT_EQ(s.r->GetRenderContext(), 0xFFFFFFFFu);   // both contexts all ones afterwards
    EXPECT_EQ(s.r->GetAppliedRenderContext(), 0xFFFFFFFFu);
}

TEST(RVLRenderer_ZPrim, LinesAndCrosses)
{
    PrimScene s;
    // The 2D line is offset by the viewport's centre.
    GXHostClearEfb(0xFF000000u, 0xFFFFFF);
    s.r->DrawLine(Vec2f(-10.0f, 0.0f), Vec2f(10.0f, 0.0f), Color(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(EfbRgb(320, 239) | EfbRgb(320, 240), 0xFFFFFFu);
    EXPECT_EQ(EfbRgb(320, 250), 0u);
    EXPECT_EQ(EfbRgb(305, 239) | EfbRgb(305, 240), 0u);

    // The 3D line goes through the camera's view; the applied context is forgotten after it.
    Node_ZHdl cam = s.env.CameraNode("Cam");
    s.r->GetViewport(0)->SetCamera(cam);
    s.r->SetActiveViewport(0);
    GXHostClearEfb(0xFF000000u, 0xFFFFFF);
    s.r->DrawLine(Vec3f(-5.0f, 0.0f, 10.0f), Vec3f(5.0f, 0.0f, 10.0f), Color(1.0f, 0.0f, 0.0f, 1.0f), 0, 0);
    u32 lit = 0;
    for (u32 y = 236; y <= 244; ++y) lit |= EfbRgb(320, y);
    EXPECT_EQ(lit, 0xFF0000u);
    EXPECT_EQ(s.r->GetAppliedRenderContext(), 0xFFFFFFFFu);

    GXHostTraceEnable(true);
    GXHostTraceClear();
    s.r->DrawCross(Vec3f(0.0f, 0.0f, 0.0f), PureWhiteness, 1.0f);
    EXPECT_TRUE(RendererTestEnv::Trace().empty());
}

TEST(RVLRenderer_ZPrim, ImagesAreWrittenIntoTheFrameBufferDarkenedByTheFade)
{
    PrimScene s;
    std::vector<RenderRgba> rows(4 * 2, RenderRgba{200, 100, 50, 255});
    Bitmap_ZHdl bgr = s.env.LoadBitmap("Bgr", MakeBitmap(BITMAP_BGR8, 4, 2, rows));
    s.r->DrawImage(bgr, 0.5f);
    EXPECT_EQ(GXHostReadEfb(3, 1), 0xFF643219u);   // (100, 50, 25)
    EXPECT_EQ(EfbRgb(4, 1), 0x0000FFu);            // beyond the image: untouched
    s.r->DrawImage(bgr, -3.0f);                    // clamped: unchanged
    EXPECT_EQ(EfbRgb(0, 0), 0xC86432u);

    // RGB565 rows: expanded by shifts, then faded.
    Bitmap_ZHdl rgb = s.env.Scene().New<Bitmap_ZHdl>("Bitmap", "565");
    ASSERT_TRUE(rgb->InitBmap(2, 2, BM_FORMAT_RGB565, 0));
    rgb->Clear(Color(1.0f, 0.0f, 1.0f, 1.0f));
    s.r->DrawImage(rgb, 0.0f);
    EXPECT_EQ(EfbRgb(1, 1), 0xF800F8u);

    // Nothing for a format-12 image; opaque black for no image at all.
    GXHostClearEfb(0xFF0000FFu, 0xFFFFFF);
    Bitmap_ZHdl argb = s.env.Scene().New<Bitmap_ZHdl>("Bitmap", "Argb");
    ASSERT_TRUE(argb->InitBmap(4, 4, BM_FORMAT_ARGB8, 0));
    s.r->DrawImage(argb, 0.0f);
    EXPECT_EQ(EfbRgb(1, 1), 0x0000FFu);
    Bitmap_ZHdl none;
    s.r->DrawImage(none, 0.0f);
    EXPECT_EQ(GXHostReadEfb(639, 479), 0xFF000000u);
    EXPECT_EQ(GXHostReadEfb(0, 0), 0xFF000000u);

    // An image taller than the screen is cut to its height.
    Bitmap_ZHdl tall = s.env.LoadBitmap("Tall", MakeBitmap(BITMAP_BGR8, 2, 600, std::vector<RenderRgba>(1200, {9, 8, 7, 255})));
    s.r->DrawImage(tall, 0.0f);
    EXPECT_EQ(EfbRgb(1, 479), 0x090807u);
    EXPECT_EQ(EfbRgb(1, 480), 0x0000FFu);   // below the screen: as the clear left it

    // Outside a frame the image makes a frame of its own.
    s.r->EndRender();
    const u32 frames = s.r->GetFrameCounter();
    s.r->DrawImage(bgr, 0.0f);
    EXPECT_EQ(s.r->GetFrameCounter(), frames + 1);
    EXPECT_EQ(s.r->IsInFrame(), 0);
}

TEST(RVLRenderer_ZPrim, FrozenPictureShowsTheCopiedFrame)
{
    PrimScene s;
    GXHostClearEfb(0xFF30A050u, 0xFFFFFF);
    s.r->ScreenCopy_DoCopy();
    Bitmap_Z* bitmap = s.r->GetFrozenBitmap();
    Material_Z* material = s.r->GetFrozenMaterial();
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(bitmap->GetFormat(), BM_FORMAT_ARGB8);
    EXPECT_EQ(bitmap->GetWidth(), 640);
    EXPECT_EQ(bitmap->GetHeight(), 480);
    EXPECT_EQ((Bitmap_Z*)material->GetBitmap(0), bitmap);
    EXPECT_EQ(material->GetOpacity(), 1.0f);
    EXPECT_EQ(material->GetRenderFlags(), 0x6u);
    // The live picture changes; the frozen one is drawn over the active viewport.
    GXHostClearEfb(0xFFFF0000u, 0xFFFFFF);
    s.r->ScreenCopy_Display();
    for (u32 p : {0u, 320u, 479u}) EXPECT_TRUE(EfbNear(p, p, 0x30A050, 3)) << std::hex << EfbRgb(p, p);
}

TEST(RVLRenderer_ZPrim, BlendingTakesTheBoundMaterialsOpacity)
{
    PrimScene s;
    Material_ZHdl m = s.env.NewMaterial("Half");
    m->SetOpacity(0.5f);
    s.r->SetRenderContext(0u);
    s.r->SetActiveMaterial(m, GX_COLOR0A0);
    s.r->ResetAppliedRenderContext();
    GXHostTraceEnable(true);
    GXHostTraceClear();
    s.r->SetRenderContext();
    EXPECT_TRUE(RendererTestEnv::Traced("GXSetTevKColor(3, 255, 255, 255, 127)"));
    GXHostTraceEnable(false);
}
