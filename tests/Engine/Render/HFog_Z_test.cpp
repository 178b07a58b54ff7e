#include "Support/RendererTestEnv.h"
#include "Geometry/SurfaceCache_Z.h"
#include "Render/HFog_Z.h"
#include "Render/Viewport_Z.h"
#include "RenderWriters.h"
#include <cmath>

namespace {

// A fog of height ySize whose floor is at floorY, on a node at the origin; the context draws
// node drawn (unscaled, at the origin unless moved).
struct FogScene {
    RendererTestEnv env;
    HFog_ZHdl fog;
    Node_ZHdl fogNode, drawn;
    DrawInfo_Z info;

    explicit FogScene(f32 ySize, f32 floorY = 0.0f)
    {
        fog = env.Scene().New<HFog_ZHdl>("HFog", "Fog");
        fog->SetEnabled(1);
        fog->SetScale(Vec3f(1.0f, ySize, 1.0f));
        fog->SetTranslation(Vec3f(0.0f, floorY, 0.0f));
        fogNode = env.Scene().NodeAt("FogNode", VEC3F_NULL);
        fog->UpdateObject(fogNode, nullptr);
        drawn = env.Scene().NodeAt("Drawn", VEC3F_NULL);
        info.m_pNode = drawn;
        info.m_pFog = fog;
    }
    std::vector<unsigned long> Factors(const std::vector<Vec3f>& points)
    {
        std::vector<Vec3f> p = points;
        info.m_pPositions = p.data();
        std::vector<unsigned long> f(points.size(), 0xDEAD);
        ApplyFogOnVertices(info, f.data(), f.size());
        info.m_pPositions = nullptr;
        return f;
    }
};

} // namespace

TEST(HFog_Z, FactorsFadeLinearlyFromTheFloorToTheTop)
{
    FogScene s(10.0f);
    const std::vector<unsigned long> f =
        s.Factors({{0, 4.0f, 0}, {3, 5.0f, -2}, {0, -1.0f, 0}, {0, 12.0f, 0}, {0, 9.9609375f, 0}, {0, 9.9f, 0}});
    EXPECT_EQ(f[0], 102u);   // 256 x 0.4 = 102.4
    EXPECT_EQ(f[1], 128u);   // half the height
    EXPECT_EQ(f[2], 0u);     // below the floor
    EXPECT_EQ(f[3], 255u);   // above the top
    EXPECT_EQ(f[4], 255u);   // 255/256 of the height
    EXPECT_EQ(f[5], 253u);
    Vec4f plane;
    GetFogPlane(s.info, plane);
    EXPECT_FLOAT_EQ(plane.y, 25.6f);
    EXPECT_FLOAT_EQ(plane.w, 0.0f);
}

TEST(HFog_Z, ThePlaneIsInTheDrawnNodesSpace)
{
    FogScene s(10.0f, 2.0f);   // floor at y = 2
    s.drawn->SetTranslation(Vec3f(0.0f, 7.0f, 0.0f));
    s.drawn->InitNode();
    // Node space y = 0 is world y = 7: half the fog's height.
    EXPECT_EQ(s.Factors({{0, 0, 0}})[0], 128u);
}

TEST(HFog_Z, ATurnedFrameFogsAlongItsHeightAxis)
{
    // A frame turned so that its height axis lies along the node's z: the fog follows z.
    FogScene t(10.0f);
    t.fog->SetRotation(Quat(std::cos(0.7853982f), std::sin(0.7853982f), 0.0f, 0.0f));   // +90 degrees about x
    t.fog->UpdateObject(t.fogNode, nullptr);
    const std::vector<unsigned long> f = t.Factors({{0, 0, 20.0f}, {0, 0, -20.0f}, {0, 8.0f, 0}});
    EXPECT_EQ(f[0] + f[1], 255u + 0u);   // one side fogged, the other clear
    EXPECT_EQ(f[2], 0u);                 // y no longer counts: on the floor
}

TEST(HFog_Z, NoFogOrADisabledOneLeavesEverything)
{
    FogScene s(10.0f);
    std::vector<u32> colors = {0x11223344u, 0x55667788u, 0x99AABBCCu, 0xDDEEFF00u};
    std::vector<Vec3f> positions = {{0, 0, 0}, {0, 5, 0}, {0, 10, 0}, {0, 20, 0}};
    Patch_Z patch;
    patch.m_pPositions = positions.data();
    patch.m_pColors = colors.data();
    s.info.m_nLevelOfDetail = 1;   // (1 + 1)^2 vertices

    s.fog->SetEnabled(0);
    EXPECT_EQ(s.Factors({{0, 5, 0}, {0, -3, 0}}), (std::vector<unsigned long>{255, 255}));
    ApplyFogOnPatch(s.info, &patch);
    EXPECT_EQ(colors[0], 0x11223344u);
    s.info.m_pFog = nullptr;
    EXPECT_EQ(s.Factors({{0, 5, 0}}), (std::vector<unsigned long>{255}));
    Vec4f plane;
    GetFogPlane(s.info, plane);
    EXPECT_EQ(plane.w, 255.0f);

    // Enabled again: the patch colours take the factor as their fog alpha.
    s.info.m_pFog = s.fog;
    s.fog->SetEnabled(1);
    ApplyFogOnPatch(s.info, &patch);
    const u8 expected[4] = {0, 128, 255, 255};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(GetFogAlpha(&colors[size_t(i)]), expected[i]) << i;
    s.info.m_nLevelOfDetail = 11;   // beyond the slot's buffers: refused
    ApplyFogOnPatch(s.info, &patch);
}

TEST(HFog_Z, UpdateBuildsTheFrameAndItsSphere)
{
    RendererTestEnv env;
    HFog_ZHdl fog = env.Scene().New<HFog_ZHdl>("HFog", "F");
    EXPECT_EQ(fog->GetGeometryType(), OBJECT_HFOG);
    EXPECT_TRUE(fog->GetFlags() & OBJFLAG_NO_COLLISION_GRID);
    ExpectVec(fog->GetColor(), 1.0f, 1.0f, 1.0f);
    fog->SetScale(Vec3f(2.0f, 10.0f, 2.0f));
    fog->SetTranslation(Vec3f(1.0f, 2.0f, 3.0f));
    Node_ZHdl node = env.Scene().NodeAt("N", Vec3f(0.0f, 100.0f, 0.0f));
    fog->UpdateObject(node, nullptr);
    ExpectVec(fog->GetBSphere().m_Center, 1.0f, 10.0f, 3.0f, 1e-4f);
    EXPECT_NEAR(fog->GetBSphere().m_Radius, 8.0f, 1e-3f);
    EXPECT_FLOAT_EQ(fog->GetWorldMatrix().m[3][1], 102.0f);   // local, then the node's
}

TEST(HFog_Z, LoadReadsTheHeadAndTheFogsBytes)
{
    RendererTestEnv env;
    ObjectHeadRecord head;
    head.kind = 14;
    head.flags = 0x20;
    HFogRecord rec;
    rec.color = {0.2f, 0.3f, 0.4f};
    rec.enabled = 1;
    rec.translation = {1, 2, 3};
    rec.scale = {4, 5, 6};
    rec.rotation = {0.5f, 0.5f, 0.5f, 0.5f};
    rec.local[13] = 7.0f;
    rec.world[14] = 8.0f;
    PayloadWriter w;
    WriteHFog(w, "Mist", head, rec);
    EXPECT_EQ(w.Size(), size_t(Object_Z::HEAD_SIZE + HFog_Z::PAYLOAD_SIZE));
    HFog_ZHdl fog = env.Scene().New<HFog_ZHdl>("HFog", "Mist");
    EXPECT_EQ(SceneTestEnv::LoadInto(fog, w), w.Size());
    ExpectVec(fog->GetColor(), 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(fog->IsEnabled(), 1);
    ExpectVec(fog->GetTranslation(), 1, 2, 3);
    ExpectVec(fog->GetScale(), 4, 5, 6);
    EXPECT_EQ(fog->GetRotation().w, 0.5f);
    EXPECT_EQ(fog->GetLocalMatrix().m[3][1], 7.0f);
    EXPECT_EQ(fog->GetWorldMatrix().m[3][2], 8.0f);
}

TEST(HFog_Z, ViewportFogSitsAtTheCamerasFarDistance)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    Viewport_Z* vp = r->GetViewport(0);
    HFog_Z* fog = vp->GetHFog();
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog->IsEnabled(), 1);
    EXPECT_TRUE(fog->GetFlags() & OBJFLAG_NO_DISPLAY_GRID);
    ExpectVec(fog->GetColor(), 0.0f, 0.0f, 0.0f);
    // -90 degrees about x: the frame's height axis is the camera's -z (toward the eye).
    ExpectVec(fog->GetLocalMatrix().MulWithoutTrans(Vec3f(0.0f, 1.0f, 0.0f)), 0.0f, 0.0f, -1.0f, 1e-5f);

    Node_ZHdl cam = env.CameraNode("Cam");
    Camera_Z* camera = Viewport_Z::GetCameraObject(cam);
    camera->SetFarClip(100.0f);
    camera->SetFog(0.5f);
    camera->SetFogColor(Vec3f(0.1f, 0.2f, 0.3f));
    vp->SetCamera(cam);
    DrawInfo_Z info;
    vp->ComputeHFogFromCamera(info);
    EXPECT_EQ(info.m_pFog, fog);
    ExpectVec(fog->GetTranslation(), 0.0f, 0.0f, 100.0f);
    ExpectVec(fog->GetScale(), 50.0f, 50.0f, 50.0f);
    ExpectVec(fog->GetColor(), 0.1f, 0.2f, 0.3f);
    // A point of the camera's axis: clear at 50 units, fully fogged at the far distance.
    Node_ZHdl drawn = env.Scene().NodeAt("Drawn", VEC3F_NULL);
    info.m_pNode = drawn;
    std::vector<Vec3f> p = {{0, 0, 50.0f}, {0, 0, 100.0f}, {0, 0, 75.0f}};
    info.m_pPositions = p.data();
    unsigned long f[3];
    ApplyFogOnVertices(info, f, 3);
    EXPECT_EQ(f[0], 255u);
    EXPECT_EQ(f[1], 0u);
    EXPECT_EQ(f[2], 128u);
    camera->SetFog(0.0f);   // no fog value: no fog
    vp->ComputeHFogFromCamera(info);
    EXPECT_EQ(info.m_pFog, nullptr);
}
