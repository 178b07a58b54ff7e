/*
 * Turns a C string into a 32-bit ID: each byte is folded to upper case through LowToUpr and fed
 * into a table-driven CRC-32, so names that differ only in the case of ASCII letters share an ID.
 * Both lookup tables are built at compile time, and InitNameZTable writes the same folded values
 * back into LowToUpr.
 */
#include "Core/Name_Z.h"

namespace {

struct FoldTable { u8 v[256]; };
constexpr FoldTable MakeFoldTable()
{
    FoldTable t{};
    // Lower-case ASCII letters differ from upper-case ones only in bit 0x20, so 'a' (0x61) becomes
    // 'A' (0x41); every other byte, including those above 127, maps to itself.
    for (int c = 0; c < 256; ++c) t.v[c] = (c >= 'a' && c <= 'z') ? u8(c ^ 0x20) : u8(c);
    return t;
}

struct CrcTable { u32 v[256]; };
constexpr CrcTable MakeCrcTable()
{
    // Reflected CRC-32, polynomial 0xEDB88320 (as in zlib).
    CrcTable t{};
    for (u32 n = 0; n < 256; ++n) {
        u32 c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t.v[n] = c;
    }
    return t;
}

constexpr CrcTable Crc32Tab = MakeCrcTable();
constexpr FoldTable kFold = MakeFoldTable();

} // namespace

// Filled from kFold by ROW, sixteen rows of sixteen bytes, so the table holds folded values
// through constant initialisation before any code runs.
u8 LowToUpr[256] = {
#define ROW(b) kFold.v[b+0], kFold.v[b+1], kFold.v[b+2], kFold.v[b+3], kFold.v[b+4], kFold.v[b+5], \
               kFold.v[b+6], kFold.v[b+7], kFold.v[b+8], kFold.v[b+9], kFold.v[b+10], kFold.v[b+11], \
               kFold.v[b+12], kFold.v[b+13], kFold.v[b+14], kFold.v[b+15]
    ROW(0), ROW(16), ROW(32), ROW(48), ROW(64), ROW(80), ROW(96), ROW(112),
    ROW(128), ROW(144), ROW(160), ROW(176), ROW(192), ROW(208), ROW(224), ROW(240)
#undef ROW
};

void InitNameZTable()
{
    for (int c = 0; c < 256; ++c) LowToUpr[c] = (c >= 'a' && c <= 'z') ? u8(c ^ 0x20) : u8(c);
}

u32 Name_Z::GetID(const char* text)
{
    // A null pointer gives 0 without reading anything.
    if (!text) return 0;
    u32 crc = 0xFFFFFFFFu;
    for (const u8* p = (const u8*)text; *p; ++p) {
        // Folding before hashing is what makes IDs case-insensitive for ASCII letters.
        u8 f = LowToUpr[*p];
        crc = (crc >> 8) ^ Crc32Tab.v[(crc ^ f) & 0xFF];
    }
    // The final inversion pairs with the all-ones start value, as in the usual CRC-32.
    return crc ^ 0xFFFFFFFFu;
}

Name_Z::Name_Z(const char* text) : m_ID(GetID(text)) {}
