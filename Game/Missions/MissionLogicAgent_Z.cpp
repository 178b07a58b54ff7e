// The mission logic agent: the guide's explanation, the game's flow from its preparation to
// its exit, the pause with its quit question, the result cut-scene and its choice menu.
// The searchable objects and the detector are in MissionLogicAgentObjects.cpp.
#include "Missions/MissionLogicAgent_Z.h"
#include "Shell/ScriptManager_Z.h"
#include "Shell/ScriptInputManager_Z.h"
#include "Shell/LevelAgent_Z.h"
#include "Shell/MenuManager.h"
#include "Actors/GameMember_Z.h"
#include "Actors/Other_Z.h"
#include "Actors/Player_Z.h"
#include "Agents/AnimatedAgent_Z.h"
#include "Agents/GameManager_Z.h"
#include "Anim/Animation_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Hud/InGameManager.h"
#include "Hud/SentenceManager.h"
#include "Render/World_Z.h"
#include "Services/CursorManager_Z.h"
#include "Services/InputPlatForm_Z.h"
#include "ABC_Message_Game.h"
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Runs one mission's flow. SetInGameManager binds the pause panel's YES/NO buttons and caches help
// texts. PrepareExplain and StartExplain show the guide and loop its voice until button 2 calls
// EndExplain, and NextView with start 1 prepares the game once. EndGame stores the result in the
// save record and plays a jingle whose timed end message, or a direct call, launches the result
// cut-scene. MissionChoices binds that cut-scene's choice buttons, SetMissionChoice stores the
// answer and EndMissionRTC resets or exits. Each On... behaviour maps one runtime message to a
// handler, and the pause swaps player input for the cursor.
constexpr int NB_HELP_TEXTS = 4;
// Indexed by help-text number. SetInGameManager copies each sentence's text into m_HelpSentences
// at the same index, and PauseGame reads index PAUSE_HELP.
constexpr long HELP_SENTENCES[NB_HELP_TEXTS] = {575, 574, 556, 606};
constexpr long PAUSE_HELP = 2;              // help text 2: sentence 556
constexpr u32 ALL_GAME_AGENTS = 15;
constexpr long BUTTON_2 = 2;
constexpr long FADE_END_EXPLAIN = 7;
constexpr long RTC_FLAGS = 6;               // fade out first, hold the last picture
constexpr long RACE_LEVEL = 27;

const char* const CONFIRM_INCLUDE = "CONFIRM";
// Order matters: MissionChoices uses index 0 after the result cut-scene, 1 for a free talk, and 2
// + i for host HOSTS[i]. Entries 2 to 5 must stay aligned with HOSTS.
const char* const CHOICE_GROUPS[MissionLogicAgent_Z::NB_CHOICE_GROUPS] = {
    "MISSIONEND_GRP", "FREETALK_GRP", "FREETALK_MIRABINE_GRP", "FREETALK_COLIMAR_GRP", "FREETALK_VACHELLE_GRP",
    "FREETALK_LAPINET_GRP"};
// Matched by exact strcmp against a character description's name. Position i selects
// CHOICE_GROUPS[2 + i].
const char* const HOSTS[4] = {"Mirabine", "Colimar", "Vachelle", "Lapinet"};

// Null when there is no game script manager; every caller checks the result.
InGameManager* Hud()
{
    ScriptManager_Z* sm = GetGameScriptManager();
    return sm ? (InGameManager*)sm->m_InGameManager : nullptr;
}

SentenceManager* Sentences()
{
    ScriptManager_Z* sm = GetGameScriptManager();
    return sm ? (SentenceManager*)sm->GetSentenceManager() : nullptr;
}

// Always returns a non-null string, empty when the sentence manager or the sentence is missing.
// The result can go straight into snprintf's %s or a String_Z assignment.
const char* SentenceText(long id)
{
    const SentenceManager* s = Sentences();
    const char* text = s ? s->GetSentence(s32(id)) : nullptr;
    return text ? text : "";
}

// Returns an empty handle when no HUD exists, and callers then see a null element.
InGameElementHdl FindElement(const char* group, const char* element, const char* include = "")
{
    InGameManager* hud = Hud();
    return hud ? hud->FindNodeElementByName(Name_Z(group), Name_Z(element), Name_Z(include)) : InGameElementHdl();
}

// The animated agent on an element's node, when it has one.
AnimatedAgent_Z* ElementAgent(const InGameElementHdl& element)
{
    InGameElement* e = element;
    Node_Z* n = e ? (Node_Z*)e->GetNode().GetPtr() : nullptr;
    return n ? dynamic_cast<AnimatedAgent_Z*>(n->GetAgent().GetPtr()) : nullptr;
}

// Null without a level agent; every caller checks before reading or writing the result.
SaveData* Record()
{
    LevelAgent_Z* level = GetGameLevelAgent();
    return level ? level->GetCurrentSaveState() : nullptr;
}

CursorManager_Z* Cursors() { return gData.m_pCursorManager; }
// 0 when no input platform exists. ReturnToMainMenu treats cursor device 0 as no device.
long CursorDevice() { return gData.m_pInput ? gData.m_pInput->GetCommonCursorDeviceNumber() : 0; }
long CommonInputDevice() { return gData.m_pInput ? gData.m_pInput->GetCommonInputDeviceNumber() : 0; }

// Empty handle when the game or its world is missing, so callers must check validity before using
// the node.
Node_ZHdl WorldNode(const Game_ZHdl& game, const char* name)
{
    Game_Z* g = game;
    World_Z* w = g ? (World_Z*)g->GetWorld().GetPtr() : nullptr;
    return w ? w->GetNodeByName(Name_Z(name)) : Node_ZHdl();
}

// NOTE: a same-level teleport whose target id names no volume of the level would leave the
// dog's input suspended for good at the end of its fade: the teleport ends without a place.
void EndLostTeleport(MissionLogicManager* manager)
{
    long id = -1;
    char flag = 0;
    if (!manager) return;
    manager->GetTargetVolumeId(id, flag);
    // -1 means no target volume was requested, so there is no teleport to end.
    if (id == -1) return;
    ScriptManager_Z* sm = GetGameScriptManager();
    const Game_ZHdl main = sm ? sm->GetMainGame() : Game_ZHdl();
    const Game_Z* g = main;
    const Player_Z* player = g ? dynamic_cast<const Player_Z*>(g->GetPlayerAgent(0).GetPtr()) : nullptr;
    // Acts only while the first player's input looks held by a teleport: current input id -1 with
    // a saved id still kept. Otherwise input was never suspended or is already back.
    if (!player || player->GetInputId() != -1 || player->GetSavedInputId() == -1) return;
    ConsoleReport("MissionLogicAgent_Z : no teleport volume has the id %ld; the teleport ends where it began", id);
    TeleportVolume_Z::EndTeleport();
}

} // namespace

// LoadSounds passes the count 2, which must match this array's size.
const char* const MissionLogicAgent_Z::m_SoundFilesNames[2] = {
    "DB:>50_Sound>Dialog>Lip_Explain_s1.WAV",
    "DB:>50_Sound>Dialog>Lip_Explain_s2.WAV",
};

MissionLogicAgent_Z::~MissionLogicAgent_Z() = default;

void MissionLogicAgent_Z::InitClass()
{
    BaseLogicAgent_Z::InitClass();
    // Base class first, then this class's message behaviours; each entry wraps one runtime
    // message.
    DeclareClass<MissionLogicAgent_Z>({&MissionLogicAgent_Z::OnExplainAddAnim, &MissionLogicAgent_Z::OnExplainEnd,
                                       &MissionLogicAgent_Z::OnJingleEnd, &MissionLogicAgent_Z::OnRtcEnd,
                                       &MissionLogicAgent_Z::MapOpen, &MissionLogicAgent_Z::MapClosed,
                                       &MissionLogicAgent_Z::AlbumOpen, &MissionLogicAgent_Z::AlbumClosed,
                                       &MissionLogicAgent_Z::StarReady, &MissionLogicAgent_Z::ObjectAcquired,
                                       &MissionLogicAgent_Z::EndObjectAcquired,
                                       &MissionLogicAgent_Z::OnGiftExplainAddAnim,
                                       &MissionLogicAgent_Z::OnGiftExplainEnd, &MissionLogicAgent_Z::IORegistered,
                                       &MissionLogicAgent_Z::DetectorPulse});
}

void MissionLogicAgent_Z::Init()
{
    BaseLogicAgent_Z::Init();
    // The effects bank is created only when the script runtime exists; otherwise m_FxBank is left
    // untouched.
    if (ABC_ScriptManager* runtime = gData.m_pScriptManager) m_FxBank = Agent_ZHdl(runtime->NewAgent("FxBank_Z"));
    ActivateCategory(CATEGORY_DEFAULT);
    m_ExplainText = InGameHUDTextHdl();
    LevelAgent_Z* level = GetGameLevelAgent();
    m_MissionManager = level ? level->GetMissionManager() : MissionLogicManagerHdl();
    // Activates the level's mission manager and flushes its gathered info before a run begins.
    if (MissionLogicManager* manager = m_MissionManager) {
        manager->Activate();
        manager->FlushInfo();
    }
    m_SelectedCharacter = Agent_ZHdl();
    m_LastPickedAgent = Agent_ZHdl();
    m_bPickFlag = 0;
    m_bPickRefresh = 1;
    m_nSelectedTargetType = -1;
    m_nLastAskedTargetType = -1;
    // MissionChoices reads this kind to pick the choice menu and sets it back to RTC_NONE.
    m_nRtcKind = RTC_NONE;
    // -1 means no answer. EndMissionRTC treats anything but 0, including -1, as a request to exit.
    m_nMissionChoice = -1;
    m_bTrainBoard = 0;
    m_bDetectorShown = 0;
    m_nPauseSound = -1;
    // Four empty slots; SetInGameManager fills them once the sentence manager can be reached.
    m_HelpSentences.SetSize(NB_HELP_TEXTS);
    for (String_Z<1024>& text : m_HelpSentences) text = "";
    m_nFirstUnlockedArtwork = -1;
    m_bFreeInput = 1;
    // Set by ActivateValidation when the pause panel opens and restored when it closes.
    m_bCursorWasHidden = 0;
}

int MissionLogicAgent_Z::MarkHandles()
{
    // When the base marking fails, returns 0 without marking the effects bank or the objects.
    if (!BaseLogicAgent_Z::MarkHandles()) return 0;
    if (BaseObject_Z* fx = m_FxBank.GetPtr()) fx->MarkHandles();
    MarkObjectHandles();
    return 1;
}

// ---- behaviours -------------------------------------------------------------------------

int MissionLogicAgent_Z::OnExplainAddAnim(behavior_state_type call, ABC_Behavior* b)
{
    // BehaveOnMessage waits for the message and then calls the handler. Every behaviour below
    // follows this pattern with its own message and handler.
    return BehaveOnMessage(&MissionLogicAgent_Z::OnExplainAddAnim, call, b, {}, MSG_EXPLAIN_ADD_ANIM,
                           &MissionLogicAgent_Z::DoExplainAddAnim);
}

int MissionLogicAgent_Z::OnExplainEnd(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&MissionLogicAgent_Z::OnExplainEnd, call, b, {}, MSG_EXPLAIN_END,
                           &MissionLogicAgent_Z::DoExplainEnd);
}

int MissionLogicAgent_Z::OnJingleEnd(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&MissionLogicAgent_Z::OnJingleEnd, call, b, {}, MSG_JINGLE_END,
                           &MissionLogicAgent_Z::DoJingleEnd);
}

int MissionLogicAgent_Z::OnRtcEnd(behavior_state_type call, ABC_Behavior* b)
{
    // The end of the result cut-scene goes to EndMissionRTC, which resets or exits depending on
    // the stored choice.
    return BehaveOnMessage(&MissionLogicAgent_Z::OnRtcEnd, call, b, {}, MSG_RTC_END, &MissionLogicAgent_Z::EndMissionRTC);
}

int MissionLogicAgent_Z::MapOpen(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&MissionLogicAgent_Z::MapOpen, call, b, {}, MSG_MAP_OPEN, &MissionLogicAgent_Z::DoMapOpen);
}

int MissionLogicAgent_Z::MapClosed(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&MissionLogicAgent_Z::MapClosed, call, b, {}, MSG_MAP_CLOSED, &MissionLogicAgent_Z::DoMapClosed);
}

int MissionLogicAgent_Z::AlbumOpen(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&MissionLogicAgent_Z::AlbumOpen, call, b, {}, MSG_ALBUM_OPEN, &MissionLogicAgent_Z::DoAlbumOpen);
}

int MissionLogicAgent_Z::AlbumClosed(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&MissionLogicAgent_Z::AlbumClosed, call, b, {}, MSG_ALBUM_CLOSED,
                           &MissionLogicAgent_Z::DoAlbumClosed);
}

int MissionLogicAgent_Z::StarReady(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&MissionLogicAgent_Z::StarReady, call, b, {}, MSG_STAR_READY, &MissionLogicAgent_Z::DoStarReady);
}

int MissionLogicAgent_Z::ObjectAcquired(behavior_state_type call, ABC_Behavior* b)
{
    // Triggered by the gain pop-up's end message.
    return BehaveOnMessage(&MissionLogicAgent_Z::ObjectAcquired, call, b, {}, MSG_GAIN_POPUP_END,
                           &MissionLogicAgent_Z::DoObjectAcquired);
}

int MissionLogicAgent_Z::EndObjectAcquired(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&MissionLogicAgent_Z::EndObjectAcquired, call, b, {}, MSG_OBJECT_ACQUIRED_END,
                           &MissionLogicAgent_Z::DoEndObjectAcquired);
}

int MissionLogicAgent_Z::OnGiftExplainAddAnim(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&MissionLogicAgent_Z::OnGiftExplainAddAnim, call, b, {}, MSG_GIFT_EXPLAIN_ADD_ANIM,
                           &MissionLogicAgent_Z::DoGiftExplainAddAnim);
}

int MissionLogicAgent_Z::OnGiftExplainEnd(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&MissionLogicAgent_Z::OnGiftExplainEnd, call, b, {}, MSG_GIFT_EXPLAIN_END,
                           &MissionLogicAgent_Z::DoGiftExplainEnd);
}

void MissionLogicAgent_Z::DoExplainAddAnim()
{
    // Reached through the timed message PrepareExplain sends after one play of the talk animation.
    // It moves the guide to the waiting animation.
    if (AnimatedAgent_Z* guide = ElementAgent(m_GuideElement)) guide->SetAnim(ANIM_EXPLAIN_WAIT, 0);
}

// The last sound of the sequence carries MSG_EXPLAIN_END, so re-queuing here repeats the
// explanation until EndExplain stops it.
void MissionLogicAgent_Z::DoExplainEnd() { QueueExplainSounds(); }

void MissionLogicAgent_Z::DoJingleEnd()
{
    if (CursorManager_Z* cursors = Cursors()) cursors->ChangeState(Name_Z("Default"), 0);
    // Reads back the result EndGame stored; without a record, -1 is passed to choose the
    // cut-scene.
    const SaveData* record = Record();
    LaunchRtcFromProgress(record ? record->GetLastResult() : -1);
}

// ---- explanation ------------------------------------------------------------------------

void MissionLogicAgent_Z::SetGame(const Game_ZHdl& game) { BaseLogicAgent_Z::SetGame(game); }

void MissionLogicAgent_Z::SetInGameManager()
{
    BaseLogicAgent_Z::SetInGameManager();
    InGameManager* hud = Hud();
    m_DetectorElement = FindElement("ACCESSORIES_GRP", "DETECTOR_OBJ", "ACCESSORIES");
    m_WiiMoveElement = FindElement("ACCESSORIES_GRP", "WIIMOVE_OBJ", "ACCESSORIES");
    const char* const names[2] = {"NO", "YES"};
    // Index 0 is NO and 1 is YES. The index is the value ConfirmSelect receives: 1 exits the game,
    // 0 only ends the pause.
    for (int i = 0; i < 2; ++i) {
        auto* button = dynamic_cast<InGameInteractiveObject*>(FindElement("CONFIRM_GRP", names[i], CONFIRM_INCLUDE).GetPtr());
        // A missing button leaves an empty slot and gets no messages or select callback.
        m_ConfirmButtons[i] = button ? InGameInteractiveObjectHdl(button->GetHandle()) : InGameInteractiveObjectHdl();
        if (!button) continue;
        button->SetMsgAgent(Agent_ZHdl(GetHandle()));
        button->m_EventMessages[InGameInteractiveObject::EVENT_HOVER] = MSG_CURSOR_HOVER;
        button->m_EventMessages[InGameInteractiveObject::EVENT_LEAVE] = MSG_CURSOR_LEAVE;
        AddSelectInfo(InGameElementHdl(button->GetHandle()), static_cast<ElementMethod>(&MissionLogicAgent_Z::ConfirmSelect),
                      i);
    }
    // The include is hidden and the panel deactivated without switching input (switchInput 0), so
    // the pause panel starts out hidden.
    HUD_Init();
    if (hud) hud->HideIncludeByName(Name_Z(CONFIRM_INCLUDE), 0);
    ActivateValidation(0, 0);
    if (auto* help = dynamic_cast<InGameHUDText*>(FindElement("TEXT_GRP", "CONFIRM_TXT", CONFIRM_INCLUDE).GetPtr())) {
        help->SetHidden(1);
        m_HelpText = InGameHUDTextHdl(help->GetHandle());
    }
    // Grows the array back to four entries if it is shorter, so the indexed writes below stay in
    // range.
    if (m_HelpSentences.GetSize() < NB_HELP_TEXTS) m_HelpSentences.SetSize(NB_HELP_TEXTS);
    // Texts are copied here, where the sentence manager can be reached; a missing sentence leaves
    // "".
    for (int i = 0; i < NB_HELP_TEXTS; ++i) m_HelpSentences[i] = SentenceText(HELP_SENTENCES[i]);
}

void MissionLogicAgent_Z::PrepareExplain()
{
    BaseLogicAgent_Z::PrepareExplain();
    InGameManager* hud = Hud();
    if (hud) hud->InitInGame("Explain", 1);
    m_GuideElement = FindElement("EXPLAIN_GRP", "SPRUNEL_OBJ");
    if (InGameElement* guide = m_GuideElement) {
        guide->SetHidden(0);
        if (AnimatedAgent_Z* agent = ElementAgent(m_GuideElement)) {
            agent->SetFlags(AGENT_FLAG_LIPSYNC);
            f32 duration = 0.0f;
            Animation_ZHdl anim = agent->GetAnimation(ANIM_EXPLAIN_TALK);
            // Play time is duration divided by speed: 4 s at speed 2 gives 2 s. With no animation
            // or zero speed it stays 0, so MSG_EXPLAIN_ADD_ANIM comes at once.
            if (const Animation_Z* a = anim; a && a->GetSpeed() != 0.0f) duration = a->GetDuration() / a->GetSpeed();
            agent->SetAnim(ANIM_EXPLAIN_TALK, 0);
            // Switches to the waiting animation after one talk cycle; EndExplain flushes this
            // message if the explanation ends first.
            if (ABC_ScriptManager* runtime = gData.m_pScriptManager)
                runtime->SendTimed(MSG_EXPLAIN_ADD_ANIM, this, duration, MSG_NO_PARAM);
        }
    }
    if (InGameElement* bg = FindElement("EXPLAIN_GRP", "EXPLAINBG_OBJ")) bg->SetHidden(0);
    auto* text = dynamic_cast<InGameHUDText*>(FindElement("EXPLAIN_VP_GRP", "EXPLAIN_TXT").GetPtr());
    m_ExplainText = text ? InGameHUDTextHdl(text->GetHandle()) : InGameHUDTextHdl();
    // Kept hidden until SetExplainSentence writes its text.
    if (text) text->SetHidden(1);
}

void MissionLogicAgent_Z::LoadSounds() { LoadSoundsFiles(const_cast<const char**>(m_SoundFilesNames), 2); }

void MissionLogicAgent_Z::AddExplainSound(long soundIndex)
{
    InGameElement* guide = m_GuideElement;
    // Each sound plays on the guide's node, or on an empty node without a guide, followed by
    // EXPLAIN_SOUND_GAP.
    AddSoundInSequence(soundIndex, guide ? guide->GetNode() : Node_ZHdl(), -1, -1, EXPLAIN_SOUND_GAP);
}

void MissionLogicAgent_Z::SetExplainSentence(long sentenceId)
{
    String_Z<SentenceManager::TEXT_SIZE> text;
    // With -1 only EXPLAIN_SENTENCE is shown. Otherwise the given sentence comes first with one
    // space between, so texts "A" and "B" give "A B".
    if (sentenceId == -1) {
        text = SentenceText(EXPLAIN_SENTENCE);
    } else {
        char line[SentenceManager::TEXT_SIZE];
        // A text too long for the slot is cut at its size.
        snprintf(line, sizeof(line), "%s %s", SentenceText(sentenceId), SentenceText(EXPLAIN_SENTENCE));
        text = line;
    }
    // The combined text replaces the HELP_SENTENCE slot, and the explain text is then pointed at
    // that slot.
    if (SentenceManager* sentences = Sentences()) sentences->ChangeSentence(s32(HELP_SENTENCE), text);
    if (InGameHUDText* t = m_ExplainText) {
        t->ChangeTextID(HELP_SENTENCE);
        t->SetHidden(0);
        // Scroll time spans the fixed explain time plus the queued sound sequence, so the text
        // keeps moving while the voice plays.
        t->FitScrollOnScreen(EXPLAIN_SCROLL_TIME + GetSoundSequenceDuration());
    }
}

void MissionLogicAgent_Z::StartExplain()
{
    BaseLogicAgent_Z::StartExplain();
    if (m_SoundSequence.GetSize() != 0) {
        // Copies the queued sound ids so QueueExplainSounds can rebuild the same sequence each
        // time it finishes.
        m_ExplainSounds.Flush();
        for (const SoundSeq& e : m_SoundSequence) m_ExplainSounds.Add(e.sound);
        // Giving the last sound the end message and the repeat gap turns the one-shot sequence
        // into a loop through DoExplainEnd.
        SoundSeq& last = m_SoundSequence[m_SoundSequence.GetSize() - 1];
        last.endMessage = MSG_EXPLAIN_END;
        last.gap = EXPLAIN_REPEAT_GAP;
        StartSoundSequence();
    }
    InputStart();
    if (CursorManager_Z* cursors = Cursors()) cursors->HideCursor(1, 0);
    // Button 2 ends the explanation at any moment, with or without sounds.
    SetActionCallBack(BUTTON_2, static_cast<ButtonMethod>(&MissionLogicAgent_Z::EndExplain), -1);
}

void MissionLogicAgent_Z::QueueExplainSounds()
{
    // Nothing to replay without stored sounds. When sounds are stored, the loop below adds at
    // least one entry, so the last-entry access stays in range.
    if (m_ExplainSounds.GetSize() == 0) return;
    for (long sound : m_ExplainSounds) AddExplainSound(sound);
    SoundSeq& last = m_SoundSequence[m_SoundSequence.GetSize() - 1];
    last.endMessage = MSG_EXPLAIN_END;
    last.gap = EXPLAIN_REPEAT_GAP;
    StartSoundSequence();
}

void MissionLogicAgent_Z::EndExplain(long)
{
    // Stopped first, so no further MSG_EXPLAIN_END re-queues the explanation.
    StopSoundSequence();
    InputEnd();
    if (CursorManager_Z* cursors = Cursors()) cursors->HideCursor(1, 0);
    // Clears the callbacks, so button 2 no longer reaches EndExplain.
    m_ButtonCallBacks.Flush();
    if (MenuManager* menu = GetGameMenuManager()) menu->StartFade(0, 0, FADE_END_EXPLAIN);
    // Drops a pending switch to the waiting animation that would act on a finished explanation.
    if (ABC_ScriptManager* runtime = gData.m_pScriptManager) runtime->FlushTimedMessagesTo(this, MSG_EXPLAIN_ADD_ANIM);
    // Plays the music stored by StoreTheMusic, or nothing when none was stored.
    PlayTheStoredMusic();
}

void MissionLogicAgent_Z::NextView(char start)
{
    MissionLogicManager* manager = m_MissionManager;
    TeleportVolume_ZHdl volume = manager ? manager->GetTargetVolume() : TeleportVolume_ZHdl();
    // Any start other than 1 ends the teleport. Without a target volume, EndLostTeleport frees a
    // teleport that has no place.
    if (start != 1) {
        if (TeleportVolume_Z* v = volume) v->TeleportEnd();
        else EndLostTeleport(manager);
        return;
    }
    if (TeleportVolume_Z* v = volume) v->TeleportStart();
    // Only the first start resets the HUD and prepares the game; later calls only start the
    // teleport.
    if (m_bCanStart) return;
    m_bCanStart = 1;
    ResetInGameManager();
    PrepareGame();
}

void MissionLogicAgent_Z::PrepareGame()
{
    BaseLogicAgent_Z::PrepareGame();
    if (Game_Z* game = m_Game) game->SendMessage(ALL_GAME_AGENTS, MSG_REGISTER, MSG_NO_PARAM);
    ScriptManager_Z* sm = GetGameScriptManager();
    const Game_ZHdl main = sm ? sm->GetMainGame() : Game_ZHdl();
    // The train agent comes from the main game's "Train" node and is empty when the node is
    // missing.
    Node_ZHdl train = WorldNode(main, "Train");
    Node_Z* t = train;
    m_TrainAgent = t ? Agent_ZHdl(t->GetAgent()) : Agent_ZHdl();
    HUD_PrepareMenu();
}

void MissionLogicAgent_Z::StartGame()
{
    BaseLogicAgent_Z::StartGame();
    if (MissionLogicManager* manager = m_MissionManager) {
        TeleportVolume_ZHdl volume = manager->GetTargetVolume();
        if (TeleportVolume_Z* v = volume) v->TeleportEnd();
    }
    SaveData* record = Record();
    // Clears a previous run's result, so ExitGame without EndGame counts as no success.
    if (record) record->SetLastResult(-1);
    if (MissionLogicManager* manager = m_MissionManager)
        if (const LevelAgent_Z* level = GetGameLevelAgent())
            manager->SetCurrentMission(manager->GetMissionFromLevelId(level->GetCurrentLevel()));
    HUD_Start();
}

void MissionLogicAgent_Z::EndGame(long result)
{
    BaseLogicAgent_Z::EndGame(result);
    if (SaveData* record = Record()) {
        // Stored first, because DoJingleEnd and ExitGame read it back from the record.
        record->SetLastResult(s32(result));
        SaveSlot slot = record->GetCurrentSlot();
        const s32 game = slot.GetGame();
        // Success is marked only when the result is exactly 1 and the game id is known (not -1)
        // and not yet successful.
        if (game != -1 && result == 1 && slot.GetGameSuccess(game) == 0) slot.SetGameSuccess(game, 1);
    }
    // Any non-zero result, for example 2, plays the win jingle; only 0 plays the lose jingle.
    const long jingle = result != 0 ? SOUND_WIN : SOUND_LOSE;
    // With a valid jingle, the cut-scene waits for MSG_JINGLE_END. Without one, the code below
    // launches it at once.
    if (GetCodeSound(jingle).IsValid()) {
        PlayCodeSound(jingle, 0, Node_ZHdl(), 0);
        if (ABC_ScriptManager* runtime = gData.m_pScriptManager)
            // A sound of unknown length (-1.0) ends the jingle at once.
            runtime->SendTimed(MSG_JINGLE_END, this, std::max(0.0f, GetSoundDuration(jingle)), MSG_NO_PARAM);
        return;
    }
    if (CursorManager_Z* cursors = Cursors()) cursors->ChangeState(Name_Z("Default"), 0);
    LaunchRtcFromProgress(result);
}

void MissionLogicAgent_Z::ExitGame()
{
    if (Game_Z* game = m_Game) {
        Agent_ZHdl first = game->GetPlayerAgent(0);
        if (Player_Z* player = dynamic_cast<Player_Z*>(first.GetPtr())) player->SuspendInput();
    }
    s32 result = -1;
    if (SaveData* record = Record()) {
        // Read and then cleared in the record, so a later exit cannot reuse this run's result.
        result = record->GetLastResult();
        record->SetLastResult(-1);
    }
    MissionLogicManager* manager = m_MissionManager;
    // Only a result above 0 is a success (any non-zero result played the win jingle).
    if (manager) manager->EndCurrentMission(result > 0 ? 1 : 0);
    BaseLogicAgent_Z::ExitGame();
    if (manager) {
        // The manager is deactivated before it returns to the previous level.
        manager->Deactivate();
        manager->ReturnToPreviousLevel();
    }
}

void MissionLogicAgent_Z::Reset()
{
    BaseLogicAgent_Z::Reset();
    // The replay's exit shows no saving notice; the request stays for the real exit.
    const u8 saveRequested = m_bSaveOnExit;
    m_bSaveOnExit = 0;
    BaseLogicAgent_Z::ExitGame();
    m_bSaveOnExit = saveRequested;
    // After the base exit, the HUD, interactive objects and mission info are reset and the
    // explanation is prepared again, so a replay starts from the explanation.
    ResetInGameManager();
    FlushInteractiveObjects();
    if (MissionLogicManager* manager = m_MissionManager) manager->FlushInfo();
    PrepareExplain();
}

void MissionLogicAgent_Z::HideIngameDatas(char hide)
{
    BaseLogicAgent_Z::HideIngameDatas(hide);
    if (CursorManager_Z* cursors = Cursors()) cursors->HideCursor(hide, 0);
}

// A name longer than the buffer is truncated. A null name stores "", which PlayTheStoredMusic
// treats as no music.
void MissionLogicAgent_Z::StoreTheMusic(char* name) { snprintf(m_szMusic, sizeof(m_szMusic), "%s", name ? name : ""); }

void MissionLogicAgent_Z::SetMusicAfterExplain(char* name) { StoreTheMusic(name); }

void MissionLogicAgent_Z::PlayTheStoredMusic()
{
    if (!m_szMusic[0]) return;
    if (LevelAgent_Z* level = GetGameLevelAgent()) level->StartMusic(m_szMusic, 1);
}

namespace {
// Every player agent of the main game that resolves to a Player_Z.
template <class F> void ForEachMainPlayer(ScriptManager_Z* sm, F f)
{
    const Game_ZHdl main = sm ? sm->GetMainGame() : Game_ZHdl();
    Game_Z* game = main;
    if (!game) return;
    // Indices run from 0 to GetNbPlayers() - 1; agents that are not Player_Z are skipped.
    for (long i = 0; i < game->GetNbPlayers(); ++i) {
        Agent_ZHdl agent = game->GetPlayerAgent(i);
        if (Player_Z* player = dynamic_cast<Player_Z*>(agent.GetPtr())) f(*player);
    }
}
} // namespace

void MissionLogicAgent_Z::SuspendPlayersInput()
{
    ForEachMainPlayer(GetGameScriptManager(), [](Player_Z& p) { p.SuspendInput(); });
}

void MissionLogicAgent_Z::RestorePlayersInput()
{
    ForEachMainPlayer(GetGameScriptManager(), [](Player_Z& p) { p.RestoreInput(); });
}

// ---- pause ------------------------------------------------------------------------------

bool MissionLogicAgent_Z::IsPauseAvailable()
{
    ScriptManager_Z* sm = GetGameScriptManager();
    GameManager_Z* gm = gData.m_pGameManager;
    const Game_ZHdl main = sm ? sm->GetMainGame() : Game_ZHdl();
    // Refused while a cut-scene runs for the main game, a level launch is pending or a fade runs.
    // The flags then need a started, running, unpaused game with explanations over, not ended and
    // no saving notice.
    if (gm && main.IsValid() && gm->IsRtcActive(gm->GetGameId(main), -1)) return false;
    const LevelAgent_Z* level = GetGameLevelAgent();
    if (level && level->IsLaunchPending()) return false;
    const MenuManager* menu = GetGameMenuManager();
    if (menu && menu->IsFadeRunning()) return false;
    return m_bCanStart && m_bFreeOfExplanations && m_bRunning && !m_bEnded && !m_bPaused && !m_bSavingNotice;
}

bool MissionLogicAgent_Z::PauseGame(long player)
{
    if (!BaseLogicAgent_Z::PauseGame(player)) return false;
    // Set before ActivateValidation, which plays m_nPauseSound whenever it is not -1.
    m_nPauseSound = SOUND_PAUSE;
    m_nDefaultHelpSentence = HELP_SENTENCES[PAUSE_HELP];
    // The pause help text is shown for as long as the pause sound lasts.
    SetHelpSentence(PAUSE_HELP, GetSoundDuration(SOUND_PAUSE));
    ActivateValidation(1, 1);
    return true;
}

bool MissionLogicAgent_Z::StopPauseGame(long player)
{
    if (!BaseLogicAgent_Z::StopPauseGame(player)) return false;
    // Stopped and reset to -1 before ActivateValidation below, so closing the panel does not play
    // the pause sound again.
    if (m_nPauseSound != -1) {
        StopCodeSound(m_nPauseSound, Node_ZHdl(), -1.0f);
        m_nPauseSound = -1;
    }
    ActivateValidation(0, 1);
    return true;
}

void MissionLogicAgent_Z::ConfirmSelect(const InGameElementHdl&, long value)
{
    // The value is the button index: 1 (YES) exits the game and then ends the pause, 0 (NO) only
    // ends it, and other values do nothing.
    if (value == 1) {
        ExitGame();
        StopPauseGame(1);
    } else if (value == 0) {
        StopPauseGame(1);
    }
}

void MissionLogicAgent_Z::ActivateValidation(char show, char switchInput)
{
    ScriptInputManager_Z* input = gData.m_pScriptInputManager;
    CursorManager_Z* cursors = Cursors();
    const long cursor = CursorDevice(), device = CommonInputDevice();
    // With switchInput 0 only the panel's visibility changes, as in SetInGameManager.
    if (switchInput) {
        if (show) {
            SuspendPlayersInput();
            if (input) {
                // Only the cursor drives the panel. The common device, when it differs from the
                // cursor device, gets the null context.
                input->SetCurrentContext(cursor, INPUT_CONTEXT_CURSOR);
                if (device != cursor) input->SetCurrentContext(device, INPUT_CONTEXT_NULL);
            }
            if (cursors) {
                // Remembers whether the cursor was hidden, so a cursor hidden during play is
                // hidden again after the pause.
                m_bCursorWasHidden = u8(cursors->IsCursorHidden(0) ? 1 : 0);
                cursors->HideCursor(0, 0);
                cursors->SetAnim(0, 0);
            }
        } else {
            RestorePlayersInput();
            if (input) {
                input->SetCurrentContext(cursor, INPUT_CONTEXT_PLAYER);
                if (device != cursor) input->SetCurrentContext(device, INPUT_CONTEXT_KEYBOARD);
            }
            if (cursors) cursors->HideCursor(char(m_bCursorWasHidden), 0);
        }
    }
    if (InGameManager* hud = Hud()) {
        hud->HideGroupByName(Name_Z("CONFIRM_GRP"), show ? 0 : 1, Name_Z(CONFIRM_INCLUDE));
        hud->HideGroupByName(Name_Z("TEXT_GRP"), show ? 0 : 1, Name_Z(CONFIRM_INCLUDE));
        hud->SetActiveGroupByName(Name_Z("CONFIRM_GRP"), show ? 1 : 0, 1, Name_Z(CONFIRM_INCLUDE));
    }
    // Plays on show and on hide alike while m_nPauseSound is set; StopPauseGame resets it to -1
    // before hiding.
    if (m_nPauseSound != -1) PlayCodeSound(m_nPauseSound, 0, Node_ZHdl(), 0);
    const ClassManager_Z* cm = gData.m_pClassManager;
    const Name_Z cls = cm ? cm->GetClassName(GetHandle()) : Name_Z();
    // Chosen by run-time class name: only these two classes also switch off all HUD elements on
    // show and restore visibilities on hide.
    if (cls == Name_Z("DiscoveryLogicAgent_Z") || cls == Name_Z("HidePartyGameAgent_Z")) {
        if (show) HUD_DisactiveAllElements(1);
        else HUD_SetVisibilities();
    }
}

void MissionLogicAgent_Z::ReturnToMainMenu()
{
    const long cursor = CursorDevice();
    // Device 0 counts as no cursor device, so the context is left as it is.
    if (cursor != 0)
        if (ScriptInputManager_Z* input = gData.m_pScriptInputManager) {
            input->RemoveAgentFromContextAndDevice(INPUT_CONTEXT_CURSOR, cursor, ABC_AgentHdl(GetHandle()));
            input->SetCurrentContext(cursor, INPUT_CONTEXT_NULL);
        }
    StopPauseGame(1);
    SuspendPlayersInput();
    // Player input is suspended before the menu level is launched.
    if (LevelAgent_Z* level = GetGameLevelAgent()) level->LaunchLevel(LevelAgent_Z::MENU_LEVEL, 1);
}

// ---- result cut-scene and choices -------------------------------------------------------

void MissionLogicAgent_Z::LaunchRtcFromProgress(long result)
{
    const long id = GetRtcIdFromProgress(result);
    Node_ZHdl playerPlace = WorldNode(m_Game, "Pos_POMMET");
    char hostPlace[16 + MissionLogicManager::MISSION_NAME_SIZE] = {};
    MissionLogicManager::MissionInfo mission;
    MissionLogicManager* manager = m_MissionManager;
    const LevelAgent_Z* level = GetGameLevelAgent();
    SaveData* record = Record();
    const bool found = manager && level && manager->GetAnyMissionFromLevelId(level->GetCurrentLevel(), mission);
    // The host's place is "Pos_" plus the mission name, cut at MISSION_NAME_SIZE characters: a
    // name "Abc" gives "Pos_Abc".
    if (found) snprintf(hostPlace, sizeof(hostPlace), "Pos_%.*s", MissionLogicManager::MISSION_NAME_SIZE, mission.m_szName);
    else if (record && record->GetCurrentSlot().GetMode() == SaveSlot::MODE_HIDE)
        snprintf(hostPlace, sizeof(hostPlace), "Pos_Sprunel");
    // With no place name, the host is not moved.
    if (hostPlace[0]) {
        Node_ZHdl place = WorldNode(m_Game, hostPlace);
        Node_ZHdl hostNode = GetGameCharacter();
        Node_Z* host = hostNode;
        if (place.IsValid() && host)
            if (Other_Z* other = dynamic_cast<Other_Z*>(host->GetAgent().GetPtr())) other->SetSnapNode(place);
        // In the race the dog's own node, not the player's place, stands in the cut-scene.
        if (found && mission.m_nLevel == RACE_LEVEL) {
            Node_ZHdl dog = WorldNode(m_Game, "Pommet");
            Node_Z* d = dog;
            if (playerPlace.IsValid() && d)
                if (Other_Z* other = dynamic_cast<Other_Z*>(d->GetAgent().GetPtr())) other->SetSnapNode(playerPlace);
            // Clearing the place means the cut-scene is started without a player place.
            playerPlace = Node_ZHdl();
        }
    }
    // MissionChoices reads this kind to show the mission-end group.
    m_nRtcKind = RTC_RESULT;
    if (LevelAgent_Z* launcher = GetGameLevelAgent())
        launcher->LoadAndStartRtc(id, RTC_FLAGS, playerPlace, Name_Z("BasicRtcAgent_Z"));
}

void MissionLogicAgent_Z::MissionChoices(long count)
{
    InGameManager* hud = Hud();
    // A train cut-scene keeps the current HUD. Any other kind reloads "RTCChoices" with every
    // choice group hidden and inactive.
    if (m_nRtcKind != RTC_TRAIN) {
        ResetInGameManager();
        if (hud) {
            hud->InitInGame("RTCChoices", 1);
            for (const char* g : CHOICE_GROUPS) {
                hud->HideGroupByName(Name_Z(g), 1, Name_Z());
                hud->SetActiveGroupByName(Name_Z(g), 0, 0, Name_Z());
            }
        }
    }
    int group = -1;
    if (m_nRtcKind == RTC_RESULT) {
        group = 0;
    } else if (m_nRtcKind == RTC_FREE_TALK) {
        group = 1;
        const Agent_Z* selected = m_SelectedCharacter;
        const auto* member = dynamic_cast<const GameMember_Z*>(selected);
        if (const CharacterDescription* d = member ? member->GetCharacterDesc() : nullptr)
            for (int i = 0; i < 4; ++i)
                if (strcmp(d->GetCharName(), HOSTS[i]) == 0) group = 2 + i;
    } else if (m_nRtcKind == RTC_TRAIN) {
        if (auto* logic = dynamic_cast<MissionLogicAgent_Z*>(GetGameLogicAgent())) logic->HUD_DisactiveAllElements(1);
        // waits for Train::ShowDestination: the train's destination board does not open yet.
    }
    // The kind is used up: a second call before a new cut-scene shows no group.
    m_nRtcKind = RTC_NONE;
    if (group >= 0 && count > 0 && hud) {
        hud->HideGroupByName(Name_Z(CHOICE_GROUPS[group]), 0, Name_Z());
        hud->SetActiveGroupByName(Name_Z(CHOICE_GROUPS[group]), 1, 0, Name_Z());
        for (long i = 0; i < count; ++i) {
            char name[32];
            // Buttons are named CHOICE0_OBJ, CHOICE1_OBJ and so on. A count of 3 binds three
            // buttons whose values 0 to 2 go to SetMissionChoice; missing buttons are skipped.
            snprintf(name, sizeof(name), "CHOICE%ld_OBJ", i);
            auto* button = dynamic_cast<InGameInteractiveObject*>(FindElement(CHOICE_GROUPS[group], name).GetPtr());
            if (!button) continue;
            button->SetMsgAgent(Agent_ZHdl(GetHandle()));
            button->m_EventMessages[InGameInteractiveObject::EVENT_HOVER] = MSG_CURSOR_HOVER;
            button->m_EventMessages[InGameInteractiveObject::EVENT_LEAVE] = MSG_CURSOR_LEAVE;
            AddSelectInfo(InGameElementHdl(button->GetHandle()),
                          static_cast<ElementMethod>(&MissionLogicAgent_Z::SetMissionChoice), i);
        }
    }
    // Shows the HUD data and the cursor, so the player can pick a choice.
    HideIngameDatas(0);
}

void MissionLogicAgent_Z::SetMissionChoice(const InGameElementHdl&, long answer)
{
    // Kept for EndMissionRTC and also passed on to the running cut-scene.
    m_nMissionChoice = s32(answer);
    if (LevelAgent_Z* level = GetGameLevelAgent()) level->RtcSetChoice(answer);
    HideIngameDatas(1);
}

void MissionLogicAgent_Z::EndMissionRTC()
{
    if (LevelAgent_Z* level = GetGameLevelAgent()) level->StopMusic();
    // Answer 0 resets the game by its id. Any other answer, including -1 when none was given,
    // exits.
    if (m_nMissionChoice == 0) {
        GameManager_Z* gm = gData.m_pGameManager;
        if (gm && m_Game.IsValid()) gm->ResetGame(gm->GetGameId(m_Game));
    } else {
        ExitGame();
    }
    // Cleared so the next cut-scene starts with no answer.
    m_nMissionChoice = -1;
}
