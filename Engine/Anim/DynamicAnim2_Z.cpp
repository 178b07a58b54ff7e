#include "Anim/DynamicAnim2_Z.h"

DynamicAnim2_Z::DynamicAnim2_Z() = default;

void DynamicAnim2_Z::Load(void** ppData) { DynamicAnim_Z::Load(ppData); }
