#include "Geometry/Mesh_Z.h"

Mesh_Z::Mesh_Z() = default;

void Mesh_Z::Load(void** ppData) { Points_Z::Load(ppData); }
