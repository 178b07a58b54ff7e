#include "Services/RVLSaveManager_Z.h"

RVLSaveManager_Z::RVLSaveManager_Z() {}
RVLSaveManager_Z::~RVLSaveManager_Z() {}
void RVLSaveManager_Z::Init() {}
