#include "Render/InGameOrthoObjectsRVL_Z.h"

InGameOrthoObjectsRVL_Z::InGameOrthoObjectsRVL_Z() = default;

void InGameOrthoObjectsRVL_Z::Load(void** ppData) { InGameOrthoObjects_Z::Load(ppData); }
