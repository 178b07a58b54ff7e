// SurfaceCache_Z: render cache of tessellated patches (gData.m_pSurfaceCache).
// Least form: the entries and their buffers come with the patch surfaces.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"
#include "Core/Math_Z.h"

// Patch_Z: one slot of the cache, a tessellated patch grid of level L using the first
// (L + 1)^2 entries of each buffer, row after row. The height fog writes the colours' alpha.
struct Patch_Z {
    Vec3f*          m_pPositions = nullptr;
    Vec3f*          m_pNormals = nullptr;
    u32*            m_pColors = nullptr;            // bytes R, G, B, A; the fog factor is A (SetFogAlpha)
    Vec2f*          m_pUVs = nullptr;
    Vec2f*          m_pLightMapUVs = nullptr;
};

class SurfaceCache_Z : public HeapObject_Z {
public:
                    SurfaceCache_Z();
    virtual         ~SurfaceCache_Z();
};
