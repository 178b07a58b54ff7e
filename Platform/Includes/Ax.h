// Ax.h: the host's voice mixer, the part the remote speakers read.
// Least form: no voices yet; the remote output is always empty.
#pragma once
#include "Types.h"

// Samples of remote output not yet read (below 1: the mixer has run dry).
s32  AXRmtGetSamplesLeft();
// Copies up to `count` samples of remote channel `chan` (0..3) into `buffer`; answers how many.
s32  AXRmtGetSamples(s32 chan, s16* buffer, s32 count);
// Moves the remote read position on by `count` samples; answers how far it moved.
s32  AXRmtAdvancePtr(s32 count);
