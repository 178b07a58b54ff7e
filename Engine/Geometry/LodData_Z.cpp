/*
 * Per-instance data of a LOD object. It keeps one datum per level, and neighbouring levels may
 * share one. It also keeps the ground contact and shadow receivers, and a light of its own that
 * blends from one ground light to the next. Load reads the level data, ground point and normal,
 * shadow radius, blend time, light fields, three links, receiver ids and receiver elements.
 * EndLoad must follow to resolve the links and turn the ids into nodes. The constructor installs
 * ObjectHooks_Z callbacks that send shadow draws and light resets to LodData_Z instances.
 * SetLightingData steps the blend by a time step, GetDrawLight picks the light to draw with, and
 * SetShadowData fills the receiver lists used by the shadow draw.
 */
#include "Collision/ColLineResult_Z.h"
#include "Geometry/Surface_Z.h"
#include "Anim/MaterialAnim_Z.h"
#include "Geometry/LodData_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include "Geometry/Lod_Z.h"
#include "Render/DrawInfo_Z.h"
#include "Render/Frustrum_Z.h"
#include "Render/HFog_Z.h"
#include "Render/Node_Z.h"
#include "Render/ObjectHooks_Z.h"
#include "Core/SceneLoad_Z.h"
#include "Render/Viewport_Z.h"

namespace {

const char* const WHO = "LodData";

bool ReadCount(void** ppData, u32& n, u64 size, const char* what)
{
    n = 0;
    Sys_Z::Read(ppData, n);
    // n is zeroed first, so a failed read leaves 0. The count is checked against the remaining
    // record with the given item size, and nothing is read once the scene load has failed.
    return !SceneLoadFailed_Z() && SceneLoadCheckCount_Z(ppData, n, size, WHO, what);
}

void ReadVec(void** ppData, Vec3f& v)
{
    Sys_Z::Read(ppData, v.x);
    Sys_Z::Read(ppData, v.y);
    Sys_Z::Read(ppData, v.z);
}

} // namespace

LodData_Z::LodData_Z()
{
    // Every construction assigns the same static hooks again. Each hook does nothing for a datum
    // that is not a LodData_Z.
    ObjectHooks_Z::DrawLodShadow = [](ObjectDatas_Z* datas, DrawInfo_Z& info) {
        if (LodData_Z* data = dynamic_cast<LodData_Z*>(datas)) data->DrawShadowRequest(info);
    };
    ObjectHooks_Z::ResetLodLight = [](ObjectDatas_Z* datas, Node_Z* node) {
        if (LodData_Z* data = dynamic_cast<LodData_Z*>(datas)) data->ResetLightningData(node);
    };
}

LodData_Z::~LodData_Z()
{
    m_ReceiverNodes.Flush();
    m_ReceiverElements.Flush();
    m_PendingReceivers.Flush();
    m_GroundNode = Node_ZHdl();
    m_TargetLight = Light_ZHdl();
    m_SourceLight = Light_ZHdl();
    m_LevelDatas.Flush();
}

void LodData_Z::Load(void** ppData)
{
    // The lists are emptied before reading, so a load that stops early leaves them empty.
    m_LevelDatas.Flush();
    m_PendingReceivers.Flush();
    m_ReceiverElements.Flush();
    ObjectDatas_Z::Load(ppData);
    u32 n;
    if (!ReadCount(ppData, n, 4, "level")) return;
    m_LevelDatas.SetSize((int)n);
    for (u32 i = 0; i < n; ++i) {
        BaseObject_ZHdl datum;
        if (!LoadNestedObject_Z(datum, ppData, Name_Z("ObjectData"), WHO)) {
            // One failed nested load empties every level.
            m_LevelDatas.Flush();
            return;
        }
        // A level without a record of its own shares the datum of the level before it.
        if (datum.IsValid()) m_LevelDatas[(int)i] = ObjectDatas_ZHdl(datum);
        else if (i > 0) m_LevelDatas[(int)i] = m_LevelDatas[(int)i - 1];
    }
    ReadVec(ppData, m_GroundPoint);
    ReadVec(ppData, m_GroundNormal);
    Sys_Z::Read(ppData, m_ShadowRadius);
    Sys_Z::Read(ppData, m_BlendTime);
    m_OwnLight.LoadFields(ppData);
    ClassManager_Z::LoadLink(m_GroundNode, ppData);
    ClassManager_Z::LoadLink(m_TargetLight, ppData);
    ClassManager_Z::LoadLink(m_SourceLight, ppData);
    if (!ReadCount(ppData, n, 4, "receiver node")) return;
    m_PendingReceivers.SetSize((int)n);
    // Receivers are kept as raw ids here, and EndLoad turns them into nodes.
    for (u32& id : m_PendingReceivers) Sys_Z::Read(ppData, id);
    if (!ReadCount(ppData, n, 4, "receiver element")) return;
    m_ReceiverElements.SetSize((int)n);
    for (s32& e : m_ReceiverElements) Sys_Z::Read(ppData, e);
}

void LodData_Z::EndLoad()
{
    ResolveLink_Z<Node_Z>(m_GroundNode, WHO, m_Name, "ground node");
    ResolveLink_Z<Light_Z>(m_TargetLight, WHO, m_Name, "target light");
    ResolveLink_Z<Light_Z>(m_SourceLight, WHO, m_Name, "source light");
    m_ReceiverNodes.Flush();
    ClassManager_Z* cm = gData.m_pClassManager;
    for (u32 id : m_PendingReceivers) {
        BaseObject_ZHdl h;
        if (cm) cm->UpdateLinkFromId(h, (s32)id);
        // An id that does not resolve to a Node_Z still adds a null entry, so the receivers stay
        // in the order of their ids.
        m_ReceiverNodes.Add(dynamic_cast<Node_Z*>(h.GetPtr()));
    }
    m_PendingReceivers.Flush();
}

int LodData_Z::MarkHandles()
{
    if (!ObjectDatas_Z::MarkHandles()) return 0;
    for (ObjectDatas_ZHdl& d : m_LevelDatas)
        if (ObjectDatas_Z* datum = d) datum->MarkHandles();
    return 1;
}

void LodData_Z::UpdateObject(Node_Z* node)
{
    ObjectDatas_Z* previous = nullptr;
    for (s32 i = 0; i < m_LevelDatas.GetSize(); ++i) {
        ObjectDatas_Z* d = m_LevelDatas[i];
        // A datum shared by neighbouring levels is updated once. Levels A, A, B, A update A twice,
        // because only neighbours are compared.
        if (d && d != previous) d->UpdateObject(node);
        previous = d;
    }
}

void LodData_Z::Clone(ObjectDatas_ZHdl& out, Object_ZHdl& object)
{
    out = ObjectDatas_ZHdl();
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return;
    // A failed creation or cast leaves out empty.
    out = cm->NewObject(Name_Z("LodData"), m_Name);
    LodData_Z* c = dynamic_cast<LodData_Z*>(out.GetPtr());
    if (!c) {
        out = ObjectDatas_ZHdl();
        return;
    }
    // Only the bounding sphere and the level data are copied. The lights, ground and receivers
    // start at their defaults.
    c->m_BSphere = m_BSphere;
    Lod_Z* lod = dynamic_cast<Lod_Z*>(object.GetPtr());
    const s32 n = m_LevelDatas.GetSize();
    c->m_LevelDatas.SetSize(n);
    for (s32 i = 0; i < n; ++i) {
        ObjectDatas_Z* d = m_LevelDatas[i];
        // Sharing between neighbours carries over: level i gets the same clone as level i - 1.
        if (i > 0 && d == (ObjectDatas_Z*)m_LevelDatas[i - 1]) {
            c->m_LevelDatas[i] = c->m_LevelDatas[i - 1];
            continue;
        }
        if (!d) continue;
        // A level datum is cloned with the matching level object when object is a Lod_Z with that
        // many levels, and otherwise with an empty handle.
        Object_ZHdl level = lod && i < lod->GetNbLevels() ? lod->GetLevel(i) : Object_ZHdl();
        d->Clone(c->m_LevelDatas[i], level);
    }
}

char LodData_Z::IsBSphere(Node_Z* node, Frustrum_Z* frustrum, DrawInfo_Z* info)
{
    // For a visible node that casts a shadow, the existing m_BSphere, such as the ground sphere
    // from SetShadowData, is grown by each level's sphere. Otherwise the first level that passes
    // replaces it, and later levels add to that.
    bool keep = node && (node->GetFlags() & NODE_CAST_SHADOW) && !(m_Flags & DATAFLAG_HIDDEN);
    for (s32 i = 0; i < m_LevelDatas.GetSize(); ++i) {
        ObjectDatas_Z* d = m_LevelDatas[i];
        // Levels are tested without a frustum, which only refreshes their spheres.
        if (!d || !d->IsBSphere(node, nullptr, nullptr)) continue;
        m_BSphere = keep ? m_BSphere + d->GetBSphere() : d->GetBSphere();
        keep = true;
    }
    // Without a frustum or draw info, the result only says whether a sphere was kept.
    if (!frustrum || !info) return keep ? 1 : 0;
    if (!keep) return 0;
    unsigned long flags = 0;
    const char in = Viewport_Z::SphereVsFrustrum(*frustrum, info->m_LocalToCamera, m_BSphere, flags, info->m_CameraSphere);
    info->m_nClipFlags = (u32)flags;
    return in;
}

// ---------------------------------------------------------------- light takeover

void LodData_Z::TakeLight(Light_Z* light)
{
    m_OwnLight.SetDirection(light->GetDirection());
    m_OwnLight.SetAmbiant(light->GetAmbiant());
    m_OwnLight.SetColor(light->GetColor());
}

void LodData_Z::SetLightingData(Node_Z* node, Node_Z* ground, float dt)
{
    // NOTE: a null ground leaves the takeover as it is (the callers always name one).
    if (!ground) return;
    m_GroundNode = Node_ZHdl(ground->GetHandle());
    if (node) node->SetFog(ground->GetFog());
    Light_Z* ground_light = ground->GetLight();

    // On the first call the ground light is taken at once, with no blend, as both target and
    // source.
    if (!m_TargetLight.IsValid()) {
        m_TargetLight = ground->GetLight();
        m_SourceLight = ground->GetLight();
        if (ground_light) TakeLight(ground_light);
        return;
    }
    // A new ground light restarts the blend from 0. The source is kept, so a blend that was under
    // way starts again from its old source.
    if ((Light_Z*)m_TargetLight != ground_light) {
        m_TargetLight = ground->GetLight();
        m_BlendTime = 0.0f;
    }
    Light_Z* target = m_TargetLight;
    Light_Z* source = m_SourceLight;
    if (target == source) return;

    m_BlendTime += dt;
    // When the blend ends, the source catches up and the own light copies the target exactly.
    if (m_BlendTime >= BLEND_TIME) {
        m_SourceLight = m_TargetLight;
        if (target) TakeLight(target);
        return;
    }
    // t runs from 0 to 1: with a BLEND_TIME of 1 and a blend time of 0.25, the light is a quarter
    // of the way.
    const f32 t = m_BlendTime / BLEND_TIME;
    const Vec3f z(0.0f, 0.0f, 1.0f);
    const Vec3f ct = target ? target->GetColor() : VEC3F_NULL;
    const Vec3f at = target ? target->GetAmbiant() : VEC3F_NULL;
    // Directions are blended through Slerp of quaternions built from the z axis and each
    // direction, and q * z turns the result back into a direction.
    Quat qt = target ? Quat(z, target->GetDirection()) : Quat(z, VEC3F_NULL);
    Vec3f c, a;
    Quat qs;
    if (source) {
        c = source->GetColor() + (ct - source->GetColor()) * t;
        a = source->GetAmbiant() + (at - source->GetAmbiant()) * t;
        qs = Quat(z, source->GetDirection());
    } else {
        // Without a source, the colour and ambient fade in from zero and the direction is the
        // target's.
        c = ct * t;
        a = at * t;
        qs = qt;
    }
    Quat q = Slerp(qs, qt, t);
    q.Normalize();
    m_OwnLight.SetDirection(q * z);
    m_OwnLight.SetAmbiant(a);
    m_OwnLight.SetColor(c);
}

void LodData_Z::ResetLightningData(Node_Z* node)
{
    Node_Z* ground = m_GroundNode;
    if (!ground) return;
    if (node) node->SetFog(ground->GetFog());
    m_TargetLight = ground->GetLight();
    // Making the source equal to the target ends any blend in progress.
    m_SourceLight = m_TargetLight;
    if (Light_Z* l = m_TargetLight) TakeLight(l);
}

Light_Z* LodData_Z::GetDrawLight(Light_Z* contextLight)
{
    Light_Z* target = m_TargetLight;
    Light_Z* source = m_SourceLight;
    Light_Z* light = contextLight;
    // During a blend the own light is used. Otherwise the target is used, or the context light
    // when there is no target, and the own light only when both are null.
    if (target != source) light = &m_OwnLight;
    else if (target) light = target;
    return light ? light : &m_OwnLight;
}

// ---------------------------------------------------------------- projected shadow

void LodData_Z::SetShadowData(Node_Z* node, const Vec3f&, const ColLineResult_Z& hit, float radius)
{
    if (!node) return;
    BuildShadowData();
    m_ShadowRadius = radius;
    Mat4x4* inverse = node->GetInverseWorldMatrix();
    // The ground point is stored in node-local space, or as the world point when there is no
    // inverse matrix. The normal is stored as given.
    m_GroundPoint = inverse ? *inverse * hit.m_Point : hit.m_Point;
    m_GroundNormal = hit.m_Normal;
    // unit is the length of the inverse matrix's first column, which turns the world radius into
    // local units: a node scaled by 2 gives 0.5, so radius 1 becomes 0.5.
    const f32 unit = inverse ? Vec3f(inverse->m[0][0], inverse->m[1][0], inverse->m[2][0]).GetNorm() : 1.0f;
    m_BSphere = Sphere_Z(m_GroundPoint, radius * unit);
    node->EnableFlag(NODE_CAST_SHADOW, 0);

    // The reserve grows by 32 when full.
    if (m_ReceiverNodes.GetSize() >= m_ReceiverNodes.GetReservedSize()) m_ReceiverNodes.SetReserve(m_ReceiverNodes.GetSize() + 32);
    m_ReceiverNodes.Empty();
    // The hit node, which may be null, becomes the only receiver node.
    m_ReceiverNodes.Add(hit.m_pNode);
    m_ReceiverElements.Empty();
    // A hit flagged RECEIVER_ONLY_ELEMENT receives the shadow on its hit element only.
    if (u32(hit.m_CollisionFlag >> 32) & RECEIVER_ONLY_ELEMENT) {
        m_ReceiverElements.Add(hit.m_Element);
        return;
    }
    Surface_Z* surface = (hit.m_pObject && hit.m_pObject->GetGeometryType() == OBJECT_SURFACE)
                             ? dynamic_cast<Surface_Z*>(hit.m_pObject)
                             : nullptr;
    if (!surface) return;
    Mat4x4* world = hit.m_pNode ? hit.m_pNode->GetWorldMatrix() : nullptr;
    const f32 zLength = world ? Vec3f(world->m[2][0], world->m[2][1], world->m[2][2]).GetNorm() : 1.0f;
    auto consider = [&](s32 p) {
        // Indices outside either patch array are ignored, as are patches whose material or own
        // flags ask to be skipped.
        if (p < 0 || p >= surface->GetPatches().GetSize() || p >= surface->GetPatchCaches().GetSize()) return;
        const Patch& patch = surface->GetPatches()[p];
        if ((surface->GetPatchCollisionFlag(patch) & RECEIVER_SKIP_MATERIAL) || (patch.m_Flags & RECEIVER_SKIP_PATCH)) return;
        const Sphere_Z& local = surface->GetPatchCaches()[p].m_Sphere;
        const Vec3f c = world ? *world * local.m_Center : local.m_Center;
        // The patch radius is scaled by the length of the hit node's world z row.
        const f32 R = local.m_Radius * zLength;
        const f32 dx = c.x - hit.m_Point.x, dz = c.z - hit.m_Point.z;
        // A patch is kept when its squared horizontal distance is below r² + R², which is tighter
        // than r + R. With radius 1 and R 1, centres must be closer than about 1.41, not 2.
        if (dx * dx + dz * dz < radius * radius + R * R) m_ReceiverElements.Add(p);
    };
    // The hit patch is tested first, then each of its neighbours.
    consider(hit.m_Element);
    const u16 n = surface->GetNbNeighbours(hit.m_Element);
    for (u16 k = 0; k < n; ++k) consider(surface->GetNeighbour(hit.m_Element, k));
}
