// What the voxel index of a patch surface buys: segment and swept-sphere queries on a rolling
// surface of 20 x 20 patches with its index, against the same surface without one (every
// patch's bounding sphere tested). Both go through the collision caches as in the program.
#include "BenchRatio.h"
#include "Anim/MaterialAnim_Z.h"
#include "Collision/ColSurfaceCache_Z.h"
#include "Collision/ColSurfaceDatasCache_Z.h"
#include "Collision/ObjectCollisionTools_Z.h"
#include "Collision/PointsCache_Z.h"
#include "Collision/SeadIndex_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/SurfaceDataRVL_Z.h"
#include "Geometry/SurfaceRVL_Z.h"
#include "Render/Material_Z.h"
#include "Render/Node_Z.h"
#include "Support/SurfaceShape.h"
#include "Support/TestEngine.h"
#include "SurfaceWriters.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// 20 x 20 patches of 2 units each give a surface spanning 40 units, from -20 to 20 in x and z. The
// queries are used round robin.
constexpr int SIDE = 20, QUERIES = 256;
constexpr f32 CELL = 2.0f, RADIUS = 0.5f;

struct Query {
    Vec3f from, to;
};

// Two surfaces are built from the same record, one loaded with the voxel index and one without.
// Both use the one ground material animation, and each has its own node.
struct Scene {
    MaterialAnim_ZHdl ground;
    SurfaceRVL_ZHdl indexed, plain;
    Node_ZHdl indexedNode, plainNode;
    std::vector<Query> probes, sweeps;

    Scene()
    {
        // The collision caches are created only if the engine has not made them already, because
        // both surfaces' queries go through them.
        StartQuietEngine({.scene = true});
        if (!gData.m_pColSurfaceCache) gData.m_pColSurfaceCache = new ColSurfaceCache_Z;
        if (!gData.m_pColSurfaceDatasCache) gData.m_pColSurfaceDatasCache = new ColSurfaceDatasCache_Z;
        if (!gData.m_pPointsCache) gData.m_pPointsCache = new PointsCache_Z;
        ClassManager_Z& cm = *gData.m_pClassManager;
        // The ground material carries collision flag 0x2, the same flag every query passes, so the
        // queries can meet the ground.
        Material_ZHdl mat(cm.NewObject(Name_Z("Material"), Name_Z("Ground")));
        mat->SetCollisionFlag(0x2);
        ground = cm.NewObject(Name_Z("MaterialAnim"), Name_Z("GroundAnim"));
        ground->SetMaterial(mat);

        // The flat sheet is offset by -20 in x and z so that it is centred on the origin. Its
        // heights are then rolled to y = 0.8 sin(0.3x) cos(0.25z), which stays within ±0.8; for
        // example, at x = 0 the height is 0.
        SurfaceCollisionRecord rec = MakeFlatSurface(SIDE, SIDE, CELL, 0.0f, -SIDE * CELL / 2.0f, -SIDE * CELL / 2.0f);
        for (SceneVec3& p : rec.points) p.y = 0.8f * std::sin(p.x * 0.3f) * std::cos(p.z * 0.25f);
        // These are called after the heights change, so the patch caches and the bound are
        // computed from the rolled points.
        FitPatchCaches(rec);
        FitSurfaceBound(rec);
        // Make takes the record by value, so the plain surface is built before BuildSeadIndex
        // changes the record and gets no index. The indexed surface, made afterwards, gets one.
        plain = Make("Plain", rec, plainNode);
        BuildSeadIndex(rec, SIDE, 1, SIDE);
        indexed = Make("Indexed", rec, indexedNode);

        // A fixed seed makes both the queries and the printed hit count the same on every run.
        InitRandom(11);
        const f32 half = SIDE * CELL / 2.0f;
        auto coord = [half]() { return -half + 2.0f * half * Random(); };
        for (int q = 0; q < QUERIES; ++q) {
            const f32 x = coord(), z = coord();
            // Probes fall from y = 5 to y = -5, and sweeps from y = 2 to y = -1. Both cross every
            // height of the surface, which lies within ±0.8, while drifting sideways by at most 2
            // or 3 units.
            probes.push_back({Vec3f(x, 5.0f, z), Vec3f(x + 2.0f * Random(), -5.0f, z + 2.0f * Random())});
            sweeps.push_back({Vec3f(x, 2.0f, z), Vec3f(x + 3.0f * Random(), -1.0f, z + 3.0f * Random())});
        }
        Check();
    }

    // Curves, patch caches and the index part are written into one payload. They are read back in
    // that same order through a single advancing cursor, and any load or check failure aborts.
    SurfaceRVL_ZHdl Make(const char* name, SurfaceCollisionRecord rec, Node_ZHdl& node)
    {
        ClassManager_Z& cm = *gData.m_pClassManager;
        SurfaceRVL_ZHdl s(cm.NewObject(Name_Z("Surface"), Name_Z(name)));
        SetSurfaceShape(s, rec, [&](const auto&) { return ground; });
        PayloadWriter w;
        WriteCurves(w, rec.curves);
        WritePatchCaches(w, rec.caches);
        WriteSurfaceIndexPart(w, rec);
        std::vector<uint8_t> bytes = w.Data();
        void* cursor = bytes.data();
        LoadBounds_Z bounds(bytes.data(), bytes.size());
        if (!Surface_Z::LoadEdges(&cursor, s->GetEdges()) || !Surface_Z::LoadPatchCaches(&cursor, s->GetPatchCaches()) ||
            !s->LoadSeadIndex(&cursor) || !s->CheckCollisionData())
            abort();
        // The node's object and its datas are both set before InitNode is called.
        node = cm.NewObject(Name_Z("Node"), Name_Z(name));
        node->SetObject(s);
        node->SetObjectDatas(cm.NewObject(Name_Z("SurfaceDatas"), Name_Z(name)));
        node->InitNode();
        return s;
    }

    // The hit flag is cleared first so a hit left in r by an earlier query does not carry over.
    u8 Segment(Surface_Z* s, Node_Z* n, const Query& q, ColLineResult_Z& r)
    {
        r.m_HasHit = 0;
        return s->GetCollisionLines(n, n->GetObjectDatas(), Segment_Z(q.from, q.to), r, 0x2, 0);
    }
    u8 Sweep(Surface_Z* s, Node_Z* n, const Query& q, ColLineResult_Z& r)
    {
        r.m_HasHit = 0;
        // The two endpoints are turned into an origin, a length and a unit direction. Every sweep
        // drops 3 units in y, so the length is at least 3.
        const Vec3f d = q.to - q.from;
        const f32 length = d.GetNorm();
        return s->GetCollisionMovingSphere(n, n->GetObjectDatas(), Capsule_Z(q.from, length, d * (1.0f / length), RADIUS),
                                           r, 0x2, 0);
    }

    // The two surfaces must agree before they are timed.
    void Check()
    {
        // The indexed and plain surfaces must agree on each query: the same hit flag and, on a
        // hit, distances within 1e-4. hits counts up to 2 per query, out of 512 in total.
        int hits = 0;
        for (int q = 0; q < QUERIES; ++q) {
            ColLineResult_Z a, b;
            const u8 sa = Segment(indexed, indexedNode, probes[q], a), sb = Segment(plain, plainNode, probes[q], b);
            const bool segOk = sa == sb && (!sa || std::fabs(a.m_Distance - b.m_Distance) < 1e-4f);
            const u8 wa = Sweep(indexed, indexedNode, sweeps[q], a), wb = Sweep(plain, plainNode, sweeps[q], b);
            const bool sweepOk = wa == wb && (!wa || std::fabs(a.m_Distance - b.m_Distance) < 1e-4f);
            if (!segOk || !sweepOk) {
                std::fprintf(stderr, "SurfaceCollision_bench : the index and the spheres disagree on query %d\n", q);
                abort();
            }
            hits += sa + wa;
        }
        std::printf("SurfaceCollision_bench : %d of %d queries hit\n", hits, 2 * QUERIES);
    }
};

Scene& S()
{
    static Scene s;
    return s;
}

// Queries are taken in turn, 0 to 255 and back. The one result r is reused, and DoNotOptimize
// keeps the answer from being discarded.
template <class Answer> void Cycle(benchmark::State& state, Answer answer)
{
    Scene& s = S();
    ColLineResult_Z r;
    int q = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(answer(s, q, r));
        q = (q + 1) % QUERIES;
    }
}

void BM_Surface_IndexSegment(benchmark::State& state)
{
    Cycle(state, [](Scene& s, int q, ColLineResult_Z& r) { return s.Segment(s.indexed, s.indexedNode, s.probes[q], r); });
}
void BM_Surface_SpheresSegment(benchmark::State& state)
{
    Cycle(state, [](Scene& s, int q, ColLineResult_Z& r) { return s.Segment(s.plain, s.plainNode, s.probes[q], r); });
}
void BM_Surface_IndexSweep(benchmark::State& state)
{
    Cycle(state, [](Scene& s, int q, ColLineResult_Z& r) { return s.Sweep(s.indexed, s.indexedNode, s.sweeps[q], r); });
}
void BM_Surface_SpheresSweep(benchmark::State& state)
{
    Cycle(state, [](Scene& s, int q, ColLineResult_Z& r) { return s.Sweep(s.plain, s.plainNode, s.sweeps[q], r); });
}

} // namespace

BENCHMARK(BM_Surface_IndexSegment);
BENCHMARK(BM_Surface_SpheresSegment);
BENCHMARK(BM_Surface_IndexSweep);
BENCHMARK(BM_Surface_SpheresSweep);

int main(int argc, char** argv)
{
    // Each ratio is the indexed surface over the plain one for the same kind of query, so a value
    // below 1 is what the index gains.
    return RunWithRatios(argc, argv, {{"BM_Surface_IndexSegment", "BM_Surface_SpheresSegment"},
                                      {"BM_Surface_IndexSweep", "BM_Surface_SpheresSweep"}});
}
