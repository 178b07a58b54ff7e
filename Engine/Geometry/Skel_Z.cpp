#include "Geometry/Skel_Z.h"

Skel_Z::Skel_Z() = default;

void Skel_Z::Load(void** ppData) { ObjectDatas_Z::Load(ppData); }
