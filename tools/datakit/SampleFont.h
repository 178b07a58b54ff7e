// The sample's font: the object library "DB:>SampleFont.TGAMEOBJ" in the big file
// "SampleFont", one node per glyph named as the font manager looks it up ("FONT_UA",
// "FONT_La", "FONT_0", "FONT_POINT", "FONT_LE_AIGU" ...), each showing a mesh of its own
// ("MESH_" + the glyph name) drawn from a 5 x 7 dot pattern, one box per run of dots,
// 0.1 a dot, the baseline at y 0 and x centred on the dots. Small letters are the capitals'
// patterns at three quarters; accents sit above the letter (the cedilla below). The remote's
// button icons are left out. The font scripts "Script\Font\Font%02d.tsc" load the library.
#pragma once
#include "RecordWriters.h"
#include <string>
#include <vector>

constexpr float SAMPLE_FONT_DOT = 0.1f;

// The glyph names the sample's font holds.
std::vector<std::string> SampleFontGlyphNames();
// Its records in loading order: the material "SampleFontMat", the meshes, the library.
std::vector<SceneRecord> MakeSampleFont();
