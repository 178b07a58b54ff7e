#include "Move/Spline_Z.h"

Spline_Z::Spline_Z() = default;

void Spline_Z::Load(void** ppData) { Object_Z::Load(ppData); }
