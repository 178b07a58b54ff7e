// Test set-up of the scene suites: the test engine with its scene managers (the matrix pool,
// the world manager and the system data with its "DefaultLight"), two test classes, and small
// helpers to make nodes and objects and to load payloads written by the data kit. Everything
// is put back and collected when it goes.
#pragma once
#include "Support/TestEngine.h"
#include "Core/LoadBounds_Z.h"
#include "Core/Mat4x4Buffer_Z.h"
#include "System/SystemDatas_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include "Render/WorldManager_Z.h"
#include "PayloadWriter.h"
#include "Render/ObjectDatas_Z.h"
#include "Render/Object_Z.h"
#include <gtest/gtest.h>
#include <vector>

// A scene object whose kind, flags, sphere and fade the tests set.
class TestObject_Z : public Object_Z {
    REGISTRY_CLASS_Z(TestObject_Z, Object_Z)
public:
    void            Set(u16 kind, u16 flags, const Sphere_Z& sphere)
    {
        m_Type = kind;
        m_Flags = flags;
        m_BSphere = sphere;
    }
    void            SetFadeValue(float v) override  { m_Fade = v; }
    float           GetFadeValue() override         { return m_Fade; }
    void            UpdateObject(Node_Z*, ObjectDatas_Z*) override { ++m_Updates; }
    float           m_Fade = -1.0f;
    int             m_Updates = 0;
};
HANDLE_CLASS_Z(TestObject_Z)

// Instance data that clones itself as the kinds do, and keeps a fade value.
class TestData_Z : public ObjectDatas_Z {
    REGISTRY_CLASS_Z(TestData_Z, ObjectDatas_Z)
public:
    void            Clone(ObjectDatas_ZHdl& clone, Object_ZHdl& object) override
    {
        clone = gData.m_pClassManager->NewObject(Name_Z("TestData"), GetName());
        ObjectDatas_Z::Clone(clone, object);
    }
    void            SetFadeValue(float v) override  { m_Fade = v; }
    float           GetFadeValue() override         { return m_Fade; }
    void            UpdateObject(Node_Z*) override  { ++m_Updates; }
    void            SetSphere(const Sphere_Z& s)    { m_BSphere = s; }
    float           m_Fade = -1.0f;
    int             m_Updates = 0;
};
HANDLE_CLASS_Z(TestData_Z)

class SceneTestEnv : public TestEngine<> {
public:
    SceneTestEnv() : TestEngine({.scene = true})
    {
        Manager().Register<TestObject_Z>("TestObject", "Object");
        Manager().Register<TestData_Z>("TestData", "ObjectData");
    }

    Node_ZHdl NewNode(const char* name) { return Node_ZHdl(Manager().NewObject(Name_Z("Node"), Name_Z(name))); }
    template <class H> H New(const char* cls, const char* name)
    {
        return H(Manager().NewObject(Name_Z(cls), Name_Z(name)));
    }
    // A node at translation t under father (none: a root), updated at once.
    Node_ZHdl NodeAt(const char* name, const Vec3f& t, Node_Z* father = nullptr)
    {
        Node_ZHdl n = NewNode(name);
        n->SetTranslation(t);
        if (father) father->AddSon(n, 0);
        n->InitNode();
        return n;
    }
    TestObject_ZHdl NewObjectOfKind(const char* name, u16 kind, u16 flags = 0,
                                    const Sphere_Z& sphere = Sphere_Z(Vec3f(0.0f, 0.0f, 0.0f), 0.5f))
    {
        TestObject_ZHdl o = New<TestObject_ZHdl>("TestObject", name);
        o->Set(kind, flags, sphere);
        return o;
    }
    // A registered world whose three grids are 4 x 4 cells of 4 units over [-8, 8] x [-8, 8],
    // with a root node "Root" at the origin.
    World_ZHdl NewWorld(const char* name = "TestWorld")
    {
        World_ZHdl w = New<World_ZHdl>("World", name);
        for (SeadHandle_Z* g : {&w->GetDisplayGrid(), &w->GetOmniGrid(), &w->GetCollisionGrid()})
            g->Init(Vec2f(-8.0f, -8.0f), Vec2f(16.0f, 16.0f), 4, 4);
        Node_ZHdl root = NewNode("Root");
        w->SetRoot(root);
        w->GetNodeList().Add(root);
        gData.m_pWorldManager->AddWorld(w);
        root->InitNode();
        return w;
    }
    // Loads a payload into obj inside bounds of its exact size; returns the bytes read and
    // whether the bounds were marked failed.
    static size_t LoadInto(BaseObject_Z* obj, const PayloadWriter& w, bool* failed = nullptr)
    {
        std::vector<uint8_t> bytes = w.Data();
        void* cursor = bytes.data();
        LoadBounds_Z bounds(bytes.data(), bytes.size());
        obj->Load(&cursor);
        if (failed) *failed = bounds.IsFailed();
        return size_t((uint8_t*)cursor - bytes.data());
    }
};

inline void ExpectVec(const Vec3f& v, float x, float y, float z, float eps = 1e-5f)
{
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}
