#include "Agents/CameraEngine_Z.h"

CameraEngine_Z::CameraEngine_Z() = default;

void CameraEngine_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }
