#include "Render/InGameObjectsRVL_Z.h"

InGameObjectsRVL_Z::InGameObjectsRVL_Z() = default;

void InGameObjectsRVL_Z::Load(void** ppData) { InGameObjects_Z::Load(ppData); }
