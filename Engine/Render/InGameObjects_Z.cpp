#include "Render/InGameObjects_Z.h"

InGameObjects_Z::InGameObjects_Z() = default;

void InGameObjects_Z::Load(void** ppData) { ManipulatorDraw_Z::Load(ppData); }
