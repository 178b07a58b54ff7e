#include "Agents/GameManager_Z.h"

GameManager_Z::GameManager_Z() {}
GameManager_Z::~GameManager_Z() {}
void GameManager_Z::Update(f32) {}
