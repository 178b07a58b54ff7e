/*
 * Draws the wrist-strap notice pictures in code and stores them as bitmap records in a big file.
 * Picture paints a 640 x 480 RGBA buffer with a frame, a remote and its strap, the notice text and
 * a small label. Text stamps host 8 x 8 glyphs into that buffer. MakeWristStrapBigFile writes one
 * record per image and shape, under the name WristStrapRecordName gives. The language id picks
 * both the text and the name, and ids other than 2 to 6 use English.
 */
#include "WristStrapWriters.h"
#include "RenderWriters.h"
#include "OsFont.h"
#include <cstring>

namespace {

const char* LanguageName(int language)
{
    switch (language) {
    case 2: return "German";
    case 3: return "French";
    case 4: return "Spanish";
    case 5: return "Italian";
    case 6: return "Dutch";
    default: return "English";
    }
}

// The notice's text in each language (plain ASCII letters of the host font).
const char* NoticeText(int language)
{
    switch (language) {
    case 2: return "Handgelenksschlaufe anlegen!";
    case 3: return "Mettez la dragonne !";
    case 4: return "Usa la correa!";
    case 5: return "Usa il laccetto!";
    case 6: return "Gebruik de polsband!";
    default: return "Use the wrist strap!";
    }
}

constexpr int W = 640, H = 480;

void Text(std::vector<RenderRgba>& rows, const char* text, int x0, int y0, int scale, RenderRgba colour)
{
    for (int i = 0; text[i]; ++i) {
        const u8* glyph = OSHostGlyph8x8(u8(text[i]));
        if (!glyph) continue;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                // Bit 7 of each glyph row is the leftmost pixel; each lit pixel becomes a scale by
                // scale block, and pixels off the picture are dropped.
                if (!(glyph[r] & (0x80 >> c))) continue;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx) {
                        const int x = x0 + (i * 8 + c) * scale + dx, y = y0 + r * scale + dy;
                        if (x >= 0 && x < W && y >= 0 && y < H) rows[size_t(y) * W + x] = colour;
                    }
            }
    }
}

std::vector<RenderRgba> Picture(int language, const std::string& image, bool wide)
{
    std::vector<RenderRgba> rows(size_t(W) * H, RenderRgba{20, 40, 90, 255});
    // A frame, a remote with its strap in the middle, the notice below.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (x < 12 || x >= W - 12 || y < 12 || y >= H - 12) rows[size_t(y) * W + x] = {230, 230, 240, 255};
    const int cx = W / 2;
    for (int y = 90; y < 250; ++y)
        for (int x = cx - 22; x < cx + 22; ++x) rows[size_t(y) * W + x] = {245, 245, 245, 255};
    // Below the remote, the strap slants left by one pixel every two rows.
    for (int y = 250; y < 300; ++y) {
        const int off = (y - 250) / 2;
        for (int x = cx - 4 - off; x < cx + 4 - off; ++x) rows[size_t(y) * W + x] = {200, 60, 60, 255};
    }
    const char* text = NoticeText(language);
    const int scale = wide ? 2 : 3;
    // Centres the notice: the English text is 20 characters, 480 pixels at scale 3, so it starts
    // at x 80; at scale 2 it is 320 wide and starts at 160. Both shapes are 640 x 480, so only the
    // scale and the label differ.
    const int width = int(strlen(text)) * 8 * scale;
    Text(rows, text, (W - width) / 2, 340, scale, {255, 230, 80, 255});
    const std::string label = image + " " + LanguageName(language) + (wide ? " 16:9" : " 4:3");
    Text(rows, label.c_str(), 24, 24, 1, {180, 180, 200, 255});
    return rows;
}

} // namespace

std::string WristStrapRecordName(int language, const std::string& folder, const std::string& image, bool wide)
{
    // Language 3, folder WristStrap, image Strap and wide give
    // DB:>WristStrap>Strap_French1.77.TGA.
    return "DB:>" + folder + ">" + image + "_" + LanguageName(language) + (wide ? "1.77" : "1.33") + ".TGA";
}

bool MakeWristStrapBigFile(BigFileWriter& out, int language, const std::string& folder,
                           const std::vector<std::string>& images, std::string& error)
{
    for (const std::string& image : images)
        for (bool wide : {false, true}) {
            const std::string name = WristStrapRecordName(language, folder, image, wide);
            PayloadWriter payload;
            WriteBitmap(payload, name, MakeBitmap(BITMAP_BGR8, W, H, Picture(language, image, wide)));
            // Stops at the first record the writer refuses and copies its error; saving is left to
            // the caller.
            if (!out.Add("Bitmap", name, payload)) {
                error = out.Error();
                return false;
            }
        }
    return true;
}
