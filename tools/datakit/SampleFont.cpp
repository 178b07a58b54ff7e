/*
 * Builds the sample font from code: a table of 5 x 7 dot patterns, a glyph list naming each glyph
 * with the pattern, scale and optional accent it is drawn from, and a mesher that turns runs of
 * dots into boxes. MakeSampleFont writes the shared white material first, then one mesh per glyph,
 * and last the library whose nodes each show their mesh with mesh data holding its sphere.
 * SampleFontGlyphNames walks the same glyph list, so its 120 names come in the order of the
 * library's nodes.
 */
#include "SampleFont.h"
#include "GameWriters.h"
#include "GeometryWriters.h"
#include "RenderWriters.h"
#include "SceneWriters.h"
#include <algorithm>
#include <array>
#include <map>

namespace {

// Seven row strings of five '0' or '1' characters each; only '1' draws a dot.
typedef std::array<const char*, 7> Pattern;

// 5 x 7 dot patterns, top row first.
const std::map<char, Pattern>& Patterns()
{
    // Built once on first call. Keys are the pattern characters Glyphs uses; small letters reuse
    // capitals, so lower-case keys are free to mark extra signs. A key missing here makes at() in
    // GlyphMesh throw.
    static const std::map<char, Pattern> patterns = {
        {'A', {"01110", "10001", "10001", "11111", "10001", "10001", "10001"}},
        {'B', {"11110", "10001", "10001", "11110", "10001", "10001", "11110"}},
        {'C', {"01110", "10001", "10000", "10000", "10000", "10001", "01110"}},
        {'D', {"11110", "10001", "10001", "10001", "10001", "10001", "11110"}},
        {'E', {"11111", "10000", "10000", "11110", "10000", "10000", "11111"}},
        {'F', {"11111", "10000", "10000", "11110", "10000", "10000", "10000"}},
        {'G', {"01110", "10001", "10000", "10111", "10001", "10001", "01111"}},
        {'H', {"10001", "10001", "10001", "11111", "10001", "10001", "10001"}},
        {'I', {"01110", "00100", "00100", "00100", "00100", "00100", "01110"}},
        {'J', {"00111", "00010", "00010", "00010", "00010", "10010", "01100"}},
        {'K', {"10001", "10010", "10100", "11000", "10100", "10010", "10001"}},
        {'L', {"10000", "10000", "10000", "10000", "10000", "10000", "11111"}},
        {'M', {"10001", "11011", "10101", "10101", "10001", "10001", "10001"}},
        {'N', {"10001", "10001", "11001", "10101", "10011", "10001", "10001"}},
        {'O', {"01110", "10001", "10001", "10001", "10001", "10001", "01110"}},
        {'P', {"11110", "10001", "10001", "11110", "10000", "10000", "10000"}},
        {'Q', {"01110", "10001", "10001", "10001", "10101", "10010", "01101"}},
        {'R', {"11110", "10001", "10001", "11110", "10100", "10010", "10001"}},
        {'S', {"01111", "10000", "10000", "01110", "00001", "00001", "11110"}},
        {'T', {"11111", "00100", "00100", "00100", "00100", "00100", "00100"}},
        {'U', {"10001", "10001", "10001", "10001", "10001", "10001", "01110"}},
        {'V', {"10001", "10001", "10001", "10001", "10001", "01010", "00100"}},
        {'W', {"10001", "10001", "10001", "10101", "10101", "10101", "01010"}},
        {'X', {"10001", "10001", "01010", "00100", "01010", "10001", "10001"}},
        {'Y', {"10001", "10001", "10001", "01010", "00100", "00100", "00100"}},
        {'Z', {"11111", "00001", "00010", "00100", "01000", "10000", "11111"}},
        {'0', {"01110", "10001", "10011", "10101", "11001", "10001", "01110"}},
        {'1', {"00100", "01100", "00100", "00100", "00100", "00100", "01110"}},
        {'2', {"01110", "10001", "00001", "00010", "00100", "01000", "11111"}},
        {'3', {"11111", "00010", "00100", "00010", "00001", "10001", "01110"}},
        {'4', {"00010", "00110", "01010", "10010", "11111", "00010", "00010"}},
        {'5', {"11111", "10000", "11110", "00001", "00001", "10001", "01110"}},
        {'6', {"00110", "01000", "10000", "11110", "10001", "10001", "01110"}},
        {'7', {"11111", "00001", "00010", "00100", "01000", "01000", "01000"}},
        {'8', {"01110", "10001", "10001", "01110", "10001", "10001", "01110"}},
        {'9', {"01110", "10001", "10001", "01111", "00001", "00010", "01100"}},
        {'!', {"00100", "00100", "00100", "00100", "00100", "00000", "00100"}},
        {'"', {"01010", "01010", "00000", "00000", "00000", "00000", "00000"}},
        {'#', {"01010", "01010", "11111", "01010", "11111", "01010", "01010"}},
        {'%', {"11000", "11001", "00010", "00100", "01000", "10011", "00011"}},
        {'\'', {"00100", "00100", "01000", "00000", "00000", "00000", "00000"}},
        {'(', {"00010", "00100", "01000", "01000", "01000", "00100", "00010"}},
        {')', {"01000", "00100", "00010", "00010", "00010", "00100", "01000"}},
        {'+', {"00000", "00100", "00100", "11111", "00100", "00100", "00000"}},
        {',', {"00000", "00000", "00000", "00000", "00110", "00100", "01000"}},
        {'-', {"00000", "00000", "00000", "11111", "00000", "00000", "00000"}},
        {'.', {"00000", "00000", "00000", "00000", "00000", "01100", "01100"}},
        {'/', {"00000", "00001", "00010", "00100", "01000", "10000", "00000"}},
        {':', {"00000", "01100", "01100", "00000", "01100", "01100", "00000"}},
        {';', {"00000", "01100", "01100", "00000", "01100", "00100", "01000"}},
        {'<', {"00010", "00100", "01000", "10000", "01000", "00100", "00010"}},
        {'=', {"00000", "00000", "11111", "00000", "11111", "00000", "00000"}},
        {'>', {"01000", "00100", "00010", "00001", "00010", "00100", "01000"}},
        {'?', {"01110", "10001", "00001", "00010", "00100", "00000", "00100"}},
        {'i', {"00100", "00000", "00100", "00100", "00100", "00100", "00100"}},   // inverted '!'
        {'q', {"00100", "00000", "00100", "01000", "10000", "10001", "01110"}},   // inverted '?'
        {'o', {"01100", "10010", "10010", "01100", "00000", "00000", "00000"}},   // degree
        {'s', {"01100", "10010", "10010", "10110", "10001", "10001", "10110"}},   // sharp s
        {'e', {"01111", "10100", "10100", "10111", "10100", "10100", "01111"}},   // OE
    };
    return patterns;
}

// Two rows drawn over the letter's five columns; below puts them under the baseline instead of
// above the letter.
struct Accent {
    const char* word;
    std::array<const char*, 2> rows;
    bool below;
};
const Accent kAccents[] = {
    {"GRAVE", {"01000", "00100"}, false},  {"AIGU", {"00010", "00100"}, false},
    {"CIRCONFLEXE", {"00100", "01010"}, false}, {"TREMA", {"01010", "00000"}, false},
    {"TILDE", {"01101", "10110"}, false},  {"CEDILLE", {"00100", "01000"}, true},
};

// name is the node's name in the library, pattern the key into Patterns, accent null for plain
// glyphs.
struct Glyph {
    std::string name;
    char        pattern;
    float       scale;          // 1 capitals and signs, 0.75 small letters
    const Accent* accent;
};

std::vector<Glyph> Glyphs()
{
    std::vector<Glyph> glyphs;
    for (char c = 'A'; c <= 'Z'; ++c) glyphs.push_back({std::string("FONT_U") + c, c, 1.0f, nullptr});
    // A small letter reuses its capital's pattern ('a' - 32 is 'A') at 0.75, so each of its dots
    // is 0.075 wide.
    for (char c = 'a'; c <= 'z'; ++c) glyphs.push_back({std::string("FONT_L") + c, char(c - 32), 0.75f, nullptr});
    for (char c = '0'; c <= '9'; ++c) glyphs.push_back({std::string("FONT_") + char(c), c, 1.0f, nullptr});
    const std::pair<const char*, char> signs[] = {
        {"FONT_EXCLAMATION", '!'}, {"FONT_GUILLEMET", '"'}, {"FONT_DIESE", '#'}, {"FONT_POURCENT", '%'},
        {"FONT_APOSTROPHE", '\''}, {"FONT_PARENTHESE_GAUCHE", '('}, {"FONT_PARENTHESE_DROITE", ')'},
        {"FONT_PLUS", '+'}, {"FONT_VIRGULE", ','}, {"FONT_MOINS", '-'}, {"FONT_POINT", '.'}, {"FONT_SLASH", '/'},
        {"FONT_DEUX_POINT", ':'}, {"FONT_POINT_VIRGULE", ';'}, {"FONT_INFERIEUR", '<'}, {"FONT_EGALE", '='},
        {"FONT_SUPERIEUR", '>'}, {"FONT_INTERROGATION", '?'}, {"FONT_EXCLAMATION_INV", 'i'},
        {"FONT_INTERROGATION_INV", 'q'}, {"FONT_DEGRE", 'o'}, {"FONT_ESSE", 's'}, {"FONT_UE_DANS_O", 'e'},
    };
    for (const auto& s : signs) glyphs.push_back({s.first, s.second, 1.0f, nullptr});
    // The small OE shares the 'e' pattern with FONT_UE_DANS_O, only drawn smaller.
    glyphs.push_back({"FONT_LE_DANS_O", 'e', 0.75f, nullptr});
    // The accented letters the font manager names, capitals then small letters.
    const std::pair<const char*, const char*> capitals[] = {
        {"A", "GRAVE"}, {"A", "AIGU"}, {"A", "TREMA"}, {"E", "GRAVE"}, {"E", "AIGU"}, {"E", "CIRCONFLEXE"},
        {"I", "GRAVE"}, {"I", "AIGU"}, {"N", "TILDE"}, {"O", "AIGU"}, {"U", "AIGU"}, {"U", "TREMA"},
    };
    const std::pair<const char*, const char*> smalls[] = {
        {"A", "GRAVE"}, {"A", "AIGU"}, {"A", "CIRCONFLEXE"}, {"A", "TREMA"}, {"C", "CEDILLE"}, {"E", "GRAVE"},
        {"E", "AIGU"}, {"E", "CIRCONFLEXE"}, {"E", "TREMA"}, {"I", "GRAVE"}, {"I", "AIGU"}, {"I", "CIRCONFLEXE"},
        {"I", "TREMA"}, {"N", "TILDE"}, {"O", "GRAVE"}, {"O", "AIGU"}, {"O", "CIRCONFLEXE"}, {"O", "TREMA"},
        {"U", "GRAVE"}, {"U", "AIGU"}, {"U", "CIRCONFLEXE"}, {"U", "TREMA"},
    };
    // Finds an accent by its word; a word missing from kAccents yields null and the letter would
    // be drawn bare, but every word in the two lists is present.
    auto accentOf = [](const char* word) -> const Accent* {
        for (const Accent& a : kAccents)
            if (std::string(a.word) == word) return &a;
        return nullptr;
    };
    // Names join the case prefix, the letter and the accent word: {"E", "AIGU"} among the small
    // letters gives "FONT_LE_AIGU", pattern 'E' at 0.75.
    for (const auto& c : capitals)
        glyphs.push_back({std::string("FONT_U") + c.first + "_" + c.second, c.first[0], 1.0f, accentOf(c.second)});
    for (const auto& c : smalls)
        glyphs.push_back({std::string("FONT_L") + c.first + "_" + c.second, c.first[0], 0.75f, accentOf(c.second)});
    return glyphs;
}

// One box per run of dots of a row; row 0 at the top, at height top - row.
void AddRows(MeshRecord& m, const std::vector<std::string>& rows, float top, float dot, float centreX)
{
    // Runs of dots merge into one box: at top 7, dot 0.1 and centreX 0.25, row 0 "11110" becomes a
    // single box over x -0.25..0.15 and y 0.6..0.7 with depth half 0.025.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t x = 0; x < rows[r].size();) {
            if (rows[r][x] != '1') {
                ++x;
                continue;
            }
            size_t end = x;
            while (end < rows[r].size() && rows[r][end] == '1') ++end;
            const float x0 = float(x) * dot - centreX, x1 = float(end) * dot - centreX;
            // Row r spans (top - r - 1) to (top - r) dots, so with top 7 the last row 6 rests on y
            // 0.
            const float y1 = (top - float(r)) * dot, y0 = y1 - dot;
            AddMeshBox(m, {0.5f * (x0 + x1), 0.5f * (y0 + y1), 0.0f}, {0.5f * (x1 - x0), 0.5f * dot, 0.25f * dot}, 0);
            x = end;
        }
}

MeshRecord GlyphMesh(const Glyph& g)
{
    const Pattern& p = Patterns().at(g.pattern);
    std::vector<std::string> rows(p.begin(), p.end());
    // x centred on the columns that hold dots (accents included).
    size_t lo = 5, hi = 0;
    auto widen = [&](const char* row) {
        for (size_t x = 0; row[x]; ++x)
            if (row[x] == '1') lo = std::min(lo, x), hi = std::max(hi, x + 1);
    };
    for (const char* row : p) widen(row);
    if (g.accent)
        for (const char* row : g.accent->rows) widen(row);
    const float dot = SAMPLE_FONT_DOT * g.scale;
    // 'I' holds dots in columns 1..3, giving lo 1, hi 4 and centreX 2.5 dots, so its middle lands
    // on x 0; an accent reaching wider columns widens the range so letter and accent stay centred
    // together.
    const float centreX = 0.5f * float(lo + hi) * dot;
    MeshRecord m;
    m.head.kind = 6;
    m.head.flags = 0x20;     // kept out of the collision grid
    AddRows(m, rows, 7.0f, dot, centreX);
    // At top 10 the two accent rows span 8..10 dots, leaving row 7..8 empty above the letter's top
    // at 7; at top 0 they span -2..0 dots.
    if (g.accent) {
        std::vector<std::string> accent(g.accent->rows.begin(), g.accent->rows.end());
        // Above the letter with a dot's gap, or under the baseline.
        AddRows(m, accent, g.accent->below ? 0.0f : 10.0f, dot, centreX);
    }
    // The one material name is the record MakeSampleFont writes first.
    m.materials = {"SampleFontMat"};
    FitMeshSphere(m);
    return m;
}

} // namespace

std::vector<std::string> SampleFontGlyphNames()
{
    // Rebuilds the glyph list, so the names follow the same order as MakeSampleFont's nodes.
    std::vector<std::string> names;
    for (const Glyph& g : Glyphs()) names.push_back(g.name);
    return names;
}

std::vector<SceneRecord> MakeSampleFont()
{
    std::vector<SceneRecord> records;
    // White colour and tev colour for every glyph; written before the meshes that name it.
    MaterialRecord mat;
    mat.color = {1.0f, 1.0f, 1.0f};
    mat.tevColor = {1.0f, 1.0f, 1.0f};
    records.push_back({"Material", "SampleFontMat", {}});
    WriteMaterial(records.back().payload, "SampleFontMat", mat);
    std::vector<NestedObjectRecord> nodes;
    // Each glyph adds its Mesh record straight to the list and holds its Node back for the
    // library; the node shows "MESH_" + name and carries "DATA_" + name mesh data with the mesh's
    // sphere.
    for (const Glyph& g : Glyphs()) {
        const MeshRecord mesh = GlyphMesh(g);
        const std::string meshName = "MESH_" + g.name;
        records.push_back({"Mesh", meshName, {}});
        WriteMesh(records.back().payload, meshName, mesh);
        NestedObjectRecord node{"Node", g.name, {}};
        NodeRecord n;
        n.object = meshName;
        n.flags = 0;
        n.data.className = "MeshData";
        n.data.objectName = "DATA_" + g.name;
        WriteMeshData(n.data.payload, n.data.objectName, {0, mesh.head.sphere});
        WriteNode(node.payload, g.name, n);
        nodes.push_back(std::move(node));
    }
    // The library comes last with all 120 nodes nested inside, so the 122 records run material,
    // meshes, library.
    records.push_back({"GameObj", "DB:>SampleFont.TGAMEOBJ", {}});
    WriteGameObj(records.back().payload, "DB:>SampleFont.TGAMEOBJ", nodes);
    return records;
}
