// ParticlesData_Z: the instance of a particle system on one node: its entry in the particles
// manager (the block of particle records), 8 groups of consecutive live particles with their
// bounding spheres (culling) and the capacity it asks for. Reset gives the records back and
// asks for a fresh block; the records come at the first update.
// Not created by name itself: a base of registered classes ("ParticlesData" makes the
// console class); allocated in the main heap, owned by its node. Main thread only.
#pragma once
#include "Render/ObjectDatas_Z.h"
#include "Core/DynArray_Z.h"

HANDLE_CLASS_Z(ParticlesData_Z)

// A group of consecutive live particles (20 bytes on the console).
struct ParticleGroup_Z {
    Sphere_Z        m_Sphere{Vec3f(0.0f, 0.0f, 0.0f), 0.0f};   // around the shown positions
    s16             m_First = -1;                   // -1 ends the used groups
    s16             m_Count = 0;
};

class ParticlesData_Z : public ObjectDatas_Z {
    REGISTRY_CLASS_Z(ParticlesData_Z, ObjectDatas_Z)
public:
    static constexpr s32 NB_GROUPS = 8;

                    ParticlesData_Z();              // no entry, 8 empty groups, capacity 0
                    ~ParticlesData_Z() override;    // the records go back for good
    void            Load(void** ppData) override;   // the head, u16 capacity, then Reset
    virtual void    Reset();                        // records back, a fresh block asked for
    void            UpdateObject(Node_Z* node) override;    // sphere of the node and the groups
    // 0 without particles; 1 without a frustum; else the instance sphere against it (the
    // sphere in camera space goes to the context).
    char            IsBSphere(Node_Z* node, Frustrum_Z* frustrum, DrawInfo_Z* info) override;
    // A new "ParticlesData" of this name, this sphere and the object's capacity, reset.
    void            Clone(ObjectDatas_ZHdl& clone, Object_ZHdl& object) override;

    s32             GetPoolEntry() const            { return m_PoolEntry; }
    u16             GetCapacity() const             { return m_nCapacity; }
    void            SetCapacity(u16 n)              { m_nCapacity = n; }
    DynArray_Z<ParticleGroup_Z, 8>& GetGroups()     { return m_Groups; }

protected:
    void            GiveBack();

    s32             m_PoolEntry = -1;
    DynArray_Z<ParticleGroup_Z, 8> m_Groups;
    u16             m_nCapacity = 0;
};
