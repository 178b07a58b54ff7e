// Bitmap_Z: the engine's image ("Bitmap"): size, pixel format, pixel memory, palette and the
// slot of its texture object in the texture cache (TextureManager_Z). Loaded from big files or
// made at run time (shadow textures, frame-buffer copies, the white texture, debug captures).
// A small software renderer draws points, lines and rectangles into 16-bit bitmaps, and Save
// dumps a bitmap as a TGA file.
// Created by the class registry, allocated in the main heap; pixels and palette are 32-byte
// aligned blocks of the main heap owned by the bitmap. Main thread only.
#pragma once
#include "Core/BaseObject_Z.h"
#include "Core/Math_Z.h"

HANDLE_CLASS_Z(Bitmap_Z)

// Pixel format ids (stored in resources).
enum : u8 {
    BM_FORMAT_C4       = 1,     // 4-bit colour index, 16 palette entries
    BM_FORMAT_C8       = 2,     // 8-bit colour index, 256 palette entries
    BM_FORMAT_A1RGB5   = 7,     // 16 bits A1 R5 G5 B5
    BM_FORMAT_RGB565   = 8,     // 16 bits R5 G6 B5
    BM_FORMAT_ARGB4    = 10,    // 16 bits A4 R4 G4 B4
    BM_FORMAT_RGB5A1   = 11,    // 16 bits R5 G5 B5 A1; cannot be bound
    BM_FORMAT_ARGB8    = 12,    // 32 bits: bytes A, R, G, B
    BM_FORMAT_BGR8     = 13,    // 24 bits: bytes B, G, R
    BM_FORMAT_CMPR     = 14,    // compressed 4-bit blocks, optionally with mip levels
};

// Palette entry formats (m_PaletteFormat): 2 RGB565, 3 four bytes R, G, B, A, other RGB5A3.
enum : u8 { BM_PALETTE_RGB565 = 2, BM_PALETTE_RGBA8 = 3 };

// Alpha modes.
enum : u8 { BM_ALPHA_OPAQUE = 0, BM_ALPHA_TEST = 1, BM_ALPHA_BLEND = 2 };

// Bitmap flags.
enum : u8 {
    BM_FLAG_WHITE   = 0x1,      // the white bitmap
    BM_FLAG_LINEAR  = 0x4,      // linear filtering
    BM_FLAG_MIPMAP  = 0x20,     // the data holds mip levels
    BM_FLAG_SMOOTH  = 0x40,     // smooth minification
};

class Bitmap_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(Bitmap_Z, BaseObject_Z)
public:
    // NOTE: larger sides are refused (Load, InitBmap): the processor's textures stop at 1,024
    // and the screen is smaller; a record cannot make the engine allocate more than 4 MB.
    static constexpr s32 MAX_SIDE = 1024;

                    Bitmap_Z();                     // Init: no pixel memory
                    Bitmap_Z(long w, long h, unsigned char format);   // Init, then InitBmap(w, h, format, 0)
    // The renderer frees the texture slot; pixels and palette are freed; Init.
                    ~Bitmap_Z() override;
    // Name, width, height, mip count, data size, format, palette format, alpha mode, flags,
    // the pixel data (the stored size, or GetBitmapSize when 0) and the palette. NOTE: a
    // side outside 1..MAX_SIDE or data the record does not hold is refused with a message;
    // the bitmap then has no pixels.
    void            Load(void** ppData) override;
    void            EndLoad() override;             // nothing to link; the host has no data cache
    void            Init() override;                // the Init values (no memory is freed)

    // Fresh pixel memory (and palette for formats 1 and 2), cleared to (0, 0, 0, 0); mip count 0.
    // Meant for a bitmap without pixels or texture slot. False (with a message) when the size
    // is refused or memory runs out.
    bool            InitBmap(long w, long h, unsigned char format, unsigned char alphaMode);
    void            InitWhiteBmap();                // 64 x 64 format 1, palette entry 0 white

    void            GetBitmapSize(long& pixelBytes, long& paletteEntries) const;
    u32             GetColor(const Color& c) const; // the pixel value of c in this format
    u8              GetBestPalEntry(u8 r, u8 g, u8 b, u8 a) const;   // 255 without entries
    void            Clear(Color c);
    // Software drawing on the 16-bit formats (7, 8, 10, 11); pixel (x, y) at x + y x width.
    void            DrawPoint(const Vec2f& p, const Color& c);
    bool            GetPoint(const Vec2f& p, unsigned short& out) const;   // false outside
    void            DrawRec(const Vec2f& p0, const Vec2f& p1, const Color& c);
    // Bresenham between the truncated ends. NOTE: pixels outside the bitmap are skipped
    // (the original wrote them past the pixel memory).
    void            DrawLine(const Vec2f& p0, const Vec2f& p1, const Color& c);
    // TGA dump through the file writer: below the host's write root only (File_Z's write
    // mode refuses other paths). False when nothing was written.
    bool            Save(const char* path) const;

    s32             GetTextureId() const            { return m_TextureId; }
    void            SetTextureId(s32 id)            { m_TextureId = id; }
    s32             GetWidth() const                { return m_Width; }
    s32             GetHeight() const               { return m_Height; }
    u32             GetDataSize() const             { return m_DataSize; }
    u8*             GetPixels() const               { return m_pPixels; }
    u8*             GetPalette() const              { return m_pPalette; }
    u32             GetPixelBytes() const           { return m_nPixelBytes; }   // allocated
    u8              GetFormat() const               { return m_Format; }
    u8              GetWhiteMark() const            { return m_WhiteMark; }
    u8              GetPaletteFormat() const        { return m_PaletteFormat; }
    void            SetPaletteFormat(u8 f)          { m_PaletteFormat = f; }
    u8              GetAlphaMode() const            { return m_AlphaMode; }
    void            SetAlphaMode(u8 m)              { m_AlphaMode = m; }
    u8              GetMipCount() const             { return m_MipCount; }
    u8              GetBitmapFlags() const          { return m_BitmapFlags; }
    void            SetBitmapFlags(u8 f)            { m_BitmapFlags = f; }

    // The size of a format's pixel data (as GetBitmapSize with these values).
    static void     ComputeSize(u8 format, s32 w, s32 h, u8 mipCount, u8 flags, long& pixelBytes,
                                long& paletteEntries);

private:
    void            FreeMemory();
    // The texture-cache entry goes back (through the renderer, else to the cache itself).
    void            ReleaseTexture();

    s32             m_TextureId = -1;
    s32             m_Width = 0;
    s32             m_Height = 0;
    u32             m_DataSize = 0;
    u8*             m_pPixels = nullptr;
    u8*             m_pPalette = nullptr;
    u8              m_Format = 0;
    u8              m_WhiteMark = 0;
    u8              m_PaletteFormat = BM_PALETTE_RGBA8;
    u8              m_AlphaMode = BM_ALPHA_OPAQUE;
    u8              m_MipCount = 0;
    u8              m_BitmapFlags = BM_FLAG_LINEAR;
    // NOTE: the host keeps the allocated pixel size so that binding can refuse data too
    // short for its texture format.
    u32             m_nPixelBytes = 0;
};

// Writes a TGA file (18-byte header, a 256-entry colour map when palette is given, rows top
// to bottom as they lie in memory) through the file writer. bitsPerPixel 8 (with palette),
// 16, 24 or 32. False when the file cannot be opened or written.
bool SaveTGA(const char* path, const u8* pixels, s32 width, s32 height, int bitsPerPixel, const u8* palette,
             u8 paletteFormat);
