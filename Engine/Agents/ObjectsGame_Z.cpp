#include "Agents/ObjectsGame_Z.h"

ObjectsGame_Z::ObjectsGame_Z() = default;

void ObjectsGame_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }
