#include "Geometry/LodDataRVL_Z.h"

LodDataRVL_Z::LodDataRVL_Z() = default;

LodDataRVL_Z::~LodDataRVL_Z()
{
    m_ShadowMaterial = Material_ZHdl();
    m_ShadowBitmap = Bitmap_ZHdl();
}

int LodDataRVL_Z::MarkHandles()
{
    if (!LodData_Z::MarkHandles()) return 0;
    if (Material_Z* m = m_ShadowMaterial) m->MarkHandles();
    if (Bitmap_Z* b = m_ShadowBitmap) b->MarkHandles();
    return 1;
}
