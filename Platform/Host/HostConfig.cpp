/*
 * Keeps the one process-wide configuration that HostConfig returns by reference, and puts every
 * host module back to its start state for tests, the alarm first.
 */
#include "Host.h"
#include "HostInternal.h"

namespace {
HostConfig_Z sConfig;
}

HostConfig_Z& HostConfig()
{
    return sConfig;
}

void HostResetForTests()
{
    // First: the alarm thread reads the clock settings.
    HostAlarmResetForTests();
    HostPadResetForTests();
    sConfig = HostConfig_Z{};
    HostClockResetForTests();
    HostButtonsResetForTests();
    HostVIResetForTests();
    HostHBMResetForTests();
    HostDiscResetForTests();
    HostAudioResetForTests();
    HostNandResetForTests();
}
