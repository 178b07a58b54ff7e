#include "Geometry/Points_Z.h"

Points_Z::Points_Z() = default;

void Points_Z::Load(void** ppData) { Object_Z::Load(ppData); }
