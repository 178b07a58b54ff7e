// MissionLogicManager: the per-frame part of the mission logic.
// Least form for now: constructs and loads only its base and reads the rows of the
// "Interactions" game-definition file; the missions and the progress come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/Manipulator_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/Name_Z.h"

HANDLE_CLASS_Z(MissionLogicManager)

class MissionLogicManager : public Manipulator_Z {
    REGISTRY_CLASS_Z(MissionLogicManager, Manipulator_Z)
public:
    static constexpr int LINE_SIZE = 312;           // a line of "Interactions", its end included
    static constexpr int NAME_SIZE = 32;

    // One row of "Interactions": object class, gesture, time (s), gesture count, distance.
    struct InteractionInfo {
        Name_Z      m_ClassName;
        Name_Z      m_GestureName;
        f32         m_fTime = -1.0f;
        s32         m_nCount = 0;
        f32         m_fDistance = 1.0f;
    };

    // Least form: reads "Interactions" once (plain ".tgf" or scrambled ".cgf" by the option
    // word); a file that does not open leaves the rows as they are, to be tried again.
    void            LoadInteraction(const char* name = "Interactions");
    u8              IsInteractionLoaded() const     { return m_bInteractionLoaded; }
    void            AddInteraction(const InteractionInfo& row) { m_Interactions.Add(row); }
    s32             GetNbInteractions() const       { return m_Interactions.GetSize(); }
    const InteractionInfo& GetInteraction(int i) const { return m_Interactions[i]; }
    // One line's row: false for an empty line or a comment.
    static bool     ParseInteraction(const char* line, InteractionInfo& out);

    // Least forms: the mission table and the mission states come later.
    void            LoadMissions(const char*)       {}
    void            InitMissions()                  {}

private:
    DynArray_Z<InteractionInfo, 10, 1, 0> m_Interactions;
    u8              m_bInteractionLoaded = 0;
};
