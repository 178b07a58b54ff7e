// The save editor: nine properties of the current profile drawn as text lines every frame.
#include "Shell/SaveEditorLogicAgent.h"
#include "Missions/MissionLogicManager.h"
#include "Shell/LevelAgent_Z.h"
#include "FrontEndScreen.h"
#include "Shell/MenuManager.h"
#include "Core/ClassManager_Z.h"
#include "Render/Renderer_Z.h"
#include <cstdio>

using namespace FrontEndScreen;

namespace {

// Name tables indexed by the stored value; Named returns "Error" for any value past the end, such
// as profile index 3.
const char* const kProfiles[] = {"Profile 1", "Profile 2", "Profile 3"};
const char* const kTrainStates[] = {"Never talken", "Broken", "Repaired"};
const char* const kModes[] = {"Story", "Outro", "Free", "Hide", "Artwork", "Video"};
const char* const kGames[] = {"[1.1] Seed",    "[1.2] Cook",  "[1.3] FlowerPot", "[2.1] Balloon",
                              "[2.2] Smell",   "[2.3] Book",  "[3.1] Crop",      "[3.2] Worm",
                              "[3.3] Flower",  "[4.1] Music", "[4.2] Race",      "[4.3] Carrot"};
constexpr u32 TRAIN_STATE = 5;      // read raw: a value out of range shows as "Error"
constexpr u32 MODES = 16, SUCCESS = 32;

// N is the table length deduced from the array, so each table bounds its own lookups.
template <size_t N> const char* Named(const char* const (&names)[N], long value)
{
    return value >= 0 && value < long(N) ? names[value] : "Error";
}

const char* YesNo(u8 v) { return v ? "yes" : "no"; }

} // namespace

SaveEditorLogicAgent::~SaveEditorLogicAgent()
{
    // Detaches the updater before deactivating it, so it keeps no target pointing at this agent.
    if (AgentUpdaterManipulator* u = m_Updater) {
        u->SetTarget(nullptr);
        u->Deactivate();
    }
}

void SaveEditorLogicAgent::Init()
{
    BaseLogicAgent_Z::Init();
    m_Updater = AgentUpdaterManipulator::Start(this);
    m_pSlot = nullptr;
    // Both pointers stay null until PrepareGame finds a record; FormatRow draws nothing while they
    // are null.
    m_pRecord = nullptr;
}

int SaveEditorLogicAgent::MarkHandles()
{
    if (!BaseLogicAgent_Z::MarkHandles()) return 0;
    if (BaseObject_Z* u = m_Updater.GetPtr()) u->MarkHandles();
    return 1;
}

void SaveEditorLogicAgent::PrepareGame()
{
    DefaultCursor();
    SetInGameManager();
    BaseLogicAgent_Z::PrepareGame();
    // Row, mode and game selections start at 0 each time the screen is entered.
    m_nSelectedRow = m_nSelectedMode = m_nSelectedGame = 0;
    MonoScreen(m_Game);
    m_pRecord = Record();
    m_pSlot = nullptr;
    if (m_pRecord) {
        // Any index, the no-profile slot 3 included (an index out of the record reads slot 3).
        const s32 index = m_pRecord->GetCurrentSlotIndex();
        // m_pSlot is the slot's start inside the byte block that GetBytes returns, offset the same
        // way GetSlot does.
        m_pSlot = m_pRecord->GetBytes() + SaveData::SLOT_OFFSET +
                  SaveData::SLOT_SIZE * u32(index >= 0 && index < SaveData::NB_SLOTS ? index : SaveData::NO_PROFILE);
    }
    if (MenuManager* menu = GetGameMenuManager()) menu->StartFade(1, 0, 6);
}

void SaveEditorLogicAgent::SetInGameManager()
{
    BaseLogicAgent_Z::SetInGameManager();
    HideIngameDatas(0);
}

void SaveEditorLogicAgent::ResetInGameManager()
{
    BaseLogicAgent_Z::ResetInGameManager();
    // On leaving, the record is autosaved and the mission manager reloads from the save.
    if (MenuManager* menu = GetGameMenuManager()) menu->AutoSave();
    LevelAgent_Z* level = GetGameLevelAgent();
    if (MissionLogicManager* missions = level ? (MissionLogicManager*)level->GetMissionManager() : nullptr)
        missions->UpdateFromSave();
}

const char* SaveEditorLogicAgent::EnumToString(long what, long value)
{
    switch (what) {
    case ENUM_PROFILE: return Named(kProfiles, value);
    case ENUM_TRAIN: return Named(kTrainStates, value);
    case ENUM_MODE: return Named(kModes, value);
    // -1 prints "Unknown"; any other out-of-range value prints "Error".
    case ENUM_GAME: return value == -1 ? "Unknown" : Named(kGames, value);
    default: return "Error";
    }
}

bool SaveEditorLogicAgent::FormatRow(long row, char (&text)[TEXT_SIZE]) const
{
    // text is emptied first, so a false return still leaves a valid empty string.
    text[0] = 0;
    if (!m_pRecord || !m_pSlot) return false;
    const SaveSlot slot(m_pSlot);
    switch (row) {
    case 0: snprintf(text, TEXT_SIZE, "Current profile : %s", EnumToString(ENUM_PROFILE, m_pRecord->GetCurrentSlotIndex())); break;
    case 1: snprintf(text, TEXT_SIZE, "Stars : %d", int(slot.GetStars())); break;
    case 2: snprintf(text, TEXT_SIZE, "Gears : %d", int(slot.GetGears())); break;
    case 3: snprintf(text, TEXT_SIZE, "Presents : %d", int(slot.GetPresents())); break;
    case 4: snprintf(text, TEXT_SIZE, "Keys : %d", int(slot.GetKeys())); break;
    case 5: snprintf(text, TEXT_SIZE, "Train state : %s", EnumToString(ENUM_TRAIN, slot.Get8(TRAIN_STATE))); break;
    case 6: {
        // A mode or game selection outside its table prints "Error" and "no" without reading the
        // slot.
        const bool in = m_nSelectedMode >= 0 && m_nSelectedMode < SaveSlot::NB_MODES;
        snprintf(text, TEXT_SIZE, "GameModeAvailable [%s] : %s", EnumToString(ENUM_MODE, m_nSelectedMode),
                 YesNo(in ? slot.Get8(MODES + u32(m_nSelectedMode)) : 0));
        break;
    }
    case 7: {
        const bool in = m_nSelectedGame >= 0 && m_nSelectedGame < SaveSlot::NB_GAMES;
        snprintf(text, TEXT_SIZE, "GameSuccess [%s] : %s", EnumToString(ENUM_GAME, m_nSelectedGame),
                 YesNo(in ? slot.Get8(SUCCESS + u32(m_nSelectedGame)) : 0));
        break;
    }
    case 8: snprintf(text, TEXT_SIZE, "Started : %s", YesNo(slot.IsStarted())); break;
    // Rows outside 0..8 return false, and DrawProperty skips them.
    default: return false;
    }
    return true;
}

void SaveEditorLogicAgent::DrawProperty(long row, long x, long y, Color colour)
{
    char text[TEXT_SIZE];
    Renderer_Z* renderer = gData.m_pRenderer;
    if (!renderer || !FormatRow(row, text)) return;
    renderer->DrawString(Vec2f(f32(x), f32(y)), text, colour);
}

void SaveEditorLogicAgent::Update(float)
{
    for (long row = 0; row < NB_ROWS; ++row) {
        // The selected row is drawn red, the rest white.
        const Color colour = row == m_nSelectedRow ? Color(1.0f, 0.0f, 0.0f, 1.0f) : Color(1.0f, 1.0f, 1.0f, 1.0f);
        // Rows are spaced ROW_STEP apart from ROW_Y: row 3 sits at ROW_Y + 3*ROW_STEP, truncated
        // to a whole pixel by the long cast.
        DrawProperty(row, long(ROW_X), long(ROW_Y + ROW_STEP * f32(row)), colour);
    }
}
