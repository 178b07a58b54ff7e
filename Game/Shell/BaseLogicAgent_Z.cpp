/*
 * Runs the logic shared by the game agents: message behaviours, game start and end, input
 * registration, HUD callbacks, a saving notice and code sounds. The five behaviours registered in
 * InitClass drain queued cursor, save and sound messages and pass them to ActionButtonDown,
 * CursorHover, EndSaveMessage and OnSequenceNext. StartGame and ExitGame pair InputStart with
 * InputEnd. ExitGame opens the saving notice when a save was requested, and the timed
 * MSG_SAVE_NOTICE_END closes it through EndSaveMessage, which may launch the next level. Code
 * sounds come from the agent's own table or, for the common id range, from the level agent; the
 * sound sequence plays one queued entry per timed MSG_SEQUENCE_NEXT.
 */
#include "Shell/BaseLogicAgent_Z.h"
#include "Shell/ScriptManager_Z.h"
#include "Shell/ScriptInputManager_Z.h"
#include "Hud/InGameHUDText.h"
#include "Hud/SentenceManager.h"
#include "Hud/InGameInteractive.h"
#include "Hud/InGameManager.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/LanguageManager_Z.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Services/CursorManager_Z.h"
#include "Services/InputPlatForm_Z.h"
#include "Services/RVLSaveManager_Z.h"
#include "Services/SoundManager_Z.h"
#include "ABC_Message_Game.h"
#include <cfloat>

namespace {

// ActionButtonDown tests this bit of an element's cursor state for button 2, PRESS_BIT_BUTTON_1
// for button 1 and PRESS_BIT_OTHER for any other button.
constexpr u32 PRESS_BIT_BUTTON_2 = 4;
constexpr u32 PRESS_BIT_BUTTON_1 = 8;
constexpr u32 PRESS_BIT_OTHER = 2;
// Button 1 (cursor B) falls back to ActionBack when no select info or callback handled the press.
constexpr long BUTTON_B = 1;
// The help line shows sentence 105, whose text is replaced by the chosen help sentence.
constexpr s32 HELP_SENTENCE = 105;

// The saving notice's HUD file, group and elements.
const Name_Z& InfoInclude() { static const Name_Z n("INFO"); return n; }
const Name_Z& InfoGroup() { static const Name_Z n("INFO_GRP"); return n; }
const Name_Z& InfoText() { static const Name_Z n("INFO_TEXT"); return n; }
const Name_Z& InfoBackground() { static const Name_Z n("INFO_BG"); return n; }

// The script manager's in-game HUD, or null without a script manager; every HUD step below is then
// skipped.
InGameManager* LogicHud()
{
    ScriptManager_Z* sm = GetGameScriptManager();
    return sm ? (InGameManager*)sm->m_InGameManager : nullptr;
}

// Looks the element up in the notice's group and include; null without a HUD.
InGameElement* InfoElement(InGameManager* hud, const Name_Z& element)
{
    return hud ? (InGameElement*)hud->FindNodeElementByName(InfoGroup(), element, InfoInclude()).GetPtr() : nullptr;
}

bool GenerationOn()
{
    const ClassManager_Z* cm = gData.m_pClassManager;
    return cm && cm->GetWriteMode();
}

// Both fall back to device 0, in which case they are equal and the keyboard context is skipped.
long CursorDevice() { return gData.m_pInput ? gData.m_pInput->GetCommonCursorDeviceNumber() : 0; }
long CommonInputDevice() { return gData.m_pInput ? gData.m_pInput->GetCommonInputDeviceNumber() : 0; }

} // namespace

BaseLogicAgent_Z::~BaseLogicAgent_Z() = default;

// The five handlers listed here are the behaviours this class declares.
void BaseLogicAgent_Z::InitClass()
{
    Agent_Z::InitClass();
    DeclareClass<BaseLogicAgent_Z>({&BaseLogicAgent_Z::OnActionButton, &BaseLogicAgent_Z::OnCursorFly,
                                    &BaseLogicAgent_Z::OnEndSaveMessage, &BaseLogicAgent_Z::OnSequenceSoundEnd,
                                    &BaseLogicAgent_Z::OnSoundEnd});
}

// -1 marks no start time, no level after save and no hovered choice. Reset applies the flag and
// the category again.
void BaseLogicAgent_Z::Init()
{
    SetFlags(AGENT_FLAG_RUN_IN_PAUSE);
    ActivateCategory(CATEGORY_DEFAULT);
    m_fStartTime = -1.0f;
    m_bNeedInput = 1;
    m_bCanStart = 1;
    m_bFreeOfExplanations = 1;
    m_bRunning = 0;
    m_bEnded = 0;
    m_bPaused = 0;
    m_bSavingNotice = 0;
    m_bSaveOnExit = 0;
    m_nLevelAfterSave = -1;
    m_bFadeAfterSave = 0;
    m_nHoveredChoice = -1;
    m_bSequenceSoundPlaying = 0;
    m_SavedHelpText = InGameHUDTextHdl();
}

// Keeps the loaded sound resources and the sequence nodes alive for the collector; when the base
// refuses, neither list is marked and 0 is returned.
int BaseLogicAgent_Z::MarkHandles()
{
    if (!Agent_Z::MarkHandles()) return 0;
    for (Sound_ZHdl& s : m_Sounds)
        if (BaseObject_Z* o = s) o->MarkHandles();
    for (SoundSeq& e : m_SoundSequence)
        if (BaseObject_Z* o = e.node) o->MarkHandles();
    return 1;
}

void BaseLogicAgent_Z::Reset()
{
    Agent_Z::Reset();
    ActivateCategory(CATEGORY_DEFAULT);
    SetFlags(AGENT_FLAG_RUN_IN_PAUSE);
}

// ---- behaviours -------------------------------------------------------------------------

int BaseLogicAgent_Z::OnActionButton(behavior_state_type call, ABC_Behavior* b)
{
    // The condition fires on any of the four cursor messages. The action drains every queued press
    // before any release, with A as button 2 and B as button 1, and reads the device before the
    // flush drops the message; several presses in one step are all handled.
    return Behave(&BaseLogicAgent_Z::OnActionButton, call, b, {}, [this](int value) -> int {
        if (value == BEHAVIOR_STEP_CONDITION)
            return Message(MSG_CURSOR_A_DOWN) || Message(MSG_CURSOR_B_DOWN) || Message(MSG_CURSOR_A_UP) ||
                   Message(MSG_CURSOR_B_UP);
        if (value != BEHAVIOR_STEP_ACTION) return BEHAVIOR_NO_CODE;
        for (;;) {
            if (Message(MSG_CURSOR_A_DOWN)) {
                const long device = long(GetLastMessageParam());
                FlushMessage(MSG_CURSOR_A_DOWN);
                ActionButtonDown(2, device);
            } else if (Message(MSG_CURSOR_B_DOWN)) {
                const long device = long(GetLastMessageParam());
                FlushMessage(MSG_CURSOR_B_DOWN);
                ActionButtonDown(1, device);
            } else break;
        }
        for (;;) {
            if (Message(MSG_CURSOR_A_UP)) {
                const long device = long(GetLastMessageParam());
                FlushMessage(MSG_CURSOR_A_UP);
                ActionButtonUp(2, device);
            } else if (Message(MSG_CURSOR_B_UP)) {
                const long device = long(GetLastMessageParam());
                FlushMessage(MSG_CURSOR_B_UP);
                ActionButtonUp(1, device);
            } else break;
        }
        return 1;
    });
}

int BaseLogicAgent_Z::OnCursorFly(behavior_state_type call, ABC_Behavior* b)
{
    // The sender of each message is the element hovered or left; all queued hovers and leaves are
    // handled in one step.
    return Behave(&BaseLogicAgent_Z::OnCursorFly, call, b, {}, [this](int value) -> int {
        if (value == BEHAVIOR_STEP_CONDITION) return Message(MSG_CURSOR_HOVER) || Message(MSG_CURSOR_LEAVE);
        if (value != BEHAVIOR_STEP_ACTION) return BEHAVIOR_NO_CODE;
        for (;;) {
            if (Message(MSG_CURSOR_HOVER)) {
                const InGameElementHdl element(GetLastMessageSender());
                FlushMessage(MSG_CURSOR_HOVER);
                CursorHover(element);
            } else if (Message(MSG_CURSOR_LEAVE)) {
                const InGameElementHdl element(GetLastMessageSender());
                FlushMessage(MSG_CURSOR_LEAVE);
                CursorLeave(element);
            } else break;
        }
        return 1;
    });
}

int BaseLogicAgent_Z::OnEndSaveMessage(behavior_state_type call, ABC_Behavior* b)
{
    // The notice ends before the message is flushed.
    return Behave(&BaseLogicAgent_Z::OnEndSaveMessage, call, b, {}, [this](int value) -> int {
        if (value == BEHAVIOR_STEP_CONDITION) return Message(MSG_SAVE_NOTICE_END);
        if (value != BEHAVIOR_STEP_ACTION) return BEHAVIOR_NO_CODE;
        EndSaveMessage();
        FlushMessage(MSG_SAVE_NOTICE_END);
        return 1;
    });
}

int BaseLogicAgent_Z::OnSequenceSoundEnd(behavior_state_type call, ABC_Behavior* b)
{
    // OnSequenceNext flushes the message itself.
    return Behave(&BaseLogicAgent_Z::OnSequenceSoundEnd, call, b, {}, [this](int value) -> int {
        if (value == BEHAVIOR_STEP_CONDITION) return Message(MSG_SEQUENCE_NEXT);
        if (value != BEHAVIOR_STEP_ACTION) return BEHAVIOR_NO_CODE;
        OnSequenceNext();
        return 1;
    });
}

// Message 276 only marks the end of the current sound.
int BaseLogicAgent_Z::OnSoundEnd(behavior_state_type call, ABC_Behavior* b)
{
    return Behave(&BaseLogicAgent_Z::OnSoundEnd, call, b, {}, [this](int value) -> int {
        if (value == BEHAVIOR_STEP_CONDITION) return Message(MSG_SOUND_END);
        if (value != BEHAVIOR_STEP_ACTION) return BEHAVIOR_NO_CODE;
        return 1;
    });
}

// ---- flow -------------------------------------------------------------------------------

void BaseLogicAgent_Z::SetGame(const Game_ZHdl& game)
{
    // InputStart, InputEnd and AddAndActivatePlayer read the handle set here.
    PrintMemoryStatus("SetGame");
    m_Game = game;
}

// Stores the index of the first character description whose model name matches; nothing changes
// when none does.
void BaseLogicAgent_Z::SetCurrentPlayer(const Name_Z& name)
{
    ScriptManager_Z* sm = GetGameScriptManager();
    LevelAgent_Z* level = GetGameLevelAgent();
    if (!sm || !level) return;
    for (int i = 0; i < sm->GetNbCharDesc(); ++i)
        if (const CharacterDescription* d = sm->GetCharDesc(i); d && d->GetModelName() == name) {
            level->GetCurrentSaveState()->SetCurrentPlayer(i);
            return;
        }
}

void BaseLogicAgent_Z::PrepareExplain()
{
    // m_bCanStart is cleared before the fade starts.
    m_bCanStart = 0;
    if (MenuManager* menu = GetGameMenuManager()) menu->StartFade(1, 0, 5);
}

// Appends a help sentence only when a language is set (-1 meaning none). BeginSaveMessage shows
// the last sentence, so any sentence added later takes its place.
void BaseLogicAgent_Z::PrepareGame()
{
    ScriptManager_Z* sm = GetGameScriptManager();
    const SentenceManager* sentences = sm ? (const SentenceManager*)sm->GetSentenceManager() : nullptr;
    // The saving notice shows the last help sentence: sentence 10008.
    if (sentences && sentences->GetLanguage() != -1) AddHelpSentence(sentences->GetSentence(10008));
}

// Starts the clock and input, then shows the cursor; ExitGame removes the input and hides the
// cursor again.
void BaseLogicAgent_Z::StartGame()
{
    PrintMemoryStatus("StartGame");
    InitGameTime();
    InputStart();
    if (CursorManager_Z* cursors = gData.m_pCursorManager) cursors->HideCursor(0, 0);
}

void BaseLogicAgent_Z::InitGameTime()
{
    // Without a script manager the start time is 0.
    m_fStartTime = gData.m_pScriptManager ? gData.m_pScriptManager->GetTime() : 0.0f;
    m_bRunning = 1;
    m_bEnded = 0;
    m_bPaused = 0;
}

// The reason is ignored; only the running and ended flags change.
void BaseLogicAgent_Z::EndGame(long)
{
    m_bRunning = 0;
    m_bEnded = 1;
}

// In write mode the method stops after the input and cursor steps. Otherwise the notice opens only
// when saving is enabled and a save was requested; in every other case the request is dropped, so
// a later exit does not save.
void BaseLogicAgent_Z::ExitGame()
{
    InputEnd();
    if (CursorManager_Z* cursors = gData.m_pCursorManager) cursors->HideCursor(1, 0);
    if (GenerationOn()) return;
    const RVLSaveManager_Z* saves = gData.m_pSaveManager;
    if (saves && saves->saveEnabled && m_bSaveOnExit) BeginSaveMessage();
    else m_bSaveOnExit = 0;
}

// The cursor device carries this agent. The player gets the common input device only when it
// differs from the cursor device, so one device is not given two contexts. InputEnd undoes these
// steps with the same tests.
void BaseLogicAgent_Z::InputStart()
{
    ScriptInputManager_Z* input = gData.m_pScriptInputManager;
    if (!input) return;
    const long cursor = CursorDevice();
    input->AddAgentToContextAndDevice(INPUT_CONTEXT_CURSOR, cursor, ABC_AgentHdl(GetHandle()));
    input->SetCurrentContext(cursor, INPUT_CONTEXT_CURSOR);
    Game_Z* game = m_Game;
    Agent_ZHdl player = game ? game->GetPlayerAgent(0) : Agent_ZHdl();
    if (player.IsValid() && CommonInputDevice() != cursor) {
        input->AddAgentToContextAndDevice(INPUT_CONTEXT_KEYBOARD, CommonInputDevice(), ABC_AgentHdl(player));
        input->SetCurrentContext(CommonInputDevice(), INPUT_CONTEXT_KEYBOARD);
    }
}

void BaseLogicAgent_Z::InputEnd()
{
    ScriptInputManager_Z* input = gData.m_pScriptInputManager;
    if (!input) return;
    const long cursor = CursorDevice();
    input->RemoveAgentFromContextAndDevice(INPUT_CONTEXT_CURSOR, cursor, ABC_AgentHdl(GetHandle()));
    input->SetCurrentContext(cursor, INPUT_CONTEXT_NULL);
    Game_Z* game = m_Game;
    Agent_ZHdl player = game ? game->GetPlayerAgent(0) : Agent_ZHdl();
    if (player.IsValid() && CommonInputDevice() != cursor) {
        input->RemoveAgentFromContextAndDevice(INPUT_CONTEXT_KEYBOARD, CommonInputDevice(), ABC_AgentHdl(player));
        input->SetCurrentContext(CommonInputDevice(), INPUT_CONTEXT_NULL);
    }
}

void BaseLogicAgent_Z::AddAndActivatePlayer()
{
    // Players are added only before the game has run; after StartGame or EndGame the call does
    // nothing.
    if (m_bRunning || m_bEnded) return;
    ScriptManager_Z* sm = GetGameScriptManager();
    LevelAgent_Z* level = GetGameLevelAgent();
    Game_Z* game = m_Game;
    if (!sm || !level || !game) return;
    // The index comes from the save state that SetCurrentPlayer fills; an out-of-range index is
    // reported and no player is added.
    const s32 index = level->GetCurrentSaveState()->GetCurrentPlayer();
    const CharacterDescription* d =
        index >= 0 && index < sm->GetNbCharDesc() ? (const CharacterDescription*)sm->GetCharDesc(index) : nullptr;
    if (!d) {
        ConsoleReport("BaseLogicAgent : no character description %d (%d loaded); no player added", int(index),
                      int(sm->GetNbCharDesc()));
        return;
    }
    game->AddGamePlayer(1, d->GetModelName(), d->GetAgentClassName(), 0);
    // The new player is activated as player 0.
    game->ActivatePlayer(0);
}

// ---- HUD --------------------------------------------------------------------------------

void BaseLogicAgent_Z::SetInGameManager() { m_SelectInfos.Flush(); }

// Besides the HUD reset, the select callbacks are dropped, as in SetInGameManager.
void BaseLogicAgent_Z::ResetInGameManager()
{
    if (InGameManager* hud = LogicHud()) hud->ResetInGame();
    m_SelectInfos.Flush();
}

void BaseLogicAgent_Z::HideIngameDatas(char hide)
{
    InGameManager* hud = LogicHud();
    if (!hud) return;
    if (hide) hud->HideInGame();
    else hud->UnHideInGame();
}

// A null receiver stands for this agent at dispatch time.
void BaseLogicAgent_Z::AddSelectInfo(const InGameElementHdl& element, ElementMethod method, long value,
                                     BaseLogicAgent_Z* receiver)
{
    SelectInfo info;
    info.receiver = receiver;
    info.method = method;
    info.value = value;
    info.element = element;
    m_SelectInfos.Add(info);
}

// Every entry with this key is updated. A new entry is appended only when none matched, so keys
// stay unique as long as entries come only from here.
void BaseLogicAgent_Z::SetActionCallBack(long key, ButtonMethod method, long value)
{
    bool found = false;
    for (ButtonCallBack& c : m_ButtonCallBacks)
        if (c.key == key) {
            c.method = method;
            c.value = value;
            found = true;
        }
    if (found) return;
    ButtonCallBack c;
    c.method = method;
    c.key = key;
    c.value = value;
    m_ButtonCallBacks.Add(c);
}

void BaseLogicAgent_Z::AddHelpSentence(const char* text)
{
    String_Z<1024> s;
    // A null text is stored as an empty sentence, so the indices used by SetHelpSentence stay in
    // step.
    s = text ? text : "";
    m_HelpSentences.Add(s);
}

// Shows a help text through sentence HELP_SENTENCE. Index -1 first drops pending MSG_SOUND_END
// timed messages, then shows the default sentence or, when there is none, the blank text. A stored
// index copies that text in. An out-of-range index, or no sentence manager, leaves the sentence's
// text as it was but still shows and refits it. time goes to FitScrollOnScreen.
void BaseLogicAgent_Z::SetHelpSentence(long index, f32 time)
{
    // Without a HUD text nothing is shown.
    if (!m_HelpText.IsValid()) return;
    InGameHUDText* help = m_HelpText;
    ScriptManager_Z* sm = GetGameScriptManager();
    SentenceManager* sentences = sm ? (SentenceManager*)sm->GetSentenceManager() : nullptr;
    String_Z<1024> text;
    if (index == -1) {
        if (gData.m_pScriptManager) gData.m_pScriptManager->FlushEveryTimedMessage(MSG_SOUND_END);
        if (m_nDefaultHelpSentence == -1) {
            help->ChangeTextID(0);      // the blank text
            return;
        }
        if (sentences) {
            text = sentences->GetSentence(m_nDefaultHelpSentence);
            sentences->ChangeSentence(HELP_SENTENCE, text);
        }
    } else if (index >= 0 && index < m_HelpSentences.GetSize() && sentences) {
        text = m_HelpSentences[index];
        sentences->ChangeSentence(HELP_SENTENCE, text);
    }
    help->ChangeTextID(HELP_SENTENCE);
    help->FitScrollOnScreen(time);
}

// ---- actions ----------------------------------------------------------------------------

namespace {

// Both registered interactive instances answer; anything else never records a press.
template <class Interactive> bool InteractivePressed(BaseObject_Z* o, u32 bit, bool& known)
{
    // known is set as soon as the type matches, even for an inactive element, so ElementPressed
    // tries no other type; the zero-time update refreshes the cursor state before its bit is read.
    Interactive* e = dynamic_cast<Interactive*>(o);
    if (!e) return false;
    known = true;
    if (!e->IsActive()) return false;
    e->Update(0.0f, 0);
    return (e->GetCursorState(0) & bit) != 0;
}

} // namespace

bool BaseLogicAgent_Z::ElementPressed(const InGameElementHdl& element, u32 bit)
{
    BaseObject_Z* o = element.GetPtr();
    bool known = false;
    const bool pressed = InteractivePressed<InGameInteractiveObject>(o, bit, known);
    if (known) return pressed;
    return InteractivePressed<InGameInteractiveText>(o, bit, known);
}

// Ignored while a level launch is pending or a fade runs. Every select info whose element reports
// the bit is called, then every callback with this button as its key; the device is not used.
void BaseLogicAgent_Z::ActionButtonDown(long button, long)
{
    const LevelAgent_Z* level = GetGameLevelAgent();
    const MenuManager* menu = GetGameMenuManager();
    if ((level && level->IsLaunchPending()) || (menu && menu->IsFadeRunning())) return;
    const u32 bit = button == 2 ? PRESS_BIT_BUTTON_2 : button == 1 ? PRESS_BIT_BUTTON_1 : PRESS_BIT_OTHER;
    bool handled = false;
    // A callback may change the tables: each is walked by index over a copy of its entry.
    for (int i = 0; i < m_SelectInfos.GetSize(); ++i) {
        const SelectInfo info = m_SelectInfos[i];
        if (!info.element.IsValid() || !info.method || !ElementPressed(info.element, bit)) continue;
        BaseLogicAgent_Z* target = info.receiver ? info.receiver : this;
        (target->*info.method)(info.element, info.value);
        handled = true;
    }
    for (int i = 0; i < m_ButtonCallBacks.GetSize(); ++i) {
        const ButtonCallBack c = m_ButtonCallBacks[i];
        if (c.key != button || !c.method) continue;
        (this->*c.method)(c.value);
        handled = true;
    }
    if (!handled && button == BUTTON_B) ActionBack();
}

// ---- pause ------------------------------------------------------------------------------

bool BaseLogicAgent_Z::PauseGame(long why)
{
    // The return value is true unless why is -1; the freeze category and the program pause are
    // applied either way.
    ActivateCategory(CATEGORY_GAME_FREEZED);
    ProgramPause();
    m_bPaused = 1;
    return why != -1;
}

// Undoes PauseGame in the same way, with the same return rule.
bool BaseLogicAgent_Z::StopPauseGame(long why)
{
    DeactivateCategory(CATEGORY_GAME_FREEZED);
    ProgramUnPause();
    m_bPaused = 0;
    return why != -1;
}

// ---- saving notice ----------------------------------------------------------------------

void BaseLogicAgent_Z::BeginSaveMessage()
{
    // The flag is raised before AutoSave so that a failing save can end the notice, which the
    // check below detects. The end message is timed to SAVING_NOTICE_TIME.
    m_bSavingNotice = 1;
    if (gData.m_pScriptManager)
        gData.m_pScriptManager->SendTimed(MSG_SAVE_NOTICE_END, this, SAVING_NOTICE_TIME, MSG_NO_PARAM);
    if (MenuManager* menu = GetGameMenuManager()) menu->AutoSave();
    if (!m_bSavingNotice) return;      // the save failed and ended the notice
    // The current help text is kept so EndSaveMessage can restore it.
    m_SavedHelpText = m_HelpText;
    InGameManager* hud = LogicHud();
    if (hud) {
        hud->HideInGame();
        hud->Activate();
    }
    // A missing "INFO_TEXT" (or one that is no text) leaves the notice without a text.
    InGameHUDText* text = dynamic_cast<InGameHUDText*>(InfoElement(hud, InfoText()));
    m_HelpText = text ? InGameHUDTextHdl(text->GetHandle()) : InGameHUDTextHdl();
    // Shows the last help sentence with no time limit; with no sentences stored the index is -1,
    // which shows the default sentence.
    SetHelpSentence(m_HelpSentences.GetSize() - 1, FLT_MAX);
    if (!hud) return;
    // 0 shows the include and the group that EndSaveMessage hides again with 1.
    hud->HideIncludeByName(InfoInclude(), 0);
    hud->HideGroupByName(InfoGroup(), 0, InfoInclude());
    // The background stands in for the fade that was running: shown only then.
    if (InGameElement* bg = InfoElement(hud, InfoBackground())) {
        MenuManager* menu = GetGameMenuManager();
        if (menu && menu->IsFadeRunning()) {
            menu->SetFadeRunning(0);
            bg->SetHidden(0);
        } else {
            bg->SetHidden(1);
        }
    }
}

// Undoes BeginSaveMessage: a shown background puts the fade flag back, the notice is hidden and
// the help text restored. With launch set it opens the level after save, or the menu level with 1
// when none was set; both level values are then reset.
void BaseLogicAgent_Z::EndSaveMessage(char launch)
{
    InGameManager* hud = LogicHud();
    // A missing "INFO_BG" counts as hidden: the fade flag is not set again.
    if (InGameElement* bg = InfoElement(hud, InfoBackground()); bg && !bg->IsHidden())
        if (MenuManager* menu = GetGameMenuManager()) menu->SetFadeRunning(1);
    if (hud) {
        hud->HideGroupByName(InfoGroup(), 1, InfoInclude());
        hud->HideIncludeByName(InfoInclude(), 1);
    }
    m_HelpText = m_SavedHelpText;
    m_bSaveOnExit = 0;
    m_bSavingNotice = 0;
    DeactivateCategory(CATEGORY_DEFAULT);
    if (launch)
        if (LevelAgent_Z* level = GetGameLevelAgent())
            level->LaunchLevel(m_nLevelAfterSave == -1 ? LevelAgent_Z::MENU_LEVEL : m_nLevelAfterSave,
                               m_nLevelAfterSave == -1 ? 1 : m_bFadeAfterSave);
    m_nLevelAfterSave = -1;
    m_bFadeAfterSave = 0;
}

// ---- code sounds ------------------------------------------------------------------------

void BaseLogicAgent_Z::LoadSoundsFiles(const char** paths, long n)
{
    PrintMemoryStatus("LoadSoundsFiles begin");
    // Loads once: a filled table is kept until UnLoadSoundsFiles empties it.
    if (m_Sounds.GetSize() != 0) return;
    if (!paths || n <= 0) return;
    ClassManager_Z* cm = gData.m_pClassManager;
    const LanguageManager_Z* languages = gData.m_pLanguageManager;
    // The table is sized n first, so id i comes from path i, and a path that fails leaves an empty
    // handle in its place.
    m_Sounds.SetSize(int(n));
    for (long i = 0; i < n; ++i) {
        m_Sounds[int(i)] = Sound_ZHdl();
        if (!paths[i] || !cm) continue;
        char localised[LanguageManager_Z::NAME_SIZE];
        if (languages) languages->LocalizeFileName(paths[i], localised);
        else snprintf(localised, sizeof(localised), "%s", paths[i]);
        if (!localised[0]) continue;    // too long: refused with a message
        m_Sounds[int(i)] = Sound_ZHdl(cm->GetResourceObject(localised));
    }
    PrintMemoryStatus("LoadSoundsFiles end");
}

// Each resource goes back to the class manager before the table is emptied, which lets
// LoadSoundsFiles load again.
void BaseLogicAgent_Z::UnLoadSoundsFiles()
{
    if (ClassManager_Z* cm = gData.m_pClassManager)
        for (Sound_ZHdl& s : m_Sounds) cm->RemoveResource(s);
    m_Sounds.Flush();
}

// Ids in the common range come from the level agent and never from this table; other ids index the
// table, and an empty or out-of-range entry gives an empty handle.
Sound_ZHdl BaseLogicAgent_Z::GetCodeSound(long id)
{
    if (id >= FIRST_COMMON_SOUND && id <= LAST_COMMON_SOUND) {
        LevelAgent_Z* level = GetGameLevelAgent();
        return level ? level->GetCodeSound(id) : Sound_ZHdl();
    }
    if (id >= 0 && id < m_Sounds.GetSize() && m_Sounds[int(id)].IsValid()) return m_Sounds[int(id)];
    return Sound_ZHdl();
}

// flags are added to the resource and stay set after the call. A looped sound already playing on
// node is not started again; a one-shot sound plays on each call.
void BaseLogicAgent_Z::PlayCodeSound(long id, char loop, Node_ZHdl node, unsigned long flags)
{
    Sound_ZHdl sound = GetCodeSound(id);
    Sound_Z* s = sound;
    SoundManager_Z* manager = gData.m_pSoundManager;
    if (!s || !manager) return;
    s->SetFlags(s->GetFlags() | u32(flags));
    if (loop) {
        s->SetFlags(s->GetFlags() | CODE_SOUND_LOOP);
        if (manager->IsSoundPlaying(sound, node, Node_ZHdl())) return;
    } else {
        s->SetFlags(s->GetFlags() & ~CODE_SOUND_LOOP);
    }
    // A sound the manager once could not place plays unplaced from then on.
    if (node.IsValid() && !(s->GetFlags() & CODE_SOUND_UNPLACED)) manager->PlaySound(sound, 15, node, Node_ZHdl());
    else manager->PlaySound(sound, 0, node, Node_ZHdl());
}

// Unlike PlayCodeSound, a one-shot sound is not restarted while it plays on node.
void BaseLogicAgent_Z::PlayCodeSoundIfNot(long id, char loop, Node_ZHdl node, unsigned long flags)
{
    Sound_ZHdl sound = GetCodeSound(id);
    SoundManager_Z* manager = gData.m_pSoundManager;
    if (!sound.IsValid() || !manager || manager->IsSoundPlaying(sound, node, Node_ZHdl())) return;
    PlayCodeSound(id, loop, node, flags);
}

void BaseLogicAgent_Z::StopCodeSound(long id, Node_ZHdl node, float fadeTime)
{
    Sound_ZHdl sound = GetCodeSound(id);
    Sound_Z* s = sound;
    SoundManager_Z* manager = gData.m_pSoundManager;
    if (!s || !manager) return;
    // The loop flag belongs to the resource: the stop must not lose it.
    const u32 looped = s->GetFlags() & CODE_SOUND_LOOP;
    s->SetFlags(s->GetFlags() & ~CODE_SOUND_LOOP);
    manager->StopSound(sound, node, fadeTime);
    s->SetFlags(s->GetFlags() | looped);
}

void BaseLogicAgent_Z::RemoveCodeSoundFlag(long id, unsigned long bits)
{
    if (Sound_Z* s = GetCodeSound(id)) s->SetFlags(s->GetFlags() & ~u32(bits));
}

// Stops the ids of the agent's own table, then the common range, skipping except; -1 is passed as
// the fade time.
void BaseLogicAgent_Z::StopAllCodeSounds(long except)
{
    for (long i = 0; i < m_Sounds.GetSize(); ++i)
        if (i != except) StopCodeSound(i, Node_ZHdl(), -1.0f);
    for (long id = FIRST_COMMON_SOUND; id <= LAST_COMMON_SOUND; ++id)
        if (id != except) StopCodeSound(id, Node_ZHdl(), -1.0f);
}

bool BaseLogicAgent_Z::IsPlayingCodeSound(long id, Node_ZHdl node)
{
    Sound_ZHdl sound = GetCodeSound(id);
    SoundManager_Z* manager = gData.m_pSoundManager;
    return sound.IsValid() && manager && manager->IsSoundPlaying(sound, node, Node_ZHdl());
}

void BaseLogicAgent_Z::SetVolumeCodeSound(long id, float volume)
{
    if (Sound_Z* s = GetCodeSound(id)) s->SetVolume(volume);
}

f32 BaseLogicAgent_Z::GetSoundDuration(long id)
{
    const Sound_Z* s = GetCodeSound(id);
    // -1 marks a missing sound; ChangeCurrentSound relies on it.
    return s ? s->GetLength() : -1.0f;
}

// Stops every other code sound and plays id once unless it already plays. With timed 1, the single
// pending MSG_SOUND_END is rescheduled to the sound's length: a 2.5-second sound gets its end
// message 2.5 seconds later.
void BaseLogicAgent_Z::ChangeCurrentSound(long id, char timed)
{
    StopAllCodeSounds(id);
    PlayCodeSoundIfNot(id, 0, Node_ZHdl(), 0);
    if (timed != 1) return;
    ABC_ScriptManager* runtime = gData.m_pScriptManager;
    if (!runtime) return;
    runtime->FlushEveryTimedMessage(MSG_SOUND_END);
    // Without a sound (length -1.0) the message comes at once.
    const f32 length = GetSoundDuration(id);
    runtime->SendTimed(MSG_SOUND_END, this, length > 0.0f ? length : 0.0f, MSG_NO_PARAM);
}

// ---- sound sequence ---------------------------------------------------------------------

void BaseLogicAgent_Z::AddSoundInSequence(long sound, Node_ZHdl node, long startValue, long endMessage, float gap)
{
    // startValue -1 sends no speaker message and endMessage -1 sends no end message; gap is added
    // after the sound's length.
    SoundSeq e;
    e.sound = sound;
    e.node = node;
    e.startValue = startValue;
    e.endMessage = endMessage;
    e.gap = gap;
    m_SoundSequence.Add(e);
}

f32 BaseLogicAgent_Z::GetSoundSequenceDuration()
{
    // Entries without a sound add nothing, gap included: sounds of 2.0 and 3.0 seconds with gaps
    // of 0.5 total 6.0.
    f32 total = 0.0f;
    for (const SoundSeq& e : m_SoundSequence)
        if (const Sound_Z* s = GetCodeSound(e.sound)) total += s->GetLength() + e.gap;
    return total;
}

// Plays only the head; the timed MSG_SEQUENCE_NEXT drives the rest. A head without a sound gets a
// zero delay, so it is skipped at once, and the playing flag blocks a second start.
void BaseLogicAgent_Z::StartSoundSequence()
{
    if (m_SoundSequence.GetSize() == 0 || m_bSequenceSoundPlaying) return;
    ABC_ScriptManager* runtime = gData.m_pScriptManager;
    const SoundSeq first = m_SoundSequence[0];
    f32 delay = 0.0f;
    if (const Sound_Z* s = GetCodeSound(first.sound)) {
        delay = s->GetLength() + first.gap;
        PlayCodeSound(first.sound, 0, first.node, 0);
        m_bSequenceSoundPlaying = 1;
        Node_Z* node = first.node;
        ABC_Agent* speaker = node ? dynamic_cast<ABC_Agent*>(node->GetAgent().GetPtr()) : nullptr;
        // The node's agent, when it is one, is told the start value.
        if (speaker && first.startValue != -1) Send(MSG_SPEAKER, speaker, f32(first.startValue));
    }
    if (runtime) runtime->SendTimed(MSG_SEQUENCE_NEXT, this, delay > 0.0f ? delay : 0.0f, MSG_NO_PARAM);
}

// Removes the head after sending its end message to this agent, then starts the next entry.
void BaseLogicAgent_Z::OnSequenceNext()
{
    FlushMessage(MSG_SEQUENCE_NEXT);
    if (m_SoundSequence.GetSize() == 0) return;
    const long endMessage = m_SoundSequence[0].endMessage;
    if (endMessage != -1) Send(int(endMessage), this, MSG_NO_PARAM);
    m_SoundSequence[0].node = Node_ZHdl();     // Remove moves the others down without a release
    m_SoundSequence.Remove(0);
    m_bSequenceSoundPlaying = 0;
    if (m_SoundSequence.GetSize() != 0) StartSoundSequence();
}

// Stops every queued sound, cancels the pending step message and empties the queue, so a new
// sequence can start.
void BaseLogicAgent_Z::StopSoundSequence()
{
    for (int i = 0; i < m_SoundSequence.GetSize(); ++i) {
        const SoundSeq e = m_SoundSequence[i];
        StopCodeSound(e.sound, e.node, -1.0f);
    }
    if (ABC_ScriptManager* runtime = gData.m_pScriptManager) runtime->FlushTimedMessagesTo(this, MSG_SEQUENCE_NEXT);
    m_SoundSequence.Flush();
    m_bSequenceSoundPlaying = 0;
}
