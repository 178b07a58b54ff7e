// Mesh_Z: a rigid, textured, vertex-lit triangle mesh (object kind 6) shared by every node
// that shows it: the points (Points_Z), normals and texture coordinates in separate indexed
// arrays, triangle strips each drawn with one material, and optional collision volumes.
// Created by the class registry ("Mesh" makes a MeshRVL_Z); arrays in the main heap, freed
// with the object. Main thread only.
#pragma once
#include "Geometry/Points_Z.h"
#include "Render/Material_Z.h"

HANDLE_CLASS_Z(Mesh_Z)

// One triangle strip: point indices, its material (a material index in the record, a slot
// index once the display lists are built) and its flags.
struct MeshStrip_Z {
    DynArray_Z<u16, 16> m_Indices;
    s32             m_Material = 0;
    u8              m_Flags = 0;                    // 0x2: winding reversed for the collision queries
};

struct MeshUV_Z {
    f32             s, t;
};

typedef DynArray_Z<u32, 16> MeshAttribList_Z;      // per strip vertex: (uv index << 16) | normal index

class Mesh_Z : public Points_Z {
    REGISTRY_CLASS_Z(Mesh_Z, Points_Z)
public:
    // Strip counts are signed 16-bit where the lists are built and drawn, vertex counts
    // 16-bit in the processor's commands.
    static constexpr u32 MAX_STRIPS = 0x7FFF;
    static constexpr u32 MAX_STRIP_VERTICES = 0xFFFF;
    static constexpr u16 STRIP_REVERSED = 0x2;

                    Mesh_Z();                       // kind 6, every array empty
                    ~Mesh_Z() override;
    // The "Mesh" record up to the collision cylinders. A record whose counts run past it,
    // with more than 32,767 strips, a strip of more than 65,535 vertices, an index outside
    // the points, normals or coordinates, attribute lists that do not match the strips, or a
    // material index outside the material list is refused: a console message, the load
    // bounds failed and no strip kept (nothing is drawn).
    void            Load(void** ppData) override;
    // Material links; with object flag 0x4 the strips' material name ids become global
    // material ids of the animation manager.
    void            EndLoad() override;
    void            AfterEndLoad() override         {}
    int             MarkHandles() override;         // the mesh, then every resolving material
    void            Draw(DrawInfo_Z&, ObjectDatas_Z*) override   {}
    s32             GetNbNormals() override         { return m_Normals.GetSize(); }

    // Collision with the analytic volumes (high bits 0x20 cylinders, 0x40 boxes, 0x80
    // spheres) or, without volumes, with the strips whose material's word the masks count.
    // Meshes answer only with 0x100 included and not excluded.
    u8              GetCollisionLines(Node_Z* node, ObjectDatas_Z* data, const Segment_Z& seg,
                                      ColLineResult_Z& result, unsigned long long include,
                                      unsigned long long exclude) override;
    u8              GetCollisionSphere(Node_Z* node, ObjectDatas_Z* data, const Sphere_Z& sphere,
                                       StaticArray_Z<ColSphereResult_Z, 128>& results,
                                       unsigned long long include, unsigned long long exclude) override;
    u8              GetCollisionMovingSphere(Node_Z* node, ObjectDatas_Z* data, const Capsule_Z& capsule,
                                             ColLineResult_Z& result, unsigned long long include,
                                             unsigned long long exclude) override;
    // The material a strip is drawn with (through the draw slots once they are built); null
    // when its index lies outside the material list.
    Material_Z*     GetStripMaterial(const MeshStrip_Z& strip);

    DynArray_Z<Vec3f, 32>& GetNormals()             { return m_Normals; }
    DynArray_Z<MeshUV_Z, 32>& GetUVs()              { return m_UVs; }
    DynArray_Z<MeshStrip_Z, 8>& GetStrips()         { return m_Strips; }
    DynArray_Z<MeshAttribList_Z, 8>& GetAttribs()   { return m_Attribs; }
    MaterialHdlArray_Z& GetMaterials()              { return m_Materials; }
    DynArray_Z<long, 16, 1, 0>& GetMaterialSlots()  { return m_MaterialSlots; }
    DynArray_Z<Sphere_Z, 4>& GetSpheres()           { return m_Spheres; }
    DynArray_Z<Box_Z, 4>& GetBoxes()                { return m_Boxes; }
    DynArray_Z<Cylindre_Z, 4>& GetCylinders()       { return m_Cylinders; }
    bool            IsLoadFailed() const            { return m_LoadFailed != 0; }

protected:
    void            FlushGeometry();                // what a refused record leaves: no strip

    DynArray_Z<Vec3f, 32> m_Normals;
    DynArray_Z<MeshUV_Z, 32> m_UVs;
    DynArray_Z<MeshStrip_Z, 8> m_Strips;
    DynArray_Z<MeshAttribList_Z, 8> m_Attribs;
    MaterialHdlArray_Z m_Materials;
    DynArray_Z<Sphere_Z, 4> m_Spheres;
    DynArray_Z<Box_Z, 4> m_Boxes;
    DynArray_Z<Cylindre_Z, 4> m_Cylinders;
    DynArray_Z<long, 16, 1, 0> m_MaterialSlots;     // distinct strip materials, in order of first use
    u8              m_LoadFailed = 0;
};
