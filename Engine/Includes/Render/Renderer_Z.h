// Renderer_Z: the portable part of the renderer (gData.m_pRenderer always holds its console
// class RVLRenderer_Z). It owns the five viewports (four player viewports and the overlay,
// index 4, always the whole screen), the split-screen layout, the shape of the screen, the
// frame's draw loop over the viewports, the screen-to-world conversion and the commands
// "SetSplitType", "SetWorldToSplit", "SetLodRender", "FitOnObject" and the picture commands.
// It declares the whole virtual interface through which the engine's drawing reaches the
// renderer; most operations are empty here.
// Owner: start-up creates it, CloseProgram shuts and deletes it. The object lives in the main
// heap; the viewports are members (their manipulator lists grow in the main heap).
// Main thread only.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"
#include "Core/Math_Z.h"
#include "Core/Primitives_Z.h"
#include "Render/Viewport_Z.h"
#include "Render/Material_Z.h"
#include "Render/Bitmap_Z.h"

class DrawInfo_Z;
struct Vertex3D;

// SwitchScreen's argument.
enum ScreenType { SCREEN_TYPE_4_3 = 0, SCREEN_TYPE_16_9 = 1 };
// Arrangement of a two-way split.
enum ViewportType { VIEWPORT_SIDE_BY_SIDE = 0, VIEWPORT_STACKED = 1 };

// Renderer flags (GetFlags).
enum : u32 {
    RENDERER_FLAG_GAME_ACTIVATED = 0x2,      // set whenever a game is activated
    RENDERER_FLAG_FROZEN         = 0x10,     // the frozen picture is shown
    RENDERER_FLAG_UNFREEZE       = 0x10000,  // release the frozen picture at the end of this frame
};

// Default colour of 3D debug text and of the free camera's debug display: 1, 1, 1, 1.
extern Color PureWhiteness;

class Renderer_Z : public HeapObject_Z {
public:
    static constexpr int    NB_PLAYER_VIEWPORTS = 4;
    static constexpr int    OVERLAY_VIEWPORT = 4;
    static constexpr int    NB_VIEWPORTS = 5;
    static constexpr f32    ASPECT_4_3 = 1.3333334f;
    static constexpr f32    ASPECT_16_9 = 1.7777778f;

    // Viewports constructed (each creates its height fog), the seven commands registered
    // (when a console exists), the collector's root installed.
                    Renderer_Z();
    virtual         ~Renderer_Z();                 // the handles and the viewports go

    // ---- Virtual interface, in slot order --------------------------------------------------
    virtual long    Init(long width, long height); // screen size, aspect, the overlay; 1
    virtual void    Shut()                          {}
    virtual void    Reset()                         {}
    virtual void    BeginRender()                   {}
    virtual void    EndRender();                   // each player viewport's world ends its draw
    virtual void    SetFullScreen()                 {}
    virtual void    SetWindowed()                   {}
    virtual char    IsScreenSizeAvalaible(long*, long*, long, char) { return 1; }
    // New screen size: aspect recomputed, the overlay re-laid, every draw manipulator of the
    // viewports in use and of the overlay told; player viewports are not laid out again.
    virtual void    ResizeScreen(long width, long height);
    virtual void    ActivateShaders(char)           {}
    virtual void    MakeScreenShot(char*)           {}
    virtual f32     GetAspectRatio()                { return m_fAspectRatio; }
    virtual long    GetTargetType()                 { return 1; }
    virtual char    IsUsingVertexShader()           { return 0; }
    virtual void    SetImmediateTransDraw(char)     {}
    virtual char    GetImmediateTransDraw()         { return 0; }
    virtual void    CleanAllDatas()                 {}
    virtual void    SetGammaRamp(f32, f32, f32)     {}
    virtual void    SetBrightness(f32)              {}
    virtual void    SetContrast(f32)                {}
    virtual void    SetGamma(f32)                   {}
    virtual void    MoveScreenOrigin(long, long)    {}
    virtual void    MakeDistanceFog()               {}
    virtual long    GetTextureSize()                { return 0; }
    virtual f32     GetPercentAlloc(long)           { return 0.0f; }
    virtual void    SetProfiler(char)               {}
    virtual void    MarkHandles();                 // the five viewports
    virtual void    DrawLine(const Vec3f&, const Vec3f&, const Color&, char, char) {}
    virtual void    DrawLine(const Vec2f&, const Vec2f&, const Color&) {}
    virtual void    DrawQuadSurf(DrawInfo_Z&, Material_Z*) {}
    virtual void    DrawClippedQuadSurf(DrawInfo_Z&, Material_Z*) {}
    virtual void    DrawFace(Vertex3D&, Vertex3D&, Vertex3D&) {}
    virtual void    Draw();                        // player viewports 0 to count-1, then the overlay
    virtual void    MakeRenderWorld(long, long, long) {}
    virtual void    DrawImage(Bitmap_ZHdl&, f32)    {}
    virtual void    WaitEndFrame()                  {}
    virtual void    DrawTransparent()               {}
    virtual void    DrawCross(const Vec3f&, const Color&, f32) {}
    virtual void    Draw2DQuad(const Vec2f&, const Vec2f&, const Vec2f&, const Vec2f&, const Vec3f&, const Vec3f&, f32) {}
    virtual void    DrawQuad(Vec2f&, Vec2f&, Color&, Color&, f32) {}
    virtual void    DrawQuad(Vec2f&, Vec2f&, Color&, f32) {}
    virtual void    DrawQuad(Vec2f&, Vec2f&, Vec2f&, Vec2f&, Vec3f&, f32) {}
    virtual void    Draw2DQuad(Vec2f*, Vec3f*, Vec2f*, f32) {}
    virtual void    Draw2DQuad(Vec2f*, Color*, Vec2f*, f32) {}
    virtual void    DrawString(const Vec2f&, const char*, const Color&) {}
    virtual void    DrawString(const Vec3f&, const char*, char) {}
    virtual void    DrawString(const Vec3f&, const char*, const Color&, char) {}
    virtual void    DrawQuadSurfDebug(DrawInfo_Z&, Mat4x4&, Material_Z*) {}
    virtual void    SetActiveMaterial(Material_ZHdl) {}
    virtual void    SetActiveTexture(Bitmap_ZHdl)   {}
    virtual void    FreeTexture(long)               {}
    virtual void    ScreenCopy_DoCopy()             {}
    virtual void    ScreenCopy_Display()            {}
    // The first player viewport strictly containing the point; -1 when none (never the overlay).
    virtual long    GetViewportIndex(long x, long y);
    // The world point on the camera's near plane under screen point (x, y) of viewport vp.
    // NOTE: without a camera node (or with vp out of 0..4) out is left as it was.
    virtual void    VpToWorldCoord(long vp, long x, long y, Vec3f& out);
    virtual void    WorldSphereToVpCoord(DrawInfo_Z&, const Sphere_Z&, Vec2f&, f32&) {}
    // -1 does nothing; else the viewport becomes active, its frustum is recomputed and its
    // projection values are kept. NOTE: an index outside 0..4 is refused with a message.
    virtual void    SetActiveViewport(long index);
    virtual void    ClearZBuffer(long x, long y, long w, long h) = 0;
    virtual void    ClearFrameBuffer(long x, long y, long w, long h) = 0;
    virtual void    DrawPostRenderEffects(DrawInfo_Z&) {}

    // ---- Layout and accessors -------------------------------------------------------------
    long            GetNbViewport() const           { return m_nNbViewport; }
    // NOTE: i outside 0..4 gives null (the original indexed the array unchecked).
    Viewport_Z*     GetViewport(long i);
    // Viewport i gets the world (the viewports alone keep the worlds and camera nodes that
    // the games and "SetWorldToSplit" give them). NOTE: i outside 0..4 is refused with a message.
    void            SetWorldToVp(long i, World_ZHdl world);
    // Lays out count player viewports (1 to 4); any other count changes nothing.
    void            InitViewport(unsigned long count);
    void            SwitchScreen(ScreenType type);  // 0: 4/3, 1: 16/9, else nothing
    void            SetVpFullSize(char full);       // a new value lays the viewports out again
    void            SetVpType(ViewportType type);   // a new value lays the viewports out again
    f32             GetVpRatio(Viewport_Z* viewport);   // vertical pixel scale of a viewport
    void            Draw(long index);               // one viewport with a fresh drawing context

    long            GetActiveViewport() const       { return m_nActiveViewport; }
    ViewportType    GetVpType() const               { return m_VpType; }
    char            GetVpFullSize() const           { return m_bVpFullSize; }
    long            GetScreenWidth() const          { return m_nScreenWidth; }
    long            GetScreenHeight() const         { return m_nScreenHeight; }
    u32             GetFlags() const                { return m_nFlags; }
    void            EnableFlag(u32 bits)            { m_nFlags |= bits; }
    void            DisableFlag(u32 bits)           { m_nFlags &= ~bits; }
    long            GetHighLodLevel() const         { return m_nHighLodLevel; }
    long            GetLowLodLevel() const          { return m_nLowLodLevel; }
    void            SetHighLodLevel(long level)     { m_nHighLodLevel = level; }
    // Projection values of the active viewport (SetActiveViewport).
    f32             GetFocal() const                { return m_fFocal; }
    f32             GetFocalRatio() const           { return m_fFocalRatio; }
    long            GetCenterX() const              { return m_nCenterX; }
    long            GetCenterY() const              { return m_nCenterY; }
    Material_ZHdl&  GetActiveMaterialHdl()          { return m_ActiveMaterial; }
    Bitmap_ZHdl&    GetActiveBitmapHdl()            { return m_ActiveBitmap; }

protected:
    // The screen-to-world conversion with the given divisor scale and point (the console
    // renderer's 16:9 form shifts x and widens both divisors).
    void            VpToWorldCoordScaled(long vp, f32 x, long y, f32 divisorScale, Vec3f& out);
    // Strict point-in-rectangle search over the player viewports; left edges moved by
    // -widen and widths grown by 2 x widen.
    long            FindViewport(long x, long y, long widen) const;

    Viewport_Z      m_Viewports[NB_VIEWPORTS];
    s8              m_nNbViewport = 0;
    s8              m_nActiveViewport = 0;
    f32             m_fAspectRatio = ASPECT_4_3;
    s8              m_bVpFullSize = 0;
    ViewportType    m_VpType = VIEWPORT_STACKED;
    s32             m_nScreenWidth = 0;
    s32             m_nScreenHeight = 0;
    Material_ZHdl   m_ActiveMaterial;
    Bitmap_ZHdl     m_ActiveBitmap;
    s32             m_nHighLodLevel = 6;            // patch tessellation levels ("SetLodRender")
    s32             m_nLowLodLevel = 1;
    u32             m_nFlags = RENDERER_FLAG_GAME_ACTIVATED;
    f32             m_fFocal = 0.0f;                // pixels
    f32             m_fFocalRatio = 0.0f;           // focal x pixel ratio (negated on the console)
    s32             m_nCenterX = 0;
    s32             m_nCenterY = 0;
};

// Console commands registered by the constructor (handlers: no parameters, 1 when done).
char    CmdSetSplitType();
char    CmdSetWorldToSplit();
char    CmdSetLodRender();
char    CmdFitOnObject();
// The picture commands: "DB:>name.TGA" among the loaded resources, shown with fades in
// frame loops of their own. 0 (help printed) without a name or when no picture is found.
char    CmdDisplayImage();                  // fade-in over half a second, then once in full
char    CmdDisplayImage2();                 // fade-in, 1.5 s, fade-out
char    CmdDisplayExitScreen();             // fade-in, hold (1.5 s or the seconds given), fade-out
// A picture name from console text that stays inside the data root (no absolute or drive
// name, no ".." component).
bool    IsDataRootName(const char* name);
// The bitmap "DB:>name.TGA" of the loaded resources; null (with a message for a refused
// name) when there is none.
Bitmap_ZHdl LoadPicture(const char* command, const char* name);
