// LodAgent_Z: the throwable agent of a level-of-detail character, the class of the players
// and of most characters. Constructor flags: clear 0x4, set 0x8: Init creates a "LodMove"
// mover, or a "VehiculeMove" when a subclass sets 0x10. The player, team, viewport and input
// operations do nothing here (the getters answer -1): game classes that represent players
// override them. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/Throwable_Z.h"
#include "Move/LodMove_ZHdl.h"

HANDLE_CLASS_Z(LodAgent_Z)

class LodAgent_Z : public Throwable_Z {
    AGENT_CLASS_Z(LodAgent_Z, Throwable_Z)
public:
                    LodAgent_Z();
    static void     InitClass();                   // the base's, then no behaviour of its own
    void            Init() override;               // and the character mover with flag 0x8

    virtual void    SetPlayerId(long)               {}
    virtual void    SetTeamId(long)                 {}
    virtual void    SetViewportId(long)             {}
    virtual s32     GetViewportId() const           { return -1; }
    virtual void    SetInputId(long)                {}
    virtual s32     GetInputId() const              { return -1; }

    LodMove_ZHdl    GetLodMove() const;            // the mover when it is a character mover
};
