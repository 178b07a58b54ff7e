#include "Anim/PlayAnim_Z.h"

PlayAnim_Z::PlayAnim_Z() = default;

void PlayAnim_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }
