// Vertices transformed and lit eight at a time give what one at a time gives, bit for bit:
// per-vertex matrices (with and without a normal matrix, out of range), every diffuse and
// attenuation function, lights on a vertex and without attenuation, both projections,
// texture coordinates from each source the batch makes them from (and one it leaves to the
// general path), primitives of any length, vertices behind the eye and not numbers.
#include "Support/GxDraw.h"
#include <bit>
#include <cmath>
#include <vector>

using namespace gxtest;

namespace VertexBatchCases {

u32 seed = 1;
f32 Rnd()
{
    seed = seed * 1664525u + 1013904223u;
    return f32(seed >> 8) / f32(1 << 24);
}

struct Chan { GXBool on; GXColorSrc amb, mat; u32 lights; GXDiffuseFn diff; GXAttnFn attn; };
struct Case {
    const char* name;
    bool perspective;
    Chan colour0, alpha0, colour1;
    GXChannelID shown;
    bool showAlpha;        // the channel's alpha shown as grey
    int coord = -1;        // the texture coordinate shown (times the channel), -1: none made
    bool normalised = false;   // coordinate 0 normalised (made one vertex at a time)
};

// A matrix turning by a, scaled by s, moved by (x, y, z).
void Turned(Mtx m, f32 a, f32 s, f32 x, f32 y, f32 z)
{
    const f32 c = std::cos(a) * s, n = std::sin(a) * s;
    const f32 v[3][4] = {{c, 0, n, x}, {0.1f * s, s, 0, y}, {-n, 0, c, z}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k) m[r][k] = v[r][k];
}

// A matrix of random entries in [-s, s] (no zero to hide an addition's order).
void Dense(Mtx m, f32 s)
{
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k) m[r][k] = (Rnd() * 2 - 1) * s;
}

void DrawCase(const Case& c)
{
    seed = 11;
    Setup2D();
    if (c.perspective) PerspectiveProjection(100.0f);
    else {
        Mtx44 p;
        C_MTXOrtho(p, 6, -6, -8, 8, 0, 50);
        GXSetProjection(p, GX_ORTHOGRAPHIC);
    }
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    // matrices 0, 3, .. 27 with their normal matrices; 1 straddles two of them; 30 (a texture
    // matrix slot) has no normal matrix
    for (u32 id = 0; id <= 27; id += 3) {
        Mtx m;
        Turned(m, Rnd() * 6, 0.5f + Rnd(), (Rnd() - 0.5f) * 4, (Rnd() - 0.5f) * 3, -6 - Rnd() * 8);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) m[r][k] += (Rnd() - 0.5f) * 0.2f;   // no zero entries
        GXLoadPosMtxImm(m, id);
        Dense(m, 1.5f);
        GXLoadNrmMtxImm(m, id);
    }
    Mtx m30;
    Turned(m30, 1.0f, 1.2f, 0.5f, -0.5f, -7.0f);
    GXLoadTexMtxImm(m30, GX_TEXMTX0, GX_MTX3x4);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_PNMTXIDX, GX_DIRECT);
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR1, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_CLR1, GX_CLR_RGBA, GX_RGBA8, 0);
    // lights: a spot, one at the eye (where the vertices at matrix 63, read as the identity
    // 0, lie), one without any attenuation terms (a zero divisor), a far one
    GXLightObj lt[4];
    GXInitLightPos(&lt[0], 1.0f, 2.0f, -4.0f);
    GXInitLightDir(&lt[0], -0.2f, -0.6f, -0.7f);
    GXInitLightAttn(&lt[0], 0.2f, 0.9f, 0.4f, 0.3f, 0.05f, 0.01f);
    GXInitLightPos(&lt[1], 0, 0, 0);
    GXInitLightDir(&lt[1], 0, 0, -1);
    GXInitLightAttn(&lt[1], 1, 0, 0, 1, 0, 0);
    GXInitLightPos(&lt[2], -3.0f, 1.0f, -9.0f);
    GXInitLightDir(&lt[2], 0.6f, 0.0f, 0.8f);
    GXInitLightAttn(&lt[2], 0, 0, 0, 0, 0, 0);
    GXInitLightPos(&lt[3], 5000.0f, 7000.0f, 5000.0f);
    GXInitLightDir(&lt[3], -0.5f, -0.7f, -0.5f);
    GXInitLightAttn(&lt[3], 0.5f, 1.5f, -0.8f, 1.0f, 0.2f, 0.7f);
    const GXColor colours[4] = {{200, 120, 60, 255}, {90, 200, 140, 128}, {255, 255, 255, 40}, {70, 80, 250, 200}};
    for (int k = 0; k < 4; ++k) {
        GXInitLightColor(&lt[k], colours[k]);
        GXLoadLightObjImm(&lt[k], GXLightID(GX_LIGHT0 << k));
    }
    GXSetNumChans(2);
    GXSetChanCtrl(GX_COLOR0, c.colour0.on, c.colour0.amb, c.colour0.mat, c.colour0.lights, c.colour0.diff, c.colour0.attn);
    GXSetChanCtrl(GX_ALPHA0, c.alpha0.on, c.alpha0.amb, c.alpha0.mat, c.alpha0.lights, c.alpha0.diff, c.alpha0.attn);
    GXSetChanCtrl(GX_COLOR1, c.colour1.on, c.colour1.amb, c.colour1.mat, c.colour1.lights, c.colour1.diff, c.colour1.attn);
    GXSetChanCtrl(GX_ALPHA1, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetChanAmbColor(GX_COLOR0A0, GXColor{30, 40, 50, 60});
    GXSetChanMatColor(GX_COLOR0A0, GXColor{220, 180, 250, 230});
    GXSetChanAmbColor(GX_COLOR1A1, GXColor{10, 0, 90, 20});
    GXSetChanMatColor(GX_COLOR1A1, GXColor{255, 128, 64, 255});
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, c.shown);
    if (c.coord >= 0) {
        // three coordinates: the vertex's through a texture matrix, the position through a
        // 3 x 4 matrix and a post matrix, the normal as it is; a texture of random texels
        // repeated thousands of times, where a coordinate's last bit moves many texel choices
        static u16 texels[64 * 64];
        for (u16& t : texels) t = u16(Rnd() * 65535);
        GXTexObj obj;
        GXInitTexObj(&obj, texels, 64, 64, GX_TF_RGB565, GX_REPEAT, GX_REPEAT, GX_FALSE);
        GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
        GXLoadTexObj(&obj, GX_TEXMAP0);
        Mtx tm;
        Dense(tm, 3000.0f);
        GXLoadTexMtxImm(tm, GX_TEXMTX1, GX_MTX2x4);
        Dense(tm, 1.0f);
        GXLoadTexMtxImm(tm, GX_TEXMTX2, GX_MTX3x4);
        Dense(tm, 1500.0f);
        GXLoadTexMtxImm(tm, GX_PTTEXMTX0, GX_MTX3x4);
        GXSetNumTexGens(3);
        GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX1, c.normalised, GX_PTIDENTITY);
        GXSetTexCoordGen2(GX_TEXCOORD1, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX2, GX_FALSE, GX_PTTEXMTX0);
        GXSetTexCoordGen2(GX_TEXCOORD2, GX_TG_MTX2x4, GX_TG_NRM, GX_TEXMTX1, GX_FALSE, GX_PTIDENTITY);
        GXSetTevOrder(GX_TEVSTAGE0, GXTexCoordID(c.coord), GX_TEXMAP0, c.shown);
        GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    }
    if (c.showAlpha) {
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASA);
        GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    }
    const u8 matrices[] = {0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 1, 30, 63};
    auto vertex = [&](bool onLight) {
        const u8 pm = onLight ? 63 : matrices[u32(Rnd() * 13) % 13];
        GXMatrixIndex1x8(pm);
        if (onLight) GXPosition3f32(0, 0, 0);
        else GXPosition3f32((Rnd() - 0.5f) * 5, (Rnd() - 0.5f) * 5, (Rnd() - 0.5f) * 5);
        const f32 nx = Rnd() - 0.5f, ny = Rnd() - 0.5f, nz = Rnd() - 0.5f;
        GXNormal3f32(nx, ny, nz);
        GXColor4u8(u8(Rnd() * 255), u8(Rnd() * 255), u8(Rnd() * 255), u8(Rnd() * 255));
        GXColor4u8(u8(Rnd() * 255), u8(Rnd() * 255), u8(Rnd() * 255), u8(Rnd() * 255));
        GXTexCoord2f32(Rnd() * 4 - 2, Rnd() * 4 - 2);
    };
    // strips of 3 to 21 vertices (eight at a time leaves 0 to 7 over), some with a vertex on
    // the light at the eye
    Mtx m0;
    PSMTXIdentity(m0);
    GXLoadPosMtxImm(m0, GX_PNMTX0);
    for (int s = 0; s < 120; ++s) {
        const u16 n = u16(3 + s % 19);
        GXBegin(s % 3 ? GX_TRIANGLESTRIP : GX_TRIANGLES, GX_VTXFMT1, n - (s % 3 ? 0 : n % 3));
        for (int i = 0; i < n - (s % 3 ? 0 : n % 3); ++i) vertex(s % 7 == 0 && i == 1);
        GXEnd();
    }
    // a vertex that is not a number among good ones
    GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT1, 10);
    for (int i = 0; i < 10; ++i) {
        GXMatrixIndex1x8(0);
        GXPosition3f32(i == 4 ? NAN : f32(i % 2) - 0.5f, f32(i) * 0.3f - 1.5f, -5);
        GXNormal3f32(0, 0, 1);
        GXColor4u8(200, 100, 50, 255);
        GXColor4u8(20, 100, 250, 255);
        GXTexCoord2f32(0.5f, f32(i));
    }
    GXEnd();
    GXDrawDone();
}

} // namespace VertexBatchCases

TEST(GxVertex, EightAtATimeMatchesOneAtATime)
{
    using namespace VertexBatchCases;
    const Chan off{GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE};
    const u32 all = GX_LIGHT0 | GX_LIGHT1 | GX_LIGHT2 | GX_LIGHT3;
    const Chan clampSpot{GX_TRUE, GX_SRC_REG, GX_SRC_VTX, all, GX_DF_CLAMP, GX_AF_SPOT};
    const Chan signSpec{GX_TRUE, GX_SRC_VTX, GX_SRC_REG, all, GX_DF_SIGN, GX_AF_SPEC};
    const Chan noneNone{GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT1 | GX_LIGHT3, GX_DF_NONE, GX_AF_NONE};
    const Chan clampSpec{GX_TRUE, GX_SRC_VTX, GX_SRC_VTX, GX_LIGHT0 | GX_LIGHT2, GX_DF_CLAMP, GX_AF_SPEC};
    const Chan signSpot{GX_TRUE, GX_SRC_VTX, GX_SRC_VTX, GX_LIGHT2 | GX_LIGHT1, GX_DF_SIGN, GX_AF_SPOT};
    const Case cases[] = {
        {"clamped spot, perspective", true, clampSpot, off, off, GX_COLOR0A0, false},
        {"clamped spot, orthographic", false, clampSpot, off, off, GX_COLOR0A0, false},
        {"signed specular", true, signSpec, off, off, GX_COLOR0A0, false},
        {"no diffuse or attenuation", true, noneNone, off, off, GX_COLOR0A0, false},
        {"clamped specular", true, clampSpec, off, off, GX_COLOR0A0, false},
        {"signed spot", false, signSpot, off, off, GX_COLOR0A0, false},
        {"alpha lit apart from colour", true, clampSpot, signSpec, off, GX_COLOR0A0, true},
        {"alpha lit like colour", true, clampSpot, clampSpot, off, GX_COLOR0A0, true},
        {"second channel", true, signSpec, noneNone, clampSpec, GX_COLOR1A1, false},
        {"unlit", true, off, off, off, GX_COLOR0A0, false},
        {"vertex coordinate through a texture matrix", true, clampSpot, off, off, GX_COLOR0A0, false, 0},
        {"position through a 3 x 4 and a post matrix", true, signSpec, off, off, GX_COLOR0A0, false, 1},
        {"position, orthographic", false, off, off, off, GX_COLOR0A0, false, 1},
        {"normal", true, noneNone, off, off, GX_COLOR0A0, false, 2},
        {"normalised coordinate beside the others", true, clampSpot, off, off, GX_COLOR0A0, false, 1, true},
    };
    for (const Case& c : cases) {
        std::vector<u32> frames[2];
        std::vector<u32> vertices[2];    // every transformed vertex's floats, bit for bit
        GXHostStats st[2];
        for (int k = 0; k < 2; ++k) {
            GXHostSetVertexBatches(k == 0);
            GXHostResetStats();
            GXHostTapVertices([](const float* v, u32 n, void* to) {
                for (u32 i = 0; i < n; ++i) static_cast<std::vector<u32>*>(to)->push_back(std::bit_cast<u32>(v[i]));
            }, &vertices[k]);
            DrawCase(c);
            GXHostTapVertices(nullptr, nullptr);
            GXHostGetStats(&st[k]);
            frames[k] = ReadFrame();
        }
        GXHostSetVertexBatches(true);
        size_t drawn = 0;
        for (u32 v : frames[0]) drawn += (v & 0xFFFFFFu) != 0;
        EXPECT_GT(drawn, frames[0].size() / 10) << c.name;
        EXPECT_EQ(FrameDifferences(frames[0], frames[1]), 0u) << c.name;
        ASSERT_EQ(vertices[0].size(), vertices[1].size()) << c.name;
        EXPECT_GT(vertices[0].size(), 10000u) << c.name;
        size_t differBits = 0;
        for (size_t i = 0; i < vertices[0].size(); ++i) differBits += vertices[0][i] != vertices[1][i];
        EXPECT_EQ(differBits, 0u) << c.name;
        EXPECT_EQ(st[0].triangles, st[1].triangles) << c.name;
        EXPECT_EQ(st[0].culled, st[1].culled) << c.name;
        EXPECT_EQ(st[0].clipped, st[1].clipped) << c.name;
        EXPECT_GT(st[0].clipped, 0u) << c.name;
    }
}

// The per-draw shortcuts (a draw command's format kept between commands, a vertex state's
// channel settings between primitives) give what working them out for every draw gives: arrays,
// descriptions and formats changed between lists and primitives, lights, channels and colours
// changed between lists, states renumbered by a flush, several raster threads.
namespace DrawShortcutCases {

constexpr int kGrid = 6;                   // vertices a side of an object's patch
constexpr int kLists = kGrid - 1;          // one strip per pair of rows

struct Object { std::vector<f32> pos, nrm, st; std::vector<u8> clr; };

Object MakeObject(u32 s)
{
    VertexBatchCases::seed = s;
    using VertexBatchCases::Rnd;
    Object o;
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x) {
            for (f32 v : {f32(x) - 2.5f + Rnd() * 0.4f, f32(y) - 2.5f + Rnd() * 0.4f, Rnd() - 0.5f}) o.pos.push_back(v);
            for (f32 v : {Rnd() - 0.5f, Rnd() - 0.5f, 1.0f}) o.nrm.push_back(v);
            for (int k = 0; k < 4; ++k) o.clr.push_back(u8(Rnd() * 255));
            o.st.push_back(Rnd());
            o.st.push_back(Rnd());
        }
    return o;
}

struct Scene {
    Object objects[4];
    std::vector<u8> lists[kLists];
    u32 sizes[kLists];
};

void Record(Scene& sc)
{
    IndexedSceneFormat();
    for (int l = 0; l < kLists; ++l) {
        sc.lists[l].assign(2 * kGrid * 8 + 64, 0);
        GXBeginDisplayList(sc.lists[l].data(), u32(sc.lists[l].size()));
        GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, 2 * kGrid);
        for (int x = 0; x < kGrid; ++x)
            for (int r : {l + 1, l}) {
                const u16 i = u16(r * kGrid + x);
                GXPosition1x16(i); GXNormal1x16(i); GXColor1x16(i); GXTexCoord1x16(i);
            }
        GXEnd();
        sc.sizes[l] = GXEndDisplayList();
    }
}

void Arrays(const Object& o)
{
    GXSetArray(GX_VA_POS, o.pos.data(), 12);
    GXSetArray(GX_VA_NRM, o.nrm.data(), 12);
    GXSetArray(GX_VA_CLR0, o.clr.data(), 4);
    GXSetArray(GX_VA_TEX0, o.st.data(), 8);
}

void Place(int k)
{
    Mtx m;
    VertexBatchCases::Turned(m, 0.4f * f32(k), 0.9f, -4.5f + 3.0f * f32(k), 1.5f - f32(k), -9.0f);
    GXLoadPosMtxImm(m, GX_PNMTX0);
    GXLoadNrmMtxImm(m, GX_PNMTX0);
}

void Light(u32 id, GXColor c, f32 x)
{
    GXLightObj lt;
    GXInitLightPos(&lt, x, 2.0f, -3.0f);
    GXInitLightDir(&lt, 0.0f, -0.6f, -0.8f);
    GXInitLightAttn(&lt, 0.3f, 0.8f, 0.2f, 0.6f, 0.05f, 0.01f);
    GXInitLightColor(&lt, c);
    GXLoadLightObjImm(&lt, GXLightID(id));
}

// Perspective, colour channel 0 lit by lights 0 and 1 over the vertex colour, passed on.
void LitState()
{
    Setup2D();
    PerspectiveProjection(100.0f);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetCullMode(GX_CULL_NONE);
    Light(GX_LIGHT0, GXColor{230, 200, 120, 255}, -2.0f);
    Light(GX_LIGHT1, GXColor{60, 90, 250, 255}, 3.0f);
    GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0 | GX_LIGHT1, GX_DF_CLAMP, GX_AF_SPOT);
    GXSetChanAmbColor(GX_COLOR0A0, GXColor{40, 30, 20, 255});
    IndexedSceneFormat();
}

void Call(const Scene& sc, int l) { GXCallDisplayList(sc.lists[l].data(), sc.sizes[l]); }

// each object's arrays, its matrix and all its lists; the arrays of the next object from the
// middle of its lists
void ArraysSwitched(const Scene& sc)
{
    for (int k = 0; k < 4; ++k) {
        Place(k);
        Arrays(sc.objects[k]);
        for (int l = 0; l < kLists; ++l) {
            if (l == 3) Arrays(sc.objects[(k + 1) % 4]);
            Call(sc, l);
        }
    }
}

// between the lists of one object: a light's colour, the channel's lights and functions, the
// material colour; optionally a flush, so a later state takes the number an earlier had
void ChannelsChanged(const Scene& sc, bool flushes)
{
    const GXColor colours[3] = {{255, 40, 40, 255}, {40, 255, 90, 255}, {250, 250, 250, 255}};
    for (int k = 0; k < 4; ++k) {
        Place(k);
        Arrays(sc.objects[k]);
        for (int l = 0; l < kLists; ++l) {
            switch ((k + l) % 4) {
            case 0: Light(GX_LIGHT0, colours[(k + l) % 3], -2.0f + f32(l)); break;
            case 1: GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_VTX, GX_SRC_REG, GX_LIGHT1, GX_DF_SIGN, GX_AF_SPEC); break;
            case 2: GXSetChanMatColor(GX_COLOR0A0, colours[l % 3]); break;
            default: GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0 | GX_LIGHT1, GX_DF_CLAMP, GX_AF_SPOT); break;
            }
            Call(sc, l);
            if (flushes && l % 2) GXDrawDone();
        }
    }
}

// immediate primitives of one format number whose description and component types change
// between them, and of two format numbers in turn
void FormatsChanged(const Scene&)
{
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_S16, 8);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_CLR0, GX_CLR_RGB, GX_RGB8, 0);
    for (int p = 0; p < 12; ++p) {
        const f32 x = -4.0f + 0.7f * f32(p), y = f32(p % 3) - 1.0f;
        const bool direct = p % 3 != 2;
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        if (direct) GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        if (p % 4 == 1) GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_S16, 6);
        if (p % 4 == 3) GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        const bool s16Pos = p % 4 == 1 || p % 4 == 2;
        const GXVtxFmt fmt = p % 5 == 4 ? GX_VTXFMT1 : GX_VTXFMT0;
        const f32 scale = fmt == GX_VTXFMT1 ? 256.0f : 64.0f;
        GXBegin(GX_TRIANGLESTRIP, fmt, 4);
        for (int v = 0; v < 4; ++v) {
            const f32 px = x + 0.6f * f32(v & 1), py = y + 0.8f * f32(v >> 1), pz = -8.0f;
            if (fmt == GX_VTXFMT1 || s16Pos) GXPosition3s16(s16(px * scale), s16(py * scale), s16(pz * scale));
            else GXPosition3f32(px, py, pz);
            if (direct && fmt == GX_VTXFMT1) GXColor3u8(u8(250 - 15 * p), u8(30 * v), 200);
            else if (direct) GXColor4u8(u8(40 * p), u8(255 - 20 * p), u8(60 * v), 255);
        }
        GXEnd();
    }
}

} // namespace DrawShortcutCases

TEST(GxVertex, DrawShortcutsMatchThePlainSteps)
{
    using namespace DrawShortcutCases;
    static Scene sc;
    for (u32 k = 0; k < 4; ++k) sc.objects[k] = MakeObject(101 + 7 * k);
    struct Case {
        const char* name;
        void (*draw)(const Scene&);
        u32 threads;
    };
    const Case cases[] = {
        {"arrays switched between lists", ArraysSwitched, 1},
        {"lights, channels and colours changed between lists", [](const Scene& s) { ChannelsChanged(s, false); }, 1},
        {"states renumbered by flushes", [](const Scene& s) { ChannelsChanged(s, true); }, 1},
        {"states renumbered by flushes, three threads", [](const Scene& s) { ChannelsChanged(s, true); }, 3},
        {"descriptions and formats changed between primitives", FormatsChanged, 1},
    };
    for (const Case& c : cases) {
        std::vector<u32> frames[2];
        GXHostStats st[2];
        for (int k = 0; k < 2; ++k) {
            GXHostSetDrawShortcuts(k == 0);
            LitState();
            Record(sc);
            GXHostSetThreads(c.threads);
            GXHostResetStats();
            c.draw(sc);
            GXDrawDone();
            GXHostGetStats(&st[k]);
            frames[k] = ReadFrame();
        }
        GXHostSetDrawShortcuts(true);
        GXHostSetThreads(1);
        size_t drawn = 0;
        for (u32 v : frames[0]) drawn += (v & 0xFFFFFFu) != 0;
        EXPECT_GT(drawn, 2000u) << c.name;
        EXPECT_EQ(FrameDifferences(frames[0], frames[1]), 0u) << c.name;
        EXPECT_EQ(st[0].vertices, st[1].vertices) << c.name;
        EXPECT_EQ(st[0].triangles, st[1].triangles) << c.name;
        EXPECT_EQ(st[0].culled, st[1].culled) << c.name;
    }
}

// Zeros between and after a list's commands (its padding) are skipped, however many: the
// list draws what it draws without them.
TEST(GxVertex, ListZerosAreSkipped)
{
    using namespace DrawShortcutCases;
    static Scene sc;
    sc.objects[0] = MakeObject(5);
    LitState();
    Record(sc);
    const u32 command = 3 + 2 * kGrid * 8;      // the strip's draw command, then its padding
    auto drawWith = [&](const std::vector<u32>& gaps) {
        LitState();
        Place(1);
        Arrays(sc.objects[0]);
        std::vector<u8> list;
        for (u32 gap : gaps) {
            list.insert(list.end(), sc.lists[2].begin(), sc.lists[2].begin() + command);
            list.insert(list.end(), gap, 0);
        }
        GXCallDisplayList(list.data(), u32(list.size()));
        GXDrawDone();
        return ReadFrame();
    };
    const std::vector<u32> plain = {0, 0, 0, 0, 0, 0};
    const std::vector<u32> base = drawWith(plain);
    size_t drawn = 0;
    for (u32 v : base) drawn += (v & 0xFFFFFFu) != 0;
    EXPECT_GT(drawn, 1000u);
    for (const std::vector<u32>& gaps : {std::vector<u32>{1, 7, 8, 9, 16, 31}, std::vector<u32>{64, 3, 0, 15, 17, 100}})
        EXPECT_EQ(FrameDifferences(base, drawWith(gaps)), 0u) << gaps[0];
}
