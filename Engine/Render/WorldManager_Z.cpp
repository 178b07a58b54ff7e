#include "Render/WorldManager_Z.h"

WorldManager_Z::WorldManager_Z() {}
WorldManager_Z::~WorldManager_Z() {}
