#include "Geometry/MeshData_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Material_Z.h"

MeshData_Z::MeshData_Z() = default;

MeshData_Z::~MeshData_Z() { m_Opacities.Flush(); }

void MeshData_Z::Load(void** ppData) { PointsDatas_Z::Load(ppData); }

void MeshData_Z::Clone(ObjectDatas_ZHdl& clone, Object_ZHdl&)
{
    clone = ObjectDatas_ZHdl();
    if (ClassManager_Z* cm = gData.m_pClassManager) clone = cm->NewObject(Name_Z("MeshData"), m_Name);
    if (ObjectDatas_Z* c = clone) {
        c->DisableFlag(0xFFFFFFFFu);
        c->EnableFlag(m_Flags);
    }
}

void MeshData_Z::SetOpacityData(const MaterialHdlArray_Z& materials, const DynArray_Z<long, 16, 1, 0>& slots)
{
    const s32 old = m_Opacities.GetSize();
    m_Opacities.SetSize(slots.GetSize(), 1);
    for (s32 i = old; i < m_Opacities.GetSize(); ++i) m_Opacities[i] = 1.0f;
    for (s32 i = 0; i < slots.GetSize(); ++i) {
        const long s = slots[i];
        if (s < 0 || s >= materials.GetSize()) continue;
        if (Material_Z* m = materials[(int)s]) m_Opacities[i] = m->GetOpacity();
    }
}
