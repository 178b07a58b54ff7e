// ParticlesDataRVL_Z: the console particle instance, created for "ParticlesData". Each frame
// it is visible, Draw rebuilds one display list of camera-facing (or flat, or upright)
// quads, one per live particle, with the vertices already in camera space, and queues it in
// the renderer's transparent pass. The list buffer is made once, sized for the instance's
// own capacity, and freed with the instance. Main thread only.
#pragma once
#include "Geometry/ParticlesData_Z.h"
#include "Render/DisplayList_Z.h"

HANDLE_CLASS_Z(ParticlesDataRVL_Z)

class ParticlesDataRVL_Z : public ParticlesData_Z {
    REGISTRY_CLASS_Z(ParticlesDataRVL_Z, ParticlesData_Z)
public:
    static constexpr u32 QUAD_BYTES = 99;           // command, count and four 24-byte vertices

                    ParticlesDataRVL_Z();
                    ~ParticlesDataRVL_Z() override; // the list buffer
    void            Load(void** ppData) override;
    void            Draw(DrawInfo_Z& info) override;

    static u32      ListSize(u32 capacity)          { return (capacity * QUAD_BYTES + 95) & ~31u; }
    const DisplayList_Z& GetDisplayList() const     { return m_List; }

private:
    DisplayList_Z   m_List;
};
