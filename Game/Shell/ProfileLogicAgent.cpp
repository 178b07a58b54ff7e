/*
 * Runs the profile screen: three slot buttons, a trash button and a yes/no confirmation box.
 * SetInGameManager finds the buttons and binds them to ProfileSelect, TrashSelect and
 * ConfirmSelect, passing each button's slot or answer as the parameter. m_nDeletionMode drives the
 * flow: in normal mode choosing a slot loads it and goes to the menu level, trash arms deletion,
 * choosing a slot while armed opens the confirmation, and the answer returns to normal mode. The
 * help line switches between two text elements, one for the main screen and one inside the
 * confirmation box.
 */
#include "Shell/ProfileLogicAgent.h"
#include "FrontEndScreen.h"
#include "Shell/MenuManager.h"

using namespace FrontEndScreen;

namespace {

const char* const PROFILE_GROUP = "PROFILE_GRP";
const char* const CONFIRM_INCLUDE = "CONFIRM";
const char* const CONFIRM_GROUP = "CONFIRM_GRP";
constexpr int NB_HELP = 6;
// Indices into m_HelpSentences, as passed to SetHelpSentence.
constexpr int HELP_FIRST_VISIT = 0, HELP_LATER_VISIT = 1, HELP_QUESTION = 2, HELP_YES = 3, HELP_NO = 4;
constexpr long VOICE_QUESTION = 2, SOUND_YES = 0xfff0006, SOUND_NO = 0xfff0007;
// Button variants: profile buttons show the slot's progress, the trash button its armed state.
constexpr s32 VARIANT_EMPTY = 1, VARIANT_STARTED = 2, VARIANT_FREE = 3;
constexpr s32 TRASH_NORMAL = 1, TRASH_ARMED = 2;

// Empty profile 1, started 2, started with free play open 3.
s32 ProfileVariant(long slot)
{
    SaveData* record = Record();
    if (!record) return VARIANT_EMPTY;
    const SaveSlot s = record->GetSlot(slot);
    if (!s.IsStarted()) return VARIANT_EMPTY;
    return s.IsModeAvailable(SaveSlot::MODE_FREE) ? VARIANT_FREE : VARIANT_STARTED;
}

void ShowConfirm(char show)
{
    InGameManager* hud = Hud();
    if (!hud) return;
    // The include is hidden when show is 0, and its group is activated only when show is non-zero.
    hud->HideIncludeByName(Name_Z(CONFIRM_INCLUDE), show ? 0 : 1);
    hud->SetActiveGroupByName(Name_Z(CONFIRM_GROUP), show, 1, Name_Z(CONFIRM_INCLUDE));
}

} // namespace

const char* const ProfileLogicAgent::m_SoundFilesNames[3] = {
    "DB:>50_Sound>Dialog>Lip_Interface_h1.WAV",
    "DB:>50_Sound>Dialog>Lip_Interface_h2.WAV",
    "DB:>50_Sound>Dialog>Lip_Interface_h3.WAV",
};

ProfileLogicAgent::~ProfileLogicAgent() = default;

void ProfileLogicAgent::Init()
{
    BaseLogicAgent_Z::Init();
    m_nDeletionMode = MODE_NORMAL;
    SetFlags(AGENT_FLAG_RUN_IN_PAUSE);
    m_nProfileToWipe = -1;
    m_HelpSentences.Flush();
    // Six empty placeholders, so that SetInGameManager can fill the sentences by index.
    for (int i = 0; i < NB_HELP; ++i) AddHelpSentence("");
}

int ProfileLogicAgent::MarkHandles()
{
    if (!BaseLogicAgent_Z::MarkHandles()) return 0;
    for (InGameInteractiveObjectHdl& b : m_Buttons)
        if (BaseObject_Z* o = b.GetPtr()) o->MarkHandles();
    return 1;
}

void ProfileLogicAgent::PrepareGame()
{
    PrepareMenuScreen(*this, m_Game);
}

void ProfileLogicAgent::StartGame()
{
    BaseLogicAgent_Z::StartGame();
    SaveData* record = Record();
    const bool first = !record || record->GetProfileVisits() == 0;
    // The voice's length times the help line's scrolling.
    const long voice = first ? 0 : 1;
    ChangeCurrentSound(voice, 1);
    SetHelpSentence(first ? HELP_FIRST_VISIT : HELP_LATER_VISIT, GetSoundDuration(voice));
    // The visit count rises after the voice is chosen, so only the very first visit plays voice 0.
    if (record) record->SetProfileVisits(record->GetProfileVisits() + 1);
}

void ProfileLogicAgent::SetInGameManager()
{
    BaseLogicAgent_Z::SetInGameManager();
    InGameManager* hud = Hud();
    if (hud) hud->InitInGame("Profile", 1);
    for (int i = 0; i < 3; ++i) {
        char name[24];
        snprintf(name, sizeof(name), "Profile%d", i + 1);
        m_Buttons[i] = FindButton(PROFILE_GROUP, name);
        // The select parameter is the slot: button Profile2 is index 1 and passes slot 1.
        AddSelectInfo(InGameElementHdl(m_Buttons[i]), static_cast<ElementMethod>(&ProfileLogicAgent::ProfileSelect), i, this);
        SetVariant(m_Buttons[i], ProfileVariant(i));
    }
    m_Buttons[BUTTON_YES] = FindButton(CONFIRM_GROUP, "YES", CONFIRM_INCLUDE);
    // ConfirmSelect receives 1 from YES and 0 from NO; both buttons report hover so that
    // CursorHover can play their sounds.
    AddSelectInfo(InGameElementHdl(m_Buttons[BUTTON_YES]), static_cast<ElementMethod>(&ProfileLogicAgent::ConfirmSelect), 1, this);
    ReportHover(m_Buttons[BUTTON_YES], this);
    m_Buttons[BUTTON_NO] = FindButton(CONFIRM_GROUP, "NO", CONFIRM_INCLUDE);
    AddSelectInfo(InGameElementHdl(m_Buttons[BUTTON_NO]), static_cast<ElementMethod>(&ProfileLogicAgent::ConfirmSelect), 0, this);
    ReportHover(m_Buttons[BUTTON_NO], this);
    ShowConfirm(0);
    for (int i = 0; i < 3; ++i) FrontEndScreen::SetActive(m_Buttons[i], 1, 1);
    m_Buttons[BUTTON_TRASH] = FindButton(PROFILE_GROUP, "TRASH");
    AddSelectInfo(InGameElementHdl(m_Buttons[BUTTON_TRASH]), static_cast<ElementMethod>(&ProfileLogicAgent::TrashSelect), -1, this);

    // m_SpareElement[0] is the main help text and [1] the confirmation text; m_HelpText points at
    // whichever is in use.
    m_SpareElement[0] = InGameElementHdl(FindText("PROFILE_HELPTEXT_VP", "HELP_TXT"));
    if (InGameHUDText* help = InGameHUDTextHdl(m_SpareElement[0])) {
        help->SetHidden(0);
        help->ChangeTextID(0);
        m_HelpText = InGameHUDTextHdl(m_SpareElement[0]);
    }
    m_SpareElement[1] = InGameElementHdl(FindText("TEXT_GRP", "CONFIRM_TXT", CONFIRM_INCLUDE));

    m_nNormalDefaultSentence = SENTENCE_DEFAULT;
    m_nConfirmDefaultSentence = SENTENCE_CONFIRM;
    m_nDefaultHelpSentence = m_nNormalDefaultSentence;
    // The loop is bounded by both counts, so a shorter sentence array is filled only as far as it
    // goes.
    for (int i = 0; i < NB_HELP && i < m_HelpSentences.GetSize(); ++i)
        m_HelpSentences[i] = SentenceText(SENTENCE_FIRST_HELP + i);
    HideIngameDatas(0);
}

void ProfileLogicAgent::LoadSounds()
{
    LoadSoundsFiles(const_cast<const char**>(m_SoundFilesNames), 3);
}

int ProfileLogicAgent::ButtonIndex(const InGameElementHdl& element) const
{
    // Matches by object pointer; an invalid element, or one not among m_Buttons, gives -1.
    if (!element.IsValid()) return -1;
    for (int i = 0; i < NB_BUTTONS; ++i)
        if (m_Buttons[i].IsValid() && m_Buttons[i].GetPtr() == element.GetPtr()) return i;
    return -1;
}

void ProfileLogicAgent::CursorHover(const InGameElementHdl& element)
{
    BaseLogicAgent_Z::CursorHover(element);
    const int i = ButtonIndex(element);
    if (i != BUTTON_YES && i != BUTTON_NO) return;
    // The question's voice is never cut by the yes/no sounds.
    if (!IsPlayingCodeSound(VOICE_QUESTION, Node_ZHdl())) {
        const long sound = i == BUTTON_YES ? SOUND_YES : SOUND_NO;
        ChangeCurrentSound(sound, 0);
        SetHelpSentence(i == BUTTON_YES ? HELP_YES : HELP_NO, GetSoundDuration(sound));
    }
    // The hovered choice is recorded even when the sound was skipped.
    m_nHoveredChoice = i == BUTTON_YES ? HELP_YES : HELP_NO;
}

void ProfileLogicAgent::CursorLeave(const InGameElementHdl& element)
{
    BaseLogicAgent_Z::CursorLeave(element);
    const int i = ButtonIndex(element);
    if (i != BUTTON_YES && i != BUTTON_NO) return;
    m_nHoveredChoice = -1;
    // Help sentence -1 is set only when the question voice is not playing, so the question's line
    // is not replaced while it speaks.
    if (!IsPlayingCodeSound(VOICE_QUESTION, Node_ZHdl())) SetHelpSentence(-1, -1.0f);
}

void ProfileLogicAgent::ProfileSelect(const InGameElementHdl&, long slot)
{
    SaveData* record = Record();
    // The slot becomes current in every mode; ConfirmSelect later wipes the current slot, not
    // m_nProfileToWipe.
    if (record) record->SetCurrentSlotIndex(s32(slot));
    if (m_nDeletionMode == MODE_NORMAL) {
        // A started profile gets its progress back, an empty one a new story.
        LevelAgent_Z* level = GetGameLevelAgent();
        if (MissionLogicManager* missions = level ? (MissionLogicManager*)level->GetMissionManager() : nullptr) {
            if (record && record->GetCurrentSlot().IsStarted()) missions->UpdateFromSave();
            else missions->InitMissions();
        }
        ExitGame();
        if (level) level->LaunchLevel(LevelAgent_Z::MENU_LEVEL, 1);
        return;
    }
    // In confirm mode, or for a slot outside 0..2, selection does nothing.
    if (m_nDeletionMode != MODE_ARMED || slot < 0 || slot > 2) return;
    ShowConfirm(1);
    for (int i = 0; i < 3; ++i) FrontEndScreen::SetActive(m_Buttons[i], 0, 1);
    m_nDeletionMode = MODE_CONFIRM;
    // During confirmation the trash and the marked slot are disabled, the other slots through the
    // loop above.
    FrontEndScreen::SetActive(m_Buttons[BUTTON_TRASH], 0, 0);
    m_nProfileToWipe = slot;
    FrontEndScreen::SetActive(m_Buttons[slot], 0, 0);
    PlayAnim(m_Buttons[slot], ANIM_MARKED);
    ChangeCurrentSound(VOICE_QUESTION, 1);
    m_nDefaultHelpSentence = m_nConfirmDefaultSentence;
    m_HelpText = InGameHUDTextHdl(m_SpareElement[1]);
    SetHelpSentence(HELP_QUESTION, GetSoundDuration(VOICE_QUESTION));
}

void ProfileLogicAgent::TrashSelect(const InGameElementHdl&, long)
{
    // Armed or confirming both drop back to normal; from normal, trash arms deletion.
    if (m_nDeletionMode != MODE_NORMAL) {
        m_nDeletionMode = MODE_NORMAL;
        SetVariant(m_Buttons[BUTTON_TRASH], TRASH_NORMAL);
    } else {
        m_nDeletionMode = MODE_ARMED;
        SetVariant(m_Buttons[BUTTON_TRASH], TRASH_ARMED);
    }
}

void ProfileLogicAgent::ConfirmSelect(const InGameElementHdl&, long yes)
{
    if (yes == 1) {
        SaveData* record = Record();
        const s32 slot = record ? record->GetCurrentSlotIndex() : -1;
        if (record) record->Clean(slot);
        // The wipe is saved on exit, and the slot's button is switched to the empty variant with
        // the wiped animation.
        SetSaveOnExit(1);
        if (slot >= 0 && slot < 3) {
            SetVariant(m_Buttons[slot], VARIANT_EMPTY);
            PlayAnim(m_Buttons[slot], ANIM_WIPED);
        }
    }
    // Yes or no, the screen returns to normal mode: the question voice stops, help goes back to
    // the main text and all three slots are enabled again.
    m_nDeletionMode = MODE_NORMAL;
    m_nProfileToWipe = -1;
    SetVariant(m_Buttons[BUTTON_TRASH], TRASH_NORMAL);
    FrontEndScreen::SetActive(m_Buttons[BUTTON_TRASH], 1, 1);
    StopCodeSound(VOICE_QUESTION, Node_ZHdl(), -1.0f);
    m_nDefaultHelpSentence = m_nNormalDefaultSentence;
    m_HelpText = InGameHUDTextHdl(m_SpareElement[0]);
    SetHelpSentence(-1, -1.0f);
    ShowConfirm(0);
    for (int i = 0; i < 3; ++i) FrontEndScreen::SetActive(m_Buttons[i], 1, 1);
}
