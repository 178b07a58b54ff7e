#include "Render/InGameOrthoObjects_Z.h"

InGameOrthoObjects_Z::InGameOrthoObjects_Z() = default;

void InGameOrthoObjects_Z::Load(void** ppData) { InGameObjects_Z::Load(ppData); }
