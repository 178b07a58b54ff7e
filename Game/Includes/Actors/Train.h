// Train: an agent of the game's actors.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Actors/Other_Z.h"

HANDLE_CLASS_Z(Train)

class Train : public Other_Z {
    AGENT_CLASS_Z(Train, Other_Z)
public:
    static void     InitClass()                     { Other_Z::InitClass(); DeclareClass<Train>({}); }

    // Least form: the ride state is kept; the board opens and closes nothing yet.
    void            SetRideState(long state)        { m_nRideState = s32(state); }
    s32             GetRideState() const            { return m_nRideState; }
    void            ShowHud(char)                   {}
    void            GoToDestination(long, long)     {}

private:
    s32             m_nRideState = -1;
};
