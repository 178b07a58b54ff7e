// SaveEditorLogicAgent: a developer screen for the save data. Every frame it writes nine
// properties of the current profile as plain text lines, one of them highlighted; nothing
// changes them here, so it is a read-only view. Leaving its level writes the save file and
// makes the mission manager reload the profile. Started by a console script; main thread only.
#pragma once
#include "Shell/BaseLogicAgent_Z.h"
#include "Shell/AgentUpdaterManipulator.h"
#include "Core/Math_Z.h"

HANDLE_CLASS_Z(SaveEditorLogicAgent)

class SaveData;

class SaveEditorLogicAgent : public BaseLogicAgent_Z, public AgentUpdateInterface {
    AGENT_CLASS_Z(SaveEditorLogicAgent, BaseLogicAgent_Z)
public:
    static constexpr int NB_ROWS = 9;
    static constexpr int TEXT_SIZE = 128;
    static constexpr f32 ROW_X = 40.0f, ROW_Y = 40.0f, ROW_STEP = 8.0f;
    // What EnumToString names.
    enum Enum { ENUM_PROFILE = 0, ENUM_TRAIN, ENUM_MODE, ENUM_GAME };

                    SaveEditorLogicAgent() = default;
                    ~SaveEditorLogicAgent() override;
    static void     InitClass()                     { BaseLogicAgent_Z::InitClass(); DeclareClass<SaveEditorLogicAgent>({}); }

    void            Init() override;
    int             MarkHandles() override;
    void            Reset() override                { BaseLogicAgent_Z::Reset(); }
    void            PrepareGame() override;
    void            StartGame() override            { BaseLogicAgent_Z::StartGame(); }
    void            SetInGameManager() override;
    // Writes the save file, then the mission manager reloads the profile.
    void            ResetInGameManager() override;
    // Draws the nine rows; nothing before PrepareGame has found the record.
    void            Update(float dt) override;

    // The name of an enumerated value; "Error" outside its range.
    static const char* EnumToString(long what, long value);
    // The text of a row from the current record (false, text empty, before PrepareGame).
    bool            FormatRow(long row, char (&text)[TEXT_SIZE]) const;
    // One row's text at (x, y) in the renderer's 2D text coordinates.
    void            DrawProperty(long row, long x, long y, Color colour);

    long            GetSelectedRow() const          { return m_nSelectedRow; }
    const AgentUpdaterManipulatorHdl& GetUpdater() const { return m_Updater; }

private:
    AgentUpdaterManipulatorHdl m_Updater;
    s32             m_nSelectedRow = 0;
    s32             m_nSelectedMode = 0;
    s32             m_nSelectedGame = 0;
    u8*             m_pSlot = nullptr;              // the current profile slot's bytes in the record
    SaveData*       m_pRecord = nullptr;
};
