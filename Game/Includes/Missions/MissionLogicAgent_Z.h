// MissionLogicAgent_Z: an agent of the missions and search games.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Shell/BaseLogicAgent_Z.h"

HANDLE_CLASS_Z(MissionLogicAgent_Z)

class MissionLogicAgent_Z : public BaseLogicAgent_Z {
    AGENT_CLASS_Z(MissionLogicAgent_Z, BaseLogicAgent_Z)
public:
    static void     InitClass()                     { BaseLogicAgent_Z::InitClass(); DeclareClass<MissionLogicAgent_Z>({}); }

    // Least form: the members the characters and the searchable objects call; they keep
    // what they are given and do nothing more.
    virtual void    SetTalkOrigin(long origin)      { m_nTalkOrigin = s32(origin); }
    s32             GetTalkOrigin() const           { return m_nTalkOrigin; }
    // Least form: appends nothing; the object's registration index is left as it is.
    virtual void    AddInteractiveObject(const BaseObject_ZHdl&, f32) {}
    // Least form: the object keeps what it held.
    virtual long    SetGainState(long state, long, char) { return state; }
    virtual void    ResetInteractiveObject(char)    {}
    // Least form: no pause is offered until an explanation sets it again.
    void            ClearFreeOfExplanations()       { m_bFreeOfExplanations = 0; }
    u8              IsFreeOfExplanations() const    { return m_bFreeOfExplanations; }

protected:
    s32             m_nTalkOrigin = 0;
};
