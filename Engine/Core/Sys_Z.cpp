/*
 * Reads big-endian values from a record, each read checked by Take against the current
 * LoadBounds_Z. A read past the end marks the bounds failed, parks the cursor at the record's end
 * and yields zeros, so later reads fail as well. The path helpers join a relative path to the
 * directory of a base path, climbing one directory for each "..\".
 */
#include "Core/Sys_Z.h"
#include "Core/Name_Z.h"
#include <climits>
#include <cstdint>
#include <cstring>

namespace {

// The source of a read of size bytes at *ppData, or null (cursor moved to the end of
// the record) when the read would leave the record.
const u8* Take(void** ppData, unsigned long size)
{
    const u8* src = (const u8*)*ppData;
    LoadBounds_Z* b = LoadBounds_Z::GetCurrent();
    if (b) {
        uintptr_t p = (uintptr_t)src, lo = (uintptr_t)b->GetBegin(), hi = (uintptr_t)b->GetEnd();
        // Written as size > hi - p so the test cannot overflow; with p equal to hi, only a read of
        // zero bytes passes.
        if (p < lo || p > hi || size > hi - p) {
            b->SetFailed("read past its end");
            *ppData = (void*)b->GetEnd();
            return nullptr;
        }
    }
    *ppData = (void*)(src + size);
    return src;
}

// Example: bytes 12 34 56 78 give 0x12345678; a refused read gives 0.
template <class U> U ReadBE(void** ppData)
{
    const u8* s = Take(ppData, sizeof(U));
    if (!s) return 0;
    U v = 0;
    for (size_t i = 0; i < sizeof(U); ++i) v = U((v << 8) | s[i]);
    return v;
}

} // namespace

void* Sys_Z::MemCpyFrom(void* dest, void* source, unsigned long size)
{
    // NOTE: the console copies an odd first byte then 16-bit units after touching the
    // cache line; a plain copy gives the same bytes here.
    const u8* src = Take(&source, size);
    // Take has already moved source, so after a refused read the returned cursor is the record's
    // end and dest is zeroed.
    if (!src) { memset(dest, 0, size); return source; }
    if (size) memcpy(dest, src, size);
    return source;
}

void Sys_Z::Read(void** ppData, u8& v)  { v = ReadBE<u8>(ppData); }
void Sys_Z::Read(void** ppData, s8& v)  { v = (s8)ReadBE<u8>(ppData); }
void Sys_Z::Read(void** ppData, char& v) { v = (char)ReadBE<u8>(ppData); }
void Sys_Z::Read(void** ppData, u16& v) { v = ReadBE<u16>(ppData); }
void Sys_Z::Read(void** ppData, s16& v) { v = (s16)ReadBE<u16>(ppData); }
void Sys_Z::Read(void** ppData, u32& v) { v = ReadBE<u32>(ppData); }
void Sys_Z::Read(void** ppData, s32& v) { v = (s32)ReadBE<u32>(ppData); }
void Sys_Z::Read(void** ppData, f32& v)
{
    // The 32 bits go into the float unchanged.
    u32 bits = ReadBE<u32>(ppData);
    memcpy(&v, &bits, sizeof(v));
}
void Sys_Z::Read(void** ppData, Name_Z& v) { v = Name_Z::FromID(ReadBE<u32>(ppData)); }
void Sys_Z::Read(void** ppData, Vec2f& v)
{
    Read(ppData, v.x);
    Read(ppData, v.y);
}
void Sys_Z::Read(void** ppData, Vec3f& v)
{
    Read(ppData, v.x);
    Read(ppData, v.y);
    Read(ppData, v.z);
}

void Sys_Z::ReadBytes(void** ppData, void* dest, unsigned long size)
{
    *ppData = MemCpyFrom(dest, *ppData, size);
}

void Sys_Z::Skip(void** ppData, unsigned long size) { Take(ppData, size); }

unsigned long Sys_Z::Remaining(const void* cursor)
{
    LoadBounds_Z* b = LoadBounds_Z::GetCurrent();
    // With no current bounds, any size counts as available; a cursor outside the record has
    // nothing left.
    if (!b) return ULONG_MAX;
    uintptr_t p = (uintptr_t)cursor, lo = (uintptr_t)b->GetBegin(), hi = (uintptr_t)b->GetEnd();
    if (p < lo || p > hi) return 0;
    return (unsigned long)(hi - p);
}

// ---- Paths ----------------------------------------------------------------------------
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include <cstdio>
#include <cstring>

// result = the first headLen characters of head, then tail.
static bool StoreResult(char* result, const char* head, size_t headLen, const char* tail)
{
    // The text is formed in a local buffer, so result is written only once it is known to fit; a
    // text that is too long leaves result empty.
    char out[Sys_Z::PATH_SIZE];
    int n = snprintf(out, sizeof(out), "%.*s%s", (int)headLen, head, tail);
    if (n < 0 || n >= Sys_Z::PATH_SIZE) {
        ConsoleReport("GetAbsoluteFromPath : %.*s%s is longer than %d characters; refused",
                      (int)headLen, head, tail, Sys_Z::PATH_SIZE - 1);
        result[0] = 0;
        return false;
    }
    memcpy(result, out, (size_t)n + 1);
    return true;
}

bool Sys_Z::GetAbsoluteFromPath(const char* path, char* result, const char* base)
{
    const size_t len = strlen(path);
    // A path that starts with two backslashes, or has a drive letter's colon, is kept as it is.
    if (len >= 2 && ((path[0] == '\\' && path[1] == '\\') || path[1] == ':'))
        return StoreResult(result, "", 0, path);

    const char* sep = strrchr(base, '\\');
    // A base with no backslash gives no directory to join, so path is kept.
    if (!sep) return StoreResult(result, "", 0, path);
    size_t p = (size_t)(sep - base);

    const char* rest = path;
    // The "..\" test comes first, because each "..\" also holds ".\".
    if (strstr(path, "..\\")) {
        // Example: with base "a\b\c.x" and path "..\d", p starts at 3 and climbs to 1; rest is
        // "d", so the result is "a\d".
        for (const char* occ = strstr(path, "..\\"); occ; occ = strstr(occ + 3, "..\\")) {
            // Climb one directory of base per "..\".
            size_t q = p;
            while (q > 0 && base[q - 1] != '\\') --q;
            // Climbing above the first directory of base keeps path unchanged.
            if (q == 0) return StoreResult(result, "", 0, path);
            p = q - 1;
            rest = occ + 3;
        }
    } else if (strstr(path, ".\\")) {
        rest = path + 2;
    }
    return StoreResult(result, base, p + 1, rest);
}
