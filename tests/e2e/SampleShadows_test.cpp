// The sample's crate, a level-of-detail object with a shadow sphere, casts a projected shadow:
// its level-of-detail data queues the request and the program's shadow pass renders the
// crate's silhouette into its own "ShadowBitmap", read here from the running program. And, from
// the pommet binary, the platform riding across the game camera's view, its texture scrolling.
#include "Support/SampleProgram.h"
#include "Support/PommetRun.h"
#include "Agents/Game_Z.h"
#include "Agents/GameManager_Z.h"
#include "Agents/MovingAgent_Z.h"
#include "Collision/ColLineResult_Z.h"
#include "Collision/ObjectCollisionTools_Z.h"
#include "Geometry/LodDataRVL_Z.h"
#include "Geometry/RotShapeData_Z.h"
#include "Geometry/Lod_Z.h"
#include "Move/ObjectMove_Z.h"
#include "Render/Bitmap_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include "HostGx.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// This suite's own names, apart from the suites compiled with it in one unit.
namespace SampleShadows_testSuite {

namespace {

class SampleShadows : public SampleProgramTest {
protected:
    // Quads of four vertices in the sprite format (position, colour, coordinate) that the next
    // frame draws: the ground squares.
    static int SquaresDrawnInAFrame()
    {
        GXHostTraceEnable(true);
        GXHostTraceClear();
        Frame();
        GXHostTraceEnable(false);
        int n = 0;
        for (size_t i = 0; i < GXHostTraceSize(); ++i) n += std::string(GXHostTraceLine(i)) == "draw 0x80 fmt 1 verts 4";
        GXHostTraceClear();
        return n;
    }
};

// The alpha of pixel (x, y) of the 128 x 128 shadow bitmap, in the tiled RGBA8 layout the copy
// writes (4 x 4 tiles of 64 bytes: 32 bytes A R, then 32 bytes G B).
int Alpha(const Bitmap_Z& b, int x, int y)
{
    const u8* p = (const u8*)b.GetPixels();
    const int tile = (y / 4) * (128 / 4) + x / 4;
    return p[tile * 64 + ((y % 4) * 4 + x % 4) * 2];
}

} // namespace

// The movers' shadow probe asks the world for patch surfaces only (its include mask has no
// mesh bit) and the sample's ground is a mesh: the crate is handed the ground below it as its
// mover would hand it over a patch surface (the probe itself kept from clearing it), then the
// program's own frames queue and serve the request.
TEST_F(SampleShadows, TheCrateRendersItsSilhouetteIntoItsShadowBitmap)
{
    ASSERT_TRUE(StartSample());
    RunStartScript();
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_GT(gData.m_pGameManager->GetNbGames(), 0);
    World_Z* w = gData.m_pGameManager->GetGame(0)->GetWorld();
    ASSERT_NE(w, nullptr);
    Node_Z* crate = w->GetNodeByName(Name_Z("SampleCrate"));
    ASSERT_NE(crate, nullptr);
    Lod_Z* lod = dynamic_cast<Lod_Z*>((Object_Z*)crate->GetObject());
    LodDataRVL_Z* data = dynamic_cast<LodDataRVL_Z*>(crate->GetObjectDatas().GetPtr());
    MovingAgent_Z* agent = dynamic_cast<MovingAgent_Z*>(crate->GetAgent().GetPtr());
    ObjectMove_Z* mover = agent ? (ObjectMove_Z*)agent->GetObjectMove() : nullptr;
    ASSERT_TRUE(lod && data && mover);
    // The thrown-object mover casts shadows; its sphere is the crate's shadow sphere.
    EXPECT_TRUE(mover->IsFlagEnable(MOVE_SHADOW, 0));
    Sphere_Z sphere;
    ASSERT_TRUE(mover->GetSphere(sphere, MOVE_SPHERE_SHADOW, 0));
    mover->DisableFlag(MOVE_SHADOW | MOVE_MIRROR, 0);
    const Vec3f top = sphere.m_Center + Vec3f(0.0f, 0.1f, 0.0f);
    ColLineResult_Z hit = EmptyLineResult();
    // (Beside the slab's vertex right under the crate, where its strips meet.)
    const Vec3f probe = top + Vec3f(0.05f, 0.0f, 0.05f);
    ASSERT_TRUE(w->GetCollisionLines(Segment_Z(probe, Vec3f(0.0f, -1.0f, 0.0f), 10.0f), hit,
                                     ColFlagHigh(COLFLAG_HI_MESH) | 0x2, 0x8, NODE_COLLIDABLE, NODE_NOT_DRAWN));
    ASSERT_EQ(hit.m_pNode, (Node_Z*)w->GetNodeByName(Name_Z("SampleHill")));
    crate->GetObjectDatas()->SetShadowData(crate, top, hit, sphere.m_Radius);
    Frame();
    EXPECT_TRUE(crate->GetFlags() & NODE_CAST_SHADOW);
    EXPECT_NEAR(data->GetStrength(lod), 1.0f, 1e-4f);
    Bitmap_Z* b = data->GetShadowBitmap();
    ASSERT_TRUE(b && b->GetPixels());
    ASSERT_EQ(b->GetWidth(), 128);
    ASSERT_EQ(b->GetHeight(), 128);
    // The cube of side 1 in its shadow sphere (radius 0.87, framed 1.2 times larger) covers
    // about 61 pixels across the middle, tilted toward the light: black and opaque there.
    int dark = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) dark += Alpha(*b, x, y) == 255;
    EXPECT_EQ(Alpha(*b, 64, 64), 255);
    EXPECT_GT(dark, 40 * 40);
    EXPECT_LT(dark, 90 * 90);
    // Clear around it and along the one-pixel border.
    EXPECT_EQ(Alpha(*b, 4, 4), 0);
    EXPECT_EQ(Alpha(*b, 123, 123), 0);
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(Alpha(*b, i, 0), 0) << i;
        EXPECT_EQ(Alpha(*b, i, 127), 0) << i;
        EXPECT_EQ(Alpha(*b, 0, i), 0) << i;
        EXPECT_EQ(Alpha(*b, 127, i), 0) << i;
    }
}

// In the plain run the crate stands on the hill, a patch surface, which the movers' shadow
// probe answers: its own mover hands it the ground, the hill's patch under it and those next
// to it become its receivers, and the program's frames render its silhouette. (The probe runs
// straight down through the crate's middle, on a border of the collision grid's cells.)
TEST_F(SampleShadows, InThePlainRunTheCrateFindsTheHillBelowIt)
{
    ASSERT_TRUE(StartSample());
    RunStartScript();
    GXHostResetStats();
    for (int i = 0; i < 30; ++i) Frame();
    // The hill draws the shadow's strips: none of the frames' primitives was refused.
    GXHostStats stats;
    GXHostGetStats(&stats);
    EXPECT_EQ(stats.primitivesDropped, 0u);
    World_Z* w = gData.m_pGameManager->GetGame(0)->GetWorld();
    ASSERT_NE(w, nullptr);
    Node_Z* crate = w->GetNodeByName(Name_Z("SampleCrate"));
    Node_Z* hill = w->GetNodeByName(Name_Z("SampleHill"));
    ASSERT_TRUE(crate && hill);
    Lod_Z* lod = dynamic_cast<Lod_Z*>((Object_Z*)crate->GetObject());
    LodDataRVL_Z* data = dynamic_cast<LodDataRVL_Z*>(crate->GetObjectDatas().GetPtr());
    ASSERT_TRUE(lod && data);
    EXPECT_TRUE(crate->GetFlags() & NODE_CAST_SHADOW);
    EXPECT_NEAR(data->GetShadowRadius(), 0.866f, 1e-3f);
    EXPECT_NEAR(data->GetStrength(lod), 1.0f, 1e-4f);
    ASSERT_EQ(data->GetReceiverNodes().GetSize(), 1);
    EXPECT_EQ(data->GetReceiverNodes()[0], hill);
    // The patch under the crate and its neighbours within reach.
    EXPECT_GE(data->GetReceiverElements().GetSize(), 2);
    Bitmap_Z* b = data->GetShadowBitmap();
    ASSERT_TRUE(b && b->GetPixels());
    EXPECT_EQ(Alpha(*b, 64, 64), 255);
    EXPECT_EQ(Alpha(*b, 4, 4), 0);
    // The hill's light, which the crate takes over from the ground under it, comes from
    // behind the crate on the right: the silhouette leans left (toward smaller x) and toward
    // the camera (larger z, lower rows), past the crate's own square (about 31 to 97).
    int x0 = 128, y1 = -1;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            if (Alpha(*b, x, y) == 255) x0 = std::min(x0, x), y1 = std::max(y1, y);
    EXPECT_LT(x0, 20);
    EXPECT_GT(y1, 100);
}

namespace {

// Pixels of the hill left of the crate's foot in the hub's view from above (rows 284 to 345,
// x 318 to 353, up to the crate's left edge at x 355) darker by more than 45 over the three
// channels than the mean of their row's hill further left (x 255 to 314, clear of shadows, of
// the pointer's cursor above row 265 and of the HUD's button left of x 167); and the box they
// span.
struct Darkened {
    int count = 0, x0 = 640, x1 = -1, y0 = 480, y1 = -1;
};
Darkened DarkLeftOfTheCrate(const PommetPicture& p, int yMin = 284, int yMax = 346)
{
    Darkened d;
    for (int y = yMin; y < yMax; ++y) {
        int sum = 0;
        for (int x = 255; x < 315; ++x) sum += p.At(u32(x), u32(y))[0] + p.At(u32(x), u32(y))[1] + p.At(u32(x), u32(y))[2];
        const int around = sum / 60;
        for (int x = 318; x < 354; ++x) {
            const u8* q = p.At(u32(x), u32(y));
            if (q[0] + q[1] + q[2] + 45 >= around) continue;
            ++d.count;
            d.x0 = std::min(d.x0, x), d.x1 = std::max(d.x1, x), d.y0 = std::min(d.y0, y), d.y1 = std::max(d.y1, y);
        }
    }
    return d;
}

} // namespace

// The plain run's hub view, after its fade-in: the crate's projected shadow darkens the hill
// at the left of its foot, where the hill's light (from behind the crate, on the right) throws
// it, on the hill's patches under the crate; the hill around it and in front of it keeps its
// shade.
TEST(SampleShadowsE2E, TheCratesShadowDarkensTheHillLeftOfItsFoot)
{
    const std::filesystem::path dir = testing::TempDir() + "pommet_crate_shadow_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path shot = dir / "f80.png";
    ASSERT_EQ(RunPommetQuiet("--headless --virtual-clock --frames 90 --exec 'StopMUsic SampleMusic' --screenshot 80:" + shot.string(), 300), 0);
    PommetPicture p;
    ASSERT_TRUE(p.Read(shot));
    std::filesystem::remove_all(dir);
    ASSERT_EQ(p.w, 640u);
    ASSERT_EQ(p.h, 480u);
    const Darkened shadow = DarkLeftOfTheCrate(p);
    // Some 20 x 50 pixels of ground at the crate's left, up to its foot (x 353), from the
    // crate's left edge (row 292) toward the camera (row 344).
    EXPECT_GT(shadow.count, 700);
    EXPECT_GE(shadow.x1, 350);
    EXPECT_LT(shadow.x0, 335);
    EXPECT_GE(shadow.y0, 288);
    EXPECT_LE(shadow.y1, 345);
    // Half as bright as the hill beside it, or darker, and still the hill's colour: not black.
    const u8* in = p.At(345, 320);
    const u8* out = p.At(285, 320);
    EXPECT_LT(2 * (in[0] + in[1] + in[2]), out[0] + out[1] + out[2]);
    EXPECT_GT(in[0] + in[1] + in[2], 30);
    // Above it by the crate's left edge (below the cursor) and in front of it (rows 346 to 399)
    // nothing is darkened.
    EXPECT_EQ(DarkLeftOfTheCrate(p, 266, 288).count, 0);
    EXPECT_EQ(DarkLeftOfTheCrate(p, 346, 400).count, 0);
}

namespace {

// Pixels of a picture that differ from the same place in another (by more than 30 over the
// three channels), in the hub's view from above between x = 240 and 480 (Mirabine, at the
// left, and the placed dog, at the right, play their idles) and outside the player dog's box:
// the player dog, under the platform's path, plays its wait and its long waits.
struct Changed {
    int count = 0, x0 = 640, x1 = -1, y0 = 480, y1 = -1;
};
constexpr int kPlayerDogX0 = 290, kPlayerDogX1 = 356, kPlayerDogY0 = 175, kPlayerDogY1 = 220;
Changed Compare(const PommetPicture& a, const PommetPicture& b, int xMin = 240, int xMax = 480, int yMin = 0, int yMax = 480)
{
    Changed c;
    for (int y = yMin; y < yMax; ++y)
        for (int x = xMin; x < xMax; ++x) {
            if (x >= kPlayerDogX0 && x < kPlayerDogX1 && y >= kPlayerDogY0 && y < kPlayerDogY1) continue;
            const u8 *p = a.At(u32(x), u32(y)), *q = b.At(u32(x), u32(y));
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) <= 30) continue;
            ++c.count;
            c.x0 = std::min(c.x0, x), c.x1 = std::max(c.x1, x), c.y0 = std::min(c.y0, y), c.y1 = std::max(c.y1, y);
        }
    return c;
}

} // namespace

// The platform, with the sprites on it, rides the path in 8 seconds, held across the hub
// camera's view behind the crate, its material scrolling once every 3 seconds. Frame 100 (after
// the hub's fade-in): at the far left, not yet in the compared part of the view (x 240 to 480).
// Frames 190 and 220: above the player dog (seen around it: its own animations are left out),
// half a second apart, moved to the right. Frame 700, one ride after 220: in the same place,
// its texture moved on by 2/3 of a turn. (The lamp holds its colour in all four: its pulse
// comes in the 8th second of each 9.)
TEST(SamplePlatformE2E, ThePlatformRidesAcrossTheViewWithItsTextureScrolling)
{
    const std::filesystem::path dir = testing::TempDir() + "pommet_platform_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const int frames[4] = {100, 190, 220, 700};
    std::string args = "--headless --virtual-clock --frames 710 --exec 'StopMUsic SampleMusic'";
    for (int f : frames) args += " --screenshot " + std::to_string(f) + ":" + (dir / (std::to_string(f) + ".png")).string();
    ASSERT_EQ(RunPommetQuiet(args, 300), 0);
    PommetPicture p[4];
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(p[i].Read(dir / (std::to_string(frames[i]) + ".png")));
        ASSERT_EQ(p[i].w * p[i].h * 3, p[i].rgb.size());
    }
    std::filesystem::remove_all(dir);
    // Where the platform is, against the picture without it.
    // Above the hub's HUD button (lower left, from row 313), whose dog plays its own idle.
    const int aboveHud = 300;
    const Changed early = Compare(p[1], p[0], 240, 480, 0, aboveHud), now = Compare(p[2], p[0], 240, 480, 0, aboveHud),
                  again = Compare(p[3], p[0], 240, 480, 0, aboveHud);
    ASSERT_GT(now.count, 2000);
    EXPECT_LT(now.x1, 400);             // left of the crate's middle (behind its left half)
    EXPECT_LT(now.y1, 200);             // above the crate's top (row 230), over the dog's head
    // Half a second earlier it stood further left: moved (the camera high above the Town sees
    // the half second's ride as some 40 pixels).
    ASSERT_GT(early.count, 500);
    EXPECT_LT(early.x0 + 10, now.x0 + 1);
    EXPECT_LT(early.x1 + 30, now.x1);
    // One ride later, the same place ...
    EXPECT_NEAR(again.x0, now.x0, 2);
    EXPECT_NEAR(again.x1, now.x1, 2);
    EXPECT_NEAR(again.y0, now.y0, 2);
    EXPECT_NEAR(again.y1, now.y1, 2);
    // ... but its texture moved: many of its pixels changed, and nothing around it.
    const Changed scrolled = Compare(p[3], p[2], now.x0, now.x1 + 1, now.y0, now.y1 + 1);
    EXPECT_GT(scrolled.count, now.count / 10);
    EXPECT_EQ(Compare(p[3], p[2], 240, 480, 0, aboveHud).count, scrolled.count);
}

namespace {

// The picture shown now, 640 x 480 RGB.
std::vector<u8> Shown()
{
    std::vector<u8> rgb(size_t(640) * 480 * 3);
    u32 w = 0, h = 0;
    if (!VIHostCapture(rgb.data(), rgb.size(), &w, &h) || w != 640 || h != 480) rgb.clear();
    return rgb;
}

} // namespace

// The darkening left of the crate's foot is the crate's shadow: with the crate's shadow
// vetoed (node flag "no shadow") the next frame shows the hill there as bright as beside it,
// and nothing else in that part of the picture changes but for the darkening.
TEST_F(SampleShadows, WithoutItsShadowTheHillLeftOfTheCrateKeepsItsShade)
{
    ASSERT_TRUE(StartSample());
    RunStartScript();
    // (After the hub's fade-in.)
    for (int i = 0; i < 80; ++i) Frame();
    World_Z* w = gData.m_pGameManager->GetGame(0)->GetWorld();
    ASSERT_NE(w, nullptr);
    Node_Z* crate = w->GetNodeByName(Name_Z("SampleCrate"));
    ASSERT_NE(crate, nullptr);
    PommetPicture with, without;
    with.rgb = Shown();
    crate->SetFlags(crate->GetFlags() | NODE_NO_SHADOW);
    Frame();
    without.rgb = Shown();
    ASSERT_FALSE(with.rgb.empty() || without.rgb.empty());
    with.w = without.w = 640;
    with.h = without.h = 480;
    EXPECT_GT(DarkLeftOfTheCrate(with).count, 700);
    EXPECT_EQ(DarkLeftOfTheCrate(without).count, 0);
    int lighter = 0, darker = 0;
    for (u32 y = 284; y < 346; ++y)
        for (u32 x = 255; x < 352; ++x) {
            const int d = (with.At(x, y)[0] + with.At(x, y)[1] + with.At(x, y)[2]) -
                          (without.At(x, y)[0] + without.At(x, y)[1] + without.At(x, y)[2]);
            lighter += d > 6;
            darker += d < -45;
        }
    EXPECT_EQ(lighter, 0);
    EXPECT_GT(darker, 700);
}

// The sprite set riding the platform: once the platform is in view at the right (above the
// placed dog, over the ground the lamp lights), its three yellow sprites face the camera,
// whole. Handed the ground below them (as a mover over a patch surface would), the set's data
// lays its square on the ground under them, drawn in each frame's transparent pass.
TEST_F(SampleShadows, TheSpritesRideThePlatformAndLayTheirGroundSquare)
{
    ASSERT_TRUE(StartSample());
    RunStartScript();
    ASSERT_GT(gData.m_pGameManager->GetNbGames(), 0);
    World_Z* w = gData.m_pGameManager->GetGame(0)->GetWorld();
    ASSERT_NE(w, nullptr);
    Node_Z* platform = w->GetNodeByName(Name_Z("SamplePlatform"));
    Node_Z* sprites = w->GetNodeByName(Name_Z("SampleSprites"));
    ASSERT_TRUE(platform && sprites);
    ASSERT_EQ(sprites->GetFather(), platform);
    // Until the platform stands right of the crate, above the placed dog.
    for (int i = 0; i < 600 && !(platform->GetWorldTranslation().x > 1.8f); ++i) Frame();
    ASSERT_LT(platform->GetWorldTranslation().x, 2.4f);
    Frame();
    const std::vector<u8> before = Shown();
    ASSERT_FALSE(before.empty());
    // (The hill's mound the lamp lights is yellowish too: only the rows above it, right of the
    // crate, in the hub's view from above.)
    auto yellow = [](const u8* p) { return p[0] > 200 && p[1] > 200 && p[2] < 120; };
    int x0 = 640, x1 = -1, y0 = 480, y1 = -1, count = 0;
    for (int y = 150; y < 210; ++y)
        for (int x = 480; x < 640; ++x)
            if (yellow(&before[(size_t(y) * 640 + x) * 3])) {
                ++count;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    // Three sprites of 0.2 x 0.24 units, seen from the hub's camera high above: some 17 x 20
    // pixels each, right of the crate (x 450), on the platform above the placed dog's head.
    EXPECT_GT(count, 3 * 12 * 15);
    EXPECT_GT(x0, 500);
    EXPECT_LT(y1, 208);
    EXPECT_GT(y0, 150);
    EXPECT_GT(x1 - x0, 60);

    // The ground square: one blended quad of four vertices in the sprite format, drawn in the
    // transparent pass of each frame once the data has the ground, none before.
    const int others = SquaresDrawnInAFrame();
    const Vec3f from = sprites->GetWorldTranslation();
    ColLineResult_Z hit = EmptyLineResult();
    ASSERT_TRUE(w->GetCollisionLines(Segment_Z(from, Vec3f(0.0f, -1.0f, 0.0f), 10.0f), hit,
                                     ColFlagHigh(COLFLAG_HI_MESH) | 0x2, 0x8, NODE_COLLIDABLE, NODE_NOT_DRAWN));
    ASSERT_EQ(hit.m_pNode, (Node_Z*)w->GetNodeByName(Name_Z("SampleHill")));
    sprites->GetObjectDatas()->SetShadowData(sprites, from, hit, 0.0f);
    EXPECT_TRUE(sprites->GetFlags() & NODE_CAST_SHADOW);
    EXPECT_EQ(SquaresDrawnInAFrame(), others + 1);
    EXPECT_EQ(SquaresDrawnInAFrame(), others + 1);
    // Its two triangles reach the rasteriser: a frame with the square culls no more triangles
    // than the next one without it, and draws two more. Fault mended: wound the other way
    // round, the square was culled in every frame.
    GXHostStats with{}, without{};
    GXHostResetStats();
    Frame();
    GXHostGetStats(&with);
    sprites->SetFlags(sprites->GetFlags() & ~NODE_CAST_SHADOW);
    GXHostResetStats();
    Frame();
    GXHostGetStats(&without);
    EXPECT_EQ(with.culled, without.culled);
    EXPECT_EQ(with.triangles, without.triangles + 2);
}

// Over the hill: when the platform passes left of the crate, the ground under the sprites is
// the hill's flat rim, in view between the player dog and the crate (in the hub's view from
// above, at the rim's far edge right of the player dog); handed that ground, the
// sprites' square darkens the hill there, and only there. (On the mound the probe's hit, on
// the patches' collision grid, lies about 0.016 below the drawn patches, under the square's
// lift of 0.001: the hill hides the square.)
TEST_F(SampleShadows, TheSpritesGroundSquareDarkensTheHillsRim)
{
    ASSERT_TRUE(StartSample());
    RunStartScript();
    World_Z* w = gData.m_pGameManager->GetGame(0)->GetWorld();
    ASSERT_NE(w, nullptr);
    Node_Z* sprites = w->GetNodeByName(Name_Z("SampleSprites"));
    ASSERT_NE(sprites, nullptr);
    for (int i = 0; i < 900 && !(sprites->GetWorldTranslation().x > -1.2f && sprites->GetWorldTranslation().x < -1.0f); ++i)
        Frame();
    const Vec3f from = sprites->GetWorldTranslation();
    ASSERT_LT(from.x, -1.0f);
    ColLineResult_Z hit = EmptyLineResult();
    ASSERT_TRUE(w->GetCollisionLines(Segment_Z(from, Vec3f(0.0f, -1.0f, 0.0f), 10.0f), hit,
                                     ColFlagHigh(COLFLAG_HI_MESH) | 0x2, 0x8, NODE_COLLIDABLE, NODE_NOT_DRAWN));
    ASSERT_EQ(hit.m_pNode, (Node_Z*)w->GetNodeByName(Name_Z("SampleHill")));
    EXPECT_NEAR(hit.m_Point.y, 0.01f, 1e-4f);
    Node_Z* camera = gData.m_pRenderer->GetViewport(0)->GetCamera();
    ASSERT_TRUE(camera && camera->GetInverseWorldMatrix());
    ScreenRect at;
    ASSERT_TRUE(SphereOnScreen(*camera->GetInverseWorldMatrix(), Viewport_Z::GetCameraFov(Viewport_Z::GetCameraObject(camera)),
                               hit.m_Point, 0.0f, at));
    ASSERT_TRUE(at.x0 > 320 && at.x0 < 385 && at.y0 > 200 && at.y0 < 235) << at.x0 << "," << at.y0;
    sprites->GetObjectDatas()->SetShadowData(sprites, from, hit, 0.0f);
    Frame();
    const std::vector<u8> shaded = Shown();
    sprites->SetFlags(sprites->GetFlags() & ~NODE_CAST_SHADOW);
    Frame();
    const std::vector<u8> lit = Shown();
    ASSERT_FALSE(shaded.empty() || lit.empty());
    // The placed dog goes on with its idle animation between the two frames, and the player dog,
    // just left of the square, with its wait: their boxes are left out (the square's own
    // neighbourhood kept).
    ScreenRect dogBox, playerBox;
    ASSERT_TRUE(DogScreenRect(dogBox));
    ASSERT_TRUE(DogScreenRect(playerBox, "PLAYER01"));
    auto in = [](const ScreenRect& r, int x, int y) { return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1; };
    int darker = 0, lighter = 0, far = 0;
    // In the hub's view from above, the platform rides above row 184 and Mirabine, left of
    // x 240, plays her idle: only the hill's part below the platform, right of her, is compared.
    for (int y = 184; y < 310; ++y)
        for (int x = 240; x < 460; ++x) {
            const bool near = std::abs(x - at.x0) <= 30 && std::abs(y - at.y0) <= 8;
            if (in(dogBox, x, y) || (!near && in(playerBox, x, y))) continue;
            int d = 0;
            for (size_t c = 0; c < 3; ++c) d += int(lit[(size_t(y) * 640 + size_t(x)) * 3 + c]) - shaded[(size_t(y) * 640 + size_t(x)) * 3 + c];
            darker += near && d > 20;
            lighter += d < -6;
            far += !near && d > 6;
        }
    EXPECT_GT(darker, 40);
    EXPECT_EQ(lighter, 0);
    EXPECT_EQ(far, 0);
}

// A mover of their own hands the sprites their ground: given the thrown-object mover (the
// crate's agent class) while the platform carries them over the hill's rim, the set's node is
// probed in the next frame like any moved object; its data takes the hill below as sprite 0's
// ground record, the node casts, and the frame draws the square, nothing handed by hand.
TEST_F(SampleShadows, AMoverOfTheirOwnHandsTheSpritesTheirGround)
{
    ASSERT_TRUE(StartSample());
    RunStartScript();
    Game_Z* g = gData.m_pGameManager->GetGame(0);
    World_Z* w = g->GetWorld();
    ASSERT_NE(w, nullptr);
    Node_Z* sprites = w->GetNodeByName(Name_Z("SampleSprites"));
    ASSERT_NE(sprites, nullptr);
    for (int i = 0; i < 900 && !(sprites->GetWorldTranslation().x > -1.2f && sprites->GetWorldTranslation().x < -1.0f); ++i)
        Frame();
    ASSERT_LT(sprites->GetWorldTranslation().x, -1.0f);
    auto* data = dynamic_cast<RotShapeData_Z*>(sprites->GetObjectDatas().GetPtr());
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(sprites->GetFlags() & NODE_CAST_SHADOW);
    const int others = SquaresDrawnInAFrame();

    Agent_ZHdl agent = g->SetAgentToNode(Node_ZHdl(sprites->GetHandle()), Name_Z("Throwable_Z"));
    auto* moving = dynamic_cast<MovingAgent_Z*>(agent.GetPtr());
    ObjectMove_Z* mover = moving ? (ObjectMove_Z*)moving->GetObjectMove() : nullptr;
    ASSERT_NE(mover, nullptr);
    EXPECT_TRUE(mover->IsFlagEnable(MOVE_SHADOW, 0));
    Frame();
    EXPECT_TRUE(sprites->GetFlags() & NODE_CAST_SHADOW);
    EXPECT_TRUE(data->GetSpriteFlags(0) & RotShapeData_Z::SPRITE_SHADOW);
    // Sprite 0's ground record, back in the world: on the hill's rim below the set.
    const Vec3f ground = *sprites->GetWorldMatrix() * data->GetRecords()[0].m_Position;
    EXPECT_NEAR(ground.y, 0.01f, 0.02f);
    EXPECT_NEAR(ground.x, sprites->GetWorldTranslation().x, 0.05f);
    EXPECT_GT(data->GetRecords()[0].m_Size, 0.0f);
    EXPECT_EQ(SquaresDrawnInAFrame(), others + 1);
}

} // namespace SampleShadows_testSuite
