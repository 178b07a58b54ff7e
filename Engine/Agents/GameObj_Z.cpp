#include "Agents/GameObj_Z.h"

GameObj_Z::GameObj_Z() = default;

void GameObj_Z::Load(void** ppData) { BaseObject_Z::Load(ppData); }
