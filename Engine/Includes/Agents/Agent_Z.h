// Agent_Z: the engine agent, an ABC_Agent bound to one scene node. The game creates one
// per node that needs it (through the runtime's NewAgent: constructor flags, Init, then
// UseNode), registers it, and resets, suspends and restores it with itself. Subclasses
// choose the manipulators Init and UseNode create through the creation bits of the flag
// word, set in their constructors. Created by the class registry, main heap.
#pragma once
#include "Agents/ABC_Agent.h"
#include "Render/Node_ZHdl.h"

HANDLE_CLASS_Z(Agent_Z)
HANDLE_CLASS_Z(Game_Z)

// Agent flag bits (low word).
enum : u32 {
    AGENT_FLAG_OBJECT_MOVE   = 0x1,         // Init creates an "ObjectMove" mover
    AGENT_FLAG_SKIN          = 0x2,
    AGENT_FLAG_THROWABLE     = 0x4,         // Init creates an "ObjectThrow" mover
    AGENT_FLAG_LOD_MOVE      = 0x8,         // Init creates a "LodMove" mover
    AGENT_FLAG_VEHICULE      = 0x10,        // with 0x8: a "VehiculeMove"
    AGENT_FLAG_LOD_DYN       = 0x20,
    AGENT_FLAG_BREAKABLE     = 0x40,        // Init creates an "ObjectsBreak" breaker
    AGENT_FLAG_PLAY_ANIM     = 0x80,        // UseNode creates a "PlayAnim" player
    AGENT_FLAG_SEQUENCE_MIX  = 0x100,
    AGENT_FLAG_SEQUENCE      = 0x200,       // UseNode creates a sequence manager
    AGENT_FLAG_CAMERA_ZONE   = 0x400,       // the camera agent creates a zone camera engine
    AGENT_FLAG_PARTICLES     = 0x800,       // Init creates a "SuperSpray" particle player
    AGENT_FLAG_SOUND_CLASS   = 0x4000,      // UseNode looks up the sound class id
    AGENT_FLAG_BROKEN        = 0x8000,
    AGENT_FLAG_THROWN        = 0x10000,
    AGENT_FLAG_HELD          = 0x40000,     // Restore leaves the players suspended
    AGENT_FLAG_RTC_BOUND     = 0x80000,
    AGENT_FLAG_RTC_SUSPENDS  = 0x100000,
    AGENT_FLAG_RTC_NO_CAMERA = 0x200000,    // a cut-scene leaves the viewport's camera alone
    AGENT_FLAG_COLLISION_MSG = 0x400000,
};

// Looks up the sound class of a node's object (object name, registered name) into id;
// false when none. Set by the sound manager when it exists; null: no lookup.
typedef bool (*SoundClassLookup_Z)(const Name_Z& objectName, const Name_Z& registeredName, long& id);

class Agent_Z : public ABC_Agent {
    AGENT_CLASS_Z(Agent_Z, ABC_Agent)
public:
    static constexpr u64 ACCEPT_ALL = ~0ull;

                    Agent_Z();
                    ~Agent_Z() override;
    static void     InitClass();                   // the base's, then no behaviour of its own
    int             MarkHandles() override;        // and the node

    virtual void    Reset();                       // messages flushed, behaviours reset, 0x38000 cleared
    virtual void    UseNode(Node_ZHdl& node);
    virtual void    RegisterWithGame(Game_ZHdl&)                    {}
    virtual void    UnRegisterFromGame(Game_ZHdl&)                  {}
    virtual bool    AuthorizeInteractionWith(Agent_ZHdl&, unsigned long long) { return true; }
    virtual bool    GetCollisionMessageIn(int&)                     { return false; }
    virtual bool    GetCollisionMessageOut(int&)                    { return false; }
    virtual bool    GetCollisionMessageContactActive(int&)          { return false; }
    virtual bool    GetCollisionMessageContactPassive(int&)         { return false; }
    virtual void    SetCollisionMessageContactActive(int)           {}
    virtual void    SetCollisionMessageContactPassive(int)          {}
    virtual bool    GetCollisionMessageAction(int&)                 { return false; }
    virtual void    SetCollisionMessageAction(int)                  {}
    // Visibility of the node in one viewport (0 to 4): bit 0x40 << viewport of its data.
    virtual void    SetVpVisibility(long viewport, char visible);
    virtual u32     GetDisplayValue(const Name_Z&, const Name_Z&)   { return 65535; }

    Node_ZHdl&      GetNode()                       { return m_Node; }
    s32             GetSoundClassId() const         { return m_nSoundClassId; }
    DynArray_Z<int, 4>& GetKeptCategories()         { return m_KeptCategories; }

    static inline SoundClassLookup_Z soundClassLookup = nullptr;

protected:
    DynArray_Z<int, 4> m_KeptCategories;            // their behaviours survive Reset
    s32             m_nSoundClassId = -1;
    Node_ZHdl       m_Node;
};
