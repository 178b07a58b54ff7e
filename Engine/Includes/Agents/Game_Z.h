// Game_Z: one world in play with its players.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/BaseObject_Z.h"

HANDLE_CLASS_Z(Game_Z)

class Game_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(Game_Z, BaseObject_Z)
public:
                    Game_Z();
    void            Load(void** ppData) override;
};
