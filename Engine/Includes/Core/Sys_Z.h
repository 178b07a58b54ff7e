// Sys_Z: the load cursor. Every Load(void** ppData) reads its record's payload field by
// field from *ppData and leaves the cursor after what it read. Payloads are big-endian
// and unaligned: the typed readers below swap bytes for the host; MemCpyFrom and
// ReadBytes copy raw bytes (texts). Nothing here allocates.
// Also the static system helpers on paths.
//
// Bounds: the code that hands a record to Load sets a LoadBounds_Z over it. A read that
// would pass the end of the record reads nothing: the field is zeroed, the cursor stops
// at the end, the bounds are marked failed and the console says so once. Without
// bounds (trusted memory made by the program itself) reads are not checked.
#pragma once
#include "Types.h"
#include "Core/LoadBounds_Z.h"
#include "Core/Math_Z.h"

class Name_Z;

class Sys_Z {
public:
    // Copies size bytes from source to dest; returns source + size.
    static void*    MemCpyFrom(void* dest, void* source, unsigned long size);

    static void     Read(void** ppData, u8& v);
    static void     Read(void** ppData, s8& v);
    static void     Read(void** ppData, char& v);
    static void     Read(void** ppData, u16& v);
    static void     Read(void** ppData, s16& v);
    static void     Read(void** ppData, u32& v);
    static void     Read(void** ppData, s32& v);
    static void     Read(void** ppData, f32& v);
    static void     Read(void** ppData, Name_Z& v);
    static void     Read(void** ppData, Vec2f& v);              // x, y
    static void     Read(void** ppData, Vec3f& v);              // x, y, z
    static void     ReadBytes(void** ppData, void* dest, unsigned long size);   // raw bytes
    static void     Skip(void** ppData, unsigned long size);

    // Bytes left before the end of the record being loaded; a very large number without bounds.
    static unsigned long Remaining(const void* cursor);

    static constexpr int PATH_SIZE = 128;   // paths of at most 127 characters

    // Resolves a relative system path ("X", ".\X", "..\X") against base, a directory
    // path ending with '\'. A path with a drive ("C:...") or starting with "\\", or one
    // that climbs above base's first directory, comes back unchanged. result holds
    // PATH_SIZE bytes; a result that would not fit is refused (empty, false, message).
    static bool GetAbsoluteFromPath(const char* path, char* result, const char* base);
};
