// RVLRenderer_Z: the console renderer (gData.m_pRenderer). Chooses the video mode, owns the
// graphics FIFO and the two video buffers, sets the fixed render states and vertex formats,
// builds the grid display lists of the patch surfaces, runs every frame's start and end (text
// pass, frozen picture, copy to a video buffer, pacing on the retrace), the projection of the
// active viewport, the render contexts and the hardware lights.
// Owner: LowLevelInitProgram creates it and calls Init(640, 480) once; CloseProgram shuts and
// deletes it. The FIFO and the video buffers come from the MEM1 heap, the display lists, the
// pools and the frozen copy from the main heap. Main thread only.
#pragma once
#include "Types.h"
#include "Gx.h"
#include "Render/Renderer_Z.h"
#include "Render/DisplayList_Z.h"
#include "Render/DrawInfo_Z.h"
#include "Render/Primitive_Z.h"

class Light_Z;
class Node_Z;
class DrawString_Z;
class RVLDrawStringROMFont_Z;

// Render-context bits (SetRenderContext).
enum : u32 {
    RC_BLEND        = 0x1,          // source-alpha blend, no depth write; constant alpha = opacity
    RC_ALPHA_TEST   = 0x2,          // pass when alpha > 220
    RC_ADDITIVE     = 0x4,          // one + one, no depth write
    RC_TEXTURE      = 0x8,          // texture map 0 with coordinate 0
    RC_LAYOUT_IDX8  = 0x10,         // position, normal, colour, texture 0 and 1 as 8-bit indices; lit
    RC_LAYOUT_IDX16 = 0x20,         // position, normal, colour, texture 0 as 16-bit indices; lit
    RC_LAYOUT_AMB   = 0x40,         // direct position, colour, texture 0; ambient only
    RC_LAYOUT_UNLIT = 0x80,         // direct position, colour, texture 0; unlit
    RC_LAYOUT_POSTEX = 0x100,       // position and texture 0 as 8-bit indices; no depth
    RC_OMNI1        = 0x400,        // one point light
    RC_OMNI2        = 0x800,        // two point lights
    RC_OMNI3        = 0x1000,       // three point lights
    RC_LAYOUT_SPRITE = 0x2000,      // direct position, colour, texture 0; texture x vertex colour
    RC_ENVMAP       = 0x4000,       // environment map on texture map 2
    RC_VERTEX_FOG   = 0x8000,       // blend towards the fog colour by the vertex alpha
    RC_LIGHTMAP     = 0x10000,      // second texture on texture map 2
};

// One shadow request: five words of the caster's drawing context.
struct ShadowRequest_Z {
    Viewport_Z*     m_pViewport;
    Camera_Z*       m_pCamera;
    Node_Z*         m_pCameraNode;
    Node_Z*         m_pNode;
    Light_Z*        m_pLight;
};

// The renderer's own render-mode records.
extern GXRenderModeObj PalIntDfScale4x3;
extern GXRenderModeObj PalIntDfScale16x9;
extern GXRenderModeObj NTSCIntDf4x3;
extern GXRenderModeObj EuRGB60IntDf4x3;
extern GXRenderModeObj EuRGB60IntDf16x9;
extern GXRenderModeObj EuRGB60Prog4x3;
extern GXRenderModeObj EuRGB60Prog16x9;

class RVLRenderer_Z : public Renderer_Z {
public:
    static constexpr u32 FIFO_SIZE = 0x100000;
    static constexpr int NB_GRID_LISTS = 10;
    static constexpr int NB_TEXT_LISTS = 128;
    static constexpr int NB_TRANS_LISTS = 256;
    static constexpr int NB_TRANS_PRIMS = 2048;
    static constexpr int NB_SHADOW_REQUESTS = 8;
    static constexpr f32 NEAR_PLANE = 1.0f;
    static constexpr f32 FAR_PLANE = 600.0f;

                    RVLRenderer_Z();
                    ~RVLRenderer_Z() override;     // Shut
    using Renderer_Z::Draw;

    // ---- Frame (Renderer_Z's slots) -------------------------------------------------------
    // Video mode, FIFO, video buffers, render states, fonts, display lists and pools. 0 only
    // when the base fails. NOTE: 0 also, with a message, when a buffer cannot be allocated.
    long            Init(long width, long height) override;
    void            Shut() override;                // everything Init made; safe to repeat
    void            Reset() override;               // the grid display lists rebuilt
    void            BeginRender() override;
    void            EndRender() override;
    f32             GetAspectRatio() override;      // the console's setting
    void            SetBrightness(f32 f) override;  // kept as 2 x clamp(f, 0, 1)
    void            MarkHandles() override;
    void            Draw() override;                // nothing while the HOME menu is open
    void            WaitEndFrame() override;
    void            ScreenCopy_DoCopy() override;   // the frozen picture taken from the frame buffer
    void            ScreenCopy_Display() override;  // the frozen picture over the active viewport
    long            GetViewportIndex(long x, long y) override;
    void            VpToWorldCoord(long vp, long x, long y, Vec3f& out) override;
    void            SetActiveViewport(long index) override;
    void            ClearZBuffer(long, long, long, long) override {}
    void            ClearFrameBuffer(long, long, long, long) override;   // the next copy clears colour
    void            SetProfiler(char on) override;  // the debug text's backdrop

    // ---- Text (the debug font and the system font) ----------------------------------------
    // Screen text: its glyphs' lower-left corner at position (truncated), in colour.
    void            DrawString(const Vec2f& position, const char* text, const Color& colour) override;
    // Text at a camera-space point of the active viewport, centred on it when asked; nothing
    // behind the camera or beyond its far distance. NOTE: nothing at z = 0 either.
    void            DrawString(const Vec3f& point, const char* text, char centred) override;
    void            DrawString(const Vec3f& point, const char* text, const Color& colour, char centred) override;
    void            DrawStringROMFont(const Vec2f& position, const char* text, const Color& colour, f32 scale);
    Vec2f           GetStringSizeROMFont(const char* text);   // (0, 0) without the system font
    // The next text display list of this frame. NOTE: null once the 128 lists are used: the
    // text is dropped and the console told once (again only after a frame without overflow).
    DisplayList_Z*  GetTextDisplayList();
    DrawString_Z*   GetDrawString() const           { return m_pDrawString; }
    RVLDrawStringROMFont_Z* GetDrawStringROMFont() const { return m_pDrawStringROMFont; }
    virtual void    InitRenderStates();

    // ---- Materials and textures (RVLRendererMaterial_Z.cpp) -------------------------------
    // Keeps the handle and binds its material on channel 0.
    void            SetActiveMaterial(Material_ZHdl h) override;
    // Keeps the handle; a bitmap that resolves adds the texture bits and goes to map 0, repeated.
    void            SetActiveTexture(Bitmap_ZHdl h) override;
    void            FreeTexture(long slot) override;   // -1 nothing, else the cache's slot
    long            GetTextureSize() override       { return 0; }
    // Binds m (null: opaque black, identity texture matrix) and adds its render bits to the
    // requested context. NOTE: the same material as the last one reloads its texture when map
    // 0 no longer holds it (the original kept whatever SetActiveTexture had put there).
    void            SetActiveMaterial(Material_Z* m, GXChannelID channel);
    void            SetActiveTexture(Bitmap_Z* b, unsigned long wrapS, unsigned long wrapT);   // null ignored
    void            SetLightMap(Bitmap_Z* b);      // map 2, clamped, identity texture matrix 2
    void            SetFogColor(const Vec3f& c);   // register 1; nothing within 1e-6 of the last one

    // ---- Transparent primitives (RVLRendererTrans_Z.cpp) ----------------------------------
    // The next primitive, filled from the renderer and the context; null when 2,048 are queued.
    Primitive_Z*    AddTransPrim(DrawInfo_Z& di, DisplayList_Z* list, float key);
    u16             SortTransPrimList();           // the head of the chain, largest key first
    void            QuickSortTransPrim(unsigned short* idx, long lo, long hi);   // ascending keys
    // Patch and indexed primitives, then the others, each pass by descending key; then empty.
    void            DrawTransparent() override;
    Primitive_Z&    GetTransPrimAt(s32 i)           { return m_pTransPrims[i]; }

    // ---- Post-render effects (RVLRendererShadow_Z.cpp) --------------------------------------
    // With requests: the corner saved, each caster's shadow drawn, the corner put back.
    void            DrawPostRenderEffects(DrawInfo_Z& di) override;
    void            BackupRenderToTargetRegion();
    void            DrawPostRenderShadows();
    void            RestoreRenderToTargetRegion();
    Material_ZHdl&  GetBackupMaterial()             { return m_BackupMaterial; }
    Bitmap_ZHdl&    GetBackupBitmap()               { return m_BackupBitmap; }

    // ---- 2D and 3D primitives (RVLRendererPrim_Z.cpp) ---------------------------------------
    void            DrawQuad(Vec2f& p0, Vec2f& p1, Color& c, f32 depth) override;
    void            DrawQuad(Vec2f& p0, Vec2f& p1, Color& top, Color& bottom, f32 depth) override;
    void            DrawQuad(Vec2f& p0, Vec2f& p1, Vec2f& uv0, Vec2f& uv1, Vec3f& rgb, f32 depth) override;
    void            Draw2DQuad(const Vec2f& p0, const Vec2f& p1, const Vec2f& uv0, const Vec2f& uv1,
                               const Vec3f& top, const Vec3f& bottom, f32 depth) override;
    void            Draw2DQuad(Vec2f* pos, Vec3f* rgb, Vec2f* uv, f32 depth) override;
    void            DrawLine(const Vec2f& a, const Vec2f& b, const Color& c) override;
    // NOTE: the applied context is marked unknown afterwards: the line changes the vertex
    // description, channels and stages behind it.
    void            DrawLine(const Vec3f& a, const Vec3f& b, const Color& c, char, char) override;
    // The bitmap (formats 13 and 8) written into the frame buffer, darkened by fade; null: black.
    void            DrawImage(Bitmap_ZHdl& image, f32 fade) override;

    // ---- Non-virtual ------------------------------------------------------------------------
    void            InitDisplayLists();
    void            RestoreViewport();              // the active viewport's projection, viewport, scissor
    void            ClearZBufferArea(long x, long y, long w, long h);   // depth only
    void            SetLocal2Cam(Mat4x4& m);        // engine matrix: converted, third row negated
    void            SetLocal2Cam(f32 (*m)[4]);      // already in the processor's layout
    static GXTexCoordID GetNextTexCoorID(GXTexCoordID id);

    // ---- Render contexts and hardware lights -------------------------------------------------
    // Applies the requested context when it differs from the applied one; the number of
    // texture coordinates generated.
    u8              SetRenderContext();
    u32             GetRenderContext() const        { return m_nRenderContext; }
    void            SetRenderContext(u32 bits)      { m_nRenderContext = bits; }   // request only
    void            AddRenderContext(u32 bits)      { m_nRenderContext |= bits; }
    u32             GetAppliedRenderContext() const { return m_nAppliedRenderContext; }
    void            ResetAppliedRenderContext()     { m_nAppliedRenderContext = 0xFFFFFFFFu; }
    // Light 0 and the ambient colour from the node's directional light; nothing when null.
    void            SetLight(Light_Z* light, Mat4x4& worldToCamera, Node_Z* node);
    // Point light index 0..2 (hardware lights 1..3); any other index loads nothing.
    void            SetOmni(unsigned long index, OmniStruct* omni, Mat4x4& localToCamera, Node_Z* node);
    const GXLightObj& GetHardwareLight(int i) const { return m_HardwareLights[i]; }   // as last loaded

    // ---- Queues ------------------------------------------------------------------------------
    // The next free primitive (its next index set), null when 2,048 are queued.
    void            GetTransPrim(Primitive_Z** out);
    // The next transparent display list of this frame, null when 256 are used.
    void            GetTransDisplayList(DisplayList_Z** out);
    // Appends the caster's request; nothing when 8 are queued.
    void            AddShadowRequest(DrawInfo_Z& info);
    s32             GetNbTransPrim() const          { return m_nNbTransPrim; }
    s32             GetNbTransLists() const         { return m_nNbTransLists; }
    s32             GetNbShadowRequests() const     { return m_nNbShadowRequests; }
    DisplayList_Z&  GetTextList(int i)              { return m_TextLists[i]; }
    s32             GetNbTextLists() const          { return m_nNbTextLists; }
    void            SetNbTextLists(s32 n)           { m_nNbTextLists = n; }
    const DisplayList_Z& GetGridList(int i) const   { return m_GridLists[i]; }

    // ---- State read by the drawing code and tests --------------------------------------------
    const GXRenderModeObj& GetRenderMode() const    { return m_RenderMode; }
    u32             GetFrameCounter() const         { return m_nFrameCounter; }
    void*           GetCurrentBuffer() const        { return m_pCurrentBuffer; }
    void*           GetBufferA() const              { return m_pBufferA; }
    void*           GetBufferB() const              { return m_pBufferB; }
    u32             GetXfbSize() const              { return m_nXfbSize; }
    u8              IsInFrame() const               { return m_bInFrame; }
    u8              GetClearFrame() const           { return m_bClearFrame; }
    u32             GetSavedCullMode() const        { return m_nSavedCullMode; }
    f32             GetBrightness() const           { return m_fBrightness; }
    const Vec3f&    GetFogColor() const             { return m_FogColor; }
    Material_Z*     GetCurrentMaterial() const      { return m_pCurrentMaterial; }
    void            SetCurrentMaterial(Material_Z* m) { m_pCurrentMaterial = m; }
    const f32       (*GetPerspective() const)[4]    { return m_Perspective; }
    const f32       (*GetOrtho() const)[4]          { return m_Ortho; }
    const f32       (*GetLocal2Cam() const)[4]      { return m_Local2Cam; }
    Material_ZHdl&  GetFrozenMaterial()             { return m_FrozenMaterial; }
    Bitmap_ZHdl&    GetFrozenBitmap()               { return m_FrozenBitmap; }
    static constexpr s32 SHADOW_SIZE = 128;         // side of the shadow corner and textures
    static constexpr f32 QUAD_Z = 1.0f;             // depth of the restored corner

private:
    void            ChooseRenderMode();
    void            SetHardwareViewport(f32 x, f32 y, f32 w, f32 h);
    void            TextPass();
    void            CopyToVideoBuffer();
    void            PaceFrame();
    void            FreeTransDisplayLists();
    void            LoadProjection(long index);
    // The quads' common set-up: identity position matrix, orthographic projection, one unlit
    // channel from the vertex, one stage (texture x colour when textured, colour doubled).
    void            Begin2D(bool textured);
    void            End2D();                        // GXDrawDone, perspective again
    f32             Quad2DAlpha();                  // 255 x opacity of a transparent current material
    void            ApplyPrimitiveState(Primitive_Z& p, bool& first, u32& lastContext, Material_Z*& lastMaterial,
                                        bool& changed);

    GXFifoObj*      m_pFifo = nullptr;
    void*           m_pFifoBuffer = nullptr;        // MEM1 heap
    void*           m_pBufferA = nullptr;           // MEM1 heap
    void*           m_pBufferB = nullptr;
    void*           m_pCurrentBuffer = nullptr;     // where the next copy goes
    u32             m_nFrameCounter = 0;            // 1 after Init, +1 by every EndRender
    GXRenderModeObj m_RenderMode{};
    u32             m_nSavedCullMode = GX_CULL_BACK;   // restored after the text pass
    u8              m_bInFrame = 0;
    void*           m_pGarbageBuffer = nullptr;     // MEM1 heap: target of depth-only copies
    u32             m_nXfbSize = 0;
    u32             m_nRenderContext = 0;           // requested
    u32             m_nAppliedRenderContext = 0xFFFFFFFFu;   // -1: none
    u8              m_nTexGenCount = 0;             // of the applied context
    Material_Z*     m_pCurrentMaterial = nullptr;
    f32             m_Local2Cam[3][4] = {};
    f32             m_Perspective[4][4] = {};
    f32             m_Ortho[4][4] = {};
    Vec3f           m_FogColor = Vec3f(1.0f, 1.0f, 1.0f);
    Primitive_Z*    m_pTransPrims = nullptr;        // main heap, NB_TRANS_PRIMS
    s32             m_nNbTransPrim = 0;
    ShadowRequest_Z* m_pShadowRequests = nullptr;   // main heap, NB_SHADOW_REQUESTS
    s32             m_nNbShadowRequests = 0;
    Material_ZHdl   m_BackupMaterial;               // of the shadow pass
    Bitmap_ZHdl     m_BackupBitmap;
    Bitmap_ZHdl     m_FrozenBitmap;                 // "EFBCopyBitmap"
    Material_ZHdl   m_FrozenMaterial;               // "EFBCopyMaterial"
    DisplayList_Z   m_GridLists[NB_GRID_LISTS];
    DisplayList_Z   m_TextLists[NB_TEXT_LISTS];
    s32             m_nNbTextLists = 0;
    u8              m_bClearFrame = 0;              // the next end-of-frame copy clears colour too
    DisplayList_Z*  m_pTransLists = nullptr;        // main heap, NB_TRANS_LISTS
    s32             m_nNbTransLists = 0;
    f32             m_fFrameStartTime = 0.0f;       // seconds
    f32             m_fBrightness = 0.0f;
    u8              m_bWholeScreen = 0;             // SetActiveViewport(-1) made the whole screen current
    GXLightObj      m_HardwareLights[4] = {};
    DrawString_Z*   m_pDrawString = nullptr;
    RVLDrawStringROMFont_Z* m_pDrawStringROMFont = nullptr;
    u8              m_bTextOverflow = 0;            // this frame dropped a text
    u8              m_bTextOverflowSaid = 0;
};
