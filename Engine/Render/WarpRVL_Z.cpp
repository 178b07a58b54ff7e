#include "Render/WarpRVL_Z.h"

WarpRVL_Z::WarpRVL_Z() = default;

void WarpRVL_Z::Load(void** ppData) { Warp_Z::Load(ppData); }
