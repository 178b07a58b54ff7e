#include "Agents/CameraEngineZone_Z.h"

CameraEngineZone_Z::CameraEngineZone_Z() = default;

void CameraEngineZone_Z::Load(void** ppData) { CameraEngine_Z::Load(ppData); }
