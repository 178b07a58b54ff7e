// Occluder_Z: an occluding zone volume (kind 10, "Occluder" under "SplineZone"). The world
// keeps at most 8 and finds the one holding a position (World_Z::GetOccluder). It carries
// one bit per zone, all cleared at load; nothing draws it and no drawing decision reads the
// bits yet. Created by the class registry; the bits live in the main heap.
#pragma once
#include "Move/SplineZone_Z.h"
#include "Core/BitArray_Z.h"

#include "Render/Occluder_ZHdl.h"

class Occluder_Z : public SplineZone_Z {
    REGISTRY_CLASS_Z(Occluder_Z, SplineZone_Z)
public:
                    Occluder_Z();                   // kind 10
                    ~Occluder_Z() override;
    // The spline zone's payload (nothing of its own); then one cleared bit per zone.
    void            Load(void** ppData) override;

    BitArray_Z&     GetZoneBits()                   { return m_ZoneBits; }

private:
    BitArray_Z      m_ZoneBits;
};
