/*
 * Draws text with the console's built-in system font, through the renderer that owns the drawer.
 * Init allocates a 32-byte aligned buffer sized for the console's font encoding and loads the font
 * into it. For each character, DrawString asks the OS for its sheet image and cell, binds that
 * sheet as texture map 0 and has the renderer draw one textured quad. It then advances by the
 * glyph width times the scale. GetStringSize walks the same characters by width alone. Colour and
 * scale are member state that each draw reads.
 */
#include "Render/RVLDrawStringROMFont_Z.h"
#include "Render/RVLRenderer_Z.h"
#include "Render/TextureManager_Z.h"
#include "Core/Console_Z.h"
#include "OsFont.h"

RVLDrawStringROMFont_Z::RVLDrawStringROMFont_Z(RVLRenderer_Z* renderer) : m_pRenderer(renderer) {}

RVLDrawStringROMFont_Z::~RVLDrawStringROMFont_Z()
{
    if (m_pFont) Free_Z(m_pFont);
}

void RVLDrawStringROMFont_Z::Init()
{
    // Init may run again, so the previous font buffer is released first.
    if (m_pFont) Free_Z(m_pFont);
    m_pFont = nullptr;
    m_Color[0] = m_Color[1] = m_Color[2] = 255;
    m_fScale = 1.0f;
    const u32 size = OSGetFontEncode() == OS_FONT_ENCODE_SJIS ? OS_FONT_SIZE_SJIS : OS_FONT_SIZE_ANSI;
    m_pFont = (OSFontHeader*)AllocAlignL_Z(size, 32, "ROMFont");
    if (!m_pFont) {
        ConsoleReport("RVLDrawStringROMFont_Z::Init : no memory for the system font");
        return;
    }
    // If the font fails to load, the buffer is freed and m_pFont stays null. DrawString and
    // GetStringSize then return zero.
    if (!OSInitFont(m_pFont)) {
        ConsoleReport("RVLDrawStringROMFont_Z::Init : the system font of this console is missing");
        Free_Z(m_pFont);
        m_pFont = nullptr;
    }
}

long RVLDrawStringROMFont_Z::DrawString(long x, long y, const char* text)
{
    if (!m_pFont || !text || !m_pRenderer) return 0;
    Vec3f colour(f32(m_Color[0]) / 255.0f, f32(m_Color[1]) / 255.0f, f32(m_Color[2]) / 255.0f);
    const f32 cw = m_pFont->cellWidth, ch = m_pFont->cellHeight;
    const f32 sw = m_pFont->sheetWidth, sh = m_pFont->sheetHeight;
    long advance = 0;
    const char* p = text;
    while (*p) {
        void* image = nullptr;
        s32 tx = 0, ty = 0, w = 0;
        const char* next = OSGetFontTexture(p, &image, &tx, &ty, &w);
        // The string ends at a character that does not move the pointer on or has no image. This
        // keeps an unknown byte from looping forever.
        if (next == p || !image) break;
        p = next;
        GXTexObj tex;
        GXInitTexObj(&tex, image, u16(m_pFont->sheetWidth), u16(m_pFont->sheetHeight), GXTexFmt(m_pFont->sheetFormat),
                     GX_CLAMP, GX_CLAMP, GX_FALSE);
        GXInitTexObjLOD(&tex, GX_LINEAR, GX_LINEAR, 0.0f, 0.0f, 0.0f, GX_FALSE, GX_FALSE, GX_ANISO_1);
        TextureManager_Z::LoadForeignTexture(&tex, GX_TEXMAP0);
        // NOTE: the quad sets its own identity texture generation, so the cell is given in
        // normalised coordinates rather than in texels scaled by a texture matrix.
        Vec2f p0(f32(x + advance), f32(y));
        Vec2f p1(f32(x + advance) + cw * m_fScale, f32(y) + ch * m_fScale);
        Vec2f uv0(f32(tx) / sw, f32(ty) / sh), uv1((f32(tx) + cw) / sw, (f32(ty) + ch) / sh);
        m_pRenderer->DrawQuad(p0, p1, uv0, uv1, colour, 1.0f);
        // The advance is truncated per glyph: a width of 12 at scale 1.5 adds 18, and a width of 7
        // at scale 1.5 adds 10 (10.5 truncated).
        advance += long(f32(w) * m_fScale);
    }
    return advance;
}

Vec2f RVLDrawStringROMFont_Z::GetStringSize(const char* text) const
{
    if (!m_pFont || !text) return Vec2f(0.0f, 0.0f);
    f32 width = 0.0f;
    const char* p = text;
    while (*p) {
        s32 w = 0;
        const char* next = OSGetFontWidth(p, &w);
        if (next == p) break;
        p = next;
        // Each glyph is truncated the same way DrawString truncates it, so the measured width
        // matches the drawn advance.
        width += f32(long(f32(w) * m_fScale));
    }
    // The height returned is the font's sheet height times the scale.
    return Vec2f(width, f32(m_pFont->sheetHeight) * m_fScale);
}
