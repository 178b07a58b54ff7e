/*
 * Holds a mesh's point positions. Load reads a checked count followed by x, y, z for each point,
 * and GetGeometrySize reports their extent. The drawing and normal members are empty defaults.
 */
#include "Geometry/Points_Z.h"
#include "Core/Sys_Z.h"
#include "Render/Material_Z.h"
#include "Core/SceneLoad_Z.h"

Points_Z::Points_Z() = default;

Points_Z::~Points_Z() { m_Points.Flush(); }

void Points_Z::Load(void** ppData)
{
    Object_Z::Load(ppData);
    u32 n = 0;
    Sys_Z::Read(ppData, n);
    m_Points.Flush();
    // Flushed before the count check, so a failed load leaves no points.
    if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, n, POINT_SIZE, "Points", "point")) return;
    m_Points.SetSize((int)n);
    for (Vec3f& p : m_Points) {
        Sys_Z::Read(ppData, p.x);
        Sys_Z::Read(ppData, p.y);
        Sys_Z::Read(ppData, p.z);
    }
}

// Starts from sentinels of ±99999. With no points, d is -199998 on each axis, and the returned
// size is 199998.
Vec3f Points_Z::GetGeometrySize(Vec3f& min, Vec3f& max)
{
    min = Vec3f(99999.0f, 99999.0f, 99999.0f);
    max = Vec3f(-99999.0f, -99999.0f, -99999.0f);
    for (const Vec3f& p : m_Points) {
        if (p.x < min.x) min.x = p.x;
        if (p.y < min.y) min.y = p.y;
        if (p.z < min.z) min.z = p.z;
        if (p.x > max.x) max.x = p.x;
        if (p.y > max.y) max.y = p.y;
        if (p.z > max.z) max.z = p.z;
    }
    const Vec3f d = max - min;
    return Vec3f(Abs(d.x), Abs(d.y), Abs(d.z));
}

// Plain points have no normals.
s32 Points_Z::GetNbNormals() { return 0; }
void Points_Z::DrawWithMaterials(DrawInfo_Z&, ObjectDatas_Z*, MaterialHdlArray_Z&, float*) {}
void Points_Z::InvalidCache() {}
