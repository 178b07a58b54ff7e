#include "Agents/CameraAgent_Z.h"

CameraAgent_Z::CameraAgent_Z() = default;

void CameraAgent_Z::InitClass()
{
    Agent_Z::InitClass();
    DeclareClass<CameraAgent_Z>({});
}
