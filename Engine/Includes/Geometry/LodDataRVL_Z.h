// LodDataRVL_Z: the console level-of-detail data, created for "LodData": queues the
// instance's projected shadow with the renderer and serves it in the post-render pass: the
// coarsest level's silhouette rendered from above into the frame buffer's corner, copied
// into the instance's "ShadowBitmap" (128 x 128, 32 bits), and drawn onto the receivers
// through "ShadowMaterial". Both are made on first use and kept for the life of the data
// (main heap). Main thread only.
#pragma once
#include "Geometry/LodData_Z.h"
#include "Render/Material_Z.h"
#include "Render/Bitmap_Z.h"

HANDLE_CLASS_Z(LodDataRVL_Z)

class Lod_Z;

class LodDataRVL_Z : public LodData_Z {
    REGISTRY_CLASS_Z(LodDataRVL_Z, LodData_Z)
public:
    static constexpr f32 MIN_STRENGTH = 0.05f;      // below it no request
    static constexpr f32 CASTER_ENLARGEMENT = 1.2f;
    static constexpr f32 TILT_ANGLE = 0.4363323f;   // 25 degrees toward the light
    static constexpr u32 SHADOW_MATERIAL_FLAGS = 0x6;

                    LodDataRVL_Z();
                    ~LodDataRVL_Z() override;       // the shadow resources first
    int             MarkHandles() override;         // also the shadow material and bitmap
    // Queues this frame's shadow request (nothing with node flag 0x400000, without 0x80000,
    // without a shadow sphere or below the minimum strength); the context's level becomes
    // the coarsest.
    void            Draw(DrawInfo_Z& info) override;
    void            DrawShadowRequest(DrawInfo_Z& info) override;

    // Shadow radius / the shadow sphere's radius, within [0, 1]; 0 without a sphere.
    f32             GetStrength(Lod_Z* lod) const;
    // The horizontal angle from the node's Z axis to the reversed light direction, and whether
    // there is one (no light, or a light straight up or down: none, no tilt).
    static bool     TiltAngle(const Vec3f& lightDir, const Mat4x4& world, f32& angle);
    Material_ZHdl&  GetShadowMaterial()             { return m_ShadowMaterial; }
    Bitmap_ZHdl&    GetShadowBitmap()               { return m_ShadowBitmap; }

protected:
    void            MakeShadowResources();

    Material_ZHdl   m_ShadowMaterial;
    Bitmap_ZHdl     m_ShadowBitmap;
};
