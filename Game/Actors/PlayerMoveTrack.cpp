// PlayerMove_Z: following the track, speed, facing and the positional update.
#include "Actors/PlayerMove_Z.h"

void PlayerMove_Z::Update(const Vec3f& pos, const Vec3f& newPos, const Vec3f& speed, f32 dt, s32 obj)
{
    LodMove_Z::Update(pos, newPos, speed, dt, obj);
}
void PlayerMove_Z::ComputeNewPos(const Vec3f& pos, Vec3f& newPos, Vec3f& speed, f32 dt, s32 obj)
{
    LodMove_Z::ComputeNewPos(pos, newPos, speed, dt, obj);
}
void PlayerMove_Z::ComputePosOnTrack(Vec3f&, f32) {}
f32 PlayerMove_Z::GetWalkDistRatio() const { return 0.0f; }
void PlayerMove_Z::OnGroundUpdateSpeed(f32) {}
f32 PlayerMove_Z::GetAngleMove(f32 from, f32& to) { return to - from; }
void PlayerMove_Z::SetYaw(f32) {}
bool PlayerMove_Z::ProbeGround(Vec3f&) { return false; }
