// Thrown and carried objects: a throw's flight and bounces to its rest, a wall that stops
// it, a target hit with its messages, the thrower's exemption and carrying.
#include "Support/MoverTestEnv.h"
#include "Support/SceneTestEnv.h"
#include "Render/Node_Z.h"

namespace {

// Exact parameter value that several expected messages below must carry; the MoveMsg lists are
// compared with operator==, so it has to match what the mover sends.
constexpr f32 THROW_NO_PARAM = -1612.0f;
// Fixed step of one sixtieth of a second, so the 600-frame cap of the first test is ten seconds of
// flight.
constexpr f32 DT = 1.0f / 60.0f;

// Fixture shared by the throw tests: a ball of radius 0.25 named Stone at the given point, a
// RecThrow_Z agent on that node and the agent's ObjectThrow_Z mover, which the first test asserts
// is not null before use.
struct ThrowSetUp {
    MoverEnv env;
    Node_ZHdl node;
    RecThrow_Z* agent = nullptr;
    ObjectThrow_Z* mover = nullptr;

    explicit ThrowSetUp(const Vec3f& at)
    {
        node = env.Place("Stone", env.Ball("StoneObj", 0.25f), at);
        agent = env.Agent<RecThrow_Z>("RecThrow_Z", node);
        mover = MoverEnv::MoverOf<ObjectThrow_Z>(agent);
    }
};

} // namespace

// Worked numbers for the default data: launch (0, 5, 5) from y 0.02 rises to about 0.02 + 25 / (2
// × 9.8) ≈ 1.30 before falling. If each ground hit keeps 0.8 of the mirrored speed, the arrival
// speed runs about 7.07, 5.66, 4.53, 3.62, 2.90, 2.32 and then 1.85, the first one below the rest
// speed 2, where it stops. That leaves a wide margin over the three bounces required.
TEST(ObjectThrow_Z, TheDefaultThrowBouncesAndRestsAtTheFirstGroundHitBelowTheRestSpeed)
{
    ThrowSetUp t(Vec3f(0, 0.02f, -7.5f));
    Node_ZHdl ground = t.env.Ground("Ground", 0.0f);
    ASSERT_NE(t.mover, nullptr);
    ObjectMoveData_Z d;
    // A default-built record must already hold these four values; the loop below relies on them.
    EXPECT_FLOAT_EQ(d.m_fGravity, -9.8f);
    EXPECT_FLOAT_EQ(d.m_fGroundFactor, 0.8f);
    EXPECT_FLOAT_EQ(d.m_fWallFactor, 1.1f);
    EXPECT_FLOAT_EQ(d.m_fRestSpeed, 2.0f);
    d.m_LaunchSpeed = Vec3f(0, 5, 5);
    t.mover->UnLinkThrow(&d);
    EXPECT_TRUE(t.mover->IsFlagEnable(MOVE_THROWN, 0));

    int bounces = 0;
    f32 topY = 0.0f;
    for (int frame = 0; frame < 600 && t.mover->IsFlagEnable(MOVE_THROWN, 0); ++frame) {
        t.mover->Heartbeat(0.0f);                   // nothing integrated: the speed of this frame
        // Read before the step, so it is the speed the stone arrives with at this frame's contact,
        // the one compared with the rest speed below.
        const f32 incoming = t.mover->GetLastEffectiveSpeed(0).GetNorm();
        t.env.Step(t.mover, DT);
        topY = std::max(topY, t.node->GetWorldTranslation().y);
        // Only frames that end touching the ground are judged; the 0.2 tolerance around the rest
        // speed 2 allows for speed gained within the step.
        if (!t.mover->IsFlagEnable(MOVE_CONTACT_GROUND, 0)) continue;
        // Still thrown after a ground contact means it bounced, which needs an arrival at or above
        // the rest speed; no longer thrown means it stopped, which needs an arrival below it.
        if (t.mover->IsFlagEnable(MOVE_THROWN, 0)) {
            ++bounces;
            EXPECT_GE(incoming, 2.0f - 0.2f) << "a bounce at frame " << frame;
        } else {
            EXPECT_LT(incoming, 2.0f + 0.2f) << "the stop at frame " << frame;
        }
    }
    EXPECT_FALSE(t.mover->IsFlagEnable(MOVE_THROWN, 0));
    EXPECT_GE(bounces, 3);
    EXPECT_GT(topY, 1.0f);                          // it rose first
    // At rest the speed is exactly zero, not merely small.
    ExpectVec(t.mover->GetLastEffectiveSpeed(0), 0, 0, 0, 0.0f);
    // Resting on the ground as a son of the ground's node; its agent was told once.
    EXPECT_EQ(t.node->GetFather().GetPtr(), ground.GetPtr());
    EXPECT_NEAR(t.node->GetWorldTranslation().y, 0.01f, 2e-3f);
    EXPECT_LT(t.node->GetWorldTranslation().z, 8.0f);
    // Exactly one abort reaches the stone's agent, and every abort in its log names the stone's
    // own mover as sender.
    EXPECT_EQ(MoverEnv::Count(t.agent, MOVE_MSG_ABORT), 1);
    for (const MoveMsg& m : MoverEnv::To(t.agent))
        if (m.id == MOVE_MSG_ABORT) {
            EXPECT_EQ(m.sender, t.mover);
        }
    // It stays there.
    const Vec3f rest = t.node->GetWorldTranslation();
    // Ten more steps after the stop must leave it within 1e-4 of where it rested, so a stopped
    // object neither falls nor slides later.
    for (int i = 0; i < 10; ++i) t.env.Step(t.mover, DT);
    ExpectVec(t.node->GetWorldTranslation(), rest.x, rest.y, rest.z, 1e-4f);
}

// With gravity off and launch speed 6 along z toward the wall at z = 3, the stone reaches contact
// after about 2.74 / 6 ≈ 0.46 s (some 28 frames), well within the 120-frame cap.
TEST(ObjectThrow_Z, AWallFactorOfZeroStopsItAtTheWall)
{
    ThrowSetUp t(Vec3f(0, 1, 0));
    Node_ZHdl wall = t.env.Wall("Wall", 3.0f);
    ObjectMoveData_Z d;
    d.m_fGravity = 0.0f;
    d.m_fWallFactor = 0.0f;
    d.m_LaunchSpeed = Vec3f(0, 0, 6);
    t.mover->UnLinkThrow(&d);
    for (int frame = 0; frame < 120 && t.mover->IsFlagEnable(MOVE_THROWN, 0); ++frame) t.env.Step(t.mover, DT);
    EXPECT_FALSE(t.mover->IsFlagEnable(MOVE_THROWN, 0));
    EXPECT_TRUE(t.mover->IsFlagEnable(MOVE_CONTACT_WALL, 0));
    // The sphere (radius 0.25) touches the wall, 0.01 away along its normal.
    EXPECT_NEAR(t.node->GetWorldTranslation().z, 3.0f - 0.25f - 0.01f, 2e-3f);
    // As with a ground stop, the stone is re-linked under the node it stopped against.
    EXPECT_EQ(t.node->GetFather().GetPtr(), wall.GetPtr());
    // The wall stop sends one abort and one scenery-hit message to the stone's own agent.
    EXPECT_EQ(MoverEnv::Count(t.agent, MOVE_MSG_ABORT), 1);
    EXPECT_EQ(MoverEnv::Count(t.agent, MOVE_MSG_HIT_SCENERY), 1);
}

TEST(ObjectThrow_Z, ATargetHitTellsTheObjectAndTheThrower)
{
    ThrowSetUp t(Vec3f(0, 1, 0));
    Node_ZHdl throwerNode = t.env.Place("Thrower", t.env.Ball("ThrowerObj"), Vec3f(0, 0, -2));
    Node_ZHdl targetNode = t.env.Place("Target", t.env.Ball("TargetObj"), Vec3f(0, 0, 4));
    RecThrow_Z* thrower = t.env.Agent<RecThrow_Z>("RecThrow_Z", throwerNode);
    RecThrow_Z* target = t.env.Agent<RecThrow_Z>("RecThrow_Z", targetNode);
    ObjectMoveData_Z d;
    // Thrower and target are the movers of two other RecThrow_Z agents, so messages can be routed
    // to each of them.
    d.m_Thrower = thrower->GetObjectMove();
    d.m_Target = target->GetObjectMove();
    d.m_LaunchSpeed = Vec3f(0, 0, 3);
    t.mover->UnLinkThrow(&d);
    // Launching with a thrower makes the thrower's mover the one the stone is exempt from
    // colliding with.
    EXPECT_EQ(t.mover->GetOwnerNoCollision().GetPtr(), thrower->GetObjectMove().GetPtr());

    // Cleared so that only the messages of this one contact are compared.
    MoveLog().clear();
    // A contact at the target's node and position, with the same high-bit-plus-0x2 flags the
    // ObjectsMove tests use for hitting an agent.
    t.mover->UpdateCollisionMsg(targetNode, Vec3f(0, 0, 4), ColFlagHigh(0x8000) | 0x2, 0);
    // The target's single mover answers its contact number, 0.
    const std::vector<MoveMsg> own = {{t.agent, MOVE_MSG_HIT_AGENT, target, 0.0f},
                                      {t.agent, MOVE_MSG_TARGET_AGENT, target, THROW_NO_PARAM},
                                      {t.agent, MOVE_MSG_TARGET_MOVER, t.mover, 0.0f}};
    const std::vector<MoveMsg> toThrower = {{thrower, MOVE_MSG_TARGET_AGENT, target, THROW_NO_PARAM},
                                            {thrower, MOVE_MSG_THROWER_AGENT, t.agent, 0.0f},
                                            {thrower, MOVE_MSG_TARGET_MOVER, t.mover, 0.0f}};
    // Three messages to the stone's agent, three to the thrower and none to the target, each list
    // in exactly this order.
    EXPECT_EQ(MoverEnv::To(t.agent), own);
    EXPECT_EQ(MoverEnv::To(thrower), toThrower);
    EXPECT_TRUE(MoverEnv::To(target).empty());
    // The target's mover got the contact.
    ObjectMove_Z* tm = target->GetObjectMove();
    // The target's mover stores the contact point exactly.
    ExpectVec(tm->GetCollideData(0).m_Point, 0, 0, 4, 0.0f);

    // A scenery hit: 73 to itself, 75 to the thrower; a depth surface: nothing.
    MoveLog().clear();
    // A node-less hit with flag 0x2 is scenery; the second call, with flag 0x8, must add nothing,
    // so the log holds only the two messages of the first.
    t.mover->UpdateCollisionMsg(nullptr, Vec3f(0, 0, 0), 0x2, 0);
    t.mover->UpdateCollisionMsg(nullptr, Vec3f(0, 0, 0), 0x8, 0);
    EXPECT_EQ(MoveLog(), (std::vector<MoveMsg>{{t.agent, MOVE_MSG_HIT_SCENERY, t.agent, THROW_NO_PARAM},
                                               {thrower, MOVE_MSG_THROWER_SCENERY, t.agent, THROW_NO_PARAM}}));
}

TEST(ObjectThrow_Z, WhileTheThrowerIsExemptAGroundHitNeitherStopsNorSlowsIt)
{
    ThrowSetUp t(Vec3f(0, 1, 0));
    Node_ZHdl throwerNode = t.env.Place("Thrower", t.env.Ball("ThrowerObj"), Vec3f(0, 0, 0));
    RecThrow_Z* thrower = t.env.Agent<RecThrow_Z>("RecThrow_Z", throwerNode);
    ObjectMoveData_Z d;
    d.m_Thrower = thrower->GetObjectMove();
    // No target and no launch speed are set; only the thrower matters here.
    t.mover->UnLinkThrow(&d);
    t.mover->GetLastEffectiveSpeed(0) = Vec3f(0, -1, 0);      // slower than the rest speed
    ColLineResult_Z hit;
    hit.m_Normal = Vec3f(0, 1, 0);
    hit.m_CollisionFlag = 0x2;
    hit.m_pNode = nullptr;
    Vec3f dir, at;
    // While the thrower is the no-collision owner, a floor hit at speed 1, below the rest speed 2,
    // still returns 0, meaning not stopped.
    EXPECT_EQ(t.mover->UpdateObjectsMove(hit, dir, at, 0), 0);
    ExpectVec(t.mover->GetLastEffectiveSpeed(0), 0, 1, 0, 1e-6f);   // reflected, not scaled
    // An empty handle clears the exemption; the same floor hit below the rest speed now returns 1
    // and stops the stone.
    t.mover->SetOwnerNoCollision(ObjectMove_ZHdl());
    EXPECT_EQ(t.mover->UpdateObjectsMove(hit, dir, at, 0), 1);
}

TEST(ObjectThrow_Z, TheThrownObjectIsExemptFromItsThrowerUntilTheyPart)
{
    // The stone at the origin and the thrower ball at z 0.3 start overlapping.
    ThrowSetUp t(Vec3f(0, 0, 0));
    Node_ZHdl throwerNode = t.env.Place("Thrower", t.env.Ball("ThrowerObj"), Vec3f(0, 0, 0.3f));
    RecThrow_Z* thrower = t.env.Agent<RecThrow_Z>("RecThrow_Z", throwerNode);
    ObjectMove_Z* tm = thrower->GetObjectMove();
    // The thrower's object answers the sphere test with one contact while they overlap.
    ColTestObject_Z* throwerObj = static_cast<ColTestObject_Z*>(static_cast<Object_Z*>(throwerNode->GetObject()));
    ColSphereResult_Z c{};
    c.m_Normal = Vec3f(0, 0, -1);
    c.m_Distance = 0.1f;
    // One contact makes the thrower's object report an overlap with the stone's sphere for as long
    // as the list is not empty.
    throwerObj->m_Contacts = {c};
    ObjectMoveData_Z d;
    d.m_fGravity = 0.0f;
    d.m_Thrower = ObjectMove_ZHdl(tm->GetHandle());
    d.m_LaunchSpeed = Vec3f(0, 0, -1);
    t.mover->UnLinkThrow(&d);
    // The exemption is set both ways: the launch made the stone ignore the thrower, and this makes
    // the thrower ignore the stone.
    tm->SetOwnerNoCollision(ObjectMove_ZHdl(t.mover->GetHandle()));
    t.env.Step(t.mover, DT);
    // While they still overlap, the stone keeps its exemption.
    EXPECT_TRUE(t.mover->GetOwnerNoCollision().IsValid());
    EXPECT_TRUE(throwerNode->GetFlags() & NODE_COLLIDABLE);       // restored after the step
    // With no contacts the two have parted, so the next step must drop both exemptions.
    throwerObj->m_Contacts.clear();
    t.env.Step(t.mover, DT);
    EXPECT_FALSE(t.mover->GetOwnerNoCollision().IsValid());
    EXPECT_FALSE(tm->GetOwnerNoCollision().IsValid());
    // The thrower's node is collidable at the end of a step whether or not the exemptions were
    // dropped.
    EXPECT_TRUE(throwerNode->GetFlags() & NODE_COLLIDABLE);
}

TEST(ObjectThrow_Z, CarryingAndDroppingRestoresTheObjectsBits)
{
    ThrowSetUp t(Vec3f(0, 0, 0));
    Node_ZHdl carrierNode = t.env.Place("Carrier", t.env.Ball("CarrierObj"), Vec3f(0, 0, 2));
    RecThrow_Z* carrier = t.env.Agent<RecThrow_Z>("RecThrow_Z", carrierNode);
    ObjectThrow_Z* cm = MoverEnv::MoverOf<ObjectThrow_Z>(carrier);
    Node_ZHdl otherNode = t.env.Place("Other", t.env.Ball("OtherObj"), Vec3f(0, 0, 4));
    RecThrow_Z* other = t.env.Agent<RecThrow_Z>("RecThrow_Z", otherNode);
    ObjectThrow_Z* om = MoverEnv::MoverOf<ObjectThrow_Z>(other);
    ASSERT_TRUE(cm && om);
    t.mover->DisableFlag(MOVE_MIRROR, 0);                           // shadow and volumes on, mirror off
    // Snapshot of the stone's bits before pick-up, compared after the drop.
    const u64 before = t.mover->GetFlag(0);
    // A non-zero speed, to show that a pick-up zeroes it.
    t.mover->GetLastEffectiveSpeed(0) = Vec3f(1, 2, 3);
    cm->SetCarrying(ObjectThrow_ZHdl(t.mover->GetHandle()), 0.25f);
    EXPECT_EQ(t.mover->GetCarrier().GetPtr(), cm);
    EXPECT_EQ(cm->GetCarrying().GetPtr(), t.mover);
    // The carry time passed as 0.25 is stored negated, as -0.25.
    EXPECT_FLOAT_EQ(cm->GetCarryTime(), -0.25f);
    ExpectVec(t.mover->GetLastEffectiveSpeed(0), 0, 0, 0, 0.0f);
    // Pick-up saved the shadow and volume bits that were on, and not the mirror bit that was off.
    EXPECT_TRUE(t.mover->IsFlagEnable(MOVE_SAVED_SHADOW | MOVE_SAVED_VOLUME, 0));
    EXPECT_FALSE(t.mover->IsFlagEnable(MOVE_SAVED_MIRROR, 0));
    // Carried objects do not collide with their carrier: both nodes leave the queries.
    cm->DisableCollision(0.5f, 0);
    EXPECT_FALSE(t.node->GetFlags() & NODE_COLLIDABLE);
    EXPECT_FALSE(carrierNode->GetFlags() & NODE_COLLIDABLE);
    // Restoring makes the stone's node collidable again.
    cm->RestoreCollision(0);
    EXPECT_TRUE(t.node->GetFlags() & NODE_COLLIDABLE);
    // The 0.5 passed to DisableCollision has been added to the carry time: -0.25 + 0.5 = 0.25.
    EXPECT_FLOAT_EQ(cm->GetCarryTime(), 0.25f);

    // While carried its bits change; the drop (65 from the object's agent to the carrier's)
    // puts them back as they were at the pick-up, on both sides.
    t.mover->EnableFlag(MOVE_MIRROR, 0);
    // Bits changed while carried: mirror now on, shadow and volume now off.
    t.mover->DisableFlag(MOVE_SHADOW | MOVE_COL_VOLUME, 0);
    MoveLog().clear();
    // An empty handle drops the carried object.
    cm->SetCarrying(ObjectThrow_ZHdl(), 0.0f);
    EXPECT_EQ(MoveLog(), (std::vector<MoveMsg>{{carrier, MOVE_MSG_DROPPED, t.agent, THROW_NO_PARAM}}));
    EXPECT_FALSE(cm->GetCarrying().IsValid());
    EXPECT_FALSE(t.mover->GetCarrier().IsValid());
    // Only the three saved bits are compared, and they equal the snapshot taken before the
    // pick-up.
    EXPECT_EQ(t.mover->GetFlag(0) & (MOVE_SHADOW | MOVE_COL_VOLUME | MOVE_MIRROR),
              before & (MOVE_SHADOW | MOVE_COL_VOLUME | MOVE_MIRROR));

    // Another carrier takes it from the first, which drops it first.
    cm->SetCarrying(ObjectThrow_ZHdl(t.mover->GetHandle()), 0.0f);
    MoveLog().clear();
    // Taking over an object that is already carried sends exactly one drop message, to the first
    // carrier's agent, and none to the new carrier's.
    om->SetCarrying(ObjectThrow_ZHdl(t.mover->GetHandle()), 0.0f);
    EXPECT_EQ(MoveLog(), (std::vector<MoveMsg>{{carrier, MOVE_MSG_DROPPED, t.agent, THROW_NO_PARAM}}));
    EXPECT_FALSE(cm->GetCarrying().IsValid());
    EXPECT_EQ(t.mover->GetCarrier().GetPtr(), om);
    EXPECT_EQ(om->GetCarrying().GetPtr(), t.mover);
    (void)other;
}

TEST(ObjectThrow_Z, SetLastRotTurnsOverFifthOfASecondThenStops)
{
    ThrowSetUp t(Vec3f(0, 0, 0));
    // The target rotation handed to SetLastRot; the loop below measures how the current rotation
    // approaches it.
    const Quat target(1.0f, Vec3f(0, 1, 0));
    t.mover->SetLastRot(target);
    Quat last = t.mover->GetCurRot();
    int turning = 0;
    for (int i = 0; i < 30; ++i) {
        // Positions are all zero, so only the rotation changes from frame to frame.
        t.mover->Update(Vec3f(0, 0, 0), Vec3f(0, 0, 0), Vec3f(0, 0, 1), DT, 0);
        const Quat q = t.mover->GetCurRot();
        // A frame counts as turning when w or y of the rotation changed since the previous frame.
        turning += (q.w != last.w || q.y != last.y);
        last = q;
    }
    // k grows from 0 (no change) to 1 over 0.2 s: about eleven turning frames.
    EXPECT_GE(turning, 10);
    EXPECT_LE(turning, 12);
    // An absolute dot product over w and y near 1 means the final rotation equals the target up to
    // sign, since q and -q are the same rotation.
    EXPECT_NEAR(std::fabs(last.w * target.w + last.y * target.y), 1.0f, 0.02f);
}
