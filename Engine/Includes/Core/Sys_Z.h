// Sys_Z: static system helpers. Allocates nothing.
#pragma once
#include "Types.h"

class Sys_Z {
public:
    static constexpr int PATH_SIZE = 128;   // paths of at most 127 characters

    // Resolves a relative system path ("X", ".\X", "..\X") against base, a directory
    // path ending with '\'. A path with a drive ("C:...") or starting with "\\", or one
    // that climbs above base's first directory, comes back unchanged. result holds
    // PATH_SIZE bytes; a result that would not fit is refused (empty, false, message).
    static bool GetAbsoluteFromPath(const char* path, char* result, const char* base);
};
