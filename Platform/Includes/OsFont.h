// OsFont.h: the console's boot-ROM font calls, by the library's names. The host's "ROM"
// holds a Latin-1 font of its own (codes 32 to 255, one 16 x 16 cell each, drawn at twice
// the size of the host's 8 x 8 glyphs) in one 4-bit intensity sheet. There is no Japanese
// sheet on the host: with the Japanese encoding OSInitFont says so and fails.
// Main thread only: OSInitFont keeps the buffer it was given for the other calls.
#pragma once
#include "Types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define OS_FONT_ENCODE_ANSI 0u
#define OS_FONT_ENCODE_SJIS 1u
#define OS_FONT_SIZE_ANSI   131360u      // buffer bytes the Latin-1 font needs
#define OS_FONT_SIZE_SJIS   0x120F00u

// Written at the start of the buffer by OSInitFont; the sheet follows it in the buffer.
typedef struct OSFontHeader {
    u16 fontType;                       // the encoding
    u16 firstChar, lastChar, invalChar;
    u16 cellWidth, cellHeight;          // texels of one cell
    u16 sheetWidth, sheetHeight;        // texels of the sheet
    u16 sheetFormat;                    // GX_TF_I4
    u16 sheetColumn, sheetRow;          // cells per row, rows
    u32 sheetOffset;                    // bytes from the header to the sheet
    u8  width[256];                     // advance of each code, texels
} OSFontHeader;

// 1 (Japanese) when the console's language is Japanese, else 0.
u16   OSGetFontEncode(void);
// Builds the font of the current encoding into fontData (OS_FONT_SIZE_* bytes, aligned to 32)
// and keeps it. 0 with a report when the encoding has no sheet or fontData is null.
BOOL  OSInitFont(OSFontHeader* fontData);
// For the first character of string: its sheet, the texel corner of its cell and its width;
// returns the rest of the string. A code outside the font uses the invalid character.
// Without a font (or at the end of the string) nothing is set and string is returned.
char* OSGetFontTexture(const char* string, void** image, s32* x, s32* y, s32* width);
char* OSGetFontWidth(const char* string, s32* width);

// Host addition: the 8 rows of the host's 8 x 8 glyph of code (32 to 254), bit 7 the leftmost
// pixel; null outside. The engine's debug font is built from the same glyphs.
const u8* OSHostGlyph8x8(u8 code);

#ifdef __cplusplus
}
#endif
