// Spline_Z: the bitmap capture
// Splines are never drawn in the scene; a camera-zone capture draws their segments as
// straight chords into a bitmap.
#include "Move/Spline_Z.h"
#include "Render/Bitmap_Z.h"

void Spline_Z::DrawBitmap(Bitmap_Z* bitmap, const Sphere_Z& bounds, const Vec2f& scale)
{
    if (!bitmap) return;
    const Vec3f& c = bounds.m_Center;
    const f32 r = bounds.m_Radius;
    auto map = [&](const Vec3f& p) { return Vec2f((p.x - c.x + r) * scale.x, (p.z - c.z + r) * scale.y); };
    const Color black(0.0f, 0.0f, 0.0f, 1.0f);
    for (const Spline& s : m_Splines) bitmap->DrawLine(map(m_Points[s.m_Start]), map(m_Points[s.m_End]), black);
}
