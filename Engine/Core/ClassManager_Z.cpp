#include "Core/ClassManager_Z.h"

ClassManager_Z::ClassManager_Z() {}
ClassManager_Z::~ClassManager_Z() {}
void ClassManager_Z::CheckHandles() {}
void ClassManager_Z::CheckRemainingObjects() {}
