// RotShapeDataRVL_Z: the console sprite-set data, created for "RotShapeData": draws the
// ground shadow squares of its sprites flagged 0x20 (not hidden) while its node casts a
// shadow, with the system "SHADOW" material, as transparent primitives of key 0. Each queued
// square is recorded into a list of the renderer's own for this frame (192 bytes, main heap,
// freed at the frame's end), so that every square keeps its own geometry until the
// transparent pass. Main thread only.
#pragma once
#include "Geometry/RotShapeData_Z.h"

HANDLE_CLASS_Z(RotShapeDataRVL_Z)

class RotShapeDataRVL_Z : public RotShapeData_Z {
    REGISTRY_CLASS_Z(RotShapeDataRVL_Z, RotShapeData_Z)
public:
    static constexpr u32 SHADOW_COLOUR = 0x7F;      // the squares' vertex colour word
    static constexpr f32 SHADOW_LIFT = 0.001f;      // above the ground, along its normal

                    RotShapeDataRVL_Z();
    void            Load(void** ppData) override;
    void            Draw(DrawInfo_Z& info) override;
};
