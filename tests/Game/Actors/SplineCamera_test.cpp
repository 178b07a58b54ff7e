// The spline camera: its agent, the zone camera's placement with the look-at held on the
// zone's own look-at point while snapped, the release once the two meet, the still camera
// outside every zone, and the first placement of a dog that starts outside the zones.
#include "Support/ShellTestEnv.h"
#include "Actors/SplineCameraAgent_Z.h"
#include "Actors/SplineCamera_Z.h"
#include "Agents/CameraZone_Z.h"
#include "Agents/Camera_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Core/MathTools_Z.h"
#include "Move/LodMove_Z.h"
#include "Render/Viewport_Z.h"
#include "PathWriters.h"
#include "SceneWriters.h"
#include <gtest/gtest.h>
#include <vector>

namespace SplineCamera_testSuite {

constexpr float kEps = 1e-4f;
constexpr float kDt = 1.0f / 60.0f;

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

// Three 4 x 4 zones along x: A blends two records (its look-at lags behind a moving dog),
// B has one (its look-at follows at once), C none.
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
// spline camera made by its agent.
struct SplineScene : ShellTestEnv {
    CameraZone_ZHdl cz;
    World_ZHdl world;
    Node_ZHdl camNode, dog;
    Camera_ZHdl cam;
    BaseObject_ZHdl moverHdl;
    LodMove_Z* mover = nullptr;
    ABC_AgentHdl agent;
    SplineCamera_Z* camera = nullptr;

    SplineScene()
    {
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
        root->SetWorldId(world->GetWorldId(), 1);
        root->InitNode();
        cam = New<Camera_ZHdl>("Camera", "Cam");
        camNode = AddNode(world, "CamNode", Object_ZHdl(cam));
        camNode->InitNode();
        gData.m_pRenderer->GetViewport(0)->SetCamera(camNode);
        gData.m_pRenderer->SetWorldToVp(0, world);
        dog = AddNode(world, "Dog", Object_ZHdl());
        dog->InitNode();
        moverHdl = cm().NewObject(Name_Z("LodMove"));
        mover = dynamic_cast<LodMove_Z*>(moverHdl.GetPtr());
        mover->SetNodeObject(dog);
        mover->GetCameraFocus() = Vec3f(0.0f, 0.5f, 0.0f);
        agent = sm->NewAgent(Name_Z("SplineCameraAgent_Z"), "Cam");
        if (CameraAgent_Z* a = dynamic_cast<CameraAgent_Z*>(agent.GetPtr())) {
            camera = dynamic_cast<SplineCamera_Z*>(a->GetCameraManipulator(-1).GetPtr());
            a->SetViewport(0);
            a->SetLodMove(LodMove_ZHdl(moverHdl));
        }
    }
    void Place(const Vec3f& at, float yaw = 0.0f)
    {
        dog->SetTranslation(at);
        dog->SetRotation(Quat(yaw, Vec3f(0.0f, 1.0f, 0.0f)));
        dog->Changed();
        dog->Update();
    }
    // The zone's own look-at point for the dog at p.
    Vec3f ZoneLook(const Vec3f& p)
    {
        CameraZoneData_Z data;
        EXPECT_TRUE(world->GetCameraZone(p, data, -1));
        CameraZoneInterpolData_Z out;
        EXPECT_TRUE(cz->GetCameraZoneInterpol(p, p + mover->GetCameraFocus(), data, out));
        return out.m_Target;
    }
    Vec3f CamAt() { return camNode->GetTranslation(); }
    Vec3f Target() { return cam->GetTarget(); }
};

void ExpectVec(const Vec3f& a, const Vec3f& b, float eps = kEps)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

float Distance(const Vec3f& a, const Vec3f& b) { return std::sqrt((a - b).GetNorm2()); }

TEST(SplineCamera_Z, TheAgentMakesTheSplineCameraAndNoZoneCamera)
{
    SplineScene s;
    ASSERT_TRUE(s.agent.IsValid());
    EXPECT_FALSE(s.agent->HasFlags(AGENT_FLAG_CAMERA_ZONE));
    EXPECT_EQ(s.agent->GetCategory("NoSuchCategory"), -1);
    ASSERT_NE(s.camera, nullptr);
    EXPECT_EQ(s.cm().GetClassName(s.camera->GetHandle()), Name_Z("SplineCamera"));
    EXPECT_TRUE(s.cm().IsObjectInherit(Name_Z("SplineCamera"), Name_Z("CameraEngineZone")));
    EXPECT_EQ(s.camera->GetGroup(), ACTIVABLE_GROUP_CAMERA);
    EXPECT_EQ(s.camera->GetSnap(), 0);
    EXPECT_EQ(s.camera->GetRelease(), 0);
}

// Snapped, the camera looks at the zone's own look-at point where the zone camera's look-at
// lags; its place is the zone camera's. Reset and Freeze keep the flags.
TEST(SplineCamera_Z, SnappedItLooksAtTheZonesLookAtPoint)
{
    SplineScene s;
    ASSERT_NE(s.camera, nullptr);
    s.Place(Vec3f(1.0f, 0.0f, 2.0f));
    s.camera->Update(kDt);
    ExpectVec(s.Target(), s.ZoneLook(Vec3f(1.0f, 0.0f, 2.0f)));   // the first frame takes it as it is
    const Vec3f p(3.0f, 0.0f, 2.0f);
    s.Place(p);
    s.camera->Update(kDt);
    const Vec3f lagging = s.Target();
    const Vec3f placed = s.CamAt();
    EXPECT_GT(Distance(lagging, s.ZoneLook(p)), 0.05f);

    s.camera->SetSnap(1);
    s.camera->Reset();
    s.camera->Freeze(1);
    EXPECT_EQ(s.camera->GetSnap(), 1);
    s.Place(Vec3f(1.0f, 0.0f, 2.0f));
    s.camera->Update(kDt);
    s.Place(p);
    s.camera->Update(kDt);
    ExpectVec(s.Target(), s.ZoneLook(p));
    ExpectVec(s.CamAt(), placed, 1e-3f);
    ExpectVec(s.camNode->GetWorldTranslation(), s.CamAt());
    EXPECT_EQ(s.camera->GetSnap(), 1);
}

// Released: where the zone camera's own look-at is within 0.01 of the zone's (zone B, one
// record) both flags clear the next frame; where it lags (zone A) they clear only once it has
// come within 0.01, and from then on the camera follows the zone camera's look-at.
TEST(SplineCamera_Z, TheReleaseClearsBothFlagsOnceTheLookAtsMeet)
{
    {
        SplineScene s;
        ASSERT_NE(s.camera, nullptr);
        s.Place(Vec3f(6.0f, 0.0f, 2.0f));
        s.camera->Update(kDt);
        s.camera->SetSnap(1);
        s.camera->SetRelease(1);
        s.camera->Update(kDt);
        EXPECT_EQ(s.camera->GetSnap(), 0);
        EXPECT_EQ(s.camera->GetRelease(), 0);
    }
    {
        SplineScene s;
        ASSERT_NE(s.camera, nullptr);
        s.Place(Vec3f(1.0f, 0.0f, 2.0f));
        s.camera->Update(kDt);
        s.camera->SetSnap(1);
        const Vec3f p(3.0f, 0.0f, 2.0f);
        s.Place(p);
        s.camera->Update(kDt);
        s.camera->SetRelease(1);
        int frames = 0;
        while (s.camera->GetRelease() && frames < 1000) {
            s.camera->Update(kDt);
            ++frames;
            if (s.camera->GetRelease()) ExpectVec(s.Target(), s.ZoneLook(p));
        }
        EXPECT_GT(frames, 1);
        EXPECT_LT(frames, 1000);
        EXPECT_EQ(s.camera->GetSnap(), 0);
        // Following the zone camera again: its look-at, within 0.01 of the zone's.
        EXPECT_LT(Distance(s.Target(), s.ZoneLook(p)), 0.01f);
    }
}

// Outside every zone (and in a zone whose list is empty) a placed camera holds still, the
// flags as they were; a camera that no zone has placed yet stands behind the dog and above
// it, looking at its focus point, so that the first frames show the dog.
TEST(SplineCamera_Z, OutsideTheZonesItHoldsStillOnceItHasBeenPlaced)
{
    SplineScene s;
    ASSERT_NE(s.camera, nullptr);
    const Vec3f start(-6.0f, 0.0f, -6.0f);
    s.Place(start, HALFPI_Z);
    s.camera->Update(kDt);
    EXPECT_EQ(s.camera->IsPlaced(), 0);
    ExpectVec(s.CamAt(), start + Vec3f(-3.5f, 2.25f, 0.0f), 1e-3f);   // behind: the dog faces +x
    ExpectVec(s.Target(), start + Vec3f(0.0f, 0.5f, 0.0f), 1e-3f);

    s.Place(Vec3f(6.0f, 0.0f, 2.0f));
    s.camera->Update(kDt);
    EXPECT_EQ(s.camera->IsPlaced(), 1);
    const Vec3f at = s.CamAt(), target = s.Target();
    for (u8 snap : {0, 1})
        for (u8 release : {0, 1}) {
            s.camera->SetSnap(snap);
            s.camera->SetRelease(release);
            for (const Vec3f& outside : {Vec3f(-6.0f, 0.0f, -6.0f), Vec3f(30.0f, 0.0f, 2.0f)}) {
                s.Place(outside);
                s.camera->Update(kDt);
                ExpectVec(s.CamAt(), at);
                ExpectVec(s.Target(), target);
                EXPECT_EQ(s.camera->GetSnap(), snap);
                EXPECT_EQ(s.camera->GetRelease(), release);
            }
        }
}

TEST(SplineCamera_Z, WithoutAFollowedMoverNothingMoves)
{
    SplineScene s;
    ASSERT_NE(s.camera, nullptr);
    s.camera->SetLodMove(LodMove_ZHdl());
    s.camNode->SetTranslation(Vec3f(1.0f, 2.0f, 3.0f));
    s.camera->SetSnap(1);
    s.camera->SetRelease(1);
    s.camera->Update(kDt);
    ExpectVec(s.CamAt(), Vec3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(s.camera->GetSnap(), 1);
    EXPECT_EQ(s.camera->GetRelease(), 1);
}

} // namespace SplineCamera_testSuite
