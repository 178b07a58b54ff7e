// LodDataRVL_Z: the console level-of-detail data, created for "LodData": adds the instance's
// shadow material and bitmap ("ShadowMaterial", "ShadowBitmap"), made by the shadow pass on
// first use and kept for the life of the data. Main thread only.
#pragma once
#include "Geometry/LodData_Z.h"
#include "Render/Material_Z.h"
#include "Render/Bitmap_Z.h"

HANDLE_CLASS_Z(LodDataRVL_Z)

class LodDataRVL_Z : public LodData_Z {
    REGISTRY_CLASS_Z(LodDataRVL_Z, LodData_Z)
public:
                    LodDataRVL_Z();
                    ~LodDataRVL_Z() override;       // the shadow resources first
    int             MarkHandles() override;         // also the shadow material and bitmap
    void            Draw(DrawInfo_Z&) override {}

protected:
    Material_ZHdl   m_ShadowMaterial;
    Bitmap_ZHdl     m_ShadowBitmap;
};
