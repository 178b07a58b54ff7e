#include "Move/ObjectMove_Z.h"
#include "Render/Node_Z.h"
#include "Render/Object_Z.h"

ObjectMove_Z::ObjectMove_Z() = default;

ObjectMove_Z::~ObjectMove_Z()
{
    m_Node = Node_ZHdl();
    m_Agent = BaseObject_ZHdl();
    m_Game = BaseObject_ZHdl();
}

void ObjectMove_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }

void ObjectMove_Z::Init()
{
    Manipulator_Z::Init();
    SetGroup(ACTIVABLE_GROUP_MOVE);
}

int ObjectMove_Z::MarkHandles()
{
    if (!Manipulator_Z::MarkHandles()) return 0;
    if (BaseObject_Z* n = m_Node) n->MarkHandles();
    return 1;
}

void ObjectMove_Z::SetNodeObject(Node_ZHdl& node)
{
    m_Node = node;
    if (Node_Z* n = m_Node) m_Agent = n->GetAgent();
}

Vec3f ObjectMove_Z::GetPos(s32)
{
    Node_Z* n = m_Node;
    return n ? n->GetWorldTranslation() : Vec3f(0.0f, 0.0f, 0.0f);
}

bool ObjectMove_Z::GetBSphereInWorld(Sphere_Z& out)
{
    Node_Z* n = m_Node;
    if (!n || !n->GetWorldMatrix()) return false;
    Object_Z* o = n->GetObject();
    if (!o) return false;
    const Mat4x4& m = *n->GetWorldMatrix();
    const Sphere_Z& s = o->GetBSphere();
    out = Sphere_Z(m * s.m_Center, s.m_Radius * Vec3f(m.m[2][0], m.m[2][1], m.m[2][2]).GetNorm());
    return true;
}

void ObjectMove_Z::ComputeNewPos(const Vec3f& pos, Vec3f& newPos, Vec3f& speed, f32, s32)
{
    newPos = pos;
    speed = Vec3f(0.0f, 0.0f, 0.0f);
}
