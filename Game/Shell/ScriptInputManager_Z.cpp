#include "Shell/ScriptInputManager_Z.h"

ScriptInputManager_Z::ScriptInputManager_Z() {}
ScriptInputManager_Z::~ScriptInputManager_Z() {}
void ScriptInputManager_Z::Update(f32) {}
