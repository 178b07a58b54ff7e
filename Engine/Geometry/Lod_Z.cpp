// Lod_Z: loading, level choice, drawing and bounds
#include "Geometry/Lod_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include "Geometry/LodData_Z.h"
#include "Geometry/Skel_Z.h"
#include "Geometry/SkinRVL_Z.h"
#include "Render/Node_Z.h"
#include "Render/Renderer_Z.h"
#include "Core/SceneLoad_Z.h"
#include "Render/Viewport_Z.h"
#include "Render/DrawInfo_Z.h"

namespace {

const char* const WHO = "Lod";

// Bytes of each volume in the record, in record order.
constexpr u32 kVolumeSize[Lod_Z::NB_VOLUMES] = {16, 16, 36, 80, 16, 36, 80, 16, 36, 80, 16, 36, 80, 16, 16, 20};

enum VolumeKind { V_SPHERE, V_CYLINDRE, V_BOX, V_SHADOW };
// The kind comes from the slot's record size: 36 bytes is a cylinder, 80 a box, and 20 the shadow
// sphere, which is read as a sphere followed by its bone. Any other size, such as 16, is a sphere.
// So slot 2 is a cylinder and slot 15 is the shadow sphere.
VolumeKind KindOf(s32 v)
{
    switch (kVolumeSize[v]) {
    case 36: return V_CYLINDRE;
    case 80: return V_BOX;
    case 20: return V_SHADOW;
    default: return V_SPHERE;
    }
}

ClassNameResManager_Z* SoundTables() { return GetSoundResManager(); }

// A manager's table block without a manager to take it: its bytes are stepped over.
void SkipTable(void** ppData, bool withSpeeds)
{
    // A table block is a count followed by that many 8-byte entries, and with speeds two such
    // blocks follow each other. Each count is checked against the remaining data before its bytes
    // are skipped, and a failed load stops the skipping at once.
    for (int pass = 0; pass < (withSpeeds ? 2 : 1); ++pass) {
        u32 n = 0;
        Sys_Z::Read(ppData, n);
        if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, n, 8, WHO, "table entry")) return;
        Sys_Z::Skip(ppData, n * 8u);
    }
}

// The length of the third row, which serves as the scale factor for radii. Under a uniform scale
// of 2 it is 2, so Moved turns a sphere of radius 1.5 into one of radius 3.
f32 ZAxisLength(const Mat4x4& m) { return Vec3f(m.m[2][0], m.m[2][1], m.m[2][2]).GetNorm(); }

Sphere_Z Moved(const Sphere_Z& s, const Mat4x4& m)
{
    return Sphere_Z(m * s.m_Center, s.m_Radius * ZAxisLength(m));
}

} // namespace

Lod_Z::Lod_Z() { m_Type = OBJECT_LOD; }

// Besides freeing the volumes and levels, this removes the entries that the animation and sound
// managers keep under this object's name and handle name.
Lod_Z::~Lod_Z()
{
    FreeVolumes();
    if (AnimationManager_Z* am = gData.m_pAnimationManager) {
        am->RemoveClassId(m_Name, m_HandleName);
        am->RemoveAnimClassId(m_Name);
    }
    if (ClassNameResManager_Z* sm = SoundTables()) sm->RemoveClassId(m_Name, m_HandleName);
    m_Levels.Flush();
}

void Lod_Z::FreeVolumes()
{
    for (void*& v : m_pVolumes) {
        if (v) Free_Z(v);
        v = nullptr;
    }
}

void Lod_Z::Load(void** ppData)
{
    // Earlier volumes and levels are released first, so a second load does not append to them or
    // leak them.
    FreeVolumes();
    m_Levels.Flush();
    Object_Z::Load(ppData);
    if (ClassManager_Z* cm = gData.m_pClassManager) m_HandleName = cm->GetHandleName(m_Handle);
    // When the class manager gives no handle name (ID 0), the object's own name is used as the key
    // for the manager tables.
    if (!m_HandleName.m_ID) m_HandleName = m_Name;
    // Each volume slot is prefixed by a presence byte. An absent volume leaves its slot null, and
    // ConcatPrimitiveToBSphere skips null slots.
    for (s32 v = 0; v < NB_VOLUMES; ++v) {
        u8 present = 0;
        Sys_Z::Read(ppData, present);
        if (SceneLoadFailed_Z()) return;
        if (!present) continue;
        // The whole record must remain in the data before it is parsed. On failure the method
        // returns, and the volumes built so far stay in their slots until FreeVolumes.
        if (!SceneLoadCheckCount_Z(ppData, 1, kVolumeSize[v], WHO, "volume")) return;
        switch (KindOf(v)) {
        case V_SPHERE: {
            // Volumes are constructed in place in AllocL_Z memory, and FreeVolumes releases them
            // with Free_Z.
            Sphere_Z* s = new (AllocL_Z(sizeof(Sphere_Z), "Lod volume")) Sphere_Z;
            s->Load(ppData);
            m_pVolumes[v] = s;
            break;
        }
        case V_CYLINDRE: {
            Cylindre_Z* c = new (AllocL_Z(sizeof(Cylindre_Z), "Lod volume")) Cylindre_Z;
            c->Load(ppData);
            m_pVolumes[v] = c;
            break;
        }
        case V_BOX: {
            Box_Z* b = new (AllocL_Z(sizeof(Box_Z), "Lod volume")) Box_Z;
            b->Load(ppData);
            m_pVolumes[v] = b;
            break;
        }
        case V_SHADOW: {
            LodShadowSphere_Z* s = new (AllocL_Z(sizeof(LodShadowSphere_Z), "Lod volume")) LodShadowSphere_Z;
            s->m_Sphere.Load(ppData);
            Sys_Z::Read(ppData, s->m_Bone);
            m_pVolumes[v] = s;
            break;
        }
        }
    }
    Sys_Z::Read(ppData, m_ReferenceSize);
    Sys_Z::Read(ppData, m_FullDetail);
    // Two flag words follow each other, and only the second is kept.
    Sys_Z::Read(ppData, m_LodFlags);     // read, then replaced by the flags that follow
    Sys_Z::Read(ppData, m_LodFlags);
    u32 n = 0;
    Sys_Z::Read(ppData, n);
    // Each level is a 4-byte link. A count that does not fit the remaining data stops the load
    // before the array is sized.
    if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, n, 4, WHO, "level")) return;
    m_Levels.SetSize((int)n);
    // The links are read here as handles and become objects only in EndLoad.
    for (Object_ZHdl& l : m_Levels) ClassManager_Z::LoadLink(l, ppData);

    // Without an animation manager, the animation table's two blocks are still stepped over, so
    // the sound table that follows is read from the right offset.
    if (m_LodFlags & LODFLAG_ANIMATED) {
        if (AnimationManager_Z* am = gData.m_pAnimationManager) am->Load(m_Name, m_HandleName, ppData);
        else SkipTable(ppData, true);
    }
    if (SceneLoadFailed_Z()) return;
    // The qualified call runs the base ClassNameResManager_Z::Load even if the manager type
    // overrides it.
    if (ClassNameResManager_Z* sm = SoundTables()) sm->ClassNameResManager_Z::Load(m_Name, m_HandleName, ppData);
    else SkipTable(ppData, false);
}

// This must run after the whole scene is loaded, because it resolves the level links read by Load
// and then the managers' links for this class.
void Lod_Z::EndLoad()
{
    for (Object_ZHdl& l : m_Levels) ResolveLink_Z<Object_Z>(l, WHO, m_Name, "level");
    if (m_LodFlags & LODFLAG_ANIMATED)
        if (AnimationManager_Z* am = gData.m_pAnimationManager) am->UpdateLinks(m_Name, m_HandleName);
    if (ClassNameResManager_Z* sm = SoundTables()) sm->UpdateLinks(m_Name, m_HandleName);
}

// When the base marking returns 0, nothing more is marked. Otherwise each resolved level is
// marked, and so are this class's animation and sound entries.
int Lod_Z::MarkHandles()
{
    if (!Object_Z::MarkHandles()) return 0;
    for (Object_ZHdl& l : m_Levels)
        if (Object_Z* o = l) o->MarkHandles();
    if (AnimationManager_Z* am = gData.m_pAnimationManager) am->MarkHandlesFromClass(m_Name, m_HandleName);
    if (ClassNameResManager_Z* sm = SoundTables()) sm->MarkHandlesFromClass(m_Name, m_HandleName);
    return 1;
}

// ---------------------------------------------------------------- level choice

s32 Lod_Z::LevelFromProjected(f32 projected, s32 n)
{
    // k is projected truncated and clamped to [0, n-1], and the level is n-1-k, so a larger
    // projected size gives a finer (lower) level. With n = 4: 0.5 gives level 3, 2.7 gives level
    // 1, 10 gives level 0, and NaN or a negative value gives level 3.
    if (n < 1) return 0;
    s32 k;
    // Compared as floats: an infinite size (distance 0) saturates to the finest level.
    if (!(projected > 0.0f)) k = 0;
    else if (projected >= (f32)(n - 1)) k = n - 1;
    else k = (s32)projected;
    return n - 1 - k;
}

s32 Lod_Z::ChooseLevel(DrawInfo_Z& info) const
{
    const s32 n = m_Levels.GetSize();
    // A lone level, or missing node, camera, viewport, renderer or world matrix, falls back to
    // level 0.
    if (n <= 1) return 0;
    Node_Z* node = info.m_pNode;
    Node_Z* camera = info.m_pCameraNode;
    Viewport_Z* vp = info.m_pViewport;
    Renderer_Z* r = vp && vp->GetRenderer() ? vp->GetRenderer() : gData.m_pRenderer;
    if (!node || !camera || !vp || !r || !node->GetWorldMatrix() || !camera->GetWorldMatrix()) return 0;
    const Mat4x4& a = *node->GetWorldMatrix();
    const Mat4x4& b = *camera->GetWorldMatrix();
    // Only the horizontal XZ distance counts; a height difference does not change the level.
    const f32 dx = a.m[3][0] - b.m[3][0], dz = a.m[3][2] - b.m[3][2];
    const f32 d2 = dx * dx + dz * dz;
    const f32 dXZ = d2 * InvSqrtFast(d2);
    // Suppose refSize*focal*pixelRatio/(fullDetail*screenHeight) is 10 and n = 3. At distance 10,
    // projected is 3 and the level is 0. At distance 20 it is 1.5, giving level 1. At distance 40
    // it is 0.75, giving level 2.
    const f32 projected = (f32)n * m_ReferenceSize * vp->GetFocal() * vp->GetPixelRatio() /
                          (m_FullDetail * dXZ * (f32)r->GetScreenHeight());
    return LevelFromProjected(projected, n);
}

// Only the level is chosen here; derived classes call this and then draw that level.
void Lod_Z::Draw(DrawInfo_Z& info, ObjectDatas_Z*) { info.m_nLevelOfDetail = ChooseLevel(info); }

Vec3f Lod_Z::GetGeometrySize(Vec3f& min, Vec3f& max)
{
    // The size comes from level 0 only when that level is a skin or a mesh. Otherwise the null
    // vector is returned and min and max are left as they were.
    Object_Z* o = GetLevelObject(0);
    if (o && (o->GetGeometryType() == OBJECT_SKIN || o->GetGeometryType() == OBJECT_MESH))
        return o->GetGeometrySize(min, max);
    return VEC3F_NULL;
}

// ---------------------------------------------------------------- spheres

// The skeleton that is the node's level-0 datum; null when none.
static Skel_Z* LevelSkeleton(Node_Z* node)
{
    // Only the node's LodData_Z is considered, and its level-0 datum must be a Skel_Z.
    LodData_Z* data = node ? dynamic_cast<LodData_Z*>((ObjectDatas_Z*)node->GetObjectDatas()) : nullptr;
    return data ? dynamic_cast<Skel_Z*>(data->GetLevelData(0)) : nullptr;
}

bool Lod_Z::GetLocalShadowSphere(Node_Z* node, Sphere_Z& out) const
{
    const LodShadowSphere_Z* s = GetShadowSphere();
    if (!s) return false;
    out = s->m_Sphere;
    // A negative bone means the stored sphere is already in the node's space. When the skeleton or
    // the bone node is missing, the stored sphere is returned unmoved, and the result is still
    // true.
    if (s->m_Bone < 0) return true;
    Skel_Z* skel = LevelSkeleton(node);
    Node_ZHdl bone = skel ? skel->GetNode(s->m_Bone) : Node_ZHdl();
    if (Node_Z* b = bone; b && b->GetWorldMatrix()) out = Moved(s->m_Sphere, *b->GetWorldMatrix());
    return true;
}

bool Lod_Z::GetWorldShadowSphere(Node_Z* node, Sphere_Z& out) const
{
    const LodShadowSphere_Z* s = GetShadowSphere();
    if (!s) return false;
    Mat4x4* world = node ? node->GetWorldMatrix() : nullptr;
    Skel_Z* skel = s->m_Bone >= 0 ? LevelSkeleton(node) : nullptr;
    Node_ZHdl bone = skel ? skel->GetNode(s->m_Bone) : Node_ZHdl();
    Node_Z* b = bone;
    if (b && b->GetWorldMatrix() && world) {
        // The bone's matrix followed by the node's as one: under a non-uniform scale the
        // radius follows the third row of the product, not the product of two lengths.
        out = Moved(s->m_Sphere, *world * *b->GetWorldMatrix());
        return true;
    }
    // This fallback is taken with no bone, no skeleton or no matrix. The local sphere is then
    // carried by the node's world matrix when there is one.
    Sphere_Z local;
    GetLocalShadowSphere(node, local);
    out = world ? Moved(local, *world) : local;
    return true;
}

// Every skin level that has a skeleton in the node's data adds, for each visible part, its first
// mesh's bounding sphere placed by the part's bone. The first such sphere replaces m_BSphere, and
// later ones are merged in. If none qualifies, the previous sphere is kept before the volumes are
// added.
void Lod_Z::UpdateBSphere(Node_ZHdl& nodeHdl)
{
    Node_Z* node = nodeHdl;
    LodData_Z* data = node ? dynamic_cast<LodData_Z*>((ObjectDatas_Z*)node->GetObjectDatas()) : nullptr;
    bool first = true;
    for (s32 l = 0; l < m_Levels.GetSize(); ++l) {
        Skin_Z* skin = dynamic_cast<Skin_Z*>((Object_Z*)m_Levels[l]);
        if (!skin || skin->GetGeometryType() != OBJECT_SKIN) continue;
        Skel_Z* skel = data ? dynamic_cast<Skel_Z*>(data->GetLevelData(l)) : nullptr;
        if (!skel) continue;
        for (SkinPart_Z& part : skin->GetParts()) {
            if (!part.m_Entries.GetSize()) continue;
            const s32 k = part.m_Entries[0].m_Object;
            Object_Z* mesh = skin->GetObject(k);
            if (!mesh) continue;
            // The hidden check applies only when the mesh index has an entry in the skeleton's
            // other data. A part without one is counted.
            if (k < skel->GetOtherDatas().GetSize())
                if (ObjectDatas_Z* d = skel->GetOtherDatas()[k]; d && d->IsFlag(DATAFLAG_HIDDEN)) continue;
            Node_ZHdl bone = skel->GetNode(part.m_Bone);
            Node_Z* b = bone;
            if (!b || !b->GetWorldMatrix()) continue;
            const Sphere_Z s = Moved(mesh->GetBSphere(), *b->GetWorldMatrix());
            m_BSphere = first ? s : m_BSphere + s;
            first = false;
        }
    }
    ConcatPrimitiveToBSphere();
}

void Lod_Z::ConcatPrimitiveToBSphere()
{
    // The volumes are merged in this fixed order. The default case in the loop leaves the shadow
    // sphere out of the bounds.
    static const s32 kOrder[] = {COL_SPHERE, COL_SPHERE_ADD, COL_CYLINDRE, COL_BOX, COLLECT_SPHERE, COLLECT_CYLINDRE,
                                 COLLECT_BOX, COLLECTABLE_SPHERE, COLLECTABLE_CYLINDRE, COLLECTABLE_BOX, DYN_SPHERE,
                                 DYN_CYLINDRE, DYN_BOX, STRENGTH_SPHERE};
    for (s32 v : kOrder) {
        void* p = m_pVolumes[v];
        if (!p) continue;
        switch (KindOf(v)) {
        case V_SPHERE: m_BSphere = m_BSphere + *(Sphere_Z*)p; break;
        case V_CYLINDRE: m_BSphere = m_BSphere + *(Cylindre_Z*)p; break;
        case V_BOX: m_BSphere = m_BSphere + *(Box_Z*)p; break;
        default: break;
        }
    }
}
