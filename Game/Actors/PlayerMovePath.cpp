// PlayerMove_Z: building the path to the destination and starting the walk.
#include "Actors/PlayerMove_Z.h"

char PlayerMove_Z::BuildSpline() { return 0; }
void PlayerMove_Z::UpdateSplineState() {}
f32 PlayerMove_Z::StopDistanceOf(BaseObject_Z*) { return 0.0f; }
