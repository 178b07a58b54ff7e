// The character mover's collision step: sub-steps, ground following on ledges and slopes,
// push-out of walls and ceilings with their result bits, the aim point, riding a support,
// characters without a sphere, rising, vehicles, the sphere set, the carry pick-up test, the
// collect query and the carried object's shadow and trigger volumes.
#include "Support/MoverTestEnv.h"
#include "Support/AnimTestEnv.h"
#include "Agents/LodAgent_Z.h"
#include "AnimWriters.h"
#include "Geometry/Skel_Z.h"
#include "Move/LodMove_Z.h"
#include "Move/VehiculeMove_Z.h"
#include "Render/Node_Z.h"
#include <cmath>
#include <string>
#include <vector>

namespace {

using Tri = ColTestObject_Z::Tri;

// Arguments of one collect query as the probe saw them, kept so tests can check the sphere's
// place, the direction and the length.
struct CollectCall {
    Sphere_Z sphere;
    Vec3f dir;
    f32 length;
};

// Records the sub-steps, the sphere set of the last one and the collect answers asked for.
#define PROBE_BODY(Base)                                                                                          \
    void UpdateCollisionMovingSphere(World_Z* w, const Vec3f& start, const Vec3f& step, LodSphereArray_Z& spheres, \
                                     ColLineResult_Z& result, Vec3f& newPos) override                             \
    {                                                                                                             \
        ++subSteps;                                                                                               \
        lastSpheres.assign(spheres.begin(), spheres.end());                                                       \
        Base::UpdateCollisionMovingSphere(w, start, step, spheres, result, newPos);                               \
    }                                                                                                             \
    void UpdateSphereCollisionCollectable(World_Z*, Sphere_Z& s, Vec3f& dir, f32 length) override                 \
    {                                                                                                             \
        collects.push_back({s, dir, length});                                                                     \
    }                                                                                                             \
    int subSteps = 0;                                                                                             \
    std::vector<Sphere_Z> lastSpheres;                                                                            \
    std::vector<CollectCall> collects;

// Character mover with the probe overrides. Each moving-sphere call counts as one sub-step and
// copies the sphere set before the real sweep runs. The collect query is only recorded and never
// run.
class ProbeLod_Z : public LodMove_Z {
    REGISTRY_CLASS_Z(ProbeLod_Z, LodMove_Z)
public:
    PROBE_BODY(LodMove_Z)
};
HANDLE_CLASS_Z(ProbeLod_Z)
class ProbeVehicule_Z : public VehiculeMove_Z {
    REGISTRY_CLASS_Z(ProbeVehicule_Z, VehiculeMove_Z)
public:
    // The vehicle mover with the same probes, to show which of the two calls it makes.
    PROBE_BODY(VehiculeMove_Z)
};
HANDLE_CLASS_Z(ProbeVehicule_Z)

// Agents that refuse every interaction.
class RefuseThrow_Z : public Throwable_Z {
    AGENT_CLASS_Z(RefuseThrow_Z, Throwable_Z)
public:
    static void InitClass() { Throwable_Z::InitClass(); DeclareClass<RefuseThrow_Z>({}); }
    // Always refusing lets the pick-up test check that a refusal from either side stops a carry.
    bool AuthorizeInteractionWith(Agent_ZHdl&, unsigned long long) override { return false; }
};
class RefuseLod_Z : public LodAgent_Z {
    AGENT_CLASS_Z(RefuseLod_Z, LodAgent_Z)
public:
    static void InitClass() { LodAgent_Z::InitClass(); DeclareClass<RefuseLod_Z>({}); }
    bool AuthorizeInteractionWith(Agent_ZHdl&, unsigned long long) override { return false; }
};

// Two up-facing triangles over [x0, x1] x [z0, z1] at height y.
std::vector<Tri> Floor(f32 x0, f32 x1, f32 z0, f32 z1, f32 y)
{
    // Both triangles share the diagonal from (x0, z1) to (x1, z0) and together cover the
    // rectangle.
    return {{Vec3f(x0, y, z0), Vec3f(x0, y, z1), Vec3f(x1, y, z0)}, {Vec3f(x1, y, z1), Vec3f(x1, y, z0), Vec3f(x0, y, z1)}};
}
// A down-facing square at height y (a ceiling).
std::vector<Tri> Ceiling(f32 y)
{
    // A 16 by 16 square like a floor, but wound the other way.
    return {{Vec3f(-8, y, -8), Vec3f(8, y, -8), Vec3f(-8, y, 8)}, {Vec3f(8, y, 8), Vec3f(-8, y, 8), Vec3f(8, y, -8)}};
}
// A wall across z facing +z.
std::vector<Tri> WallFacingPlusZ(f32 z)
{
    // Spans x from -8 to 8 and y from -7.6 to 8.4 in the plane z.
    return {{Vec3f(-8, -7.6f, z), Vec3f(8, -7.6f, z), Vec3f(-8, 8.4f, z)}, {Vec3f(8, 8.4f, z), Vec3f(-8, 8.4f, z), Vec3f(8, -7.6f, z)}};
}
// Bounding sphere given to hand-built triangle sets; radius 12 holds every corner used here, the
// farthest being about 11.6 from the origin.
const Sphere_Z BIG(Vec3f(0, 0, 0), 12.0f);

// What one collision step reports: the start, the position after the step, the aim point and the
// mover's flags after collisions are restored.
struct Frame {
    Vec3f pos, newPos, aim;
    u64 flags;
};

// One world with characters moved by the collision step alone.
struct Scene {
    MoverEnv env;

    // Registers the probe movers and refusing agents under the names the tests create them by, and
    // empties the shared call log so counts start at zero.
    Scene()
    {
        env.cm().Register<ProbeLod_Z>("ProbeLod", "LodMove");
        env.cm().Register<ProbeVehicule_Z>("ProbeVehicule", "VehiculeMove");
        env.RegisterAgent<RefuseThrow_Z>("RefuseThrow_Z", "Throwable_Z");
        env.RegisterAgent<RefuseLod_Z>("RefuseLod_Z", "LodAgent_Z");
        ColTestCalls().clear();
    }
    // Emptied again so calls from this scene never reach the next one.
    ~Scene() { ColTestCalls().clear(); }

    // A character agent of class agentClass at `at` showing obj, moved by a mover of class cls.
    template <class M = ProbeLod_Z>
    M* Character(const char* name, const Object_ZHdl& obj, const Vec3f& at, const char* cls = "ProbeLod",
                 const char* agentClass = "LodAgent_Z")
    {
        Node_ZHdl n = env.Place(name, obj, at);
        LodAgent_Z* a = env.Agent<LodAgent_Z>(agentClass, n);
        BaseObject_ZHdl h = env.cm().NewObject(Name_Z(cls));
        M* m = dynamic_cast<M*>(h.GetPtr());
        // The agent or the mover may fail to have the expected type; callers assert on the
        // nullptr.
        if (!a || !m) return nullptr;
        // The agent takes the mover and the mover is pointed at the node, so the step reads the
        // node's place.
        a->SetObjectMove(h);
        m->SetNodeObject(n);
        return m;
    }
    // A character whose body sphere of radius r is centred cy above its feet.
    ProbeLod_Z* Hero(const Vec3f& at, f32 r = 0.5f, f32 cy = 0.5f)
    {
        return Character("Hero", Object_ZHdl(env.Body("HeroLod", r, cy)), at);
    }
    // One collision step for the move; apply: the positional update follows.
    Frame Run(LodMove_Z* m, const Vec3f& move, bool apply = false, f32 dt = 1.0f / 60.0f)
    {
        const Vec3f pos = m->GetPos(0);
        Vec3f newPos, front;
        // Only front is kept from this call: newPos is overwritten with pos plus move, so each
        // test chooses the move while the aim still follows the mover's heading.
        m->ComputeNewPos(pos, newPos, front, 0.0f, 0);
        newPos = pos + move;
        // The step runs between DisableCollision and RestoreCollision, and the flags are read only
        // after the restore.
        m->DisableCollision(dt, 0);
        Vec3f aim = newPos + front;
        m->UpdateCollision(env.world, pos, newPos, aim, front, dt, 0);
        if (apply) {
            // With apply, the mover's positional update runs and the node is refreshed, so a later
            // step starts from the applied place.
            m->Update(pos, newPos, aim, dt, 0);
            if (Node_Z* n = m->GetNodeObject(0)) n->Update();
        }
        m->RestoreCollision(0);
        return {pos, newPos, aim, m->GetFlag(0)};
    }
    static int Calls(Node_Z* node, const char* slot)
    {
        int n = 0;
        // Counts log entries for one node and one query slot, such as lines or sphere.
        for (const ColTestCall& c : ColTestCalls()) n += c.node == node && c.slot == slot;
        return n;
    }
};

void Turn(Node_Z* n, f32 yaw)
{
    // Yaw turns about +y; Changed then Update refresh the world transform that the step reads the
    // heading from.
    n->SetRotation(Quat(yaw, Vec3f(0, 1, 0)));
    n->Changed();
    n->Update();
}

} // namespace

TEST(LodMoveColl_Z, SubStepsFollowTheMoveLengthAndAZeroMoveStaysOnTheGround)
{
    struct Case { f32 radii; int subSteps; };
    // Each move is radii half-units along x, with body radius 0.5. The counts fit one sub-step per
    // quarter unit of move, rounded up and never fewer than one: 1.2 radii is 0.6, or 2.4
    // quarters, so 3 sub-steps.
    const Case cases[] = {{0.0f, 1}, {0.4f, 1}, {1.2f, 3}, {2.0f, 4}};
    for (const Case& c : cases) {
        Scene s;
        Node_ZHdl ground = s.env.Ground("Ground", 0.0f);
        ProbeLod_Z* hero = s.Hero(Vec3f(0.5f, 0, 0.5f));
        ASSERT_NE(hero, nullptr);
        // Drops calls made while the hero was placed, so only this step's queries are counted.
        ColTestCalls().clear();
        const Vec3f move(c.radii * 0.5f, 0, 0);
        const Frame f = s.Run(hero, move);
        EXPECT_EQ(hero->subSteps, c.subSteps) << c.radii;
        // The character moves the full length along the floor and stays at height 0.
        ExpectVec(f.newPos, 0.5f + move.x, 0.0f, 0.5f, 1e-5f);
        // Two segments per sub-step and one sphere query per sphere (body and feet).
        EXPECT_EQ(Scene::Calls(ground, "lines"), 2 * c.subSteps) << c.radii;
        EXPECT_EQ(Scene::Calls(ground, "sphere"), 2 * c.subSteps) << c.radii;
        EXPECT_TRUE(f.flags & MOVE_GROUND_ACCEPTED);
        // Only the zero move reports no horizontal motion.
        EXPECT_EQ((f.flags & MOVE_NO_HORIZONTAL) != 0, c.radii == 0.0f) << c.radii;
        EXPECT_FALSE(f.flags & (MOVE_WALL | MOVE_CEILING | MOVE_HEAD_ON | MOVE_ON_GROUND));
    }
}

TEST(LodMoveColl_Z, WalkingOffALedgeFollowsADropOnlyWhenKeptOnTheGround)
{
    // Upper ground for x < 0 at height 0, lower ground for x > 0 at -drop; level walk along +x.
    struct Case { f32 startX; bool keep; f32 drop; f32 stepY; f32 wantY; };
    const Case cases[] = {
        {-0.1f, true, 0.4f, 0.0f, -0.4f},       // over the edge: the snap finds the lower ground
        {-0.1f, false, 0.4f, 0.0f, 0.0f},
        {0.1f, true, 0.4f, 0.0f, -0.4f},        // already off: the first probe finds it
        {0.1f, true, 0.6f, 0.0f, 0.0f},         // beyond half a unit: level
        {0.1f, true, 0.55f, -0.1f, -0.55f},     // the own step's downward part reaches further
        {0.1f, false, 0.4f, 0.0f, 0.0f},
        {0.1f, false, 0.4f, -0.1f, -0.1f},      // only the own step's downward part
    };
    for (const Case& c : cases) {
        Scene s;
        s.env.Tris("Upper", Floor(-8, 0, -8, 8, 0), BIG);
        s.env.Tris("Lower", Floor(0, 8, -8, 8, -c.drop), BIG);
        ProbeLod_Z* hero = s.Hero(Vec3f(c.startX, 0, 0.5f));
        ASSERT_NE(hero, nullptr);
        if (c.keep) hero->EnableFlag(MOVE_STICK_TO_GROUND);
        // The walk ends at x 0.2 from -0.1 and at 0.3 from 0.1, past the edge at 0 in both.
        const Vec3f move(0.3f - (c.startX < 0 ? 0.0f : 0.1f), c.stepY, 0);
        const Frame f = s.Run(hero, move);
        const std::string at = "start " + std::to_string(c.startX) + " keep " + std::to_string(c.keep) + " drop " +
                               std::to_string(c.drop) + " step " + std::to_string(c.stepY);
        EXPECT_NEAR(f.newPos.y, c.wantY, 1e-5f) << at;
        EXPECT_NEAR(f.newPos.x, c.startX + move.x, 1e-5f) << at;
        // Landing on the lower ground is reported only when the character is kept on the ground
        // and ends below the upper level.
        const bool landed = c.keep && c.wantY < 0.0f;
        EXPECT_EQ((f.flags & MOVE_ON_GROUND) != 0, landed) << at;
    }
}

TEST(LodMoveColl_Z, AStepOnASlopeMovesItsLengthAlongTheSlope)
{
    // A 30 degree ramp rising along +x through the origin; the body sphere's centre is high
    // enough that it never touches the ramp, and no foot sphere is swept.
    const f32 t = std::tan(0.5235988f);
    // Ramp height at x, rising tan 30° per unit.
    auto y = [t](f32 x) { return x * t; };
    const std::vector<Tri> ramp = {{Vec3f(-4, y(-4), -4), Vec3f(-4, y(-4), 4), Vec3f(4, y(4), -4)},
                                   {Vec3f(4, y(4), 4), Vec3f(4, y(4), -4), Vec3f(-4, y(-4), 4)}};
    struct Case { f32 moveX; int subSteps; };
    // 0.6 is 2.4 quarter units, giving 3 sub-steps, like a level walk of that length.
    for (const Case c : {Case{0.2f, 1}, Case{-0.2f, 1}, Case{0.6f, 3}}) {
        Scene s;
        s.env.Tris("Ramp", ramp, BIG);
        // Off the grid's cell lines: a vertical probe exactly on one gathers no candidate.
        ProbeLod_Z* hero = s.Hero(Vec3f(0.37f, y(0.37f), 0.5f), 0.5f, 1.0f);
        ASSERT_NE(hero, nullptr);
        hero->EnableFlag(MOVE_STICK_TO_GROUND);
        const Frame f = s.Run(hero, Vec3f(c.moveX, 0, 0));
        const Vec3f d = f.newPos - f.pos;
        EXPECT_EQ(hero->subSteps, c.subSteps);
        // The whole step length goes along the ramp: 0.2 gives 0.2·0.866 = 0.173 in x and 0.2·0.5
        // = 0.1 in y, and a backward move goes down by the same amounts.
        EXPECT_NEAR(d.GetNorm(), std::fabs(c.moveX), 1e-4f) << c.moveX;
        EXPECT_NEAR(d.x, c.moveX * 0.8660254f, 1e-4f) << c.moveX;     // less horizontal progress
        EXPECT_NEAR(d.y, c.moveX * 0.5f, 1e-4f) << c.moveX;
        EXPECT_NEAR(d.z, 0.0f, 1e-5f);
        // Both ground bits are set on the ramp.
        EXPECT_EQ(f.flags & (MOVE_ON_GROUND | MOVE_GROUND_ACCEPTED), MOVE_ON_GROUND | MOVE_GROUND_ACCEPTED);
        EXPECT_FALSE(f.flags & (MOVE_WALL | MOVE_CEILING));
    }
}

TEST(LodMoveColl_Z, ContactsPushOutOfWallsAndCeilingsButNeverUp)
{
    enum Layout { FLOOR_ONLY, OPPOSITE_WALLS, CEILING, WALL_AHEAD };
    struct Case {
        const char* name;
        Layout layout;
        f32 bodyY;              // the body sphere's centre height (radius 0.5)
        Vec3f start, move, want;
        u64 bits;               // of wall, ceiling and head-on
    };
    // With radius 0.5, the floor case sinks the centre 0.2 into the floor. The walls at z 0.35 and
    // -0.25 are each 0.3 from a centre at 0.05, so both overlap by 0.2. The ceiling at 0.8
    // overlaps a sphere reaching 1.0 by 0.2. Head-on stops where the sphere's front meets the
    // wall, at 0.65 - 0.5 = 0.15.
    const Case cases[] = {
        // A body sphere sunk into the floor: a straight-up contact pushes nothing.
        {"floor", FLOOR_ONLY, 0.3f, {0.5f, 0, 0.5f}, {0.1f, 0, 0}, {0.6f, 0, 0.5f}, 0},
        // Equal depths on both sides cancel: no push-out, but a wall contact.
        {"opposite walls", OPPOSITE_WALLS, 0.5f, {0.5f, 0, 0.05f}, {0.1f, 0, 0}, {0.6f, 0, 0.05f}, MOVE_WALL},
        // Pushed down, then snapped back onto the floor.
        {"ceiling", CEILING, 0.5f, {0.5f, 0, 0.5f}, {0.1f, 0, 0}, {0.6f, 0, 0.5f}, MOVE_CEILING},
        // Straight into a wall at z = 0.65: stopped at the wall's touch, blocked head-on.
        {"head-on", WALL_AHEAD, 0.5f, {0.5f, 0, 0.05f}, {0, 0, 0.2f}, {0.5f, 0, 0.15f}, MOVE_WALL | MOVE_HEAD_ON},
        // Along the wall with a little towards it: pushed back out, not head-on.
        {"glancing", WALL_AHEAD, 0.5f, {0.5f, 0, 0.15f}, {0.2f, 0, 0.05f}, {0.7f, 0, 0.15f}, MOVE_WALL},
    };
    for (const Case& c : cases) {
        Scene s;
        s.env.Ground("Ground", 0.0f);
        if (c.layout == OPPOSITE_WALLS) {
            // The helper wall at 0.35 and a hand-built wall facing +z at -0.25 lie on either side
            // of the start.
            s.env.Wall("WallFront", 0.35f);
            s.env.Tris("WallBack", WallFacingPlusZ(-0.25f), BIG);
        }
        if (c.layout == CEILING) s.env.Tris("Ceiling", Ceiling(0.8f), BIG);
        if (c.layout == WALL_AHEAD) s.env.Wall("Wall", 0.65f);
        ProbeLod_Z* hero = s.Hero(c.start, 0.5f, c.bodyY);
        ASSERT_NE(hero, nullptr);
        const Frame f = s.Run(hero, c.move);
        ExpectVec(f.newPos, c.want.x, c.want.y, c.want.z, 1e-4f);
        // Only the wall, ceiling and head-on bits are compared; ground acceptance is checked on
        // its own.
        EXPECT_EQ(f.flags & (MOVE_WALL | MOVE_CEILING | MOVE_HEAD_ON), c.bits) << c.name;
        EXPECT_TRUE(f.flags & MOVE_GROUND_ACCEPTED) << c.name;
        // The aim looks along the wanted move even when a wall stopped it.
        const Vec3f aim = f.newPos + c.move;
        ExpectVec(f.aim, aim.x, aim.y, aim.z, 1e-5f);
    }
}

TEST(LodMoveColl_Z, WithoutAHorizontalMoveTheAimKeepsTheHeading)
{
    struct Case { Vec3f move; f32 yaw; Vec3f front; };
    // Yaw 0 faces +z and a quarter turn faces +x; these are the fronts the aim must follow.
    const Case cases[] = {
        {{0, 0, 0}, 0.0f, {0, 0, 1}},
        {{0, 0, 0}, 1.5707963f, {1, 0, 0}},
        {{0, -0.1f, 0}, 1.5707963f, {1, 0, 0}},      // falling straight down back onto the floor
        {{0.0005f, 0, 0}, 0.0f, {0, 0, 1}},          // below 0.000001 squared
    };
    for (const Case& c : cases) {
        Scene s;
        s.env.Ground("Ground", 0.0f);
        ProbeLod_Z* hero = s.Hero(Vec3f(0.5f, 0, 0.5f));
        ASSERT_NE(hero, nullptr);
        Turn(hero->GetNodeObject(0), c.yaw);
        const Frame f = s.Run(hero, c.move);
        // Even the 0.0005 sideways move counts as none, since its square, 2.5e-7, is under the
        // threshold.
        EXPECT_TRUE(f.flags & MOVE_NO_HORIZONTAL);
        EXPECT_NEAR(f.newPos.y, 0.0f, 1e-5f);
        const Vec3f aim = f.newPos + c.front;
        ExpectVec(f.aim, aim.x, aim.y, aim.z, 1e-4f);
    }
}

TEST(LodMoveColl_Z, ACharacterRidesItsSupportAndKeepsItsHeadingOnIt)
{
    Scene s;
    Node_ZHdl platform = s.env.Ground("Platform", 0.0f);
    // Contact with this node links the character to it, so the character follows the node's
    // motion.
    platform->SetFlags(platform->GetFlags() | NODE_LINK_ON_CONTACT);
    ProbeLod_Z* hero = s.Hero(Vec3f(0.5f, 0, 0.5f));
    ASSERT_NE(hero, nullptr);
    // A first zero move with the update applied sets up the link, with the contact at the feet.
    s.Run(hero, Vec3f(0, 0, 0), true);
    Vec3f contact, local, offset;
    EXPECT_EQ(hero->GetLinkCollisionNode(contact, local, offset, 0), platform.GetPtr());
    ExpectVec(contact, 0.5f, 0.0f, 0.5f, 1e-5f);

    // Shifting the platform by 1 in x, updating the world and taking a second zero move carries
    // the hero from x 0.5 to 1.5.
    platform->SetTranslation(Vec3f(1, 0, 0));
    platform->Changed();
    s.env.world->Update(0.0f);
    const Frame f = s.Run(hero, Vec3f(0, 0, 0), true);
    ExpectVec(f.newPos, 1.5f, 0.0f, 0.5f, 1e-4f);
    EXPECT_TRUE(f.flags & MOVE_SUPPORT_MOVED);
    ExpectVec(f.aim, 1.5f, 0.0f, 1.5f, 1e-4f);      // the contact's front, carried along
    // Applying the step moves the node too.
    ExpectVec(hero->GetNodeObject(0)->GetWorldTranslation(), 1.5f, 0.0f, 0.5f, 1e-4f);
}

TEST(LodMoveColl_Z, WithoutACollisionSphereTheCharacterGoesWhereItWasSent)
{
    for (bool lod : {true, false}) {
        Scene s;
        Node_ZHdl ground = s.env.Ground("Ground", 0.0f);
        s.env.Wall("Wall", 0.6f);
        Object_ZHdl obj;
        // One body without a collision sphere and one that is not a level-of-detail object;
        // neither collides.
        if (lod) {
            VolLod_ZHdl l = s.env.New<VolLod_ZHdl>("VolLod", "NoBody");
            l->SetSphere(Lod_Z::COLLECT_SPHERE, Sphere_Z(Vec3f(0, 0.5f, 0), 0.5f));
            obj = Object_ZHdl(l);
        } else {
            obj = Object_ZHdl(s.env.Ball("Ball"));      // not a level-of-detail object
        }
        ProbeLod_Z* hero = s.Character("Hero", obj, Vec3f(0.5f, 0.3f, 0));
        ASSERT_NE(hero, nullptr);
        hero->EnableFlag(MOVE_COLLECTABLES);
        ColTestCalls().clear();
        const Vec3f move(0.1f, -0.5f, 1.0f);
        const Frame f = s.Run(hero, move);
        const Vec3f sent = f.pos + move;
        // Zero tolerance: the position is exactly pos plus move, through the wall at 0.6 and below
        // the floor.
        ExpectVec(f.newPos, sent.x, sent.y, sent.z, 0.0f);
        ExpectVec(f.aim, sent.x, sent.y, sent.z + 1.0f, 0.0f);
        // No sub-step runs, so no sweep reaches the probe.
        EXPECT_EQ(hero->subSteps, 0);
        EXPECT_TRUE(hero->collects.empty()) << "no end-of-collision steps";
        EXPECT_EQ(Scene::Calls(ground, "lines") + Scene::Calls(ground, "sphere"), 0);
    }
}

TEST(LodMoveColl_Z, RisingSkipsTheFirstProbeButTheSnapStillLands)
{
    struct Case { bool keep; f32 startY; f32 stepY; f32 wantY; int lines; };
    // A count of one line shows the first probe is skipped while rising; only the falling case
    // runs both probes.
    const Case cases[] = {
        {false, -0.05f, 0.03f, 0.0f, 1},    // ground between the body centre and the feet
        {false, 0.0f, 0.1f, 0.1f, 1},       // 0.1 below the feet: beyond 0.0001
        {true, 0.0f, 0.1f, 0.0f, 1},        // within 0.5001
        {true, 0.35f, 0.2f, 0.55f, 1},      // beyond 0.5001
        {false, 0.0f, -0.1f, 0.0f, 2},      // falling: both probes
    };
    for (const Case& c : cases) {
        Scene s;
        Node_ZHdl ground = s.env.Ground("Ground", 0.0f);
        ProbeLod_Z* hero = s.Hero(Vec3f(0.5f, c.startY, 0.5f));
        ASSERT_NE(hero, nullptr);
        if (c.keep) hero->EnableFlag(MOVE_STICK_TO_GROUND);
        ColTestCalls().clear();
        const Frame f = s.Run(hero, Vec3f(0, c.stepY, 0));
        EXPECT_NEAR(f.newPos.y, c.wantY, 1e-5f) << c.startY << " " << c.stepY;
        EXPECT_EQ(Scene::Calls(ground, "lines"), c.lines) << c.startY << " " << c.stepY;
        // The ground is accepted exactly when the character ends on it at height 0.
        EXPECT_EQ((f.flags & MOVE_GROUND_ACCEPTED) != 0, c.wantY == 0.0f);
    }
}

TEST(LodMoveColl_Z, AVehicleNeverSweepsSpheres)
{
    Scene s;
    Node_ZHdl ground = s.env.Ground("Ground", 0.0f);
    Node_ZHdl wall = s.env.Wall("Wall", 0.6f);
    VolLod_ZHdl body = s.env.Body("CartLod", 0.5f, 0.5f);
    body->SetSphere(Lod_Z::COLLECT_SPHERE, Sphere_Z(Vec3f(0, 0.5f, 0), 0.5f));
    ProbeVehicule_Z* cart = s.Character<ProbeVehicule_Z>("Cart", Object_ZHdl(body), Vec3f(0.5f, 0.3f, 0), "ProbeVehicule");
    ASSERT_NE(cart, nullptr);
    // Neither the sweep flag nor the volume flag is on by default for a vehicle.
    EXPECT_FALSE(cart->IsFlagEnable(MOVE_SWEEP_400 | MOVE_COL_VOLUME, 0));
    cart->EnableFlag(MOVE_COLLECTABLES);
    // A quarter turn makes the front +x, which shows in the aim.
    Turn(cart->GetNodeObject(0), 1.5707963f);
    ColTestCalls().clear();
    const Frame f = s.Run(cart, Vec3f(0, 0, 1.0f));     // through the wall, floating
    // Sent through the wall at z 0.6 at height 0.3, the vehicle ends exactly where it was sent.
    ExpectVec(f.newPos, 0.5f, 0.3f, 1.0f, 0.0f);
    ExpectVec(f.aim, 1.5f, 0.3f, 1.0f, 1e-5f);          // faces its front from where it ends
    EXPECT_EQ(cart->subSteps, 0);
    // No query of any kind reaches the collision test objects.
    EXPECT_TRUE(ColTestCalls().empty());
    ASSERT_EQ(cart->collects.size(), 1u) << "the end-of-collision steps still run";
    // The collect query looks over the full unit of the move.
    EXPECT_NEAR(cart->collects[0].length, 1.0f, 1e-5f);
    (void)ground;
    (void)wall;
}

TEST(LodMoveColl_Z, TheSphereSetHoldsBodyAdditionalCarriedAndFeet)
{
    enum Extra { NONE, ADD, ADD_FLAG_OFF, KEEP, CARRIED, CARRIED_NOT_LINKED, CARRIED_FLAG_OFF };
    struct Case { Extra extra; std::vector<Sphere_Z> want; };
    const Sphere_Z body(Vec3f(0.1f, 0.6f, 0), 0.5f), add(Vec3f(0, 1.4f, 0.2f), 0.3f);
    // The feet sphere is the body sphere 0.05 lower.
    const Sphere_Z feet(Vec3f(0.1f, 0.55f, 0), 0.5f);
    // The carried object's sphere (0, 0.3, 0) r 0.3 on a node at (2, 1, 0.5) scaled by 2, less the start.
    const Vec3f start(0.5f, 0, 0.5f);
    // (2, 1 + 2·0.3, 0.5) minus (0.5, 0, 0.5) is (1.5, 1.6, 0), with radius 2·0.3.
    const Sphere_Z carried(Vec3f(2, 1.6f, 0.5f) - start, 0.6f);
    const Case cases[] = {
        {NONE, {body, feet}},        {ADD, {body, add, feet}},          {ADD_FLAG_OFF, {body, feet}},
        {KEEP, {body}},              {CARRIED, {body, carried, feet}}, {CARRIED_NOT_LINKED, {body, feet}},
        {CARRIED_FLAG_OFF, {body, feet}},
    };
    for (const Case& c : cases) {
        Scene s;
        s.env.Ground("Ground", 0.0f);
        VolLod_ZHdl lod = s.env.New<VolLod_ZHdl>("VolLod", "HeroLod");
        lod->SetSphere(Lod_Z::COL_SPHERE, body);
        if (c.extra == ADD || c.extra == ADD_FLAG_OFF) lod->SetSphere(Lod_Z::COL_SPHERE_ADD, add);
        ProbeLod_Z* hero = s.Character("Hero", Object_ZHdl(lod), start);
        ASSERT_NE(hero, nullptr);
        if (c.extra == ADD_FLAG_OFF) hero->DisableFlag(MOVE_ADD_SPHERE, 0);
        if (c.extra == KEEP) hero->EnableFlag(MOVE_STICK_TO_GROUND);
        // Relies on the enum order, in which the last three values are the carrying cases.
        if (c.extra >= CARRIED) {
            Node_ZHdl boxNode = s.env.Place("Box", Object_ZHdl(s.env.Body("BoxLod", 0.3f, 0.3f)), Vec3f(2, 1, 0.5f));
            boxNode->SetScale(Vec3f(2, 2, 2));
            boxNode->Changed();
            boxNode->Update();
            ObjectThrow_Z* box = MoverEnv::MoverOf<ObjectThrow_Z>(s.env.Agent<RecThrow_Z>("RecThrow_Z", boxNode));
            ASSERT_NE(box, nullptr);
            hero->SetCarrying(ObjectThrow_ZHdl(box->GetHandle()), 0.1f);
            // Without MOVE_CARRY_LINKED on the box, its sphere is left out of the set.
            if (c.extra != CARRIED_NOT_LINKED) box->EnableFlag(MOVE_CARRY_LINKED);
            if (c.extra == CARRIED_FLAG_OFF) hero->DisableFlag(MOVE_CARRIED_SPHERE, 0);
        }
        s.Run(hero, Vec3f(0, 0, 0));
        // The order is body, additional, carried, feet; stick-to-ground leaves the feet sphere
        // out.
        ASSERT_EQ(hero->lastSpheres.size(), c.want.size()) << int(c.extra);
        for (size_t i = 0; i < c.want.size(); ++i) {
            ExpectVec(hero->lastSpheres[i].m_Center, c.want[i].m_Center.x, c.want[i].m_Center.y, c.want[i].m_Center.z,
                      1e-4f);
            EXPECT_NEAR(hero->lastSpheres[i].m_Radius, c.want[i].m_Radius, 1e-4f) << int(c.extra) << " " << i;
        }
    }
}

TEST(LodMoveColl_Z, ThePickUpTestCarriesTheNearestTouchingObjectItMay)
{
    enum Twist { PLAIN, BOX_REFUSES, HERO_REFUSES, HAS_SON, HIDDEN, FROZEN, THROWN, PLAIN_MOVER, NO_AGENT, CARRIED_ELSEWHERE,
                 CHARACTER_CARRIED_ELSEWHERE, NEAREST };
    struct Case { Twist twist; bool carried; };
    const Case cases[] = {
        {PLAIN, true},         {BOX_REFUSES, false}, {HERO_REFUSES, false}, {HAS_SON, false},
        {HIDDEN, false},       {FROZEN, false},      {THROWN, false},       {PLAIN_MOVER, false},
        {NO_AGENT, false},     {CARRIED_ELSEWHERE, false}, {CHARACTER_CARRIED_ELSEWHERE, true}, {NEAREST, true},
    };
    for (const Case& c : cases) {
        Scene s;
        s.env.Ground("Ground", 0.0f);
        VolLod_ZHdl lod = s.env.Body("HeroLod", 0.5f, 0.5f);
        // Once placed, the collect sphere is centred at (0.5, 0.5, 0.5) with radius 0.6.
        lod->SetSphere(Lod_Z::COLLECT_SPHERE, Sphere_Z(Vec3f(0, 0.5f, 0), 0.6f));
        ProbeLod_Z* hero = s.Character("Hero", Object_ZHdl(lod), Vec3f(0.5f, 0, 0.5f), "ProbeLod",
                                       c.twist == HERO_REFUSES ? "RefuseLod_Z" : "LodAgent_Z");
        ASSERT_NE(hero, nullptr);
        hero->EnableFlag(MOVE_CHECK_CARRYING);

        // The candidate answers with its collect sphere.
        auto boxLod = [&](const char* name) {
            VolLod_ZHdl b = s.env.New<VolLod_ZHdl>("VolLod", name);
            b->SetSphere(Lod_Z::COLLECT_SPHERE, Sphere_Z(Vec3f(0, 0.3f, 0), 0.3f));
            return Object_ZHdl(b);
        };
        // The box's collect sphere sits at (1.2, 0.3, 0.5), 0.73 from the hero's and under 0.6 +
        // 0.3, so the two touch.
        Node_ZHdl boxNode = s.env.Place("Box", boxLod("BoxLod"), Vec3f(1.2f, 0, 0.5f));
        // The class depends on the case: a refusing throwable, a plain mover, a character, or the
        // recording throwable.
        const char* agentClass = c.twist == BOX_REFUSES    ? "RefuseThrow_Z"
                                 : c.twist == PLAIN_MOVER ? "RecMove_Z"
                                 : c.twist == CHARACTER_CARRIED_ELSEWHERE ? "LodAgent_Z"
                                                                           : "RecThrow_Z";
        ObjectMove_Z* box = nullptr;
        if (c.twist != NO_AGENT) box = MoverEnv::MoverOf<ObjectMove_Z>(s.env.Agent<MovingAgent_Z>(agentClass, boxNode));
        // Null when the box has no agent or only a plain mover.
        ObjectThrow_Z* boxThrow = dynamic_cast<ObjectThrow_Z*>(box);
        if (c.twist == HAS_SON) boxNode->AddSon(s.env.New<Node_ZHdl>("Node", "Kid"), 0);
        if (c.twist == HIDDEN) boxNode->SetFlags(boxNode->GetFlags() | NODE_NOT_DRAWN);
        if (c.twist == FROZEN) boxNode->SetFlags(boxNode->GetFlags() | NODE_FROZEN);
        // Making the hero the owner the box must not collide with stops the pick-up.
        if (c.twist == THROWN) boxThrow->SetOwnerNoCollision(ObjectMove_ZHdl(hero->GetHandle()));
        if (c.twist == CARRIED_ELSEWHERE || c.twist == CHARACTER_CARRIED_ELSEWHERE) {
            ASSERT_NE(boxThrow, nullptr);
            // A second throwable, far from the hero, set as the box's carrier.
            Node_ZHdl otherNode = s.env.Place("Other", Object_ZHdl(), Vec3f(-5, 0, -5));
            ObjectThrow_Z* other = MoverEnv::MoverOf<ObjectThrow_Z>(s.env.Agent<RecThrow_Z>("RecThrow_Z", otherNode));
            ASSERT_NE(other, nullptr);
            boxThrow->SetCarrier(ObjectThrow_ZHdl(other->GetHandle()));
        }
        Node_ZHdl farNode;
        if (c.twist == NEAREST) {
            // The far box's sphere is 0.82 from the hero's, so it touches too, but the nearer box
            // at 0.73 is taken.
            farNode = s.env.Place("Far", boxLod("FarLod"), Vec3f(0.5f, 0, 1.3f));
            s.env.Agent<RecThrow_Z>("RecThrow_Z", farNode);
        }
        s.Run(hero, Vec3f(0, 0, 0));
        const std::string name = std::to_string(int(c.twist));
        if (c.carried) {
            ASSERT_NE(boxThrow, nullptr);
            EXPECT_EQ(hero->GetCarrying().GetPtr(), boxThrow) << name;
            EXPECT_EQ(boxThrow->GetCarrier().GetPtr(), hero) << name;
        } else {
            EXPECT_FALSE(hero->GetCarrying().IsValid()) << name;
        }
        // The candidate is the touching object whatever the checks after it say.
        const bool touchable = c.twist != HIDDEN && c.twist != FROZEN && c.twist != NO_AGENT;
        // Hidden and frozen nodes, and a box without an agent, give no candidate at all.
        EXPECT_EQ(hero->GetCarryCandidate().m_HasHit != 0, touchable) << name;
        if (touchable) {
            EXPECT_EQ(hero->GetCarryCandidate().m_pNode, boxNode.GetPtr()) << name;
        }
    }
}

TEST(LodMoveColl_Z, TheCollectQueryLooksAlongTheMoveOrStraightUp)
{
    Scene s;
    s.env.Ground("Ground", 0.0f);
    VolLod_ZHdl lod = s.env.Body("HeroLod", 0.5f, 0.5f);
    lod->SetSphere(Lod_Z::COLLECT_SPHERE, Sphere_Z(Vec3f(0, 0.5f, 0), 0.4f));
    ProbeLod_Z* hero = s.Character("Hero", Object_ZHdl(lod), Vec3f(0.5f, 0, 0.5f));
    ASSERT_NE(hero, nullptr);
    const Vec3f pos(0.5f, 0, 0.5f);
    struct Case { Vec3f move; Vec3f dir; f32 length; };
    // A zero move asks straight up over 0.01; a move of (0.3, 0, 0.4) asks along (0.6, 0, 0.8)
    // over its length 0.5.
    for (const Case c : {Case{{0, 0, 0}, {0, 1, 0}, 0.01f}, Case{{0.3f, 0, 0.4f}, {0.6f, 0, 0.8f}, 0.5f}}) {
        hero->collects.clear();
        hero->UpdateCollisionCollectable(s.env.world, pos, pos + c.move);
        ASSERT_EQ(hero->collects.size(), 1u);
        const CollectCall& call = hero->collects[0];
        ExpectVec(call.dir, c.dir.x, c.dir.y, c.dir.z, 1e-5f);
        EXPECT_NEAR(call.length, c.length, 1e-5f);
        ExpectVec(call.sphere.m_Center, 0.5f, 0.5f, 0.5f, 1e-5f);      // where the character is
        EXPECT_NEAR(call.sphere.m_Radius, 0.4f, 1e-6f);
    }
    // Run at the end of the step only with move flag 0x80000.
    hero->collects.clear();
    // The step alone does not query collectables until the flag is on.
    s.Run(hero, Vec3f(0, 0, 0));
    EXPECT_TRUE(hero->collects.empty());
    hero->EnableFlag(MOVE_COLLECTABLES);
    s.Run(hero, Vec3f(0, 0, 0));
    EXPECT_EQ(hero->collects.size(), 1u);

    // A vehicle with a collect sphere is asked first.
    VolLod_ZHdl cartLod = s.env.New<VolLod_ZHdl>("VolLod", "CartLod");
    cartLod->SetSphere(Lod_Z::COLLECT_SPHERE, Sphere_Z(Vec3f(0, 0.2f, 0), 1.5f));
    Node_ZHdl cartNode = s.env.Place("Cart", Object_ZHdl(cartLod), Vec3f(-3, 0, -3));
    ObjectThrow_Z* cart = MoverEnv::MoverOf<ObjectThrow_Z>(s.env.Agent<RecThrow_Z>("RecThrow_Z", cartNode));
    ASSERT_NE(cart, nullptr);
    hero->SetVehicule(ObjectMove_ZHdl(cart->GetHandle()));
    hero->collects.clear();
    hero->UpdateCollisionCollectable(s.env.world, pos, pos);
    ASSERT_EQ(hero->collects.size(), 2u);
    // The vehicle's sphere, radius 1.5, comes before the character's own 0.4.
    EXPECT_NEAR(hero->collects[0].sphere.m_Radius, 1.5f, 1e-6f);
    EXPECT_NEAR(hero->collects[1].sphere.m_Radius, 0.4f, 1e-6f);
    // The vehicle link is cleared before the scene goes.
    hero->SetVehicule(ObjectMove_ZHdl());
}

TEST(LodMoveColl_Z, TheCarrierLendsItsShadowStepToTheCarriedObject)
{
    for (bool savedShadow : {true, false}) {
        Scene s;
        s.env.Ground("Ground", 0.0f);
        ProbeLod_Z* hero = s.Hero(Vec3f(0.5f, 0, 0.5f));
        ASSERT_NE(hero, nullptr);
        Node_ZHdl boxNode = s.env.Place("Box", Object_ZHdl(s.env.Ball("BoxObj")), Vec3f(2, 1, 0.5f));
        ObjectThrow_Z* box = MoverEnv::MoverOf<ObjectThrow_Z>(s.env.Agent<RecThrow_Z>("RecThrow_Z", boxNode));
        ASSERT_NE(box, nullptr);
        hero->SetCarrying(ObjectThrow_ZHdl(box->GetHandle()), 0.1f);
        // The box's own shadow and mirror bits are off, so any height it gets comes from the
        // carrier's step.
        box->DisableFlag(MOVE_SHADOW | MOVE_MIRROR, 0);
        // In the second case the saved bits are cleared too, and the box gets no height.
        if (!savedShadow) box->DisableFlag(MOVE_SAVED_SHADOW | MOVE_SAVED_MIRROR, 0);
        // -1 is the height before any shadow step.
        ASSERT_EQ(box->GetShadowHeight(), -1.0f);
        hero->UpdateShadow(s.env.world, 1.0f / 60.0f, 0);
        // The box's shadow sphere (its bounding sphere, centre 1.5 high) finds the ground.
        if (savedShadow) {
            EXPECT_NEAR(box->GetShadowHeight(), 1.6f, 1e-4f);
        } else {
            EXPECT_EQ(box->GetShadowHeight(), -1.0f);
        }
        // The lent bits are off again after the call.
        EXPECT_FALSE(box->IsFlagEnable(MOVE_SHADOW | MOVE_MIRROR, 0));
    }
}

TEST(LodMoveColl_Z, TheCarriedObjectsVolumeStepRunsFromTheHand)
{
    enum Twist { HAND, NO_HAND, NO_SAVED_VOLUME };
    struct Case { Twist twist; int sweeps; };
    for (const Case c : {Case{HAND, 2}, Case{NO_HAND, 1}, Case{NO_SAVED_VOLUME, 1}}) {
        Scene s;
        // Each case installs its own animation manager for the skeleton it loads.
        gData.m_pAnimationManager = new AnimationManager_Z;
        {
            // The hero's skeleton: a root and, but for one case, the hand bone LINK.
            SkelRecord rec;
            BoneRecord root, hand;
            root.name = "SOL";
            // Naming the second bone TETE leaves the skeleton without LINK.
            hand.name = c.twist == NO_HAND ? "TETE" : "LINK";
            hand.father = "SOL";
            hand.translation = {0.0f, 1.0f, 0.4f};
            rec.bones = {root, hand};
            LinkBones(rec.bones);
            rec.root = "SOL";
            PayloadWriter w;
            WriteSkel(w, "HeroSkel", rec);
            Skel_ZHdl skel = s.env.New<Skel_ZHdl>("Skel", "HeroSkel");
            // The skeleton must load and finish loading before a node can use it.
            ASSERT_FALSE(LoadBytes(*(Skel_Z*)skel, w).failed);
            skel->EndLoad();

            VolLod_ZHdl lod = s.env.Body("HeroLod", 0.5f, 0.5f);
            lod->SetSphere(Lod_Z::COLLECT_SPHERE, Sphere_Z(Vec3f(0, 0.5f, 0), 0.4f));
            Node_ZHdl heroNode = s.env.Place("Hero", Object_ZHdl(lod), Vec3f(0.5f, 0, 0.5f));
            heroNode->SetObjectDatas(ObjectDatas_ZHdl(skel));
            heroNode->SetFlags(heroNode->GetFlags() | NODE_SURFACE_LINK);     // a skinned figure
            LodAgent_Z* agent = s.env.Agent<LodAgent_Z>("LodAgent_Z", heroNode);
            LodMove_Z* hero = MoverEnv::MoverOf<LodMove_Z>(agent);
            ASSERT_NE(hero, nullptr);
            // The mover takes the skeleton from the node's object data.
            ASSERT_EQ(hero->GetSkelObject().GetPtr(), skel.GetPtr());

            VolLod_ZHdl boxLod = s.env.New<VolLod_ZHdl>("VolLod", "BoxLod");
            boxLod->SetSphere(Lod_Z::COLLECT_SPHERE, Sphere_Z(Vec3f(0, 0.3f, 0), 0.3f));
            Node_ZHdl boxNode = s.env.Place("Box", Object_ZHdl(boxLod), Vec3f(-3.5f, 0, -3.5f));
            ObjectThrow_Z* box = MoverEnv::MoverOf<ObjectThrow_Z>(s.env.Agent<RecThrow_Z>("RecThrow_Z", boxNode));
            ASSERT_NE(box, nullptr);
            // Cleared before pick-up in this case only, which is what drops the box's own sweep
            // here.
            if (c.twist == NO_SAVED_VOLUME) box->DisableFlag(MOVE_COL_VOLUME, 0);
            hero->SetCarrying(ObjectThrow_ZHdl(box->GetHandle()), 0.1f);
            // Every case clears the flag after pick-up, so the extra sweep depends on the state
            // when the box was taken up.
            box->DisableFlag(MOVE_COL_VOLUME, 0);

            // A trigger-like object over the whole grid answers every sweep.
            ColTestObject_ZHdl trigger = s.env.New<ColTestObject_ZHdl>("ColTestObject", "Trigger");
            // BIG covers the grid, so any sweep reaches the trigger.
            trigger->Set(BIG);
            Node_ZHdl triggerNode = s.env.Place("Trigger", Object_ZHdl(trigger));
            ColTestCalls().clear();
            const Vec3f pos(0.5f, 0, 0.5f);
            hero->UpdateCollisionVolume(s.env.world, pos, pos + Vec3f(0.1f, 0, 0), 0, 0);
            // The count is the hero's own sweep plus one for the box, and the box's sweep comes
            // only with a LINK bone and a box that had MOVE_COL_VOLUME when taken up.
            EXPECT_EQ(Scene::Calls(triggerNode, "collisions"), c.sweeps) << int(c.twist);
            EXPECT_FALSE(box->IsFlagEnable(MOVE_COL_VOLUME, 0)) << "lent for the one call";
            // Drops the carried box before the skeleton and the manager go.
            hero->SetCarrying(ObjectThrow_ZHdl(), 0.000001f);
        }
        delete gData.m_pAnimationManager;     // as the animation suites do, before the engine stops
        gData.m_pAnimationManager = nullptr;
    }
}
