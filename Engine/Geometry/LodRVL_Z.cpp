#include "Geometry/LodRVL_Z.h"

LodRVL_Z::LodRVL_Z() = default;

void LodRVL_Z::Load(void** ppData) { Lod_Z::Load(ppData); }
