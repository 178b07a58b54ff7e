// GameObj_Z: a per-game object list.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/BaseObject_Z.h"

HANDLE_CLASS_Z(GameObj_Z)

class GameObj_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(GameObj_Z, BaseObject_Z)
public:
                    GameObj_Z();
    void            Load(void** ppData) override;
};
