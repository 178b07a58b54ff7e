#include "Render/CollisionVol_Z.h"

CollisionVol_Z::CollisionVol_Z() = default;

void CollisionVol_Z::Load(void** ppData) { Object_Z::Load(ppData); }
