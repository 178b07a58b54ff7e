/*
 * Holds a particle instance's state: a fixed array of groups, each with a first record, a count
 * and a bounding sphere, plus an entry in the particle pool sized from m_nCapacity. Reset returns
 * any old entry and takes a new one. The constructor, Load (after reading the capacity) and Clone
 * all call it. UpdateObject rebuilds the bounding sphere from the used groups, and IsBSphere tests
 * that sphere and stores the clip flags the draw reads.
 */
#include "Geometry/ParticlesData_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include "Geometry/ParticlesManager_Z.h"
#include "Geometry/Particles_Z.h"
#include "Render/DrawInfo_Z.h"
#include "Render/Node_Z.h"
#include "Render/Viewport_Z.h"

ParticlesData_Z::ParticlesData_Z()
{
    m_Groups.SetSize(NB_GROUPS);
    Reset();
}

ParticlesData_Z::~ParticlesData_Z()
{
    GiveBack();
    m_Groups.Flush();
}

void ParticlesData_Z::Load(void** ppData)
{
    ObjectDatas_Z::Load(ppData);
    Sys_Z::Read(ppData, m_nCapacity);
    Reset();
}

void ParticlesData_Z::GiveBack()
{
    // m_PoolEntry is set to -1 whether or not a manager exists.
    if (ParticlesManager_Z* pool = gData.m_pParticlesManager) pool->FreeEntry(m_PoolEntry);
    m_PoolEntry = -1;
}

void ParticlesData_Z::Reset()
{
    GiveBack();
    for (ParticleGroup_Z& g : m_Groups) {
        g.m_First = -1;
        g.m_Count = 0;
    }
    ParticlesManager_Z* pool = gData.m_pParticlesManager;
    // The capacity is clamped to fit the s16 count; for example, 40000 asks for 32000. With no
    // manager or a capacity of 0, the entry stays -1.
    if (pool && m_nCapacity) m_PoolEntry = pool->NewEntry(s16(m_nCapacity > 32000 ? 32000 : m_nCapacity));
}

void ParticlesData_Z::UpdateObject(Node_Z* node)
{
    Vec3f t(0.0f, 0.0f, 0.0f);
    if (node && node->GetWorldMatrix()) node->GetWorldMatrix()->GetMatrixTrans(t);
    // Starts as a point at the node's world translation, then grows by each used group's sphere
    // until the first unused group.
    m_BSphere = Sphere_Z(t, 0.0f);
    for (const ParticleGroup_Z& g : m_Groups) {
        if (g.m_First < 0) break;
        m_BSphere = m_BSphere + g.m_Sphere;
    }
}

char ParticlesData_Z::IsBSphere(Node_Z*, Frustrum_Z* frustrum, DrawInfo_Z* info)
{
    // Returns 0 when no group is in use. Without a frustum or draw info, it counts as visible.
    if (m_Groups.GetSize() == 0 || m_Groups[0].m_First < 0) return 0;
    if (!frustrum || !info) return 1;
    unsigned long flags = 0;
    const char in = Viewport_Z::SphereVsFrustrum(*frustrum, info->m_WorldToCamera, m_BSphere, flags, info->m_CameraSphere);
    info->m_nClipFlags = (u32)flags;
    return in;
}

void ParticlesData_Z::Clone(ObjectDatas_ZHdl& clone, Object_ZHdl& object)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return;
    clone = cm->NewObject(Name_Z("ParticlesData"), m_Name);
    ParticlesData_Z* c = dynamic_cast<ParticlesData_Z*>(clone.GetPtr());
    if (!c) return;
    ObjectDatas_Z::Clone(clone, object);
    Particles_Z* p = dynamic_cast<Particles_Z*>(object.GetPtr());
    // Takes the capacity from the given object when it is a Particles_Z, otherwise from this
    // instance. Reset then gives the clone its own pool entry.
    c->m_nCapacity = p ? p->m_nCapacity : m_nCapacity;
    c->Reset();
}
