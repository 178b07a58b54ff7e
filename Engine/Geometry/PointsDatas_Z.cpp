#include "Geometry/PointsDatas_Z.h"

PointsDatas_Z::PointsDatas_Z() = default;

void PointsDatas_Z::Load(void** ppData) { ObjectDatas_Z::Load(ppData); }
