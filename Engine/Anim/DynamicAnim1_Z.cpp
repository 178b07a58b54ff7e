#include "Anim/DynamicAnim1_Z.h"

DynamicAnim1_Z::DynamicAnim1_Z() = default;

void DynamicAnim1_Z::Load(void** ppData) { DynamicAnim_Z::Load(ppData); }
