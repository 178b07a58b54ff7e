// ViWindow.cpp: the SDL2 window presenter. Only the video subsystem is started, lazily;
// the video buffer goes to a YUY2 texture scaled to the window with the picture's aspect.
#include "ViInternal.h"
#include <cstdio>
#include <cstdlib>
#ifdef POMMET_HAVE_SDL2
#include <SDL.h>
#endif

namespace vi {

#ifdef POMMET_HAVE_SDL2
static SDL_Window* window = nullptr;
static SDL_Renderer* renderer = nullptr;
static SDL_Texture* texture = nullptr;
static u32 texW = 0, texH = 0;
static bool videoStarted = false;

bool WindowOpen()
{
    if (window) return true;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
    if (!videoStarted) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        videoStarted = true;
    }
    window = SDL_CreateWindow("pommet", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                              SDL_WINDOW_RESIZABLE);
    if (!window) { WindowClose(); return false; }
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) { WindowClose(); return false; }
    SDL_SetYUVConversionMode(SDL_YUV_CONVERSION_BT601);
    return true;
}

void WindowClose()
{
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr; renderer = nullptr; window = nullptr;
    texW = texH = 0;
    if (videoStarted) { SDL_QuitSubSystem(SDL_INIT_VIDEO); videoStarted = false; }
}

bool WindowIsOpen() { return window != nullptr; }

void WindowPresent(const Picture& pic, bool wide)
{
    if (!renderer) return;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (pic.valid && !pic.black) {
        if (!texture || texW != pic.width || texH != pic.height) {
            if (texture) SDL_DestroyTexture(texture);
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_YUY2, SDL_TEXTUREACCESS_STREAMING, int(pic.width), int(pic.height));
            texW = pic.width; texH = pic.height;
        }
        if (texture) {
            SDL_UpdateTexture(texture, nullptr, pic.yuv.data(), int(pic.width * 2));
            int ww = 0, wh = 0;
            SDL_GetRendererOutputSize(renderer, &ww, &wh);
            const double aspect = wide ? 16.0 / 9.0 : 4.0 / 3.0;
            int w = ww, h = int(ww / aspect);
            if (h > wh) { h = wh; w = int(wh * aspect); }
            SDL_Rect dst{(ww - w) / 2, (wh - h) / 2, w, h};
            SDL_RenderCopy(renderer, texture, nullptr, &dst);
        }
    }
    SDL_RenderPresent(renderer);
    SDL_PumpEvents();   // keeps the window alive; events stay queued for the input layer
}
#else
bool WindowOpen() { return false; }
void WindowClose() {}
bool WindowIsOpen() { return false; }
void WindowPresent(const Picture&, bool) {}
#endif

} // namespace vi
