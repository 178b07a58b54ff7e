// LodRVL_Z: the console level-of-detail object, created for "Lod": draws the chosen level with
// the instance's light (its own blended light while a light takeover runs), then a second
// time mirrored in the ground plane when the instance asks for it. Main thread only.
#pragma once
#include "Geometry/Lod_Z.h"

HANDLE_CLASS_Z(LodRVL_Z)

class LodRVL_Z : public Lod_Z {
    REGISTRY_CLASS_Z(LodRVL_Z, Lod_Z)
public:
                    LodRVL_Z();
                    ~LodRVL_Z() override;
    // Nothing without a level; otherwise ends waiting for the processor (GXDrawDone).
    void            Draw(DrawInfo_Z& info, ObjectDatas_Z* data) override;
};
