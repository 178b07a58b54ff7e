// DrawString_Z: the debug text of the console renderer, in a built-in 8 x 8 font. Each text
// is recorded as quads into one of the renderer's 128 text display lists; the end-of-frame
// text pass replays them over the whole screen with this drawer's texture and palette.
// Owner: the renderer's Init creates it, Shut deletes it. The 128 x 128 glyph texture (4-bit
// colour indices) and its 16-entry palette live in the main heap, aligned to 32.
#pragma once
#include "Types.h"
#include "Gx.h"
#include "Core/MemoryManager_Z.h"

class RVLRenderer_Z;

// Font: 223 glyphs for the codes 32 to 254, 8 rows of 8 bytes each (1 ink, 0 background).
constexpr int FONT_FIRST_CHAR = 32;
constexpr int FONT_NB_GLYPHS = 223;
extern const u8 (&Font)[FONT_NB_GLYPHS * 64];

struct DrawStringGlyph_Z {
    f32             s0, t0, s1, t1;                 // the glyph's cell in the texture
    f32             width, height;                  // 8, 8
    u8              present;
};

class DrawString_Z : public HeapObject_Z {
public:
    static constexpr u32 TEXTURE_SIZE = 8192;
    static constexpr u32 BYTES_PER_GLYPH = 96;      // four vertices of format 1

                    DrawString_Z(RVLRenderer_Z* renderer);
                    ~DrawString_Z();                // both buffers freed
    // Records one text at (x, y), the lower-left corner of its first glyph; characters
    // without a glyph are skipped without advance. The used size of its display list; 0 when
    // no list is left this frame (the text is dropped).
    u32             DrawString(f32 x, f32 y, const char* text);
    f32             DrawChar(f32 x, f32 y, f32 scale, char c);   // one quad; the advance
    void            SetDrawProfiler(char on);       // the profiler's backdrop
    void            SetColor(u8 r, u8 g, u8 b)      { m_Color[0] = r; m_Color[1] = g; m_Color[2] = b; }
    const u8*       GetColor() const                { return m_Color; }
    const DrawStringGlyph_Z& GetGlyph(u8 code) const { return m_Glyphs[code]; }
    // Loads the palette and the texture on texture map 0 (the text pass).
    void            LoadFont();
    const u8*       GetTexture() const              { return m_pTexture; }

private:
    u8              m_Color[3] = {255, 255, 255};
    DrawStringGlyph_Z m_Glyphs[256] = {};
    RVLRenderer_Z*  m_pRenderer;
    GXTexObj        m_TexObj{};
    GXTlutObj       m_TlutObj{};
    u8*             m_pTexture = nullptr;
    u16*            m_pPalette = nullptr;
};
