// ViInternal.h: the video interface's picture presenters (window or none).
#pragma once
#include "Types.h"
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

// The window presenter (SDL2); all return false when no window can be used.
bool WindowOpen();
void WindowClose();
bool WindowIsOpen();
void WindowPresent(const Picture& pic, bool wide);

} // namespace vi
