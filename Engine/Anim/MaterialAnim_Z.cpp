#include "Anim/MaterialAnim_Z.h"

MaterialAnim_Z::MaterialAnim_Z() = default;

void MaterialAnim_Z::Load(void** ppData) { BaseObject_Z::Load(ppData); }

void MaterialAnim_Z::DoStart() {}
