#include "Agents/Camera_Z.h"

Camera_Z::Camera_Z() = default;

void Camera_Z::Load(void** ppData) { Object_Z::Load(ppData); }
