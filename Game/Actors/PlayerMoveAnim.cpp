// PlayerMove_Z: the animation sub-states (wait, long wait, walk, rotate) and the walk blend.
#include "Actors/PlayerMove_Z.h"

void PlayerMove_Z::UpdateStates() {}
void PlayerMove_Z::CheckEndState() {}
void PlayerMove_Z::CheckBeginState() {}
void PlayerMove_Z::EndCurrentStates() {}
void PlayerMove_Z::BeginWait() {}
void PlayerMove_Z::EndWait() {}
char PlayerMove_Z::CheckBeginWait() { return 0; }
char PlayerMove_Z::CheckContinueWait() { return 0; }
void PlayerMove_Z::BeginLongWait() {}
void PlayerMove_Z::EndLongWait() {}
char PlayerMove_Z::CheckBeginLongWait() { return 0; }
char PlayerMove_Z::CheckContinueLongWait() { return 0; }
void PlayerMove_Z::BeginWalk() {}
void PlayerMove_Z::EndWalk() {}
char PlayerMove_Z::CheckBeginWalk() { return 0; }
char PlayerMove_Z::CheckContinueWalk() { return 0; }
void PlayerMove_Z::BeginRotate() {}
void PlayerMove_Z::EndRotate() {}
char PlayerMove_Z::CheckBeginRotate() { return 0; }
char PlayerMove_Z::CheckContinueRotate() { return 0; }
void PlayerMove_Z::InitWaitAnim() {}
void PlayerMove_Z::UpdateStateAnim(f32) {}
void PlayerMove_Z::ResetUpdateSpeedMethod() {}
void PlayerMove_Z::UpdateWalkAnim(f32) {}
void PlayerMove_Z::SetTransToAnimState(PM_AnimWalkState, f32, f32) {}
void PlayerMove_Z::RotateUpdateMove(f32) {}
f32 PlayerMove_Z::GetDescParam(int) const { return 0.0f; }
void PlayerMove_Z::PlayAnim(long) {}
void PlayerMove_Z::SetAnimRate(f32) {}
