// Vi.h: the video-interface calls the engine makes, by the console library's names.
// Least stand-in: the black-screen switch and the retrace wait; the picture output
// itself is added with the video buffer.
#pragma once
#include "Types.h"

#ifdef __cplusplus
extern "C" {
#endif

void VISetBlack(BOOL black);    // recorded; takes effect at the next VIFlush
void VIFlush(void);             // makes the recorded settings current
void VIWaitForRetrace(void);    // waits for the next field; counted, does not block yet

#ifdef __cplusplus
}
#endif
