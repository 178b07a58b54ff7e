/*
 * Runs the main menu screen. Init reserves one empty help sentence per button. SetInGameManager
 * binds the buttons to HUD elements of the MENU group, opens or locks some of them from bytes of
 * the current save slot, fills the help texts from sentence ids, and registers MenuSelect and
 * hover reports. Hovering shows a help sentence and plays a voice, leaving clears the help, and
 * selecting writes the slot's mode and asks the level agent for a faded launch. StartGame
 * announces unlocks found in the slot and asks for a save on exit.
 */
#include "Shell/MenuLogicAgent.h"
#include "FrontEndScreen.h"
#include "Shell/MenuManager.h"

using namespace FrontEndScreen;

namespace {

const char* const MENU_GROUP = "MENU";
// Sentence id for each button index; -1 gives an empty help text.
constexpr long HELP_SENTENCES[MenuLogicAgent::NB_BUTTONS] = {550, 551, 552, 553, 554, -1, 555, -1, 701};
// Profile bytes of the menu.
constexpr u32 HIDE_ANNOUNCED = 4;
// Byte offsets read with SaveSlot::Get8 and written with Set8.
constexpr u32 OUTRO = 17, FREE = 18, HIDE = 19;
constexpr u32 PARTY_WON = 1273;
constexpr u32 FIRST_ARTWORK = 1956, ARTWORK_13 = 1968, ARTWORK_14 = 1969;
constexpr s32 VARIANT_OPEN = 1, VARIANT_LOCKED = 2;

} // namespace

const char* const MenuLogicAgent::m_SoundFilesNames[3] = {
    "DB:>50_Sound>Dialog>Lip_Interface_H7.wav",
    "DB:>50_Sound>Dialog>Lip_Interface_H13.wav",
    "DB:>50_Sound>Dialog>Lip_Interface_H14.wav",
};

MenuLogicAgent::~MenuLogicAgent() = default;

void MenuLogicAgent::Init()
{
    BaseLogicAgent_Z::Init();
    SetFlags(AGENT_FLAG_RUN_IN_PAUSE);
    m_HelpSentences.Flush();
    for (int i = 0; i < NB_BUTTONS; ++i) AddHelpSentence("");
    m_nDefaultHelpSentence = -1;
}

int MenuLogicAgent::MarkHandles()
{
    if (!BaseLogicAgent_Z::MarkHandles()) return 0;
    for (InGameInteractiveObjectHdl& b : m_Buttons)
        if (BaseObject_Z* o = b.GetPtr()) o->MarkHandles();
    return 1;
}

void MenuLogicAgent::LoadSounds()
{
    LoadSoundsFiles(const_cast<const char**>(m_SoundFilesNames), 3);
}

void MenuLogicAgent::PrepareGame()
{
    PrepareMenuScreen(*this, m_Game);
}

void MenuLogicAgent::SetInGameManager()
{
    BaseLogicAgent_Z::SetInGameManager();
    InGameManager* hud = Hud();
    if (hud) hud->InitInGame("Menu", 1);
    SaveData* record = Record();
    const SaveSlot slot = record ? record->GetCurrentSlot() : SaveSlot(nullptr);
    // Without a save record every byte reads 0, so gated buttons show as locked.
    auto byte = [&](u32 offset) -> u8 { return record ? slot.Get8(offset) : 0; };
    struct Row { int button; const char* element; int availability; };   // availability: -1 always
    // availability is the slot byte that opens the button, or -1 for always open. For example, the
    // hide button opens only once byte FREE is nonzero.
    const Row rows[] = {{BUTTON_START, "START_OBJ", -1}, {BUTTON_HIDE, "HIDEMODE_OBJ", int(FREE)},
                        {BUTTON_ARTWORKS, "ARTWORKS_OBJ", int(FIRST_ARTWORK)}, {BUTTON_MOVIES, "MOVIES_OBJ", -1},
                        {BUTTON_OPTIONS, "OPTIONS_OBJ", -1}};
    for (const Row& r : rows) {
        // The options button is bound only when its element exists in the MENU group.
        if (r.button == BUTTON_OPTIONS && !(hud && hud->NodeElementExists(Name_Z(MENU_GROUP), Name_Z(r.element), Name_Z(""))))
            continue;
        m_Buttons[r.button] = FindButton(MENU_GROUP, r.element);
        InGameInteractiveObject* b = m_Buttons[r.button];
        if (!b) continue;
        char available = 1;
        if (r.availability >= 0) {
            available = byte(u32(r.availability)) ? 1 : 0;
            // A gated button gets the open or locked variant. Locked buttons are also set inactive
            // but stay visible.
            SetVariant(m_Buttons[r.button], available ? VARIANT_OPEN : VARIANT_LOCKED);
        }
        b->SetActive(available, 1);
        b->SetHidden(0);
    }
    m_SpareElement[0] = InGameElementHdl(FindText("MENU_HELPTEXT_VP", "HELP_TXT"));
    if (InGameHUDText* help = InGameHUDTextHdl(m_SpareElement[0])) {
        help->SetHidden(0);
        m_HelpText = InGameHUDTextHdl(m_SpareElement[0]);
    }
    for (int i = 0; i < NB_BUTTONS && i < m_HelpSentences.GetSize(); ++i)
        m_HelpSentences[i] = HELP_SENTENCES[i] == -1 ? "" : SentenceText(HELP_SENTENCES[i]);
    SetHelpSentence(-1, -1.0f);
    for (int i = 0; i < NB_BUTTONS; ++i) {
        if (!m_Buttons[i].IsValid()) continue;
        AddSelectInfo(InGameElementHdl(m_Buttons[i]), static_cast<ElementMethod>(&MenuLogicAgent::MenuSelect), i);
        ReportHover(m_Buttons[i], this);
    }
    HideIngameDatas(0);
}

void MenuLogicAgent::StartGame()
{
    BaseLogicAgent_Z::StartGame();
    SaveData* record = Record();
    if (!record) return;
    SaveSlot slot = record->GetCurrentSlot();
    // The hide-mode unlock is announced once; the HIDE_ANNOUNCED byte stops it from repeating.
    if (slot.Get8(HIDE) == 1 && slot.Get8(HIDE_ANNOUNCED) == 0) {
        slot.Set8(HIDE_ANNOUNCED, 1);
        PlayCodeSound(0xfff001a, 0, Node_ZHdl(), 0);
        SetSaveOnExit(1);
    }
    // A won party is consumed. The first time, it also opens artworks 13 and 14 with a sound.
    if (slot.Get8(PARTY_WON) == 1) {
        slot.Set8(PARTY_WON, 0);
        SetSaveOnExit(1);
        if (slot.Get8(ARTWORK_13) == 0) {
            slot.Set8(ARTWORK_13, 1);
            slot.Set8(ARTWORK_14, 1);
            PlayCodeSound(0xfff0019, 0, Node_ZHdl(), 0);
        }
    }
}

int MenuLogicAgent::ButtonIndex(const InGameElementHdl& element) const
{
    if (!element.IsValid()) return -1;
    for (int i = 0; i < NB_BUTTONS; ++i)
        if (m_Buttons[i].IsValid() && m_Buttons[i].GetPtr() == element.GetPtr()) return i;
    return -1;
}

void MenuLogicAgent::CursorHover(const InGameElementHdl& element)
{
    if (IsSaveOnExit()) return;
    const int button = ButtonIndex(element);
    if (button == -1) return;
    long help = button;
    // The start button uses help slot 2 when free mode is open, slot 1 when the story has started,
    // and its own slot otherwise.
    if (button == BUTTON_START) {
        SaveData* record = Record();
        const SaveSlot slot = record ? record->GetCurrentSlot() : SaveSlot(nullptr);
        if (record && slot.Get8(FREE) == 1) help = 2;
        else if (record && slot.IsStarted() == 1) help = 1;
    }
    // Voice 0 for the help 0 and 1, voice 1 for 3, voice 2 for 2; other buttons none.
    const long voice = help <= 1 ? 0 : help == 3 ? 1 : help == 2 ? 2 : -1;
    if (voice >= 0) {
        StopAllCodeSounds(voice);
        PlayCodeSoundIfNot(voice, 0, Node_ZHdl(), 0);
    }
    SetHelpSentence(help, -1.0f);
}

void MenuLogicAgent::CursorLeave(const InGameElementHdl&)
{
    if (IsSaveOnExit()) return;
    SetHelpSentence(-1, -1.0f);
}

void MenuLogicAgent::MenuSelect(const InGameElementHdl&, long button)
{
    SaveData* record = Record();
    LevelAgent_Z* level = GetGameLevelAgent();
    if (!record || !level) return;
    SaveSlot slot = record->GetCurrentSlot();
    const s32 zone = slot.GetZone();
    // No zone (-1) is the town; so is a zone a damaged save puts out of range, which would
    // otherwise leave the menu with its input off and no launch.
    long target = 9 + (zone >= 0 && zone < SaveSlot::NB_ZONES ? zone : 0);
    // Targets are LevelAgent_Z::levels indices: 7 intro, 8 outro, 5 bonus, 6 options, and 9 + zone
    // for a scenery level (zone 1 gives 10, Country1).
    switch (button) {
    case BUTTON_START:
        // A pending outro plays once and opens free and hide modes.
        if (slot.Get8(OUTRO) == 1) {
            slot.SetMode(SaveSlot::MODE_STORY);
            slot.Set8(OUTRO, 0);
            slot.Set8(FREE, 1);
            slot.Set8(HIDE, 1);
            SetSaveOnExit(1);
            target = 8;
        } else if (slot.Get8(FREE) == 1) {
            slot.SetMode(SaveSlot::MODE_FREE);
        } else if (slot.IsStarted() == 1) {
            slot.SetMode(SaveSlot::MODE_STORY);
        } else {
            slot.SetMode(SaveSlot::MODE_STORY);
            target = 7;
        }
        break;
    case BUTTON_HIDE:
        slot.SetMode(SaveSlot::MODE_HIDE);
        slot.SetPartySuspended(1);
        break;
    case BUTTON_ARTWORKS:
        slot.SetMode(SaveSlot::MODE_ARTWORK);
        target = 5;
        break;
    case BUTTON_MOVIES:
        slot.SetMode(SaveSlot::MODE_MOVIE);
        target = 5;
        break;
    case BUTTON_OPTIONS:
        target = 6;
        break;
    default:
        break;
    }
    // The menu game exits before the launch is requested.
    ExitGame();
    level->LaunchLevel(target, 1);
}
