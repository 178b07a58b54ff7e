// MaterialAnim_Z: a material animation: drives one material over time.
// Least form for now: the material link, the registration with the material manager and
// neutral Update and Reset; the tracks, the payload and the playing come later.
// Created by the class registry ("MaterialAnim", counted as a "Material"), allocated in the
// main heap.
#pragma once
#include "Core/BaseObject_Z.h"
#include "Render/Material_Z.h"

#include "Anim/MaterialAnim_ZHdl.h"

class MaterialAnim_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(MaterialAnim_Z, BaseObject_Z)
public:
                    MaterialAnim_Z();
                    ~MaterialAnim_Z() override;
    void            Load(void** ppData) override;
    void            DoStart();                      // starts the animation; does nothing yet
    void            AfterEndLoad() override;        // registers with the material manager
    int             MarkHandles() override;         // the material

    void            Update(float dt);               // nothing yet
    void            Reset();                        // nothing yet
    Material_ZHdl&  GetMaterial()                   { return m_Material; }
    void            SetMaterial(const Material_ZHdl& m) { m_Material = m; }

private:
    Material_ZHdl   m_Material;
};
