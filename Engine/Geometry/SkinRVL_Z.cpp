#include "Geometry/SkinRVL_Z.h"

SkinRVL_Z::SkinRVL_Z() = default;

void SkinRVL_Z::Load(void** ppData) { Skin_Z::Load(ppData); }
