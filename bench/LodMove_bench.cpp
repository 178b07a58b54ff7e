// One frame of 50 characters walking on a ground shaped like the sample's slab (16 x 16
// units of 8 x 8 quads), through the character mover's pipeline, against the two segment and
// two sphere queries per character that its collision step issues, bare: the ratio is the
// mover's own cost.
#include "BenchRatio.h"
#include "BenchWorld.h"
#include "Collision/CollisionTool_Z.h"
#include "Core/MemoryManager_Z.h"
#include "Geometry/Lod_Z.h"
#include "Move/LodMove_Z.h"
#include <vector>

namespace {

constexpr int CHARACTERS = 50, COLUMNS = 10, QUADS = 8;
constexpr f32 HALF = 8.0f, RADIUS = 0.3f, DT = 1.0f / 60.0f, SPEED = 2.0f;

struct Tri {
    Vec4f a, b, c;
};

// The slab: QUADS x QUADS up-facing quads over [-HALF, HALF]^2 at y = 0, answering segments,
// sweeps and sphere contacts over its triangles with a bounding-sphere rejection, in its space.
class BenchSlab_Z : public Object_Z {
    REGISTRY_CLASS_Z(BenchSlab_Z, Object_Z)
public:
    BenchSlab_Z()
    {
        m_Type = OBJECT_MESH;
        m_BSphere = Sphere_Z(Vec3f(0.0f, 0.0f, 0.0f), HALF * 1.5f);
        const f32 side = 2.0f * HALF / f32(QUADS);
        auto at = [side](int i, int j) { return Vec4f(-HALF + side * f32(i), 0.0f, -HALF + side * f32(j), 1.0f); };
        for (int i = 0; i < QUADS; ++i)
            for (int j = 0; j < QUADS; ++j) {
                m_Tris.push_back({at(i, j), at(i, j + 1), at(i + 1, j)});
                m_Tris.push_back({at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
            }
    }

    u8 GetCollisionLines(Node_Z* node, ObjectDatas_Z* data, const Segment_Z& seg, ColLineResult_Z& result,
                         unsigned long long include, unsigned long long) override
    {
        if (!(include & 0x2) || !SegmentVsSphere(seg, m_BSphere)) return 0;
        CollisionReport_Z best{}, one;
        bool found = false;
        for (const Tri& t : m_Tris)
            if (SegmentVsTri(seg, t.a, t.b, t.c, one) && (!found || one.m_Distance < best.m_Distance)) {
                best = one;
                found = true;
            }
        return found ? Keep(node, data, best, result) : 0;
    }
    u8 GetCollisionMovingSphere(Node_Z* node, ObjectDatas_Z* data, const Capsule_Z& cap, ColLineResult_Z& result,
                                unsigned long long include, unsigned long long) override
    {
        if (!(include & 0x2)) return 0;
        CollisionReport_Z best{}, one;
        bool found = false;
        for (const Tri& t : m_Tris)
            if (MovingSphereVSTri(cap, t.a, t.b, t.c, one) && (!found || one.m_Distance < best.m_Distance)) {
                best = one;
                found = true;
            }
        return found ? Keep(node, data, best, result) : 0;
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
HANDLE_CLASS_Z(BenchSlab_Z)

// A character's level-of-detail object: its collision sphere only.
class BenchBody_Z : public Lod_Z {
    REGISTRY_CLASS_Z(BenchBody_Z, Lod_Z)
public:
    void SetColSphere(const Sphere_Z& s)
    {
        if (!m_pVolumes[COL_SPHERE]) m_pVolumes[COL_SPHERE] = new (AllocL_Z(sizeof(Sphere_Z), "Lod volume")) Sphere_Z;
        *static_cast<Sphere_Z*>(m_pVolumes[COL_SPHERE]) = s;
        m_BSphere = s;
    }
};
HANDLE_CLASS_Z(BenchBody_Z)

struct Scene {
    World_ZHdl world;
    std::vector<Node_ZHdl> nodes;
    std::vector<BaseObject_ZHdl> movers;
    std::vector<Vec3f> starts;
    const Vec3f centre{0.0f, RADIUS, 0.0f};

    Scene()
    {
        StartQuietEngine({.scene = true});
        ClassManager_Z& cm = *gData.m_pClassManager;
        cm.Register<BenchSlab_Z>("BenchSlab", "Object");
        cm.Register<BenchBody_Z>("BenchBody", "Lod");
        Node_ZHdl root = MakeBenchWorld(world, HALF, RADIUS, CHARACTERS, COLUMNS, Vec2f(1.3f, 2.6f), Vec2f(-6.1f, -6.1f), &nodes);
        Node_ZHdl ground = cm.NewObject(Name_Z("Node"), Name_Z("Slab"));
        ground->SetObject(Object_ZHdl(cm.NewObject(Name_Z("BenchSlab"), Name_Z("SlabObj"))));
        root->AddSon(ground, 0);
        BenchBody_ZHdl body = cm.NewObject(Name_Z("BenchBody"), Name_Z("Body"));
        body->SetColSphere(Sphere_Z(centre, RADIUS));
        for (Node_ZHdl& n : nodes) n->SetObject(Object_ZHdl(body));
        world->GetAllNodes();
        world->Update(0.0f);
        for (Node_ZHdl& n : nodes) {
            BaseObject_ZHdl h = cm.NewObject(Name_Z("LodMove"));
            LodMove_Z* m = static_cast<LodMove_Z*>(h.GetPtr());
            m->SetNodeObject(n);
            movers.push_back(h);
            starts.push_back(n->GetWorldTranslation());
        }
    }
    LodMove_Z* Mover(size_t i) { return static_cast<LodMove_Z*>(movers[i].GetPtr()); }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// The driver's pipeline for each character, walking along +x from its start.
void BM_CharacterFrame(benchmark::State& state)
{
    Scene& s = TheScene();
    World_Z* w = s.world;
    for (auto _ : state) {
        for (size_t i = 0; i < s.movers.size(); ++i) {
            DriveMoverFrame(s.Mover(i), w, s.starts[i], Vec3f(SPEED, 0.0f, 0.0f), DT);
        }
        benchmark::DoNotOptimize(s.Mover(0)->GetFlag(0));
    }
}
BENCHMARK(BM_CharacterFrame);

// The same queries per character, bare: the two ground probes and the body and foot spheres.
void BM_BareQueries(benchmark::State& state)
{
    Scene& s = TheScene();
    World_Z* w = s.world;
    const Vec3f step(SPEED * DT, 0.0f, 0.0f), down(0.0f, -1.0f, 0.0f), feet(0.0f, RADIUS + 0.05f, 0.0f);
    const u64 lineInclude = 0x00008FE000000002ull, lineExclude = 0x0000000400000008ull;
    const u64 sphereInclude = 0x00028FE400000002ull, sphereExclude = 0x8;
    for (auto _ : state) {
        for (size_t i = 0; i < s.movers.size(); ++i) {
            const Vec3f p = s.starts[i];
            Node_Z* own = s.nodes[i];
            own->SetFlags(own->GetFlags() & ~NODE_COLLIDABLE);     // as the mover leaves itself out
            ColLineResult_Z hit;
            ColSphereResultArray_Z contacts;
            w->GetCollisionLines(Segment_Z(p + s.centre, down, RADIUS), hit, lineInclude, lineExclude, NODE_COLLIDABLE,
                                 NODE_NOT_DRAWN);
            w->GetCollisionSphere(Sphere_Z(p + step + s.centre, RADIUS), contacts, sphereInclude, sphereExclude,
                                  NODE_COLLIDABLE, NODE_NOT_DRAWN);
            w->GetCollisionSphere(Sphere_Z(p + step + feet, RADIUS), contacts, sphereInclude, sphereExclude,
                                  NODE_COLLIDABLE, NODE_NOT_DRAWN);
            w->GetCollisionLines(Segment_Z(p + step + s.centre, down, RADIUS + 0.0001f), hit, lineInclude, lineExclude,
                                 NODE_COLLIDABLE, NODE_NOT_DRAWN);
            own->SetFlags(own->GetFlags() | NODE_COLLIDABLE);
            benchmark::DoNotOptimize(hit.m_HasHit);
        }
    }
}
BENCHMARK(BM_BareQueries);

} // namespace

int main(int argc, char** argv) { return RunWithRatios(argc, argv, {{"BM_CharacterFrame", "BM_BareQueries"}}); }
