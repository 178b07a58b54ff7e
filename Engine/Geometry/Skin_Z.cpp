// Skin_Z: loading, linking and posing
#include "Geometry/Skin_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include "Geometry/Mesh_Z.h"
#include "Geometry/Points_Z.h"
#include "Geometry/Skel_Z.h"
#include "Render/ObjectHooks_Z.h"
#include "Core/SceneLoad_Z.h"
#include <cstdio>

namespace {

const char* const WHO = "Skin";

// May be null; every caller checks it.
ClassNameResManager_Z* SoundTables() { return GetSoundResManager(); }

bool ReadCount(void** ppData, u32& n, u64 size, const char* what)
{
    // Zeroed first, so a failed read leaves a count of 0.
    n = 0;
    Sys_Z::Read(ppData, n);
    // size is the per-element byte count handed to the count check.
    return !SceneLoadFailed_Z() && SceneLoadCheckCount_Z(ppData, n, size, WHO, what);
}

void SkipTable(void** ppData, bool withSpeeds)
{
    // One table, or two when withSpeeds is set, each a count followed by 8-byte entries. This
    // keeps the stream aligned when no manager reads them.
    for (int pass = 0; pass < (withSpeeds ? 2 : 1); ++pass) {
        u32 n;
        if (!ReadCount(ppData, n, 8, "table entry")) return;
        Sys_Z::Skip(ppData, n * 8u);
    }
}

bool ReadWeights(void** ppData, BlendVtxArray_Z& out, const char* what)
{
    u32 n;
    if (!ReadCount(ppData, n, 8, what)) return false;
    // On failure the array keeps partly read entries; Load then refuses, and FreeLists clears
    // them.
    out.SetSize((int)n);
    for (BlendVtx_Z& b : out) {
        Sys_Z::Read(ppData, b.m_Index);
        Sys_Z::Read(ppData, b.m_Weight);
        if (SceneLoadFailed_Z()) return false;
        // NOTE: the skinning wrote the shared 4,096-entry buffers at this index unchecked.
        if (b.m_Index >= (u32)Skin_Z::MAX_SKIN_VERTICES) {
            SceneLoadFailF_Z(ppData, WHO, "%s index %u is beyond the %d skinned vertices", what, b.m_Index,
                             Skin_Z::MAX_SKIN_VERTICES);
            return false;
        }
    }
    return true;
}

} // namespace

Skin_Z::Skin_Z()
{
    m_Type = OBJECT_SKIN;
    // Every construction installs the same hook again. It casts its object to Skin_Z, so it must
    // only be called with a skin.
    ObjectHooks_Z::UpdateSkinCache = [](Object_Z* skin, Node_Z* node, ObjectDatas_Z* skeleton) {
        static_cast<Skin_Z*>(skin)->UpdateCollisionCache(node, skeleton);
    };
}

Skin_Z::~Skin_Z()
{
    if (AnimationManager_Z* am = gData.m_pAnimationManager) {
        // Registrations are removed under the name and handle name that Load and EndLoad used.
        am->RemoveClassId(m_Name, m_HandleName);
        am->RemoveAnimClassId(m_Name);
    }
    if (ClassNameResManager_Z* sm = SoundTables()) sm->RemoveClassId(m_Name, m_HandleName);
    FreeLists();
}

void Skin_Z::FreeLists()
{
    m_Parts.Flush();
    m_Objects.Flush();
    m_DrawOrder.Flush();
    m_Attachments.Flush();
}

void Skin_Z::Load(void** ppData)
{
    // Reloading drops the old lists first.
    FreeLists();
    Object_Z::Load(ppData);
    if (ClassManager_Z* cm = gData.m_pClassManager) m_HandleName = cm->GetHandleName(m_Handle);
    // A zero handle-name id falls back to the skin's own name.
    if (!m_HandleName.m_ID) m_HandleName = m_Name;
    // Any failure leaves the skin empty rather than partly loaded.
    auto refuse = [this]() { FreeLists(); };

    u32 n;
    if (!ReadCount(ppData, n, 4, "object")) return refuse();
    m_Objects.SetSize((int)n);
    // These are unresolved links until EndLoad resolves them.
    for (Object_ZHdl& o : m_Objects) ClassManager_Z::LoadLink(o, ppData);
    const u32 nbObjects = n;

    if (!ReadCount(ppData, n, 4, "draw order entry")) return refuse();
    m_DrawOrder.SetSize((int)n);
    for (s32& d : m_DrawOrder) {
        Sys_Z::Read(ppData, d);
        // Entries must index the objects just read: with 3 objects, entry 3 fails.
        if (!SceneLoadFailed_Z() && (d < 0 || (u32)d >= nbObjects)) {
            SceneLoadFailF_Z(ppData, WHO, "draw order entry %d is outside the %u objects", d, nbObjects);
        }
        if (SceneLoadFailed_Z()) return refuse();
    }

    if (!ReadCount(ppData, n, 8, "attachment")) return refuse();
    m_Attachments.SetSize((int)n);
    for (SkinAttach_Z& a : m_Attachments) {
        Sys_Z::Read(ppData, a.m_Object);
        Sys_Z::Read(ppData, a.m_Part);
    }

    if (!ReadCount(ppData, n, 8, "part")) return refuse();
    m_Parts.SetSize((int)n);
    for (SkinPart_Z& p : m_Parts) {
        // The bone is read as a name id; AfterEndLoad replaces it with a node index.
        Sys_Z::Read(ppData, p.m_Bone);
        u32 e;
        if (!ReadCount(ppData, e, 10, "entry")) return refuse();
        p.m_Entries.SetSize((int)e);
        for (SkinEntry_Z& entry : p.m_Entries) {
            u16 object = 0;
            Sys_Z::Read(ppData, object);
            entry.m_Object = (s16)object;
            if (!ReadWeights(ppData, entry.m_Vertices, "vertex weight") ||
                !ReadWeights(ppData, entry.m_Normals, "normal weight"))
                return refuse();
        }
    }
    // Attachments are checked only here, once n holds the part count.
    for (const SkinAttach_Z& a : m_Attachments)
        if (a.m_Object >= nbObjects || a.m_Part >= n) {
            SceneLoadFailF_Z(ppData, WHO, "attachment (%u, %u) is outside the objects or parts", a.m_Object, a.m_Part);
            return refuse();
        }

    Sys_Z::Read(ppData, m_HasClassRes);
    if (SceneLoadFailed_Z()) return refuse();
    if (m_HasClassRes) {
        // With no manager the tables are skipped by their known layout, so the sound data that
        // follows is still read from the right place.
        if (AnimationManager_Z* am = gData.m_pAnimationManager) am->Load(m_Name, m_HandleName, ppData);
        else SkipTable(ppData, true);
        if (SceneLoadFailed_Z()) return refuse();
        // The qualified call skips virtual dispatch and runs ClassNameResManager_Z's own Load.
        if (ClassNameResManager_Z* sm = SoundTables()) sm->ClassNameResManager_Z::Load(m_Name, m_HandleName, ppData);
        else SkipTable(ppData, false);
    }
    if (SceneLoadFailed_Z()) return refuse();
}

void Skin_Z::EndLoad()
{
    for (Object_ZHdl& o : m_Objects) ResolveLink_Z<Object_Z>(o, WHO, m_Name, "object");
    // Links must be resolved before the check, which reads each mesh's point and normal counts.
    CheckObjects();
    AnimationManager_Z* am = gData.m_pAnimationManager;
    long id = -1;
    // Links are updated only when the animation manager knows this class.
    if (am && am->GetClassID(m_Name, m_HandleName, id, 0)) {
        am->UpdateLinks(m_Name, m_HandleName);
        if (ClassNameResManager_Z* sm = SoundTables()) sm->UpdateLinks(m_Name, m_HandleName);
    }
}

void Skin_Z::CheckObjects()
{
    for (s32 k = 0; k < m_Objects.GetSize(); ++k) {
        Points_Z* p = dynamic_cast<Points_Z*>((Object_Z*)m_Objects[k]);
        if (!p) continue;
        const s32 nv = p->GetPoints().GetSize(), nn = p->GetNbNormals();
        // A mesh is refused when its points or normals exceed the buffers, or when any weight
        // indexes past its own counts: 100 points with a weight at index 100 are dropped.
        bool refused = nv > MAX_SKIN_VERTICES || nn > MAX_SKIN_VERTICES;
        for (SkinPart_Z& part : m_Parts) {
            const SkinEntry_Z* e = FindEntry(part, k);
            if (!e) continue;
            for (const BlendVtx_Z& b : e->m_Vertices) refused |= b.m_Index >= (u32)nv;
            for (const BlendVtx_Z& b : e->m_Normals) refused |= b.m_Index >= (u32)nn;
        }
        if (!refused) continue;
        ConsoleReport("%s : %08X: object %d (%d points, %d normals) does not fit the skinning buffers of %d or its weights; dropped",
                      WHO, m_Name.m_ID, (int)k, (int)nv, (int)nn, MAX_SKIN_VERTICES);
        // The empty handle stays in place, so indices of later meshes and their per-mesh data
        // still line up; Draw and the queries skip it.
        m_Objects[k] = Object_ZHdl();
    }
}

void Skin_Z::AfterEndLoad()
{
    AnimationManager_Z* am = gData.m_pAnimationManager;
    if (!am) return;
    // Running this a second time would read the stored node indices as name ids.
    for (SkinPart_Z& p : m_Parts) p.m_Bone = am->GetNodeByName(Name_Z::FromID((u32)p.m_Bone));
}

int Skin_Z::MarkHandles()
{
    // When the base call returns 0, nothing below is marked.
    if (!Object_Z::MarkHandles()) return 0;
    for (Object_ZHdl& o : m_Objects)
        if (Object_Z* obj = o) obj->MarkHandles();
    if (AnimationManager_Z* am = gData.m_pAnimationManager) am->MarkHandlesFromClass(m_Name, m_HandleName);
    if (ClassNameResManager_Z* sm = SoundTables()) sm->MarkHandlesFromClass(m_Name, m_HandleName);
    return 1;
}

void Skin_Z::UpdateObject(Node_Z* node, ObjectDatas_Z* data)
{
    Skel_Z* skel = dynamic_cast<Skel_Z*>(data);
    for (s32 i = 0; i < m_Objects.GetSize(); ++i) {
        Object_Z* o = m_Objects[i];
        if (!o) continue;
        ObjectDatas_Z* other = nullptr;
        // Each mesh gets its own per-mesh data from the skeleton, or null when there is none.
        if (skel && i < skel->GetOtherDatas().GetSize()) other = skel->GetOtherDatas()[i];
        o->UpdateObject(node, other);
    }
}

Vec3f Skin_Z::GetGeometrySize(Vec3f& min, Vec3f& max)
{
    // This is the largest finite float. With no meshes, min stays at +big, max at -big, and the
    // size returned is negative.
    const f32 big = 3.4028235e38f;
    Vec3f lo(big, big, big), hi(-big, -big, -big);
    for (Object_ZHdl& h : m_Objects) {
        Object_Z* o = h;
        // Only OBJECT_MESH geometry contributes to the box.
        if (!o || o->GetGeometryType() != OBJECT_MESH) continue;
        Vec3f a, b;
        o->GetGeometrySize(a, b);
        lo = Vec3f(Min(lo.x, a.x), Min(lo.y, a.y), Min(lo.z, a.z));
        hi = Vec3f(Max(hi.x, b.x), Max(hi.y, b.y), Max(hi.z, b.z));
    }
    min = lo;
    max = hi;
    return hi - lo;
}

Object_ZHdl& Skin_Z::GetObject(int i)
{
    // An index out of range yields a shared static empty handle, reset on each call, so writes
    // through it never reach the skin.
    if (i >= 0 && i < m_Objects.GetSize()) return m_Objects[i];
    static Object_ZHdl none;
    none = Object_ZHdl();
    return none;
}

const SkinEntry_Z* Skin_Z::FindEntry(const SkinPart_Z& part, s32 k)
{
    for (const SkinEntry_Z& e : part.m_Entries)
        if (e.m_Object == (s16)k) return &e;
    return nullptr;
}

void Skin_Z::GetBoneMatrix(Skel_Z* skeleton, s32 bone, Mat4x4& out)
{
    out.SetIdentity();
    if (!skeleton) return;
    Node_Z* bn = skeleton->GetNodePtr(bone);
    if (!bn || !bn->GetWorldMatrix()) return;
    const Mat4x4& B = *bn->GetWorldMatrix();
    // Without rest-pose data, the bone's world matrix is used alone.
    out = B;
    AnimationManager_Z* am = gData.m_pAnimationManager;
    AnimationManager_Z::NodeArray* rest = am ? am->GetOriginalNode(skeleton->GetSkelId()) : nullptr;
    if (!rest || bone < 0 || bone >= rest->m_Nodes.GetSize()) return;
    Node_Z* r = rest->m_Nodes[bone];
    if (!r) return;
    Mat4x4* rInv = r->GetInverseWorldMatrix();
    if (!rInv) return;
    // Current pose times the inverse rest pose: a bone still at rest gives the identity, leaving
    // its vertices where the mesh stores them.
    out = B * *rInv;
}
