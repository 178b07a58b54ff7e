// Helpers of the path suites: point lists, and path objects loaded from payloads that the
// data kit writes (inside bounds of their exact size, as a big file hands them over).
#pragma once
#include "Support/SceneTestEnv.h"
#include "Move/Graph_Z.h"
#include "Move/Spline_Z.h"
#include "PathWriters.h"
#include <initializer_list>

inline SplinePointArray_Z Points(std::initializer_list<Vec3f> list)
{
    SplinePointArray_Z out;
    for (const Vec3f& p : list) out.Add(p);
    return out;
}

inline SceneVec3 SV(const Vec3f& v) { return {v.x, v.y, v.z}; }

// An object of class cls loaded from the payload; failed tells whether the bounds were
// marked failed, and the whole payload must have been read either way.
template <class H>
H LoadPath(SceneTestEnv& env, const char* cls, const char* name, const PayloadWriter& w, bool* failed = nullptr)
{
    H h = env.New<H>(cls, name);
    bool f = false;
    const size_t read = SceneTestEnv::LoadInto(h.GetPtr(), w, &f);
    if (!f) {
        EXPECT_EQ(read, w.Size()) << name;
    }
    if (failed) *failed = f;
    return h;
}

inline Spline_ZHdl LoadSpline(SceneTestEnv& env, const SplineRecord& rec, bool* failed = nullptr)
{
    PayloadWriter w;
    WriteSpline(w, "S", PathHead(KIND_SPLINE), rec);
    return LoadPath<Spline_ZHdl>(env, "Spline", "S", w, failed);
}

// A graph loaded and given its weights (EndLoad), as a big file hands it over.
inline Graph_ZHdl LoadGraph(SceneTestEnv& env, const GraphRecord& rec, bool* failed = nullptr)
{
    PayloadWriter w;
    WriteGraph(w, "G", PathHead(KIND_GRAPH), rec);
    Graph_ZHdl g = LoadPath<Graph_ZHdl>(env, "Graph", "G", w, failed);
    g->EndLoad();
    return g;
}

inline GraphRecord OneLevel(GraphLevelRecord level)
{
    GraphRecord g;
    g.levels.push_back(std::move(level));
    return g;
}
