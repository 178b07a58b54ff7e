#include "Geometry/MeshData_Z.h"

MeshData_Z::MeshData_Z() = default;

void MeshData_Z::Load(void** ppData) { PointsDatas_Z::Load(ppData); }
