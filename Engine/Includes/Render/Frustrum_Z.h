// Frustrum_Z: a camera's view volume as the culling tests use it: the four side planes through
// the eye in camera space, the near and far distances, and the eight corners with their
// enclosing sphere in world space. Held by the camera object (written by
// Viewport_Z::UpdateFrustrum). Plain value; allocates nothing.
#pragma once
#include "Types.h"
#include "Core/Math_Z.h"

// Clip flags of the sphere tests (Viewport_Z::SphereVsFrustrum) and of the cull masks.
enum : u32 {
    CLIP_NEAR      = 0x1,      // the sphere crosses the near plane
    CLIP_FAR       = 0x2,      // the sphere crosses the far plane
    CLIP_SIDE      = 0x4,      // the sphere crosses a side plane
    CLIP_CULL_MASK = 0x10,     // the sphere is hidden by a cull mask
};

class Frustrum_Z {
public:
    // Side-plane normals stored by component: [0] the four x, [1] the four y, [2] the four z.
    Vec4f           m_SidePlanes[3];
    Vec3f           m_Center;                       // of the box around the corners, world space
    f32             m_SqRadius = 0.0f;              // largest squared distance centre-corner
    f32             m_Near = 1.0f;
    f32             m_Far = 600.0f;
    Vec3f           m_Corners[8];                   // world space: near 0..3, then far 0..3

    // Normal i (0..3) of the side planes.
    Vec3f           GetSideNormal(int i) const
    {
        const f32* x = &m_SidePlanes[0].x;
        const f32* y = &m_SidePlanes[1].x;
        const f32* z = &m_SidePlanes[2].x;
        return Vec3f(x[i], y[i], z[i]);
    }
    void            SetSideNormal(int i, const Vec3f& n)
    {
        (&m_SidePlanes[0].x)[i] = n.x;
        (&m_SidePlanes[1].x)[i] = n.y;
        (&m_SidePlanes[2].x)[i] = n.z;
    }
};
