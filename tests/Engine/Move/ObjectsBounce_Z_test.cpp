// Bouncing objects: floor and wall by the double comparison of the normal, the rest speed,
// the collider-kind wall and the zero wall factor that stops an object at the contact.
#include "Support/MoverTestEnv.h"
#include "Move/ObjectsBounce_Z.h"
#include "Render/Node_Z.h"
#include <cmath>

namespace ObjectsBounce_Z_testSuite {

// Step of one sixtieth of a second for the frame loop of the zero-wall-factor test.
constexpr f32 DT = 1.0f / 60.0f;

// Fixture: a bounce mover sized for one object, a ground at y 0 and a ball of radius 0.25 at y 1,
// which is the node of every record added.
struct Bouncer {
    MoverEnv env;
    ObjectsBounce_ZHdl m;
    Node_ZHdl ground, ball;

    Bouncer()
    {
        m = env.New<ObjectsBounce_ZHdl>("ObjectsBounce", "Bouncer");
        m->Init();
        m->SetNodeObjectNb(1);
        ground = env.Ground("Ground", 0.0f);
        ball = env.Place("Ball", env.Ball("BallObj", 0.25f), Vec3f(0, 1, 0));
    }
    // Each record gets gravity -9.8 along y and the given factors and rest speed; flags default to
    // MOVE_SWEEP_400.
    s32 Add(const Vec3f& speed, f32 groundFactor, f32 wallFactor, f32 restSpeed, u64 flags = MOVE_SWEEP_400)
    {
        ObjectMove r;
        r.m_Node = ball;
        r.m_Speed = speed;
        r.m_Accel = Vec3f(0, -9.8f, 0);
        r.m_fGroundFactor = groundFactor;
        r.m_fWallFactor = wallFactor;
        r.m_fRestSpeed = restSpeed;
        r.m_MoveFlags = flags;
        return m->Add(r);
    }
    // A hit at the origin on the ground node with the given normal and flags (0x2 by default),
    // marked as a hit.
    ColLineResult_Z Hit(const Vec3f& normal, u64 flags = 0x2)
    {
        ColLineResult_Z hit;
        hit.m_Point = Vec3f(0, 0, 0);
        hit.m_Normal = normal;
        hit.m_CollisionFlag = flags;
        hit.m_pNode = ground;
        hit.m_HasHit = 1;
        return hit;
    }
    // Calls the bounce reaction for slot 0 with a downward heading; the return value is 1 when the
    // object stopped and 0 when it goes on.
    u8 Bounce(const ColLineResult_Z& hit)
    {
        Vec3f heading(0, -1, 0), at(0, 0, 0);
        return m->UpdateObjectsMove(hit, heading, at, 0);
    }
};

// Reflection of v in the plane of unit normal n; for example (0, -5, 0) on (0, 1, 0) gives (0, 5,
// 0).
Vec3f Mirror(const Vec3f& v, const Vec3f& n) { return v - n * (2.0f * (v * n)); }

TEST(ObjectsBounce_Z, TheFloorBeginsAtTheDoubleComparisonWithPoint707)
{
    // 0.70700002 (the f32 nearest 0.707) is a floor, the f32 below it a wall.
    const f32 floorY = 0.707f, wallY = std::nextafter(0.707f, 0.0f);
    // Widened to double, 0.707f is at or above 0.707 and the next float below it is under 0.707,
    // so the two normals fall on either side of the floor test.
    EXPECT_GE(double(floorY), 0.707);
    EXPECT_LT(double(wallY), 0.707);
    for (const f32 ny : {floorY, wallY}) {
        SCOPED_TRACE(ny);
        Bouncer b;
        b.Add(Vec3f(0, -5, 0), 0.5f, 0.25f, 2.0f);
        // A unit normal with the chosen y, tilted toward -z.
        const Vec3f n(0.0f, ny, -std::sqrt(1.0f - ny * ny));
        // Speed 5 is above the rest speed 2, so neither case stops.
        EXPECT_EQ(b.Bounce(b.Hit(n)), 0);
        const Vec3f mirrored = Mirror(Vec3f(0, -5, 0), n);
        // A floor keeps the ground factor of the mirrored speed; a wall, above the rest
        // speed, all of it.
        const f32 k = ny == floorY ? 0.5f : 1.0f;
        ExpectVec(b.m->GetLastEffectiveSpeed(0), mirrored.x * k, mirrored.y * k, mirrored.z * k, 1e-4f);
    }
}

TEST(ObjectsBounce_Z, AFloorBelowTheRestSpeedStopsWhateverItsFactorAndAttaches)
{
    {
        Bouncer b;
        // Speed 1 is below the rest speed 2, so the 0.9 ground factor plays no part.
        b.Add(Vec3f(0, -1, 0), 0.9f, 0.5f, 2.0f, MOVE_SWEEP_400 | MOVE_SHADOW);
        EXPECT_EQ(b.Bounce(b.Hit(Vec3f(0, 1, 0))), 1);
        ExpectVec(b.m->GetLastEffectiveSpeed(0), 0, 0, 0, 0.0f);
        ExpectVec(b.m->GetLastEffectiveAccel(0), 0, 0, 0, 0.0f);
        EXPECT_TRUE(b.m->IsFlagEnable(MOVE_CAME_TO_REST, 0));
        // Stopping clears the sweep flag and sets MOVE_CAME_TO_REST.
        EXPECT_FALSE(b.m->IsFlagEnable(MOVE_SWEEP_400, 0));
        // The ball is re-linked under the ground node it stopped on.
        EXPECT_EQ(b.ball->GetFather().GetPtr(), b.ground.GetPtr());
        EXPECT_TRUE(b.m->IsObject(0));                  // no bank: it stays where it rests
    }
    // A wall at that speed only scales the mirrored speed by the wall factor.
    Bouncer w;
    w.Add(Vec3f(0, 0, 1), 0.9f, 0.5f, 2.0f);
    EXPECT_EQ(w.Bounce(w.Hit(Vec3f(0, 0, -1))), 0);
    // (0, 0, 1) mirrored on (0, 0, -1) is (0, 0, -1), and times the wall factor 0.5 it is -0.5.
    ExpectVec(w.m->GetLastEffectiveSpeed(0), 0, 0, -0.5f, 1e-6f);
}

TEST(ObjectsBounce_Z, AColliderWallIsAWallEvenFacingUpAndDoesNotAttach)
{
    // Flags with the high collider-kind bit, which make even an upward normal count as a wall.
    const u64 colliderWall = ColFlagHigh(0x800) | 0x2;
    {
        Bouncer b;
        b.Add(Vec3f(0, -5, 0), 0.5f, 1.0f, 2.0f);
        EXPECT_EQ(b.Bounce(b.Hit(Vec3f(0, 1, 0), colliderWall)), 0);
        ExpectVec(b.m->GetLastEffectiveSpeed(0), 0, 5, 0, 1e-5f);     // not the ground factor
    }
    Bouncer s;
    // The same collider wall with a zero wall factor.
    s.Add(Vec3f(0, -5, 0), 0.5f, 0.0f, 2.0f);
    Node_Z* father = s.ball->GetFather();
    // The zero factor stops the ball (return 1), yet it stays under its old father instead of
    // being linked to the hit node.
    EXPECT_EQ(s.Bounce(s.Hit(Vec3f(0, 1, 0), colliderWall)), 1);
    EXPECT_EQ(s.ball->GetFather().GetPtr(), father);
}

TEST(ObjectsBounce_Z, AZeroWallFactorStopsTheObjectAtTheContact)
{
    Bouncer b;
    Node_ZHdl wall = b.env.Wall("Wall", 3.0f);
    b.Add(Vec3f(0, 0, 6), 0.5f, 0.0f, 2.0f);
    // Acceleration zeroed so gravity does not pull the ball off its straight path to the wall at z
    // 3.
    b.m->GetLastEffectiveAccel(0) = Vec3f(0, 0, 0);
    // The loop ends on the first frame whose speed is exactly zero, or after 120 frames.
    for (int f = 0; f < 120 && b.m->GetLastEffectiveSpeed(0).GetNorm() > 0.0f; ++f) {
        b.m->Heartbeat(DT);
        const Vec3f pos = b.m->GetPos(0);
        Vec3f newPos, dir;
        b.m->ComputeNewPos(pos, newPos, dir, DT, 0);
        Vec3f target = newPos;
        // The same order as the frame pipeline of the ObjectsMove tests: disable collision, sweep,
        // move, update the node, restore.
        b.m->DisableCollision(DT, 0);
        b.m->UpdateCollision(b.env.world, pos, newPos, target, dir, DT, 0);
        b.m->Update(pos, newPos, target, DT, 0);
        b.ball->Update();
        b.m->RestoreCollision(0);
    }
    ExpectVec(b.m->GetLastEffectiveSpeed(0), 0, 0, 0, 0.0f);
    EXPECT_TRUE(b.m->IsFlagEnable(MOVE_CONTACT_WALL, 0));
    // The centre ends 0.25 + 0.01 short of the wall plane.
    EXPECT_NEAR(b.ball->GetWorldTranslation().z, 3.0f - 0.25f - 0.01f, 2e-3f);
    EXPECT_EQ(b.ball->GetFather().GetPtr(), wall.GetPtr());
}

} // namespace ObjectsBounce_Z_testSuite
