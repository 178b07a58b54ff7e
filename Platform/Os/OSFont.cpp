// The host's boot-ROM font: 8 x 8 glyphs of our own for Latin-1, and the 16 x 16 sheet built
// from them. Thin designs of five columns are made bold by widening each stroke one pixel to
// the right; designs of six or seven columns are used as drawn. Accented letters are composed
// from their base letter and an accent.
#include "OsFont.h"
#include "Os.h"
#include "Sc.h"
#include <cstring>

namespace {

// One hand-drawn glyph of '.' and '#' rows; Glyphs::Design turns each row into one byte, leftmost
// column in the high bit, and a row of five or fewer characters counts as thin.
struct Design {
    u8 code;
    const char* rows;   // rows separated by '/', '#' ink; a missing row is blank
};

// clang-format off
const Design kDesigns[] = {
    {'!', "..#../..#../..#../..#../..#../...../..#.."},
    {'"', ".#.#./.#.#."},
    {'#', ".#.#./.#.#./#####/.#.#./#####/.#.#./.#.#."},
    {'$', "..#../.####/#.#../.###./..#.#/####./..#.."},
    {'%', "##.../##..#/...#./..#../.#.../#..##/...##"},
    {'&', ".##../#..#./#.#../.#.../#.#.#/#..#./.##.#"},
    {'\'', "..#../..#../.#..."},
    {'(', "...#./..#../.#.../.#.../.#.../..#../...#."},
    {')', ".#.../..#../...#./...#./...#./..#../.#..."},
    {'*', "...../..#../#.#.#/.###./#.#.#/..#.."},
    {'+', "...../..#../..#../#####/..#../..#.."},
    {',', "...../...../...../...../...../..#../..#../.#..."},
    {'-', "...../...../...../#####"},
    {'.', "...../...../...../...../...../...../..#.."},
    {'/', "....#/....#/...#./..#../.#.../#..../#...."},
    {'0', ".###./#...#/#..##/#.#.#/##..#/#...#/.###."},
    {'1', "..#../.##../..#../..#../..#../..#../.###."},
    {'2', ".###./#...#/....#/...#./..#../.#.../#####"},
    {'3', "#####/...#./..#../...#./....#/#...#/.###."},
    {'4', "...#./..##./.#.#./#..#./#####/...#./...#."},
    {'5', "#####/#..../####./....#/....#/#...#/.###."},
    {'6', "..##./.#.../#..../####./#...#/#...#/.###."},
    {'7', "#####/....#/...#./..#../.#.../.#.../.#..."},
    {'8', ".###./#...#/#...#/.###./#...#/#...#/.###."},
    {'9', ".###./#...#/#...#/.####/....#/...#./.##.."},
    {':', "...../..#../..#../...../..#../..#.."},
    {';', "...../..#../..#../...../..#../..#../.#..."},
    {'<', "...#./..#../.#.../#..../.#.../..#../...#."},
    {'=', "...../...../#####/...../#####"},
    {'>', ".#.../..#../...#./....#/...#./..#../.#..."},
    {'?', ".###./#...#/....#/...#./..#../...../..#.."},
    {'@', ".###./#...#/#.###/#.#.#/#.###/#..../.###."},
    {'A', "..#../.#.#./#...#/#...#/#####/#...#/#...#"},
    {'B', "####./#...#/#...#/####./#...#/#...#/####."},
    {'C', ".###./#...#/#..../#..../#..../#...#/.###."},
    {'D', "###../#..#./#...#/#...#/#...#/#..#./###.."},
    {'E', "#####/#..../#..../####./#..../#..../#####"},
    {'F', "#####/#..../#..../####./#..../#..../#...."},
    {'G', ".###./#...#/#..../#.###/#...#/#...#/.####"},
    {'H', "#...#/#...#/#...#/#####/#...#/#...#/#...#"},
    {'I', ".###./..#../..#../..#../..#../..#../.###."},
    {'J', "..###/...#./...#./...#./...#./#..#./.##.."},
    {'K', "#...#/#..#./#.#../##.../#.#../#..#./#...#"},
    {'L', "#..../#..../#..../#..../#..../#..../#####"},
    {'M', "##...##/###.###/#######/##.#.##/##...##/##...##/##...##"},
    {'N', "##...##/###..##/####.##/##.####/##..###/##...##/##...##"},
    {'O', ".###./#...#/#...#/#...#/#...#/#...#/.###."},
    {'P', "####./#...#/#...#/####./#..../#..../#...."},
    {'Q', ".###./#...#/#...#/#...#/#.#.#/#..#./.##.#"},
    {'R', "####./#...#/#...#/####./#.#../#..#./#...#"},
    {'S', ".####/#..../#..../.###./....#/....#/####."},
    {'T', "#####/..#../..#../..#../..#../..#../..#.."},
    {'U', "#...#/#...#/#...#/#...#/#...#/#...#/.###."},
    {'V', "#...#/#...#/#...#/#...#/#...#/.#.#./..#.."},
    {'W', "##...##/##...##/##...##/##.#.##/#######/###.###/##...##"},
    {'X', "#...#/#...#/.#.#./..#../.#.#./#...#/#...#"},
    {'Y', "#...#/#...#/.#.#./..#../..#../..#../..#.."},
    {'Z', "#####/....#/...#./..#../.#.../#..../#####"},
    {'[', ".###./.#.../.#.../.#.../.#.../.#.../.###."},
    {'\\', "#..../#..../.#.../..#../...#./....#/....#"},
    {']', ".###./...#./...#./...#./...#./...#./.###."},
    {'^', "..#../.#.#./#...#"},
    {'_', "...../...../...../...../...../...../...../#####"},
    {'`', ".#.../..#.."},
    {'a', "...../...../.###./....#/.####/#...#/.####"},
    {'b', "#..../#..../####./#...#/#...#/#...#/####."},
    {'c', "...../...../.###./#..../#..../#...#/.###."},
    {'d', "....#/....#/.####/#...#/#...#/#...#/.####"},
    {'e', "...../...../.###./#...#/#####/#..../.###."},
    {'f', "..##./.#..#/.#.../###../.#.../.#.../.#..."},
    {'g', "...../...../.####/#...#/#...#/.####/....#/.###."},
    {'h', "#..../#..../####./#...#/#...#/#...#/#...#"},
    {'i', "..#../...../.##../..#../..#../..#../.###."},
    {'j', "...#./...../..##./...#./...#./...#./#..#./.##.."},
    {'k', "#..../#..../#..#./#.#../##.../#.#../#..#."},
    {'l', ".##../..#../..#../..#../..#../..#../.###."},
    {'m', "......./......./###.##./##.#.##/##.#.##/##.#.##/##...##"},
    {'n', "...../...../####./#...#/#...#/#...#/#...#"},
    {'o', "...../...../.###./#...#/#...#/#...#/.###."},
    {'p', "...../...../####./#...#/#...#/####./#..../#...."},
    {'q', "...../...../.####/#...#/#...#/.####/....#/....#"},
    {'r', "...../...../#.##./##..#/#..../#..../#...."},
    {'s', "...../...../.####/#..../.###./....#/####."},
    {'t', ".#.../.#.../###../.#.../.#.../.#..#/..##."},
    {'u', "...../...../#...#/#...#/#...#/#..##/.##.#"},
    {'v', "...../...../#...#/#...#/#...#/.#.#./..#.."},
    {'w', "......./......./##...##/##.#.##/##.#.##/##.#.##/.##.##."},
    {'x', "...../...../#...#/.#.#./..#../.#.#./#...#"},
    {'y', "...../...../#...#/#...#/#...#/.####/....#/.###."},
    {'z', "...../...../#####/...#./..#../.#.../#####"},
    {'{', "...#./..#../..#../.#.../..#../..#../...#."},
    {'|', "..#../..#../..#../..#../..#../..#../..#.."},
    {'}', ".#.../..#../..#../...#./..#../..#../.#..."},
    {'~', "...../...../.#.../#.#.#/...#."},
    // Latin-1 signs
    {161, "..#../...../..#../..#../..#../..#../..#.."},
    {162, "..#../.####/#.#../#.#../#.#../.####/..#.."},
    {163, "..##./.#..#/.#.../###../.#.../.#..#/#.##."},
    {165, "#...#/.#.#./..#../#####/..#../#####/..#.."},
    {167, ".###./#..../.##../#...#/..##./....#/.###."},
    {168, ".#.#."},
    {169, ".###./#...#/#.#.#/##..#/#.#.#/#...#/.###."},
    {171, "...../..#.#/.#.#./#.#../.#.#./..#.#"},
    {176, ".##../#..#./.##.."},
    {177, "..#../..#../#####/..#../..#../...../#####"},
    {178, ".##../...#./..#../.###."},
    {179, "###../..#../...#./###.."},
    {180, "...#./..#.."},
    {181, "...../...../#...#/#...#/#...#/##.##/#.##./#...."},
    {183, "...../...../...../..#.."},
    {185, "..#../.##../..#../.###."},
    {187, "...../#.#../.#.#./..#.#/.#.#./#.#.."},
    {191, "..#../...../..#../.#.../#..../#...#/.###."},
    {198, ".####/#.#../#.#../#####/#.#../#.#../#.###"},
    {208, "###../#..#./#...#/###.#/#...#/#..#./###.."},
    {215, "...../#...#/.#.#./..#../.#.#./#...#"},
    {216, ".###./#..##/#.#.#/#.#.#/#.#.#/##..#/.###."},
    {222, "#..../####./#...#/#...#/####./#..../#...."},
    {223, ".##../#..#./#.#../#..#./#...#/#...#/#.##."},
    {230, "...../...../##.#./..#.#/.####/#.#../.#.##"},
    {240, ".#.#./..#../.#.#./....#/.####/#...#/.###."},
    {247, "...../..#../...../#####/...../..#.."},
    {248, "...../...../.###./#..##/#.#.#/##..#/.###."},
    {254, "...../#..../####./#...#/#...#/####./#..../#...."},
};
// clang-format on

// Accented letters: code, base letter, accent (0 grave, 1 acute, 2 circumflex, 3 tilde,
// 4 diaeresis, 5 ring, 6 cedilla, 7 stroke).
struct Composed { u8 code; char base; u8 accent; };
// Applied after the box fill, so each entry overwrites that code's box; its base letter's rows are
// final by then because every design has already run.
const Composed kComposed[] = {
    {192, 'A', 0}, {193, 'A', 1}, {194, 'A', 2}, {195, 'A', 3}, {196, 'A', 4}, {197, 'A', 5}, {199, 'C', 6},
    {200, 'E', 0}, {201, 'E', 1}, {202, 'E', 2}, {203, 'E', 4}, {204, 'I', 0}, {205, 'I', 1}, {206, 'I', 2},
    {207, 'I', 4}, {209, 'N', 3}, {210, 'O', 0}, {211, 'O', 1}, {212, 'O', 2}, {213, 'O', 3}, {214, 'O', 4},
    {217, 'U', 0}, {218, 'U', 1}, {219, 'U', 2}, {220, 'U', 4}, {221, 'Y', 1},
    {224, 'a', 0}, {225, 'a', 1}, {226, 'a', 2}, {227, 'a', 3}, {228, 'a', 4}, {229, 'a', 5}, {231, 'c', 6},
    {232, 'e', 0}, {233, 'e', 1}, {234, 'e', 2}, {235, 'e', 4}, {236, 'i', 0}, {237, 'i', 1}, {238, 'i', 2},
    {239, 'i', 4}, {241, 'n', 3}, {242, 'o', 0}, {243, 'o', 1}, {244, 'o', 2}, {245, 'o', 3}, {246, 'o', 4},
    {249, 'u', 0}, {250, 'u', 1}, {251, 'u', 2}, {252, 'u', 4}, {253, 'y', 1},
};
// One-row accents for capitals, two-row accents for small letters (thin, made bold after).
const char* const kAccentCap[6] = {".#...", "...#.", ".#.#.", ".#.##", "##..##", "..#.."};
// Indexed by accent 0 to 5, like kAccentCap; cedilla and stroke never reach these tables, because
// Compose returns before using them.
const char* const kAccentSmall[6][2] = {
    {".#...", "..#.."}, {"...#.", "..#.."}, {"..#..", ".#.#."}, {".#.#.", "#.#.."}, {".....", "##..##"}, {"..#..", ".#.#."}};

// Sets bit 0x80 >> i for each '#' in the first n characters, at most eight; ".#.#." gives 0x50
// with thin true.
u8 ParseRow(const char* s, int n, bool& thin)
{
    u8 m = 0;
    for (int i = 0; i < n && i < 8; ++i)
        if (s[i] == '#') m |= u8(0x80 >> i);
    thin = n <= 5;
    return m;
}

struct Glyphs {
    u8 rows[256][8] = {};
    bool present[256] = {};

    // Reads up to eight rows split at '/'; rows the text does not give stay zero, so short designs
    // leave the rest of the cell blank.
    void Design(u8 code, const char* text)
    {
        int r = 0;
        const char* s = text;
        while (*s && r < 8) {
            const char* end = strchr(s, '/');
            const int n = end ? int(end - s) : int(strlen(s));
            bool thin;
            u8 m = ParseRow(s, n, thin);
            // A thin row gains each stroke's right neighbour: 0x50 | 0x28 gives 0x78.
            if (thin) m |= u8(m >> 1);
            rows[code][r++] = m;
            s = end ? end + 1 : s + n;
        }
        present[code] = true;
    }

    // Order matters: designs, then the box for every code from 127 to 254 still unset, then the
    // composed letters over their boxes; code 255 is never set, so CodeOf maps it to '?'.
    Glyphs()
    {
        // The space has no design: it is present with all rows zero, as is code 160, marked before
        // the box fill.
        present[32] = true;
        for (const ::Design& d : kDesigns) Design(d.code, d.rows);
        present[160] = true;   // no-break space
        // Codes without a design of their own: a small box.
        static const u8 box[8] = {0x00, 0x7C, 0x44, 0x44, 0x44, 0x44, 0x7C, 0x00};
        for (int c = 127; c <= 254; ++c)
            if (!present[c]) {
                memcpy(rows[c], box, 8);
                present[c] = true;
            }
        for (const Composed& k : kComposed) Compose(k);
    }

    // Builds one accented code in place from its base letter's finished rows.
    void Compose(const Composed& k)
    {
        const u8* base = rows[(u8)k.base];
        u8* out = rows[k.code];
        bool thin;
        if (k.accent == 6) {   // cedilla: the base with a hook below
            memcpy(out, base, 8);
            out[7] = 0x30;
            return;
        }
        // A stroke accent leaves the code's rows as they are, either its design or the box.
        if (k.accent == 7) return;
        if (k.base >= 'A' && k.base <= 'Z') {
            // Capital: accent on row 0, the letter squeezed into rows 1..7 by dropping its
            // first repeated row (or row 1).
            int drop = 1;
            // Finds the first row from 1 to 5 equal to the next one; for 'A' rows 2 and 3 match,
            // so row 2 is dropped and rows 0, 1, 3, 4, 5 and 6 fill out[1] to out[6].
            for (int r = 1; r < 6; ++r)
                if (base[r] == base[r + 1]) {
                    drop = r;
                    break;
                }
            u8 m = ParseRow(kAccentCap[k.accent], int(strlen(kAccentCap[k.accent])), thin);
            // Accents of five characters are widened like the designs; the six-character one is
            // drawn as given.
            out[0] = thin ? u8(m | (m >> 1)) : m;   // six columns: drawn as given
            int o = 1;
            for (int r = 0; r < 7; ++r)
                if (r != drop) out[o++] = base[r];
            // Base row 7 is never copied, so the bottom row of an accented capital is blank.
            out[7] = 0;
            return;
        }
        // Small letter: the accent replaces rows 0 and 1 (the dot of i included).
        memcpy(out, base, 8);
        // A small letter keeps its rows 2 to 7 and takes the two accent rows on top, each widened
        // when thin.
        for (int r = 0; r < 2; ++r) {
            const char* a = kAccentSmall[k.accent][r];
            u8 m = ParseRow(a, int(strlen(a)), thin);
            out[r] = thin ? u8(m | (m >> 1)) : m;
        }
    }
};

// A function-local static: C++ runs the constructor once, on the first call, even when threads
// race to make it.
const Glyphs& GetGlyphs()
{
    static const Glyphs glyphs;
    return glyphs;
}

// Cells hold codes 32 to 255, sixteen to a row: (224 + 15) / 16 gives 14 rows, so the sheet is 256
// x 224 texels.
constexpr u16 CELL = 16, COLUMNS = 16, FIRST = 32, LAST = 255, ROWS = (LAST - FIRST + 1 + COLUMNS - 1) / COLUMNS;
constexpr u16 SHEET_W = CELL * COLUMNS, SHEET_H = CELL * ROWS;
constexpr u16 INVALID = '?';
constexpr u16 TF_I4 = 0;   // the processor's 4-bit intensity format

// Set only by a successful OSInitFont and cleared for Shift-JIS; it points into the caller's
// buffer, which must stay alive while the getters use it.
OSFontHeader* sFont = nullptr;

// One texel of a 4-bit sheet of 8 x 8 texel tiles (two texels a byte, the left one high).
void PutI4(u8* sheet, u32 x, u32 y, u8 value)
{
    // Tiles are 8 x 8 texels in 32 bytes, four bytes a row and 32 tiles across; x 19, y 10 gives
    // tile 34 and byte 34 * 32 + 2 * 4 + 1 = 1097, low nibble since x is odd.
    const u32 tile = (y / 8) * (SHEET_W / 8) + x / 8;
    u8* p = sheet + tile * 32 + (y % 8) * 4 + (x % 8) / 2;
    if (x & 1) *p = u8((*p & 0xF0) | value);
    else *p = u8((*p & 0x0F) | (value << 4));
}

// Reads only the first byte; codes below 32 and code 255, which has no glyph, map to '?'.
u16 CodeOf(const char* s)
{
    const u8 c = (u8)*s;
    return (c < FIRST || !GetGlyphs().present[c]) ? INVALID : c;
}

} // namespace

extern "C" {

const u8* OSHostGlyph8x8(u8 code)
{
    // Codes outside 32 to 254 give null; every code in that range has rows, blank for 32 and 160.
    if (code < 32 || code > 254) return nullptr;
    return GetGlyphs().rows[code];
}

// A Japanese system language selects Shift-JIS, which OSInitFont refuses.
u16 OSGetFontEncode(void) { return SCGetLanguage() == SC_LANG_JAPANESE ? OS_FONT_ENCODE_SJIS : OS_FONT_ENCODE_ANSI; }

BOOL OSInitFont(OSFontHeader* font)
{
    if (!font) return 0;
    if (OSGetFontEncode() == OS_FONT_ENCODE_SJIS) {
        OSReport("OSInitFont : this host has no Japanese font sheet; system-font text is not drawn\n");
        sFont = nullptr;
        return 0;
    }
    // The sheet starts at the header size rounded up to 32 bytes; the static_assert checks that
    // this plus the 28672 sheet bytes fits the Latin-1 buffer.
    const u32 offset = (sizeof(OSFontHeader) + 31) & ~31u;
    static_assert(((sizeof(OSFontHeader) + 31) & ~31u) + u32(SHEET_W) * SHEET_H / 2 <= OS_FONT_SIZE_ANSI,
                  "the sheet fits the Latin-1 buffer");
    // Clears header and sheet, so undrawn texels are zero and codes without a glyph keep width 0.
    memset(font, 0, offset + u32(SHEET_W) * SHEET_H / 2);
    font->fontType = OS_FONT_ENCODE_ANSI;
    font->firstChar = FIRST;
    font->lastChar = LAST;
    font->invalChar = INVALID;
    font->cellWidth = CELL;
    font->cellHeight = CELL;
    font->sheetWidth = SHEET_W;
    font->sheetHeight = SHEET_H;
    font->sheetFormat = TF_I4;
    font->sheetColumn = COLUMNS;
    font->sheetRow = ROWS;
    font->sheetOffset = offset;
    u8* sheet = (u8*)font + offset;
    const Glyphs& g = GetGlyphs();
    for (u32 c = FIRST; c <= LAST; ++c) {
        if (!g.present[c]) continue;
        // Code 65 ('A') is cell 33, column 1 of row 2, so its cell starts at texel (16, 32).
        const u32 cell = c - FIRST, cx = (cell % COLUMNS) * CELL, cy = (cell / COLUMNS) * CELL;
        // right tracks the rightmost inked column; ink up to column 4 gives an advance of (4 + 2)
        // * 2 = 12 texels, five columns doubled plus one blank.
        int right = -1;
        // Each design pixel becomes a 2 x 2 block at full intensity, so the 8 x 8 design fills the
        // 16 x 16 cell.
        for (int r = 0; r < 8; ++r)
            for (int col = 0; col < 8; ++col) {
                if (!(g.rows[c][r] & (0x80 >> col))) continue;
                if (col > right) right = col;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) PutI4(sheet, cx + col * 2 + dx, cy + r * 2 + dy, 0xF);
            }
        // Proportional advance: the ink and one blank column; a blank glyph is half a cell.
        font->width[c] = u8(right < 0 ? CELL / 2 : (right + 2) * 2);
    }
    sFont = font;
    return 1;
}

char* OSGetFontTexture(const char* string, void** image, s32* x, s32* y, s32* width)
{
    // With no font or a null or empty string, the string comes back unchanged and no output is
    // written, so the returned pointer does not move.
    if (!sFont || !string || !*string) return (char*)string;
    const u16 code = CodeOf(string);
    // CodeOf never returns a code below 32, so the cell index does not wrap.
    const u32 cell = code - FIRST;
    if (image) *image = (u8*)sFont + sFont->sheetOffset;
    if (x) *x = s32((cell % COLUMNS) * CELL);
    if (y) *y = s32((cell / COLUMNS) * CELL);
    if (width) *width = sFont->width[code];
    // Advances exactly one byte per call; multi-byte text is not combined.
    return (char*)string + 1;
}

// The same lookup as OSGetFontTexture, without the sheet position.
char* OSGetFontWidth(const char* string, s32* width)
{
    if (!sFont || !string || !*string) return (char*)string;
    if (width) *width = sFont->width[CodeOf(string)];
    return (char*)string + 1;
}

} // extern "C"
