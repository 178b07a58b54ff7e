#include "Agents/Game_Z.h"

Game_Z::Game_Z() = default;

void Game_Z::Load(void** ppData) { BaseObject_Z::Load(ppData); }
