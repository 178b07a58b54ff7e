// Test set-up of the patch-surface collision suites: the geometry set-up with the two
// collision caches and the points cache in gData, and a surface built from the data kit's
// collision record: points and patches set directly, every collision array written by the
// data kit and read back by the surface's readers.
#pragma once
#include "Support/GeometryTestEnv.h"
#include "Anim/MaterialAnim_Z.h"
#include "Collision/ColSurfaceCache_Z.h"
#include "Collision/ColSurfaceDatasCache_Z.h"
#include "Collision/PointsCache_Z.h"
#include "Collision/SeadIndex_Z.h"
#include "Geometry/SurfaceDataRVL_Z.h"
#include "Geometry/SurfaceRVL_Z.h"
#include "Support/SurfaceShape.h"
#include "SurfaceWriters.h"
#include <map>
#include <memory>
#include <string>

class SurfaceEnv {
public:
    GeometryEnv env;

    SurfaceEnv()
    {
        gData.m_pColSurfaceCache = m_Cache.get();
        gData.m_pColSurfaceDatasCache = m_DatasCache.get();
        gData.m_pPointsCache = m_Points.get();
    }
    ~SurfaceEnv()
    {
        m_Materials.clear();
        m_Cache.reset();            // the caches let their owners go first
        m_DatasCache.reset();
        m_Points.reset();
        gData.m_pColSurfaceCache = nullptr;
        gData.m_pColSurfaceDatasCache = nullptr;
        gData.m_pPointsCache = nullptr;
    }

    // The material animation of a material whose collision word is flag (made once per name).
    MaterialAnim_ZHdl Material(const std::string& name, u32 flag = 0x2)
    {
        auto it = m_Materials.find(name);
        if (it != m_Materials.end()) return it->second;
        Material_ZHdl m = env.Scene().New<Material_ZHdl>("Material", name.c_str());
        m->SetCollisionFlag(flag);
        MaterialAnim_ZHdl a = env.Scene().New<MaterialAnim_ZHdl>("MaterialAnim", (name + "Anim").c_str());
        a->SetMaterial(m);
        m_Materials[name] = a;
        return a;
    }

    // A surface of the record; flags 0x4 keeps its points per instance (no index then).
    SurfaceRVL_ZHdl Surface(const char* name, const SurfaceCollisionRecord& rec, u16 flags = 0)
    {
        SurfaceRVL_ZHdl s = env.Keep(env.Scene().New<SurfaceRVL_ZHdl>("Surface", name));
        s->SetFlags(flags);
        SetSurfaceShape(s, rec, [&](const std::string& m) { return Material(m); });

        PayloadWriter w;
        WriteEdgeCols(w, rec.edges);
        WriteEdgeCols(w, rec.clingEdges);
        WriteCurves(w, rec.curves);
        WritePatchCaches(w, rec.caches);
        WriteEdgeLinks(w, rec.links);
        WriteSurfaceTree(w, rec.tree);
        if (!(flags & 0x4)) WriteSurfaceIndexPart(w, rec);
        std::vector<uint8_t> bytes = w.Data();
        void* cursor = bytes.data();
        {
            LoadBounds_Z bounds(bytes.data(), bytes.size());
            EXPECT_TRUE(Surface_Z::LoadEdgeCols(&cursor, s->GetEdgeCols()));
            EXPECT_TRUE(Surface_Z::LoadEdgeCols(&cursor, s->GetClingEdgeCols()));
            EXPECT_TRUE(Surface_Z::LoadEdges(&cursor, s->GetEdges()));
            EXPECT_TRUE(Surface_Z::LoadPatchCaches(&cursor, s->GetPatchCaches()));
            EXPECT_TRUE(Surface_Z::LoadEdgeLinks(&cursor, s->GetEdgeLinks()));
            EXPECT_TRUE(Surface_Z::LoadTree(&cursor, s->GetTree()));
            EXPECT_TRUE(s->LoadSeadIndex(&cursor));
            EXPECT_FALSE(bounds.IsFailed());
        }
        EXPECT_EQ((uint8_t*)cursor - bytes.data(), (std::ptrdiff_t)bytes.size());
        EXPECT_TRUE(s->CheckCollisionData());
        return s;
    }

    SurfaceDataRVL_ZHdl Data(const char* name, const Surface_Z* surface = nullptr)
    {
        SurfaceDataRVL_ZHdl d = env.Keep(env.Scene().New<SurfaceDataRVL_ZHdl>("SurfaceDatas", name));
        if (surface) d->GetPatchCaches() = const_cast<Surface_Z*>(surface)->GetPatchCaches();
        return d;
    }

    // A node at t showing the surface with a new instance data.
    Node_ZHdl Place(const char* name, const SurfaceRVL_ZHdl& s, const Vec3f& t = Vec3f(0.0f, 0.0f, 0.0f),
                    SurfaceDataRVL_ZHdl data = SurfaceDataRVL_ZHdl())
    {
        Node_ZHdl n = env.Keep(env.Scene().NodeAt(name, t));
        n->SetObject(s);
        if (!data.IsValid()) data = Data((std::string(name) + "Data").c_str());
        n->SetObjectDatas(data);
        return n;
    }

    ColSurfaceCache_Z& Cache() { return *m_Cache; }
    ColSurfaceDatasCache_Z& DatasCache() { return *m_DatasCache; }
    PointsCache_Z& Points() { return *m_Points; }

private:
    std::unique_ptr<ColSurfaceCache_Z> m_Cache = std::make_unique<ColSurfaceCache_Z>();
    std::unique_ptr<ColSurfaceDatasCache_Z> m_DatasCache = std::make_unique<ColSurfaceDatasCache_Z>();
    std::unique_ptr<PointsCache_Z> m_Points = std::make_unique<PointsCache_Z>();
    std::map<std::string, MaterialAnim_ZHdl> m_Materials;
};

// Segments and masks of the tests: the collision class 0x2 and every high bit but 0x2.
constexpr u64 INCLUDE_GROUND = 0x2;
inline Segment_Z Down(f32 x, f32 z, f32 top = 5.0f) { return Segment_Z(Vec3f(x, top, z), Vec3f(x, -top, z)); }
