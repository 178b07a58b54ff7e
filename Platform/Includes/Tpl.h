// Tpl.h: texture palette files (a count of textures, each with its header and image data,
// big-endian). Binding checks the file and leaves it where it is: image pointers point into
// the caller's bytes, which must outlive the palette.
#pragma once
#include "Types.h"

struct TPLImage {
    u16 width;
    u16 height;
    u32 format;     // GXTexFmt
    const u8* data; // first level's texels, inside the bound file
    u32 size;       // bytes of the first level
};

struct TPLPalette {
    u32 numDescriptors;
    const u8* file;
    u32 fileSize;
};

// FALSE, with a console message, when the file is not a whole texture palette; the palette is
// then empty.
BOOL TPLBind(TPLPalette* palette, const void* file, u32 fileSize);
u32  TPLGetCount(const TPLPalette* palette);
// FALSE when index is past the count or the palette is not bound.
BOOL TPLGetImage(const TPLPalette* palette, u32 index, TPLImage* out);
