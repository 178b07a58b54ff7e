/*
 * A sequence manager that hands each resource to the animation player through SetAnimOnPlayer.
 */
#include "Anim/SequenceAnim_Z.h"

SequenceAnim_Z::SequenceAnim_Z() = default;

void SequenceAnim_Z::Load(void** ppData) { SequenceManager_Z::Load(ppData); }

void SequenceAnim_Z::ManipulatorSetResource(const BaseObject_ZHdl& resource, long channel)
{
    SetAnimOnPlayer(resource, channel);
}
