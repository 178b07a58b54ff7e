#include "Services/LipSyncManager_Z.h"

LipSyncManager_Z::LipSyncManager_Z() {}
LipSyncManager_Z::~LipSyncManager_Z() {}
void LipSyncManager_Z::Update(f32) {}
