// ViInternal.h: the video interface's picture and its presenters. Vi.cpp keeps one
// presenter and hands it the picture at every retrace; screenshots and captures read the
// picture themselves, so they work the same whichever presenter is in use.
#pragma once
#include "HostGx.h"
#include "Types.h"
#include <memory>
#include <vector>

namespace vi {

// The picture shown: the latched video buffer's bytes (Y0 U Y1 V), its size, and blanking.
struct Picture {
    std::vector<u8> yuv;
    u32 width = 0, height = 0;
    bool black = true;
    bool valid = false;
};

void YuvToRgb(const Picture& pic, u8* rgb);      // width x height x 3; black when blanked

// Where pictures go. Main thread only; destroying a presenter releases its device.
class Presenter {
public:
    virtual ~Presenter() = default;
    virtual VIHostPresenter Kind() const = 0;
    virtual void Present(const Picture& pic, bool wide) = 0;   // once per retrace
};

std::unique_ptr<Presenter> OpenNullPresenter();      // shows nothing (headless)
std::unique_ptr<Presenter> OpenWindowPresenter();    // SDL2 window; null when none can open
// The presenter of that kind; a window that cannot open gives the null presenter and one
// line on stderr.
std::unique_ptr<Presenter> OpenPresenter(VIHostPresenter kind);

} // namespace vi
