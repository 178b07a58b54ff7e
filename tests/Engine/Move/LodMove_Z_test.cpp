// The character mover: its modes, turning to its aim, a carried character, placing on a plot,
// a carrier without a hand, and the game's placing of players and "PlayerGotoCoord".
#include "Support/MoverTestEnv.h"
#include "Agents/LodAgent_Z.h"
#include "Move/LodMove_Z.h"
#include "Move/VehiculeMove_Z.h"
#include "Render/Node_Z.h"
#include <algorithm>

namespace {

struct LodSetUp {
    MoverEnv env;
    Node_ZHdl node;
    LodAgent_Z* agent = nullptr;
    LodMove_Z* mover = nullptr;

    explicit LodSetUp(const Vec3f& at, bool withSphere = true)
    {
        node = env.Place("Hero", withSphere ? Object_ZHdl(env.Ball("HeroObj")) : Object_ZHdl(), at);
        agent = env.Agent<LodAgent_Z>("LodAgent_Z", node);
        mover = MoverEnv::MoverOf<LodMove_Z>(agent);
    }
};

// A player class: keeps its ids and declares its mover as the game's player mover.
class TestHero_Z : public LodAgent_Z {
    AGENT_CLASS_Z(TestHero_Z, LodAgent_Z)
public:
    static void InitClass() { LodAgent_Z::InitClass(); DeclareClass<TestHero_Z>({}); }
    void SetPlayerId(long id) override { playerId = s32(id); }
    void SetViewportId(long id) override { viewportId = s32(id); }
    s32 GetViewportId() const override { return viewportId; }
    void RegisterWithGame(Game_ZHdl& g) override
    {
        LodAgent_Z::RegisterWithGame(g);
        if (Game_Z* game = g) game->DeclarePlayerManipulators(playerId, GetPlayAnim(), GetLodMove());
    }
    s32 playerId = -1, viewportId = -1;
};

// The world heading of a node: the angle of its +z axis about y, 0 facing +z.
f32 Heading(Node_Z* n)
{
    const Mat3x3& r = n->GetRotInWorld();
    return std::atan2(r.m[2][0], r.m[2][2]);
}

} // namespace

TEST(LodMove_Z, ModesOfCharactersAndVehicles)
{
    MoverEnv env;
    BaseObject_ZHdl h = env.cm().NewObject(Name_Z("LodMove"));
    LodMove_Z* m = dynamic_cast<LodMove_Z*>(h.GetPtr());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetFlag(0) & 0x1800001u, 0x1800001u);
    EXPECT_TRUE(m->IsLodMove());
    EXPECT_EQ(m->GetCameraId(), -1);
    EXPECT_TRUE(m->IsFocusCameraEnable());
    EXPECT_TRUE(m->IsFixCameraEnable());
    BaseObject_ZHdl v = env.cm().NewObject(Name_Z("VehiculeMove"));
    VehiculeMove_Z* vm = dynamic_cast<VehiculeMove_Z*>(v.GetPtr());
    ASSERT_NE(vm, nullptr);
    EXPECT_FALSE(vm->IsFlagEnable(MOVE_SWEEP_400 | MOVE_COL_VOLUME, 0));
    vm->EnableFlag(MOVE_SWEEP_400 | MOVE_COL_VOLUME, 0);
    vm->Reset();
    EXPECT_FALSE(vm->IsFlagEnable(MOVE_SWEEP_400 | MOVE_COL_VOLUME, 0));
    EXPECT_TRUE(vm->IsLodMove());
}

TEST(LodMove_Z, TheCharacterTurnsUprightToItsAimAndACarriedOneStaysPut)
{
    LodSetUp t(Vec3f(0.5f, 0, 0.5f));
    ASSERT_NE(t.mover, nullptr);
    const Vec3f pos(0.5f, 0, 0.5f), to(1.5f, 0, 0.5f);
    struct Case { Vec3f aim; f32 heading; };
    for (const Case c : {Case{to, 0.0f}, Case{to + Vec3f(1, 0, 0), 1.5707963f}, Case{to + Vec3f(0, 0, -1), 3.1415927f}}) {
        t.mover->Update(pos, to, c.aim, 0.1f, 0);
        t.node->Update();
        ExpectVec(t.node->GetWorldTranslation(), to.x, to.y, to.z, 1e-5f);
        EXPECT_NEAR(std::fabs(Heading(t.node)), c.heading, 2e-3f);
        EXPECT_NEAR(t.node->GetRotInWorld().m[1][1], 1.0f, 1e-4f);     // upright
    }
    // Carried: its own wanted position is ignored.
    Node_ZHdl carrierNode = t.env.Place("Carrier", t.env.Ball("CarrierObj"), Vec3f(3.5f, 0, 0.5f));
    LodAgent_Z* carrier = t.env.Agent<LodAgent_Z>("LodAgent_Z", carrierNode);
    t.mover->SetCarrier(ObjectThrow_ZHdl(carrier->GetObjectMove()->GetHandle()));
    t.mover->Update(pos, Vec3f(9, 9, 9), Vec3f(9, 9, 10), 0.1f, 0);
    t.node->Update();
    ExpectVec(t.node->GetWorldTranslation(), pos.x, pos.y, pos.z, 1e-5f);
}

TEST(LodMove_Z, ACarrierWithoutAHandLetsGoOnBothSides)
{
    LodSetUp t(Vec3f(0.5f, 0, 0.5f));
    Node_ZHdl boxNode = t.env.Place("Box", t.env.Ball("BoxObj"), Vec3f(1.5f, 0, 0.5f));
    RecThrow_Z* box = t.env.Agent<RecThrow_Z>("RecThrow_Z", boxNode);
    ObjectThrow_Z* bm = MoverEnv::MoverOf<ObjectThrow_Z>(box);
    ASSERT_TRUE(t.mover && bm);
    t.mover->SetCarrying(ObjectThrow_ZHdl(bm->GetHandle()), 0.1f);
    ASSERT_EQ(bm->GetCarrier().GetPtr(), t.mover);
    t.mover->SetPos(Vec3f(0.5f, 0, 1.5f), 0);       // holds it: no skeleton, no LINK bone
    EXPECT_FALSE(t.mover->GetCarrying().IsValid());
    EXPECT_FALSE(bm->GetCarrier().IsValid());
    EXPECT_EQ(t.mover->GetCarryState(), 0);
}

namespace {
// A carrier that records its messages.
class RecCarrier_Z : public LodAgent_Z {
    AGENT_CLASS_Z(RecCarrier_Z, LodAgent_Z)
public:
    static void InitClass() { LodAgent_Z::InitClass(); DeclareClass<RecCarrier_Z>({}); }
    MOVE_RECORDER(LodAgent_Z)
};
} // namespace

// Without a hand to hold it the load is dropped as any drop does it: message 65 to the
// carrier from the load, the load's shadow and volume modes back.
TEST(LodMove_Z, ACarrierWithoutAHandDropsItsLoadWithMessage65)
{
    MoverEnv env;
    env.RegisterAgent<RecCarrier_Z>("RecCarrier_Z", "LodAgent_Z");
    Node_ZHdl heroNode = env.Place("Hero", Object_ZHdl(env.Ball("HeroObj")), Vec3f(0.5f, 0, 0.5f));
    RecCarrier_Z* hero = env.Agent<RecCarrier_Z>("RecCarrier_Z", heroNode);
    LodMove_Z* carrier = MoverEnv::MoverOf<LodMove_Z>(hero);
    Node_ZHdl boxNode = env.Place("Box", env.Ball("BoxObj"), Vec3f(1.5f, 0, 0.5f));
    RecThrow_Z* box = env.Agent<RecThrow_Z>("RecThrow_Z", boxNode);
    ObjectThrow_Z* bm = MoverEnv::MoverOf<ObjectThrow_Z>(box);
    ASSERT_TRUE(carrier && bm);
    carrier->SetCarrying(ObjectThrow_ZHdl(bm->GetHandle()), 0.1f);
    bm->DisableFlag(MOVE_SHADOW | MOVE_COL_VOLUME, 0);      // as the carrier's steps lend them
    MoveLog().clear();
    carrier->SetPos(Vec3f(0.5f, 0, 1.5f), 0);               // no skeleton, no LINK bone
    EXPECT_FALSE(carrier->GetCarrying().IsValid());
    EXPECT_FALSE(bm->GetCarrier().IsValid());
    EXPECT_EQ(carrier->GetCarryState(), 0);
    const MoveMsg dropped{hero, 65, box, MSG_NO_PARAM};
    EXPECT_EQ(std::count(MoveLog().begin(), MoveLog().end(), dropped), 1);
    EXPECT_TRUE(bm->IsFlagEnable(MOVE_SHADOW, 0));
    EXPECT_TRUE(bm->IsFlagEnable(MOVE_COL_VOLUME, 0));
}

TEST(LodMove_Z, SetNodeObjectInWorldStandsOnTheGroundOrJustAboveThePlot)
{
    struct Case { bool sphere; bool ground; f32 wantY; };
    const Case cases[] = {
        {false, false, 3.01f},          // nothing within 10 units: 0.01 above the plot
        {false, true, 2.0f},            // no sphere: the ground line's hit
        {true, true, 2.0f + 0.01f},     // the swept sphere (0.5 around the node + 0.5) meets the ground at 2.5
    };
    for (const Case& c : cases) {
        LodSetUp t(Vec3f(-3.5f, 0, -3.5f), c.sphere);
        ASSERT_NE(t.mover, nullptr);
        if (c.ground) t.env.Ground("Ground", 2.0f);
        Node_ZHdl plot = t.env.Place("Plot1", Object_ZHdl(), Vec3f(0.5f, 3.0f, 0.5f));
        Node_ZHdl base = t.env.Place("Start_Base", Object_ZHdl(), Vec3f(4.5f, 3.0f, 0.5f));
        t.mover->SetNodeObjectInWorld(plot, base, t.env.world);
        t.node->Update();
        const Vec3f at = t.node->GetWorldTranslation();
        EXPECT_NEAR(at.x, 0.5f, 1e-4f);
        EXPECT_NEAR(at.z, 0.5f, 1e-4f);
        if (c.sphere) {
            // The sweep's hit point is the sphere's start point at contact (the query starts at the plot).
            EXPECT_NEAR(at.y, 2.5f, 1e-3f) << "sphere";
        } else {
            EXPECT_NEAR(at.y, c.wantY, 1e-4f);
        }
        EXPECT_NEAR(Heading(t.node), 1.5707963f, 2e-3f);               // facing the start base (+x)
        EXPECT_TRUE(t.node->GetFlags() & NODE_COLLIDABLE);
        // Null plot or world: nothing moves.
        Node_ZHdl none;
        t.mover->SetNodeObjectInWorld(none, base, t.env.world);
        ExpectVec(t.node->GetWorldTranslation(), at.x, at.y, at.z, 0.0f);
    }
}

TEST(Game_Z, AddGamePlayerStandsThePlayerOnItsPlotAndPlayerGotoCoordResetsIt)
{
    MoverEnv env;
    env.RegisterAgent<TestHero_Z>("TestHero_Z", "LodAgent_Z");
    env.Place("Plot1", Object_ZHdl(), Vec3f(1.5f, 0.0f, 2.5f));
    env.Place("Start_Base", Object_ZHdl(), Vec3f(1.5f, 0.0f, 6.5f));
    env.AddModel("Hero");
    ASSERT_TRUE(env.Run("SetGame W 1"));
    Game_Z* g = env.gm().GetGame(0);
    ASSERT_TRUE(g->AddGamePlayer(1, Name_Z("Hero"), Name_Z("TestHero_Z"), 0));
    Node_Z* player = env.world->GetNodeByName(Name_Z("PLAYER01"));
    ASSERT_NE(player, nullptr);
    ExpectVec(player->GetWorldTranslation(), 1.5f, 0.01f, 2.5f, 1e-4f);
    EXPECT_NEAR(Heading(player), 0.0f, 2e-3f);
    // A taken slot is refused.
    EXPECT_FALSE(g->AddGamePlayer(1, Name_Z("Hero"), Name_Z("TestHero_Z"), 0));

    // Without an active game no viewport shows the player: the command fails (its usage).
    env.ClearText();
    env.Run("PlayerGotoCoord 1 2 3");
    EXPECT_TRUE(env.Said("  X Y Z Viewport"));
    env.Run("ActivateGame W");
    auto* agent = dynamic_cast<TestHero_Z*>(g->GetPlayerAgent(0).GetPtr());
    ASSERT_NE(agent, nullptr);
    agent->SetViewportId(0);
    struct Case { const char* line; bool ok; };
    const Case cases[] = {
        {"PlayerGotoCoord 1 2 3", true},        {"PlayerGotoCoord 1 2 3 0", true},
        {"PlayerGotoCoord 1 2 3 x", false},     {"PlayerGotoCoord 1 2", false},
        {"PlayerGotoCoord a b c", false},       {"PlayerGotoCoord 1 2 3 1", false},   // one viewport
    };
    for (const Case& c : cases) {
        player->SetTranslation(Vec3f(-4, 0, -4));
        player->Changed();
        player->Update();
        env.ClearText();
        env.Run(c.line);
        EXPECT_EQ(env.Said("  X Y Z Viewport"), !c.ok) << c.line;
        player->Update();
        // The character mover's ResetNode is its Reset: back where it was placed.
        if (c.ok) {
            ExpectVec(player->GetWorldTranslation(), 1.5f, 0.01f, 2.5f, 1e-4f);
        } else {
            ExpectVec(player->GetWorldTranslation(), -4, 0, -4, 1e-5f);
        }
    }
}
