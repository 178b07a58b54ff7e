// Lod_Z: a level-of-detail object (kind 5): the shared geometry of most props and characters:
// an ordered list of level objects (meshes, skins, any scene object), finest first, the level
// chosen per draw from the object's projected size, and up to sixteen analytic volumes that the
// collision queries and movers use instead of the geometry. Its animation and sound tables go
// to the animation and sound managers under the object's names. Each node showing it holds a
// LodData_Z. Created by the class registry ("Lod" makes a LodRVL_Z); volumes in the main heap,
// freed with the object. Main thread only.
#pragma once
#include "Render/Object_Z.h"
#include "Core/DynArray_Z.h"

HANDLE_CLASS_Z(Lod_Z)

class Node_Z;
class Node_ZHdl;
class Viewport_Z;

// The caster extent of the projected shadow; bone -1: the node itself.
struct LodShadowSphere_Z {
    Sphere_Z        m_Sphere;
    s32             m_Bone = -1;
};

class Lod_Z : public Object_Z {
    REGISTRY_CLASS_Z(Lod_Z, Object_Z)
public:
    // The volumes in record order.
    enum Volume_Z : s32 {
        COL_SPHERE, COL_SPHERE_ADD, COL_CYLINDRE, COL_BOX, COLLECTABLE_SPHERE, COLLECTABLE_CYLINDRE,
        COLLECTABLE_BOX, COLLECT_SPHERE, COLLECT_CYLINDRE, COLLECT_BOX, DYN_SPHERE, DYN_CYLINDRE, DYN_BOX,
        STRENGTH_SPHERE, EXTRA_SPHERE, SHADOW_SPHERE, NB_VOLUMES
    };
    // The record carries an animation block; the collision queries are then never handed
    // to a level object.
    static constexpr u16 LODFLAG_ANIMATED = 0x80;
    static constexpr f32 DEFAULT_FULL_DETAIL = 0.75f;

                    Lod_Z();                        // kind 5, no volume, fraction 0.75, no level
                    ~Lod_Z() override;              // volumes freed, manager entries removed
    // The "Lod" record; a count beyond the record refuses it (message, no level kept).
    void            Load(void** ppData) override;
    void            EndLoad() override;             // levels, then the managers' links
    int             MarkHandles() override;         // levels and the managers' entries
    // Chooses the level (into the context's level of detail); LodRVL_Z draws.
    void            Draw(DrawInfo_Z& info, ObjectDatas_Z* data) override;
    // Level 0's size when it is a skin or a mesh; else the zero vector, min and max untouched.
    Vec3f           GetGeometrySize(Vec3f& min, Vec3f& max) override;

    // Collision: the volume sets chosen by the include mask's high word (collision 0x8000,
    // collectable 0x4000, collect 0x1000, dynamic 0x2000; cylinder 0x200, box 0x400, sphere
    // 0x800), or the first level object when no volume is asked for.
    u8              GetCollisionLines(Node_Z* node, ObjectDatas_Z* data, const Segment_Z& seg,
                                      ColLineResult_Z& result, unsigned long long include,
                                      unsigned long long exclude) override;
    u8              GetCollisionSphere(Node_Z* node, ObjectDatas_Z* data, const Sphere_Z& sphere,
                                       StaticArray_Z<ColSphereResult_Z, 128>& results,
                                       unsigned long long include, unsigned long long exclude) override;
    u8              GetCollisionMovingSphere(Node_Z* node, ObjectDatas_Z* data, const Capsule_Z& capsule,
                                             ColLineResult_Z& result, unsigned long long include,
                                             unsigned long long exclude) override;
    // The collectable set against the sphere at rest, into the first slot.
    s32             GetCollisions(Node_Z* node, const Sphere_Z& sphere, const Vec3f& dir, float length,
                                  ColLineResult_Z* results, long nbFree, unsigned long long include,
                                  unsigned long long exclude) override;

    // Volumes (null when absent).
    Sphere_Z*       GetColSphere() const            { return (Sphere_Z*)m_pVolumes[COL_SPHERE]; }
    Sphere_Z*       GetColSphereAdd() const         { return (Sphere_Z*)m_pVolumes[COL_SPHERE_ADD]; }
    Cylindre_Z*     GetColCylindre() const          { return (Cylindre_Z*)m_pVolumes[COL_CYLINDRE]; }
    Box_Z*          GetColBox() const               { return (Box_Z*)m_pVolumes[COL_BOX]; }
    Sphere_Z*       GetCollectableSphere() const    { return (Sphere_Z*)m_pVolumes[COLLECTABLE_SPHERE]; }
    Cylindre_Z*     GetCollectableCylindre() const  { return (Cylindre_Z*)m_pVolumes[COLLECTABLE_CYLINDRE]; }
    Box_Z*          GetCollectableBox() const       { return (Box_Z*)m_pVolumes[COLLECTABLE_BOX]; }
    Sphere_Z*       GetCollectSphere() const        { return (Sphere_Z*)m_pVolumes[COLLECT_SPHERE]; }
    Cylindre_Z*     GetCollectCylindre() const      { return (Cylindre_Z*)m_pVolumes[COLLECT_CYLINDRE]; }
    Box_Z*          GetCollectBox() const           { return (Box_Z*)m_pVolumes[COLLECT_BOX]; }
    Sphere_Z*       GetDynSphere() const            { return (Sphere_Z*)m_pVolumes[DYN_SPHERE]; }
    Cylindre_Z*     GetDynCylindre() const          { return (Cylindre_Z*)m_pVolumes[DYN_CYLINDRE]; }
    Box_Z*          GetDynBox() const               { return (Box_Z*)m_pVolumes[DYN_BOX]; }
    Sphere_Z*       GetStrengthSphere() const       { return (Sphere_Z*)m_pVolumes[STRENGTH_SPHERE]; }
    LodShadowSphere_Z* GetShadowSphere() const      { return (LodShadowSphere_Z*)m_pVolumes[SHADOW_SPHERE]; }
    void*           GetVolume(s32 v) const          { return v >= 0 && v < NB_VOLUMES ? m_pVolumes[v] : nullptr; }

    // The shadow sphere in world space or in the node's space; false without one.
    bool            GetWorldShadowSphere(Node_Z* node, Sphere_Z& out) const;
    bool            GetLocalShadowSphere(Node_Z* node, Sphere_Z& out) const;
    // The bounding sphere from the node's skinned levels, then every volume.
    void            UpdateBSphere(Node_ZHdl& node);
    void            ConcatPrimitiveToBSphere();

    // Level choice: the level of a projected size for n levels (k = truncated projected,
    // clamped to [0, n - 1]; level n - 1 - k); 0 for n < 1.
    static s32      LevelFromProjected(f32 projected, s32 n);
    s32             ChooseLevel(DrawInfo_Z& info) const;

    s32             GetNbLevels() const             { return m_Levels.GetSize(); }
    Object_Z*       GetLevelObject(s32 i) const     { return i >= 0 && i < m_Levels.GetSize() ? (Object_Z*)m_Levels[i] : nullptr; }
    Object_ZHdl&    GetLevel(s32 i)                 { return m_Levels[i]; }
    void            AddLevel(const Object_ZHdl& object) { m_Levels.Add(object); }
    f32             GetReferenceSize() const        { return m_ReferenceSize; }
    void            SetReferenceSize(f32 s)         { m_ReferenceSize = s; }
    f32             GetFullDetailFraction() const   { return m_FullDetail; }
    u16             GetLodFlags() const             { return m_LodFlags; }
    const Name_Z&   GetHandleName() const           { return m_HandleName; }

protected:
    void            FreeVolumes();

    void*           m_pVolumes[NB_VOLUMES] = {};    // main heap; null when absent
    f32             m_ReferenceSize = 0.0f;
    f32             m_FullDetail = DEFAULT_FULL_DETAIL;
    u16             m_LodFlags = 0;
    DynArray_Z<Object_ZHdl, 4, 1, 0> m_Levels;      // the object of each level, finest first
    Name_Z          m_HandleName;                   // the record's name, kept for the managers
};
