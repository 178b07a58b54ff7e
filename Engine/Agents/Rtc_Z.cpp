#include "Agents/Rtc_Z.h"

Rtc_Z::Rtc_Z() = default;

void Rtc_Z::Load(void** ppData) { ResourceObject_Z::Load(ppData); }
