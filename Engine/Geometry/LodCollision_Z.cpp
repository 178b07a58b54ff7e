// Lod_Z: the collision queries
// Level-of-detail objects in the collision queries: their volume sets in local space, or a
// hand-over to the first level object when the query asks for no volume.
#include "Geometry/Lod_Z.h"
#include "Collision/ObjectCollisionTools_Z.h"
#include "Geometry/LodData_Z.h"
#include "Render/Node_Z.h"

namespace {

// HI_SETS holds the high-word bits that ask for any of the four volume sets. HI_LINE_ANSWER adds
// the mesh-line and skin bits, and any one of these lets a segment query go on.
constexpr u32 HI_SETS = COLFLAG_HI_LOD_COLLECT | COLFLAG_HI_LOD_DYNAMIC | COLFLAG_HI_LOD_COLLECTABLE |
                        COLFLAG_HI_LOD_COLLISION;
constexpr u32 HI_LINE_ANSWER = HI_SETS | COLFLAG_HI_MESH_LINES | COLFLAG_HI_SKIN_DUR;

// One volume set of the object: its cylinder, box and sphere (a second sphere for the
// collision set), null when absent.
struct VolumeSet {
    Cylindre_Z* cyl;
    Box_Z* box;
    Sphere_Z* sphere;
    Sphere_Z* sphere2;
};

// Only the collision set carries a second sphere.
VolumeSet Collision(const Lod_Z& l) { return {l.GetColCylindre(), l.GetColBox(), l.GetColSphere(), l.GetColSphereAdd()}; }
VolumeSet Collectable(const Lod_Z& l)
{
    return {l.GetCollectableCylindre(), l.GetCollectableBox(), l.GetCollectableSphere(), nullptr};
}
VolumeSet Collect(const Lod_Z& l) { return {l.GetCollectCylindre(), l.GetCollectBox(), l.GetCollectSphere(), nullptr}; }
VolumeSet Dynamic(const Lod_Z& l) { return {l.GetDynCylindre(), l.GetDynBox(), l.GetDynSphere(), nullptr}; }

// The volume the high word picks in a set: the cylinder, else the box, else the sphere(s).
struct Pick {
    Cylindre_Z* cyl = nullptr;
    Box_Z* box = nullptr;
    Sphere_Z* sphere = nullptr;
    Sphere_Z* sphere2 = nullptr;
    // sphere2 is set only together with sphere, so it is not checked here.
    bool Any() const { return cyl || box || sphere; }
};

Pick Choose(const VolumeSet& set, u32 hi)
{
    Pick p;
    // The cylinder wins over the box, and the box over the spheres, and each shape counts only
    // when the query asks for it and the set has it. With BOX and SPHERE asked on a set that has a
    // box, only the box is picked. When nothing matches, the Pick stays empty.
    if ((hi & COLFLAG_HI_LOD_CYLINDRE) && set.cyl) p.cyl = set.cyl;
    else if ((hi & COLFLAG_HI_LOD_BOX) && set.box) p.box = set.box;
    else if ((hi & COLFLAG_HI_LOD_SPHERE) && set.sphere) {
        p.sphere = set.sphere;
        p.sphere2 = set.sphere2;
    }
    return p;
}

// The COLFLAG_HI_ bits live in the upper 32 bits of the 64-bit include mask.
inline u32 High(u64 mask) { return u32(mask >> 32); }
inline bool Hidden(ObjectDatas_Z* data) { return data && data->IsFlag(DATAFLAG_HIDDEN); }

// The first level object and the node's first level datum, when both exist.
bool FirstLevel(Lod_Z& lod, ObjectDatas_Z* data, Object_Z*& level, ObjectDatas_Z*& levelData)
{
    // The cast gives null when data is not a LodData_Z, and FirstLevel then fails.
    LodData_Z* lodData = dynamic_cast<LodData_Z*>(data);
    level = lod.GetNbLevels() > 0 ? lod.GetLevelObject(0) : nullptr;
    levelData = lodData && lodData->GetNbLevelDatas() > 0 ? lodData->GetLevelData(0) : nullptr;
    return level && levelData;
}

// Flags of the hits on the collision set (segment and swept sphere of any set as well).
constexpr u64 F_CYL = ColFlagHigh(0x8200), F_BOX = ColFlagHigh(0x8400), F_SPHERE = ColFlagHigh(0x8800);

} // namespace

u8 Lod_Z::GetCollisionLines(Node_Z* node, ObjectDatas_Z* data, const Segment_Z& seg, ColLineResult_Z& result,
                            unsigned long long include, unsigned long long exclude)
{
    const u32 hi = High(include);
    // The exclude mask is compared with the node flags through its low 32 bits only.
    if (!(hi & HI_LINE_ANSWER) || Hidden(data) || (node->GetFlags() & u32(exclude))) return 0;
    // The volumes are tested in local space. A hand-over to the level object passes the original
    // world segment, as this method received it.
    const Segment_Z local = *node->GetInverseWorldMatrix() * seg;
    // A miss of the bounding sphere m_BSphere ends the query before any set or level is looked at.
    if (!SegmentVsSphere(local, m_BSphere)) return 0;

    Pick pick;
    // Set precedence is dynamic, then collectable, then collision. The collect set is never used
    // for segments.
    if (hi & COLFLAG_HI_LOD_DYNAMIC) pick = Choose(Dynamic(*this), hi);
    else if (hi & COLFLAG_HI_LOD_COLLECTABLE) pick = Choose(Collectable(*this), hi);
    else if (hi & COLFLAG_HI_LOD_COLLISION) pick = Choose(Collision(*this), hi);

    Object_Z* level;
    ObjectDatas_Z* levelData;
    // When no set is asked for, an animated LOD answers nothing, and any other LOD passes the
    // query to its first level with that level's datum.
    if (!(hi & (COLFLAG_HI_LOD_DYNAMIC | COLFLAG_HI_LOD_COLLECTABLE | COLFLAG_HI_LOD_COLLISION))) {
        if (m_LodFlags & LODFLAG_ANIMATED) return 0;
        if (FirstLevel(*this, data, level, levelData))
            return level->GetCollisionLines(node, levelData, seg, result, include, exclude);
    }
    // A set was asked for but had no matching volume. The mesh-lines bit then falls back to the
    // first level, and this fallback does not check LODFLAG_ANIMATED.
    if (!pick.Any()) {
        if ((hi & COLFLAG_HI_MESH_LINES) && FirstLevel(*this, data, level, levelData))
            return level->GetCollisionLines(node, levelData, seg, result, include, exclude);
        return 0;
    }

    ColLineResult_Z hit = EmptyLineResult();
    if (pick.cyl) SegmentVSCylindre(local, *pick.cyl, hit, F_CYL);
    else if (pick.box) SegmentVSBox(local, *pick.box, hit, F_BOX);
    else {
        SegmentVSSphere(local, *pick.sphere, hit, F_SPHERE);
        if (pick.sphere2) SegmentVSSphere(local, *pick.sphere2, hit, F_SPHERE);
    }
    return FoldLocalLineResult(hit, node, this, data, result);
}

u8 Lod_Z::GetCollisionMovingSphere(Node_Z* node, ObjectDatas_Z* data, const Capsule_Z& capsule,
                                   ColLineResult_Z& result, unsigned long long include, unsigned long long exclude)
{
    (void)exclude;
    const u32 hi = High(include);
    if (!(hi & HI_SETS) || Hidden(data)) return 0;
    // The moving sphere tests only the collision set. The other set bits hand the query to the
    // first level unless the LOD is animated.
    if (!(hi & COLFLAG_HI_LOD_COLLISION)) {
        Object_Z* level;
        ObjectDatas_Z* levelData;
        if (!(m_LodFlags & LODFLAG_ANIMATED) && FirstLevel(*this, data, level, levelData))
            return level->GetCollisionMovingSphere(node, levelData, capsule, result, include, exclude);
        return 0;
    }
    const Pick pick = Choose(Collision(*this), hi);
    if (!pick.Any()) return 0;

    // The capsule is moved to local space only after a volume has been picked.
    const Capsule_Z local = *node->GetInverseWorldMatrix() * capsule;
    ColLineResult_Z hit = EmptyLineResult();
    if (pick.cyl) MovingSphereVSCylindre(local, *pick.cyl, hit, F_CYL);
    else if (pick.box) MovingSphereVSBox(local, *pick.box, hit, F_BOX);
    else {
        MovingSphereVSSphere(local, *pick.sphere, hit, F_SPHERE);
        if (pick.sphere2) MovingSphereVSSphere(local, *pick.sphere2, hit, F_SPHERE);
    }
    return FoldLocalLineResult(hit, node, this, data, result);
}

u8 Lod_Z::GetCollisionSphere(Node_Z* node, ObjectDatas_Z* data, const Sphere_Z& sphere,
                             StaticArray_Z<ColSphereResult_Z, 128>& results, unsigned long long include,
                             unsigned long long exclude)
{
    (void)exclude;
    const u32 hi = High(include);
    if (!(hi & HI_SETS) || Hidden(data)) return 0;
    const Sphere_Z local = *node->GetInverseWorldMatrix() * sphere;
    // The test compares squared distances and needs strict overlap: radii 1 and 2 with centres 3
    // apart give 9 < 9, which fails, so the query is rejected.
    const f32 reach = local.m_Radius + m_BSphere.m_Radius;
    if (!((local.m_Center - m_BSphere.m_Center).GetNorm2() < reach * reach)) return 0;
    // noted marks where this query's entries start in the shared array, so only the new entries
    // are passed on for updating.
    const s32 noted = results.GetSize();

    // One set in its pattern: the cylinder or the box ends it (true), else its spheres.
    auto run = [&](const VolumeSet& set, u32 fCyl, u32 fBox, u32 fSphere) {
        if ((hi & COLFLAG_HI_LOD_CYLINDRE) && set.cyl) {
            SphereVSCylindre(local, *set.cyl, results, ColFlagHigh(fCyl));
            return true;
        }
        if ((hi & COLFLAG_HI_LOD_BOX) && set.box) {
            SphereVSBox(local, *set.box, results, ColFlagHigh(fBox));
            return true;
        }
        if (hi & COLFLAG_HI_LOD_SPHERE) {
            if (set.sphere) SphereVSSphere(local, *set.sphere, results, ColFlagHigh(fSphere));
            if (set.sphere2) SphereVSSphere(local, *set.sphere2, results, ColFlagHigh(fSphere));
        }
        return false;
    };

    // The dynamic set tags cylinder and box hits with the same value.
    if (hi & COLFLAG_HI_LOD_COLLISION) run(Collision(*this), 0x8200, 0x8400, 0x8800);
    else if (hi & COLFLAG_HI_LOD_DYNAMIC) run(Dynamic(*this), 0x2000, 0x2000, 0x2800);
    else {
        // The collect set's cylinder or box does not end the query (its sphere is skipped then).
        if (hi & COLFLAG_HI_LOD_COLLECT) run(Collect(*this), 0x1200, 0x1400, 0x1800);
        if (hi & COLFLAG_HI_LOD_COLLECTABLE) run(Collectable(*this), 0x4200, 0x4400, 0x4800);
    }
    return UpdateLocalCollisionSphereSA(results, noted, node);
}

s32 Lod_Z::GetCollisions(Node_Z* node, const Sphere_Z& sphere, const Vec3f&, float, ColLineResult_Z* results,
                         long nbFree, unsigned long long include, unsigned long long)
{
    // Only the collectable set is tested, and at most one result is written, into results[0].
    // nbFree below 1 or a null array gives 0.
    if (!(High(include) & COLFLAG_HI_LOD_COLLECTABLE) || nbFree < 1 || !results) return 0;
    ObjectDatas_Z* data = node->GetObjectDatas();
    if (Hidden(data)) return 0;
    const u32 hi = High(include);
    const VolumeSet set = Collectable(*this);
    const Pick pick = Choose(set, hi);
    if (!pick.Any()) return 0;

    const Sphere_Z local = *node->GetInverseWorldMatrix() * sphere;
    ColLineResult_Z hit = EmptyLineResult();
    // The sphere branch tests only the first sphere of the set.
    if (pick.cyl) SphereVSCylindre(local, *pick.cyl, hit, ColFlagHigh(0x4200));
    else if (pick.box) SphereVSBox(local, *pick.box, hit, ColFlagHigh(0x4800));
    else SphereVSSphere(local, *pick.sphere, hit, ColFlagHigh(0x4800));
    // The slot handed to this object is its own: an earlier content is not compared.
    results[0].m_HasHit = 0;
    return FoldLocalLineResult(hit, node, this, data, results[0]);
}
