// The sample's animated parts: a scrolling material on a platform that rides the walking
// path, the lamp's pulsing colour, and the system library of materials with "SHADOW".
#include "SampleParts.h"
#include "AnimWriters.h"
#include "RenderWriters.h"
#include <cmath>

namespace {

// Playing from the load on (playing, started, orders run), and again after every reset.
constexpr uint16_t FRAME_PLAYING = 0x47;
constexpr uint8_t MATERIAL_PLAYING = 0x11;
constexpr uint16_t KIND_ROTSHAPE = 4;

KeyHermiteFloat Ramp(int16_t time, float value, float slope) { return {time, value, slope, slope}; }

} // namespace

void AddSampleAnims(std::vector<SceneRecord>& records, SampleGrids& grids, SampleNodes& nodes,
                    std::vector<NestedObjectRecord>& frames)
{
    auto record = [&records](const std::string& cls, const std::string& name) -> PayloadWriter& {
        return AddSampleRecord(records, cls, name);
    };

    // The platform's material scrolls its texture along u once every 3 seconds: 8 seconds (one
    // ride) apart the platform stands in the same place with its texture moved on by 2/3.
    MaterialRecord scroll;
    scroll.bitmap0 = "SampleGroundBitmap";
    scroll.color = {0.9f, 0.8f, 0.5f};
    WriteMaterial(record("Material", "SampleScroll"), "SampleScroll", scroll);
    MaterialAnimRecord scrollAnim;
    scrollAnim.playFlags = MATERIAL_PLAYING;
    scrollAnim.duration = 3.0f;
    scrollAnim.offset.keys = {{0, {0.0f, 0.0f}}, {180, {1.0f, 0.0f}}};
    scrollAnim.material = "SampleScroll";
    WriteMaterialAnim(record("MaterialAnim", "SampleScrollAnim"), "SampleScrollAnim", scrollAnim);

    // The ground shadows' material: the system library's "SHADOW", a dark half-transparent one
    // whose texture's alpha is a soft disc (the square draws texture times its vertex colour).
    std::vector<RenderRgba> blob(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float dx = (float(x) - 15.5f) / 16.0f, dy = (float(y) - 15.5f) / 16.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float k = d < 0.6f ? 1.0f : (d < 1.0f ? (1.0f - d) / 0.4f : 0.0f);
            blob[size_t(y) * 32 + size_t(x)] = {255, 255, 255, uint8_t(255.0f * k)};
        }
    BitmapRecord blobBitmap = MakeBitmap(BITMAP_ARGB8, 32, 32, blob);
    blobBitmap.alphaMode = 2;
    WriteBitmap(record("Bitmap", "SampleShadowBlob"), "SampleShadowBlob", blobBitmap);
    MaterialRecord shadow;
    shadow.bitmap0 = "SampleShadowBlob";
    shadow.color = {0.0f, 0.0f, 0.0f};
    shadow.opacity = 0.5f;
    WriteMaterial(record("Material", "SampleShadow"), "SampleShadow", shadow);
    MaterialAnimRecord shadowAnim;
    shadowAnim.material = "SampleShadow";
    WriteMaterialAnim(record("MaterialAnim", "SHADOW"), "SHADOW", shadowAnim);
    std::vector<std::string> systemMaterials = {"SHADOW", "SampleScrollAnim"};
    AddSampleLoadingPictures(records, systemMaterials);
    WriteMaterialLib(record("MaterialObj", "DB:>SampleMaterials.KOBALBITMAP"), "DB:>SampleMaterials.KOBALBITMAP",
                     systemMaterials);

    // The platform: a flat box that rides the walking path in 8 seconds, round and round, held
    // 8.5 units nearer the far side so that it passes across the game camera's view behind the
    // crate (the path itself lies behind the camera).
    const MeshRecord platform = SmallBoxMesh({0.6f, 0.08f, 0.6f}, "SampleScroll");
    WriteMesh(record("Mesh", "SamplePlatformMesh"), "SamplePlatformMesh", platform);
    const SceneVec3 platformAt{-6.0f, 1.2f, -1.5f};
    NodeRecord platformNode = NodeAt(platformAt, "SamplePlatformMesh");
    platformNode.father = "SampleRoot";
    platformNode.data.className = "MeshData";
    platformNode.data.objectName = "SamplePlatformData";
    WriteMeshData(platformNode.data.payload, "SamplePlatformData", {0, platform.head.sphere});
    // Filed in the display cells of its whole ride: it is drawn wherever the ride takes it.
    platformNode.displayEntry =
        grids.display.Add("SamplePlatform", {{0.0f, 1.2f, -2.0f}, 6.6f}, platformNode.displayCells);
    LinkSampleBrother(nodes, "SamplePlatform", platformNode);
    platformNode.headSon = "SampleSprites";
    nodes.push_back({"SamplePlatform", platformNode});

    // Riding on the platform, a set of three yellow sprites facing the camera; its data can
    // lay a ground square under them when a mover hands it the ground below.
    MaterialRecord spriteMat;
    spriteMat.color = {1.0f, 0.9f, 0.2f};
    spriteMat.tevColor = {0.6f, 0.5f, 0.1f};
    WriteMaterial(record("Material", "SampleSpriteMat"), "SampleSpriteMat", spriteMat);
    RotShapeRecord sprites;
    sprites.head.kind = KIND_ROTSHAPE;
    sprites.head.flags = SAMPLE_OBJFLAG_NO_COLLISION_GRID;
    sprites.head.sphere = {{0.0f, 0.14f, 0.0f}, 0.6f};
    sprites.centres = {{-0.4f, 0.14f, 0.0f}, {0.0f, 0.14f, 0.0f}, {0.4f, 0.14f, 0.0f}};
    sprites.materialIndexes = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        sprites.corners.push_back({0.1f, 0.12f, 0.0f});
        sprites.corners.push_back({-0.1f, -0.12f, 0.0f});
        for (const MeshUV& uv : {MeshUV{0.0f, 0.0f}, MeshUV{1.0f, 0.0f}, MeshUV{1.0f, 1.0f}, MeshUV{0.0f, 1.0f}})
            sprites.uvs.push_back(uv);
    }
    sprites.materials = {"SampleSpriteMat"};
    sprites.facing = 1;
    WriteRotShape(record("RotShape", "SampleSpriteSet"), "SampleSpriteSet", sprites);
    const SceneVec3 spritesLocal{0.0f, 0.08f, 0.0f};
    NodeRecord spriteNode = NodeAt(SampleAdd(platformAt, spritesLocal), "SampleSpriteSet");
    spriteNode.father = "SamplePlatform";
    spriteNode.translation = spritesLocal;
    spriteNode.data.className = "RotShapeData";
    spriteNode.data.objectName = "SampleSpriteData";
    RotShapeDataRecord spriteData;
    spriteData.head.sphere = sprites.head.sphere;
    spriteData.flags.assign(3, 0);
    spriteData.sprites.resize(3);
    WriteRotShapeData(spriteNode.data.payload, "SampleSpriteData", spriteData);
    spriteNode.displayEntry =
        grids.display.Add("SampleSprites", {{0.0f, 1.6f, -2.0f}, 6.8f}, spriteNode.displayCells);
    nodes.push_back({"SampleSprites", spriteNode});

    AnimFrameRecord ride;
    ride.node = "SamplePlatform";
    ride.duration = 8.0f;
    ride.position.keys = {PackCompVec3(0, {0.0f, 1.2f, -7.5f}, {}, {})};
    ride.progress.keys = {Ramp(0, 0.0f, 1.0f / 8.0f), Ramp(480, 1.0f, 1.0f / 8.0f)};
    ride.follow = {{"SamplePath", 0.0f, 0.0f, 0.0f, 0, 0.0f}};
    ride.flags = FRAME_PLAYING;
    NestedObjectRecord rideRecord{"AnimFrame", "SamplePlatformRide", {}};
    WriteAnimFrame(rideRecord.payload, "SamplePlatformRide", ride);
    frames.push_back(std::move(rideRecord));

    // The lamp keeps its colour for 7 seconds (the first frames' pictures stay as they were),
    // dims over the 8th and comes back over the 9th, round and round.
    AnimFrameRecord pulse;
    pulse.node = "SampleLamp";
    pulse.duration = 9.0f;
    pulse.color.keys = {{0, {1.0f, 0.6f, 0.2f}}, {420, {1.0f, 0.6f, 0.2f}}, {480, {0.25f, 0.15f, 0.05f}},
                        {540, {1.0f, 0.6f, 0.2f}}};
    pulse.flags = FRAME_PLAYING;
    NestedObjectRecord pulseRecord{"AnimFrame", "SampleLampPulse", {}};
    WriteAnimFrame(pulseRecord.payload, "SampleLampPulse", pulse);
    frames.push_back(std::move(pulseRecord));
}
