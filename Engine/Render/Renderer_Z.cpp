// The renderer's portable part: viewport layout, the frame's viewport loop, the conversions
// between screen and viewports, and its console commands.
#include "Render/Renderer_Z.h"
#include "Render/DrawInfo_Z.h"
#include "Render/WorldDraw_Z.h"
#include "Agents/Camera_Z.h"
#include "Agents/GameManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/CoreHooks_Z.h"
#include "Core/HandleManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/ManipulatorDraw_Z.h"
#include "Core/GameHooks_Z.h"
#include "Render/RVLRenderer_Z.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Opaque white, with all four components at 1.
Color PureWhiteness(1.0f, 1.0f, 1.0f, 1.0f);

namespace {

// Registered in the constructor as the renderer's root marker; it reaches the renderer through
// gData and does nothing while gData holds none.
void MarkRenderer()
{
    if (gData.m_pRenderer) gData.m_pRenderer->MarkHandles();
}

// Reports an out-of-range viewport index with the caller's name, e.g. "SetWorldToVp : no viewport
// 9".
void SayNoViewport(const char* what, long index)
{
    ConsoleReport("%s : no viewport %ld", what, index);
}


// Frames a second of the picture screens: 60, or 50 with the 50 Hz option bit.
long PictureFrameRate() { return (gData.m_nFlags & FLAG_50HZ) ? 50 : 60; }

// NOTE: a picture command run by a script inside the frame loop finds a frame open; it is
// ended first and begun again afterwards, so that each DrawImage is a displayed frame as it
// is when no frame is open (the frame's own drawing would otherwise cover the picture).
struct OpenFrameSuspended {
    // Only an RVLRenderer_Z can report an open frame; for any other renderer open stays false, and
    // neither EndRender nor BeginRender is called.
    explicit OpenFrameSuspended(Renderer_Z* r) : renderer(r)
    {
        RVLRenderer_Z* rvl = dynamic_cast<RVLRenderer_Z*>(r);
        open = rvl && rvl->IsInFrame();
        if (open) renderer->EndRender();
    }
    // Runs when the command returns, after its last draw, so the script's frame loop goes on
    // inside a begun frame.
    ~OpenFrameSuspended()
    {
        if (open) renderer->BeginRender();
    }
    Renderer_Z* renderer;
    bool open = false;
};

// Both hooks are optional and each is called only when set: engine input first, then the game's
// script input, with the same time step.
void UpdateInputs(f32 dt)
{
    if (CoreHooks_Z::UpdateInput) CoreHooks_Z::UpdateInput(dt);
    if (const GameHooks_Z* game = GetGameHooks(); game && game->UpdateScriptInput) game->UpdateScriptInput(dt);
}

} // namespace

// Accepts only relative names: null, empty, a leading slash or backslash, and any ':' anywhere are
// refused.
bool IsDataRootName(const char* name)
{
    if (!name || !*name || *name == '/' || *name == '\\' || strchr(name, ':')) return false;
    // No component may climb out: "..", alone or between separators.
    const char* p = name;
    while (*p) {
        const char* end = p;
        while (*end && *end != '/' && *end != '\\' && *end != '>') ++end;
        // Only a component of exactly two dots is refused, so "a..b" and "..." pass; "menu/../x"
        // fails at its second component.
        if (end - p == 2 && p[0] == '.' && p[1] == '.') return false;
        // Steps past the separator, or stays on the terminator at the string's end, which ends the
        // loop.
        p = *end ? end + 1 : end;
    }
    return true;
}

// Returns an empty handle on any refusal: a bad name, no class manager, a path that does not fit,
// or an object that is no bitmap. Only the name refusal is reported on the console.
Bitmap_ZHdl LoadPicture(const char* command, const char* name)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    // NOTE: a name from the console must stay inside the data root: absolute names, drive
    // names and ".." components are refused.
    if (!IsDataRootName(name)) {
        ConsoleReport("%s : picture name %s refused: it leaves the data root", command, name ? name : "");
        return Bitmap_ZHdl();
    }
    char path[256];
    // snprintf returns the full length, so truncation is caught. A 248-character name needs 4 +
    // 248 + 4 = 256 characters plus the terminator, so it is refused.
    if (!cm || snprintf(path, sizeof(path), "DB:>%s.TGA", name) >= (int)sizeof(path)) return Bitmap_ZHdl();
    BaseObject_ZHdl object = cm->GetResourceObject(path);
    // NOTE: an object of that name that is no bitmap counts as not found.
    if (!dynamic_cast<Bitmap_Z*>(object.GetPtr())) return Bitmap_ZHdl();
    return Bitmap_ZHdl(object);
}

// Returns 0 without a name argument or a loadable picture. It draws the picture k times with a
// falling from 1 toward 0, then once more at 0.
char CmdDisplayImage()
{
    Console_Z* console = gData.m_pConsole;
    Renderer_Z* r = gData.m_pRenderer;
    if (!console || !r || console->GetNbArg() < 2) return 0;
    Bitmap_ZHdl picture = LoadPicture("DisplayImage", console->GetArgText(1));
    if (!picture.IsValid()) return 0;
    OpenFrameSuspended frame(r);
    // The flag is cleared here and again before the final draw at 0, so the command always leaves
    // it cleared.
    r->DisableFlag(RENDERER_FLAG_GAME_ACTIVATED);
    // k is half the frame rate: 30 at 60 Hz, 25 at 50 Hz. The first draw already uses 1 - 1/k, and
    // the loop's last draw reaches 0 (within float rounding), so a at 0 is drawn twice.
    const long k = (long)(0.5f * (f32)PictureFrameRate());
    f32 a = 1.0f;
    for (long i = 0; i < k; ++i) {
        a -= 1.0f / (f32)k;
        r->DrawImage(picture, a);
    }
    r->DisableFlag(RENDERER_FLAG_GAME_ACTIVATED);
    r->DrawImage(picture, 0.0f);
    return 1;
}

// Unlike DisplayImage, this wraps each draw in its own BeginRender/EndRender, waits, then runs a
// back up. At 60 Hz h = 30: 31 draws from 1 down to 0, 90 waited frames (1.5 s), then 31 draws
// from 0 up to 1.
char CmdDisplayImage2()
{
    Console_Z* console = gData.m_pConsole;
    Renderer_Z* r = gData.m_pRenderer;
    if (!console || !r || console->GetNbArg() < 2) return 0;
    Bitmap_ZHdl picture = LoadPicture("DisplayImage2", console->GetArgText(1));
    if (!picture.IsValid()) return 0;
    // Integer half of the frame rate: 30 or 25.
    const long h = PictureFrameRate() / 2;
    OpenFrameSuspended frame(r);
    r->DisableFlag(RENDERER_FLAG_GAME_ACTIVATED);
    f32 a = 1.0f;
    for (long i = 0; i <= h; ++i) {
        r->BeginRender();
        r->DrawImage(picture, a);
        a -= 1.0f / (f32)h;
        r->EndRender();
    }
    for (long i = 0; i < 3 * h; ++i) r->WaitEndFrame();
    a = 0.0f;
    for (long i = 0; i <= h; ++i) {
        r->BeginRender();
        r->DrawImage(picture, a);
        a += 1.0f / (f32)h;
        r->EndRender();
    }
    return 1;
}

// Runs a fade with a from 1 to 0, holds while polling input, then runs a fade with a from 0 back
// to 1. Each fade lasts half a second of frames. The optional third argument sets the hold in
// seconds.
char CmdDisplayExitScreen()
{
    Console_Z* console = gData.m_pConsole;
    Renderer_Z* r = gData.m_pRenderer;
    if (!console || !r || console->GetNbArg() < 2) return 0;
    Bitmap_ZHdl picture = LoadPicture("DisplayExitScreen", console->GetArgText(1));
    if (!picture.IsValid()) return 0;
    const long f = PictureFrameRate();
    const f32 dt = 1.0f / (f32)f;
    OpenFrameSuspended frame(r);
    r->DisableFlag(RENDERER_FLAG_GAME_ACTIVATED);
    const long k = (long)(0.5f * (f32)f);
    f32 a = 1.0f;
    for (long i = 0; i < k; ++i) {
        a -= 1.0f / (f32)k;
        r->DrawImage(picture, a);
    }
    // One engine input update with a single frame's time step after the first fade; the game's
    // script input is not updated here.
    if (CoreHooks_Z::UpdateInput) CoreHooks_Z::UpdateInput(dt);
    // The default hold is 1.5 s: 90 frames at 60 Hz, 75 at 50 Hz.
    long hold = (long)(1.5f * (f32)f);
    if (console->GetNbArg() > 2) {
        // NOTE: a hold that is no number, negative or over an hour is held within 0 to 3,600 s.
        f32 seconds = strtof(console->GetArgText(2), nullptr);
        // The negated test also turns NaN into 0. strtof gives 0 for non-numeric text, so such a
        // hold waits no frames. As another example, "2.5" at 50 Hz holds 125 frames.
        if (!(seconds > 0.0f)) seconds = 0.0f;
        if (seconds > 3600.0f) seconds = 3600.0f;
        hold = (long)((f32)f * seconds);
    }
    // Each held frame updates both input hooks before waiting for the frame's end.
    for (long i = 0; i < hold; ++i) {
        UpdateInputs(dt);
        r->WaitEndFrame();
    }
    a = 0.0f;
    for (long i = 0; i < k; ++i) {
        a += 1.0f / (f32)k;
        r->DrawImage(picture, a);
    }
    return 1;
}

namespace {

// A console number used as a count or index: truncated toward zero; false when it does not
// fit a long (infinities, NaN, huge values).
bool ArgToLong(f32 value, long& out)
{
    // The negated range test makes NaN, which fails both comparisons, return false. The bounds are
    // ±2^31, so the truncated value fits 32 bits: 2.9 gives 2, and -0.5 gives 0.
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return false;
    out = (long)value;
    return true;
}

} // namespace

// ---------------------------------------------------------------- construction

Renderer_Z::Renderer_Z()
{
    // Commands are registered only if a console exists when the renderer is built.
    if (Console_Z* console = gData.m_pConsole) {
        console->AddCommand("SetSplitType", CmdSetSplitType, "No Comment");
        console->AddCommand("SetWorldToSplit", CmdSetWorldToSplit, "No Comment");
        console->AddCommand("SetLodRender", CmdSetLodRender, "No Comment");
        console->AddCommand("FitOnObject", CmdFitOnObject, " [ObjectName] [VpId=0]");
        console->AddCommand("DisplayImage", CmdDisplayImage, " [DB ImageName]");
        console->AddCommand("DisplayImage2", CmdDisplayImage2, " [DB ImageName]");
        console->AddCommand("DisplayExitScreen", CmdDisplayExitScreen, " [DB ImageName]");
    }
    // MarkRenderer goes through gData, not through this object, to find the renderer to mark.
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_RENDERER, MarkRenderer);
}

Renderer_Z::~Renderer_Z() {}

// Stores the screen size, picks the aspect ratio and covers the whole screen with the overlay
// viewport. Player viewports are not laid out until InitViewport, as their count is reset to 0.
// Always returns 1.
long Renderer_Z::Init(long width, long height)
{
    m_nScreenWidth = (s32)width;
    m_nScreenHeight = (s32)height;
    // The ratio is 4:3 only when width/height is within 1e-6 of ASPECT_4_3. Any other shape, and a
    // zero height, gives 16:9.
    m_fAspectRatio = (height != 0 && std::fabs((f32)width / (f32)height - ASPECT_4_3) < 0.000001f) ? ASPECT_4_3
                                                                                                 : ASPECT_16_9;
    m_Viewports[OVERLAY_VIEWPORT].SetPosAndSize(0, 0, width, height);
    m_Viewports[OVERLAY_VIEWPORT].SetRenderer(this);
    m_bVpFullSize = 0;
    m_VpType = VIEWPORT_STACKED;
    m_nNbViewport = 0;
    return 1;
}

// ---------------------------------------------------------------- layout

Viewport_Z* Renderer_Z::GetViewport(long i)
{
    // Returns null for any index outside 0 to NB_VIEWPORTS-1, so callers must check it.
    if (i < 0 || i >= NB_VIEWPORTS) return nullptr;
    return &m_Viewports[i];
}

void Renderer_Z::SetWorldToVp(long i, World_ZHdl world)
{
    // Any valid slot is accepted, including viewports beyond the current count, which Draw does
    // not visit.
    if (i < 0 || i >= NB_VIEWPORTS) {
        SayNoViewport("SetWorldToVp", i);
        return;
    }
    m_Viewports[i].SetWorld(world);
}

void Renderer_Z::InitViewport(unsigned long count)
{
    // A count outside 1 to NB_PLAYER_VIEWPORTS leaves the layout and the count unchanged.
    if (count < 1 || count > NB_PLAYER_VIEWPORTS) return;
    const long W = m_nScreenWidth, H = m_nScreenHeight;
    const long W2 = W >> 1, H2 = H >> 1, W4 = W2 >> 1, H4 = H2 >> 1;
    Viewport_Z* vp = m_Viewports;
    switch (count) {
    case 1:
        // Neighbouring split viewports leave a 2-pixel gap between them. With W = 640 and H = 480,
        // two stacked full-size viewports are (0, 0, 640, 239) and (0, 241, 640, 239).
        vp[0].SetPosAndSize(0, 0, W, H);
        break;
    case 2:
        if (m_VpType == VIEWPORT_STACKED) {
            if (m_bVpFullSize) {
                vp[0].SetPosAndSize(0, 0, W, H2 - 1);
                vp[1].SetPosAndSize(0, H2 + 1, W, H2 - 1);
            } else {
                // Not full size: each half is centred at half width, at x = 160 with width 320 for
                // W = 640.
                vp[0].SetPosAndSize(W4, 0, W2, H2 - 1);
                vp[1].SetPosAndSize(W4, H2 + 1, W2, H2 - 1);
            }
        } else {
            if (m_bVpFullSize) {
                vp[0].SetPosAndSize(0, 0, W2 - 1, H);
                vp[1].SetPosAndSize(W2 + 1, 0, W2 - 1, H);
            } else {
                // Side by side and not full size, each is centred vertically at y = H4 with height
                // H2: 120 and 240 for H = 480.
                vp[0].SetPosAndSize(0, H4, W2 - 1, H2);
                vp[1].SetPosAndSize(W2 + 1, H4, W2 - 1, H2);
            }
        }
        break;
    case 3:
        // Three viewports fill the top left, top right and bottom right quarters; the bottom left
        // stays empty.
        vp[0].SetPosAndSize(0, 0, W2 - 1, H2 - 1);
        vp[1].SetPosAndSize(W2 + 1, 0, W2 - 1, H2 - 1);
        vp[2].SetPosAndSize(W2 + 1, H2 + 1, W2 - 1, H2 - 1);
        break;
    default:
        // Any count above 3 gets the 2x2 grid; only viewports 0 to 3 are placed.
        vp[0].SetPosAndSize(0, 0, W2 - 1, H2 - 1);
        vp[1].SetPosAndSize(W2 + 1, 0, W2 - 1, H2 - 1);
        vp[2].SetPosAndSize(0, H2 + 1, W2 - 1, H2 - 1);
        vp[3].SetPosAndSize(W2 + 1, H2 + 1, W2 - 1, H2 - 1);
        break;
    }
    // The count is stored so that SetVpFullSize and SetVpType can lay out the same count again.
    m_nNbViewport = (s8)count;
    for (unsigned long i = 0; i < count; ++i) vp[i].SetRenderer(this);
}

void Renderer_Z::SwitchScreen(ScreenType type)
{
    // Any other screen type leaves the ratio unchanged.
    if (type == SCREEN_TYPE_4_3) m_fAspectRatio = ASPECT_4_3;
    else if (type == SCREEN_TYPE_16_9) m_fAspectRatio = ASPECT_16_9;
}

void Renderer_Z::SetVpFullSize(char full)
{
    // Does nothing when the value is unchanged. Otherwise it lays out the current count again;
    // with a count of 0, InitViewport returns at once.
    if (full == m_bVpFullSize) return;
    m_bVpFullSize = full;
    InitViewport((unsigned long)m_nNbViewport);
}

void Renderer_Z::SetVpType(ViewportType type)
{
    // Same rule as SetVpFullSize: a change lays out the current count again, and a count of 0
    // leaves the layout as it is.
    if (type == m_VpType) return;
    m_VpType = type;
    InitViewport((unsigned long)m_nNbViewport);
}

f32 Renderer_Z::GetVpRatio(Viewport_Z* viewport)
{
    // The base ratio is aspect × H / W, which is about 1 when the screen's own shape chose the
    // aspect. Two full-size split viewports halve it when stacked (each is half as tall) and
    // double it side by side.
    f32 r = m_fAspectRatio * (f32)m_nScreenHeight / (f32)m_nScreenWidth;
    if (m_nNbViewport == 2 && m_bVpFullSize && (viewport == &m_Viewports[0] || viewport == &m_Viewports[1]))
        return m_VpType == VIEWPORT_STACKED ? r * 0.5f : r * 2.0f;
    return r;
}

// Unlike Init, this keeps the player layout and count; only the overlay is resized, and the
// manipulators of the viewports are told the new size.
void Renderer_Z::ResizeScreen(long width, long height)
{
    m_nScreenWidth = (s32)width;
    m_nScreenHeight = (s32)height;
    m_fAspectRatio = (height != 0 && std::fabs((f32)width / (f32)height - ASPECT_4_3) < 0.000001f) ? ASPECT_4_3
                                                                                                 : ASPECT_16_9;
    m_Viewports[OVERLAY_VIEWPORT].SetPosAndSize(0, 0, width, height);
    m_Viewports[OVERLAY_VIEWPORT].SetRenderer(this);
    auto tell = [width, height](Viewport_Z& vp) {
        // By index: a manipulator may change the list while it is told.
        for (s32 i = 0; i < vp.GetNbManip(); ++i) {
            ManipulatorDraw_ZHdl manip = vp.GetManip(i);
            if (ManipulatorDraw_Z* m = manip) m->ResizeScreen(width, height);
        }
    };
    // Only player viewports below the count and the overlay are told.
    for (long i = 0; i < m_nNbViewport; ++i) tell(m_Viewports[i]);
    tell(m_Viewports[OVERLAY_VIEWPORT]);
    if (CoreHooks_Z::CursorScreenValuesChanged) CoreHooks_Z::CursorScreenValuesChanged();
}

// ---------------------------------------------------------------- frame

void Renderer_Z::SetActiveViewport(long index)
{
    // -1, the "none" value FindViewport returns, is ignored without a report; other out-of-range
    // indices are reported.
    if (index == -1) return;
    if (index < 0 || index >= NB_VIEWPORTS) {
        SayNoViewport("SetActiveViewport", index);
        return;
    }
    m_nActiveViewport = (s8)index;
    Viewport_Z& vp = m_Viewports[index];
    // The frustum is updated first, so GetFocal and GetPixelRatio give values computed for this
    // viewport's current size and camera.
    vp.UpdateFrustrum();
    m_fFocal = vp.GetFocal();
    m_fFocalRatio = vp.GetFocal() * vp.GetPixelRatio();
    // The centre in screen pixels: viewport (0, 241, 640, 239) gives (320, 360).
    m_nCenterX = (s32)(vp.GetX() + vp.GetWidth() / 2);
    m_nCenterY = (s32)(vp.GetY() + vp.GetHeight() / 2);
}

void Renderer_Z::Draw()
{
    // Player viewports first, then the overlay last, so the overlay is drawn over them.
    for (long i = 0; i < m_nNbViewport; ++i) Draw(i);
    Draw(OVERLAY_VIEWPORT);
}

void Renderer_Z::Draw(long index)
{
    if (index < 0 || index >= NB_VIEWPORTS) return;
    // Makes the viewport active before drawing it, so the renderer's focal and centre match the
    // viewport being drawn.
    SetActiveViewport(index);
    DrawInfo_Z info;
    info.m_nViewportIndex = index;
    m_Viewports[index].Draw(info);
    // Only the overlay gets the debug display, after its own drawing.
    if (index == OVERLAY_VIEWPORT && gData.m_pGameManager) gData.m_pGameManager->DebugDisplay(&m_Viewports[index]);
}

void Renderer_Z::EndRender()
{
    // Ends drawing for each player viewport's world; the overlay's world is not ended here. A
    // world shown in two viewports gets EndDraw once for each.
    for (long i = 0; i < m_nNbViewport; ++i) {
        World_ZHdl world = m_Viewports[i].GetWorld();
        if (World_Z* w = world) WorldDraw_Z::EndDraw(*w);
    }
}

void Renderer_Z::MarkHandles()
{
    // Marks every viewport slot, including those beyond the count and the overlay.
    for (Viewport_Z& vp : m_Viewports) vp.MarkHandles();
}

// ---------------------------------------------------------------- screen and world

long Renderer_Z::FindViewport(long x, long y, long widen) const
{
    // The comparisons are strict, so a point on a viewport's edge is outside; the gaps and borders
    // give -1. widen grows only the horizontal extent, on both sides. For x = 0 and width 320, x
    // from 1 to 319 hits.
    for (long i = 0; i < m_nNbViewport; ++i) {
        const Viewport_Z& vp = m_Viewports[i];
        const long left = vp.GetX() - widen, width = vp.GetWidth() + 2 * widen;
        if (x > left && x < left + width && y > vp.GetY() && y < vp.GetY() + vp.GetHeight()) return i;
    }
    return -1;
}

long Renderer_Z::GetViewportIndex(long x, long y) { return FindViewport(x, y, 0); }

void Renderer_Z::VpToWorldCoord(long vp, long x, long y, Vec3f& out)
{
    // Unscaled form: divisorScale is 1.
    VpToWorldCoordScaled(vp, (f32)x, y, 1.0f, out);
}

// Takes a viewport pixel to the camera's near plane in world space. Offsets from the centre are
// scaled by near / focal, and y by near / (focal × pixel ratio); z = near, then the camera node's
// world matrix is applied. divisorScale divides both focal terms. out is untouched for a bad
// index, no camera node or no world matrix.
void Renderer_Z::VpToWorldCoordScaled(long vp, f32 x, long y, f32 divisorScale, Vec3f& out)
{
    if (vp < 0 || vp >= NB_VIEWPORTS) return;
    // SetActiveViewport overwrites the renderer's focal and centre values, so the caller's active
    // viewport is saved and restored afterwards.
    const long remembered = m_nActiveViewport;
    SetActiveViewport(vp);
    Node_ZHdl cameraNode = m_Viewports[vp].GetCamera();
    if (Node_Z* node = cameraNode) {
        const f32 n = Viewport_Z::GetCameraNear(Viewport_Z::GetCameraObject(node));
        const Vec3f p(((x - (f32)m_nCenterX) * n) / (m_fFocal * divisorScale),
                      (((f32)y - (f32)m_nCenterY) * n) / (m_fFocalRatio * divisorScale), n);
        if (Mat4x4* world = node->GetWorldMatrix()) out = *world * p;
    }
    SetActiveViewport(remembered);
}

// ---------------------------------------------------------------- commands

char CmdSetSplitType()
{
    Console_Z* console = gData.m_pConsole;
    Renderer_Z* renderer = gData.m_pRenderer;
    long n;
    // Always returns 1. A count is applied only with exactly one numeric argument above 0, and
    // InitViewport ignores counts above NB_PLAYER_VIEWPORTS.
    if (renderer && console->GetNbArg() == 2 && console->IsArgNumber(1) && ArgToLong(console->GetArgValue(1), n) &&
        n > 0)
        renderer->InitViewport((unsigned long)n);
    return 1;
}

char CmdSetWorldToSplit()
{
    Console_Z* console = gData.m_pConsole;
    Renderer_Z* renderer = gData.m_pRenderer;
    ClassManager_Z* cm = gData.m_pClassManager;
    long v;
    // Every refusal still returns 1. The index must be below the current count, so only a laid-out
    // player viewport can take the world.
    if (!renderer || !cm || console->GetNbArg() != 3 || !console->IsArgNumber(2) ||
        !ArgToLong(console->GetArgValue(2), v))
        return 1;
    BaseObject_ZHdl object = cm->GetObjectByName(Name_Z(console->GetArgText(1)));
    if (!object.IsValid() || v < 0 || v >= renderer->GetNbViewport()) return 1;
    // NOTE: an object that is not a world is refused: the viewport would draw it as one.
    if (!dynamic_cast<World_Z*>(object.GetPtr())) {
        console->Message("SetWorldToSplit : %s is not a world", console->GetArgText(1));
        return 1;
    }
    renderer->SetWorldToVp(v, World_ZHdl(object));
    return 1;
}

char CmdSetLodRender()
{
    Console_Z* console = gData.m_pConsole;
    Renderer_Z* renderer = gData.m_pRenderer;
    long n;
    // Applied only for a whole level from 1 to 10; 2.7 truncates to 2.
    if (renderer && console->GetNbArg() == 2 && console->IsArgNumber(1) && ArgToLong(console->GetArgValue(1), n) &&
        n >= 1 && n <= 10)
        renderer->SetHighLodLevel(n);
    return 1;
}

char CmdFitOnObject()
{
    Console_Z* console = gData.m_pConsole;
    Renderer_Z* renderer = gData.m_pRenderer;
    // Fails with 0 without a name, when a numeric index does not fit a long, or when the index is
    // not below the count.
    if (!renderer || console->GetNbArg() < 2) return 0;
    long v = 0;
    // The viewport defaults to 0. A non-numeric third argument is ignored rather than refused.
    if (console->GetNbArg() == 3 && console->IsArgNumber(2) && !ArgToLong(console->GetArgValue(2), v)) return 0;
    if (v < 0 || v >= renderer->GetNbViewport()) return 0;
    renderer->GetViewport(v)->FitOnObject(Name_Z(console->GetArgText(1)));
    return 1;
}
