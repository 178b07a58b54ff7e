// MissionLogicManager: the per-frame part of the mission logic.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/Manipulator_Z.h"

HANDLE_CLASS_Z(MissionLogicManager)

class MissionLogicManager : public Manipulator_Z {
    REGISTRY_CLASS_Z(MissionLogicManager, Manipulator_Z)
public:
    // Least forms: the mission and interaction tables and the mission states come later.
    void            LoadMissions(const char*)       {}
    void            LoadInteraction(const char*)    {}
    void            InitMissions()                  {}
};
