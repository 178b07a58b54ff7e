/*
 * Loads an occluder's spline zones, then sizes its zone bit set to one bit per zone, with every
 * bit cleared.
 */
#include "Render/Occluder_Z.h"

Occluder_Z::Occluder_Z() { m_Type = OBJECT_OCCLUDER; }

Occluder_Z::~Occluder_Z() = default;

void Occluder_Z::Load(void** ppData)
{
    SplineZone_Z::Load(ppData);
    m_ZoneBits.SetSize(GetNbZones());
    m_ZoneBits.ClearAllBits();
}
