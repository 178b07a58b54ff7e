// Skin_Z: the shared object of a skinned character (kind 3): the objects of its body (meshes
// deformed by the bones, rigid objects carried by bones), the weights that tie mesh vertices
// and normals to bones, a draw-order table and the carried objects' bones. The bones, the
// materials and each object's instance data live in the node's skeleton (Skel_Z). Its
// animation and sound tables go to the managers under the skin's names. Created by the class
// registry ("Skin" makes a SkinRVL_Z); lists in the main heap, freed with it. Main thread only.
#pragma once
#include "Render/Object_Z.h"
#include "Core/DynArray_Z.h"
#include "Render/ObjectDatas_ZHdl.h"

HANDLE_CLASS_Z(Skin_Z)

class Skel_Z;
class Node_Z;

// One skinning weight: a vertex (or normal) index and its weight.
struct BlendVtx_Z {
    u32             m_Index;
    f32             m_Weight;
};
typedef DynArray_Z<BlendVtx_Z, 16> BlendVtxArray_Z;

// The weights of one bone on one object of the skin.
struct SkinEntry_Z {
    s16             m_Object = 0;
    BlendVtxArray_Z m_Vertices;
    BlendVtxArray_Z m_Normals;
};

// One bone (a name id in the record, its global bone id once loaded) and its entries.
struct SkinPart_Z {
    s32             m_Bone = 0;
    DynArray_Z<SkinEntry_Z, 4> m_Entries;
};

// An object drawn rigidly at the bone of a part.
struct SkinAttach_Z {
    u32             m_Object;
    u32             m_Part;
};

class Skin_Z : public Object_Z {
    REGISTRY_CLASS_Z(Skin_Z, Object_Z)
public:
    // Size of the shared skinning buffers: vertices and normals of one object.
    static constexpr s32 MAX_SKIN_VERTICES = 4096;

                    Skin_Z();                       // kind 3, every list empty
                    ~Skin_Z() override;             // the managers' entries, then the lists
    // Items 1 to 6 of the "Skin" record. Counts beyond the record, a weight index beyond
    // 4,096, a draw-order entry or an attachment outside the lists are refused: a console
    // message, the load bounds failed, no part kept.
    void            Load(void** ppData) override;
    // Object links, then the managers' links. NOTE: an object of more than 4,096 points or
    // normals, or weights naming a vertex or normal the object lacks, are refused with a
    // message: that object is dropped from the skin (a null entry, never skinned).
    void            EndLoad() override;
    void            AfterEndLoad() override;        // part bones become global bone ids
    int             MarkHandles() override;
    void            Draw(DrawInfo_Z&, ObjectDatas_Z*) override    {}
    void            UpdateObject(Node_Z* node, ObjectDatas_Z* data) override;
    // The box of the mesh objects (min from 3.4028235e38, max its negation); max - min.
    Vec3f           GetGeometrySize(Vec3f& min, Vec3f& max) override;
    virtual void    UpdateBSphere(const ObjectDatas_ZHdl&, char) {}   // nothing here

    // Collision (the meshes in their current pose; for segments also the bones' "DUR"
    // spheres of the skeleton's third sphere list when the include mask has 0x100000).
    u8              GetCollisionLines(Node_Z* node, ObjectDatas_Z* data, const Segment_Z& seg,
                                      ColLineResult_Z& result, unsigned long long include,
                                      unsigned long long exclude) override;
    u8              GetCollisionSphere(Node_Z* node, ObjectDatas_Z* data, const Sphere_Z& sphere,
                                       StaticArray_Z<ColSphereResult_Z, 128>& results,
                                       unsigned long long include, unsigned long long exclude) override;
    u8              GetCollisionMovingSphere(Node_Z* node, ObjectDatas_Z* data, const Capsule_Z& capsule,
                                             ColLineResult_Z& result, unsigned long long include,
                                             unsigned long long exclude) override;
    // Poses the points of every mesh whose points-cache slot is not current into a slot of
    // the points cache, each vertex by the matrix of the last bone listing it. NOTE: points no
    // bone lists are cleared rather than keeping what the slot held; a mesh of more points
    // than a slot holds is not posed.
    void            UpdateCollisionCache(Node_Z* node, ObjectDatas_Z* skeleton);

    Object_ZHdl&    GetObject(int i);               // object i (a null handle outside the list)
    s32             GetNbObjects() const            { return m_Objects.GetSize(); }
    DynArray_Z<SkinPart_Z, 8>& GetParts()           { return m_Parts; }
    DynArray_Z<s32, 8>& GetDrawOrder()              { return m_DrawOrder; }
    DynArray_Z<SkinAttach_Z, 4>& GetAttachments()   { return m_Attachments; }
    DynArray_Z<Object_ZHdl, 8, 1, 0>& GetObjects()  { return m_Objects; }
    const Name_Z&   GetHandleName() const           { return m_HandleName; }

    // The part's first entry on object k; null when none.
    static const SkinEntry_Z* FindEntry(const SkinPart_Z& part, s32 k);
    // M = inverse rest-pose world x bone world (a rest-pose point into bone space, then out).
    static void     GetBoneMatrix(Skel_Z* skeleton, s32 bone, Mat4x4& out);

protected:
    void            FreeLists();
    void            CheckObjects();                 // the EndLoad refusals

    DynArray_Z<SkinPart_Z, 8> m_Parts;
    DynArray_Z<Object_ZHdl, 8, 1, 0> m_Objects;
    DynArray_Z<s32, 8> m_DrawOrder;
    DynArray_Z<SkinAttach_Z, 4> m_Attachments;
    Name_Z          m_HandleName;
    u8              m_HasClassRes = 0;              // the record carried the managers' blocks
};
