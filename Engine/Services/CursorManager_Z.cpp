#include "Services/CursorManager_Z.h"

CursorManager_Z::CursorManager_Z() {}
CursorManager_Z::~CursorManager_Z() {}
void CursorManager_Z::Init() {}
void CursorManager_Z::Update(f32) {}
