// The portable sky box: its payload, links and the face visibility test.
#include "Render/Warp_Z.h"
#include "Render/Frustrum_Z.h"
#include "Core/SceneLoad_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Sys_Z.h"

namespace {
const char* const WHO = "Warp";
}

// Four corner indices per face into m_Corners; TestFaceVsFrustrum reads them to build the quad it
// tests, while drawing takes its order from the console's own strip table.
const u8 Warp_Z::Faces[NB_FACES][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {1, 2, 5, 6},
                                       {0, 1, 4, 5}, {2, 3, 6, 7}, {0, 3, 4, 7}};

Warp_Z::Warp_Z()
{
    for (Vec3f& c : m_Corners) c = Vec3f(0.0f, 0.0f, 0.0f);
}

Warp_Z::~Warp_Z()
{
    for (Material_ZHdl& m : m_Materials) m = Material_ZHdl();
}

void Warp_Z::Load(void** ppData)
{
    BaseObject_Z::Load(ppData);
    Sys_Z::Read(ppData, m_Reserved);
    for (Material_ZHdl& m : m_Materials) ClassManager_Z::LoadLink(m, ppData);
    for (Vec3f& c : m_Corners) {
        Sys_Z::Read(ppData, c.x);
        Sys_Z::Read(ppData, c.y);
        Sys_Z::Read(ppData, c.z);
    }
}

void Warp_Z::EndLoad()
{
    for (Material_ZHdl& m : m_Materials) ResolveLink_Z<Material_Z>(m, WHO, m_Name, "face material");
}

int Warp_Z::MarkHandles()
{
    if (!BaseObject_Z::MarkHandles()) return 0;
    for (Material_ZHdl& h : m_Materials)
        if (Material_Z* m = h) m->MarkHandles();
    return 1;
}

// Each corner is offset by the eye (the translation row of w) and taken into camera space by v, so
// the box stays centred on the camera. A face is rejected when all four points are on the negative
// side of any one of the four side normals, or all four have z below m_Near. A face index of
// NB_FACES or more gives false.
bool Warp_Z::TestFaceVsFrustrum(const Frustrum_Z& fr, const Mat4x4& w, const Mat4x4& v, unsigned char face) const
{
    if (face >= NB_FACES) return false;
    const Vec3f eye(w.m[3][0], w.m[3][1], w.m[3][2]);
    Vec3f p[4];
    for (int i = 0; i < 4; ++i) p[i] = v * (m_Corners[Faces[face][i]] + eye);
    for (int s = 0; s < 4; ++s) {
        const Vec3f n = fr.GetSideNormal(s);
        int outside = 0;
        for (const Vec3f& q : p) outside += (n * q) < 0.0f;
        // One side with all four points outside is enough: a face with corners split across
        // different sides is still kept.
        if (outside == 4) return false;
    }
    int nearer = 0;
    for (const Vec3f& q : p) nearer += q.z < fr.m_Near;
    return nearer != 4;
}
