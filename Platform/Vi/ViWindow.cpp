// ViWindow.cpp: the SDL2 window presenter. Only the video subsystem is started, while the
// window lives; the video buffer goes to a YUY2 texture scaled to the window with the
// picture's aspect.
#include "ViInternal.h"
#include "Host.h"
#include <cstdlib>
#ifdef POMMET_HAVE_SDL2
#include <SDL.h>
#endif

namespace vi {

#ifdef POMMET_HAVE_SDL2
namespace {

class WindowPresenter final : public Presenter {
public:
    // Releases in reverse order of creation, each step guarded, so a presenter whose Open stopped
    // halfway is torn down as well.
    ~WindowPresenter() override
    {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Returns false at the first step that fails and leaves what opened so far for the destructor;
    // without DISPLAY or WAYLAND_DISPLAY, SDL is never started.
    bool Open()
    {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        videoStarted = true;
        window = SDL_CreateWindow("pommet", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                  SDL_WINDOW_RESIZABLE);
        if (!window) return false;
        renderer = SDL_CreateRenderer(window, -1, 0);
        if (!renderer) return false;
        SDL_SetYUVConversionMode(SDL_YUV_CONVERSION_BT601);
        return true;
    }

    VIHostPresenter Kind() const override { return VI_HOST_WINDOW; }

    void Present(const Picture& pic, bool wide) override
    {
        // Every retrace starts from a black clear, so a blanked or invalid picture shows as black.
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        if (pic.valid && !pic.black) {
            // The texture is remade only when the size changes; a failed creation leaves texture
            // null, so the next retrace tries again.
            if (!texture || texW != pic.width || texH != pic.height) {
                if (texture) SDL_DestroyTexture(texture);
                texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_YUY2, SDL_TEXTUREACCESS_STREAMING,
                                            int(pic.width), int(pic.height));
                texW = pic.width; texH = pic.height;
            }
            if (texture) {
                // The pitch is width * 2 because YUY2 packs two pixels into four bytes (Y0 U Y1
                // V).
                SDL_UpdateTexture(texture, nullptr, pic.yuv.data(), int(pic.width * 2));
                int ww = 0, wh = 0;
                SDL_GetRendererOutputSize(renderer, &ww, &wh);
                const double aspect = wide ? 16.0 / 9.0 : 4.0 / 3.0;
                // The picture is fitted by width, then by height if it is too tall, and centred:
                // 4:3 on a 1280 x 1024 output gives h = 960 and dst (0, 32, 1280, 960); 16:9 on
                // 640 x 480 gives dst (0, 60, 640, 360).
                int w = ww, h = int(ww / aspect);
                if (h > wh) { h = wh; w = int(wh * aspect); }
                SDL_Rect dst{(ww - w) / 2, (wh - h) / 2, w, h};
                SDL_RenderCopy(renderer, texture, nullptr, &dst);
            }
        }
        SDL_RenderPresent(renderer);
        SDL_PumpEvents();   // keeps the window alive; events stay queued for the input layer
        // Closing the window ends the program, whatever the game is doing.
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) {
            // Only SDL_QUIT is removed; other events stay queued.
            SDL_FlushEvent(SDL_QUIT);
            HostRequestQuit();
        }
    }

private:
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    u32 texW = 0, texH = 0;
    bool videoStarted = false;
};

} // namespace

std::unique_ptr<Presenter> OpenWindowPresenter()
{
    auto presenter = std::make_unique<WindowPresenter>();
    // On failure the unique_ptr goes out of scope, and its destructor releases whatever Open had
    // created.
    if (!presenter->Open()) return nullptr;
    return presenter;
}
#else
// Without SDL2 no window can open, so OpenPresenter falls back to the null presenter.
std::unique_ptr<Presenter> OpenWindowPresenter() { return nullptr; }
#endif

} // namespace vi
