#include "Support/RenderResourceEnv.h"
#include "Render/Viewport_Z.h"
#include "Render/WarpRVL_Z.h"
#include <cmath>

namespace {

// A world whose sky box (half-side 50) has one plain colour per face, seen by viewport 0.
struct SkyScene {
    RenderResourceEnv env;
    RVLRenderer_Z* renderer;
    World_ZHdl world;
    Node_ZHdl camera;
    WarpRVL_ZHdl warp;
    std::vector<BaseObject_ZHdl> kept;   // the faces' bitmaps and materials
    static constexpr u32 kFaceRgb[6] = {0x2040C0, 0x30A030, 0xC03030, 0xC0C030, 0x30C0C0, 0xC030C0};

    SkyScene()
    {
        renderer = env.MakeRenderer();
        renderer->InitViewport(1);
        world = env.Scene().NewWorld();
        camera = env.CameraNode("Cam");
        renderer->GetViewport(0)->SetCamera(camera);
        renderer->GetViewport(0)->SetWorld(world);
        WarpRecord record = MakeSkyBox(50.0f);
        for (int f = 0; f < 6; ++f) {
            const std::string name = "Face" + std::to_string(f);
            const u32 c = kFaceRgb[f];
            kept.push_back(env.SolidBitmap((name + "Bitmap").c_str(), BITMAP_RGB565, 8, 8,
                                           RenderRgba{u8(c >> 16), u8(c >> 8), u8(c), 255}));
            MaterialRecord m;
            m.bitmap0 = name + "Bitmap";
            PayloadWriter mw;
            WriteMaterial(mw, name, m);
            Material_ZHdl mat = env.Scene().New<Material_ZHdl>("Material", name.c_str());
            SceneTestEnv::LoadInto(mat, mw);
            mat->EndLoad();
            kept.push_back(mat);
            record.materials[size_t(f)] = name;
        }
        PayloadWriter w;
        WriteWarp(w, "Sky", record);
        warp = env.Scene().New<WarpRVL_ZHdl>("Warp", "Sky");
        EXPECT_EQ(SceneTestEnv::LoadInto(warp, w), w.Size());
        warp->EndLoad();
        world->GetWarp() = warp;
        Look(Vec3f(0.0f, 0.0f, 1.0f));
    }
    // Stands the camera at `at` looking along dir, as a game's camera object places its node
    // (a look-at matrix, mirrored against a node's own rotation).
    void Place(const Vec3f& at, const Vec3f& dir)
    {
        camera->SetTranslation(at);
        camera->InitNode();
        Camera_Z* object = Viewport_Z::GetCameraObject(camera);
        ASSERT_NE(object, nullptr);
        object->SetTarget(at + dir);
        object->UpdateObject(camera, nullptr);
    }
    void Look(const Vec3f& dir) { Place(camera->GetWorldTranslation(), dir); }
    // One frame over a magenta frame buffer: how many pixels the sky left magenta.
    size_t Unpainted()
    {
        GXHostClearEfb(0xFFFF00FFu, 0xFFFFFFu);
        renderer->BeginRender();
        renderer->Draw();
        size_t left = 0;
        for (u32 y = 0; y < 480; y += 4)
            for (u32 x = 0; x < 640; x += 4) left += EfbRgb(x, y) == 0xFF00FFu;
        renderer->EndRender();
        return left;
    }
    // One frame; the picture's centre as drawn (before the end of the frame copies it away).
    u32 Frame()
    {
        renderer->BeginRender();
        renderer->Draw();
        const u32 centre = EfbRgb(320, 240);
        renderer->EndRender();
        return centre;
    }
};

::testing::AssertionResult Near(u32 got, u32 want)
{
    for (int sh = 0; sh < 24; sh += 8) {
        const int d = int((got >> sh) & 255) - int((want >> sh) & 255);
        if (d > 8 || d < -8) return ::testing::AssertionFailure() << std::hex << got << " instead of " << want;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(WarpRVL_Z, LoadsLinksAndBuildsOneListPerFace)
{
    SkyScene s;
    EXPECT_EQ(s.warp->GetDefaultUVs(), 0);
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(s.warp->GetMaterial(f)->GetName(), Name_Z(("Face" + std::to_string(f)).c_str()));
        EXPECT_GT(s.warp->GetFaceList(f).m_nSize, 0u);
        EXPECT_EQ(s.warp->GetFaceList(f).m_nCapacity, WarpRVL_Z::LIST_SIZE);
    }
    ExpectVec(s.warp->GetCorner(6), -50.0f, -50.0f, 50.0f);
    EXPECT_EQ(s.warp->GetUV(0).y, 1.0f);
    s.env.Scene().Collect();   // the lists go with the object
}

TEST(WarpRVL_Z, FacesBehindOrBesideTheViewAreNotDrawn)
{
    SkyScene s;
    Viewport_Z* vp = s.renderer->GetViewport(0);
    s.renderer->SetActiveViewport(0);
    Frustrum_Z& fr = *vp->GetFrustrum();
    Node_Z* cam = s.camera;
    Mat4x4& w = *cam->GetWorldMatrix();
    Mat4x4& v = *cam->GetInverseWorldMatrix();
    // Looking along +z with 60 degrees: face 4 (z = +50) ahead is drawn; face 3 (z = -50)
    // behind, and the side faces 2 (x = -50) and 5 (x = +50), each lie outside one side plane.
    EXPECT_TRUE(s.warp->TestFaceVsFrustrum(fr, w, v, 4));
    for (u8 face : {3, 2, 5}) EXPECT_FALSE(s.warp->TestFaceVsFrustrum(fr, w, v, face)) << int(face);

    // A face whose four corners are all nearer than the near distance is not drawn.
    fr.m_Near = 60.0f;
    EXPECT_FALSE(s.warp->TestFaceVsFrustrum(fr, w, v, 4));
}

TEST(WarpRVL_Z, TurnsWithTheCameraButDoesNotMoveWithIt)
{
    SkyScene s;
    EXPECT_TRUE(Near(s.Frame(), SkyScene::kFaceRgb[4]));   // ahead: z = +50
    s.Place(Vec3f(30.0f, 10.0f, -200.0f), Vec3f(0.0f, 0.0f, 1.0f));   // far away: the box comes along
    EXPECT_TRUE(Near(s.Frame(), SkyScene::kFaceRgb[4]));

    struct Case { const char* name; Vec3f dir; int face; };
    const Case cases[] = {{"+x", {1, 0, 0}, 5}, {"-x", {-1, 0, 0}, 2}, {"back", {0, 0, -1}, 3},
                          {"up", {0, 1, 0.001f}, 0}, {"down", {0, -1, 0.001f}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.Look(c.dir);
        EXPECT_TRUE(Near(s.Frame(), SkyScene::kFaceRgb[c.face]));
    }
}

TEST(WarpRVL_Z, AFaceWithoutBitmapShowsItsMaterialColour)
{
    SkyScene s;
    Material_Z* ahead = dynamic_cast<Material_Z*>(s.kept[2 * 4 + 1].GetPtr());
    ASSERT_NE(ahead, nullptr);
    ahead->SetBitmap(0, Bitmap_ZHdl());
    ahead->SetMaterialColor(Vec3f(0.25f, 0.375f, 0.125f));
    // No texture read: the channel's material colour, doubled by the stage.
    EXPECT_TRUE(Near(s.Frame(), 0x7EBE3Eu));
    s.Look(Vec3f(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(Near(s.Frame(), SkyScene::kFaceRgb[5]));   // a textured face still reads its bitmap
}

// The colour buffer is not cleared between frames: from inside, under the renderer's front-face
// culling, the faces that pass the test cover the whole picture whichever way a game camera
// looks (the sample's camera looks down -z and a little down, where one face covers the view).
TEST(WarpRVL_Z, FromInsideTheVisibleFacesCoverThePicture)
{
    SkyScene s;
    const Vec3f dirs[] = {{0, 0, 1}, {0, -0.114f, -0.993f}, {1, 0, 0}, {-1, 0.3f, 0}, {0.6f, 0.2f, 0.77f},
                          {0, 1, 0.001f}, {0, -1, 0.001f}, {-0.5f, -0.6f, -0.62f}};
    for (const Vec3f& d : dirs) {
        SCOPED_TRACE(::testing::Message() << d.x << " " << d.y << " " << d.z);
        Vec3f dir = d;
        dir.Normalize();
        s.Place(Vec3f(0.0f, 0.5f, 3.4f), dir);
        EXPECT_EQ(s.Unpainted(), 0u);
    }
}
