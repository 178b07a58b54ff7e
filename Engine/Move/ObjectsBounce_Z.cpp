/*
 * Bounces each object of a multi-object mover off the contacts its sweep reports. On ground, the
 * speed is mirrored and scaled by the ground factor; on walls it is mirrored. A stopping object is
 * relinked to what it hit, unless the collider counts as a wall. It is then marked
 * MOVE_CAME_TO_REST and its speed and acceleration are zeroed.
 */
#include "Move/ObjectsBounce_Z.h"
#include "Render/Node_Z.h"

namespace {
constexpr u32 HI_COLLIDER_WALL = 0x800;         // a collider that is a wall whatever its normal
}

// MOVE_SWEEP_LOD is cleared both here and again after the base Init.
ObjectsBounce_Z::ObjectsBounce_Z() { m_MoveFlags &= ~MOVE_SWEEP_LOD; }

void ObjectsBounce_Z::Load(void** ppData) { ObjectsMove_Z::Load(ppData); }

void ObjectsBounce_Z::Init()
{
    ObjectsMove_Z::Init();
    m_MoveFlags &= ~MOVE_SWEEP_LOD;
}

u8 ObjectsBounce_Z::UpdateObjectsMove(const ColLineResult_Z& hit, Vec3f&, Vec3f&, s32 i)
{
    ObjectMove& r = Rec(i);
    const Vec3f v = r.m_Speed;
    const Vec3f n = hit.m_Normal;
    const f32 s = v.GetNorm();
    Vec3f mirrored = v - n * (2.0f * (v * n));
    const bool colliderWall = (hit.GetHighFlags() & HI_COLLIDER_WALL) != 0;
    const bool wall = double(n.y) < FLOOR_MIN_NY || colliderWall;
    bool stop;
    if (!wall) {
        stop = s < r.m_fRestSpeed || r.m_fGroundFactor == 0.0f;
        if (!stop) r.m_Speed = mirrored * r.m_fGroundFactor;
    } else {
        // On a wall, only an object slower than the rest speed has its mirrored speed scaled by
        // the wall factor; faster ones keep full speed. A wall factor of 0 always stops it.
        if (s < r.m_fRestSpeed) mirrored *= r.m_fWallFactor;
        stop = r.m_fWallFactor == 0.0f;
        if (!stop) r.m_Speed = mirrored;
    }
    if (!stop) return 0;
    if (!colliderWall && hit.m_pNode) ChangeLink(r.m_Node, hit.m_pNode, 0);
    r.m_MoveFlags = (r.m_MoveFlags & ~u64(MOVE_SWEEP_400)) | MOVE_CAME_TO_REST;
    r.m_Speed = Vec3f(0.0f, 0.0f, 0.0f);
    r.m_Accel = Vec3f(0.0f, 0.0f, 0.0f);
    return 1;
}
