#include "Geometry/SkelRVL_Z.h"

SkelRVL_Z::SkelRVL_Z() = default;

void SkelRVL_Z::Load(void** ppData) { Skel_Z::Load(ppData); }
