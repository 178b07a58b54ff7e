/*
 * An emitter object that draws nothing and loads four shape floats after the base object data.
 * GetCollision takes the sphere centre into the node's local space and returns 1 when it lies
 * inside a wedge volume. That volume is within R of the y axis, between -h/2 and h/2 in height,
 * and inside the angle bounded by two side planes through the apex edges at x = -a/2 and x = a/2.
 * It also writes the radial distance divided by R into the first result.
 */
#include "Render/Emiter_Z.h"
#include "Core/Sys_Z.h"
#include "Render/Node_Z.h"
#include "Collision/ColLineResult_Z.h"

// The defaults are a = 0, h = 1, R = 1 and theta = 40, in m_Shape order.
Emiter_Z::Emiter_Z() : m_Shape{0.0f, 1.0f, 1.0f, 40.0f} { m_Type = OBJECT_EMITER; }

Emiter_Z::~Emiter_Z() = default;

void Emiter_Z::Load(void** ppData)
{
    Object_Z::Load(ppData);
    for (f32& v : m_Shape) Sys_Z::Read(ppData, v);
}

void Emiter_Z::Draw(DrawInfo_Z&, ObjectDatas_Z*) {}

// Only the sphere's centre is tested; its radius plays no part.
s32 Emiter_Z::GetCollision(Node_Z* node, Sphere_Z& sphere, Vec3f&, float, ColLineResult_Z* results, long)
{
    if (!node) return 0;
    const f32 a = m_Shape[0], h = m_Shape[1], R = m_Shape[2], theta = m_Shape[3];
    const Vec3f L = *node->GetInverseWorldMatrix() * sphere.m_Center;
    const f32 d2 = L.x * L.x + L.z * L.z;
    const f32 radial = Sqrt(d2);
    // This value is written whether or not the point is inside. A centre 0.5 from the axis with R
    // = 1 gives 0.5.
    if (results) results[0].m_Distance = radial / R;

    // The two side planes through the apex edges, turned by -theta/2 and +theta/2 about y.
    const Vec3f up(0.0f, 1.0f, 0.0f);
    // This is the rim point at the bottom of the height range, R along z. Turning it by plus or
    // minus theta/2 gives the third point of each side plane.
    const Vec3f rim(0.0f, -h / 2.0f, R);
    auto side = [&](const Vec3f& pa, const Vec3f& pb, f32 turn) {
        const Vec3f pc = Quat(turn, up) * rim;
        const Vec3f n = (pc - pa) ^ (pb - pa);
        // The sign of this dot product tells which side of the plane L lies on.
        return n * (L - pb);
    };
    const f32 s1 = side(Vec3f(-a / 2.0f, h / 2.0f, 0.0f), Vec3f(-a / 2.0f, -h / 2.0f, 0.0f), -theta / 2.0f);
    const f32 s2 = side(Vec3f(a / 2.0f, -h / 2.0f, 0.0f), Vec3f(a / 2.0f, h / 2.0f, 0.0f), theta / 2.0f);
    const bool front = L.z >= 0.0f;
    bool angle;
    // A wedge wider than PI_Z accepts either side plane's half-space. A narrower one needs both,
    // and the front half (z >= 0) as well when a is non-zero.
    if (theta > PI_Z) angle = s1 >= 0.0f || s2 >= 0.0f || (a != 0.0f && front);
    else angle = s1 >= 0.0f && s2 >= 0.0f && (a == 0.0f || front);
    return angle && radial <= R && L.y >= -h / 2.0f && L.y <= h / 2.0f ? 1 : 0;
}
