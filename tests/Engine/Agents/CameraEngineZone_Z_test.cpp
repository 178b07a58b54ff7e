// The zone camera following a character mover through a world's camera zones, its capture
// tool's parameters and colours, the user camera on the first remote, and the camera
// commands of the game manager.
#include "Support/GameTestEnv.h"
#include "Agents/CameraEngineZone_Z.h"
#include "Agents/CameraUser_Z.h"
#include "Agents/CameraZone_Z.h"
#include "Agents/Camera_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Move/LodMove_Z.h"
#include "Services/InputPlatForm_Z.h"
#include "HostDisc.h"
#include "PathWriters.h"
#include "SceneWriters.h"
#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// This suite's own names, apart from the suites compiled with it in one unit.
namespace CameraEngineZoneZSuite {

namespace {

constexpr float kEps = 1e-4f;

size_t LoadInto(BaseObject_Z* obj, const PayloadWriter& w)
{
    std::vector<uint8_t> bytes = w.Data();
    void* cursor = bytes.data();
    LoadBounds_Z bounds(bytes.data(), bytes.size());
    obj->Load(&cursor);
    return size_t((uint8_t*)cursor - bytes.data());
}

CameraZoneCamRecord Edge(uint16_t segment, float distance, float height, float yaw = 0.0f, uint16_t point = 8)
{
    CameraZoneCamRecord r;
    r.edgeSpline = segment;
    r.distance = distance;
    r.height = height;
    r.yaw = yaw;
    r.point = point;
    r.fov = 0.5f;
    r.farClip = 80.0f;
    r.nearClip = 0.25f;
    return r;
}

// Three 4 x 4 zones along x (A over x in [0, 4], B over [4, 8], C over [8, 12]); zone A has
// two records turned to +z at distances 2 and 6, heights 1 and 3; B one, C none.
CameraZoneFileRecord ThreeZones()
{
    CameraZoneFileRecord z;
    z.zone = PolygonZones({{0, 0, 0}, {4, 0, 0}, {8, 0, 0}, {12, 0, 0}, {0, 0, 4}, {4, 0, 4}, {8, 0, 4}, {12, 0, 4},
                           {2, 5, 10}},
                          {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}}, 10.0f);
    z.records = {Edge(0, 2.0f, 1.0f), Edge(2, 6.0f, 3.0f, 3.14159265f)};
    z.lists = {{0, 1}, {0}, {}};
    return z;
}

// Two zones, the second a triangle (0, 0, 0), (4, 0, 0), (0, 0, 4); the record looks at
// (1, 1, 1) from the corner opposite the edge (0, 0, 0)-(4, 0, 0), that is (0, 0, 4).
CameraZoneFileRecord TriangleLayout()
{
    CameraZoneFileRecord z;
    z.zone = PolygonZones({{0, 0, 0}, {4, 0, 0}, {0, 0, 4}, {8, 0, 0}, {8, 0, 4}, {4, 0, 4}, {1, 1, 1}},
                          {{1, 3, 4, 5}, {0, 1, 2}}, 10.0f);
    z.records = {Edge(4, 9.0f, 9.0f, 0.0f, 6)};
    z.lists = {{0}, {0}};
    return z;
}

// A world holding the camera zone (or none), shown by viewport 0 from a camera node, with
// a followed node and its character mover, and the zone camera of viewport 0.
struct ZoneScene {
    GameTestEnv env;
    CameraZone_ZHdl cz;
    World_ZHdl world;
    Node_ZHdl camNode, dog;
    Camera_ZHdl cam;
    BaseObject_ZHdl moverHdl;
    LodMove_Z* mover = nullptr;
    CameraEngineZone_ZHdl engine;

    explicit ZoneScene(const CameraZoneFileRecord* zone)
    {
        WorldRecord rec;
        rec.displayGrid = rec.omniGrid = rec.collisionGrid = GridBuilder(-16.0f, -16.0f, 32.0f, 32.0f, 4, 4).Record();
        if (zone) {
            cz = env.New<CameraZone_ZHdl>("CameraZone", "CZ");
            PayloadWriter zw;
            WriteCameraZone(zw, "CZ", PathHead(KIND_CAMERAZONE), *zone);
            EXPECT_EQ(LoadInto(cz, zw), zw.Size());
            rec.cameraZones = {"CZ"};
        }
        world = env.New<World_ZHdl>("World", "ZW");
        PayloadWriter ww;
        WriteWorld(ww, "ZW", rec);
        LoadInto(world, ww);
        world->EndLoad();
        Node_ZHdl root = env.New<Node_ZHdl>("Node", "Root");
        world->SetRoot(root);
        world->GetNodeList().Add(root);
        root->InitNode();
        cam = env.New<Camera_ZHdl>("Camera", "Cam");
        camNode = env.AddNode(world, "CamNode", Object_ZHdl(cam));
        camNode->SetTranslation(Vec3f(-5.0f, 7.0f, -5.0f));
        camNode->InitNode();
        env.vp(0).SetCamera(camNode);
        env.renderer().SetWorldToVp(0, world);
        dog = env.AddNode(world, "Dog", Object_ZHdl());
        dog->InitNode();
        moverHdl = env.cm().NewObject(Name_Z("LodMove"));
        mover = dynamic_cast<LodMove_Z*>(moverHdl.GetPtr());
        mover->SetNodeObject(dog);
        engine = env.New<CameraEngineZone_ZHdl>("CameraEngineZone", "E");
        engine->SetViewport(0);
        engine->SetLodMove(LodMove_ZHdl(moverHdl));
    }
    void Place(const Vec3f& at)
    {
        dog->SetTranslation(at);
        dog->Changed();
        dog->Update();
    }
    CameraZone_Z* Zone() { return world->GetNbCameraZones() ? static_cast<CameraZone_Z*>(world->GetCameraZone(0L)) : nullptr; }
    Vec3f CamAt() { return camNode->GetTranslation(); }
};

void ExpectVec(const Vec3f& a, const Vec3f& b, float eps = kEps)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace

TEST(CameraEngineZone_Z, StartValuesAndTheCaptureParameters)
{
    ZoneScene s(nullptr);
    CameraEngineZone_Z* e = s.engine;
    EXPECT_EQ(e->GetGroup(), ACTIVABLE_GROUP_CAMERA);
    EXPECT_EQ(e->GetTarget(), Vec3f(0, 0, 0));
    EXPECT_FALSE(e->IsBlending());
    EXPECT_EQ(e->GetBlendFactor(), 8.0f);
    EXPECT_EQ(e->GetFocus(), Vec3f(0, 1, 1));
    EXPECT_TRUE(e->IsUnsmooth());
    EXPECT_FALSE(e->IsCapturing());
    EXPECT_EQ(e->GetCaptureStep(), 1.0f);
    EXPECT_EQ(e->GetCapturePatchMax(), 250);
    EXPECT_EQ(e->GetCaptureFrameRate(), 60.0f);
    EXPECT_EQ(e->GetCaptureWaitFrames(), 3);
    EXPECT_EQ(e->GetCaptureMode(), CAPTURE_PATCH);

    // Messages 86 to 88: the step only above 0.000001, the others when not 0.
    const struct {
        int id;
        float value;
        float step, rate;
        int patch;
    } cases[] = {
        {86, 0.5f, 0.5f, 60.0f, 250},  {86, 0.0f, 0.5f, 60.0f, 250}, {86, -2.0f, 0.5f, 60.0f, 250},
        {87, 12.7f, 0.5f, 60.0f, 12},  {87, 0.0f, 0.5f, 60.0f, 12},  {88, 25.0f, 0.5f, 25.0f, 12},
        {88, 0.0f, 0.5f, 25.0f, 12},   {90, 3.0f, 0.5f, 25.0f, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.value);
        e->InterpMessage(c.id, c.value);
        EXPECT_EQ(e->GetCaptureStep(), c.step);
        EXPECT_EQ(e->GetCaptureFrameRate(), c.rate);
        EXPECT_EQ(e->GetCapturePatchMax(), c.patch);
    }
    // While a capture runs nothing changes; the end frees it.
    e->InterpMessage(CAMERA_MSG_CAPTURE_TEXTURE, 0.0f);
    EXPECT_TRUE(e->IsCapturing());
    EXPECT_EQ(e->GetCaptureMode(), CAPTURE_TEXTURE);
    EXPECT_EQ(e->GetCaptureWaitFrames(), 0);
    e->InterpMessage(86, 4.0f);
    e->InterpMessage(CAMERA_MSG_CAPTURE_FRAME, 0.0f);   // ignored while capturing
    EXPECT_EQ(e->GetCaptureStep(), 0.5f);
    EXPECT_EQ(e->GetCaptureMode(), CAPTURE_TEXTURE);
    e->InterpMessage(CAMERA_MSG_CAPTURE_END, 0.0f);
    EXPECT_FALSE(e->IsCapturing());
    // NOTE: a frame-rate capture after a texture capture still waits its three frames.
    e->InterpMessage(CAMERA_MSG_CAPTURE_FRAME, 0.0f);
    EXPECT_EQ(e->GetCaptureWaitFrames(), 3);
}

// A world without camera zones ends the capture on its first frame, and writes no file.
TEST(CameraEngineZone_Z, ACaptureWithoutZonesEndsAtOnceWithoutAFile)
{
    ZoneScene s(nullptr);
    const std::filesystem::path dir = testing::TempDir() + "camcapture_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(HostDiscSetWriteRoot(dir.c_str()));
    Game_ZHdl game = s.env.New<Game_ZHdl>("Game", "G");
    s.engine->SetGame(game);
    s.engine->InterpMessage(CAMERA_MSG_CAPTURE_TEXTURE, 0.0f);
    s.engine->Update(1.0f / 60.0f);
    EXPECT_FALSE(s.engine->IsCapturing());
    EXPECT_EQ(s.engine->GetCaptureBitmap(), nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    HostDiscSetWriteRoot(nullptr);
    std::filesystem::remove_all(dir);
}

// The frame-rate colour of a point: 10 - 10 / ((timer / 3) x 2 x rate) as a palette index.
TEST(CameraEngineZone_Z, FrameRateColours)
{
    const float sixtieth = 1.0f / 60.0f;
    const float three = sixtieth + sixtieth + sixtieth;    // the timer of three frames, summed
    const struct {
        const char* name;
        float timer, rate;
        int colour;
    } cases[] = {
        {"frames of exactly 1 / frame rate", three, 60.0f, 5},
        {"twice as fast", three / 2.0f, 60.0f, 0},
        {"half as fast", three * 2.0f, 60.0f, 7},
        {"very slow", 30.0f, 60.0f, 9},
        // NOTE: limited before it becomes an integer: 10 / 0 gives minus infinity.
        {"a timer of 0", 0.0f, 60.0f, 0},
        // A frame rate below 0 ("MakeCameraFrame 0 -25") gives colours above 10: beyond the
        // integers for a short timer.
        {"a short timer at a negative frame rate", 1e-12f, -25.0f, 9},
        {"25 frames a second", 3.0f / 25.0f, 25.0f, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CameraEngineZone_Z::FrameRateColor(c.timer, c.rate), c.colour);
    }
}

TEST(CameraEngineZone_Z, TheCameraStandsWhereTheZoneSaysAndMessage89DropsTheTarget)
{
    const CameraZoneFileRecord rec = ThreeZones();
    ZoneScene s(&rec);
    CameraEngineZone_Z* e = s.engine;
    const float dt = 1.0f / 60.0f;
    // Two records at equal distances (2 and 6): 4 along +z, 2 above; the focus offset of the
    // mover is 0, so the camera looks at the dog.
    s.Place(Vec3f(2, 0, 2));
    e->Update(dt);
    ExpectVec(s.CamAt(), Vec3f(2, 2, 6));
    ExpectVec(s.cam->GetTarget(), Vec3f(2, 0, 2));
    EXPECT_NEAR(s.cam->GetFov(), 0.5f + 0.0872665f, kEps);
    EXPECT_NEAR(s.cam->GetFarClip(), 80.0f, kEps);
    EXPECT_NEAR(s.cam->GetNearClip(), 0.25f, kEps);
    EXPECT_FALSE(e->IsUnsmooth());
    // The node was updated: its world matrix stands there, turned to the target.
    ExpectVec(s.camNode->GetWorldTranslation(), Vec3f(2, 2, 6));

    // The dog moves: the target follows smoothed, the camera at once.
    s.Place(Vec3f(3, 0, 2));
    e->Update(dt);
    EXPECT_GT(s.cam->GetTarget().x, 2.0f);
    EXPECT_LT(s.cam->GetTarget().x, 3.0f - 0.1f);
    ExpectVec(s.CamAt(), Vec3f(3, 2, 6));
    // Message 89: the next frame takes the zone's target unsmoothed.
    e->InterpMessage(CAMERA_MSG_TARGET_RESET, 0.0f);
    EXPECT_EQ(e->GetTarget(), Vec3f(0, 0, 0));
    e->Update(dt);
    ExpectVec(s.cam->GetTarget(), Vec3f(3, 0, 2));

    // Zone C has no record: no placement, the camera and unsmooth stay as they were.
    e->Reset();
    s.Place(Vec3f(10, 0, 2));
    e->Update(dt);
    ExpectVec(s.CamAt(), Vec3f(3, 2, 6));
    EXPECT_TRUE(e->IsUnsmooth());
    // Outside every zone: the camera stays, its node is updated, unsmooth goes.
    s.camNode->SetTranslation(Vec3f(1, 1, 1));
    s.camNode->Changed();
    s.Place(Vec3f(20, 0, 2));
    e->Update(dt);
    ExpectVec(s.CamAt(), Vec3f(1, 1, 1));
    ExpectVec(s.camNode->GetWorldTranslation(), Vec3f(1, 1, 1));
    EXPECT_FALSE(e->IsUnsmooth());
}

TEST(CameraEngineZone_Z, TheCameraDeltaHalvesInAboutAQuarterSecond)
{
    ZoneScene s(nullptr);
    s.mover->SetCameraDelta(Vec3f(8, 0, 0));
    for (int i = 0; i < 16; ++i) s.engine->Update(0.24f / 16.0f);
    EXPECT_NEAR(s.mover->GetCameraDelta().x, 4.0f, 0.05f);
}

// A switched-off fix raises the fix trigger in the records where it was switched off and
// starts a five-second blend, whatever the frame rate; both enables come back.
TEST(CameraEngineZone_Z, TheBlendLastsFiveSecondsAtAnyFrameRate)
{
    for (float dt : {1.0f / 60.0f, 1.0f / 25.0f, 0.3f, 0.7f}) {
        SCOPED_TRACE(dt);
        const CameraZoneFileRecord rec = ThreeZones();
        ZoneScene s(&rec);
        CameraEngineZone_Z* e = s.engine;
        s.Place(Vec3f(2, 0, 2));
        e->Update(dt);                                  // the target is taken
        Node_ZHdl off = s.env.AddNode(s.world, "Off", Object_ZHdl());
        off->SetTranslation(Vec3f(2, 0, 3));
        off->InitNode();
        s.mover->SetCameraNodeDisable(off);
        s.mover->SetFixCameraEnable(0);
        s.camNode->SetTranslation(Vec3f(-10, 5, -10));  // far from its place: the blend shows
        s.camNode->Changed();
        e->Update(dt);
        EXPECT_TRUE(s.mover->IsFixCameraEnable());
        EXPECT_TRUE(s.mover->IsFocusCameraEnable());
        EXPECT_EQ(s.Zone()->GetTriggerFlag(0) & CAMZONE_FLAG_FIX_TRIGGER, CAMZONE_FLAG_FIX_TRIGGER);
        EXPECT_EQ(s.Zone()->GetTriggerFlag(1) & CAMZONE_FLAG_FIX_TRIGGER, CAMZONE_FLAG_FIX_TRIGGER);
        EXPECT_TRUE(e->IsBlending());
        EXPECT_NEAR(e->GetBlendFactor(), 1.01f, kEps);
        EXPECT_GT((s.CamAt() - Vec3f(2, 2, 6)).GetNorm(), 1.0f);   // eased, not there yet
        float summed = 0.0f;                            // before the frame that ends it
        int frames = 0;
        while (e->IsBlending() && frames < 1000) {
            summed = e->GetBlendTime();
            e->Update(dt);
            ++frames;
        }
        EXPECT_FALSE(e->IsBlending());
        EXPECT_GE(summed, 5.0f - kEps);
        EXPECT_LT(summed, 5.0f + dt);
        EXPECT_NEAR(e->GetBlendFactor(), 8.0f, 1e-5f);
        // Reset takes the triggers away again.
        e->Reset();
        EXPECT_EQ(s.Zone()->GetTriggerFlag(0) & 0xC000, 0);
    }
}

TEST(CameraEngineZone_Z, SwitchingOffOutsideEveryZoneStartsNoBlend)
{
    const CameraZoneFileRecord rec = ThreeZones();
    ZoneScene s(&rec);
    CameraEngineZone_Z* e = s.engine;
    s.Place(Vec3f(2, 0, 2));
    Node_ZHdl off = s.env.AddNode(s.world, "Off", Object_ZHdl());
    off->SetTranslation(Vec3f(30, 0, 3));
    off->InitNode();
    const struct {
        const char* name;
        bool withNode;
        char fix, focus;
    } cases[] = {{"fix off, no zone there", true, 0, 1}, {"focus off, no zone there", true, 1, 0},
                 {"both off, no node", false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node_ZHdl node = c.withNode ? off : Node_ZHdl();
        s.mover->SetCameraNodeDisable(node);
        s.mover->SetFixCameraEnable(c.fix);
        s.mover->SetFocusCameraEnable(c.focus);
        e->Update(1.0f / 60.0f);
        EXPECT_TRUE(s.mover->IsFixCameraEnable());
        EXPECT_TRUE(s.mover->IsFocusCameraEnable());
        EXPECT_FALSE(e->IsBlending());
        EXPECT_EQ(s.Zone()->GetTriggerFlag(0), 0);
    }
}

// The fixed layout (flag 0): the target snaps every frame, the position is never blended or
// offset.
TEST(CameraEngineZone_Z, TheFixedLayoutSnapsEveryFrame)
{
    const CameraZoneFileRecord rec = TriangleLayout();
    ZoneScene s(&rec);
    CameraEngineZone_Z* e = s.engine;
    s.mover->GetCameraDistance() = Vec3f(5, 5, 5);
    Node_ZHdl off = s.env.AddNode(s.world, "Off", Object_ZHdl());
    off->SetTranslation(Vec3f(6, 0, 2));
    off->InitNode();
    s.mover->SetCameraNodeDisable(off);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        s.mover->SetFixCameraEnable(0);                 // a blend asked every frame
        s.Place(Vec3f(5.0f + 0.5f * f32(i), 0, 2));
        e->Update(1.0f / 60.0f);
        ExpectVec(s.CamAt(), Vec3f(0, 0, 4));
        ExpectVec(s.cam->GetTarget(), Vec3f(1, 1, 1));
    }
}

// ---- User camera -------------------------------------------------------------------------

namespace {

class OneRemote : public InputPlatForm_Z {
public:
    OneRemote() { AppendDevice(InputDevice{}); }
    void Hold(const std::vector<u8>& buttons)
    {
        InputDevice* d = GetDevice(0);
        for (u8& f : d->m_Flags) f = 0;
        for (u8 b : buttons) d->m_Flags[b] = 0xFF;
    }
};

// The free camera of viewport 0 over a camera node at (0, 0, 10) looking at the origin.
struct UserScene {
    GameTestEnv env;
    OneRemote remote;
    Node_ZHdl camNode;
    Camera_ZHdl cam;
    CameraUser_Z* user;

    UserScene()
    {
        gData.m_pInput = &remote;
        World_ZHdl w = env.NewWorld("UW");
        cam = env.New<Camera_ZHdl>("Camera", "UCam");
        camNode = env.AddNode(w, "UCamNode", Object_ZHdl(cam));
        env.vp(0).SetCamera(camNode);
        env.renderer().SetWorldToVp(0, w);
        user = env.gm().GetFreeCamera(0);
        Reset();
    }
    ~UserScene() { gData.m_pInput = nullptr; }
    void Reset()
    {
        camNode->SetTranslation(Vec3f(0, 0, 10));
        camNode->InitNode();
        cam->SetTarget(Vec3f(0, 0, 0));
    }
    void Frame(const std::vector<u8>& held, float dt = 0.1f)
    {
        remote.Hold(held);
        user->Update(dt);
    }
};

} // namespace

// Speed 10 and dt 0.1: each rate is 10 x 0.1 x 10 = 10 (a quarter of it turning), applied
// times dt again: a unit a frame, or a turn of 0.25 radian about the target.
TEST(CameraUser_Z, HeldButtonsMoveAndTurnTheCamera)
{
    UserScene s;
    EXPECT_EQ(s.user->GetSpeed(), 10.0f);
    EXPECT_EQ(s.user->GetSetting(), CameraUser_Z::SETTING_SPEED);
    const float sn = std::sin(0.25f) * 10.0f, cs = std::cos(0.25f) * 10.0f;
    const struct {
        const char* name;
        std::vector<u8> held;
        Vec3f at, target;
    } cases[] = {
        {"Up thrusts", {INPUT_BUTTON_UP}, Vec3f(0, 0, 9), Vec3f(0, 0, -1)},
        {"Down backs", {INPUT_BUTTON_DOWN}, Vec3f(0, 0, 11), Vec3f(0, 0, 1)},
        {"Right strafes right", {INPUT_BUTTON_RIGHT}, Vec3f(1, 0, 10), Vec3f(1, 0, 0)},
        {"Left strafes left", {INPUT_BUTTON_LEFT}, Vec3f(-1, 0, 10), Vec3f(-1, 0, 0)},
        {"One rises", {INPUT_BUTTON_1}, Vec3f(0, 1, 10), Vec3f(0, 1, 0)},
        {"Two sinks", {INPUT_BUTTON_2}, Vec3f(0, -1, 10), Vec3f(0, -1, 0)},
        {"One with B still rises", {INPUT_BUTTON_1, INPUT_BUTTON_B}, Vec3f(0, 1, 10), Vec3f(0, 1, 0)},
        {"B and Left turn about the target", {INPUT_BUTTON_B, INPUT_BUTTON_LEFT}, Vec3f(sn, 0, cs), Vec3f(0, 0, 0)},
        {"B and Right", {INPUT_BUTTON_B, INPUT_BUTTON_RIGHT}, Vec3f(-sn, 0, cs), Vec3f(0, 0, 0)},
        {"B and Up look up", {INPUT_BUTTON_B, INPUT_BUTTON_UP}, Vec3f(0, -sn, cs), Vec3f(0, 0, 0)},
        {"B and Down look down", {INPUT_BUTTON_B, INPUT_BUTTON_DOWN}, Vec3f(0, sn, cs), Vec3f(0, 0, 0)},
        {"nothing", {}, Vec3f(0, 0, 10), Vec3f(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.Reset();
        s.Frame(c.held);
        // The turns go through the engine's table trigonometry.
        ExpectVec(s.camNode->GetTranslation(), c.at, 1e-2f);
        ExpectVec(s.cam->GetTarget(), c.target, 1e-2f);
        s.Frame({});
    }
    // The pitch stops short of looking straight down; turning back up is allowed.
    s.camNode->SetTranslation(Vec3f(0, 10, 0.05f));
    s.cam->SetTarget(Vec3f(0, 0, 0));
    s.Frame({INPUT_BUTTON_B, INPUT_BUTTON_DOWN});
    ExpectVec(s.camNode->GetTranslation(), Vec3f(0, 10, 0.05f));
    s.Frame({INPUT_BUTTON_B, INPUT_BUTTON_UP});
    EXPECT_LT(s.camNode->GetTranslation().y, 9.9f);
    // A viewport beyond the renderer's does nothing.
    s.Reset();
    s.user->SetViewport(1);
    s.Frame({INPUT_BUTTON_UP});
    ExpectVec(s.camNode->GetTranslation(), Vec3f(0, 0, 10));
}

TEST(CameraUser_Z, ASettingModeChangesTheSettingsWithinTheirLimits)
{
    UserScene s;
    // Right is held when A is pressed: not a press, the setting stays.
    s.Frame({INPUT_BUTTON_RIGHT});
    s.Frame({INPUT_BUTTON_RIGHT, INPUT_BUTTON_A});
    EXPECT_TRUE(s.user->IsSettingMode());
    EXPECT_EQ(s.user->GetSetting(), CameraUser_Z::SETTING_SPEED);
    const Vec3f at = s.camNode->GetTranslation();
    s.Frame({INPUT_BUTTON_UP});                         // a press: the previous setting, no move
    EXPECT_EQ(s.user->GetSetting(), CameraUser_Z::SETTING_FOV);
    ExpectVec(s.camNode->GetTranslation(), at);
    auto press = [&](u8 b, int times) {
        for (int i = 0; i < times; ++i) {
            s.Frame({b});
            s.Frame({});
        }
    };
    const float fov = s.cam->GetFov();
    press(INPUT_BUTTON_PLUS, 1);
    EXPECT_NEAR(s.cam->GetFov(), fov + 0.0174533f, kEps);
    press(INPUT_BUTTON_DOWN, 1);                        // the next: speed
    press(INPUT_BUTTON_PLUS, 1);
    EXPECT_EQ(s.user->GetSpeed(), 10.5f);
    press(INPUT_BUTTON_MINUS, 30);
    EXPECT_EQ(s.user->GetSpeed(), 1.0f);
    press(INPUT_BUTTON_PLUS, 250);
    EXPECT_EQ(s.user->GetSpeed(), 100.0f);
    press(INPUT_BUTTON_RIGHT, 1);                       // wraps to the near clip
    EXPECT_EQ(s.user->GetSetting(), CameraUser_Z::SETTING_NEAR);
    press(INPUT_BUTTON_MINUS, 20);
    EXPECT_NEAR(s.cam->GetNearClip(), 0.1f, kEps);
    press(INPUT_BUTTON_RIGHT, 1);
    press(INPUT_BUTTON_MINUS, 80);
    EXPECT_EQ(s.cam->GetFarClip(), 1.0f);
    // A again: moving, at the new speed.
    press(INPUT_BUTTON_A, 1);
    EXPECT_FALSE(s.user->IsSettingMode());
    s.Reset();
    s.Frame({INPUT_BUTTON_UP}, 0.01f);                  // 10 x 0.01 x 100 x 0.01
    ExpectVec(s.camNode->GetTranslation(), Vec3f(0, 0, 9.9f), 1e-3f);
}

// ---- Camera commands ---------------------------------------------------------------------

namespace {

std::vector<std::string>& CameraMessages()
{
    static std::vector<std::string> log;
    return log;
}

class CaptureCamera_Z : public CameraAgent_Z {
    AGENT_CLASS_Z(CaptureCamera_Z, CameraAgent_Z)
public:
    static void InitClass() { CameraAgent_Z::InitClass(); DeclareClass<CaptureCamera_Z>({}); }
    void InterpMessage(int id, float value) override
    {
        CameraMessages().push_back(std::to_string(id) + "/" + std::to_string(value));
        CameraAgent_Z::InterpMessage(id, value);
    }
};

// A one-player game of world W shown by viewport 0, its camera agent a CaptureCamera_Z.
struct CommandScene {
    GameTestEnv env;
    Game_Z* game = nullptr;
    RecPlayer_Z* player = nullptr;

    CommandScene()
    {
        CameraMessages().clear();
        env.RegisterAgent<CaptureCamera_Z>("CaptureCamera_Z", "CameraAgent_Z");
        env.NewWorld("W");
        env.AddModel("RecPlayer_Z");
        env.Run("SetGame W 1 CaptureCamera_Z");
        env.Run("AddGamePlayer W 1 RecPlayer_Z");
        env.Run("ActivateGame W");
        game = env.gm().GetGame(0);
        player = dynamic_cast<RecPlayer_Z*>(game->GetPlayerAgent(0).GetPtr());
    }
};

} // namespace

TEST(GameMgrCommands, CaptureCommandsSendTheirCameraMessages)
{
    CommandScene s;
    ASSERT_NE(s.player, nullptr);
    ASSERT_EQ(s.player->GetViewportId(), 0);
    const struct {
        const char* line;
        std::vector<std::string> sent;
        const char* help;                               // printed when the command fails
    } cases[] = {
        {"MakeCameraFrame 0 25 2", {"88/25.000000", "86/2.000000", "83/0.000000"}, nullptr},
        {"MakeCameraPatch 0 100 0.5", {"87/100.000000", "86/0.500000", "82/0.000000"}, nullptr},
        {"MakeCameraTexture 0 3", {"86/3.000000", "84/0.000000"}, nullptr},
        {"MakeCameraTexture 0", {"84/0.000000"}, nullptr},
        {"MakeCameraFrame 0 x 2", {"86/2.000000", "83/0.000000"}, nullptr},
        {"EndCameraCapture 0", {"85/0.000000"}, nullptr},
        {"MakeCameraFrame 1 25 2", {}, " ViewPortId FrameRate Step"},
        {"MakeCameraPatch", {}, " ViewPortId PatchMax Step"},
        {"MakeCameraTexture a", {}, " ViewPortId Step"},
        {"EndCameraCapture 0 1", {}, " ViewPortId"},
        {"EndCameraCapture 4", {}, " ViewPortId"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CameraMessages().clear();
        s.env.ClearText();
        s.env.Run(c.line);
        EXPECT_EQ(CameraMessages(), c.sent);
        if (c.help) {
            EXPECT_TRUE(s.env.Said(c.help)) << s.env.console.Text();
        }
        s.env.Run("EndCameraCapture 0");
    }
}

TEST(GameMgrCommands, SwitchCameraUserTwiceRestoresTheGameCamera)
{
    CommandScene s;
    CameraAgent_Z* camera = s.game->GetCameraAgent(0);
    CameraEngine_Z* engine = camera->GetCameraManipulator(0);
    CameraUser_Z* free = s.env.gm().GetFreeCamera(0);
    ASSERT_TRUE(engine->IsActive());
    EXPECT_FALSE(free->IsActive());
    ASSERT_TRUE(s.env.Run("SwitchCameraUser 0"));
    EXPECT_EQ(s.env.gm().FreeCameraOn(0), 1);
    EXPECT_TRUE(free->IsActive());
    EXPECT_FALSE(engine->IsActive());            // the player's camera agent is suspended
    // A capture command switches the free camera off first.
    ASSERT_TRUE(s.env.Run("MakeCameraTexture 0 2"));
    EXPECT_EQ(s.env.gm().FreeCameraOn(0), 0);
    EXPECT_FALSE(free->IsActive());
    s.env.Run("EndCameraCapture 0");
    ASSERT_TRUE(s.env.Run("SwitchCameraUser 0"));
    ASSERT_TRUE(s.env.Run("SwitchCameraUser 0"));
    EXPECT_EQ(s.env.gm().FreeCameraOn(0), 0);
    EXPECT_FALSE(free->IsActive());
    EXPECT_TRUE(engine->IsActive());
    // Failures print the help.
    for (const char* line : {"SwitchCameraUser", "SwitchCameraUser x", "SwitchCameraUser 1"}) {
        SCOPED_TRACE(line);
        s.env.ClearText();
        s.env.Run(line);
        EXPECT_TRUE(s.env.Said(" ViewPortId"));
    }
}

} // namespace CameraEngineZoneZSuite
