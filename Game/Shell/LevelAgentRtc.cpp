// The level agent's cut-scene control: one cut-scene at a time in the main game, loaded from
// its language big file in the background, started with the letterbox, the HUD hidden and the
// remote taken from the player, answered through the choice protocol, chained as sequences.
#include "Shell/LevelAgent_Z.h"
#include "Shell/ScriptManager_Z.h"
#include "Shell/ScriptInputManager_Z.h"
#include "Shell/MenuManager.h"
#include "Actors/BasicRtcAgent_Z.h"
#include "Missions/MissionLogicAgent_Z.h"
#include "Actors/PlayerMove_Z.h"
#include "Agents/MovingAgent_Z.h"
#include "Core/MathTools_Z.h"
#include "Agents/GameManager_Z.h"
#include "Agents/Game_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/GlobalCommands.h"
#include "Core/LanguageManager_Z.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include "Services/CursorManager_Z.h"
#include "Services/InputPlatForm_Z.h"
#include "ABC_Message_Game.h"
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// SetRtcSequence refuses any count above this, so m_RtcSequence never holds more entries.
constexpr int MAX_SEQUENCE = 64;            // entries of one sequence
constexpr int CURSOR_CHOICE_ANIM = 12;
// RtcSetChoice accepts only answers 0 to NB_CHOICES - 1; answer 4, for example, is ignored and the
// choice stays open.
constexpr long NB_CHOICES = 4;
// Language ids visited when generating data: OpenRtcLangBF opens each available one except the
// current language in turn.
constexpr s32 FIRST_LANGUAGE = 1, LAST_LANGUAGE = 7;

// True while the class manager is in write mode, which makes OpenRtcLangBF go through every
// language; false when there is no class manager.
bool InGenerationMode()
{
    const ClassManager_Z* cm = gData.m_pClassManager;
    return cm && cm->GetWriteMode();
}

// Copies text into a path buffer; false (and a message) when it does not fit.
bool FitPath(char (&out)[LevelAgent_Z::RTC_PATH_SIZE], const char* what, const char* fmt, const char* a, long n = 0)
{
    // snprintf returns the length it needed, so a result at or above the buffer size means the
    // text was cut, and a negative result means an encoding error.
    const int len = snprintf(out, sizeof(out), fmt, a, n);
    if (len >= 0 && len < int(sizeof(out))) return true;
    ConsoleReport("LevelAgent : cut-scene %s %.40s... is longer than %d characters; refused", what, a,
                  LevelAgent_Z::RTC_PATH_SIZE - 1);
    // Clears the buffer so a refused path is empty and never a truncated one.
    out[0] = 0;
    return false;
}

// The game script manager's main game, or null when there is no script manager or main game.
Game_Z* MainGame()
{
    ScriptManager_Z* sm = GetGameScriptManager();
    return sm ? (Game_Z*)sm->GetMainGame() : nullptr;
}

// Id the game manager gives the main game; -1 when either manager is missing, which callers test
// before any game-manager call.
long MainGameId()
{
    ScriptManager_Z* sm = GetGameScriptManager();
    GameManager_Z* gm = gData.m_pGameManager;
    return (sm && gm) ? gm->GetGameId(sm->GetMainGame()) : -1;
}

// Accepts BasicRtcAgent_Z itself or any class inheriting from it; the static casts to
// BasicRtcAgent_Z in this file only happen after this check passes.
bool IsBasicRtcAgent(RtcAgent_Z* agent)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!agent || !cm) return false;
    const Name_Z cls = cm->GetClassName(agent->GetHandle());
    const Name_Z basic("BasicRtcAgent_Z");
    return cls == basic || cm->IsObjectInherit(cls, basic);
}

// Posts a message with no parameter to this agent; nothing is sent when there is no script
// runtime.
void SendToSelf(LevelAgent_Z* self, int id)
{
    if (ABC_ScriptManager* runtime = gData.m_pScriptManager) runtime->Send(id, self, MSG_NO_PARAM);
}

} // namespace

// ---- set-up -------------------------------------------------------------------------------

void LevelAgent_Z::InitRtc()
{
    // Switches off every cut-scene behaviour and resets slots to -1 and flags to 0, so no
    // half-finished request, chain or sequence survives.
    _DeactivateBehavior(Func(&LevelAgent_Z::RtcDelayStart));
    _DeactivateBehavior(Func(&LevelAgent_Z::RtcDynLoad));
    _DeactivateBehavior(Func(&LevelAgent_Z::RtcWaitAtEnd));
    _DeactivateBehavior(Func(&LevelAgent_Z::RtcStart));
    _DeactivateBehavior(Func(&LevelAgent_Z::RtcEnd));
    m_nCurrentRtc = m_nNextRtc = m_nChoiceRtc = -1;
    m_bRtcLoaded = m_bRtcRequest = m_bRtcSequenceMode = 0;
    m_szRtcResource[0] = m_szRtcBigFile[0] = 0;
    m_RtcSequence.Flush();
    m_bSequenceRunning = 0;
    m_nSequenceIndex = -1;
    m_szSequenceFolder[0] = m_szSequenceEndScript[0] = 0;
}

// Maps a slot to the main game's cut-scene agent; negative slots such as the -1 "none" value and
// slots past the array's end give null.
RtcAgent_Z* LevelAgent_Z::RtcAgentOf(long slot) const
{
    Game_Z* game = MainGame();
    if (!game || slot < 0 || slot >= game->GetRtcSlots().GetSize()) return nullptr;
    return game->GetRtcSlots()[int(slot)];
}

// Sets the context on the shared cursor's device, or on device 0 when there is no input platform;
// this takes the remote from the player and gives it back.
void LevelAgent_Z::SetCursorPlayerContext(long context)
{
    ScriptInputManager_Z* input = gData.m_pScriptInputManager;
    if (!input) return;
    const long device = gData.m_pInput ? gData.m_pInput->GetCommonCursorDeviceNumber() : 0;
    input->SetCurrentContext(device, context);
}

// ---- requests -----------------------------------------------------------------------------

void LevelAgent_Z::LoadAndStartRtc(long n, long flags, const Node_ZHdl& node, const Name_Z& agentClass)
{
    // Only one cut-scene at a time: a current slot or a pending request makes the call do nothing.
    if (m_nCurrentRtc >= 0 || m_bRtcRequest) return;
    char folder[RTC_PATH_SIZE] = {};
    if (Game_Z* game = MainGame())
        if (World_Z* world = game->GetWorld()) {
            char level[RTC_PATH_SIZE] = {};
            GetLevelPathFromName(world->GetName(), level);
            // Upper-cases the level path into the folder name; without a main world the folder
            // stays empty.
            for (int i = 0; level[i] && i < RTC_PATH_SIZE - 1; ++i) folder[i] = char(toupper((unsigned char)level[i]));
        }
    // Both paths must fit or the request is dropped before any state changes; for n = 7 and folder
    // LEVEL the big file is DATA\RTC\LEVEL\RTC_007.
    if (!FitPath(m_szRtcBigFile, "big file", "DATA\\RTC\\%s\\RTC_%03ld", folder, n) ||
        !FitPath(m_szRtcResource, "resource", "DB:>10_Level\\%s\\RTC\\Kivox\\RTC_%03ld_RTC.TRTC", folder, n))
        return;
    m_nRtcFlags = u32(flags);
    m_bRtcLoaded = 0;
    m_RtcNode = node;
    m_RtcAgentClass = agentClass;
    // Marks the request pending; with RTC_FLAG_FADE_FIRST only the fade starts here, and the load
    // is left to the parameterless LoadAndStartRtc, which sees this flag.
    m_bRtcRequest = 1;
    MenuManager* menu = GetGameMenuManager();
    if ((flags & RTC_FLAG_FADE_FIRST) && menu) {
        menu->StartFade(0, 0, 3);
        return;
    }
    LoadRtc();
}

void LevelAgent_Z::LoadAndStartRtc()
{
    // Continues a request held back by a fade: it starts a slot already loaded, loads a pending
    // request, or does nothing if neither is set.
    if (m_bRtcLoaded) StartRtc(m_nCurrentRtc);
    else if (m_bRtcRequest) LoadRtc();
}

void LevelAgent_Z::StartLoadedRtc(long slot, long flags, const Node_ZHdl& node, const Name_Z& agentClass)
{
    // Skips loading; m_nCurrentRtc is set before any fade so that the parameterless
    // LoadAndStartRtc can start this slot afterwards.
    if (m_nCurrentRtc >= 0 || m_bRtcRequest) return;
    m_nRtcFlags = u32(flags);
    m_bRtcLoaded = 1;
    m_RtcNode = node;
    m_RtcAgentClass = agentClass;
    m_nCurrentRtc = s32(slot);
    MenuManager* menu = GetGameMenuManager();
    if ((flags & RTC_FLAG_FADE_FIRST) && menu) {
        menu->StartFade(0, 0, 3);
        return;
    }
    StartRtc(slot);
}

// ---- loading ------------------------------------------------------------------------------

BaseObject_ZHdl LevelAgent_Z::GetResourceRtc(const char* path)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    // An empty handle when the path or the class manager is missing.
    return (cm && path) ? cm->GetResourceObject(path) : BaseObject_ZHdl();
}

long LevelAgent_Z::OpenRtcLangBF(const char* resourcePath, const char* bigFilePath)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm || !bigFilePath) return 0;
    // The language folder goes before the last part of the path: with language 2 current,
    // DATA\RTC\X\RTC_003 opens DATA\RTC\X\LANG02\RTC_003.
    const char* slash = strrchr(bigFilePath, '\\');
    // A path with no backslash, or one that ends in a backslash, returns 0; RtcBigFileGenerate
    // checks for this.
    if (!slash || !slash[1]) return 0;
    const int dirLen = int(slash - bigFilePath);
    LanguageManager_Z* languages = gData.m_pLanguageManager;
    const s32 current = languages ? languages->GetCurLanguageId() : 0;
    auto open = [&](s32 language) {
        // Twice the path size leaves room for the inserted language folder.
        char path[2 * RTC_PATH_SIZE];
        snprintf(path, sizeof(path), "%.*s\\LANG%02d\\%s", dirLen, bigFilePath, int(language), slash + 1);
        // The open mark is set before opening; each reader clears it with SetBigFileOpen(0) before
        // CloseBigFile.
        cm->SetBigFileOpen(1);
        cm->OpenBigFile(path, Name_Z("RTCStreamGameAgent_Z"));
    };
    // In generation mode the resource is fetched from every other available language's big file,
    // which is then closed and the handle dropped before CheckHandles runs.
    if (InGenerationMode() && languages) {
        for (s32 id = FIRST_LANGUAGE; id <= LAST_LANGUAGE; ++id) {
            if (id == current || !languages->IsLanguageAvailable(id)) continue;
            // The lookup reads the language set here; the current language is restored after the
            // loop.
            languages->SetCurLanguageId(id);
            open(id);
            BaseObject_ZHdl resource = GetResourceRtc(resourcePath);
            cm->SetBigFileOpen(0);
            cm->CloseBigFile();
            resource = BaseObject_ZHdl();
            cm->CheckHandles(0);
        }
        languages->SetCurLanguageId(current);
    }
    // The current language's big file is still open on return; the caller must fetch the resource
    // and then close it.
    open(current);
    return 1;
}

void LevelAgent_Z::LoadRtc()
{
    PrintMemoryStatus("RtcBigFileRead begin");
    OpenRtcLangBF(m_szRtcResource, m_szRtcBigFile);
    ClassManager_Z* cm = gData.m_pClassManager;
    // In read mode this call only sets the console's wait flag and posts nothing; otherwise the
    // agent posts MSG_RTC_DYN_LOAD to itself.
    const bool background = cm && cm->GetReadMode();
    if (background) {
        if (Console_Z* console = gData.m_pConsole) console->EnableFlag(CONSOLE_FLAG_WAIT);
    } else {
        SendToSelf(this, MSG_RTC_DYN_LOAD);
    }
    // RtcDynLoad does the read only when MSG_RTC_DYN_LOAD arrives, not inside this call.
    _ActivateBehavior(Func(&LevelAgent_Z::RtcDynLoad), -1);
}

int LevelAgent_Z::RtcDynLoad(behavior_state_type call, ABC_Behavior* b)
{
    return Behave(&LevelAgent_Z::RtcDynLoad, call, b, {}, [this](int value) -> int {
        // Condition step: it holds only once MSG_RTC_DYN_LOAD has arrived, and the action step
        // then does the read.
        if (value == BEHAVIOR_STEP_CONDITION) {
            if (Message(MSG_RTC_DYN_LOAD)) return 1;
            return 0;
        }
        if (value == BEHAVIOR_STEP_ACTION) {
            DoRtcDynLoad();
            return 1;
        }
        return BEHAVIOR_NO_CODE;
    });
}

void LevelAgent_Z::DoRtcDynLoad()
{
    _DeactivateBehavior(Func(&LevelAgent_Z::RtcDynLoad));
    // Turns itself off and drains every queued load message, so a duplicate message cannot start a
    // second read.
    while (FlushMessage(MSG_RTC_DYN_LOAD)) {}
    ClassManager_Z* cm = gData.m_pClassManager;
    BaseObject_ZHdl found = GetResourceRtc(m_szRtcResource);
    // The handle is kept only if the object really is an Rtc_Z; anything else becomes an empty
    // handle and counts as a failed load.
    Rtc_ZHdl resource(dynamic_cast<Rtc_Z*>(found.GetPtr()) ? found : BaseObject_ZHdl());
    // The big file LoadRtc opened is closed whether or not the lookup worked.
    if (cm) {
        cm->SetBigFileOpen(0);
        cm->CloseBigFile();
    }
    PrintMemoryStatus("RtcBigFileRead end");
    GameManager_Z* gm = gData.m_pGameManager;
    const long gameId = MainGameId();
    // Registers the resource with the main game and gets its slot; -1 if a manager or the game is
    // missing or the resource is invalid.
    long slot = (gm && gameId >= 0 && resource.IsValid()) ? gm->AddRtc(gameId, resource, m_RtcAgentClass) : -1;
    // A slot in m_nNextRtc means RtcSequenceNext parked the previous sequence entry there while
    // this one loaded.
    const bool chaining = m_nNextRtc >= 0;
    if (chaining) {
        // The held entry becomes current again and finishes; the new one waits for its end.
        m_nCurrentRtc = m_nNextRtc;
        m_nNextRtc = -1;
        if (RtcAgent_Z* held = RtcAgentOf(m_nCurrentRtc))
            if (ABC_ScriptManager* runtime = gData.m_pScriptManager) runtime->Send(MSG_RTC_WAITED_END, held, MSG_NO_PARAM);
        // The new slot is parked in turn; DoRtcEnd starts it through RtcDelayStart once the held
        // entry ends.
        if (slot >= 0) m_nNextRtc = s32(slot);
    }
    if (resource.IsValid() && slot >= 0) {
        m_bRtcLoaded = 1;
        // A chained entry is not started here; it waits in m_nNextRtc.
        if (!chaining) StartRtc(slot);
        return;
    }
    // On failure the request is cleared and the logic agent gets MSG_RTC_END, the same message a
    // finished cut-scene ends with.
    ConsoleReport("LevelAgent : cut-scene %s could not be loaded from %s", m_szRtcResource, m_szRtcBigFile);
    m_bRtcRequest = 0;
    if (BaseLogicAgent_Z* logic = GetGameLogicAgent())
        if (ABC_ScriptManager* runtime = gData.m_pScriptManager) runtime->Send(MSG_RTC_END, logic, MSG_NO_PARAM);
    // Clears the console wait flag that LoadRtc set in read mode.
    if (cm && cm->GetReadMode())
        if (Console_Z* console = gData.m_pConsole) console->DisableFlag(CONSOLE_FLAG_WAIT);
}

// ---- start and end ------------------------------------------------------------------------

void LevelAgent_Z::StartRtc(long slot)
{
    // Presentation starts before the slot plays: menu cut-scene mode, HUD hidden and the player's
    // input context set to none.
    if (MenuManager* menu = GetGameMenuManager()) menu->StartRtc(1);
    if (BaseLogicAgent_Z* logic = GetGameLogicAgent()) logic->HideIngameDatas(1);
    SetCursorPlayerContext(INPUT_CONTEXT_NULL);
    m_nCurrentRtc = s32(slot);
    m_bRtcRequest = 0;
    // Either flag starts the menu fade here; RTC_FLAG_FADE_FIRST requests reach this point after
    // their earlier fade.
    if (m_nRtcFlags & (RTC_FLAG_FADE_IN | RTC_FLAG_FADE_FIRST))
        if (MenuManager* menu = GetGameMenuManager()) menu->StartFade(1, 0, 0);
    // Sequence entries and held or ended cut-scenes stop on their last frame; RtcWaitAtEnd then
    // decides what follows. Agents that are not BasicRtcAgent_Z get neither the hold nor the wait
    // behaviour.
    if (m_bRtcSequenceMode || (m_nRtcFlags & (RTC_FLAG_HOLD | RTC_FLAG_ENDED))) {
        RtcAgent_Z* agent = RtcAgentOf(slot);
        if (IsBasicRtcAgent(agent)) {
            static_cast<BasicRtcAgent_Z*>(agent)->SetHoldAtEnd(1);
            _ActivateBehavior(Func(&LevelAgent_Z::RtcWaitAtEnd), -1);
        }
    }
    // Sequence entries pass an empty node, so the player stays where it is.
    SnapPlayerOn(m_RtcNode);
    // The start and end behaviours are armed before game->StartRtc starts the slot.
    _ActivateBehavior(Func(&LevelAgent_Z::RtcStart), -1);
    _ActivateBehavior(Func(&LevelAgent_Z::RtcEnd), -1);
    if (Game_Z* game = MainGame()) game->StartRtc(slot, 0);
}

void LevelAgent_Z::SnapPlayerOn(const Node_ZHdl& nodeHdl)
{
    Node_Z* node = nodeHdl;
    Game_Z* game = MainGame();
    if (!node || !game) return;
    Agent_ZHdl playerHdl = game->GetPlayerAgent(0);
    Agent_Z* player = playerHdl;
    Node_Z* playerNode = player ? (Node_Z*)player->GetNode() : nullptr;
    if (!playerNode) return;
    Node_ZHdl keep(playerNode->GetHandle());
    // The player's node is moved under the target node with an identity local transform, so it
    // takes the node's position and orientation, and it is made visible.
    if (playerNode->GetFather().IsValid()) playerNode->Remove(1);
    node->AddSon(keep, 0);
    playerNode->SetScale(Vec3f(1.0f, 1.0f, 1.0f));
    playerNode->SetTranslation(Vec3f(0.0f, 0.0f, 0.0f));
    playerNode->SetRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
    playerNode->SetFlags(playerNode->GetFlags() & ~u32(NODE_NOT_DRAWN));
    playerNode->Changed();
    playerNode->Update();
    // The dog's mover faces the node's way.
    MovingAgent_Z* moving = dynamic_cast<MovingAgent_Z*>(player);
    if (PlayerMove_Z* move = moving ? dynamic_cast<PlayerMove_Z*>(moving->GetObjectMove().GetPtr()) : nullptr) {
        const Mat3x3& rot = node->GetRotInWorld();
        // The third row of the world rotation is used as the facing direction; d = (1, 0, 0) gives
        // Atan2(1, 0), a quarter turn of yaw.
        const Vec3f d(rot.m[2][0], rot.m[2][1], rot.m[2][2]);
        move->SetYawAngle(Atan2(d.x, d.z));
        move->SetCurrentDir(d);
    }
}

int LevelAgent_Z::RtcStart(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&LevelAgent_Z::RtcStart, call, b, {}, MSG_RTC_START, &LevelAgent_Z::DoRtcStart);
}

void LevelAgent_Z::DoRtcStart()
{
    _DeactivateBehavior(Func(&LevelAgent_Z::RtcStart));
    // The first entry of a running sequence uses the normal display switch; every other cut-scene
    // uses the fast one.
    if (m_bSequenceRunning && m_nSequenceIndex == 0) CmdDisplayOn();
    else CmdDisplayOnFast();
}

int LevelAgent_Z::RtcWaitAtEnd(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&LevelAgent_Z::RtcWaitAtEnd, call, b, {}, MSG_RTC_WAIT_AT_END,
                           &LevelAgent_Z::DoRtcWaitAtEnd);
}

void LevelAgent_Z::DoRtcWaitAtEnd()
{
    _DeactivateBehavior(Func(&LevelAgent_Z::RtcWaitAtEnd));
    // A held sequence entry gives way to the next one, which RtcSequenceNext has already started
    // loading; the display goes off between entries.
    if (RtcSequenceNext()) {
        CmdDisplayOff();
        return;
    }
    // A held or ended single cut-scene fades out first when a menu exists, and this call returns
    // without releasing the hold.
    if (m_nRtcFlags & (RTC_FLAG_HOLD | RTC_FLAG_ENDED)) {
        if (MenuManager* menu = GetGameMenuManager()) {
            menu->StartFade(0, 0, 4);
            return;
        }
    }
    ShutAtEndRtc();
}

void LevelAgent_Z::ShutAtEndRtc()
{
    // Sends the current slot's agent the same MSG_RTC_WAITED_END that DoRtcDynLoad sends to a held
    // entry when chaining.
    if (RtcAgent_Z* agent = RtcAgentOf(m_nCurrentRtc))
        if (ABC_ScriptManager* runtime = gData.m_pScriptManager) runtime->Send(MSG_RTC_WAITED_END, agent, MSG_NO_PARAM);
}

int LevelAgent_Z::RtcEnd(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&LevelAgent_Z::RtcEnd, call, b, {}, MSG_RTC_END, &LevelAgent_Z::DoRtcEnd);
}

void LevelAgent_Z::DoRtcEnd()
{
    _DeactivateBehavior(Func(&LevelAgent_Z::RtcEnd));
    // Closes the finished cut-scene; a slot parked in m_nNextRtc starts through a self-message to
    // RtcDelayStart, not directly.
    ShutRtc();
    if (m_nNextRtc >= 0) {
        _ActivateBehavior(Func(&LevelAgent_Z::RtcDelayStart), -1);
        SendToSelf(this, MSG_RTC_DELAY_START);
    }
}

int LevelAgent_Z::RtcDelayStart(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&LevelAgent_Z::RtcDelayStart, call, b, {}, MSG_RTC_DELAY_START,
                           &LevelAgent_Z::DoRtcDelayStart);
}

void LevelAgent_Z::DoRtcDelayStart()
{
    _DeactivateBehavior(Func(&LevelAgent_Z::RtcDelayStart));
    // If nothing is parked, the call only switches the behaviour off.
    if (m_nNextRtc < 0) return;
    const s32 next = m_nNextRtc;
    StartRtc(next);
    // Cleared after StartRtc, which does not read m_nNextRtc.
    m_nNextRtc = -1;
}

void LevelAgent_Z::ShutRtc()
{
    GameManager_Z* gm = gData.m_pGameManager;
    const long gameId = MainGameId();
    if (gm && gameId >= 0 && m_nCurrentRtc >= 0) {
        // The player is stopped only while the game reports the slot active; the slot is shut in
        // either case.
        if (gm->IsRtcActive(gameId, m_nCurrentRtc))
            if (RtcAgent_Z* agent = RtcAgentOf(m_nCurrentRtc))
                if (RtcPlayer_Z* player = agent->GetPlayer()) player->Stop();
        gm->ShutRtc(gameId, m_nCurrentRtc);
    }
    if (ClassManager_Z* cm = gData.m_pClassManager) cm->CheckHandles(0);
    // Back to -1 so that new requests are accepted.
    m_nCurrentRtc = -1;
    SetCursorPlayerContext(INPUT_CONTEXT_PLAYER);
    if (BaseLogicAgent_Z* logic = GetGameLogicAgent()) logic->HideIngameDatas(0);
    // The end script runs once, after the last entry closes: by then RtcSequenceNext has cleared
    // m_bSequenceRunning, and the name is cleared before the command so it cannot run twice.
    if (!m_bSequenceRunning && m_szSequenceEndScript[0]) {
        // 8 covers the 7-character "Source " prefix plus the terminator.
        char line[RTC_PATH_SIZE + 8];
        snprintf(line, sizeof(line), "Source %s", m_szSequenceEndScript);
        m_szSequenceEndScript[0] = 0;
        if (Console_Z* console = gData.m_pConsole) console->InterpCommand(line);
    }
}

// ---- sequences ----------------------------------------------------------------------------

// ---- data build ---------------------------------------------------------------------------

void LevelAgent_Z::RtcBigFileGenerate(const char* resourcePath, const char* bigFilePath)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm || !OpenRtcLangBF(resourcePath, bigFilePath)) return;
    // The resource is only fetched while the language big file is open; the handle is not used
    // after that.
    BaseObject_ZHdl resource = GetResourceRtc(resourcePath);
    cm->SetBigFileOpen(0);
    cm->CloseBigFile();
}

void LevelAgent_Z::RtcBigFileGenerateSequence()
{
    // Each script runs through the console, then every entry it added gets its big files
    // generated, and the list is emptied before the next script runs.
    for (const char* script : {"Source Script\\RTC\\Intro.tsc", "Source Script\\RTC\\Outro.tsc"}) {
        if (gData.m_pConsole) gData.m_pConsole->InterpCommand(script);
        // The script's RtcSequenceAdd lines filled entries 0 to the index.
        for (int i = 0; i <= m_nSequenceIndex && i < m_RtcSequence.GetSize(); ++i)
            RtcBigFileGenerate(m_RtcSequence[i].resourcePath, m_RtcSequence[i].bigFilePath);
        m_RtcSequence.SetSize(0);
        m_nSequenceIndex = -1;
    }
}

namespace {
// The main world's cut-scene folder ("FAKE" is the town's); false without a main world.
bool MainWorldFolder(LevelAgent_Z& level, char (&folder)[LevelAgent_Z::RTC_PATH_SIZE], Name_Z& worldName)
{
    Game_Z* game = MainGame();
    World_Z* world = game ? (World_Z*)game->GetWorld() : nullptr;
    if (!world) return false;
    worldName = world->GetName() == Name_Z("FAKE") ? Name_Z("TOWN") : world->GetName();
    char path[LevelAgent_Z::RTC_PATH_SIZE] = {};
    level.GetLevelPathFromName(worldName, path);
    int i = 0;
    // Copies at most RTC_PATH_SIZE - 1 upper-cased characters and terminates them.
    for (; path[i] && i < LevelAgent_Z::RTC_PATH_SIZE - 1; ++i) folder[i] = char(toupper((unsigned char)path[i]));
    folder[i] = 0;
    return true;
}

void GenerateNumbered(LevelAgent_Z& level, const char* folder, long n)
{
    char bigFile[LevelAgent_Z::RTC_PATH_SIZE], resource[LevelAgent_Z::RTC_PATH_SIZE];
    // Uses the same path formats as LoadAndStartRtc; both paths must fit or nothing is generated.
    if (FitPath(bigFile, "big file", "DATA\\RTC\\%s\\RTC_%03ld", folder, n) &&
        FitPath(resource, "resource", "DB:>10_Level\\%s\\RTC\\Kivox\\RTC_%03ld_RTC.TRTC", folder, n))
        level.RtcBigFileGenerate(resource, bigFile);
}
} // namespace

void LevelAgent_Z::RtcBigFileGenerateGame()
{
    char folder[RTC_PATH_SIZE] = {};
    Name_Z world;
    if (!MainWorldFolder(*this, folder, world)) return;
    // Numbers 0 and 1 are generated for every world; the logic agent then adds its own.
    GenerateNumbered(*this, folder, 0);
    GenerateNumbered(*this, folder, 1);
    if (BaseLogicAgent_Z* logic = GetGameLogicAgent()) logic->GenerateAdditionalRTC();
}

void LevelAgent_Z::RtcBigFileGenerateLevel()
{
    char folder[RTC_PATH_SIZE] = {};
    Name_Z world;
    MissionLogicManager* missions = m_MissionManager;
    if (!missions || !MainWorldFolder(*this, folder, world)) return;
    bool done[256] = {};   // the world is fixed here: one flag per signed-byte number
    for (int p = 0; p < missions->GetNbPhases(); ++p)
        for (const MissionLogicManager::MissionInfo& m : missions->GetPhase(p).m_Missions) {
            // Only missions in this world count, and a number used by several missions or phases
            // is generated once.
            if (!(m.m_Zone == world)) continue;
            for (const signed char id : m.m_RtcIds) {
                // Negative ids are skipped, so u8(id) only spans 0 to 127 here; id 5 marks
                // done[5].
                if (id < 0 || done[u8(id)]) continue;
                done[u8(id)] = true;
                GenerateNumbered(*this, folder, id);
            }
        }
}

void LevelAgent_Z::SetRtcSequence(long count, const Name_Z& agentClass, const char* folder, const char* endScript)
{
    // Counts 0 to MAX_SEQUENCE are accepted; 65 is refused and the previous sequence is left as it
    // was.
    if (count < 0 || count > MAX_SEQUENCE) {
        ConsoleReport("RtcSequence : %ld entries; a sequence holds 0 to %d", count, MAX_SEQUENCE);
        return;
    }
    char keptFolder[RTC_PATH_SIZE], keptScript[RTC_PATH_SIZE];
    // The folder and end script are checked before anything changes, so a name that is too long
    // leaves the old sequence intact; null becomes an empty string.
    if (!FitPath(keptFolder, "folder", "%s", folder ? folder : "") ||
        !FitPath(keptScript, "end script", "%s", endScript ? endScript : ""))
        return;
    m_RtcSequence.SetSize(int(count));
    // Every entry starts with empty paths; AddRtcInSequence fills them in order.
    for (sRtcSequence& e : m_RtcSequence) e.resourcePath[0] = e.bigFilePath[0] = 0;
    m_SequenceAgentClass = agentClass;
    memcpy(m_szSequenceFolder, keptFolder, sizeof keptFolder);
    memcpy(m_szSequenceEndScript, keptScript, sizeof keptScript);
    // -1 means no entry has been added yet; AddRtcInSequence increments the index before filling.
    m_nSequenceIndex = -1;
}

void LevelAgent_Z::AddRtcInSequence(const char* name)
{
    // Stops once the last entry is filled: with count 3, the adds fill entries 0, 1 and 2, and a
    // fourth add is ignored.
    if (!name || m_nSequenceIndex >= m_RtcSequence.GetSize() - 1) return;
    char resource[RTC_PATH_SIZE], bigFile[RTC_PATH_SIZE];
    // The big file number is the entry's position: the third add in folder F gives F\RTC_002.
    if (!FitPath(resource, "resource", "DB:>%s_RTC.TRTC", name) ||
        !FitPath(bigFile, "big file", "%s\\RTC_%03ld", m_szSequenceFolder, m_nSequenceIndex + 1))
        return;
    // The index only moves once both paths fit, so a refused name leaves no gap.
    ++m_nSequenceIndex;
    sRtcSequence& e = m_RtcSequence[m_nSequenceIndex];
    memcpy(e.resourcePath, resource, sizeof resource);
    memcpy(e.bigFilePath, bigFile, sizeof bigFile);
}

void LevelAgent_Z::StartRtcSequence()
{
    if (m_RtcSequence.GetSize() < 1) return;
    m_bRtcSequenceMode = 1;
    m_bSequenceRunning = 1;
    m_nSequenceIndex = 0;
    // Entry 0 loads at once only when no cut-scene is playing or pending; otherwise this call does
    // not load it.
    if (m_nCurrentRtc < 0 && !m_bRtcRequest) LoadSequenceEntry(0);
    CmdDisplayOff();
}

void LevelAgent_Z::LoadSequenceEntry(s32 index)
{
    // No bounds check: callers pass 0 after checking the size is at least 1, or an index already
    // compared with the size. Entries get no flags and no node.
    const sRtcSequence& e = m_RtcSequence[index];
    memcpy(m_szRtcResource, e.resourcePath, sizeof m_szRtcResource);
    memcpy(m_szRtcBigFile, e.bigFilePath, sizeof m_szRtcBigFile);
    m_nRtcFlags = 0;
    m_bRtcLoaded = 0;
    m_RtcNode = Node_ZHdl();
    m_RtcAgentClass = m_SequenceAgentClass;
    m_bRtcRequest = 1;
    LoadRtc();
}

long LevelAgent_Z::RtcSequenceNext()
{
    if (!m_bSequenceRunning) return 0;
    // With size 3, index 1 moves to 2 and loads entry 2, while index 2 moves to 3 and ends the
    // sequence.
    ++m_nSequenceIndex;
    if (m_nSequenceIndex < m_RtcSequence.GetSize()) {
        // The current slot is parked and cleared, so DoRtcDynLoad treats the new load as a chain.
        m_nNextRtc = m_nCurrentRtc;
        m_nCurrentRtc = -1;
        m_bRtcSequenceMode = 1;
        LoadSequenceEntry(m_nSequenceIndex);
        return 1;
    }
    // Past the last entry the sequence state is cleared, but the end script name is kept for
    // ShutRtc, and the display is switched off when a script is set.
    m_bRtcSequenceMode = 0;
    m_RtcSequence.Flush();
    m_bSequenceRunning = 0;
    m_nSequenceIndex = -1;
    m_SequenceAgentClass = Name_Z();
    m_szSequenceFolder[0] = 0;
    if (m_szSequenceEndScript[0]) CmdDisplayOff();
    return 0;
}

// ---- choices ------------------------------------------------------------------------------

void LevelAgent_Z::RtcAtChoice(const Name_Z& rtcName, long count)
{
    // Only one choice can be open at a time; while one is pending, later calls do nothing.
    if (m_nChoiceRtc >= 0) return;
    Game_Z* game = MainGame();
    if (!game) return;
    // Takes the first slot whose cut-scene name matches; with no match the call does nothing.
    for (s32 i = 0; i < game->GetRtcSlots().GetSize(); ++i) {
        RtcAgent_Z* agent = game->GetRtcSlots()[i];
        Rtc_Z* rtc = agent ? agent->GetRtcName() : nullptr;
        if (rtc && rtc->GetName() == rtcName) {
            m_nChoiceRtc = i;
            break;
        }
    }
    if (m_nChoiceRtc < 0) return;
    m_nChoiceCount = s32(count);
    // The count reaches mission logic only when the logic agent is a MissionLogicAgent_Z; the
    // cursor is then shown with the choice animation.
    if (auto* logic = dynamic_cast<MissionLogicAgent_Z*>(GetGameLogicAgent())) logic->MissionChoices(count);
    SetCursorPlayerContext(INPUT_CONTEXT_CURSOR);
    if (CursorManager_Z* cursors = gData.m_pCursorManager) {
        cursors->HideCursor(0, 0);
        cursors->SetAnim(CURSOR_CHOICE_ANIM, 0);
    }
}

void LevelAgent_Z::RtcSetChoice(long answer)
{
    // Answers outside 0 to 3, or with no open choice, are ignored and any open choice stays open.
    if (m_nChoiceRtc < 0 || answer < 0 || answer >= NB_CHOICES) return;
    RtcAgent_Z* agent = RtcAgentOf(m_nChoiceRtc);
    if (IsBasicRtcAgent(agent)) static_cast<BasicRtcAgent_Z*>(agent)->SetChoice(answer);
    // The choice closes even when the agent is not a BasicRtcAgent_Z; input goes back to the null
    // context the cut-scene uses, and the cursor is hidden.
    m_nChoiceRtc = -1;
    SetCursorPlayerContext(INPUT_CONTEXT_NULL);
    if (CursorManager_Z* cursors = gData.m_pCursorManager) cursors->HideCursor(1, 0);
}

void LevelAgent_Z::RtcGoto(const Name_Z& label)
{
    // Sends the choice's cut-scene to a label instead of an answer, and closes the choice the same
    // way but leaves the cursor alone.
    if (m_nChoiceRtc < 0) return;
    RtcAgent_Z* agent = RtcAgentOf(m_nChoiceRtc);
    if (IsBasicRtcAgent(agent)) static_cast<BasicRtcAgent_Z*>(agent)->RtcGoto(label);
    m_nChoiceRtc = -1;
    SetCursorPlayerContext(INPUT_CONTEXT_NULL);
}
