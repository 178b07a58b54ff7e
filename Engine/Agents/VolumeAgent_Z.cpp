#include "Agents/VolumeAgent_Z.h"

VolumeAgent_Z::VolumeAgent_Z() = default;

void VolumeAgent_Z::InitClass()
{
    Agent_Z::InitClass();
    DeclareClass<VolumeAgent_Z>({});
}
