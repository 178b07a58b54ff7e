// Skel_Z: a skeleton, the per-node data of a skinned character: a private tree of bone
// nodes (outside the world's tree), the character's materials, three lists of named bone
// spheres, one data per object of the skin (its pieces) with the bones each belongs to.
// EndLoad registers it with the animation manager: from then on the bones and materials
// arrays are indexed by global id, and the instances of one "Skel" resource share one rest
// pose. Created by the class registry ("Skel" makes a SkelRVL_Z) or by Clone; arrays in
// the main heap; owned by its node. Main thread only.
#pragma once
#include "Core/DynArray_Z.h"
#include "Core/Primitives_Z.h"
#include "Render/ObjectDatas_Z.h"
#include "Render/Node_Z.h"
#include "Render/Material_Z.h"
#include "Geometry/PointsDatas_Z.h"

HANDLE_CLASS_Z(Skel_Z)

// World matrices recomputed in the frame (statistics); skeleton tree updates add one a bone.
extern s32 NbNodes;

// A named sphere on a bone (centre in the bone's space).
struct SphereCol_Z {
    Name_Z          m_Name;
    Node_ZHdl       m_Bone;
    Sphere_Z        m_Sphere{Vec3f(0.0f, 0.0f, 0.0f), 0.0f};
};

// Result of GetSphereOnNode: the sphere, and the bone slot (-1 when none).
struct SphereNode_Z {
    Sphere_Z        m_Sphere{Vec3f(0.0f, 0.0f, 0.0f), 0.0f};
    s32             m_BoneIndex = -1;
};

typedef DynArray_Z<SphereCol_Z, 32, 1, 0> SphereColArray_Z;
typedef DynArray_Z<s32, 8, 1, 0> BoneList_Z;

class Skel_Z : public ObjectDatas_Z {
    REGISTRY_CLASS_Z(Skel_Z, ObjectDatas_Z)
public:
    static constexpr s32 NB_SPHERE_LISTS = 3;
    static constexpr s32 TREE_STACK      = 32;      // pending (father, first son) pairs of UpdateTree
    static constexpr s32 NB_PIECES       = 16;      // prefix01 .. prefix16

                    Skel_Z();
                    ~Skel_Z() override;             // drops its share of the rest pose
    // The "Skel" record. A malformed one (counts beyond the record, a bone tree with a
    // loop, a nested object of the wrong class) is refused with a console message.
    void            Load(void** ppData) override;
    // Sphere bones by name, RegisterMaterialAndNodes, bone lists to global ids.
    void            EndLoad() override;
    int             MarkHandles() override;
    void            UpdateObject(Node_Z* node) override;     // invalidates the pieces' point caches
    void            Clone(ObjectDatas_ZHdl& clone, Object_ZHdl& skin) override;
    void            Draw(DrawInfo_Z& info) override;         // nothing
    char            IsBSphere(Node_Z* node, Frustrum_Z* frustrum, DrawInfo_Z* info) override;   // 0

    void            RegisterMaterialAndNodes();

    // Posing.
    void            Reset();                        // rest pose; collidable off, shown on
    void            UpdateTree();                   // world matrices of every bone below the root

    // Queries.
    s32             GetNbNodes() const              { return m_Bones.GetSize(); }
    Node_ZHdl       GetNode(s32 slot) const;        // null outside the array
    Node_Z*         GetNodePtr(s32 slot) const;     // the same, uncounted: held by the skeleton
    Node_ZHdl&      GetRoot()                       { return m_Root; }
    Node_ZHdl       FindNodeByName(const Name_Z& name) const;
    s32             GetNodeIndex(const Node_ZHdl& node) const;
    bool            GetLocalMatrix(long fixedId, Mat4x4& out) const;
    bool            GetLocalRot(long fixedId, Quat& out) const;
    bool            GetSphereOnNode(const Name_Z& name, const Node_ZHdl& bone, SphereNode_Z& out) const;
    s32             GetMaterialIdByName(const char* name) const;
    Material_ZHdl   GetMaterial(s32 slot) const;    // null outside the array
    s32             GetNbMaterials() const          { return m_Materials.GetSize(); }
    DynArray_Z<Material_ZHdl, 32>& GetMaterials()   { return m_Materials; }   // by global material id
    s32             GetOtherDatasLinkNode(long boneId) const;
    s32             GetSkelId() const               { return m_SkelId; }
    SphereColArray_Z& GetSphereList(s32 list)       { return m_Spheres[list]; }
    DynArray_Z<PointsDatas_ZHdl, 8>& GetOtherDatas()    { return m_OtherDatas; }
    DynArray_Z<BoneList_Z, 8>& GetBoneLists()       { return m_BoneLists; }
    bool            IsLoadFailed() const            { return m_LoadFailed != 0; }

    // Pieces (an other data, named by its object name). Return 1 (or the count) when changed.
    s32             HideObjectNamed(const Name_Z& name, char forced);
    s32             UnhideObjectNamed(const Name_Z& name, char forced);
    s32             HideObjects(const char* prefix, char forced);
    s32             UnhideObjects(const char* prefix, char forced);
    // Clears every hide lock (not the hidden bits), hides the unlocked HIDE_01 .. HIDE_16,
    // then resets the pose.
    void            ResetObjects();

    void            UpdateBSphere(char reset);      // from the second and first sphere lists

protected:
    bool            CheckTree() const;              // no loop in the bone links
    s32             FindOtherData(const Name_Z& name) const;
    void            SetBonesHidden(s32 piece, bool hidden);
    void            Release();

    DynArray_Z<Node_ZHdl, 32> m_Bones;
    Node_ZHdl       m_Root;
    DynArray_Z<Material_ZHdl, 32> m_Materials;
    s32             m_SkelId = -1;
    SphereColArray_Z m_Spheres[NB_SPHERE_LISTS];
    DynArray_Z<PointsDatas_ZHdl, 8> m_OtherDatas;
    DynArray_Z<BoneList_Z, 8> m_BoneLists;
    DynArray_Z<u32, 32> m_PendingSphereBones;       // bone name ids of the sphere records until EndLoad
    u8              m_LoadFailed = 0;
    u8              m_Registered = 0;
};
