// The flat ground of the mover benchmarks: quads x quads up-facing quads over [-half, half]^2
// at y = 0 (shifted by offset in x and z), answering segments, sweeps and sphere contacts over
// its triangles, with a bounding-sphere rejection for segments, in its own space.
#pragma once
#include "Collision/CollisionTool_Z.h"
#include "Core/ClassManager_Z.h"
#include "Render/Object_Z.h"
#include "BenchWorld.h"
#include <benchmark/benchmark.h>
#include <vector>

class BenchGround_Z : public Object_Z {
    REGISTRY_CLASS_Z(BenchGround_Z, Object_Z)
public:
    BenchGround_Z() { m_Type = OBJECT_MESH; }

    void Build(f32 half, int quads, f32 offset = 0.0f)
    {
        m_BSphere = Sphere_Z(Vec3f(0.0f, 0.0f, 0.0f), half * 1.5f);
        const f32 side = 2.0f * half / f32(quads), o = offset - half;
        auto at = [side, o](int i, int j) { return Vec4f(o + side * f32(i), 0.0f, o + side * f32(j), 1.0f); };
        m_Tris.clear();
        for (int i = 0; i < quads; ++i)
            for (int j = 0; j < quads; ++j) {
                m_Tris.push_back({at(i, j), at(i, j + 1), at(i + 1, j)});
                m_Tris.push_back({at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
            }
    }

    u8 GetCollisionLines(Node_Z* node, ObjectDatas_Z* data, const Segment_Z& seg, ColLineResult_Z& result,
                         unsigned long long include, unsigned long long) override
    {
        if (!(include & 0x2) || !SegmentVsSphere(seg, m_BSphere)) return 0;
        return Nearest(node, data, result, [&seg](const Tri& t, CollisionReport_Z& r) { return SegmentVsTri(seg, t.a, t.b, t.c, r); });
    }
    u8 GetCollisionMovingSphere(Node_Z* node, ObjectDatas_Z* data, const Capsule_Z& cap, ColLineResult_Z& result,
                                unsigned long long include, unsigned long long) override
    {
        if (!(include & 0x2)) return 0;
        return Nearest(node, data, result, [&cap](const Tri& t, CollisionReport_Z& r) { return MovingSphereVSTri(cap, t.a, t.b, t.c, r); });
    }
    u8 GetCollisionSphere(Node_Z* node, ObjectDatas_Z*, const Sphere_Z& sphere,
                          StaticArray_Z<ColSphereResult_Z, 128>& results, unsigned long long include,
                          unsigned long long) override
    {
        if (!(include & 0x2)) return 0;
        u8 any = 0;
        CollisionReport_Z one;
        for (const Tri& t : m_Tris) {
            if (!SphereVsTri(sphere, t.a, t.b, t.c, one)) continue;
            ColSphereResult_Z& c = results[results.Add()];
            c.m_Point = one.m_Point;
            c.m_Distance = one.m_Distance;
            c.m_Normal = one.m_Normal;
            c.m_pNode = node;
            c.m_CollisionFlag = 0x2;
            any = 1;
        }
        return any;
    }

private:
    struct Tri {
        Vec4f a, b, c;
    };

    // The nearest triangle that hit(tri, report) meets, kept in result as Keep does.
    template <class Hit>
    u8 Nearest(Node_Z* node, ObjectDatas_Z* data, ColLineResult_Z& result, Hit hit)
    {
        CollisionReport_Z best{}, one;
        bool found = false;
        for (const Tri& t : m_Tris)
            if (hit(t, one) && (!found || one.m_Distance < best.m_Distance)) {
                best = one;
                found = true;
            }
        return found ? Keep(node, data, best, result) : 0;
    }

    u8 Keep(Node_Z* node, ObjectDatas_Z* data, const CollisionReport_Z& hit, ColLineResult_Z& result)
    {
        if (result.m_HasHit && !(hit.m_Distance < result.m_Distance)) return 0;
        result.m_Point = hit.m_Point;
        result.m_Distance = hit.m_Distance;
        result.m_Normal = hit.m_Normal;
        result.m_Element = 0;
        result.m_CollisionFlag = 0x2;
        result.m_pNode = node;
        result.m_pObject = this;
        result.m_pObjectDatas = data;
        result.m_HasHit = 1;
        return 1;
    }
    std::vector<Tri> m_Tris;
};
HANDLE_CLASS_Z(BenchGround_Z)

// The mover benchmarks' scene, on the engine it starts: a bench world (MakeBenchWorld) with a
// ground of quads x quads under its root, and a mover of class MoverT on each of its nodes.
// `Prepare` runs before the world's first update, after the ground is placed; `starts` are
// the nodes' positions then.
template <class MoverT>
struct MoverScene {
    World_ZHdl world;
    std::vector<Node_ZHdl> nodes;
    std::vector<BaseObject_ZHdl> movers;
    std::vector<Vec3f> starts;

    template <class Prepare>
    MoverScene(const char* moverClass, f32 half, f32 radius, int count, int columns, Vec2f spacing, Vec2f origin,
               int quads, f32 groundOffset, Prepare prepare)
    {
        StartQuietEngine({.scene = true});
        ClassManager_Z& cm = *gData.m_pClassManager;
        cm.Register<BenchGround_Z>("BenchGround", "Object");
        Node_ZHdl root = MakeBenchWorld(world, half, radius, count, columns, spacing, origin, &nodes);
        Node_ZHdl ground = cm.NewObject(Name_Z("Node"), Name_Z("Ground"));
        BenchGround_ZHdl flat = cm.NewObject(Name_Z("BenchGround"), Name_Z("GroundObj"));
        flat->Build(half, quads, groundOffset);
        ground->SetObject(Object_ZHdl(flat));
        root->AddSon(ground, 0);
        prepare(*this);
        world->GetAllNodes();
        world->Update(0.0f);
        for (Node_ZHdl& n : nodes) {
            BaseObject_ZHdl h = cm.NewObject(Name_Z(moverClass));
            static_cast<MoverT*>(h.GetPtr())->SetNodeObject(n);
            movers.push_back(h);
            starts.push_back(n->GetWorldTranslation());
        }
    }
    MoverT* Mover(size_t i) { return static_cast<MoverT*>(movers[i].GetPtr()); }

    // One driver frame for every mover, each set back on its start with the given speed.
    void DriveAll(const Vec3f& speed, f32 dt)
    {
        for (size_t i = 0; i < movers.size(); ++i) DriveMoverFrame(Mover(i), world, starts[i], speed, dt);
        benchmark::DoNotOptimize(Mover(0)->GetFlag(0));
    }
};
