/*
 * Builds a debug font from the host's 8 x 8 glyphs and records text with it as textured quads. A
 * lazily built table holds one byte per glyph pixel. The constructor turns that table into a 128 x
 * 128 four-bit colour-indexed texture and a 16-entry palette, and sets each glyph's texture
 * rectangle. LoadFont loads the palette and the texture for drawing, and does nothing if either
 * allocation failed. DrawString counts the drawable characters and sizes the renderer's text
 * display list to match, then records one quad per character through DrawChar.
 */
#include "Render/DrawString_Z.h"
#include "Render/TextureManager_Z.h"
#include "Render/RVLRenderer_Z.h"
#include "Core/Console_Z.h"
#include "OsFont.h"
#include <cstring>

namespace {

// Glyph g takes 64 bytes starting at g * 64, and pixel (r, c) sits at r * 8 + c. A glyph the host
// does not supply stays all zero.
struct FontTable {
    u8 bytes[FONT_NB_GLYPHS * 64] = {};
    FontTable()
    {
        // The glyphs of the host's own 8 x 8 font, one byte per pixel.
        for (int g = 0; g < FONT_NB_GLYPHS; ++g) {
            // Each of the 8 row bytes holds its leftmost pixel in bit 7, so column c reads bit 7 -
            // c. For example, row 0x81 lights columns 0 and 7.
            const u8* rows = OSHostGlyph8x8(u8(g + FONT_FIRST_CHAR));
            if (!rows) continue;
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c) bytes[g * 64 + r * 8 + c] = (rows[r] >> (7 - c)) & 1;
        }
    }
};

const FontTable& GetFontTable()
{
    // The table is built on the first call. The global Font reference and the constructor both
    // reach it through this function, so it exists before either reads it.
    static const FontTable table;
    return table;
}

} // namespace

const u8 (&Font)[FONT_NB_GLYPHS * 64] = GetFontTable().bytes;

DrawString_Z::DrawString_Z(RVLRenderer_Z* renderer) : m_pRenderer(renderer)
{
    m_pTexture = (u8*)AllocAlignL_Z(TEXTURE_SIZE, 32, "DebugFontTexture");
    m_pPalette = (u16*)AllocAlignL_Z(32, 32, "DebugFontPalette");
    // On failure the glyph rectangles are never set. LoadFont then does nothing, and the
    // destructor frees whichever block was obtained.
    if (!m_pTexture || !m_pPalette) {
        ConsoleReport("DrawString_Z : no memory for the debug font");
        return;
    }
    // An RGB5A3 value with the top bit clear carries its alpha in bits 12 to 14, so 0x0000 is
    // fully transparent. Font pixels use only index 15.
    for (int i = 0; i < 15; ++i) m_pPalette[i] = 0x0000;
    // The palette is read as the processor stores it: big-endian RGB5A3, 0x7FFF opaque white.
    const u8 white[2] = {0x7F, 0xFF};
    memcpy(&m_pPalette[15], white, 2);
    memset(m_pTexture, 0, TEXTURE_SIZE);

    const u8* font = GetFontTable().bytes;
    for (int g = 0; g < FONT_NB_GLYPHS; ++g) {
        // A 128-texel-wide atlas holds 16 glyphs of 8 texels per row. Glyph 17 lands at column 1,
        // row 1, which gives s from 0.0625 to 0.125 and t over the same range.
        const int column = g % 16, row = g / 16;
        // Entries are indexed by character code, so DrawString can look glyphs up directly with
        // (u8)*c.
        DrawStringGlyph_Z& glyph = m_Glyphs[g + FONT_FIRST_CHAR];
        glyph.s0 = f32(8 * column) / 128.0f;
        glyph.s1 = f32(8 * column + 8) / 128.0f;
        glyph.t0 = f32(8 * row) / 128.0f;
        glyph.t1 = f32(8 * row + 8) / 128.0f;
        glyph.width = glyph.height = 8.0f;
        glyph.present = 1;
        // A C4 texture is stored as 8 x 8 texel tiles of 32 bytes each, running left to right, 16
        // tiles per row. The g-th tile is therefore exactly the atlas cell at column g % 16, row g
        // / 16.
        u8* tile = m_pTexture + g * 32;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; x += 2) {
                // A lit pixel becomes palette index 15 and an unlit one index 0. Two texels share
                // a byte with the left one in the high nibble, so each row of a tile takes 4
                // bytes.
                const u8 left = font[g * 64 + y * 8 + x] ? 0xF : 0, right = font[g * 64 + y * 8 + x + 1] ? 0xF : 0;
                tile[y * 4 + x / 2] = u8((left << 4) | right);
            }
    }
    // NOTE: the texture has a single level: it is described without mipmaps and sampled at
    // level 0 (a mipmapped description held at level 1 reads texels that are not there).
    GXInitTexObjCI(&m_TexObj, m_pTexture, 128, 128, GX_TF_C4, GX_CLAMP, GX_CLAMP, GX_FALSE, GX_TLUT0);
    GXInitTexObjLOD(&m_TexObj, GX_NEAR, GX_NEAR, 0.0f, 0.0f, 0.0f, GX_FALSE, GX_FALSE, GX_ANISO_1);
    // The palette has 16 entries, one for each four-bit index.
    GXInitTlutObj(&m_TlutObj, m_pPalette, GX_TL_RGB5A3, 16);
}

DrawString_Z::~DrawString_Z()
{
    if (m_pTexture) Free_Z(m_pTexture);
    if (m_pPalette) Free_Z(m_pPalette);
}

void DrawString_Z::LoadFont()
{
    if (!m_pTexture || !m_pPalette) return;
    GXLoadTlut(&m_TlutObj, GX_TLUT0);
    TextureManager_Z::LoadForeignTexture(&m_TexObj, GX_TEXMAP0);
}

u32 DrawString_Z::DrawString(f32 x, f32 y, const char* text)
{
    // The return value is the recorded list size in bytes, and 0 means nothing was recorded.
    if (!text || !m_pRenderer) return 0;
    u32 n = 0;
    // Only characters with a glyph are counted, and the second loop skips the same ones. That
    // keeps the 4 * n vertices declared to GXBegin equal to the vertices DrawChar writes.
    for (const char* c = text; *c; ++c)
        if (m_Glyphs[(u8)*c].present) ++n;
    DisplayList_Z* list = m_pRenderer->GetTextDisplayList();
    if (!list) return 0;
    // Adding 98 and then rounding down to a multiple of 32 always leaves at least 67 bytes beyond
    // the glyph data. With n = 0 the size is 96.
    const u32 size = (n * BYTES_PER_GLYPH + 98) & ~31u;
    // The capacity must match exactly, so a shorter text also gets a new buffer.
    if (list->m_nCapacity != size) {
        // The buffers survive from frame to frame; a new size takes a new buffer.
        list->Free();
        list->m_pBuffer = AllocAlignL_Z(size, 32, "TextDisplayList");
        if (!list->m_pBuffer) {
            ConsoleReport("DrawString_Z : no memory for a text list");
            return 0;
        }
        list->m_nCapacity = size;
    }
    list->m_nSize = 0;
    // NOTE: the host records vertices by the current description, so the text's own is set
    // first; the renderer's applied context is marked unknown afterwards.
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXFlush();
    GXBeginDisplayList(list->m_pBuffer, size);
    GXBegin(GX_QUADS, GX_VTXFMT1, u16(4 * n));
    for (const char* c = text; *c; ++c)
        if (m_Glyphs[(u8)*c].present) x += DrawChar(x, y, 1.0f, *c);
    GXEnd();
    list->m_nSize = GXEndDisplayList();
    m_pRenderer->ResetAppliedRenderContext();
    return list->m_nSize;
}

// The quad spans y - h to y, with the t0 edge of the glyph at y - h. Its vertices go (x, y-h),
// (x+w, y-h), (x+w, y), (x, y), all at z = -1. Alpha is always 255, so transparency comes only
// from the palette. The function must run inside a GXBegin whose direct position, colour and
// texture coordinate match these writes.
f32 DrawString_Z::DrawChar(f32 x, f32 y, f32 s, char c)
{
    const DrawStringGlyph_Z& g = m_Glyphs[(u8)c];
    const f32 w = g.width * s, h = g.height * s;
    const u8 r = m_Color[0], gr = m_Color[1], b = m_Color[2];
    GXPosition3f32(x, y - h, -1.0f);
    GXColor4u8(r, gr, b, 255);
    GXTexCoord2f32(g.s0, g.t0);
    GXPosition3f32(x + w, y - h, -1.0f);
    GXColor4u8(r, gr, b, 255);
    GXTexCoord2f32(g.s1, g.t0);
    GXPosition3f32(x + w, y, -1.0f);
    GXColor4u8(r, gr, b, 255);
    GXTexCoord2f32(g.s1, g.t1);
    GXPosition3f32(x, y, -1.0f);
    GXColor4u8(r, gr, b, 255);
    GXTexCoord2f32(g.s0, g.t1);
    return w;
}

// A zero flag does nothing. Otherwise a half-transparent dark blue quad is drawn 32 pixels in from
// every edge; on a 640 x 480 screen it runs from (32, 32) to (608, 448).
void DrawString_Z::SetDrawProfiler(char on)
{
    if (!on || !m_pRenderer) return;
    Vec2f p0(32.0f, 32.0f);
    Vec2f p1(f32(m_pRenderer->GetScreenWidth() - 32), f32(m_pRenderer->GetScreenHeight() - 32));
    Color c(0.0f, 0.0f, 0.25f, 0.5f);
    m_pRenderer->DrawQuad(p0, p1, c, 1.0f);
}
