/*
 * Runs the save screen as a state machine. Update acts once on each display state and then parks
 * in STATE_WAIT, while STATE_CHECK polls the save manager's last error every CHECK_PERIOD and maps
 * it to the next screen. ButtonSelect records a press and its action and starts a menu fade.
 * NextView, once told the screen has faded out, turns the press into a confirmation question, the
 * pending action or a return to the previous screen. SetInGameManager must run before Update does
 * anything, since it finds the buttons and texts and sets m_bHudBuilt. The shared state is
 * m_nState, m_nPreviousState, m_nPendingAction, m_nLastButton and m_fCheckTimer.
 */
#include "Shell/SaveLogicAgent.h"
#include "FrontEndScreen.h"
#include "Shell/MenuManager.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Services/RVLSaveManager_Z.h"
#include "Os.h"

using namespace FrontEndScreen;

namespace {

// CONFIRM_GRP and the question text are looked up under this include.
const char* const CONFIRM_INCLUDE = "CONFIRM";
// The corrupt, no-space and create groups are looked up under this include.
const char* const MAIN_INCLUDE = "";
// Slots in m_HelpSentences. Init adds three entries so these indexes exist before SetInGameManager
// and ChangeConfirmSentence fill them.
constexpr int HELP_YES = 0, HELP_NO = 1, HELP_QUESTION = 2;
// Sentence ids whose text fills the yes and no help slots.
constexpr long SENTENCE_YES = 574, SENTENCE_NO = 575;

// One HUD group with its two buttons. SetInGameManager stores buttons[i] at m_Buttons[first + i],
// so a group's two buttons must have consecutive indexes.
struct GroupRow {
    const char* group;
    const char* include;
    const char* buttons[2];
    int first;                  // the button index of buttons[0]
};
// SetInGameManager and HideAllGroups walk every row, so a group added here starts hidden and has
// its buttons found.
const GroupRow kGroups[] = {
    {"CORRUPT_GRP", MAIN_INCLUDE, {"NOSAVE", "DELETE"}, SaveLogicAgent::BUTTON_NOSAVE},
    {"NOSPACE_GRP", MAIN_INCLUDE, {"NOSPACE", "MENU"}, SaveLogicAgent::BUTTON_NOSPACE},
    {"CREATE_GRP", MAIN_INCLUDE, {"CREATE", "NOCREATE"}, SaveLogicAgent::BUTTON_CREATE},
    {"CONFIRM_GRP", CONFIRM_INCLUDE, {"YES", "NO"}, SaveLogicAgent::BUTTON_YES},
};

// Pending action and question of the first six buttons.
struct ButtonRow {
    // State that NextView enters when this button's choice is confirmed with YES.
    long action;
    // Sentence id that QuestionSentence returns for the action; ChangeConfirmSentence shows it as
    // the question.
    long question;
};
// Indexed by button index in ButtonSelect. The three STATE_NO_SAVE rows share one question id, so
// QuestionSentence's first match gives the same text for any of them.
const ButtonRow kButtons[6] = {
    {SaveLogicAgent::STATE_SAVE, 9008},    {SaveLogicAgent::STATE_NO_SAVE, 9004},
    {SaveLogicAgent::STATE_NO_SAVE, 9004}, {SaveLogicAgent::STATE_DELETE, 9006},
    {SaveLogicAgent::STATE_NO_SAVE, 9004}, {SaveLogicAgent::STATE_DATA_MANAGER, 9007},
};

// Maps a display state to the sentence id of its info line. Any other state, such as STATE_CHECK
// or STATE_QUESTION, gives -1, and ChangeInfoSentence then leaves the info text untouched.
long InfoSentence(long state)
{
    switch (state) {
    case SaveLogicAgent::STATE_CREATE: return 9050;
    case SaveLogicAgent::STATE_SAVE: return 10008;
    case SaveLogicAgent::STATE_DAMAGED: return 10020;
    case SaveLogicAgent::STATE_NO_SPACE: return 10011;
    case SaveLogicAgent::STATE_NO_FILES: return 10012;
    default: return -1;
    }
}

// Scans kButtons in order and returns the first matching row's question. If no row holds the
// action it returns -1, and ChangeConfirmSentence then changes nothing.
long QuestionSentence(long action)
{
    for (const ButtonRow& r : kButtons)
        if (r.action == action) return r.question;
    return -1;
}

// True while the class manager is in write mode, and false with no class manager. When true,
// Update and ExitGame's level launch are skipped.
bool GenerationOn()
{
    const ClassManager_Z* cm = gData.m_pClassManager;
    return cm && cm->GetWriteMode();
}

// Replaces the text of sentence id with a copy held in a TEXT_SIZE buffer; nothing happens without
// a sentence manager.
void WriteRunTimeSentence(s32 id, const char* text)
{
    if (SentenceManager* s = Sentences()) {
        String_Z<SentenceManager::TEXT_SIZE> t;
        t = text;
        s->ChangeSentence(id, t);
    }
}

} // namespace

// Clears the updater's target before deactivating it, so the updater keeps no pointer to this
// agent.
SaveLogicAgent::~SaveLogicAgent()
{
    if (AgentUpdaterManipulator* u = m_Updater) {
        u->SetTarget(nullptr);
        u->Deactivate();
    }
}

// The base Init runs first, then the updater is started on this agent. A check timer of -1 makes
// the first STATE_CHECK poll run on the first Update that passes its gate.
void SaveLogicAgent::Init()
{
    BaseLogicAgent_Z::Init();
    m_Updater = AgentUpdaterManipulator::Start(this);
    SetFlags(AGENT_FLAG_RUN_IN_PAUSE);
    m_nState = STATE_CHECK;
    m_nPreviousState = STATE_CHECK;
    m_nLastButton = -1;
    m_fCheckTimer = -1.0f;
    m_bDataManagerAsked = 0;
    m_bHudBuilt = 0;
    m_HelpSentences.Flush();
    // One placeholder per HELP_ slot, so the size tests in SetInGameManager and
    // ChangeConfirmSentence pass.
    for (int i = 0; i < 3; ++i) AddHelpSentence("");
}

int SaveLogicAgent::MarkHandles()
{
    // When the base refuses, this returns 0 and marks nothing more.
    if (!BaseLogicAgent_Z::MarkHandles()) return 0;
    if (BaseObject_Z* u = m_Updater.GetPtr()) u->MarkHandles();
    for (InGameInteractiveObjectHdl& b : m_Buttons)
        if (BaseObject_Z* o = b.GetPtr()) o->MarkHandles();
    for (InGameHUDTextHdl* t : {&m_QuestionText, &m_InfoText})
        if (BaseObject_Z* o = t->GetPtr()) o->MarkHandles();
    return 1;
}

void SaveLogicAgent::PrepareGame()
{
    BaseLogicAgent_Z::PrepareGame();
    DefaultCursor();
    // Builds the HUD, so Update's m_bHudBuilt gate opens here, before the menu fade starts.
    SetInGameManager();
    MonoScreen(m_Game);
    if (MenuManager* menu = GetGameMenuManager()) menu->StartFade(1, 0, 6);
}

void SaveLogicAgent::ExitGame()
{
    BaseLogicAgent_Z::ExitGame();
    if (AgentUpdaterManipulator* u = m_Updater) u->Deactivate();
    // In write mode the level is not launched, but the updater is still deactivated.
    if (GenerationOn()) return;
    if (LevelAgent_Z* level = GetGameLevelAgent()) level->LaunchLevel(1, 1);
}

void SaveLogicAgent::ShowGroup(const char* group, const char* include, char show)
{
    InGameManager* hud = Hud();
    if (!hud) return;
    // Both calls use the same group and include: show reveals and activates the group, and 0 hides
    // and deactivates it.
    hud->HideGroupByName(Name_Z(group), show ? 0 : 1, Name_Z(include));
    hud->SetActiveGroupByName(Name_Z(group), show, show, Name_Z(include));
}

void SaveLogicAgent::HideAllGroups()
{
    for (const GroupRow& g : kGroups) ShowGroup(g.group, g.include, 0);
}

void SaveLogicAgent::SetInGameManager()
{
    BaseLogicAgent_Z::SetInGameManager();
    if (InGameManager* hud = Hud()) hud->InitInGame("Save", 1);
    // Each group starts hidden, and its two buttons are found under the group's include.
    for (const GroupRow& g : kGroups) {
        ShowGroup(g.group, g.include, 0);
        for (int i = 0; i < 2; ++i) m_Buttons[g.first + i] = FindButton(g.group, g.buttons[i], g.include);
    }
    // Only YES and NO report hover, matching CursorHover and CursorLeave, which ignore every other
    // index.
    ReportHover(m_Buttons[BUTTON_YES], this);
    ReportHover(m_Buttons[BUTTON_NO], this);
    m_QuestionText = FindText("TEXT_GRP", "CONFIRM_TXT", CONFIRM_INCLUDE);
    m_SpareElement[0] = InGameElementHdl(m_QuestionText);
    // The question text starts hidden with text id 0 and also serves as the help text.
    if (InGameHUDText* q = m_QuestionText) {
        q->SetHidden(1);
        q->ChangeTextID(0);
        m_HelpText = m_QuestionText;
    }
    m_InfoText = FindText("INFO_GRP", "INFO_TXT");
    if (InGameHUDText* info = m_InfoText) info->SetHidden(1);
    // Each button's index i is registered with it, and ButtonSelect receives it as index.
    for (int i = 0; i < NB_BUTTONS; ++i)
        AddSelectInfo(InGameElementHdl(m_Buttons[i]), static_cast<ElementMethod>(&SaveLogicAgent::ButtonSelect), i, this);
    m_nDefaultHelpSentence = 0;
    // Needs at least two slots; Init provides three.
    if (m_HelpSentences.GetSize() > HELP_NO) {
        m_HelpSentences[HELP_YES] = SentenceText(SENTENCE_YES);
        m_HelpSentences[HELP_NO] = SentenceText(SENTENCE_NO);
    }
    HideIngameDatas(0);
    m_bHudBuilt = 1;
}

// Copies the state's info sentence into the runtime sentence INFO_SENTENCE, points the info text
// at it and unhides it.
void SaveLogicAgent::ChangeInfoSentence()
{
    const long id = InfoSentence(m_nState);
    if (id == -1) return;
    WriteRunTimeSentence(INFO_SENTENCE, SentenceText(id));
    if (InGameHUDText* info = m_InfoText) {
        info->ChangeTextID(INFO_SENTENCE);
        info->SetHidden(0);
    }
}

// Writes the pending action's question into QUESTION_SENTENCE, shows it scrolled to fit and hides
// the info text. It also stores the question in the HELP_QUESTION slot so that CursorLeave can
// bring it back.
void SaveLogicAgent::ChangeConfirmSentence()
{
    const long id = QuestionSentence(m_nPendingAction);
    if (id == -1) return;
    const char* text = SentenceText(id);
    WriteRunTimeSentence(QUESTION_SENTENCE, text);
    if (InGameHUDText* q = m_QuestionText) {
        q->ChangeTextID(QUESTION_SENTENCE);
        q->SetHidden(0);
        q->FitScrollOnScreen(10.0f);
    }
    if (InGameHUDText* info = m_InfoText) info->SetHidden(1);
    if (m_HelpSentences.GetSize() > HELP_QUESTION) m_HelpSentences[HELP_QUESTION] = text;
}

void SaveLogicAgent::Update(float dt)
{
    // Nothing runs in write mode or before SetInGameManager has built the HUD.
    if (GenerationOn() || !m_bHudBuilt) return;
    bool check = false;
    switch (m_nState) {
    case STATE_CHECK:
        check = true;
        break;
    case STATE_DELETE:
        m_nPreviousState = STATE_DELETE;
        if (RVLSaveManager_Z* saves = gData.m_pSaveManager) saves->DeleteFile("save");
        // With a positive dt, the decrement further down takes a timer of 0 below zero in this
        // same frame, so the delete's result is read at once.
        m_fCheckTimer = 0.0f;
        check = true;
        // m_nPreviousState is STATE_DELETE here, so a SAVE_OK answer leads on to STATE_CREATE.
        m_nState = STATE_WAIT;
        break;
    case STATE_CREATE:
        ChangeInfoSentence();
        m_nPreviousState = STATE_CREATE;
        ShowGroup("CREATE_GRP", MAIN_INCLUDE, 1);
        m_nState = STATE_WAIT;
        break;
    case STATE_NO_SAVE:
        if (RVLSaveManager_Z* saves = gData.m_pSaveManager) saves->saveEnabled = 0;
        ExitGame();
        return;
    case STATE_SAVE:
        ChangeInfoSentence();
        m_nPreviousState = STATE_SAVE;
        // Back to polling with a full period, so the autosave has CHECK_PERIOD before its result
        // is read. SAVE_OK then exits because m_nPreviousState is STATE_SAVE.
        m_nState = STATE_CHECK;
        if (MenuManager* menu = GetGameMenuManager()) menu->AutoSave();
        m_fCheckTimer = CHECK_PERIOD;
        break;
    case STATE_QUESTION:
        ChangeConfirmSentence();
        ShowGroup("CONFIRM_GRP", CONFIRM_INCLUDE, 1);
        m_nState = STATE_WAIT;
        break;
    case STATE_DAMAGED:
        ChangeInfoSentence();
        m_nPreviousState = STATE_DAMAGED;
        ShowGroup("CORRUPT_GRP", MAIN_INCLUDE, 1);
        m_nState = STATE_WAIT;
        break;
    case STATE_NO_SPACE:
    case STATE_NO_FILES:
        ChangeInfoSentence();
        // Kept so that NO can return to this exact screen.
        m_nPreviousState = m_nState;
        ShowGroup("NOSPACE_GRP", MAIN_INCLUDE, 1);
        m_nState = STATE_WAIT;
        break;
    case STATE_DATA_MANAGER:
        // The program leaves for the console's data management; a host that keeps the process
        // (a test's exit hook) sees the request once and the screen stays still.
        if (!m_bDataManagerAsked) {
            m_bDataManagerAsked = 1;
            OSReturnToDataManager();
        }
        return;
    default:
        break;
    }
    // Trace: after Init the timer is -1, so it is not decremented, the STATE_CHECK poll runs at
    // once and the timer becomes CHECK_PERIOD. Later polls come each time the timer falls below
    // zero.
    if (m_fCheckTimer >= 0.0f) m_fCheckTimer -= dt;
    if (!check || m_fCheckTimer >= 0.0f) return;
    m_fCheckTimer = CHECK_PERIOD;
    RVLSaveManager_Z* saves = gData.m_pSaveManager;
    const long error = saves ? saves->GetLastError() : SAVE_ERR_INIT;
    switch (error) {
    case SAVE_OK:
        // SAVE_OK after a save exits, after a delete moves to the create screen, and otherwise
        // keeps polling.
        if (m_nPreviousState == STATE_SAVE) {
            ExitGame();
        } else if (m_nPreviousState == STATE_DELETE) {
            m_nState = STATE_CREATE;
            m_nPreviousState = STATE_CHECK;
        }
        break;
    // Both codes lead to the create screen.
    case 3:
    case SAVE_ERR_NOFILE:
        m_nState = STATE_CREATE;
        break;
    case SAVE_ERR_DIR: case SAVE_ERR_OPEN: case 8: case SAVE_ERR_CLOSE: case 10: case 15:
    case SAVE_ERR_DELETE: case SAVE_ERR_READ: case SAVE_ERR_ACCESS:
        // Every code in this list shows the damaged-save screen.
        m_nState = STATE_DAMAGED;
        break;
    case SAVE_ERR_NOSPACE:
        m_nState = STATE_NO_SPACE;
        break;
    case SAVE_ERR_NOFILES:
        m_nState = STATE_NO_FILES;
        break;
    // Any other code keeps the current state and polls again after CHECK_PERIOD.
    default:
        break;
    }
}

void SaveLogicAgent::ButtonSelect(const InGameElementHdl&, long index)
{
    m_nLastButton = index;
    // For indexes outside 0 to 5 the earlier pending action stays, so YES confirms what the last
    // main button asked.
    if (index >= 0 && index < 6) m_nPendingAction = kButtons[index].action;
    // NO parks Update in STATE_WAIT until NextView restores the previous screen.
    if (index == BUTTON_NO) m_nState = STATE_WAIT;
    if (MenuManager* menu = GetGameMenuManager()) menu->StartFade(0, 0, 7);
}

void SaveLogicAgent::NextView(char fadedOut)
{
    // Acts only once faded out. Every group and the question are hidden first, then the last press
    // picks the state. Trace: on the damaged screen, the button whose kButtons row holds
    // STATE_DELETE leads to STATE_QUESTION. YES then sets STATE_DELETE from m_nPendingAction,
    // while NO sets m_nPreviousState, STATE_DAMAGED, and Update shows the damaged group again.
    if (!fadedOut) return;
    HideAllGroups();
    if (InGameHUDText* q = m_QuestionText) q->SetHidden(1);
    if (m_nLastButton >= 0 && m_nLastButton < 6) m_nState = STATE_QUESTION;
    else if (m_nLastButton == BUTTON_YES) m_nState = m_nPendingAction;
    else if (m_nLastButton == BUTTON_NO) m_nState = m_nPreviousState;
}

int SaveLogicAgent::ButtonIndex(const InGameElementHdl& element) const
{
    // Matches by object pointer; an invalid element, or one that is no button, gives -1.
    if (!element.IsValid()) return -1;
    for (int i = 0; i < NB_BUTTONS; ++i)
        if (m_Buttons[i].IsValid() && m_Buttons[i].GetPtr() == element.GetPtr()) return i;
    return -1;
}

void SaveLogicAgent::CursorHover(const InGameElementHdl& element)
{
    const int i = ButtonIndex(element);
    if (i != BUTTON_YES && i != BUTTON_NO) return;
    // The common yes/no sound's length times the help line.
    const long sound = i == BUTTON_YES ? 0xfff0006 : 0xfff0007;
    ChangeCurrentSound(sound, 0);
    SetHelpSentence(i == BUTTON_YES ? HELP_YES : HELP_NO, GetSoundDuration(sound));
    // 0 for YES and 1 for NO; CursorLeave resets it to -1.
    m_nHoveredChoice = i == BUTTON_YES ? 0 : 1;
}

void SaveLogicAgent::CursorLeave(const InGameElementHdl& element)
{
    const int i = ButtonIndex(element);
    if (i != BUTTON_YES && i != BUTTON_NO) return;
    m_nHoveredChoice = -1;
    // Returns the help line to the question text, with -1 as the duration.
    SetHelpSentence(HELP_QUESTION, -1.0f);
}
