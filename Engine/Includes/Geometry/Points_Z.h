// Points_Z: the base of every geometry object that owns an array of object-local vertex
// positions (meshes, sprite sets, patch surfaces), loaded from a "Points" record (the
// object head, then u32 n and n points). Created by the class registry; the points live in
// the main heap and are freed with the object. Main thread only.
#pragma once
#include "Core/DynArray_Z.h"
#include "Render/Object_Z.h"

HANDLE_CLASS_Z(Points_Z)

class Material_Z;
class Material_ZHdl;
typedef DynArray_Z<Material_ZHdl, 32, 1, 0> MaterialHdlArray_Z;

class Points_Z : public Object_Z {
    REGISTRY_CLASS_Z(Points_Z, Object_Z)
public:
    static constexpr u32 POINT_SIZE = 12;           // three big-endian f32 in records

                    Points_Z();
                    ~Points_Z() override;           // frees the points
    // The object head, u32 n, n points. A count the record cannot hold is refused
    // (message, the load bounds failed, no point kept). Subclasses call it first.
    void            Load(void** ppData) override;
    // |max - min| per component; min and max start at 99999 and -99999 (an empty array
    // leaves them there and gives 199998 per component).
    Vec3f           GetGeometrySize(Vec3f& min, Vec3f& max) override;

    virtual s32     GetNbNormals();                 // 0 for a bare point array
    virtual void    DrawWithMaterials(DrawInfo_Z& info, ObjectDatas_Z* data, MaterialHdlArray_Z& materials,
                                      float* values);   // nothing here
    virtual void    InvalidCache();                 // nothing here

    DynArray_Z<Vec3f, 32>& GetPoints()              { return m_Points; }

protected:
    DynArray_Z<Vec3f, 32> m_Points;
};
