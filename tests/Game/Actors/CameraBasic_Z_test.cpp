// The basic game camera: behind the character at the zone's distance and height, the
// direction lagging and the distance exact, the far clip shrinking with the players, the
// frozen camera still decaying its mover's delta, and the push out of the scenery.
#include "Support/ShellTestEnv.h"
#include "Support/ColTestObject.h"
#include "Actors/CameraBasicAgent_Z.h"
#include "Actors/CameraBasic_Z.h"
#include "Actors/FocusCameraAgent.h"
#include "Agents/CameraZone_Z.h"
#include "Agents/Camera_Z.h"
#include "Collision/ColLineResult_Z.h"
#include "Core/BigFile_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Core/MathTools_Z.h"
#include "Move/LodMove_Z.h"
#include "Render/Viewport_Z.h"
#include "BigFileWriter.h"
#include "GameWriters.h"
#include "PathWriters.h"
#include "SceneWriters.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>

namespace CameraBasic_Z_testSuite {

constexpr float kEps = 1e-4f;

// A logic agent that counts the players the test sets.
class CountingLogic : public BaseLogicAgent_Z {
    AGENT_CLASS_Z(CountingLogic, BaseLogicAgent_Z)
public:
    static void InitClass() { BaseLogicAgent_Z::InitClass(); DeclareClass<CountingLogic>({}); }
    s32 GetNbPlayer() const override { return players; }
    s32 players = 1;
};
HANDLE_CLASS_Z(CountingLogic)

size_t LoadPayload(BaseObject_Z* obj, const PayloadWriter& w)
{
    std::vector<uint8_t> bytes = w.Data();
    void* cursor = bytes.data();
    LoadBounds_Z bounds(bytes.data(), bytes.size());
    obj->Load(&cursor);
    return size_t((uint8_t*)cursor - bytes.data());
}

CameraZoneCamRecord Edge(uint16_t segment, float distance, float height, float yaw = 0.0f)
{
    CameraZoneCamRecord r;
    r.edgeSpline = segment;
    r.distance = distance;
    r.height = height;
    r.yaw = yaw;
    r.point = 8;
    r.fov = 0.5f;
    r.farClip = 80.0f;
    r.nearClip = 0.25f;
    return r;
}

// Three 4 x 4 zones along x; the first blends two records to distance 4 and height 2, the
// third has none.
CameraZoneFileRecord Zones()
{
    CameraZoneFileRecord z;
    z.zone = PolygonZones({{0, 0, 0}, {4, 0, 0}, {8, 0, 0}, {12, 0, 0}, {0, 0, 4}, {4, 0, 4}, {8, 0, 4}, {12, 0, 4},
                           {2, 5, 10}},
                          {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}}, 10.0f);
    z.records = {Edge(0, 2.0f, 1.0f), Edge(2, 6.0f, 3.0f, 3.14159265f)};
    z.lists = {{0, 1}, {0}, {}};
    return z;
}

// The world with the zones, viewport 0's camera, the followed dog with its mover and the
// basic camera made by its agent.
struct CamScene : ShellTestEnv {
    CameraZone_ZHdl cz;
    World_ZHdl world;
    Node_ZHdl camNode, dog;
    Camera_ZHdl cam;
    BaseObject_ZHdl moverHdl;
    LodMove_Z* mover = nullptr;
    ABC_AgentHdl agent;
    CameraBasic_Z* camera = nullptr;

    CamScene()
    {
        memcpy(savedDF, gData.m_szDFPath, sizeof(savedDF));
        strcpy(gData.m_szDFPath, "DB:>DF");
        ColTestObject_Z::Register(cm());
        CountingLogic::InitClass();
        cm().Register<CountingLogic>("CountingLogic", "BaseLogicAgent_Z");
        WorldRecord rec;
        rec.displayGrid = rec.omniGrid = rec.collisionGrid = GridBuilder(-16.0f, -16.0f, 32.0f, 32.0f, 4, 4).Record();
        cz = New<CameraZone_ZHdl>("CameraZone", "CZ");
        PayloadWriter zw;
        WriteCameraZone(zw, "CZ", PathHead(KIND_CAMERAZONE), Zones());
        EXPECT_EQ(LoadPayload(cz, zw), zw.Size());
        rec.cameraZones = {"CZ"};
        world = New<World_ZHdl>("World", "ZW");
        PayloadWriter ww;
        WriteWorld(ww, "ZW", rec);
        LoadPayload(world, ww);
        world->EndLoad();
        Node_ZHdl root = New<Node_ZHdl>("Node", "Root");
        world->SetRoot(root);
        world->GetNodeList().Add(root);
        root->SetWorldId(world->GetWorldId(), 1);   // the loaded world is registered already
        root->InitNode();
        cam = New<Camera_ZHdl>("Camera", "Cam");
        camNode = AddNode(world, "CamNode", Object_ZHdl(cam));
        camNode->SetTranslation(Vec3f(-5.0f, 7.0f, -5.0f));
        camNode->InitNode();
        gData.m_pRenderer->GetViewport(0)->SetCamera(camNode);
        gData.m_pRenderer->SetWorldToVp(0, world);
        dog = AddNode(world, "Dog", Object_ZHdl());
        dog->InitNode();
        moverHdl = cm().NewObject(Name_Z("LodMove"));
        mover = dynamic_cast<LodMove_Z*>(moverHdl.GetPtr());
        mover->SetNodeObject(dog);
        agent = sm->NewAgent(Name_Z("CameraBasicAgent_Z"), "Cam");
        if (CameraAgent_Z* a = dynamic_cast<CameraAgent_Z*>(agent.GetPtr())) {
            camera = dynamic_cast<CameraBasic_Z*>(a->GetCameraManipulator(0).GetPtr());
            a->SetViewport(0);
            a->SetLodMove(LodMove_ZHdl(moverHdl));
        }
    }
    ~CamScene()
    {
        memcpy(gData.m_szDFPath, savedDF, sizeof(savedDF));
        CountingLogic::CleanClass();
    }
    void Place(const Vec3f& at, float yaw = 0.0f)
    {
        dog->SetTranslation(at);
        dog->SetRotation(Quat(yaw, Vec3f(0.0f, 1.0f, 0.0f)));
        dog->Changed();
        dog->Update();
    }
    Vec3f Forward() { const Mat4x4& m = *dog->GetWorldMatrix(); return Vec3f(m.m[2][0], m.m[2][1], m.m[2][2]); }
    // Game parameters record 0 with these words 2 to 5.
    void LoadParameters(float k1, float radius, float falloff, float k2)
    {
        std::vector<uint32_t> words(67, 0);
        words[2] = FloatWord(k1);
        words[3] = FloatWord(radius);
        words[4] = FloatWord(falloff);
        words[5] = FloatWord(k2);
        BigFileWriter w;
        PayloadWriter p;
        WriteGameParameters(p, "DB:>DF>Parameters>Cam", {"Camera", words});
        ASSERT_TRUE(w.Add("GameParameters", "DB:>DF>Parameters>Cam", p));
        std::vector<uint8_t> bytes = w.Bytes();
        u32 blockSize = 0;
        ASSERT_TRUE(BigFile_Z::CheckHeader(bytes.data(), blockSize, nullptr));
        const s32 blocks = BigFile_Z::GetNbBlocks(s32(bytes.size() / 2048), blockSize);
        ASSERT_TRUE(cm().BeginLoadBigFile("PARAMS.DBR"));
        for (s32 i = 0; i < blocks; ++i) ASSERT_TRUE(cm().LoadBlock(bytes.data() + 2048 + size_t(i) * blockSize, blockSize));
        cm().EndLoadBigFile();
        sm->AddGameParameters("Cam");
        ASSERT_EQ(sm->GetNbGameParameters(), 1);
    }
    CountingLogic* SetPlayers(s32 n)
    {
        ABC_AgentHdl h = sm->NewAgent(Name_Z("CountingLogic"), "Logic");
        CountingLogic* l = dynamic_cast<CountingLogic*>(h.GetPtr());
        if (l) {
            l->players = n;
            sm->SetLogicAgent(BaseLogicAgent_ZHdl(h));
        }
        return l;
    }
    Vec3f CamAt() { return camNode->GetTranslation(); }
    char savedDF[sizeof(gData.m_szDFPath)];
};

void ExpectVec(const Vec3f& a, const Vec3f& b, float eps = kEps)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

float Horizontal(const Vec3f& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

TEST(CameraBasic_Z, TheAgentMakesTheBasicCameraAndNoZoneCamera)
{
    CamScene s;
    ASSERT_TRUE(s.agent.IsValid());
    EXPECT_FALSE(s.agent->HasFlags(AGENT_FLAG_CAMERA_ZONE));
    ASSERT_NE(s.camera, nullptr);
    EXPECT_EQ(s.cm().GetClassName(s.camera->GetHandle()), Name_Z("CameraBasic"));
    EXPECT_EQ(s.camera->GetGroup(), ACTIVABLE_GROUP_CAMERA);
    EXPECT_FALSE(s.camera->IsFrozen());
}

// The first frame (and any after UnSmoothNextFrame) stands exactly at the zone's distance
// behind the dog and its height above; when the dog turns the direction lags, the distance
// does not.
TEST(CameraBasic_Z, ItStandsBehindTheDogAndOnlyItsDirectionLags)
{
    CamScene s;
    ASSERT_NE(s.camera, nullptr);
    s.LoadParameters(2.0f, 0.5f, 1.0f, 1.5f);
    const float dt = 1.0f / 60.0f;
    const Vec3f p(2.0f, 0.0f, 2.0f);
    s.Place(p);
    s.camera->Update(dt);
    ExpectVec(s.CamAt(), Vec3f(2.0f, 2.0f, -2.0f));    // 4 behind along -z, 2 above
    EXPECT_NEAR(s.cam->GetFov(), 0.5f + CameraZone_Z::FOV_ADD, kEps);
    EXPECT_NEAR(s.cam->GetFarClip(), 80.0f, kEps);     // no logic agent: no players
    EXPECT_NEAR(s.cam->GetNearClip(), 0.25f, kEps);
    EXPECT_FALSE(s.camera->IsUnsmooth());
    ExpectVec(s.camNode->GetWorldTranslation(), Vec3f(2.0f, 2.0f, -2.0f));

    // The dog turns a quarter: the camera swings only part of the way, at distance 4.
    s.Place(p, HALFPI_Z);
    const Vec3f fwd = s.Forward();
    ASSERT_NEAR(std::fabs(fwd.z), 0.0f, 1e-3f);
    s.camera->Update(dt);
    Vec3f off = s.CamAt() - p;
    EXPECT_NEAR(Horizontal(off), 4.0f, kEps);
    EXPECT_NEAR(off.y, 2.0f, kEps);
    const float along = (off.x * fwd.x + off.z * fwd.z) / 4.0f;   // -1 once straight behind
    EXPECT_GT(along, -0.9f);
    EXPECT_LT(along, -0.05f);
    // Frames later it is behind.
    for (int i = 0; i < 300; ++i) s.camera->Update(dt);
    off = s.CamAt() - p;
    EXPECT_NEAR((off.x * fwd.x + off.z * fwd.z) / 4.0f, -1.0f, 1e-3f);

    // Snapping: turned back, the next frame is exactly behind.
    s.Place(p);
    s.camera->UnSmoothNextFrame();
    s.camera->Update(dt);
    ExpectVec(s.CamAt(), Vec3f(2.0f, 2.0f, -2.0f));
}

TEST(CameraBasic_Z, TheFarClipShrinksWithThePlayers)
{
    const struct { int players; float factor; } table[] = {{0, 1.0f}, {1, 1.0f}, {2, 0.8f}, {3, 0.7333333f}, {4, 0.7f}};
    for (const auto& t : table) EXPECT_NEAR(CameraBasic_Z::FarClipFactor(t.players), t.factor, 1e-6f) << t.players;
    CamScene s;
    ASSERT_NE(s.camera, nullptr);
    CountingLogic* logic = s.SetPlayers(2);
    ASSERT_NE(logic, nullptr);
    s.Place(Vec3f(2.0f, 0.0f, 2.0f));
    s.camera->Update(1.0f / 60.0f);
    EXPECT_NEAR(s.cam->GetFarClip(), 64.0f, kEps);
    logic->players = 1;
    s.camera->Update(1.0f / 60.0f);
    EXPECT_NEAR(s.cam->GetFarClip(), 80.0f, kEps);
}

// Frozen: nothing of the camera changes, but the mover's delta still decays by 1.1 every
// 0.033 s.
TEST(CameraBasic_Z, AFrozenCameraStillDecaysTheDelta)
{
    CamScene s;
    ASSERT_NE(s.camera, nullptr);
    s.Place(Vec3f(2.0f, 0.0f, 2.0f));
    s.camera->Freeze(1);
    s.cam->SetFarClip(33.0f);
    s.mover->SetCameraDelta(Vec3f(0.11f, 0.0f, -0.22f));
    s.camera->Update(0.033f);
    ExpectVec(s.mover->GetCameraDelta(), Vec3f(0.1f, 0.0f, -0.2f), 1e-6f);
    ExpectVec(s.CamAt(), Vec3f(-5.0f, 7.0f, -5.0f));
    EXPECT_EQ(s.cam->GetFarClip(), 33.0f);
    s.camera->Freeze(0);
    s.camera->Update(0.033f);
    EXPECT_NE(s.cam->GetFarClip(), 33.0f);
}

// Outside every zone the camera keeps its place; without a mover it does nothing; without a
// game-parameter record it runs on its defaults and says so once.
TEST(CameraBasic_Z, NoZoneNoMoverAndNoParameters)
{
    CamScene s;
    ASSERT_NE(s.camera, nullptr);
    s.Place(Vec3f(20.0f, 0.0f, 20.0f));
    s.camera->Update(1.0f / 60.0f);
    ExpectVec(s.CamAt(), Vec3f(-5.0f, 7.0f, -5.0f));
    s.Place(Vec3f(2.0f, 0.0f, 2.0f));
    s.camera->Update(1.0f / 60.0f);
    s.camera->Update(1.0f / 60.0f);
    ExpectVec(s.CamAt(), Vec3f(2.0f, 2.0f, -2.0f));
    EXPECT_EQ(s.TimesSaid("CameraBasic : no game parameters loaded"), 1);

    s.camera->SetLodMove(LodMove_ZHdl());
    s.camNode->SetTranslation(Vec3f(1.0f, 1.0f, 1.0f));
    s.camera->Update(1.0f / 60.0f);
    ExpectVec(s.CamAt(), Vec3f(1.0f, 1.0f, 1.0f));
}

// Each contact pulls the point towards point + normal x 2.71^-(f d / r)^2, smoothed by k2;
// contacts work in their order; a hidden node and empty space push nothing.
TEST(CameraBasic_Z, TheSceneryPushesTheCameraWithAFadingWeight)
{
    CamScene s;
    ASSERT_NE(s.camera, nullptr);
    const float r = 0.5f, f = 2.0f, k2 = 1.5f, dt = 0.033f;
    s.LoadParameters(2.0f, r, f, k2);
    auto contact = [](float d, Vec3f n) {
        ColSphereResult_Z c;
        c.m_Point = Vec3f(0, 0, 0);
        c.m_Distance = d;
        c.m_Normal = n;
        c.m_CollisionFlag = 0;
        return c;
    };
    ColTestObject_ZHdl o = s.New<ColTestObject_ZHdl>("ColTestObject", "Wall");
    o->Set(Sphere_Z(Vec3f(6, 1, 6), 1));
    Node_ZHdl n = s.AddNode(s.world, "WallNode", Object_ZHdl(o));
    n->InitNode();
    s.world->Update(0.0f);

    Vec3f c(-6, 1, -6);   // far from it
    s.camera->CollideCamera(c, Vec3f(0, 0, 0), 0.5f, dt);
    ExpectVec(c, Vec3f(-6, 1, -6), 0.0f);

    // At distance 0 a full unit: a third of it in one 0.033 s step of k2 = 1.5.
    o->m_Contacts = {contact(0.0f, Vec3f(0, 1, 0))};
    c = Vec3f(6, 1, 6);
    s.camera->CollideCamera(c, Vec3f(0, 0, 0), 0.5f, dt);
    ExpectVec(c, Vec3f(6, 1.0f + 1.0f / 3.0f, 6), 1e-5f);

    // At distance r / 2 with f = 2: weight 2.71^-1; then a second contact from there.
    o->m_Contacts = {contact(0.25f, Vec3f(1, 0, 0)), contact(0.0f, Vec3f(0, 0, -1))};
    c = Vec3f(6, 1, 6);
    s.camera->CollideCamera(c, Vec3f(0, 0, 0), 0.5f, dt);
    ExpectVec(c, Vec3f(6.0f + std::pow(2.71f, -1.0f) / 3.0f, 1.0f, 6.0f - 1.0f / 3.0f), 1e-5f);

    // Not drawn: left out of the query.
    n->SetFlags(n->GetFlags() | NODE_NOT_DRAWN);
    c = Vec3f(6, 1, 6);
    s.camera->CollideCamera(c, Vec3f(0, 0, 0), 0.5f, dt);
    ExpectVec(c, Vec3f(6, 1, 6), 0.0f);
}

// The focus camera in the same world: a request takes the first camera zone's field of view
// and clip distances at once where the camera stands; outside the zones it keeps its own.
TEST(FocusCameraZone, ARequestTakesTheFirstZonesSettingsAtOnce)
{
    CamScene s;
    ABC_AgentHdl h = s.sm->NewAgent(Name_Z("FocusCameraAgent"), "Focus");
    FocusCameraAgent* agent = dynamic_cast<FocusCameraAgent*>(h.GetPtr());
    ASSERT_NE(agent, nullptr);
    agent->SetViewport(0);
    FocusCameraManipulator* focus = agent->GetFocusManipulator();
    ASSERT_NE(focus, nullptr);
    focus->SetFocusTarget(Vec3f(2.0f, 0.0f, 2.0f));
    const struct { Vec3f at; bool inZone; } cases[] = {{Vec3f(2.0f, 2.0f, 3.0f), true}, {Vec3f(20.0f, 2.0f, 20.0f), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inZone);
        s.camNode->SetTranslation(c.at);
        s.camNode->Changed();
        s.camNode->Update();
        s.cam->SetFov(1.0f);
        s.cam->SetFarClip(500.0f);
        s.cam->SetNearClip(1.0f);
        focus->ChangePos(0);
        EXPECT_TRUE(focus->IsActive());
        EXPECT_NEAR(s.cam->GetFov(), c.inZone ? 0.5f + CameraZone_Z::FOV_ADD : 1.0f, kEps);
        EXPECT_NEAR(s.cam->GetFarClip(), c.inZone ? 80.0f : 500.0f, kEps);
        EXPECT_NEAR(s.cam->GetNearClip(), c.inZone ? 0.25f : 1.0f, kEps);
        ExpectVec(focus->GetCurrentPosition(), c.at);
    }
}

} // namespace CameraBasic_Z_testSuite
