// MissionLogicAgent_Z: an agent of the missions and search games.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Shell/BaseLogicAgent_Z.h"
#include "Actors/InteractiveObjectAgent.h"

HANDLE_CLASS_Z(MissionLogicAgent_Z)

class MissionLogicAgent_Z : public BaseLogicAgent_Z {
    AGENT_CLASS_Z(MissionLogicAgent_Z, BaseLogicAgent_Z)
public:
    static void     InitClass()                     { BaseLogicAgent_Z::InitClass(); DeclareClass<MissionLogicAgent_Z>({}); }

    // Least form: the members the characters and the searchable objects call; they keep
    // what they are given and do nothing more.
    virtual void    SetTalkOrigin(long origin)      { m_nTalkOrigin = s32(origin); }
    s32             GetTalkOrigin() const           { return m_nTalkOrigin; }
    // Least form: the object keeps what it held.
    virtual long    SetGainState(long state, long, char) { return state; }
    virtual void    ResetInteractiveObject(char)    {}
    // Least form: no pause is offered until an explanation sets it again.
    void            ClearFreeOfExplanations()       { m_bFreeOfExplanations = 0; }
    u8              IsFreeOfExplanations() const    { return m_bFreeOfExplanations; }

protected:
    s32             m_nTalkOrigin = 0;

    // ---- interactive objects and detector (MissionLogicAgentObjects.cpp) ----------------
public:
    static constexpr f32 NO_DISTANCE = -1.0f;
    static constexpr f32 DETECTOR_PERIOD = 2.0f;    // seconds between two detector pulses
    static constexpr long DETECTOR_BEEP = 0;        // code sound of the detector

    // One registered searchable object: its registration key (squared distance of its
    // world position from the origin) and its last squared x-z distance to the player.
    struct sIntObjInfo {
        InteractiveObjectAgentHdl object;
        f32         key = 0.0f;
        f32         distance = NO_DISTANCE;
    };

    // Message 224 of each object: appends it, writes its index into it; the first one
    // sends 351 to this agent.
    virtual void    AddInteractiveObject(const BaseObject_ZHdl& object, f32 key);
    virtual void    SetupInteractiveObjects()       {}
    // Ascending registration keys, for the C runtime's sort.
    static int      _SortCompareFunc(const void* a, const void* b);
    // Squared x-z distances of every object not in state 0 to the game's first player; the
    // smallest distance's square root, -1.0 without a game or player.
    f32             ComputeInteractiveObjectDistance();
    InteractiveObjectAgentHdl GetNearestInteractiveObject() const;
    // As above, only objects in a state other than 0 and 1.
    InteractiveObjectAgentHdl GetNearestActiveObject() const;
    void            ShowTreasureDetector(char show);
    u8              IsDetectorShown() const         { return m_bDetectorShown; }
    s32             GetNbInteractiveObjects() const { return m_InteractiveObjects.GetSize(); }
    const sIntObjInfo& GetInteractiveObject(int i) const { return m_InteractiveObjects[i]; }
    void            FlushInteractiveObjects()       { m_InteractiveObjects.Flush(); }
    // The handles of this block, for the agent's MarkHandles.
    void            MarkObjectHandles();

    // Pointer targets.
    virtual void    SetPickedAgent(const Agent_ZHdl& agent, char flag) { m_LastPickedAgent = agent; m_bPickFlag = flag; }
    virtual void    SetSelectedAgent()              {}
    Agent_ZHdl      GetLastPickedAgent() const      { return m_LastPickedAgent; }
    char            GetPickFlag() const             { return m_bPickFlag; }
    long            GetSelectedTargetType()         { m_nLastAskedTargetType = m_nSelectedTargetType; return m_nSelectedTargetType; }
    Agent_ZHdl      GetSelectedTarget() const;
    Agent_ZHdl      GetSelectedOther() const;

    // Behaviours: 351 calls SetupInteractiveObjects, 350 is one detector pulse.
    int             IORegistered(behavior_state_type call, ABC_Behavior* b);
    int             DetectorPulse(behavior_state_type call, ABC_Behavior* b);
    void            OnIORegistered()                { SetupInteractiveObjects(); }
    void            OnDetectorPulse();

protected:
    DynArray_Z<sIntObjInfo, 8, 1, 0> m_InteractiveObjects;
    InGameElementHdl m_DetectorElement;             // "DETECTOR_OBJ"
    u8              m_bDetectorShown = 0;
    Agent_ZHdl      m_SelectedCharacter;
    Agent_ZHdl      m_SelectedAgent;
    Agent_ZHdl      m_LastPickedAgent;
    char            m_bPickFlag = 0;
    InteractiveObjectAgentHdl m_SelectedObject;
    s32             m_nSelectedTargetType = -1;
    s32             m_nLastAskedTargetType = -1;
    // ---- end of interactive objects and detector ----------------------------------------
};
