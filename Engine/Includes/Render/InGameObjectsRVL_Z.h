// InGameObjectsRVL_Z: the console perspective 3D layer, created for "InGameObjects": its
// Draw clears the rectangle's depth when asked, sets the layer's perspective, viewport and
// scissor, walks the nodes and restores the viewport's own. Created by the class registry,
// allocated in the main heap.
#pragma once
#include "Render/InGameObjects_Z.h"

HANDLE_CLASS_Z(InGameObjectsRVL_Z)

class InGameObjectsRVL_Z : public InGameObjects_Z {
    REGISTRY_CLASS_Z(InGameObjectsRVL_Z, InGameObjects_Z)
public:
                    InGameObjectsRVL_Z();
                    ~InGameObjectsRVL_Z() override;
    void            Draw(const Viewport_Z* viewport) override;
};

// The layer's projection (GX layout): perspective x scale -sx, y scale sy, depth from 319/320
// to 319; orthographic over x in [-0.5/k, 0.5/k], y in [-0.375, 0.375], depth 1 to 10.
void InGamePerspective(f32 sx, f32 sy, f32 (*m)[4]);
void InGameOrtho(f32 k, f32 (*m)[4]);
constexpr f32 INGAME_ORTHO_WIDE_K = 0.9766764f;   // 16:9
