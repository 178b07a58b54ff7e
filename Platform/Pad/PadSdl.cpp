// The SDL2 back-end of the remotes: the mouse is remote 0's pointer (left button A, right
// button B); arrows are the cross, +/= plus, - minus, 1 and 2, H and Home the HOME button;
// moving the mouse with Shift held gives an acceleration of the movement.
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
int sLastX = 0, sLastY = 0;
}

SdlSample SampleSdl()
{
    SdlSample s;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return s;
    s.connected = true;
    SDL_PumpEvents();
    int mx = 0, my = 0;
    const Uint32 mouse = SDL_GetMouseState(&mx, &my);
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    if (mouse & SDL_BUTTON_LMASK) s.hold |= WPAD_BUTTON_A;
    if (mouse & SDL_BUTTON_RMASK) s.hold |= WPAD_BUTTON_B;
    struct Key { SDL_Scancode code; u32 bit; };
    static const Key kKeys[] = {
        {SDL_SCANCODE_UP, WPAD_BUTTON_UP},       {SDL_SCANCODE_DOWN, WPAD_BUTTON_DOWN},
        {SDL_SCANCODE_LEFT, WPAD_BUTTON_LEFT},   {SDL_SCANCODE_RIGHT, WPAD_BUTTON_RIGHT},
        {SDL_SCANCODE_EQUALS, WPAD_BUTTON_PLUS}, {SDL_SCANCODE_KP_PLUS, WPAD_BUTTON_PLUS},
        {SDL_SCANCODE_MINUS, WPAD_BUTTON_MINUS}, {SDL_SCANCODE_KP_MINUS, WPAD_BUTTON_MINUS},
        {SDL_SCANCODE_1, WPAD_BUTTON_1},         {SDL_SCANCODE_2, WPAD_BUTTON_2},
        {SDL_SCANCODE_H, WPAD_BUTTON_HOME},      {SDL_SCANCODE_HOME, WPAD_BUTTON_HOME},
    };
    for (const Key& k : kKeys)
        if (keys[k.code]) s.hold |= k.bit;
    if (keys[SDL_SCANCODE_LSHIFT] || keys[SDL_SCANCODE_RSHIFT]) {
        s.acc.x = f32(mx - sLastX) * kAccPerPixel;
        s.acc.y = f32(my - sLastY) * kAccPerPixel;
    }
    sLastX = mx;
    sLastY = my;
    // The input events themselves are not used: the state above is enough.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);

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
