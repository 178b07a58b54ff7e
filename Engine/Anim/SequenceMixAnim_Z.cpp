#include "Anim/SequenceMixAnim_Z.h"

SequenceMixAnim_Z::SequenceMixAnim_Z() = default;

void SequenceMixAnim_Z::Load(void** ppData) { SequenceManager_Z::Load(ppData); }
