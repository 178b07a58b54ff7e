// Private to Platform/Pad: what the SDL back-end gives for remote 0.
#pragma once
#include "Pad.h"

namespace pad {

struct SdlSample {
    bool     connected = false;
    bool     valid = false;     // the mouse is over the picture
    u32      hold = 0;
    KPADVec2 pos{0.0f, 0.0f};
    KPADVec3 acc{0.0f, 0.0f, 1.0f};
};

// Main thread only (SDL's event state). Not connected without a window.
SdlSample SampleSdl();

} // namespace pad
