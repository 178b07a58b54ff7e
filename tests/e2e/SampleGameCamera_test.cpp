// The sample's game cameras from end to end: the basic game camera, which a copy of the sample
// whose hub asks for it gives the Town world's game, stands behind the player dog at the ramp
// zone's distance and height and follows it (in process, where its place is read back); the
// hub's own spline camera keeps the dog in view through pommet's pictures of copies of the
// sample whose dog stands at two places of the zone.
#include "Support/SampleProgram.h"
#include "Actors/CameraBasicAgent_Z.h"
#include "Actors/CameraBasic_Z.h"
#include "Actors/PlayerMove_Z.h"
#include "Agents/Camera_Z.h"
#include "Agents/CameraZone_Z.h"
#include "Agents/Game_Z.h"
#include "Agents/GameManager_Z.h"
#include "Core/MathTools_Z.h"
#include "Move/LodMove_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include "BigFileWriter.h"
#include "SampleSet.h"
#include "SceneWriters.h"
#include "Support/PommetRun.h"
#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace SampleGameCameraSuite {

namespace fs = std::filesystem;

class SampleGameCamera : public SampleProgramTest {};

Game_Z* SampleGame()
{
    GameManager_Z* gm = gData.m_pGameManager;
    return gm && gm->GetNbGames() ? static_cast<Game_Z*>(gm->GetGame(0)) : nullptr;
}

// The foot zone's records: 3.5 behind, 2.25 above.
constexpr float kDistance = 3.5f, kHeight = 2.25f;

// Where the camera stands from the dog: along its forward axis (-distance when behind),
// across it, and above it.
struct Offset { float along, across, up; };
Offset OffsetFrom(Node_Z* dog, const Vec3f& followed, const Vec3f& cam)
{
    const Mat4x4& m = *dog->GetWorldMatrix();
    Vec3f fwd(m.m[2][0], 0.0f, m.m[2][2]);
    fwd.Normalize();
    const Vec3f d = cam - followed;
    return {d.x * fwd.x + d.z * fwd.z, d.x * fwd.z - d.z * fwd.x, d.y};
}

// A copy of the built sample data whose "Plot1", where player 1 is placed, stands at at.
fs::path CopyWithPlot1(const std::string& tag, const SceneVec3& at)
{
    const fs::path dir = testing::TempDir() + "pommet_gamecam_" + tag + "_" + std::to_string(getpid());
    fs::remove_all(dir);
    fs::copy(POMMET_SAMPLE_DATA, dir, fs::copy_options::recursive);
    std::vector<SceneRecord> records = MakeSampleWorld();
    bool moved = false;
    for (SceneRecord& r : records) {
        if (r.className != "Node" || r.objectName != "Plot1") continue;
        NodeRecord plot = NodeAt(at);
        plot.prevBrother = "SampleWall";
        plot.nextBrother = "Start_Base";
        PayloadWriter w;
        WriteNode(w, "Plot1", plot);
        EXPECT_EQ(w.Size(), r.payload.Size());
        r.payload = w;
        moved = true;
    }
    EXPECT_TRUE(moved);
    BigFileWriter world;
    for (const SceneRecord& r : records) EXPECT_TRUE(world.Add(r.className, r.objectName, r.payload)) << world.Error();
    EXPECT_TRUE(world.Save((dir / "BigFiles" / "SampleWorld.DBR").string())) << world.Error();
    return dir;
}

// Orange fur: red well above green, green above blue (the lit grass is yellow-green).
bool Fur(const u8* p) { return p[0] > 120 && p[0] > p[1] + 40 && p[1] > p[2]; }

// The fur pixels of a picture: their count and their centre; and the rows the fur spans in
// the picture's middle third (the dog's height there, apart from the HUD's orange bottle).
struct FurSpot { int count = 0; float x = 0.0f, y = 0.0f; int top = -1, bottom = -1; };
FurSpot FurOf(const PommetPicture& p)
{
    FurSpot f;
    for (u32 y = 0; y < p.h; ++y)
        for (u32 x = 0; x < p.w; ++x)
            if (Fur(&p.rgb[(size_t(y) * p.w + x) * 3])) {
                ++f.count;
                f.x += float(x);
                f.y += float(y);
                if (x >= p.w / 3 && x < 2 * p.w / 3) {
                    if (f.top < 0) f.top = int(y);
                    f.bottom = int(y);
                }
            }
    if (f.count) f.x /= float(f.count), f.y /= float(f.count);
    return f;
}

int Differing(const PommetPicture& a, const PommetPicture& b)
{
    if (a.rgb.size() != b.rgb.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])) > 24) {
                ++n;
                break;
            }
    return n;
}

// The game's camera is the basic game camera; placed in the ramp's foot zone the dog has
// the camera 3.5 behind it and 2.25 above; moved, turned or not, the camera follows.
// The hub's game has the spline camera: the basic camera runs on a copy whose hub asks for it.
TEST_F(SampleGameCamera, TheBasicCameraFollowsThePlayerBehindItInTheZone)
{
    const fs::path dir = testing::TempDir() + "pommet_gamecam_basic_" + std::to_string(getpid());
    fs::remove_all(dir);
    fs::copy(POMMET_SAMPLE_DATA, dir, fs::copy_options::recursive);
    ASSERT_TRUE(RewriteSampleStart(dir, "SetMonoGame Town 1 SplineCameraAgent_Z\n", "SetMonoGame Town 1 CameraBasicAgent_Z\n"));
    HostConfig().virtualClock = true;
    SetGameHooks(GetMainGameHooks());
    ASSERT_TRUE(HostDiscSetRoot(dir.c_str()) && StartProgram());
    RunStartScript();
    for (int i = 0; i < 10; ++i) Frame();
    Game_Z* game = SampleGame();
    ASSERT_NE(game, nullptr);
    CameraBasicAgent_Z* agent = dynamic_cast<CameraBasicAgent_Z*>(game->GetCameraAgent(0).GetPtr());
    ASSERT_NE(agent, nullptr);
    CameraBasic_Z* camera = dynamic_cast<CameraBasic_Z*>(agent->GetCameraManipulator(0).GetPtr());
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->IsActive());
    LodMove_Z* mover = camera->GetLodMove();
    ASSERT_NE(mover, nullptr);
    Node_Z* dog = mover->GetNodeObject(0);
    ASSERT_NE(dog, nullptr);
    Node_Z* camNode = gData.m_pRenderer->GetViewport(0)->GetCamera();
    ASSERT_NE(camNode, nullptr);
    Camera_Z* cam = Viewport_Z::GetCameraObject(camNode);
    ASSERT_NE(cam, nullptr);

    // Outside the zones (Plot1 lies in the hub's: left of its ground instead) the camera
    // keeps its place.
    dog->SetFromWorldTrans(Vec3f(-6.0f, 0.0f, 3.0f));
    for (int i = 0; i < 3; ++i) Frame();
    CameraZoneData_Z outside;
    ASSERT_FALSE(game->GetWorld()->GetCameraZone(mover->GetPos(0), outside, mover->GetCameraId()));
    const Vec3f start = camNode->GetTranslation();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(camNode->GetTranslation(), start);

    // Three places, the last one turned a quarter: the camera swings round behind it (the
    // zone's own placement stays on the +z side).
    const struct { Vec3f at; float yaw; } places[] = {
        {Vec3f(-1.5f, 0.2f, -3.0f), 0.0f}, {Vec3f(-0.5f, 0.2f, -2.6f), 0.0f}, {Vec3f(-2.5f, 0.3f, -3.3f), HALFPI_Z}};
    const Quat facing = dog->GetRotation();
    // The dog is the player mover's: its heading is the mover's, which sets the node's each frame.
    PlayerMove_Z* player = dynamic_cast<PlayerMove_Z*>(mover);
    ASSERT_NE(player, nullptr);
    for (const auto& [at, yaw] : places) {
        SCOPED_TRACE(testing::Message() << at.x << " " << at.z << " " << yaw);
        const Quat turned = Quat(yaw, Vec3f(0.0f, 1.0f, 0.0f)) * facing;
        dog->SetFromWorldTransRot(at, turned);
        player->SetCurrentDir(turned * Vec3f(0.0f, 0.0f, 1.0f));
        for (int i = 0; i < 120; ++i) Frame();
        const Vec3f p = mover->GetPos(0);
        World_Z* world = game->GetWorld();
        CameraZoneData_Z data;
        ASSERT_TRUE(world->GetCameraZone(p, data, mover->GetCameraId()));
        const Offset o = OffsetFrom(dog, p, camNode->GetTranslation());
        const Vec3f fwd(dog->GetWorldMatrix()->m[2][0], 0.0f, dog->GetWorldMatrix()->m[2][2]);
        if (yaw != 0.0f) {
            EXPECT_LT(std::fabs(fwd.z), 0.1f);   // it still faces sideways
        }
        EXPECT_NEAR(o.along, -kDistance, 0.02f);
        EXPECT_NEAR(o.across, 0.0f, 0.02f);
        EXPECT_NEAR(o.up, kHeight, 0.02f);
        // It looks at the zone's target, near the dog; the far clip is the zone's, whole for
        // the hub's one player.
        Vec3f look = cam->GetTarget() - camNode->GetTranslation(), toDog = p - camNode->GetTranslation();
        look.Normalize();
        toDog.Normalize();
        EXPECT_GT(look * toDog, 0.95f);
        EXPECT_NEAR(cam->GetFarClip(), 60.0f, 1e-3f);
    }
    fs::remove_all(dir);
}

// pommet on copies of the sample whose player stands at two places of the ramp's foot: the
// hub's spline camera stands behind the dog at the foot zone's distance and height (on the
// zone's +z side) at both, so the dog stands at one place of both pictures, as tall, while the
// scenery around it moves. The dog faces "Start_Base" from each place, so at the second, right
// of the ramp's middle, it shows a little of its side: its width is not compared.
TEST(PommetE2E, TheGameCameraKeepsTheDogInViewAtTwoPlaces)
{
    const fs::path a = CopyWithPlot1("a", {-1.5f, 0.5f, -3.0f}), b = CopyWithPlot1("b", {-0.5f, 0.5f, -2.6f});
    PommetPicture pictures[2];
    int i = 0;
    for (const fs::path& dir : {a, b}) {
        SCOPED_TRACE(dir.string());
        // After the hub's fade-in from black (its first second).
        const PommetRunOut r = RunPommetIn(dir, "--headless --virtual-clock --frames 100 --data " + dir.string() +
                                            " --screenshot 95:" + (dir / "shot.png").string());
        EXPECT_EQ(r.code, 0) << r.out;
        ASSERT_TRUE(pictures[i++].Read(dir / "shot.png"));
    }
    const PommetPicture& pa = pictures[0];
    const PommetPicture& pb = pictures[1];
    ASSERT_EQ(pa.w, 640u);
    // The dog stands at one place of both pictures, in the middle third, as tall in both.
    const FurSpot fa = FurOf(pa), fb = FurOf(pb);
    EXPECT_GT(fa.count, 10000);
    EXPECT_GT(fb.count, 10000);
    EXPECT_NEAR(fa.x, 320.0f, 40.0f);
    EXPECT_NEAR(fa.x, fb.x, 4.0f);
    EXPECT_NEAR(fa.y, fb.y, 4.0f);
    EXPECT_GT(fa.bottom - fa.top, 150);
    EXPECT_NEAR(fa.top, fb.top, 3);
    EXPECT_NEAR(fa.bottom, fb.bottom, 3);
    // The scenery around it is not.
    EXPECT_GT(Differing(pa, pb), int(pa.w * pa.h) / 10);
    for (const fs::path& dir : {a, b}) fs::remove_all(dir);
}

} // namespace SampleGameCameraSuite
