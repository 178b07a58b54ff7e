#include "Support/RenderResourceEnv.h"
#include "Render/DrawString_Z.h"
#include "Render/RVLDrawStringROMFont_Z.h"
#include "Core/RVLGlobals.h"
#include "OsFont.h"
#include <bit>
#include <cstring>
#include <functional>
#include <vector>

namespace {

f32 ReadF32(const u8* p) { return std::bit_cast<f32>((u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | p[3]); }

// The x of every vertex recorded in a text list (3-byte header, then 24-byte vertices).
std::vector<f32> VertexX(const DisplayList_Z& list)
{
    std::vector<f32> xs;
    const u8* b = (const u8*)list.m_pBuffer;
    if (!b || list.m_nSize < 3 || b[0] != 0x81) return xs;
    const u32 count = (u32(b[1]) << 8) | b[2];
    for (u32 i = 0; i < count; ++i) xs.push_back(ReadF32(b + 3 + 24 * i));
    return xs;
}

} // namespace

TEST(DrawString_Z, GlyphTableFollowsTheFontSheet)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    DrawString_Z* d = r->GetDrawString();
    ASSERT_NE(d, nullptr);
    struct Case { u8 code; f32 s0, t0; };
    const Case cases[] = {{'A', 0.0625f, 0.125f}, {200, 0.5f, 0.625f}, {32, 0.0f, 0.0f}, {254, 14 * 8 / 128.0f, 13 * 8 / 128.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        const DrawStringGlyph_Z& g = d->GetGlyph(c.code);
        EXPECT_EQ(g.present, 1);
        EXPECT_FLOAT_EQ(g.s0, c.s0);
        EXPECT_FLOAT_EQ(g.t0, c.t0);
        EXPECT_FLOAT_EQ(g.s1, c.s0 + 0.0625f);
        EXPECT_FLOAT_EQ(g.width, 8.0f);
    }
    for (u8 code : {u8(0), u8(10), u8(31), u8(255)}) EXPECT_EQ(d->GetGlyph(code).present, 0) << int(code);

    // "A" as drawn: rows 0x30 0x78 0xCC 0xCC 0xFC 0xCC 0xCC 0x00, leftmost pixel first.
    const u8 rows[8] = {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00};
    const int g = 'A' - 32;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(Font[g * 64 + y * 8 + x], (rows[y] >> (7 - x)) & 1) << x << "," << y;
    // Its tile in the 4-bit texture: glyph 33 is tile 33, 0xF for ink.
    const u8* tile = d->GetTexture() + g * 32;
    EXPECT_EQ(tile[0], 0x00);   // ..##....: pixels 0,1
    EXPECT_EQ(tile[1], 0xFF);   // pixels 2,3
    EXPECT_EQ(tile[2 * 4 + 0], 0xFF);   // ##..##..
    EXPECT_EQ(tile[2 * 4 + 1], 0x00);
}

TEST(DrawString_Z, TextsRecordGlyphQuadsAndSkipCharactersWithoutGlyph)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    r->BeginRender();
    DrawString_Z* d = r->GetDrawString();

    // A control character between two letters takes no room.
    // The used size: the 3-byte head and 96 bytes a glyph, padded to 32; the buffer holds
    // (n x 96 + 98) rounded down to 32.
    EXPECT_EQ(d->DrawString(10.0f, 20.0f, "A\x01" "B"), 224u);
    EXPECT_EQ(r->GetNbTextLists(), 1);
    EXPECT_EQ(r->GetTextList(0).m_nCapacity, (2u * 96 + 98) & ~31u);
    EXPECT_EQ(VertexX(r->GetTextList(0)), (std::vector<f32>{10, 18, 18, 10, 18, 26, 26, 18}));

    // An empty text takes a list with its header only.
    EXPECT_EQ(d->DrawString(0.0f, 0.0f, ""), 32u);
    EXPECT_EQ(r->GetNbTextLists(), 2);
    EXPECT_TRUE(VertexX(r->GetTextList(1)).empty());

    // The screen text of the renderer truncates its position and colour.
    r->DrawString(Vec2f(5.9f, 7.5f), "x", Color(0.5f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(VertexX(r->GetTextList(2)).front(), 5.0f);
    EXPECT_EQ(d->GetColor()[0], 127);
    EXPECT_EQ(d->GetColor()[1], 255);
    r->EndRender();

    // The next frame starts over at list 0, its buffer kept.
    void* kept = r->GetTextList(0).m_pBuffer;
    r->BeginRender();
    d->DrawString(0.0f, 0.0f, "CD");
    EXPECT_EQ(r->GetNbTextLists(), 1);
    EXPECT_EQ(r->GetTextList(0).m_pBuffer, kept);
    r->EndRender();
}

TEST(DrawString_Z, TextsBeyondTheListsOfAFrameAreDroppedWithOneMessage)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    DrawString_Z* d = r->GetDrawString();
    r->BeginRender();
    for (int i = 0; i < RVLRenderer_Z::NB_TEXT_LISTS; ++i) EXPECT_GT(d->DrawString(0.0f, 8.0f, "t"), 0u);
    EXPECT_EQ(d->DrawString(0.0f, 8.0f, "one too many"), 0u);
    EXPECT_EQ(d->DrawString(0.0f, 8.0f, "two too many"), 0u);
    EXPECT_EQ(r->GetNbTextLists(), RVLRenderer_Z::NB_TEXT_LISTS);
    r->EndRender();
    EXPECT_EQ(env.Scene().TimesSaid("more than 128 texts"), 1);
}

TEST(DrawString_Z, TextAtACameraSpacePoint)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    r->InitViewport(1);
    Node_ZHdl camera = env.CameraNode("Cam");
    r->GetViewport(0)->SetCamera(camera);
    r->BeginRender();
    r->SetActiveViewport(0);
    const f32 cx = (f32)r->GetCenterX(), cy = (f32)r->GetCenterY();

    // Centred: 10 characters start 40 pixels left of the projected point.
    r->DrawString(Vec3f(0.0f, 0.0f, 10.0f), "0123456789", 1);
    ASSERT_EQ(r->GetNbTextLists(), 1);
    EXPECT_FLOAT_EQ(VertexX(r->GetTextList(0)).front(), f32(long(cx - 40.0f)));
    // Off-centre: x = centre + focal * x / z.
    r->DrawString(Vec3f(2.0f, 0.0f, 4.0f), "a", 0);
    EXPECT_FLOAT_EQ(VertexX(r->GetTextList(1)).front(), f32(long(cx + r->GetFocal() * 0.5f)));
    (void)cy;

    // Behind the camera, beyond its far distance, or exactly at z = 0: nothing.
    for (f32 z : {-1.0f, 601.0f, 0.0f}) {
        SCOPED_TRACE(z);
        r->DrawString(Vec3f(1.0f, 1.0f, z), "no", 0);
        EXPECT_EQ(r->GetNbTextLists(), 2);
    }
    r->EndRender();
}

TEST(DrawString_Z, DebugTextShowsOnTheFrame)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    // "A" with its lower-left corner at (100, 108): its row 4 (y = 104) is ink from x 100 to 105.
    // Four frames: from the fourth on the copy no longer clears the frame buffer's colour.
    for (int frame = 0; frame < 4; ++frame) {
        r->BeginRender();
        r->Draw();
        r->DrawString(Vec2f(100.0f, 108.0f), "A", PureWhiteness);
        r->EndRender();
    }
    u32 ink = 0, right = 0, above = 0, hole = 0;
    GXPeekARGB(102, 104, &ink);
    GXPeekARGB(110, 104, &right);
    GXPeekARGB(102, 96, &above);
    GXPeekARGB(102, 102, &hole);   // row 2 of "A" is ##..##: column 2 is blank
    EXPECT_EQ(ink & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NE(right & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NE(above & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NE(hole & 0xFFFFFF, 0xFFFFFFu);
}

TEST(DrawString_Z, SystemFontSizesAndItsAbsence)
{
    {
        RendererTestEnv env;
        RVLRenderer_Z* r = env.MakeRenderer();
        ASSERT_NE(r->GetDrawStringROMFont(), nullptr);
        EXPECT_TRUE(r->GetDrawStringROMFont()->HasFont());
        s32 w = 0;
        OSGetFontWidth("A", &w);
        const Vec2f size = r->GetStringSizeROMFont("AA");
        EXPECT_FLOAT_EQ(size.x, 2.0f * (f32)w);
        EXPECT_GT(size.y, 0.0f);
    }
    {
        // Japanese: this host has no sheet; the drawer says so and sizes are (0, 0).
        RendererTestEnv env;
        SCHostSetLanguage(SC_LANG_JAPANESE);
        RVLRenderer_Z* r = env.MakeRenderer();
        SCHostSetLanguage(SC_LANG_ENGLISH);
        EXPECT_FALSE(r->GetDrawStringROMFont()->HasFont());
        const Vec2f size = r->GetStringSizeROMFont("AA");
        EXPECT_EQ(size.x, 0.0f);
        EXPECT_EQ(size.y, 0.0f);
        EXPECT_TRUE(env.Scene().Said("system font of this console is missing"));
    }
}

TEST(DrawString_Z, SystemFontDrawsItsGlyphsInTheColourAndScaleGiven)
{
    // The host's cells are its 8 x 8 glyphs drawn twice as large: "A" has ink in columns 0 to 5
    // of its row 4, and columns 2 and 3 of its row 2 are blank.
    for (const f32 scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        RendererTestEnv env;
        RVLRenderer_Z* r = env.MakeRenderer();
        s32 w = 0;
        OSGetFontWidth("A", &w);
        const long advance = long(f32(w) * scale);
        r->BeginRender();
        r->Draw();
        GXHostClearEfb(0xFF000000u, 0xFFFFFF);   // no text of an earlier test under this one
        r->GetDrawStringROMFont()->SetColor(127, 63, 31);
        r->GetDrawStringROMFont()->SetScale(scale);
        EXPECT_EQ(r->GetDrawStringROMFont()->DrawString(100, 100, "AA"), 2 * advance);
        // The screen pixel at the centre of pixel (col, row) of the 8 x 8 glyph drawn from x.
        auto at = [&](long x, int col, int row) {
            return std::pair<u32, u32>(u32(x + long(scale * f32(2 * col + 1))), u32(100 + long(scale * f32(2 * row + 1))));
        };
        for (const long x : {100L, 100L + advance}) {
            SCOPED_TRACE(x);
            // Ink in the drawer's colour, doubled by the stage; the gap between the legs untouched.
            for (const auto& [col, row] : {std::pair{4, 4}, std::pair{0, 4}, std::pair{0, 2}}) {
                const auto [px, py] = at(x, col, row);
                EXPECT_TRUE(EfbNear(px, py, 0xFE7E3E, 6)) << col << "," << row << " " << std::hex << EfbRgb(px, py);
            }
            const auto [hx, hy] = at(x, 2, 2);
            EXPECT_EQ(EfbRgb(hx, hy), 0u);
        }
        EXPECT_EQ(EfbRgb(u32(100 + 2 * advance + 2), 110), 0u);   // nothing past the text
        r->EndRender();
    }
}

TEST(DrawString_Z, ColoursOutsideZeroToOneAreHeldAtTheEnds)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    const Color colour(2.0f, -1.0f, 0.25f, 1.0f);
    r->BeginRender();
    r->DrawString(Vec2f(10.0f, 10.0f), "A", colour);
    r->DrawStringROMFont(Vec2f(10.0f, 40.0f), "A", colour, 1.0f);
    r->EndRender();
    for (const u8* c : {r->GetDrawString()->GetColor(), r->GetDrawStringROMFont()->GetColor()}) {
        EXPECT_EQ(c[0], 255);
        EXPECT_EQ(c[1], 0);
        EXPECT_EQ(c[2], 63);
    }
}

TEST(DrawString_Z, AMaterialBoundAgainAfterTextLoadsItsTextureAgain)
{
    RenderResourceEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    Bitmap_ZHdl tex = env.SolidBitmap("Red", BITMAP_RGB565, 8, 8, RenderRgba{200, 40, 40, 255});
    Material_ZHdl m = env.NewMaterial("Red", tex);
    struct Case {
        const char* name;
        std::function<void()> text;
    };
    const Case cases[] = {
        {"system font", [&] { r->DrawStringROMFont(Vec2f(10.0f, 10.0f), "Hi", PureWhiteness, 1.0f); }},
        {"debug font, drawn at the end of the frame",
         [&] {
             r->DrawString(Vec2f(10.0f, 10.0f), "Hi", PureWhiteness);
             r->EndRender();
             r->BeginRender();
         }},
    };
    r->BeginRender();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r->SetActiveMaterial(m, GX_COLOR1A1);
        EXPECT_EQ(env.Textures().GetLoadedOnMap(GX_TEXMAP0), (Bitmap_Z*)tex);
        c.text();
        EXPECT_EQ(env.Textures().GetLoadedOnMap(GX_TEXMAP0), nullptr);   // the font's sheet is there now
        GXHostTraceEnable(true);
        GXHostTraceClear();
        r->SetActiveMaterial(m, GX_COLOR1A1);
        GXHostTraceEnable(false);
        EXPECT_TRUE(RendererTestEnv::Traced("GXLoadTexObj(8x8 fmt 0x4, 0)"));
        EXPECT_EQ(env.Textures().GetLoadedOnMap(GX_TEXMAP0), (Bitmap_Z*)tex);
    }
    r->EndRender();
}
