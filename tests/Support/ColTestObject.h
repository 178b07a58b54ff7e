// A scene object for the collision suites: triangles in its own space whose collision slots
// run the primitive tests as the geometry kinds do (query into local space, answers out to
// the world), a collision word matched against the low mask words, and a record of every
// call it gets. Contacts and sweep answers can be set instead of computed.
#pragma once
#include "Collision/CollisionTool_Z.h"
#include "Core/ClassManager_Z.h"
#include "Render/Node_Z.h"
#include "Render/Object_Z.h"
#include <string>
#include <vector>

struct ColTestCall {
    Node_Z*     node;
    std::string slot;               // "lines", "moving", "sphere", "collisions"
    u64         include, exclude;
    s32         nbFree;             // GetCollisions only
    Capsule_Z   capsule;            // GetCollisionMovingSphere only
    Segment_Z   segment{};          // GetCollisionLines only
};

// Every call of every test object, in order.
inline std::vector<ColTestCall>& ColTestCalls()
{
    static std::vector<ColTestCall> calls;
    return calls;
}

class ColTestObject_Z : public Object_Z {
    REGISTRY_CLASS_Z(ColTestObject_Z, Object_Z)
public:
    struct Tri { Vec3f a, b, c; };

    static void Register(ClassManager_Z& cm) { cm.Register<ColTestObject_Z>("ColTestObject", "Object"); }

    // A mesh-kind object (filed in the collision grid) with this bounding sphere.
    void        Set(const Sphere_Z& sphere, u16 kind = OBJECT_MESH)
    {
        m_Type = kind;
        m_BSphere = sphere;
    }

    std::vector<Tri> m_Tris;
    u32         m_ColFlag = 0x2;                // the material's collision word
    std::vector<ColSphereResult_Z> m_Contacts;  // when set: the sphere query adds these
    s32         m_SweepAnswer = 0;              // slots GetCollisions writes

    u8 GetCollisionLines(Node_Z* node, ObjectDatas_Z* data, const Segment_Z& seg, ColLineResult_Z& result,
                         unsigned long long include, unsigned long long exclude) override
    {
        Log(node, "lines", include, exclude).segment = seg;
        if (!Counts(include, exclude)) return 0;
        const Segment_Z local = *node->GetInverseWorldMatrix() * seg;
        CollisionReport_Z best{}, one;
        s32 bestTri = -1;
        for (s32 i = 0; i < s32(m_Tris.size()); ++i)
            if (SegmentVsTri(local, m_Tris[i].a, m_Tris[i].b, m_Tris[i].c, one) &&
                (bestTri < 0 || one.m_Distance < best.m_Distance)) {
                best = one;
                bestTri = i;
            }
        if (bestTri < 0) return 0;
        Keep(node, data, best, bestTri, result);
        return 1;
    }

    u8 GetCollisionMovingSphere(Node_Z* node, ObjectDatas_Z* data, const Capsule_Z& cap, ColLineResult_Z& result,
                                unsigned long long include, unsigned long long exclude) override
    {
        Log(node, "moving", include, exclude).capsule = cap;
        if (!Counts(include, exclude)) return 0;
        const Capsule_Z local = *node->GetInverseWorldMatrix() * cap;
        CollisionReport_Z best{}, one;
        s32 bestTri = -1;
        auto take = [&](u8 hit, s32 tri) {
            if (hit && (bestTri < 0 || one.m_Distance < best.m_Distance)) {
                best = one;
                bestTri = tri;
            }
        };
        for (s32 i = 0; i < s32(m_Tris.size()); ++i) {
            const Vec4f p[3] = {m_Tris[i].a, m_Tris[i].b, m_Tris[i].c};
            take(MovingSphereVSTri(local, p[0], p[1], p[2], one), i);
            for (int k = 0; k < 3; ++k) {
                take(MovingSphereVSEdge(local, p[k], p[(k + 1) % 3], one), i);
                take(MovingSphereVSVertex(local, p[k], one), i);
            }
        }
        if (bestTri < 0) return 0;
        Keep(node, data, best, bestTri, result);
        return 1;
    }

    u8 GetCollisionSphere(Node_Z* node, ObjectDatas_Z*, const Sphere_Z& sphere,
                          StaticArray_Z<ColSphereResult_Z, 128>& results, unsigned long long include,
                          unsigned long long exclude) override
    {
        Log(node, "sphere", include, exclude);
        if (!m_Contacts.empty()) {
            for (const ColSphereResult_Z& c : m_Contacts) results[results.Add(c)].m_pNode = node;
            return 1;
        }
        if (!Counts(include, exclude)) return 0;
        const Sphere_Z local = *node->GetInverseWorldMatrix() * sphere;
        u8 any = 0;
        CollisionReport_Z one;
        for (const Tri& t : m_Tris) {
            if (!SphereVsTri(local, t.a, t.b, t.c, one)) continue;
            ColSphereResult_Z& c = results[results.Add()];
            c.m_Point = *node->GetWorldMatrix() * one.m_Point;
            c.m_Distance = one.m_Distance * Scale(node);
            c.m_Normal = WorldNormal(node, one.m_Normal);
            c.m_pNode = node;
            c.m_CollisionFlag = ColFlagFromMaterial(m_ColFlag);
            any = 1;
        }
        return any;
    }

    s32 GetCollisions(Node_Z* node, const Sphere_Z&, const Vec3f&, float, ColLineResult_Z* results, long nbFree,
                      unsigned long long include, unsigned long long exclude) override
    {
        Log(node, "collisions", include, exclude).nbFree = s32(nbFree);
        s32 n = 0;
        for (; n < m_SweepAnswer && n < nbFree; ++n) {
            results[n].m_HasHit = 1;
            results[n].m_pNode = node;
            results[n].m_Element = n;
        }
        return n;
    }

private:
    ColTestCall& Log(Node_Z* node, const char* slot, u64 include, u64 exclude)
    {
        ColTestCalls().push_back({node, slot, include, exclude, -1, Capsule_Z(), Segment_Z()});
        return ColTestCalls().back();
    }
    // The material rule of the geometry kinds: a shared class bit, no excluded one.
    bool Counts(u64 include, u64 exclude) const
    {
        return (m_ColFlag & u32(include)) && !(m_ColFlag & u32(exclude));
    }
    static f32 Scale(Node_Z* node)
    {
        const Mat4x4& m = *node->GetWorldMatrix();
        return Vec3f(m.m[0][0], m.m[1][0], m.m[2][0]).GetNorm();
    }
    static Vec3f WorldNormal(Node_Z* node, const Vec3f& n)
    {
        Vec3f w = node->GetWorldMatrix()->MulWithoutTrans(n);
        w.Normalize();
        return w;
    }
    // Replaces the query's record only with a strictly nearer hit.
    void Keep(Node_Z* node, ObjectDatas_Z* data, const CollisionReport_Z& hit, s32 tri, ColLineResult_Z& result)
    {
        const f32 distance = hit.m_Distance * Scale(node);
        if (result.m_HasHit && !(distance < result.m_Distance)) return;
        result.m_Point = *node->GetWorldMatrix() * hit.m_Point;
        result.m_Distance = distance;
        result.m_Normal = WorldNormal(node, hit.m_Normal);
        result.m_Element = tri;
        result.m_U = result.m_V = 0.0f;
        result.m_CollisionFlag = ColFlagFromMaterial(m_ColFlag);
        result.m_pNode = node;
        result.m_pObject = this;
        result.m_pObjectDatas = data;
        result.m_HasHit = 1;
    }
};
HANDLE_CLASS_Z(ColTestObject_Z)
