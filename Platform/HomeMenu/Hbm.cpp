// The host's HOME-button menu: a dimmed screen with three choices, each a coloured box with
// its label in the host's 8 x 8 glyphs, the one under the pointer lit; A on a box picks it.
#include "Hbm.h"
#include "Gx.h"
#include "Host.h"
#include "OsFont.h"
#include <atomic>
#include <cstring>

namespace {

// Counts each HBMStartBlackOut call, whether or not the menu is open; only HostHBMResetForTests
// sets it back to zero, and neither HBMInit nor HBMDelete touches it.
std::atomic<u32> sBlackOuts{0};

// Layout, in the menu's units (x right, y up; 304 x 228 each way from the centre).
constexpr f32 BOX_HALF_W = 90.0f;
constexpr f32 BOX_HALF_H = 50.0f;
// Box centres on x. With a half-width of 90 the boxes span -290..-110, -90..90 and 110..290, so
// ChoiceAt finds nothing in the 20-unit gaps, and all three fit inside HALF_W.
constexpr f32 BOX_X[3] = {-200.0f, 0.0f, 200.0f};
constexpr f32 HALF_W = 304.0f;
constexpr f32 HALF_H = 228.0f;
// A glyph is 8 texels, so 24 units wide: "RESET" is 5 * 24 = 120 units, inside a box 180 wide.
constexpr f32 GLYPH_PIXEL = 3.0f;   // one glyph texel, in units

// Choice i is drawn at BOX_X[i], and picking it makes HBMCalc report HBM_SELECT_BTN1 + i, so the
// order of kChoices fixes the results.
struct Choice {
    const char* label;
    u8 r, g, b;
};
constexpr Choice kChoices[3] = {
    {"MENU", 40, 80, 200},      // back to the system menu
    {"RESET", 200, 110, 30},
    {"CLOSE", 40, 160, 70},     // back to the game
};

// All of the menu's state sits in one global. Each reset assigns a fresh Menu{}, so a new field
// needs its default here.
struct Menu {
    bool created = false;
    bool open = false;
    bool adjust = false;
    f32 adjustX = 1.0f;
    // Stays at HBM_SELECT_NULL until Close runs; HBMGetSelectBtnNum and a closed HBMCalc both
    // return it.
    s32 selected = HBM_SELECT_NULL;
    s32 hover = -1;
    bool pointerShown = false;
    f32 pointerX = 0.0f, pointerY = 0.0f;   // menu units
    // The buttons each controller held on the previous frame, so HBMCalc counts only newly pressed
    // ones.
    u32 lastHold[4] = {};
    bool blackOut = false;
};
Menu sMenu;

// The x factor applied to pointer positions in HBMCalc and to the width of the backdrop quads in
// HBMDraw; it is 1 unless HBMSetAdjustFlag turned adjust on.
f32 Squeeze() { return sMenu.adjust ? sMenu.adjustX : 1.0f; }

// Returns the first box whose rectangle holds the point, edges included, or -1. For example, (100,
// 0) lies past box 1's right edge at 90 and before box 2's left edge at 110, so it gives -1.
s32 ChoiceAt(f32 x, f32 y)
{
    for (s32 i = 0; i < 3; ++i)
        if (x >= BOX_X[i] - BOX_HALF_W && x <= BOX_X[i] + BOX_HALF_W && y >= -BOX_HALF_H && y <= BOX_HALF_H) return i;
    return -1;
}

// Relies on HBMDraw having set vertex format 7 to direct XYZ position and RGBA8 colour. Corners go
// top-left, top-right, bottom-right, bottom-left, with y up.
void Quad(f32 x0, f32 y0, f32 x1, f32 y1, u8 r, u8 g, u8 b, u8 a)
{
    GXBegin(GX_QUADS, GX_VTXFMT7, 4);
    GXPosition3f32(x0, y1, -1.0f);
    GXColor4u8(r, g, b, a);
    GXPosition3f32(x1, y1, -1.0f);
    GXColor4u8(r, g, b, a);
    GXPosition3f32(x1, y0, -1.0f);
    GXColor4u8(r, g, b, a);
    GXPosition3f32(x0, y0, -1.0f);
    GXColor4u8(r, g, b, a);
    GXEnd();
}

// A label centred at (cx, cy), one quad per lit glyph texel.
void Label(const char* text, f32 cx, f32 cy)
{
    // "MENU" is 4 * 8 * 3 = 96 units wide, so it starts 48 left of cx; top puts the 8 rows between
    // cy + 12 and cy - 12.
    const f32 w = (f32)strlen(text) * 8.0f * GLYPH_PIXEL;
    f32 x = cx - w * 0.5f;
    const f32 top = cy + 4.0f * GLYPH_PIXEL;
    for (const char* c = text; *c; ++c, x += 8.0f * GLYPH_PIXEL) {
        const u8* rows = OSHostGlyph8x8((u8)*c);
        // A character with no glyph leaves an empty cell, because x still advances.
        if (!rows) continue;
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                if (rows[row] & (0x80 >> col)) {
                    const f32 px = x + (f32)col * GLYPH_PIXEL, py = top - (f32)row * GLYPH_PIXEL;
                    Quad(px, py - GLYPH_PIXEL, px + GLYPH_PIXEL, py, 255, 255, 255, 255);
                }
    }
}

// Leaves selected set, so later HBMCalc calls keep returning this choice until HBMInit clears it.
void Close(s32 choice)
{
    sMenu.open = false;
    sMenu.selected = choice;
}

} // namespace

extern "C" {

void HBMCreate(const HBMDataInfo* info)
{
    sMenu = Menu{};
    sMenu.created = true;
    // A null info or an adjustX that isn't positive falls back to 1. The menu stays closed until
    // HBMInit.
    sMenu.adjustX = info && info->adjustX > 0.0f ? info->adjustX : 1.0f;
}

// Clears created too, so HBMDraw draws nothing until the next HBMCreate.
void HBMDelete(void) { sMenu = Menu{}; }

// Opens the menu and keeps only the settings from HBMCreate and HBMSetAdjustFlag; the selection,
// pointer and a pending black-out are all cleared.
void HBMInit(void)
{
    const bool created = sMenu.created;
    const f32 adjustX = sMenu.adjustX;
    const bool adjust = sMenu.adjust;
    sMenu = Menu{};
    sMenu.created = created;
    sMenu.adjustX = adjustX;
    sMenu.adjust = adjust;
    sMenu.open = true;
    // Buttons held while the menu opens (HOME itself) do not count as presses.
    sMenu.lastHold[0] = sMenu.lastHold[1] = sMenu.lastHold[2] = sMenu.lastHold[3] = 0xFFFFFFFFu;
}

void HBMSetAdjustFlag(BOOL on) { sMenu.adjust = on != 0; }

s32 HBMCalc(const HBMControllerData* controllers)
{
    // A closed menu repeats its last result; a selection below zero reads as the HOME button.
    if (!sMenu.open) return sMenu.selected < 0 ? HBM_SELECT_HOMEBTN : sMenu.selected;
    if (sMenu.blackOut) {
        // A reset during the menu: it closes as if reset had been chosen.
        Close(HBM_SELECT_BTN2);
        return sMenu.selected;
    }
    // The pointer and the lit box are worked out again each frame; the first controller whose
    // pointer is valid supplies them.
    sMenu.pointerShown = false;
    sMenu.hover = -1;
    for (int ch = 0; ch < 4 && controllers; ++ch) {
        const HBMKPadData& pad = controllers->wiiCon[ch];
        if (!pad.kpad) {
            // A missing controller forgets its buttons, so a button already held when it comes
            // back counts as a press.
            sMenu.lastHold[ch] = 0;
            continue;
        }
        const u32 hold = pad.kpad[0].hold;
        // After HBMInit, lastHold is all ones, so pressed is 0 on the first frame: a button held
        // as the menu opens must be released and pressed again.
        const u32 pressed = hold & ~sMenu.lastHold[ch];
        sMenu.lastHold[ch] = hold;
        // Flips y because menu y points up. For example, pos (0.5, -0.25) at squeeze 1 gives (152,
        // 57).
        const f32 x = pad.pos_x * HALF_W * Squeeze(), y = -pad.pos_y * HALF_H;
        if (!sMenu.pointerShown && pad.kpad[0].dpd_valid_fg > 0) {
            sMenu.pointerShown = true;
            sMenu.pointerX = x;
            sMenu.pointerY = y;
            sMenu.hover = ChoiceAt(x, y);
        }
        // HOME is checked before A and ends the scan, so later controllers are not read that
        // frame.
        if (pressed & WPAD_BUTTON_HOME) {
            Close(HBM_SELECT_HOMEBTN);
            return sMenu.selected;
        }
        // A uses this controller's own pointer, not the one shown, which may belong to an earlier
        // controller.
        if ((pressed & WPAD_BUTTON_A) && pad.kpad[0].dpd_valid_fg > 0) {
            const s32 choice = ChoiceAt(x, y);
            if (choice >= 0) {
                Close(HBM_SELECT_BTN1 + choice);
                return sMenu.selected;
            }
        }
    }
    return HBM_SELECT_NULL;
}

void HBMDraw(void)
{
    // Draws whenever the menu has been created, even when it is closed.
    if (!sMenu.created) return;
    // Sets all of its GX state itself: identity matrix, untextured vertex colour, no culling or
    // depth, alpha blending. None of it is restored afterwards.
    f32 identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(identity, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetNumTexGens(0);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_VTX, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    GXSetCullMode(GX_CULL_NONE);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    const f32 s = Squeeze();
    // The dimmed screen, then a band behind the choices.
    Quad(-HALF_W * s * 2.0f, -HALF_H * 2.0f, HALF_W * s * 2.0f, HALF_H * 2.0f, 0, 0, 0, 160);
    Quad(-HALF_W * s * 2.0f, -BOX_HALF_H - 20.0f, HALF_W * s * 2.0f, BOX_HALF_H + 20.0f, 20, 20, 30, 230);
    for (s32 i = 0; i < 3; ++i) {
        const Choice& c = kChoices[i];
        const bool lit = i == sMenu.hover;
        // Lit channels move halfway to 255: 40 becomes 147, and 200 becomes 227.
        const auto up = [lit](u8 v) { return (u8)(lit ? (v + 255) / 2 : v); };
        Quad(BOX_X[i] - BOX_HALF_W, -BOX_HALF_H, BOX_X[i] + BOX_HALF_W, BOX_HALF_H, up(c.r), up(c.g), up(c.b), 255);
        Label(c.label, BOX_X[i], 0.0f);
    }
    if (sMenu.pointerShown) {
        const f32 x = sMenu.pointerX, y = sMenu.pointerY;
        // A black 12-unit square with a white 8-unit square inside it, at the point from the last
        // HBMCalc.
        Quad(x - 6.0f, y - 6.0f, x + 6.0f, y + 6.0f, 0, 0, 0, 255);
        Quad(x - 4.0f, y - 4.0f, x + 4.0f, y + 4.0f, 255, 255, 255, 255);
    }
}

s32 HBMGetSelectBtnNum(void) { return sMenu.selected; }

void HBMStartBlackOut(void)
{
    ++sBlackOuts;
    // Only an open menu is flagged; HBMInit clears the flag again, so an earlier black-out doesn't
    // close the next menu.
    if (sMenu.open) sMenu.blackOut = true;
}

// Sound hooks that do nothing.
void HBMCreateSound(void*, void*, u32) {}
void HBMDeleteSound(void) {}
void HBMUpdateSound(void) {}

} // extern "C"

u32 HostHBMGetBlackOutCount() { return sBlackOuts; }
void HostHBMResetForTests()
{
    sBlackOuts = 0;
    // Also clears created, unlike HBMInit.
    sMenu = Menu{};
}
