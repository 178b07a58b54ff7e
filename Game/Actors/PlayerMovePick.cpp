// PlayerMove_Z: the pointer pick, the action button and the click effect.
#include "Actors/PlayerMove_Z.h"

void PlayerMove_Z::GetInput(f32) { UpdatePickInfo(WALK_PICK_MASK); }
void PlayerMove_Z::UpdatePickInfo(u64) { m_bCanWalk = 0; }
void PlayerMove_Z::PlayerAction() { m_bButtonHeld = 1; }
void PlayerMove_Z::UpdateDestination() {}
void PlayerMove_Z::DisplayClick() {}
BaseObject_Z* PlayerMove_Z::CurrentLogicAgent() { return nullptr; }
