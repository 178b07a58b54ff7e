// The sample's player: the start script loads the object library "SamplePlayer" and adds its
// dog as player 1 of the Town world's game, standing on "Plot1" and facing "Start_Base"; the
// picture shows it there. "PlayerGotoCoord" at the end of a copy of the start script reaches
// the player's mover, whose ResetNode resets it and places the dog at the coordinates.
#include "Support/SampleProgram.h"
#include "Actors/Player_Z.h"
#include "Agents/Game_Z.h"
#include "Agents/GameManager_Z.h"
#include "Collision/ColLineResult_Z.h"
#include "Move/LodMove_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include "HostGx.h"
#include "ScriptWriter.h"
#include "Support/PommetRun.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include "TestPaths.h"
#include "SampleSet.h"

namespace {

namespace fs = std::filesystem;

// Where the data kit puts them (SceneWriters.cpp, MakeSampleWorld).
const Vec3f kPlot1(-1.5f, 0.0f, -1.5f);
const Vec3f kStartBase(-1.5f, 0.0f, -7.0f);

std::string SlurpFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A copy of the sample data whose start script ends with the extra lines; removed with it.
class SampleCopy {
public:
    explicit SampleCopy(const std::vector<std::string>& extra)
    {
        static int counter = 0;
        dir_ = fs::path(testing::TempDir()) / ("pommet_player_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(dir_);
        // The whole sample, the lines at the end of the hub's script (the start script launches
        // it under "#if HUB").
        fs::copy(fs::path(POMMET_SAMPLE_DATA), dir_, fs::copy_options::recursive);
        const fs::path hub = dir_ / "Script" / "Scenery" / "Town.tsc";
        std::string start = SlurpFile(hub);
        if (!start.empty() && start.back() != '\n') start += "\r\n";
        fs::remove(dir_ / "Script" / "Scenery" / "Town.csc");
        ok_ = !start.empty() && WriteScript(hub, start + ScriptText(extra));
    }
    ~SampleCopy()
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    bool Ok() const { return ok_; }
    const fs::path& Dir() const { return dir_; }

private:
    fs::path dir_;
    bool ok_ = false;
};

// The world heading of a node: the angle of its +z axis about y, 0 facing +z.
void ExpectVec(const Vec3f& v, const Vec3f& want)
{
    EXPECT_NEAR(v.x, want.x, 1e-5f);
    EXPECT_NEAR(v.y, want.y, 1e-5f);
    EXPECT_NEAR(v.z, want.z, 1e-5f);
}

f32 Heading(Node_Z* n)
{
    const Mat3x3& r = n->GetRotInWorld();
    return std::atan2(r.m[2][0], r.m[2][2]);
}

class SamplePlayer : public SampleProgramTest {
protected:
    // Boots the program on the given data folder (the sample's own by default) and runs its
    // start script until the game is made.
    static bool StartOn(const fs::path& data)
    {
        HostConfig().virtualClock = true;
        SetGameHooks(GetMainGameHooks());
        if (!HostDiscSetRoot(data.c_str()) || !StartProgram()) return false;
        RunStartScript();
        return gData.m_pGameManager->GetNbGames() > 0;
    }

    static Game_Z* TheGame() { return gData.m_pGameManager->GetGame(0); }

    static Node_Z* ThePlayerNode()
    {
        Game_Z* g = TheGame();
        World_Z* w = g ? (World_Z*)g->GetWorld() : nullptr;
        return w ? (Node_Z*)w->GetNodeByName(Name_Z("PLAYER01")) : nullptr;
    }

    // The player stands on Plot1: 0.01 above it as placed when nothing is under the swept
    // sphere, or down on the ground (y = 0) once the mover's collision step lets it settle.
    static void ExpectOnPlot1(Node_Z* player)
    {
        const Vec3f at = player->GetWorldTranslation();
        EXPECT_NEAR(at.x, kPlot1.x, 1e-4f);
        EXPECT_NEAR(at.z, kPlot1.z, 1e-4f);
        EXPECT_GE(at.y, kPlot1.y - 1e-3f);
        EXPECT_LE(at.y, kPlot1.y + 0.01f + 1e-4f);
    }
};

} // namespace

TEST_F(SamplePlayer, Player1IsTheLibrarysDogStandingOnPlot1FacingTheStartBase)
{
    ASSERT_TRUE(StartOn(POMMET_SAMPLE_DATA));
    for (int i = 0; i < 5; ++i) Frame();
    Game_Z* game = TheGame();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->IsActive());
    ASSERT_EQ(game->GetNbPlayers(), 1);

    // The agent is the game's player class, shown in viewport 0; its character mover fills
    // the game's player slot.
    Player_Z* agent = dynamic_cast<Player_Z*>(game->GetPlayerAgent(0).GetPtr());
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->GetPlayerId(), 0);
    EXPECT_EQ(agent->GetViewportId(), 0);
    EXPECT_EQ(agent->GetInputId(), 0);
    LodMove_Z* mover = game->GetPlayerMover(0);
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ((LodMove_Z*)agent->GetLodMove(), mover);

    // Its node: a clone of the library's dog, under the world's root, on Plot1 facing the
    // start base (along -z).
    Node_Z* player = ThePlayerNode();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(mover->GetNodeObject(0).GetPtr(), player);
    EXPECT_EQ(player->GetFather().GetPtr(), TheGame()->GetWorld()->GetRoot());
    Node_Z* plot = TheGame()->GetWorld()->GetNodeByName(Name_Z("Plot1"));
    Node_Z* base = TheGame()->GetWorld()->GetNodeByName(Name_Z("Start_Base"));
    ASSERT_TRUE(plot && base);
    ExpectVec(plot->GetWorldTranslation(), kPlot1);
    ExpectVec(base->GetWorldTranslation(), kStartBase);
    ExpectOnPlot1(player);
    EXPECT_NEAR(std::fabs(Heading(player)), 3.1415927f, 2e-3f);
    ASSERT_NE(player->GetObject(), nullptr);
    EXPECT_EQ(player->GetObject()->GetName(), Name_Z("SamplePlayerLod"));

    // The body sphere its mover pushes through the scenery: 0.5 above the feet, radius 0.45.
    Sphere_Z body;
    ASSERT_TRUE(mover->GetSphere(body, MOVE_SPHERE_COLLISION, 0));
    EXPECT_NEAR(body.m_Radius, 0.45f, 1e-5f);
    EXPECT_NEAR(body.m_Center.x, player->GetWorldTranslation().x, 1e-4f);
    EXPECT_NEAR(body.m_Center.y, player->GetWorldTranslation().y + 0.5f, 1e-4f);
    EXPECT_NEAR(body.m_Center.z, player->GetWorldTranslation().z, 1e-4f);

    // The placed dog is still there, apart from the player.
    Node_Z* dog = TheGame()->GetWorld()->GetNodeByName(Name_Z("SampleDog"));
    ASSERT_NE(dog, nullptr);
    EXPECT_NE(dog, player);

    // A second "AddGamePlayer" for the taken slot changes nothing.
    ASSERT_TRUE(gData.m_pConsole->InterpCommand("AddGamePlayer Town 1 Player_Z"));
    EXPECT_EQ(game->GetPlayerAgent(0).GetPtr(), agent);
    Frame();
    ExpectOnPlot1(player);
}

// Removed by the console, the player leaves the world and its slot; added again, a fresh
// clone stands on the plot once more.
TEST_F(SamplePlayer, RemovedAndAddedAgainThePlayerStandsOnItsPlotOnceMore)
{
    ASSERT_TRUE(StartOn(POMMET_SAMPLE_DATA));
    Frame();
    Game_Z* game = TheGame();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(ThePlayerNode(), nullptr);
    ASSERT_TRUE(gData.m_pConsole->InterpCommand("ReMoveGamePlayer Town 1"));
    EXPECT_EQ(ThePlayerNode(), nullptr);
    EXPECT_FALSE(game->GetPlayerAgent(0).IsValid());
    EXPECT_FALSE(game->GetPlayerMover(0).IsValid());
    Frame();

    ASSERT_TRUE(gData.m_pConsole->InterpCommand("AddGamePlayer Town 1 Player_Z"));
    Node_Z* player = ThePlayerNode();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(dynamic_cast<Player_Z*>(game->GetPlayerAgent(0).GetPtr()), nullptr);
    ExpectOnPlot1(player);
    Frame();
    ExpectOnPlot1(player);
}

// "PlayerGotoCoord 2 0 3" at the end of the start script: the player of viewport 0 is found
// and its player mover's ResetNode resets it and places the dog at the coordinates.
TEST_F(SamplePlayer, PlayerGotoCoordInTheStartScriptPlacesThePlayerThere)
{
    SampleCopy copy({"PlayerGotoCoord 2 0 3"});
    ASSERT_TRUE(copy.Ok());
    ASSERT_TRUE(StartOn(copy.Dir()));
    for (int i = 0; i < 5; ++i) Frame();
    Node_Z* player = ThePlayerNode();
    ASSERT_NE(player, nullptr);
    auto expectAt = [player](f32 x, f32 z) {
        const Vec3f at = player->GetWorldTranslation();
        EXPECT_NEAR(at.x, x, 1e-3f);
        EXPECT_NEAR(at.z, z, 1e-3f);
    };
    expectAt(2.0f, 3.0f);

    // Moved elsewhere, the same command puts it there again.
    player->SetTranslation(Vec3f(kPlot1.x, kPlot1.y, kPlot1.z));
    player->Changed();
    player->Update();
    EXPECT_TRUE(gData.m_pConsole->InterpCommand("PlayerGotoCoord 2 0 3"));
    player->Update();
    expectAt(2.0f, 3.0f);
    Frame();
    expectAt(2.0f, 3.0f);
}

// The same copy run by pommet: the line is read and runs without its usage text.
TEST(PommetE2E, PlayerGotoCoordAtTheEndOfTheStartScriptRunsWithoutItsUsage)
{
    SampleCopy copy({"PlayerGotoCoord 2 0 3"});
    ASSERT_TRUE(copy.Ok());
    const PommetRunOut run =
        RunPommetIn(copy.Dir(), "--headless --frames 30 --console --virtual-clock --data " + copy.Dir().string());
    const std::string all = run.out;
    EXPECT_EQ(run.code, 0) << all;
    const size_t add = all.find("> AddGamePlayer Town 1 Player_Z");
    const size_t go = all.find("> PlayerGotoCoord 2 0 3");
    ASSERT_NE(add, std::string::npos) << all;
    ASSERT_NE(go, std::string::npos) << all;
    EXPECT_LT(add, go);
    EXPECT_EQ(all.find("X Y Z Viewport"), std::string::npos) << all;
    EXPECT_EQ(all.find(" WorldName"), std::string::npos) << all;     // nor the player commands' help
}

// Frame 80 of pommet on the sample, the hub's fade-in over: its camera, high behind the crate,
// looks at the player dog, so the dog's fur stands in the middle of the picture, and, the dog
// being on Plot1, the crate's grey sides fill the ground right of it and nearer the camera.
// The pointer is off in the picture's corner, so its cursor hides neither.
TEST(PommetE2E, ThePictureShowsThePlayerDogOnPlot1)
{
    const fs::path dir = fs::path(testing::TempDir()) / ("pommet_player_shot_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string shot = (dir / "player.png").string();
    const fs::path input = dir / "pointer.txt";
    std::ofstream(input) << "1 0 pointer 0.8750 0.8333\n";
    EXPECT_EQ(RunPommetQuiet("--headless --virtual-clock --frames 90 --input " + input.string() + " --screenshot 80:" + shot), 0);
    std::vector<u8> rgb;
    u32 w = 0, h = 0;
    ASSERT_TRUE(VIHostReadPng(shot.c_str(), &rgb, &w, &h));
    fs::remove_all(dir);
    ASSERT_EQ(w, 640u);
    ASSERT_EQ(h, 480u);
    auto at = [&rgb](u32 x, u32 y) { return &rgb[(size_t(y) * 640 + x) * 3]; };
    // Fur: orange, red well above blue. Counted round the middle (the dog alone is there).
    size_t fur = 0;
    for (u32 y = 150; y < 270; ++y)
        for (u32 x = 285; x < 360; ++x) {
            const u8* p = at(x, y);
            fur += p[0] > 120 && p[0] > p[2] + 60 && p[1] > p[2];
        }
    EXPECT_GT(fur, 2000u);
    // The crate: plain grey (the ground round it is green), below right of the dog.
    size_t crate = 0;
    for (u32 y = 235; y < 350; ++y)
        for (u32 x = 360; x < 445; ++x) {
            const u8* p = at(x, y);
            crate += p[0] > 60 && p[0] < 170 && std::abs(p[0] - p[1]) < 10 && std::abs(p[1] - p[2]) < 10;
        }
    EXPECT_GT(crate, 6000u);
}

// The walk the data kit lays out from Plot1 along -z, as the world's segment queries see it:
// the slab, then the ramp rising as y = (-2.5 - z) / 4 from z = -2.5 to -4.5, the flat top at
// 0.5 up to z = -5.5, and there the wall's face.
TEST_F(SamplePlayer, TheWalkFromPlot1CrossesTheSlopeAndMeetsTheWall)
{
    ASSERT_TRUE(StartOn(POMMET_SAMPLE_DATA));
    Frame();
    World_Z* world = FindWorld(Name_Z("Town"));
    ASSERT_NE(world, nullptr);
    // Plot1 stands on the hill's flat rim, 0.01 above the slab.
    Node_Z* slab = world->GetNodeByName(Name_Z("SampleHill"));
    Node_Z* slope = world->GetNodeByName(Name_Z("SampleSlope"));
    Node_Z* wall = world->GetNodeByName(Name_Z("SampleWall"));
    ASSERT_TRUE(slab && slope && wall);
    const u64 meshBoxes = ColFlagHigh(COLFLAG_HI_MESH | COLFLAG_HI_MESH_BOX) | 0x2;

    struct Case { f32 z; Node_Z* node; f32 y; };
    const Case cases[] = {
        {-2.0f, slab, 0.01f},   {-2.6f, slope, 0.025f}, {-3.0f, slope, 0.125f}, {-3.5f, slope, 0.25f},
        {-4.4f, slope, 0.475f}, {-4.8f, slope, 0.5f},  {-5.4f, slope, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        ColLineResult_Z r;
        const Segment_Z down(Vec3f(kPlot1.x + 0.3f, 5.0f, c.z), Vec3f(kPlot1.x + 0.3f, -5.0f, c.z));
        ASSERT_EQ(world->GetCollisionLines(down, r, meshBoxes, 0x8, NODE_COLLIDABLE, NODE_NOT_DRAWN), 1);
        EXPECT_EQ(r.m_pNode, c.node);
        EXPECT_NEAR(r.m_Point.y, c.y, 1e-3f);
        if (c.node == slope && c.y < 0.5f) {
            // The ramp's normal: up and toward the plot, (0, 4, 1) / sqrt(17).
            EXPECT_NEAR(r.m_Normal.y, 4.0f / std::sqrt(17.0f), 1e-3f);
            EXPECT_NEAR(r.m_Normal.z, 1.0f / std::sqrt(17.0f), 1e-3f);
        }
    }

    // Level with the top of the slope the walk meets the wall's face at z = -5.5.
    ColLineResult_Z r;
    const Segment_Z ahead(Vec3f(kPlot1.x, 1.0f, -5.0f), Vec3f(kPlot1.x, 1.0f, -7.0f));
    ASSERT_EQ(world->GetCollisionLines(ahead, r, meshBoxes, 0x8, NODE_COLLIDABLE, NODE_NOT_DRAWN), 1);
    EXPECT_EQ(r.m_pNode, wall);
    EXPECT_NEAR(r.m_Point.z, -5.5f, 1e-3f);
    EXPECT_NEAR(r.m_Normal.z, 1.0f, 1e-3f);
    // Above the wall (1.5 high) nothing is met.
    const Segment_Z over(Vec3f(kPlot1.x, 1.6f, -5.0f), Vec3f(kPlot1.x, 1.6f, -7.0f));
    EXPECT_EQ(world->GetCollisionLines(over, r, meshBoxes, 0x8, NODE_COLLIDABLE, NODE_NOT_DRAWN), 0);
}

// Off while the dog's own mover holds it: the player mover sets its speed from its track each
// frame, so a speed pushed by hand no longer moves it. The hub's click-to-walk takes it over.
TEST_F(SamplePlayer, DISABLED_ThePlayerWalksUpTheSlopeOnItsSurfaceAndStopsAtTheWall)
{
    ASSERT_TRUE(StartOn(POMMET_SAMPLE_DATA));
    Frame();
    LodMove_Z* mover = TheGame()->GetPlayerMover(0);
    Node_Z* player = ThePlayerNode();
    ASSERT_TRUE(mover && player);
    // Placed 0.01 above the plot; walking, the game's movers keep it on the ground, so the
    // ground probes reach half a unit further and snap it onto the hill's rim there (0.01).
    EXPECT_NEAR(player->GetWorldTranslation().y, 0.01f, 1e-4f);
    mover->EnableFlag(MOVE_STICK_TO_GROUND, 0);
    Frame();
    EXPECT_NEAR(player->GetWorldTranslation().y, 0.01f, 1e-3f);

    // Walks along -z from Plot1 at 1.5 units a second: up the ramp, over its top, into the wall.
    f32 onRampChecked = 0;
    f32 lastZ = player->GetWorldTranslation().z;
    for (int i = 0; i < 240; ++i) {
        mover->GetLastEffectiveSpeed(0) = Vec3f(0.0f, 0.0f, -1.5f);
        Frame();
        const Vec3f at = player->GetWorldTranslation();
        EXPECT_NEAR(at.x, kPlot1.x, 1e-3f) << "frame " << i;
        EXPECT_LE(at.z, lastZ + 1e-4f) << "frame " << i;               // never pushed back
        lastZ = at.z;
        if (at.z < -2.6f && at.z > -4.4f) {
            // On the ramp: its feet on the surface y = (-2.5 - z) / 4.
            EXPECT_NEAR(at.y, (-2.5f - at.z) / 4.0f, 2e-3f) << "frame " << i;
            ++onRampChecked;
        }
    }
    EXPECT_GT(onRampChecked, 20);
    // Stopped by the wall's face z = -5.5: the body sphere (radius 0.45) touches it, on the top.
    const Vec3f end = player->GetWorldTranslation();
    EXPECT_NEAR(end.z, -5.05f, 0.02f);
    EXPECT_NEAR(end.y, 0.5f, 1e-3f);
    EXPECT_TRUE(mover->IsFlagEnable(MOVE_WALL, 0));
    EXPECT_NEAR(Heading(player), 3.14159265f * (Heading(player) > 0 ? 1 : -1), 1e-2f);   // still facing -z
}
