#include "Core/StreamFile_Z.h"

StreamFile_Z::StreamFile_Z() = default;

void StreamFile_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }
