// Test set-up of the mover suites: the game set-up with a world, test collision objects
// (triangles) for grounds and walls, agents that record every message with its sender and
// parameter, level-of-detail objects with chosen volumes, and the driver's pipeline for one
// single-object mover.
#pragma once
#include "Support/GameTestEnv.h"
#include "Support/ColTestObject.h"
#include "Support/SceneTestEnv.h"
#include "Agents/MovingAgent_Z.h"
#include "Agents/Throwable_Z.h"
#include "Core/MemoryManager_Z.h"
#include "Geometry/Lod_Z.h"
#include "Move/ObjectMove_Z.h"
#include "Move/ObjectThrow_Z.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

struct MoveMsg {
    const BaseObject_Z* receiver;
    int id;
    const BaseObject_Z* sender;
    f32 param;
    bool operator==(const MoveMsg& o) const
    {
        return receiver == o.receiver && id == o.id && sender == o.sender && param == o.param;
    }
};

inline std::vector<MoveMsg>& MoveLog()
{
    static std::vector<MoveMsg> log;
    return log;
}

#define MOVE_RECORDER(parent)                                                           \
    void Receive(int id, const BaseObject_ZHdl& sender, float p) override               \
    {                                                                                   \
        MoveLog().push_back({this, id, sender.GetPtr(), p});                            \
        parent::Receive(id, sender, p);                                                 \
    }

// A moving agent with an "ObjectMove" mover.
class RecMove_Z : public MovingAgent_Z {
    AGENT_CLASS_Z(RecMove_Z, MovingAgent_Z)
public:
    static void InitClass() { MovingAgent_Z::InitClass(); DeclareClass<RecMove_Z>({}); }
    MOVE_RECORDER(MovingAgent_Z)
};
// A throwable agent with an "ObjectThrow" mover.
class RecThrow_Z : public Throwable_Z {
    AGENT_CLASS_Z(RecThrow_Z, Throwable_Z)
public:
    static void InitClass() { Throwable_Z::InitClass(); DeclareClass<RecThrow_Z>({}); }
    MOVE_RECORDER(Throwable_Z)
};
// A plain agent: no mover, no collision messages (flag 0x400000 clear).
class RecPlain_Z : public Agent_Z {
    AGENT_CLASS_Z(RecPlain_Z, Agent_Z)
public:
    static void InitClass() { Agent_Z::InitClass(); DeclareClass<RecPlain_Z>({}); }
    MOVE_RECORDER(Agent_Z)
};

// A level-of-detail object whose sphere volumes a test sets; its bounding sphere covers them.
class VolLod_Z : public Lod_Z {
    REGISTRY_CLASS_Z(VolLod_Z, Lod_Z)
public:
    void SetSphere(Volume_Z v, const Sphere_Z& s)
    {
        if (!m_pVolumes[v]) m_pVolumes[v] = new (AllocL_Z(sizeof(Sphere_Z), "Lod volume")) Sphere_Z;
        *static_cast<Sphere_Z*>(m_pVolumes[v]) = s;
        m_BSphere = m_Bounded ? m_BSphere + s : s;
        m_Bounded = true;
    }

private:
    bool m_Bounded = false;
};
HANDLE_CLASS_Z(VolLod_Z)

class MoverEnv : public GameTestEnv {
public:
    MoverEnv()
    {
        MoveLog().clear();
        ColTestObject_Z::Register(cm());
        RegisterAgent<RecMove_Z>("RecMove_Z", "MovingAgent_Z");
        RegisterAgent<RecThrow_Z>("RecThrow_Z", "Throwable_Z");
        RegisterAgent<RecPlain_Z>("RecPlain_Z", "Agent_Z");
        cm().Register<VolLod_Z>("VolLod", "Lod");
        world = NewWorld("W");
    }
    ~MoverEnv()
    {
        for (auto& a : agents)
            if (ABC_Agent* p = a) runtime->RemoveAgent(p);
        agents.clear();
        world = World_ZHdl();
        MoveLog().clear();
    }

    // A node under the root at t showing obj, filed in the grids.
    Node_ZHdl Place(const char* name, const Object_ZHdl& obj, const Vec3f& t = Vec3f(0, 0, 0))
    {
        Node_ZHdl n = New<Node_ZHdl>("Node", name);
        n->SetTranslation(t);
        n->SetObject(obj);
        world->GetRoot()->AddSon(n, 0);
        world->GetAllNodes();
        world->Update(0.0f);
        return n;
    }
    // An object of radius r around (0, r, 0) with no face of its own.
    ColTestObject_ZHdl Ball(const char* name, f32 r = 0.5f)
    {
        ColTestObject_ZHdl o = New<ColTestObject_ZHdl>("ColTestObject", name);
        o->Set(Sphere_Z(Vec3f(0, r, 0), r));
        return o;
    }
    // An up-facing square ground of half side h at height y, its diagonal off the origin.
    Node_ZHdl Ground(const char* name, f32 y, f32 h = 8.0f, u32 colFlag = 0x2)
    {
        ColTestObject_ZHdl o = New<ColTestObject_ZHdl>("ColTestObject", name);
        o->Set(Sphere_Z(Vec3f(0, y, 0), h * 1.5f));
        const f32 a = -h + 0.37f, b = h + 0.37f;
        o->m_Tris = {{Vec3f(a, y, a), Vec3f(a, y, b), Vec3f(b, y, a)}, {Vec3f(b, y, b), Vec3f(b, y, a), Vec3f(a, y, b)}};
        o->m_ColFlag = colFlag;
        return Place(name, o);
    }
    // A wall across z facing -z.
    Node_ZHdl Wall(const char* name, f32 z)
    {
        ColTestObject_ZHdl o = New<ColTestObject_ZHdl>("ColTestObject", name);
        o->Set(Sphere_Z(Vec3f(0, 0, z), 12.0f));
        o->m_Tris = {{Vec3f(-8, -7.6f, z), Vec3f(-8, 8.4f, z), Vec3f(8, -7.6f, z)},
                     {Vec3f(8, 8.4f, z), Vec3f(8, -7.6f, z), Vec3f(-8, 8.4f, z)}};
        return Place(name, o);
    }
    // A node showing the given triangles (one-sided: they face where (b - a) x (c - a) points).
    Node_ZHdl Tris(const char* name, const std::vector<ColTestObject_Z::Tri>& tris, const Sphere_Z& bound,
                   const Vec3f& t = Vec3f(0, 0, 0))
    {
        ColTestObject_ZHdl o = New<ColTestObject_ZHdl>("ColTestObject", name);
        o->Set(bound);
        o->m_Tris = tris;
        return Place(name, o, t);
    }
    // A level-of-detail object with a collision sphere around (0, centreY, 0).
    VolLod_ZHdl Body(const char* name, f32 radius, f32 centreY)
    {
        VolLod_ZHdl lod = New<VolLod_ZHdl>("VolLod", name);
        lod->SetSphere(Lod_Z::COL_SPHERE, Sphere_Z(Vec3f(0, centreY, 0), radius));
        return lod;
    }
    template <class A> A* Agent(const char* cls, Node_ZHdl node)
    {
        ABC_AgentHdl h = runtime->NewAgent(Name_Z(cls), nullptr);
        agents.push_back(h);
        A* a = dynamic_cast<A*>(h.GetPtr());
        if (a) a->UseNode(node);
        return a;
    }
    // The moving agent's mover, as class M.
    template <class M> static M* MoverOf(MovingAgent_Z* a) { return a ? dynamic_cast<M*>(a->GetObjectMove().GetPtr()) : nullptr; }

    // One frame of a single-object mover: its heartbeat, then the driver's pipeline.
    void Step(ObjectMove_Z* m, f32 dt)
    {
        m->Heartbeat(dt);
        const Vec3f pos = m->GetPos(0);
        Vec3f newPos, front;
        m->ComputeNewPos(pos, newPos, front, m->IsFlagEnable(MOVE_STOPPED) ? 0.0f : dt, 0);
        m->DisableCollision(dt, 0);
        Vec3f aim = newPos + front;
        m->UpdateCollision(world, pos, newPos, aim, front, dt, 0);
        m->Update(pos, newPos, aim, dt, 0);
        if (Node_Z* n = m->GetNodeObject(0)) n->Update();
        m->UpdateShadow(world, dt, 0);
        m->RestoreCollision(0);
    }
    // The messages one receiver got, in order.
    static std::vector<MoveMsg> To(const BaseObject_Z* receiver)
    {
        std::vector<MoveMsg> out;
        for (const MoveMsg& m : MoveLog())
            if (m.receiver == receiver) out.push_back(m);
        return out;
    }
    static int Count(const BaseObject_Z* receiver, int id)
    {
        int n = 0;
        for (const MoveMsg& m : MoveLog()) n += m.receiver == receiver && m.id == id;
        return n;
    }

    World_ZHdl world;
    std::vector<ABC_AgentHdl> agents;
};
