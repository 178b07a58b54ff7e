#include "Agents/ObjectsGame_Z.h"
#include "Agents/Game_Z.h"

ObjectsGame_Z::ObjectsGame_Z() = default;

ObjectsGame_Z::~ObjectsGame_Z()
{
    m_Game = Game_ZHdl();
    m_Objects.Flush();
    m_ObjectFlags.Flush();
    m_PlayAnims.Flush();
    m_PlayParticles.Flush();
    m_Nodes.Flush();
}

void ObjectsGame_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }

void ObjectsGame_Z::Init()
{
    Manipulator_Z::Init();
    SetGroup(ACTIVABLE_GROUP_GAME);
}

int ObjectsGame_Z::MarkHandles()
{
    if (!Manipulator_Z::MarkHandles()) return 0;
    if (BaseObject_Z* g = m_Game) g->MarkHandles();
    for (auto& h : m_Objects) if (BaseObject_Z* o = h) o->MarkHandles();
    for (auto& h : m_PlayAnims) if (BaseObject_Z* o = h) o->MarkHandles();
    for (auto& h : m_PlayParticles) if (BaseObject_Z* o = h) o->MarkHandles();
    for (auto& h : m_Nodes) if (BaseObject_Z* o = h) o->MarkHandles();
    return 1;
}

template <class H, int S> void ObjectsGame_Z::AddOnce(DynArray_Z<H, S, 1, 0>& list, const H& h)
{
    if (!h.IsValid()) return;
    for (const H& e : list) if (e == h) return;
    list.Add(h);
}

template <class H, int S> void ObjectsGame_Z::RemoveOne(DynArray_Z<H, S, 1, 0>& list, const H& h)
{
    for (s32 i = 0; i < list.GetSize(); ++i) {
        if (list[i] != h) continue;
        list[i] = H();      // released before the raw move
        list.Remove(i);
        return;
    }
}

void ObjectsGame_Z::AddGameObject(const ObjectMove_ZHdl& mover, u32 flags)
{
    if (!mover.IsValid()) return;
    for (s32 i = 0; i < m_Objects.GetSize(); ++i)
        if (m_Objects[i] == mover) {
            m_ObjectFlags[i] = flags;
            return;
        }
    m_Objects.Add(mover);
    m_ObjectFlags.Add(flags);
}

void ObjectsGame_Z::RemoveGameObject(const ObjectMove_ZHdl& mover)
{
    for (s32 i = 0; i < m_Objects.GetSize(); ++i) {
        if (m_Objects[i] != mover) continue;
        m_Objects[i] = ObjectMove_ZHdl();
        m_Objects.Remove(i);
        m_ObjectFlags.Remove(i);
        return;
    }
}

void ObjectsGame_Z::AddGamePlayAnim(const PlayAnim_ZHdl& p) { AddOnce(m_PlayAnims, p); }
void ObjectsGame_Z::RemoveGamePlayAnim(const PlayAnim_ZHdl& p) { RemoveOne(m_PlayAnims, p); }
void ObjectsGame_Z::AddGamePlayParticles(const PlayParticles_ZHdl& p) { AddOnce(m_PlayParticles, p); }
void ObjectsGame_Z::RemoveGamePlayParticles(const PlayParticles_ZHdl& p) { RemoveOne(m_PlayParticles, p); }
void ObjectsGame_Z::AddGameNode(const Node_ZHdl& n) { AddOnce(m_Nodes, n); }
void ObjectsGame_Z::RemoveGameNode(const Node_ZHdl& n) { RemoveOne(m_Nodes, n); }
