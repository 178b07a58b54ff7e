#include "Agents/RtcPlayer_Z.h"

RtcPlayer_Z::RtcPlayer_Z() = default;

void RtcPlayer_Z::Load(void** ppData) { ManipulatorDraw_Z::Load(ppData); }
