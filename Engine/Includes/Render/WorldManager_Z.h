// WorldManager_Z: the loaded worlds (gData.m_pWorldManager), in a slot array whose slot
// index is the world id every node of a world carries. A world takes the lowest free slot;
// its id stays fixed while it is registered. A root of the handle collector: every
// registered world is marked. Created by ProgramInit; the slots live in the main heap.
#pragma once
#include "Types.h"
#include "Core/HoleArray_Z.h"
#include "Core/MemoryManager_Z.h"
#include "Render/World_Z.h"

class WorldManager_Z : public HeapObject_Z {
public:
                    WorldManager_Z();               // installs the collector root of the worlds
    virtual         ~WorldManager_Z();              // releases every world

    // Enters world in the lowest free slot and gives that id to the world and to every node
    // of its node list (not recursively). Returns the id. NOTE: a world already entered keeps
    // its slot.
    s32             AddWorld(World_ZHdl world);
    // Frees the first slot holding world, then runs the handle collector (found or not).
    void            RemoveWorld(const World_ZHdl& world);
    World_ZHdl&     GetWorld(long id)               { return m_Worlds[s32(id)]; }   // id in use
    const World_ZHdl& GetWorld(long id) const       { return m_Worlds[s32(id)]; }
    bool            IsWorld(long id) const          { return m_Worlds.IsUsed(s32(id)); }
    s32             GetNbWorlds() const             { return m_Worlds.GetNbUsed(); }
    s32             GetNbSlots() const              { return m_Worlds.GetSize(); }
    // Starts the node animation of node in the world of its world id; 1 when one started.
    long            StartAnimationOnNode(const Node_ZHdl& node);
    void            MarkHandles();                  // every registered world, in slot order

private:
    HoleArray_Z<World_ZHdl, 8> m_Worlds;
};
