// SurfaceRVL_Z: the console patch surface, created for "Surface". Draws each visible patch
// as a grid of (L + 1)^2 vertices, L chosen from the camera distance and the patch's level
// bits; the grids are kept in the surface cache (SurfaceCache_Z) until their slot is taken
// or their level changes. Opaque patches are drawn at once with the renderer's grid display
// list of their level; transparent ones go to the transparent pass. Patches light with the
// node's light and the three nearest omnis, fog by vertex, and receive projected shadows.
// Main thread only.
#pragma once
#include "Geometry/Surface_Z.h"
#include "Render/Material_Z.h"

HANDLE_CLASS_Z(SurfaceRVL_Z)

struct Patch_Z;
struct OmniStruct;
struct LMInfo;
class SurfaceCache_Z;

// A patch's link into a grid cache (4 bytes).
struct PatchRVLCache {
    u16             m_Slot = 0xFFFF;                // 0xFFFF: no grid
    u16             m_Spare = 0xFFFF;
};

class SurfaceRVL_Z : public Surface_Z {
    REGISTRY_CLASS_Z(SurfaceRVL_Z, Surface_Z)
public:
    static constexpr f32 OMNI_REACH = 1.75f;
    static constexpr int MAX_OMNIS = 3;

                    SurfaceRVL_Z();
                    ~SurfaceRVL_Z() override;
    // The surface's record, then the draw order (u32 n, n patch indices, each checked).
    void            Load(void** ppData) override;
    void            Draw(DrawInfo_Z& info, ObjectDatas_Z* data) override;
    // A deformed instance with the points the caller put into the context (levels 1 to 10,
    // 0.9 x the far distance, the instance cache).
    void            DrawWithMaterials(DrawInfo_Z& info, ObjectDatas_Z* data, MaterialHdlArray_Z& materials,
                                      float* values) override;
    // The drawing proper over the given patch bounds and grid links.
    void            Draw(DrawInfo_Z& info, ObjectDatas_Z* data, DynArray_Z<PatchCache, 32, 1, 0>& caches,
                         DynArray_Z<PatchRVLCache, 32, 1, 0>& links);
    // Tessellates one patch at the context's level into a slot.
    void            FillCache(DrawInfo_Z& info, const Patch& patch, Patch_Z* slot, const LMInfo* lightMap,
                              Material_Z* material);
    // The shadow of strength falling on one patch, through local-to-texture matrix m.
    void            DrawReceiveShadowRVL(DrawInfo_Z& info, float strength, long patch, BaseObject_ZHdl material,
                                         Mat4x4& m) override;
    void            SetColor(const Vec3f& color) override;     // every corner; grids dropped
    void            InvalidCache() override;        // every grid dropped
    void            UpdateObject(Node_Z* node, ObjectDatas_Z* data) override;

    void            ForgetDrawSlot(u16 patch, u16 slot);
    DynArray_Z<PatchRVLCache, 32, 1, 0>& GetDrawLinks() { return m_DrawLinks; }
    DynArray_Z<u32, 32, 1, 0>& GetDrawOrder()       { return m_DrawOrder; }
    // The level a camera-space sphere gets: 1 + trunc(max x (1 - d / far)), d the distance
    // from the camera to the sphere (clamped to [0, far]), within [1, max].
    static long     LevelFromDistance(const Sphere_Z& cameraSphere, f32 far, long maxLevel);

    // What the last drawing did (read by tests and the benchmark).
    s32             GetNbFilled() const             { return m_nNbFilled; }
    u32             GetLastOmniBits() const         { return m_nLastOmniBits; }

private:
    // Binds the omnis of the context that reach the sphere, the nearest three at most; the
    // render-context bits of their count.
    u32             BindOmnis(DrawInfo_Z& info, const Sphere_Z& sphere, OmniStruct* bound, s32& nbBound);

    DynArray_Z<PatchRVLCache, 32, 1, 0> m_DrawLinks;
    DynArray_Z<u32, 32, 1, 0> m_DrawOrder;
    s32             m_nNbFilled = 0;
    u32             m_nLastOmniBits = 0;
};
