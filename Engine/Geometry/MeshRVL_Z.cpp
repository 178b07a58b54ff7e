#include "Geometry/MeshRVL_Z.h"

MeshRVL_Z::MeshRVL_Z() = default;

void MeshRVL_Z::Load(void** ppData) { Mesh_Z::Load(ppData); }
