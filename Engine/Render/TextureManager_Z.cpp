// The texture cache: texture objects built at a bitmap's first binding in a frame and
// released at the end of the first frame without one.
#include "Render/TextureManager_Z.h"
#include "Render/Bitmap_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Core/Console_Z.h"
#include "Core/EngineParameters.h"
#include "Core/RVLGlobals.h"
#include <cstring>

namespace {

// Index of the engine parameter read as the texture LOD bias.
constexpr int TEXTURE_BIAS_PARAM = 10;
// Used when no parameter set is current or the parameter is NOT_SET.
constexpr f32 DEFAULT_TEXTURE_BIAS = -1.2f;

// The texture format of a bitmap format; false when it has none.
bool TextureFormat(u8 format, u32& out)
{
    switch (format) {
    case BM_FORMAT_C4: out = GX_TF_C4; return true;
    case BM_FORMAT_C8: out = GX_TF_C8; return true;
    // Two bitmap formats share RGB5A3. BGR8 maps to RGBA8 because Build converts its pixels first.
    case BM_FORMAT_A1RGB5: case BM_FORMAT_ARGB4: out = GX_TF_RGB5A3; return true;
    case BM_FORMAT_RGB565: out = GX_TF_RGB565; return true;
    case BM_FORMAT_ARGB8: case BM_FORMAT_BGR8: out = GX_TF_RGBA8; return true;
    case BM_FORMAT_CMPR: out = GX_TF_CMPR; return true;
    default: return false;
    }
}

// Only CMPR bitmaps with the mipmap flag are sized and set up with mip levels; Build's filter
// choice looks at the flag alone.
bool HasMips(const Bitmap_Z* b)
{
    return b->GetFormat() == BM_FORMAT_CMPR && (b->GetBitmapFlags() & BM_FLAG_MIPMAP);
}

// Bytes the texture reads from the pixel memory.
u64 TextureBytes(const Bitmap_Z* b, u32 format)
{
    const u16 w = u16(b->GetWidth()), h = u16(b->GetHeight());
    // The mip chain counts GetMipCount() + 1 levels, the base level included.
    if (HasMips(b)) return GXGetTexBufferSize(w, h, format, GX_TRUE, u8(b->GetMipCount() + 1));
    return GXGetTexBufferSize(w, h, format, GX_FALSE, 0);
}

// Rows of B, G, R bytes to the processor's tiled RGBA8 (4 x 4 blocks: A R pairs, then G B).
u8* ConvertBgrToRgba8(const Bitmap_Z* b)
{
    // Each 4x4 tile takes 64 bytes: 32 of A R pairs, then 32 of G B pairs. The buffer is zeroed,
    // so tile cells past a width or height that is not a multiple of 4 stay 0. Returns null when
    // allocation fails. The entry that stores the buffer frees it in Release.
    const s32 w = b->GetWidth(), h = b->GetHeight();
    const u32 bytes = GXGetTexBufferSize(u16(w), u16(h), GX_TF_RGBA8, GX_FALSE, 0);
    u8* out = (u8*)AllocAlignL_Z(bytes, 32, "Converted texture");
    if (!out) return nullptr;
    std::memset(out, 0, bytes);
    const u8* src = b->GetPixels();
    u8* block = out;
    for (s32 by = 0; by < h; by += 4) {
        for (s32 bx = 0; bx < w; bx += 4, block += 64) {
            for (s32 i = 0; i < 16; ++i) {
                // Cell i of a tile sits at column i & 3 and row i >> 2: i = 5 is x = bx + 1, y =
                // by + 1.
                const s32 x = bx + (i & 3), y = by + (i >> 2);
                if (x >= w || y >= h) continue;
                const u8* p = src + (size_t(y) * w + x) * 3;
                // Alpha is always 255. Source bytes are B, G, R, so p[2] is red and p[0] is blue.
                block[2 * i] = 255;
                block[2 * i + 1] = p[2];
                block[32 + 2 * i] = p[1];
                block[32 + 2 * i + 1] = p[0];
            }
        }
    }
    return out;
}

f32 TextureBias()
{
    ABC_ScriptManager* sm = gData.m_pScriptManager;
    EngineParameters* params = sm ? sm->GetCurrentEngineParameters() : nullptr;
    // Falls back to the default without a script manager or without current parameters.
    if (!params) return DEFAULT_TEXTURE_BIAS;
    const f32 v = params->GetParam(TEXTURE_BIAS_PARAM);
    return v == EngineParameters::NOT_SET ? DEFAULT_TEXTURE_BIAS : v;
}

} // namespace

TextureManager_Z::TextureManager_Z() {}

TextureManager_Z::~TextureManager_Z()
{
    // Releasing each used slot also resets the texture id of each bitmap that still names that
    // slot.
    for (s32 i = 0; i < m_UsedSlots.GetSize(); ++i)
        if (m_UsedSlots.GetBit(i)) Release(i);
    m_UsedSlots.ClearAllBits();
    m_UsedSlots.SetSize(0);
    m_nNbUsed = 0;
    m_Entries.Flush();
}

bool TextureManager_Z::IsSlotUsed(s32 slot) const
{
    // The range check makes the -1 an unbound bitmap holds return false.
    return slot >= 0 && slot < m_UsedSlots.GetSize() && m_UsedSlots.GetBit(slot);
}

// The slot's owner loses it (when it still names this slot); the bit and the converted copy go.
void TextureManager_Z::Release(s32 slot)
{
    // The caller must pass a slot below the entry count.
    TextureEntry_Z& e = m_Entries[slot];
    if (e.m_pBitmap && e.m_pBitmap->GetTextureId() == slot) e.m_pBitmap->SetTextureId(-1);
    // Every texture map record naming this bitmap is cleared as well.
    for (Bitmap_Z*& onMap : m_pOnMap)
        if (onMap == e.m_pBitmap) onMap = nullptr;
    if (e.m_pConverted) Free_Z(e.m_pConverted);
    e.m_pConverted = nullptr;
    e.m_pBitmap = nullptr;
    e.m_bUsed = 0;
    // The count drops only if the bit was set, so releasing a slot twice keeps m_nNbUsed right.
    if (m_UsedSlots.GetBit(slot)) {
        m_UsedSlots.ClearBit(slot);
        --m_nNbUsed;
    }
}

bool TextureManager_Z::CanBind(Bitmap_Z* b)
{
    const char* why = nullptr;
    u32 format = 0;
    // Checks run in order, and only the first failing reason is reported.
    if (!b->GetPixels() || b->GetWidth() < 1 || b->GetHeight() < 1) why = "it has no pixels";
    else if (!TextureFormat(b->GetFormat(), format)) why = "its format has no texture format";
    else if (b->GetWidth() > 1024 || b->GetHeight() > 1024) why = "it is larger than 1024 pixels";
    else if ((format == GX_TF_C4 || format == GX_TF_C8) && !b->GetPalette()) why = "it has no palette";
    else if (b->GetFormat() != BM_FORMAT_BGR8 && TextureBytes(b, format) > b->GetPixelBytes())
        why = "its data is shorter than its texture";
    if (!why) return true;
    // The message is skipped when this bitmap was also the last one refused, so a bitmap refused
    // every frame is reported once until another bitmap is refused.
    if (b->GetName() != m_LastRefused && gData.m_pConsole)
        gData.m_pConsole->Message("TextureManager_Z : bitmap %08X (format %u) not bound: %s", b->GetName().m_ID,
                                  b->GetFormat(), why);
    m_LastRefused = b->GetName();
    return false;
}

void TextureManager_Z::Build(TextureEntry_Z& e, Bitmap_Z* b, unsigned long wrapS, unsigned long wrapT, GXTexMapID map)
{
    // Zeroing clears m_bHasPalette and m_pConverted; LoadTexture sets m_pBitmap afterwards.
    std::memset(&e, 0, sizeof(e));
    u32 format = 0;
    TextureFormat(b->GetFormat(), format);
    const u16 w = u16(b->GetWidth()), h = u16(b->GetHeight());
    const GXTexWrapMode s = GXTexWrapMode(wrapS), t = GXTexWrapMode(wrapT);
    const void* image = b->GetPixels();
    if (b->GetFormat() == BM_FORMAT_BGR8) {
        e.m_pConverted = ConvertBgrToRgba8(b);
        image = e.m_pConverted;
    }
    if (format == GX_TF_C4 || format == GX_TF_C8) {
        GXInitTexObjCI(&e.m_TexObj, image, w, h, GXCITexFmt(format), s, t, GX_FALSE, u32(map));
        GXInitTlutObj(&e.m_TlutObj, b->GetPalette(),
                      b->GetPaletteFormat() == BM_PALETTE_RGB565 ? GX_TL_RGB565 : GX_TL_RGB5A3,
                      format == GX_TF_C4 ? 16 : 256);
        e.m_bHasPalette = 1;
    } else {
        GXInitTexObj(&e.m_TexObj, image, w, h, GXTexFmt(format), s, t, HasMips(b) ? GX_TRUE : GX_FALSE);
    }
    const u8 flags = b->GetBitmapFlags();
    const GXTexFilter mag = (flags & BM_FLAG_LINEAR) ? GX_LINEAR : GX_NEAR;
    if (flags & BM_FLAG_MIPMAP) {
        // NOTE: the levels are 0 to the mip count, as many as the size of the data counts
        // (the original set up one level fewer than it sized).
        const f32 maxLevel = f32(b->GetMipCount());
        GXTexFilter min = GX_NEAR_MIP_NEAR;
        if (flags & BM_FLAG_LINEAR) min = GX_LIN_MIP_NEAR;
        // Trilinear filtering needs more than 2 mip levels and the smooth flag. A mip count of 2
        // with the linear and smooth flags gives GX_LIN_MIP_NEAR.
        if (maxLevel > 2.0f && (flags & BM_FLAG_SMOOTH)) min = GX_LIN_MIP_LIN;
        GXInitTexObjLOD(&e.m_TexObj, min, mag, 0.0f, maxLevel, TextureBias(), GX_TRUE, GX_TRUE, GX_ANISO_1);
    } else {
        const GXTexFilter min = (flags & (BM_FLAG_LINEAR | BM_FLAG_SMOOTH)) ? GX_LINEAR : GX_NEAR;
        // Without mipmaps the LOD range is 0 to 0 with no bias; either the linear or the smooth
        // flag makes minification linear.
        GXInitTexObjLOD(&e.m_TexObj, min, mag, 0.0f, 0.0f, 0.0f, GX_FALSE, GX_TRUE, GX_ANISO_1);
    }
}

bool TextureManager_Z::LoadTexture(Bitmap_Z* b, unsigned long wrapS, unsigned long wrapT, GXTexMapID map)
{
    if (!b || u32(map) >= GX_MAX_TEXMAP) return false;
    s32 slot = b->GetTextureId();
    // A bitmap keeps its slot only while its id is a used slot that still holds it. Otherwise it
    // gets a free slot, or a new entry when FindFirstBit returns a negative value.
    if (!IsSlotUsed(slot) || m_Entries[slot].m_pBitmap != b) {
        if (!CanBind(b)) return false;
        slot = m_UsedSlots.FindFirstBit(0, 0);
        if (slot < 0) {
            slot = m_Entries.Add();
            // Grows the bit set to cover the new entry.
            m_UsedSlots.SetSize(slot + 1);
        }
        m_UsedSlots.SetBit(slot);
        ++m_nNbUsed;
        b->SetTextureId(slot);
        Build(m_Entries[slot], b, wrapS, wrapT, map);
    }
    TextureEntry_Z& e = m_Entries[slot];
    // Marks the entry as used, so the next Clean keeps it.
    e.m_pBitmap = b;
    e.m_bUsed = 1;
    // The palette and wrap modes are applied again at each binding because they depend on the map
    // and on the caller's arguments.
    if (e.m_bHasPalette) {
        GXLoadTlut(&e.m_TlutObj, u32(map));
        GXInitTexObjTlut(&e.m_TexObj, u32(map));
    }
    GXInitTexObjWrapMode(&e.m_TexObj, GXTexWrapMode(wrapS), GXTexWrapMode(wrapT));
    GXLoadTexObj(&e.m_TexObj, map);
    m_pOnMap[map] = b;
    return true;
}

void TextureManager_Z::LoadForeignTexture(GXTexObj* obj, GXTexMapID map)
{
    // Binds a texture object that this manager does not own, then tells the global manager, if
    // any, through ForgetMap.
    if (!obj) return;
    GXLoadTexObj(obj, map);
    if (TextureManager_Z* tm = gData.m_pTextureManager) tm->ForgetMap(u32(map));
}

void TextureManager_Z::RemoveTexture(unsigned long slot)
{
    // Slots out of range are ignored. For an unused slot, only its bitmap's id is reset when it
    // still names the slot.
    if (slot >= (unsigned long)m_Entries.GetSize()) return;
    TextureEntry_Z& e = m_Entries[s32(slot)];
    if (e.m_pBitmap && e.m_pBitmap->GetTextureId() == s32(slot)) e.m_pBitmap->SetTextureId(-1);
    if (IsSlotUsed(s32(slot))) Release(s32(slot));
}

void TextureManager_Z::Clean()
{
    // Works in two phases. A used entry bound since the last Clean has its flag reset and
    // survives; one not bound since is released. A bitmap bound at one pass but not before the
    // next is released at that next pass.
    for (s32 i = 0; i < m_UsedSlots.GetSize(); ++i) {
        if (!m_UsedSlots.GetBit(i)) continue;
        TextureEntry_Z& e = m_Entries[i];
        if (!e.m_bUsed) Release(i);
        else e.m_bUsed = 0;
    }
}
