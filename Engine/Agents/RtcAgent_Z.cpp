#include "Agents/RtcAgent_Z.h"

RtcAgent_Z::RtcAgent_Z() = default;

void RtcAgent_Z::InitClass()
{
    AnimatedMsgAgent_Z::InitClass();
    DeclareClass<RtcAgent_Z>({});
}
