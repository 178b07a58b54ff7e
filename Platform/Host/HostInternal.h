// Private to Platform: the reset hooks each stand-in offers HostResetForTests.
#pragma once
#include "Types.h"

void HostClockResetForTests();
void HostButtonsResetForTests();
void HostVIResetForTests();
void HostHBMResetForTests();
void HostDiscResetForTests();
void HostAlarmResetForTests();
void HostPadResetForTests();
void HostAudioResetForTests();
void HostNandResetForTests();
// End of a frame: mixes the audio the clock says is due, when the program's output follows the frames.
void HostAudioEndFrame();
// Waits until the disc has run every queued command, unless a drive condition holds it.
void HostDiscSettle();
// Waits until every resumed OS thread sleeps with no wake-up pending (virtual clock).
void HostThreadsSettle();
// An OS thread starts or ends a wait in the drive (the settle lets it wait while a condition holds).
void HostThreadDriveWait(bool waiting);
