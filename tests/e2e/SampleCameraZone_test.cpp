// The sample's ramp camera zone from end to end: the zone camera follows the player over the
// ramp (in process, where its place is read back, and through pommet's pictures), the free
// camera flies on the remote's buttons, and the texture capture writes its picture.
#include "Support/SampleProgram.h"
#include "Agents/CameraZone_Z.h"
#include "Agents/Camera_Z.h"
#include "Move/LodMove_Z.h"
#include "BigFileWriter.h"
#include "InputWriters.h"
#include "Pad.h"
#include "SampleSet.h"
#include "Support/PommetRun.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// This suite's own names, apart from the suites compiled with it in one unit.
namespace SampleCameraZoneSuite {

namespace {

namespace fs = std::filesystem;

class SampleCameraZone : public SampleProgramTest {};

Node_Z* Player()
{
    Game_Z* g = gData.m_pGameManager->GetNbGames() ? static_cast<Game_Z*>(gData.m_pGameManager->GetGame(0)) : nullptr;
    return g && g->GetWorld() ? static_cast<Node_Z*>(g->GetWorld()->GetNodeByName(Name_Z("PLAYER01"))) : nullptr;
}

Vec3f Dir(const Vec3f& from, const Vec3f& to)
{
    Vec3f d = to - from;
    d.Normalize();
    return d;
}

// ---- pommet runs --------------------------------------------------------------------------

// Pixels whose colours differ by more than 24 in some channel.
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

// A copy of the built sample data.
fs::path SampleCopy(const std::string& tag)
{
    const fs::path dir = testing::TempDir() + "pommet_camzone_" + tag + "_" + std::to_string(getpid());
    fs::remove_all(dir);
    fs::copy(POMMET_SAMPLE_DATA, dir, fs::copy_options::recursive);
    return dir;
}

// The start script of the copy with a line more at its end (the scrambled copy goes, so the
// plain one is read).
void AppendToStart(const fs::path& dir, const std::string& line)
{
    EXPECT_TRUE(AppendToSampleStart(dir, line));
}

// The sample world of the copy with "Plot1", where player 1 is placed, moved to at.
void MovePlot1(const fs::path& dir, const SceneVec3& at)
{
    std::vector<SceneRecord> records = MakeSampleWorld();
    bool moved = false;
    for (SceneRecord& r : records) {
        if (r.className != "Node" || r.objectName != "Plot1") continue;
        NodeRecord plot = NodeAt(at);
        plot.prevBrother = "SampleWall";
        plot.nextBrother = "Start_Base";
        PayloadWriter w;
        WriteNode(w, "Plot1", plot);
        EXPECT_EQ(w.Size(), r.payload.Size());     // the same record, another place
        r.payload = w;
        moved = true;
    }
    ASSERT_TRUE(moved);
    BigFileWriter world;
    for (const SceneRecord& r : records) ASSERT_TRUE(world.Add(r.className, r.objectName, r.payload)) << world.Error();
    ASSERT_TRUE(world.Save((dir / "BigFiles" / "SampleWorld.DBR").string())) << world.Error();
}

} // namespace

// The player at the ramp's foot: the camera stands behind and above it (both records of the
// foot zone: 3.5 back along +z, 2.25 up) and looks at it; on the ramp's top
// the camera stands on the zone's fixed point (2, 2.5, -4) beside the ramp, turned to the side.
// The sample's game has the game's own camera: the zone camera runs on a copy whose game
// asks for the engine's default one.
TEST_F(SampleCameraZone, TheZoneCameraFollowsThePlayerOverTheRamp)
{
    const fs::path dir = SampleCopy("zonecam");
    ASSERT_TRUE(RewriteSampleStart(dir, "SetMonoGame Town 1 SplineCameraAgent_Z\n", "SetGame Town 1\n"));
    HostConfig().virtualClock = true;
    SetGameHooks(GetMainGameHooks());
    ASSERT_TRUE(HostDiscSetRoot(dir.c_str()) && StartProgram());
    RunStartScript();
    for (int i = 0; i < 10; ++i) Frame();
    World_Z* world = FindWorld(Name_Z("Town"));
    ASSERT_NE(world, nullptr);
    // The ramp's zone first, then the hub's round it.
    ASSERT_EQ(world->GetNbCameraZones(), 2);
    CameraZone_Z* zone = world->GetCameraZone(0L);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetNbZones(), 3);    // three zones: the blend, not the fixed layout
    Node_Z* player = Player();
    ASSERT_NE(player, nullptr);
    Node_Z* camNode = gData.m_pRenderer->GetViewport(0)->GetCamera();
    ASSERT_NE(camNode, nullptr);
    Camera_Z* cam = Viewport_Z::GetCameraObject(camNode);
    ASSERT_NE(cam, nullptr);

    // On Plot1, outside the ramp's zones (in the hub's, which places the camera over the Town).
    const Vec3f start = camNode->GetTranslation();
    CameraZoneData_Z data;
    EXPECT_FALSE(zone->GetCameraZoneData(player->GetWorldTranslation(), data));

    player->SetFromWorldTrans(Vec3f(-1.5f, 0.2f, -3.0f));
    for (int i = 0; i < 60; ++i) Frame();
    const Vec3f foot = player->GetWorldTranslation();
    ASSERT_TRUE(world->GetCameraZone(foot, data, -1)) << foot.x << " " << foot.z;
    const Vec3f footCam = camNode->GetTranslation();
    EXPECT_NEAR(footCam.x, foot.x, 0.05f);
    EXPECT_NEAR(footCam.z, foot.z + 3.5f, 0.1f);
    EXPECT_NEAR(footCam.y, foot.y + 2.25f, 0.1f);
    EXPECT_GT((footCam - start).GetNorm(), 1.0f);
    const Vec3f footLook = Dir(footCam, cam->GetTarget());
    const Vec3f footToDog = Dir(footCam, foot);
    EXPECT_GT(footLook * footToDog, 0.99f);

    player->SetFromWorldTrans(Vec3f(-1.5f, 0.6f, -5.0f));
    for (int i = 0; i < 90; ++i) Frame();
    const Vec3f top = player->GetWorldTranslation();
    const Vec3f topCam = camNode->GetTranslation();
    EXPECT_NEAR(topCam.x, 2.0f, 1e-3f);
    EXPECT_NEAR(topCam.y, 2.5f, 1e-3f);
    EXPECT_NEAR(topCam.z, -4.0f, 1e-3f);
    const Vec3f topLook = Dir(topCam, cam->GetTarget());
    EXPECT_GT(topLook * Dir(topCam, top), 0.99f);
    // Turned: from looking along -z to looking along -x.
    EXPECT_LT(footLook * topLook, 0.5f);
    fs::remove_all(dir);
}

// pommet on copies of the sample whose player stands at the ramp's foot and on its top: the
// pictures differ from each other and from the plain run's, where the player stands outside
// the zones.
TEST(PommetE2E, TheZoneCameraShowsTheRampFromTwoPlaces)
{
    const fs::path plain = SampleCopy("plain"), foot = SampleCopy("foot"), top = SampleCopy("top");
    MovePlot1(foot, {-1.5f, 0.5f, -3.0f});
    MovePlot1(top, {-1.5f, 1.0f, -5.0f});
    PommetPicture pictures[3];
    int i = 0;
    for (const fs::path& dir : {plain, foot, top}) {
        SCOPED_TRACE(dir.string());
        const PommetRunOut r = RunPommetIn(dir, "--headless --virtual-clock --frames 50 --data " + dir.string() +
                                            " --screenshot 45:" + (dir / "shot.png").string());
        EXPECT_EQ(r.code, 0) << r.out;
        ASSERT_TRUE(pictures[i++].Read(dir / "shot.png"));
    }
    const int pixels = int(pictures[0].w * pictures[0].h);
    EXPECT_GT(Differing(pictures[0], pictures[1]), pixels / 10);
    EXPECT_GT(Differing(pictures[0], pictures[2]), pixels / 10);
    EXPECT_GT(Differing(pictures[1], pictures[2]), pixels / 10);
    for (const fs::path& dir : {plain, foot, top}) fs::remove_all(dir);
}

// "SwitchCameraUser 0" after the start script, then One and Up held on remote 0: the view rises
// and advances; the same run without the buttons keeps its picture (from frame 120, after the
// hub's fade-in from black and its HUD's arrival, to frame 150).
// NOTE: pommet runs its --exec lines before the first frame, before the start script has made
// the game, so the command goes at the end of the copy's start script instead.
TEST(PommetE2E, TheFreeCameraFliesOnTheRemote)
{
    const fs::path dir = SampleCopy("free");
    AppendToStart(dir, "SwitchCameraUser 0");
    InputScriptWriter_Z still, fly;
    still.Connect(1, 0);
    fly.Connect(1, 0).Buttons(30, 0, WPAD_BUTTON_1 | WPAD_BUTTON_UP);    // held to the end
    ASSERT_TRUE(still.WriteFile((dir / "still.txt").string()));
    ASSERT_TRUE(fly.WriteFile((dir / "fly.txt").string()));
    PommetPicture pictures[3];
    // Each frame moves 10 x dt x speed x dt, about 0.03 units: 120 frames rise and advance by 3.3.
    const std::string base = "--headless --virtual-clock --frames 160 --console --data " + dir.string();
    PommetRunOut r = RunPommetIn(dir, base + " --input " + (dir / "still.txt").string() + " --screenshot 120:" +
                                  (dir / "before.png").string() + " --screenshot 150:" + (dir / "still.png").string());
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("> SwitchCameraUser 0"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(" ViewPortId"), std::string::npos) << r.out;   // not refused
    r = RunPommetIn(dir, base + " --input " + (dir / "fly.txt").string() + " --screenshot 150:" + (dir / "fly.png").string());
    EXPECT_EQ(r.code, 0) << r.out;
    ASSERT_TRUE(pictures[0].Read(dir / "before.png"));
    ASSERT_TRUE(pictures[1].Read(dir / "still.png"));
    ASSERT_TRUE(pictures[2].Read(dir / "fly.png"));
    const int pixels = int(pictures[0].w * pictures[0].h);
    EXPECT_LT(Differing(pictures[0], pictures[1]), pixels / 50);   // the idles right of the crate only
    EXPECT_GT(Differing(pictures[1], pictures[2]), pixels / 10);
    fs::remove_all(dir);
}

// "MakeCameraTexture 0 1" on a copy of the sample writes CAMTEXT_Town.TGA into the
// copy: a white picture with the points where the ramp's zones give a camera, and the legend.
TEST(PommetE2E, TheTextureCaptureWritesItsPicture)
{
    const fs::path dir = SampleCopy("capture");
    AppendToStart(dir, "MakeCameraTexture 0 1");
    const PommetRunOut r = RunPommetIn(dir, "--headless --virtual-clock --frames 200 --console --data " + dir.string());
    EXPECT_EQ(r.code, 0) << r.out;
    const fs::path tga = dir / "CAMTEXT_Town.TGA";
    ASSERT_TRUE(fs::exists(tga)) << r.out;
    std::ifstream in(tga, std::ios::binary);
    std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 18u);
    const int w = bytes[12] | (bytes[13] << 8), h = bytes[14] | (bytes[15] << 8);
    EXPECT_EQ(bytes[2], 2);              // true colour
    EXPECT_EQ(bytes[16], 16);            // 16 bits a pixel
    // The zones' spheres, one pixel a unit: the hub's (radius 9) holds the ramp's (radius 6).
    EXPECT_EQ(w, 18);
    EXPECT_EQ(h, 18);
    ASSERT_GE(bytes.size(), 18u + size_t(w) * size_t(h) * 2u);   // the file writer may pad its end
    std::vector<u16> pixels;
    // The bitmap's own 16-bit words, high byte first: A1 R5 G5 B5.
    for (size_t i = 18; i + 1 < 18u + size_t(w) * size_t(h) * 2u; i += 2) pixels.push_back(u16((bytes[i] << 8) | bytes[i + 1]));
    int white = 0;
    std::set<u16> colours;
    std::map<u16, int> counts;
    for (u16 p : pixels) {
        if (p == 0xFFFF) ++white;
        else colours.insert(p), ++counts[p];
    }
    EXPECT_GT(white, w * h / 3);
    EXPECT_GE(colours.size(), 10u);     // the ten legend squares at least
    // Colour 0, (0, 229, 27) in A1 R5 G5 B5, is the legend's first square and every painted
    // point.
    const u16 first = 0x8000 | (0 << 10) | ((229 >> 3) << 5) | (27 >> 3);
    EXPECT_GE(counts[first], 2) << "no painted point";
    fs::remove_all(dir);
}

} // namespace SampleCameraZoneSuite
