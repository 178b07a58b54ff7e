// PlayerMove_Z: the player character's mover (click-to-walk, states).
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Move/LodMove_Z.h"

HANDLE_CLASS_Z(PlayerMove_Z)

class PlayerMove_Z : public LodMove_Z {
    REGISTRY_CLASS_Z(PlayerMove_Z, LodMove_Z)
public:
    // Least form: the state asked is kept; the states themselves come later.
    virtual void    SetPlayerState(long state)      { m_nPlayerState = s32(state); }
    s32             GetPlayerState() const          { return m_nPlayerState; }

protected:
    s32             m_nPlayerState = -1;
};
