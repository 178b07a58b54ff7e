#include "Agents/CameraZone_Z.h"

CameraZone_Z::CameraZone_Z() = default;

void CameraZone_Z::Load(void** ppData) { SplineZone_Z::Load(ppData); }
