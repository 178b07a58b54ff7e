#include "Render/MaterialManager_Z.h"

MaterialManager_Z::MaterialManager_Z() {}
MaterialManager_Z::~MaterialManager_Z() {}
