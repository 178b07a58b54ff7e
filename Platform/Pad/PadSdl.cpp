// The SDL2 back-end of the remotes: the mouse is remote 0's pointer (left button A, right
// button B); arrows are the cross, +/= plus, - minus, 1 and 2, H and Home the HOME button;
// moving the mouse with Shift held gives an acceleration of the movement. Buttons and keys
// follow the window's input events, the pointer the mouse's state.
#include "PadInternal.h"
#include "Sc.h"
#ifdef POMMET_HAVE_SDL2
#include <SDL.h>
#endif

namespace pad {

#ifdef POMMET_HAVE_SDL2
namespace {
constexpr f32 kPictureWidth = 640.0f;
constexpr f32 kWideMargin = 107.0f;     // the pointer reaches this far beside a 16:9 picture
constexpr f32 kAccPerPixel = 0.05f;     // g per pixel of mouse movement with Shift held

// What each key or mouse button gives; no bit is a modifier (Shift).
struct Source { bool mouse; u32 code; u32 bit; };
const Source kSources[] = {
    {true, SDL_BUTTON_LEFT, WPAD_BUTTON_A},          {true, SDL_BUTTON_RIGHT, WPAD_BUTTON_B},
    {false, SDL_SCANCODE_UP, WPAD_BUTTON_UP},        {false, SDL_SCANCODE_DOWN, WPAD_BUTTON_DOWN},
    {false, SDL_SCANCODE_LEFT, WPAD_BUTTON_LEFT},    {false, SDL_SCANCODE_RIGHT, WPAD_BUTTON_RIGHT},
    {false, SDL_SCANCODE_EQUALS, WPAD_BUTTON_PLUS},  {false, SDL_SCANCODE_KP_PLUS, WPAD_BUTTON_PLUS},
    {false, SDL_SCANCODE_MINUS, WPAD_BUTTON_MINUS},  {false, SDL_SCANCODE_KP_MINUS, WPAD_BUTTON_MINUS},
    {false, SDL_SCANCODE_1, WPAD_BUTTON_1},          {false, SDL_SCANCODE_2, WPAD_BUTTON_2},
    {false, SDL_SCANCODE_H, WPAD_BUTTON_HOME},       {false, SDL_SCANCODE_HOME, WPAD_BUTTON_HOME},
    {false, SDL_SCANCODE_LSHIFT, 0},                 {false, SDL_SCANCODE_RSHIFT, 0},
};
constexpr size_t kNbSources = sizeof(kSources) / sizeof(kSources[0]);
bool sDown[kNbSources] = {};
int sLastX = 0, sLastY = 0;

// Index of the source of an input event, or -1; down tells press from release.
int SourceOf(const SDL_Event& e, bool& down)
{
    bool mouse = false;
    u32 code = 0;
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        down = e.type == SDL_KEYDOWN;
        code = u32(e.key.keysym.scancode);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        down = e.type == SDL_MOUSEBUTTONDOWN;
        mouse = true;
        code = e.button.button;
        break;
    default:
        return -1;
    }
    for (size_t i = 0; i < kNbSources; ++i)
        if (kSources[i].mouse == mouse && kSources[i].code == code) return int(i);
    return -1;
}
} // namespace

SdlSample SampleSdl()
{
    SdlSample s;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        for (bool& d : sDown) d = false;
        return s;
    }
    s.connected = true;
    SDL_PumpEvents();
    // Buttons follow the input events, taken off the queue: a press released within the same
    // frame still shows in this frame's sample, where the state alone would lose it.
    bool pressed[kNbSources] = {};
    SDL_Event events[32];
    int n = 0;
    while ((n = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_KEYDOWN, SDL_MOUSEWHEEL)) > 0) {
        for (int i = 0; i < n; ++i) {
            bool down = false;
            const int at = SourceOf(events[i], down);
            if (at < 0) continue;
            sDown[at] = down;
            if (down) pressed[at] = true;
        }
    }
    bool shift = false;
    for (size_t i = 0; i < kNbSources; ++i) {
        if (!sDown[i] && !pressed[i]) continue;
        s.hold |= kSources[i].bit;
        shift |= kSources[i].bit == 0;
    }
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    if (shift) {
        s.acc.x = f32(mx - sLastX) * kAccPerPixel;
        s.acc.y = f32(my - sLastY) * kAccPerPixel;
    }
    sLastX = mx;
    sLastY = my;

    SDL_Window* window = SDL_GetMouseFocus();
    if (!window) return s;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    if (ww <= 0 || wh <= 0) return s;
    // The picture's rectangle in the window, as the presenter letterboxes it.
    const bool wide = SCGetAspectRatio() == SC_ASPECT_RATIO_16x9;
    const double aspect = wide ? 16.0 / 9.0 : 4.0 / 3.0;
    double w = ww, h = ww / aspect;
    if (h > wh) { h = wh; w = wh * aspect; }
    const double left = (ww - w) / 2, top = (wh - h) / 2;
    const f32 u = f32((mx - left) / w), v = f32((my - top) / h);
    s.valid = u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f;
    // The engine maps -1..1 over the picture, or over 107 pixels more each side at 16:9.
    s.pos.x = wide ? 2.0f * (u * kPictureWidth + kWideMargin) / (kPictureWidth + 2.0f * kWideMargin) - 1.0f
                   : 2.0f * u - 1.0f;
    s.pos.y = 2.0f * v - 1.0f;
    return s;
}
#else
SdlSample SampleSdl() { return SdlSample{}; }
#endif

} // namespace pad
