/*
 * Keeps the set of loaded worlds, giving each a world id equal to its slot in m_Worlds and
 * stamping that id on the world and on every node in its node list. The constructor registers a
 * root marker so handle marking reaches every world through the global world manager, and installs
 * the cull-mask hooks that WorldDraw_Z calls in each draw. Removing a world sets its id back to -1
 * and asks the class manager to check handles. Node animation requests go to the world whose id
 * the node carries.
 */
#include "Render/WorldManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/WorldDraw_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"

namespace {

void MarkWorlds()
{
    if (gData.m_pWorldManager) gData.m_pWorldManager->MarkHandles();
}

} // namespace

WorldManager_Z::WorldManager_Z()
{
    // While no world manager is set globally, the root marker marks nothing.
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_WORLDS, MarkWorlds);
    // The worlds' cull masks take part in every world draw.
    WorldDraw_Z::SetCullMaskHooks([](World_Z& w, DrawInfo_Z& info) { w.UpdateCullMasks(info); },
                                  [](World_Z& w, DrawInfo_Z& info, Sphere_Z& s, unsigned long& flags) -> char {
                                      return w.SphereVsCullMasks(info, s, flags);
                                  });
}

WorldManager_Z::~WorldManager_Z()
{
    for (s32 i = m_Worlds.GetFirst(); i >= 0; i = m_Worlds.GetNext(i)) {
        World_ZHdl world = m_Worlds[i];
        if (World_Z* w = world) w->SetWorldId(-1);
        m_Worlds.Remove(i);
    }
}

s32 WorldManager_Z::AddWorld(World_ZHdl world)
{
    World_Z* w = world;
    if (!w) return -1;
    // Adding a world already present returns its existing slot without stamping its nodes again.
    for (s32 i = m_Worlds.GetFirst(); i >= 0; i = m_Worlds.GetNext(i))
        if ((World_Z*)m_Worlds[i] == w) return i;
    const s32 id = m_Worlds.Add(world);
    w->SetWorldId(id);
    // Only nodes in the world's node list get the id; World_Z::DropForeignEntries later compares
    // grid nodes against it.
    for (Node_ZHdl& h : w->GetNodeList())
        if (Node_Z* n = h) n->SetWorldId(id, 0);
    return id;
}

void WorldManager_Z::RemoveWorld(const World_ZHdl& world)
{
    World_Z* w = world;
    for (s32 i = m_Worlds.GetFirst(); w && i >= 0; i = m_Worlds.GetNext(i)) {
        if ((World_Z*)m_Worlds[i] != w) continue;
        w->SetWorldId(-1);
        m_Worlds.Remove(i);
        break;
    }
    // Handles are checked even when the world was not found.
    if (gData.m_pClassManager) gData.m_pClassManager->CheckHandles(0);
}

long WorldManager_Z::StartAnimationOnNode(const Node_ZHdl& node)
{
    Node_Z* n = node;
    // The node's id must name a live slot; a negative id or an emptied slot gives 0.
    if (!n || n->GetWorldId() < 0 || !IsWorld(n->GetWorldId())) return 0;
    World_Z* w = m_Worlds[n->GetWorldId()];
    return (w && w->StartAnimationOnNode(node)) ? 1 : 0;
}

void WorldManager_Z::MarkHandles()
{
    for (s32 i = m_Worlds.GetFirst(); i >= 0; i = m_Worlds.GetNext(i))
        if (World_Z* w = m_Worlds[i]) w->MarkHandles();
}
