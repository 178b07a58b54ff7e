// MaterialObj_Z: a material library ("MaterialObj"): a list of material animations found by
// name (the system data's material lookup). The entries are links resolved at the end of the
// big file. Created by the class registry, allocated in the main heap; the list grows by 32.
#pragma once
#include "Core/BaseObject_Z.h"
#include "Core/DynArray_Z.h"
#include "Anim/MaterialAnim_Z.h"

HANDLE_CLASS_Z(MaterialObj_Z)

class MaterialObj_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(MaterialObj_Z, BaseObject_Z)
public:
                    MaterialObj_Z();
                    ~MaterialObj_Z() override;      // every handle released
    // Name, u32 count, that many links. A count the record cannot hold is refused.
    void            Load(void** ppData) override;
    // The links in order. NOTE: a link naming an object that is no material animation is
    // kept null, with a message (every user treats the entries as material animations).
    void            EndLoad() override;
    int             MarkHandles() override;         // every entry that resolves

    // The first entry that resolves and bears the name; null when none.
    MaterialAnim_ZHdl GetMaterialByName(const Name_Z& name) const;
    s32             GetNbMaterials() const          { return m_Materials.GetSize(); }
    MaterialAnim_ZHdl& GetMaterial(s32 i)           { return m_Materials[i]; }
    void            AddMaterial(const MaterialAnim_ZHdl& h) { m_Materials.Add(h); }

private:
    DynArray_Z<MaterialAnim_ZHdl, 32> m_Materials;
};
