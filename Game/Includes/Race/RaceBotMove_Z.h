// RaceBotMove_Z: the mover of the race's bot.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Race/RacePlayerMove_Z.h"

HANDLE_CLASS_Z(RaceBotMove_Z)

class RaceBotMove_Z : public RacePlayerMove_Z {
    REGISTRY_CLASS_Z(RaceBotMove_Z, RacePlayerMove_Z)
};
