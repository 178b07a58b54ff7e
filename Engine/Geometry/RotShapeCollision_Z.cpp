// RotShape_Z: the sphere sweep
// Sprite sets in the sphere sweep: the sprites a sphere touches, for collecting them.
#include "Geometry/RotShape_Z.h"
#include "Collision/ObjectCollisionTools_Z.h"
#include "Geometry/RotShapeData_Z.h"
#include "Render/Node_Z.h"

s32 RotShape_Z::GetCollisions(Node_Z* node, const Sphere_Z& sphere, const Vec3f&, float, ColLineResult_Z* results,
                              long nbFree, unsigned long long include, unsigned long long)
{
    if (!(u32(include >> 32) & COLFLAG_HI_ROTSHAPE_ELEMENT) || !results) return 0;
    const Sphere_Z local = *node->GetInverseWorldMatrix() * sphere;
    ObjectDatas_Z* data = node->GetObjectDatas();
    RotShapeData_Z* sprites = dynamic_cast<RotShapeData_Z*>(data);
    s32 written = 0;
    for (s32 k = 0; k < m_Points.GetSize() && written < nbFree; ++k) {
        if (sprites && sprites->IsSpriteHidden(k)) continue;
        Material_Z* mat = GetSpriteMaterial(k);
        if (!mat || !(u32(mat->GetCollisionFlag()) & SPRITE_COLLIDES)) continue;
        if (2 * k + 1 >= m_Corners.GetSize()) continue;
        const Vec3f& c = m_Points[k];
        const Vec3f pts[3] = {c, c + m_Corners[2 * k], c + m_Corners[2 * k + 1]};
        Sphere_Z s;
        s.Set(pts, 3);
        const f32 reach = local.m_Radius + s.m_Radius;
        const Vec3f toQuery = local.m_Center - s.m_Center;
        if (!(toQuery.GetNorm2() < reach * reach)) continue;
        ColLineResult_Z& r = results[written++];
        r.m_Element = k;
        r.m_pObject = this;
        r.m_pObjectDatas = data;
        r.m_Point = c;
        // NOTE: the distance and normal are set too (the world conversion scales and turns
        // them): from the sprite's centre to the sphere's, and the direction between them.
        const Vec3f fromSprite = local.m_Center - c;
        r.m_Distance = fromSprite.GetNorm();
        r.m_Normal = r.m_Distance > 0.0f ? fromSprite * (1.0f / r.m_Distance) : Vec3f(0.0f, 1.0f, 0.0f);
        r.m_HasHit = 1;
        r.m_CollisionFlag = ColFlagHigh(COLFLAG_HI_ROTSHAPE_ELEMENT) | u64(u32(mat->GetCollisionFlag()));
        r.m_VolumeCrossing = mat->GetUserFlags();
    }
    if (written) UpdateLocalCollisionLine(results, written, node);
    return written;
}
