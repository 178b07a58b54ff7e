// Payload writers of the rendering resources, each a whole payload opening with the object's
// name id: "Bitmap" (with pixel encoders for every format: the processor's tiled layouts for
// the formats it reads, plain rows for the others), "Material", "MaterialObj" (material
// libraries), "HFog" and "Warp".
#pragma once
#include "RecordWriters.h"
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct RenderRgba { uint8_t r = 0, g = 0, b = 0, a = 255; };

// ---- Bitmap -----------------------------------------------------------------------------

// Formats (the engine's ids) and flags.
enum : uint8_t {
    BITMAP_C4 = 1, BITMAP_C8 = 2, BITMAP_A1RGB5 = 7, BITMAP_RGB565 = 8, BITMAP_ARGB4 = 10, BITMAP_RGB5A1 = 11,
    BITMAP_ARGB8 = 12, BITMAP_BGR8 = 13, BITMAP_CMPR = 14,
};
enum : uint8_t { BITMAP_FLAG_LINEAR = 0x4, BITMAP_FLAG_MIPMAP = 0x20, BITMAP_FLAG_SMOOTH = 0x40 };
enum : uint8_t { PALETTE_RGB565 = 2, PALETTE_RGBA8 = 3, PALETTE_RGB5A3 = 5 };

struct BitmapRecord {
    int32_t     width = 0, height = 0;
    uint8_t     mipCount = 0;
    uint32_t    storedSize = 0;             // 0: the engine computes the size from the format
    uint8_t     format = 0;
    uint8_t     paletteFormat = PALETTE_RGBA8;
    uint8_t     alphaMode = 0;              // 0 opaque, 1 alpha test, 2 blend
    uint8_t     flags = BITMAP_FLAG_LINEAR;
    std::vector<uint8_t> pixels;            // written as they are
    std::vector<uint8_t> palette;           // 16 or 256 entries x 4 bytes for formats 1 and 2
};
void WriteBitmap(PayloadWriter& w, const std::string& objectName, const BitmapRecord& b);

// The size the engine computes for a format (GetBitmapSize): pixel bytes and palette entries.
void BitmapComputedSize(uint8_t format, int32_t w, int32_t h, uint8_t mipCount, uint8_t flags, uint64_t& bytes,
                        uint32_t& entries);

// Rows of colours (top row first, w x h) in a format without palette: tiled RGB5A3 (7, 10),
// RGB565 (8), RGBA8 (12) and compressed blocks (14, one level); plain rows of big-endian
// R5 G5 B5 A1 (11) and of bytes B, G, R (13). Empty for other formats.
std::vector<uint8_t> EncodeBitmapPixels(uint8_t format, int32_t w, int32_t h, const std::vector<RenderRgba>& rows);
// A whole bitmap of such a format; format 14 with mipCount > 0 also writes levels 1 to
// mipCount, each the 2 x 2 average of the one before, and sets the mip flag. The stored size
// is written only when the data differs from what the engine would compute.
BitmapRecord MakeBitmap(uint8_t format, int32_t w, int32_t h, const std::vector<RenderRgba>& rows,
                        uint8_t mipCount = 0, uint8_t flags = BITMAP_FLAG_LINEAR);
// A colour-index bitmap (1: C4, 2: C8) from indices (w x h, rows top first) and its palette in
// the palette format (2 RGB565, 3 R G B A, others RGB5A3; 16-bit entries big-endian in the
// first half of the 4-byte-per-entry memory).
BitmapRecord MakePaletteBitmap(uint8_t format, int32_t w, int32_t h, const std::vector<uint8_t>& indices,
                               const std::vector<RenderRgba>& palette, uint8_t paletteFormat);

// ---- Material and material library ----------------------------------------------------

struct MaterialRecord {
    SceneVec3   color{0.5f, 0.5f, 0.5f};
    float       opacity = 1.0f;
    SceneVec3   tevColor{0.5f, 0.5f, 0.5f};
    float       param = 0.0f;
    SceneMat3   tmatrix = SceneIdentity3();
    float       uvRotation = 0.0f;
    float       uvTranslation[2] = {0.0f, 0.0f};
    float       uvScale[2] = {1.0f, 1.0f};
    uint32_t    collisionFlag = 7, renderFlags = 0, userFlags = 0;
    uint8_t     tmatrixMode = 0;
    std::string bitmap0, bitmap1;           // "" for none
};
void WriteMaterial(PayloadWriter& w, const std::string& objectName, const MaterialRecord& m);
void WriteMaterialLib(PayloadWriter& w, const std::string& objectName, const std::vector<std::string>& entries);

// ---- Height fog -------------------------------------------------------------------------

struct HFogRecord {
    SceneVec3   color{1.0f, 1.0f, 1.0f};
    uint8_t     enabled = 1;
    SceneVec3   translation;
    SceneVec3   scale{1.0f, 1.0f, 1.0f};
    SceneQuat   rotation;
    SceneMat4   local = SceneIdentity4();
    SceneMat4   world = SceneIdentity4();
};
// The object head (kind 14, flag 0x20 expected), then the fog's 184 bytes.
void WriteHFog(PayloadWriter& w, const std::string& objectName, const ObjectHeadRecord& head, const HFogRecord& f);

// ---- Sky warp ---------------------------------------------------------------------------

struct WarpRecord {
    uint32_t    reserved = 0;
    std::array<std::string, 6> materials;   // faces 0 to 5
    std::array<SceneVec3, 8> corners{};     // relative to the camera
    std::array<float, 8> uvs{0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};   // four (u, v)
};
void WriteWarp(PayloadWriter& w, const std::string& objectName, const WarpRecord& warp);
// A box of half-side s around the camera whose faces are all seen from inside by a game
// camera (Camera_Z) under the renderer's front-face culling: corners 0 to 3 on the top
// (y = +s), 4 to 7 below them.
WarpRecord MakeSkyBox(float s);
