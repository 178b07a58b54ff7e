#include "Agents/CameraUser_Z.h"

CameraUser_Z::CameraUser_Z() = default;

void CameraUser_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }
