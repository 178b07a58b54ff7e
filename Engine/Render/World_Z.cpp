#include "Render/World_Z.h"

World_Z::World_Z() = default;

void World_Z::Load(void** ppData) { ResourceObject_Z::Load(ppData); }
