// TextureManager_Z: the texture cache (gData.m_pTextureManager). Builds a texture object for a
// bitmap the first time it is bound, keeps it while the bitmap is bound at least once per
// frame and drops it at the end of the first frame without a binding (Clean). Slots are
// reused lowest first; the entry array never shrinks.
// Owner: LowLevelInitProgram creates it, CloseProgram deletes it. The entries grow by 8 in the
// main heap. Main thread only.
#pragma once
#include "Types.h"
#include "Gx.h"
#include "Core/BitArray_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/MemoryManager_Z.h"
#include "Core/Name_Z.h"

class Bitmap_Z;

// One texture of the cache.
struct TextureEntry_Z {
    GXTexObj        m_TexObj;
    GXTlutObj       m_TlutObj;
    Bitmap_Z*       m_pBitmap;                      // owner
    u8              m_bUsed;                        // bound this frame
    u8              m_bHasPalette;
    // NOTE: 24-bit bitmaps have no texture format; the host binds a converted RGBA8 copy
    // (main heap), freed with the entry. Null for every other format.
    u8*             m_pConverted;
};

class TextureManager_Z : public HeapObject_Z {
public:
                    TextureManager_Z();             // empty
    // Every owner loses its slot (m_TextureId -1); the arrays go.
    virtual         ~TextureManager_Z();
    void            Init()                          {}

    // Finds or builds b's texture object and loads it on the map with the wrap modes (0
    // clamp, 1 repeat); a palette goes to the palette slot numbered like the map.
    // NOTE: a bitmap that cannot be a texture (no pixel memory, a format without texture
    // format, data shorter than its texture needs) is refused with a message and nothing is
    // loaded. NOTE: the palette slot follows the map at every binding (the original kept the
    // slot of the first binding, so a second map read another palette).
    // True when the texture is loaded.
    bool            LoadTexture(Bitmap_Z* b, unsigned long wrapS, unsigned long wrapT, GXTexMapID map);
    // The owner's slot becomes -1; a used slot is freed.
    void            RemoveTexture(unsigned long slot);
    // End of frame: entries not bound this frame are released, the others marked unbound.
    void            Clean();

    s32             GetNbEntries() const            { return m_Entries.GetSize(); }
    s32             GetNbUsed() const               { return m_nNbUsed; }
    bool            IsSlotUsed(s32 slot) const;
    const TextureEntry_Z& GetEntry(s32 slot) const  { return m_Entries[slot]; }
    // The bitmap this cache last loaded on a map (null after ForgetMap or when none).
    Bitmap_Z*       GetLoadedOnMap(u32 map) const   { return map < GX_MAX_TEXMAP ? m_pOnMap[map] : nullptr; }
    // Someone loaded the map without the cache: what it holds is unknown.
    void            ForgetMap(u32 map)              { if (map < GX_MAX_TEXMAP) m_pOnMap[map] = nullptr; }
    // Loads a texture object made outside the cache (the fonts' sheets) on the map and tells
    // the cache in gData, so that no later binding takes the map for one of its bitmaps.
    // Every load on a map that is not LoadTexture goes through here.
    static void     LoadForeignTexture(GXTexObj* obj, GXTexMapID map);

private:
    bool            CanBind(Bitmap_Z* b);
    void            Build(TextureEntry_Z& e, Bitmap_Z* b, unsigned long wrapS, unsigned long wrapT, GXTexMapID map);
    void            Release(s32 slot);

    DynArray_Z<TextureEntry_Z, 8> m_Entries;
    BitArray_Z      m_UsedSlots;
    s32             m_nNbUsed = 0;
    Bitmap_Z*       m_pOnMap[GX_MAX_TEXMAP] = {};
    Name_Z          m_LastRefused;                  // refusals are said once per bitmap in a row
};
