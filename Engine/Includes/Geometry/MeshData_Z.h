// MeshData_Z: what one node keeps of a mesh: its points-cache slot (PointsDatas_Z), its
// ground shadow footprint and one opacity per material slot of the mesh, filled when its
// world is put in play. Created by the class registry ("MeshData" makes a MeshDataRVL_Z) or
// by Clone; owned by its node (or a skeleton); arrays in the main heap. Main thread only.
#pragma once
#include "Geometry/PointsDatas_Z.h"
#include "Geometry/Points_Z.h"

HANDLE_CLASS_Z(MeshData_Z)

class MeshData_Z : public PointsDatas_Z {
    REGISTRY_CLASS_Z(MeshData_Z, PointsDatas_Z)
public:
                    MeshData_Z();
                    ~MeshData_Z() override;
    void            Load(void** ppData) override;   // the instance-data head only
    // A new "MeshData" of this name; only the data flags are copied.
    void            Clone(ObjectDatas_ZHdl& clone, Object_ZHdl& object) override;
    // Opacities resized to the slots; entry i takes the opacity of materials[slots[i]] when
    // that index lies inside the list (and resolves), else it stays as it was.
    void            SetOpacityData(const MaterialHdlArray_Z& materials, const DynArray_Z<long, 16, 1, 0>& slots);

    static constexpr f32 SHADOW_FADE_HEIGHT = 5.0f;
    // The ground footprint: ground point (node space) and normal, sphere radius in node units,
    // shadow radius faded over 5 units of height within [0.5 r, r]; the node casts a shadow.
    void            SetShadowData(Node_Z* node, const Vec3f& from, const ColLineResult_Z& hit, float radius) override;
    // The footprint's frustum test, only with the cast-shadow flag and a frustum; else 0.
    char            IsBSphere(Node_Z* node, Frustrum_Z* frustrum, DrawInfo_Z* info) override;
    Sphere_Z&       GetBSphere() override;          // centred on the ground point

    DynArray_Z<f32, 16>& GetOpacities()             { return m_Opacities; }
    const Vec3f&    GetGroundPoint() const          { return m_GroundPoint; }
    const Vec3f&    GetGroundNormal() const         { return m_GroundNormal; }
    f32             GetShadowRadius() const         { return m_ShadowRadius; }

protected:
    Vec3f           m_GroundPoint = VEC3F_NULL;     // node-local
    Vec3f           m_GroundNormal = Vec3f(0.0f, 1.0f, 0.0f);   // world
    f32             m_ShadowRadius = 0.0f;
    DynArray_Z<f32, 16> m_Opacities;
};
