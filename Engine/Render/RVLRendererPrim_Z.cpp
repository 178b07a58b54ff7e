// RVLRenderer_Z: immediate drawing
// Immediate drawing of the console renderer: screen quads, lines and full-screen images. Each
// operation programs the processor for itself, draws and waits for it.
#include "Render/RVLRenderer_Z.h"
#include "Render/Bitmap_Z.h"
#include "Render/Material_Z.h"
#include "Render/Node_Z.h"
#include "HostGx.h"

namespace {

// Same clamped truncation as the other files: a component above 1 gives 255 rather than wrapping,
// and NaN gives 0.
u8 Byte(f32 c)
{
    const f32 v = 255.0f * c;
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return (u8)v;
}

// Converts all four components, alpha included, to GX bytes.
GXColor ToGX(const Color& c) { return GXColor{Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

void Vertex(f32 x, f32 y, f32 depth, const GXColor& c)
{
    // Depth is passed as a positive distance and sent as negative z, so a depth of 1 is emitted as
    // z = -1.
    GXPosition3f32(x, y, -depth);
    GXColor4u8(c.r, c.g, c.b, c.a);
}

void Vertex(f32 x, f32 y, f32 depth, const GXColor& c, f32 u, f32 v)
{
    // Position, then colour, then texture coordinate: the same order in which Begin2D declares the
    // vertex attributes.
    Vertex(x, y, depth, c);
    GXTexCoord2f32(u, v);
}

} // namespace

// ---------------------------------------------------------------- common set-up

void RVLRenderer_Z::Begin2D(bool textured)
{
    // Positions are screen pixels mapped by the ortho matrix from LoadProjection. The identity
    // position matrix leaves them untransformed.
    GXSetCurrentMtx(GX_IDENTITY);
    GXSetProjection(m_Ortho, GX_ORTHOGRAPHIC);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    if (textured) GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_VTX, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTevStages(1);
    if (textured) {
        GXSetNumTexGens(1);
        GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        // Textured: colour = texture x vertex colour, and alpha = texture alpha x vertex alpha.
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
    } else {
        GXSetNumTexGens(0);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        // Untextured: the vertex colour and alpha go through alone.
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
    }
    // Colour is doubled but alpha is not. A vertex colour of 0.5 (byte 127) therefore shows a
    // texture at about its own brightness (127/255 x 2 = 0.996), which is why
    // RestoreRenderToTargetRegion and ScreenCopy_Display pass 0.5.
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
}

void RVLRenderer_Z::End2D()
{
    // Waits until the processor has finished the 2D draw, then puts back the perspective
    // projection that the 3D pass uses.
    GXDrawDone();
    GXSetProjection(m_Perspective, GX_PERSPECTIVE);
}

f32 RVLRenderer_Z::Quad2DAlpha()
{
    // Alpha for textured 2D quads. It is 255 unless the active material is transparent by the same
    // test SetActiveMaterial applies; then it is its opacity as a byte, so opacity 0.5 gives 127.
    Material_Z* m = m_ActiveMaterial;
    if (!m) return 255.0f;
    const f32 opacity = m->GetOpacity();
    Bitmap_Z* b0 = m->GetBitmap(0);
    const bool transparent = !(opacity >= 1.0f) || (m->GetRenderFlags() & MAT_RFLAG_ADDITIVE) ||
                             (b0 && b0->GetAlphaMode() == BM_ALPHA_BLEND);
    return transparent ? f32(Byte(opacity)) : 255.0f;
}

// ---------------------------------------------------------------- quads

void RVLRenderer_Z::DrawQuad(Vec2f& p0, Vec2f& p1, Color& c, f32 depth)
{
    // Culling is off, so the corner order cannot hide the quad. m_nSavedCullMode puts the 3D
    // pass's mode back at the end.
    GXSetCullMode(GX_CULL_NONE);
    SetActiveMaterial(Material_ZHdl());
    const GXColor col = ToGX(c);
    // Blending is used only when the colour's alpha is below 255. The applied context is set to
    // all ones so that SetRenderContext reprograms every state, even when the value matches the
    // last one.
    m_nRenderContext = col.a < 255 ? u32(RC_BLEND) : 0u;
    m_nAppliedRenderContext = 0xFFFFFFFFu;
    SetRenderContext();
    Begin2D(false);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    // Strip order is top-left, top-right, bottom-left, bottom-right. That makes two triangles
    // covering the rectangle.
    GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT2, 4);
    Vertex(p0.x, p0.y, depth, col);
    Vertex(p1.x, p0.y, depth, col);
    Vertex(p0.x, p1.y, depth, col);
    Vertex(p1.x, p1.y, depth, col);
    GXEnd();
    End2D();
    GXSetCullMode(GXCullMode(m_nSavedCullMode));
}

void RVLRenderer_Z::DrawQuad(Vec2f& p0, Vec2f& p1, Color& top, Color& bottom, f32 depth)
{
    // NOTE: as the other screen quads, drawn whatever the culling and depth the 3D pass left.
    GXSetCullMode(GX_CULL_NONE);
    SetActiveMaterial(Material_ZHdl());
    const GXColor t = ToGX(top), b = ToGX(bottom);
    // Either colour being translucent is enough to blend the whole quad.
    m_nRenderContext = (t.a < 255 || b.a < 255) ? u32(RC_BLEND) : 0u;
    m_nAppliedRenderContext = 0xFFFFFFFFu;
    SetRenderContext();
    Begin2D(false);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    // Quads go round the rectangle. The top colour goes to the first two corners and the bottom
    // colour to the last two, which gives a vertical gradient.
    GXBegin(GX_QUADS, GX_VTXFMT2, 4);
    Vertex(p0.x, p0.y, depth, t);
    Vertex(p1.x, p0.y, depth, t);
    Vertex(p1.x, p1.y, depth, b);
    Vertex(p0.x, p1.y, depth, b);
    GXEnd();
    End2D();
    GXSetCullMode(GXCullMode(m_nSavedCullMode));
}

void RVLRenderer_Z::DrawQuad(Vec2f& p0, Vec2f& p1, Vec2f& uv0, Vec2f& uv1, Vec3f& rgb, f32 depth)
{
    GXSetCullMode(GX_CULL_NONE);
    // Context 0 is opaque with no texture bit. The texture sampled is whatever map 0 holds, bound
    // by the caller, for example through LoadForeignTexture or SetActiveMaterial.
    m_nRenderContext = 0;
    m_nAppliedRenderContext = 0xFFFFFFFFu;
    SetRenderContext();
    Begin2D(true);
    // Depth is compared after texturing, so texels that fail context 0's alpha compare (alpha 0)
    // write no depth. Compare-before-texturing is restored after the draw.
    GXSetZCompLoc(GX_FALSE);
    // This overload takes RGB only, so alpha is fixed at 255.
    const GXColor c{Byte(rgb.x), Byte(rgb.y), Byte(rgb.z), 255};
    GXBegin(GX_QUADS, GX_VTXFMT1, 4);
    Vertex(p0.x, p0.y, depth, c, uv0.x, uv0.y);
    Vertex(p1.x, p0.y, depth, c, uv1.x, uv0.y);
    Vertex(p1.x, p1.y, depth, c, uv1.x, uv1.y);
    Vertex(p0.x, p1.y, depth, c, uv0.x, uv1.y);
    GXEnd();
    End2D();
    GXSetZCompLoc(GX_TRUE);
    GXSetCullMode(GXCullMode(m_nSavedCullMode));
}

void RVLRenderer_Z::Draw2DQuad(const Vec2f& p0, const Vec2f& p1, const Vec2f& uv0, const Vec2f& uv1, const Vec3f& top,
                               const Vec3f& bottom, f32 depth)
{
    GXSetCullMode(GX_CULL_NONE);
    m_nRenderContext = 0;
    m_nAppliedRenderContext = 0xFFFFFFFFu;
    SetRenderContext();
    Begin2D(true);
    GXSetZCompLoc(GX_FALSE);
    // Alpha follows the active material through Quad2DAlpha. Both gradient colours share it.
    const u8 alpha = u8(Quad2DAlpha());
    const GXColor t{Byte(top.x), Byte(top.y), Byte(top.z), alpha}, b{Byte(bottom.x), Byte(bottom.y), Byte(bottom.z), alpha};
    long vx = 0, vy = 0, vw = 0, vh = 0;
    // Positions are offset by the active viewport's corner. With no valid active viewport the
    // offset stays (0, 0).
    if (m_nActiveViewport >= 0 && m_nActiveViewport < NB_VIEWPORTS) m_Viewports[m_nActiveViewport].GetPosAndSize(vx, vy, vw, vh);
    const f32 ox = f32(vx), oy = f32(vy);
    GXBegin(GX_QUADS, GX_VTXFMT1, 4);
    Vertex(ox + p0.x, oy + p0.y, depth, t, uv0.x, uv0.y);
    Vertex(ox + p1.x, oy + p0.y, depth, t, uv1.x, uv0.y);
    Vertex(ox + p1.x, oy + p1.y, depth, b, uv1.x, uv1.y);
    Vertex(ox + p0.x, oy + p1.y, depth, b, uv0.x, uv1.y);
    GXEnd();
    End2D();
    GXSetZCompLoc(GX_TRUE);
    GXSetCullMode(GXCullMode(m_nSavedCullMode));
    // Both values are left at all ones. The next caller must set m_nRenderContext before
    // SetRenderContext, which otherwise returns at once because the two are equal.
    m_nRenderContext = 0xFFFFFFFFu;
    m_nAppliedRenderContext = 0xFFFFFFFFu;
}

void RVLRenderer_Z::Draw2DQuad(Vec2f* pos, Vec3f* rgb, Vec2f* uv, f32 depth)
{
    // Any null array means nothing is drawn. Each array holds four entries in triangle-strip
    // order.
    if (!pos || !rgb || !uv) return;
    m_nRenderContext = 0;
    m_nAppliedRenderContext = 0xFFFFFFFFu;
    SetRenderContext();
    Begin2D(true);
    GXSetZCompLoc(GX_FALSE);
    const u8 alpha = u8(Quad2DAlpha());
    GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT1, 4);
    for (int i = 0; i < 4; ++i)
        Vertex(pos[i].x, pos[i].y, depth, GXColor{Byte(rgb[i].x), Byte(rgb[i].y), Byte(rgb[i].z), alpha}, uv[i].x, uv[i].y);
    GXEnd();
    End2D();
    GXSetZCompLoc(GX_TRUE);
}

// ---------------------------------------------------------------- lines

void RVLRenderer_Z::DrawLine(const Vec2f& a, const Vec2f& b, const Color& c)
{
    SetActiveMaterial(Material_ZHdl());
    const GXColor col = ToGX(c);
    m_nRenderContext = col.a < 255 ? u32(RC_BLEND) : 0u;
    m_nAppliedRenderContext = 0xFFFFFFFFu;
    SetRenderContext();
    // NOTE: the line sets its own layout and stage (position and colour, the colour passed
    // as it is) instead of relying on what the drawing before it left.
    GXSetCurrentMtx(GX_IDENTITY);
    GXSetProjection(m_Ortho, GX_ORTHOGRAPHIC);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetNumTexGens(0);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_VTX, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    // PASSCLR outputs the rasterized colour unchanged, so the line is not doubled the way
    // Begin2D's quads are.
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    // Line ends are relative to the screen centre: (0, 0) lands on (m_nCenterX, m_nCenterY).
    const f32 cx = f32(m_nCenterX), cy = f32(m_nCenterY);
    GXBegin(GX_LINES, GX_VTXFMT2, 2);
    Vertex(cx + a.x, cy + a.y, 1.0f, col);
    Vertex(cx + b.x, cy + b.y, 1.0f, col);
    GXEnd();
    // End2D waits and restores the perspective projection. The applied context is invalidated
    // because the states set here bypassed SetRenderContext.
    End2D();
    m_nAppliedRenderContext = 0xFFFFFFFFu;
}

void RVLRenderer_Z::DrawLine(const Vec3f& a, const Vec3f& b, const Color& c, char, char)
{
    // Needs a valid active viewport whose camera has an inverse world matrix; otherwise nothing is
    // drawn.
    if (m_nActiveViewport < 0 || m_nActiveViewport >= NB_VIEWPORTS) return;
    Node_Z* camera = m_Viewports[m_nActiveViewport].GetCamera();
    Mat4x4* inverse = camera ? camera->GetInverseWorldMatrix() : nullptr;
    if (!inverse) return;
    GXSetCurrentMtx(GX_PNMTX1);
    GXSetNumChans(1);
    // Channel colour and alpha come from the material register, set from c, so the line sends
    // positions only.
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetChanMatColor(GX_COLOR0A0, ToGX(c));
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    // Blend factors one and zero: the line replaces what lies under it, whatever its alpha.
    GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    f32 mtx[3][4];
    ConvertMtx(inverse, mtx);
    // The third row of the converted matrix is negated, as SetLocal2Cam does, so camera-space z
    // comes out as the negative z the projection expects.
    for (int j = 0; j < 4; ++j) mtx[2][j] = -mtx[2][j];
    // Loaded into position matrix 1, so matrix 0 (the object matrix from SetLocal2Cam) keeps its
    // value.
    GXLoadPosMtxImm(mtx, GX_PNMTX1);
    GXBegin(GX_LINES, GX_VTXFMT1, 2);
    GXPosition3f32(a.x, a.y, a.z);
    GXPosition3f32(b.x, b.y, b.z);
    GXEnd();
    GXDrawDone();
    m_nAppliedRenderContext = 0xFFFFFFFFu;
}

// ---------------------------------------------------------------- full-screen image

void RVLRenderer_Z::DrawImage(Bitmap_ZHdl& image, f32 fade)
{
    // k is the share of brightness kept, with fade clamped to [0, 1]. Fade 0 shows the image as it
    // is, 0.25 keeps 75 %, and 1 gives black.
    const f32 k = 1.0f - (fade < 0.0f ? 0.0f : fade > 1.0f ? 1.0f : fade);
    const bool began = m_bInFrame != 0;
    // Works inside or outside a frame. When none is open, one is begun here and ended before
    // returning.
    if (!began) BeginRender();
    // The processor is drained before the CPU writes frame-buffer pixels directly.
    GXDrawDone();
    // NOTE: the writes stay inside the frame buffer's window (640 x 528 of 1,024 x 528).
    const long sw = m_nScreenWidth < 640 ? m_nScreenWidth : 640, sh = m_nScreenHeight < 528 ? m_nScreenHeight : 528;
    // Rows of the window are 1,024 pixels apart, hence y * 1024. Each pixel is packed as alpha,
    // red, green, blue from the high byte down.
    u32* efb = GXHostEfbWindow();
    Bitmap_Z* b = image;
    if (!b) {
        // With no bitmap, the window is filled with opaque black.
        for (long y = 0; y < sh; ++y)
            for (long x = 0; x < sw; ++x) efb[y * 1024 + x] = 0xFF000000u;
    } else if (b->GetPixels() && (b->GetFormat() == BM_FORMAT_BGR8 || b->GetFormat() == BM_FORMAT_RGB565)) {
        // Copies the overlap of the bitmap and the window. Source rows keep the bitmap's own
        // stride bw.
        const long bw = b->GetWidth(), w = bw < sw ? bw : sw, h = b->GetHeight() < sh ? b->GetHeight() : sh;
        const u8* pixels = b->GetPixels();
        auto scale = [k](u32 v) { return u32(f32(v) * k); };
        for (long y = 0; y < h; ++y) {
            for (long x = 0; x < w; ++x) {
                u32 r, g, bl;
                if (b->GetFormat() == BM_FORMAT_BGR8) {
                    const u8* p = pixels + (y * bw + x) * 3;
                    bl = p[0];
                    g = p[1];
                    r = p[2];
                } else {
                    const u8* p = pixels + (y * bw + x) * 2;
                    // RGB565 pixels are read high byte first. 0xF800 gives r = 31 << 3 = 248 and g
                    // = b = 0.
                    const u32 v = (u32(p[0]) << 8) | p[1];
                    r = (v >> 11) << 3;
                    g = ((v >> 5) & 63) << 2;
                    bl = (v & 31) << 3;
                }
                // Each channel is scaled by k and truncated: with k = 0.5, 248 becomes 124.
                efb[y * 1024 + x] = 0xFF000000u | (scale(r) << 16) | (scale(g) << 8) | scale(bl);
            }
        }
    }
    GXDrawDone();
    if (!began) EndRender();
}
