#include "Services/PackManager_Z.h"

PackManager_Z::PackManager_Z() {}
PackManager_Z::~PackManager_Z() {}
void PackManager_Z::Shut() {}
