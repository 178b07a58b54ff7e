// Fills a patch surface's points, patches and bounding sphere from the data kit's surface
// collision record, for suites and benchmarks that build surfaces without a big file.
#pragma once
#include "Geometry/Surface_Z.h"
#include "SurfaceWriters.h"

// material(name) gives each patch's material from its record's material name.
template <class MaterialOf>
void SetSurfaceShape(Surface_Z* s, const SurfaceCollisionRecord& rec, MaterialOf&& material)
{
    s->GetPoints().SetSize((int)rec.points.size());
    for (size_t i = 0; i < rec.points.size(); ++i)
        s->GetPoints()[(int)i] = Vec3f(rec.points[i].x, rec.points[i].y, rec.points[i].z);
    s->GetPatches().SetSize((int)rec.patches.size());
    for (size_t i = 0; i < rec.patches.size(); ++i) {
        Patch& p = s->GetPatches()[(int)i];
        for (int k = 0; k < 4; ++k) p.m_Edges[k] = rec.patches[i].edges[size_t(k)];
        p.m_Flags = rec.patches[i].flags;
        p.m_Material = material(rec.patches[i].material);
    }
    const SceneSphere& b = rec.bound;
    s->GetBSphere() = Sphere_Z(Vec3f(b.center.x, b.center.y, b.center.z), b.radius);
}
