// The sample's patch-surface hill and its fountain: a low hill of 7 x 4 patches whose flat
// rim carries the crate, the dog and the player in the first view while its mound rises under
// the lamp behind the dog, coloured from green to ochre, lit by the sun and the lamp, shaded
// by a light map and fogged near the ground; the movers' shadow probe finds it, so the crate
// and the dogs cast their shadows on it. And a fountain of blue drops behind the first view's
// camera, away from the walk and the crate's fall: "FitOnObject SampleFountain" moves the
// camera behind it, still looking at the crate, so that it stands in front of the hill.
#include "SampleParts.h"
#include "ParticleWriters.h"
#include "RenderWriters.h"
#include "SurfaceWriters.h"
#include <cmath>

namespace {

// The hill covers x in [-2.2, 4.8] and z in [-2.4, 1.6]; its mound, of height 0.9, is
// centred at (2.6, -2.0) with a radius of 1.3 and smoothed to 0 at its foot. The rim lies
// 0.01 above the slab so both never fight for the same depth.
constexpr float HILL_X0 = -2.2f, HILL_Z0 = -2.4f, HILL_CELL = 1.0f;
constexpr int HILL_NX = 7, HILL_NZ = 4;

float HillHeight(float x, float z)
{
    const float dx = x - 2.6f, dz = z + 2.0f;
    const float r = std::sqrt(dx * dx + dz * dz) / 1.3f;
    const float k = r < 1.0f ? 0.5f + 0.5f * std::cos(3.14159265f * r) : 0.0f;
    return 0.01f + 0.9f * k;
}

SceneVec3 HillColour(float x, float z)
{
    const float t = (HillHeight(x, z) - 0.01f) / 0.9f;
    return {0.55f + 0.4f * t, 0.95f - 0.2f * t, 0.4f};
}

} // namespace

void AddSampleHill(std::vector<SceneRecord>& records, SampleGrids& grids, SampleNodes& nodes)
{
    auto record = [&records](const std::string& cls, const std::string& name) -> PayloadWriter& {
        return AddSampleRecord(records, cls, name);
    };

    // The light map: bright in the middle of the hill, darker toward its edges.
    std::vector<RenderRgba> light(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float dx = (float(x) - 15.5f) / 16.0f, dy = (float(y) - 15.5f) / 16.0f;
            const float k = 1.0f - 0.3f * std::fmin(1.0f, dx * dx + dy * dy);
            const uint8_t v = uint8_t(255.0f * k);
            light[size_t(y) * 32 + size_t(x)] = {v, v, v, 255};
        }
    WriteBitmap(record("Bitmap", "SampleHillLight"), "SampleHillLight", MakeBitmap(BITMAP_RGB565, 32, 32, light));
    MaterialRecord hillMat;
    hillMat.color = {0.9f, 0.9f, 0.9f};
    hillMat.tevColor = {0.2f, 0.2f, 0.2f};
    WriteMaterial(record("Material", "SampleHillMat"), "SampleHillMat", hillMat);
    MaterialAnimRecord hillAnim;
    hillAnim.material = "SampleHillMat";
    WriteMaterialAnim(record("MaterialAnim", "SampleHillAnim"), "SampleHillAnim", hillAnim);

    // The fog near the ground: thick at y = -1, gone 1.6 above.
    ObjectHeadRecord fogHead;
    fogHead.kind = 14;
    fogHead.flags = 0x20;
    HFogRecord fog;
    fog.color = {0.85f, 0.9f, 0.95f};
    fog.translation = {0.0f, -1.0f, 0.0f};
    fog.scale = {1.0f, 1.6f, 1.0f};
    fog.local = fog.world = {1, 0, 0, 0, 0, 1.6f, 0, 0, 0, 0, 1, 0, 0, -1.0f, 0, 1};
    WriteHFog(record("HFog", "SampleHillFog"), "SampleHillFog", fogHead, fog);

    SurfaceRecord hill =
        MakeHeightSurface(HILL_NX, HILL_NZ, HILL_CELL, HILL_X0, HILL_Z0, "SampleHillAnim", HillHeight, HillColour);
    WriteSurface(record("Surface", "SampleHillSurface"), "SampleHillSurface", hill);

    // The hill's own light, handed to what stands on it by the movers' light takeover: no
    // colour and no ambient (the hill and those on it look as under the default light), its
    // direction, from behind the crate on the right and above, tilts their projected shadows
    // toward the first view's camera, onto the hill in front of the crate.
    ObjectHeadRecord sunHead;
    sunHead.kind = 13;
    sunHead.flags = SAMPLE_OBJFLAG_NO_COLLISION_GRID;
    sunHead.sphere = {{0.0f, 0.0f, 1.0f}, 1.0f};
    LightRecord sun;
    sun.color = {0.0f, 0.0f, 0.0f};
    sun.rotation = {0.5994653f, -0.5865285f, 0.5446336f, 0.0f};
    sun.direction = {0.6529778f, 0.7032069f, -0.2812828f};
    WriteLight(record("Light", "SampleHillSunLight"), "SampleHillSunLight", sunHead, sun);

    const SceneVec3 hillAt{0.0f, 0.0f, 0.0f};
    NodeRecord hillNode = NodeAt(hillAt, "SampleHillSurface");
    // The fog reaches the nodes under its own, the light those under its own: the hill hangs
    // under the light's node, which hangs under the fog's.
    hillNode.father = "SampleHillSun";
    NodeRecord sunNode = NodeAt(hillAt, "SampleHillSunLight");
    sunNode.father = "SampleHillFogNode";
    sunNode.flags = 0;
    sunNode.headSon = "SampleHill";
    NodeRecord fogNode = NodeAt(hillAt, "SampleHillFog");
    fogNode.flags = 0;
    fogNode.headSon = "SampleHillSun";
    hillNode.data.className = "SurfaceDatas";
    hillNode.data.objectName = "SampleHillData";
    SurfaceDatasRecord data;
    data.head = {0x40000 | 0x800, hill.head.sphere};
    data.drawLinks = uint32_t(hill.shape.patches.size());
    // The light map spans the whole hill.
    for (int j = 0; j < HILL_NZ; ++j)
        for (int i = 0; i < HILL_NX; ++i) {
            LightMapRecord l;
            l.bitmap = "SampleHillLight";
            const int ci[4] = {i, i + 1, i + 1, i}, cj[4] = {j, j, j + 1, j + 1};
            for (int k = 0; k < 4; ++k) l.uvs[size_t(k)] = {float(ci[k]) / HILL_NX, float(cj[k]) / HILL_NZ};
            data.lightMaps.push_back(l);
        }
    WriteSurfaceDatas(hillNode.data.payload, "SampleHillData", data);
    hillNode.displayEntry = grids.display.Add("SampleHill", hill.head.sphere, hillNode.displayCells);
    hillNode.collisionEntry = grids.collision.Add("SampleHill", hill.head.sphere, hillNode.collisionCells);

    // The fountain: blue drops thrown up around the vertical and falling back, for ever, on
    // the slab behind the first view's camera.
    MaterialRecord dropMat;
    dropMat.color = {0.75f, 0.85f, 1.0f};
    dropMat.opacity = 0.85f;
    WriteMaterial(record("Material", "SampleDropMat"), "SampleDropMat", dropMat);
    MaterialAnimRecord dropAnim;
    dropAnim.material = "SampleDropMat";
    WriteMaterialAnim(record("MaterialAnim", "SampleDropAnim"), "SampleDropAnim", dropAnim);
    ParticlesRecord spray;
    spray.head.kind = 20;
    spray.head.flags = 0x20 | 0x40;
    spray.head.sphere = {{0.0f, 1.0f, 0.0f}, 2.0f};
    spray.capacity = 128;
    spray.rate = 60;
    spray.speed = 3.2f;
    spray.polarSpread = 0.3f;
    spray.azimuthSpread = 3.14159265f;
    spray.cycle = 2.0f;
    spray.lifetime = 1.3f;
    spray.width = spray.height = 0.07f;
    spray.gravity = 6.0f;
    spray.flags = 0x1 | 0x8;
    spray.birthColor.keys = {{0, {120.0f, 170.0f, 255.0f}}, {60, {200.0f, 230.0f, 255.0f}}};
    spray.lifeAlpha.keys = {{0, 1.0f}, {45, 0.9f}, {60, 0.2f}};
    spray.lifeSize.keys = {{0, 1.0f}, {60, 1.6f}};
    spray.material = "SampleDropAnim";
    WriteParticles(record("Particles", "SampleFountainSpray"), "SampleFountainSpray", spray);
    const SceneVec3 fountainAt{-1.0f, 0.01f, 4.4f};
    NodeRecord fountainNode = NodeAt(fountainAt, "SampleFountainSpray");
    fountainNode.flags = 0;                 // not collidable
    fountainNode.data.className = "ParticlesData";
    fountainNode.data.objectName = "SampleFountainData";
    WriteParticlesData(fountainNode.data.payload, "SampleFountainData", {0, {{0.0f, 1.0f, 0.0f}, 2.0f}}, spray.capacity);
    fountainNode.displayEntry =
        grids.display.Add("SampleFountain", {SampleAdd(fountainAt, {0.0f, 1.0f, 0.0f}), 2.0f}, fountainNode.displayCells);

    LinkSampleBrother(nodes, "SampleHillFogNode", fogNode);
    fogNode.nextBrother = "SampleFountain";
    fountainNode.prevBrother = "SampleHillFogNode";
    nodes.push_back({"SampleHillFogNode", fogNode});
    nodes.push_back({"SampleHillSun", sunNode});
    nodes.push_back({"SampleHill", hillNode});
    nodes.push_back({"SampleFountain", fountainNode});
}
