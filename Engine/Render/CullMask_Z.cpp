#include "Render/CullMask_Z.h"

CullMask_Z::CullMask_Z() = default;

void CullMask_Z::Load(void** ppData) { SplineZone_Z::Load(ppData); }
