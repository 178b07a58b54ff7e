#include "Move/SplineZone_Z.h"

SplineZone_Z::SplineZone_Z() = default;

void SplineZone_Z::Load(void** ppData) { Spline_Z::Load(ppData); }
