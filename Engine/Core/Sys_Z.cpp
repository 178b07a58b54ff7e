#include "Core/Sys_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include <cstdio>
#include <cstring>

// result = the first headLen characters of head, then tail.
static bool StoreResult(char* result, const char* head, size_t headLen, const char* tail)
{
    char out[Sys_Z::PATH_SIZE];
    int n = snprintf(out, sizeof(out), "%.*s%s", (int)headLen, head, tail);
    if (n < 0 || n >= Sys_Z::PATH_SIZE) {
        if (gData.m_pConsole)
            gData.m_pConsole->Message("GetAbsoluteFromPath : %.*s%s is longer than %d characters; refused",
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
    if (len >= 2 && ((path[0] == '\\' && path[1] == '\\') || path[1] == ':'))
        return StoreResult(result, "", 0, path);

    const char* sep = strrchr(base, '\\');
    if (!sep) return StoreResult(result, "", 0, path);
    size_t p = (size_t)(sep - base);

    const char* rest = path;
    if (strstr(path, "..\\")) {
        for (const char* occ = strstr(path, "..\\"); occ; occ = strstr(occ + 3, "..\\")) {
            // Climb one directory of base per "..\".
            size_t q = p;
            while (q > 0 && base[q - 1] != '\\') --q;
            if (q == 0) return StoreResult(result, "", 0, path);
            p = q - 1;
            rest = occ + 3;
        }
    } else if (strstr(path, ".\\")) {
        rest = path + 2;
    }
    return StoreResult(result, base, p + 1, rest);
}
