// InGameOrthoObjectsRVL_Z: the console orthographic 3D layer, created for "InGameOrthoObjects":
// its projection narrows x by k = 0.9766764 on a 16:9 television and its scales are narrowed
// by 3/4 in x there. Created by the class registry, allocated in the main heap.
#pragma once
#include "Render/InGameOrthoObjects_Z.h"

HANDLE_CLASS_Z(InGameOrthoObjectsRVL_Z)

class InGameOrthoObjectsRVL_Z : public InGameOrthoObjects_Z {
    REGISTRY_CLASS_Z(InGameOrthoObjectsRVL_Z, InGameOrthoObjects_Z)
public:
                    InGameOrthoObjectsRVL_Z();
                    ~InGameOrthoObjectsRVL_Z() override;
    void            Draw(const Viewport_Z* viewport) override;
    void            SetScale(const Node_ZHdl& node, const Vec3f& s) override;
    Vec3f           GetScale(const Node_ZHdl& node) override;
};
