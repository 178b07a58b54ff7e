// The remote output of the mixer, empty until voices are mixed.
#include "Ax.h"

s32 AXRmtGetSamplesLeft() { return 0; }

s32 AXRmtGetSamples(s32 chan, s16* buffer, s32 count)
{
    (void)chan; (void)buffer; (void)count;
    return 0;
}

s32 AXRmtAdvancePtr(s32 count)
{
    (void)count;
    return 0;
}
