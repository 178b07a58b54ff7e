#include "Anim/DynamicAnim_Z.h"

DynamicAnim_Z::DynamicAnim_Z() = default;

void DynamicAnim_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }
