/*
 * Keeps per-sprite flags and placement records for rotating-sprite shapes, and keeps the two
 * arrays the same length. Load reads a count, then every flag, then each record's position, normal
 * and size. SetNbRotShape resizes both arrays together and gives new slots default values.
 * HideObject and UnHideObject toggle the hidden bit on one sprite, or on all of them for a
 * negative index. SetShadowData fills record 0 with a ground shadow and flags the node to cast it,
 * a flag that both IsBSphere and the renderer's Draw require.
 */
#include "Geometry/RotShapeData_Z.h"
#include "Core/Sys_Z.h"
#include "Core/SceneLoad_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Collision/ColLineResult_Z.h"
#include "Geometry/RotShape_Z.h"
#include "Render/Node_Z.h"
#include "Render/DrawInfo_Z.h"
#include "Render/Viewport_Z.h"

RotShapeData_Z::RotShapeData_Z() = default;

RotShapeData_Z::~RotShapeData_Z()
{
    m_SpriteFlags.Flush();
    m_Records.Flush();
}

void RotShapeData_Z::Load(void** ppData)
{
    m_SpriteFlags.Flush();
    m_Records.Flush();
    PointsDatas_Z::Load(ppData);
    u32 n = 0;
    Sys_Z::Read(ppData, n);
    // The count is checked with a per-sprite size of 2 bytes of flag plus RECORD_SIZE before any
    // array is sized, so a bad count stops the load with both arrays empty.
    if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, n, 2 + RECORD_SIZE, "RotShapeData", "sprite")) return;
    SetNbRotShape((long)n);
    // All flags come before all records in the data.
    for (u16& f : m_SpriteFlags) Sys_Z::Read(ppData, f);
    for (RotShapeRecord_Z& r : m_Records) {
        Sys_Z::Read(ppData, r.m_Position);
        Sys_Z::Read(ppData, r.m_Normal);
        Sys_Z::Read(ppData, r.m_Size);
    }
}

void RotShapeData_Z::SetNbRotShape(long n)
{
    const s32 old = m_SpriteFlags.GetSize();
    m_SpriteFlags.SetSize((int)n);
    m_Records.SetSize((int)n);
    // Only slots added by growing are reset; existing sprites keep their values. A new record sits
    // at the origin with an up normal and zero size.
    for (s32 i = old; i < (s32)n; ++i) {
        m_SpriteFlags[i] = 0;
        m_Records[i] = RotShapeRecord_Z{VEC3F_NULL, Vec3f(0.0f, 1.0f, 0.0f), 0.0f};
    }
}

void RotShapeData_Z::HideObject(long k)
{
    // A negative k means every sprite; an index past the end is ignored.
    if (k < 0) {
        for (u16& f : m_SpriteFlags) f |= SPRITE_HIDDEN;
    } else if (k < m_SpriteFlags.GetSize()) {
        m_SpriteFlags[(int)k] |= SPRITE_HIDDEN;
    }
}

void RotShapeData_Z::UnHideObject(long k)
{
    if (k < 0) {
        for (u16& f : m_SpriteFlags) f &= (u16)~SPRITE_HIDDEN;
    } else if (k < m_SpriteFlags.GetSize()) {
        m_SpriteFlags[(int)k] &= (u16)~SPRITE_HIDDEN;
    }
}

void RotShapeData_Z::Clone(ObjectDatas_ZHdl& clone, Object_ZHdl& object)
{
    // The handle is cleared first, so a missing class manager or a creation of the wrong class
    // leaves the clone empty.
    clone = ObjectDatas_ZHdl();
    if (ClassManager_Z* cm = gData.m_pClassManager) clone = cm->NewObject(Name_Z("RotShapeData"), m_Name);
    RotShapeData_Z* c = dynamic_cast<RotShapeData_Z*>((ObjectDatas_Z*)clone);
    if (!c) return;
    ObjectDatas_Z::Clone(clone, object);
    c->m_Flags = m_Flags;
    // Sized by the flag count; the records follow because SetNbRotShape resizes both arrays
    // together.
    c->SetNbRotShape(m_SpriteFlags.GetSize());
    for (s32 i = 0; i < m_SpriteFlags.GetSize(); ++i) {
        c->m_SpriteFlags[i] = m_SpriteFlags[i];
        c->m_Records[i] = m_Records[i];
    }
}

void RotShapeData_Z::SetShadowData(Node_Z* node, const Vec3f& position, const ColLineResult_Z& hit, float)
{
    if (!node) return;
    RotShape_Z* set = dynamic_cast<RotShape_Z*>((Object_Z*)node->GetObject());
    // NOTE: the square is shaped from sprite 0 of the set and kept in record 0: a set or a
    // data without them has no ground shadow.
    if (!set || set->GetNbSprites() < 1 || set->GetCorners().GetSize() < 2 || m_Records.GetSize() < 1) {
        if (!m_bShadowRefusedSaid) ConsoleReport("RotShapeData : data %08X has no sprite for a ground shadow", m_Name.m_ID);
        m_bShadowRefusedSaid = 1;
        return;
    }
    f32 h = position.y - hit.m_Point.y;
    // The height above the hit is clamped to [0, 5], and fade falls from 1 on the ground to 0 at 5
    // units: a height of 2 gives 0.6.
    h = h < 0.0f ? 0.0f : (h > 5.0f ? 5.0f : h);
    const f32 fade = 1.0f - h / 5.0f;
    Mat4x4* inverse = node->GetInverseWorldMatrix();
    RotShapeRecord_Z& r0 = m_Records[0];
    // The hit point is brought into the node's local space because Draw transforms each record by
    // the node's world matrix.
    r0.m_Position = inverse ? *inverse * hit.m_Point : hit.m_Point;
    r0.m_Normal = hit.m_Normal;
    const Vec3f p = set->GetPoints()[0];
    const Vec3f pts[3] = {p, p + set->GetCorners()[0], p + set->GetCorners()[1]};
    // Bounding sphere over sprite 0's point and that point plus each of its first two corners.
    m_BSphere.Set(pts, 3);
    const f32 r = m_BSphere.m_Radius;
    f32 size = fade * r;
    // Size is fade times radius, kept between half the radius and the radius: with radius 2 and
    // fade 0.2 it is 0.4, raised to 1.
    size = size < 0.5f * r ? 0.5f * r : (size > r ? r : size);
    r0.m_Size = size;
    m_SpriteFlags[0] |= SPRITE_SHADOW;
    // IsBSphere and the shadow Draw skip nodes without NODE_CAST_SHADOW.
    node->EnableFlag(NODE_CAST_SHADOW, 0);
}

char RotShapeData_Z::IsBSphere(Node_Z* node, Frustrum_Z* frustrum, DrawInfo_Z* info)
{
    if (!node || !(node->GetFlags() & NODE_CAST_SHADOW) || !frustrum || !info) return 0;
    unsigned long flags = 0;
    const char in = Viewport_Z::SphereVsFrustrum(*frustrum, info->m_LocalToCamera, m_BSphere, flags, info->m_CameraSphere);
    // The clip flags from the sphere test are kept in the draw info for the drawing that follows.
    info->m_nClipFlags = (u32)flags;
    return in;
}
