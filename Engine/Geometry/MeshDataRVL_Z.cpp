#include "Geometry/MeshDataRVL_Z.h"

MeshDataRVL_Z::MeshDataRVL_Z() = default;

void MeshDataRVL_Z::Load(void** ppData) { MeshData_Z::Load(ppData); }
