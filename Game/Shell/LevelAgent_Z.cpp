/*
 * Drives level changes, music and shared sounds for the game shell. LaunchLevel records the level
 * and its flags in the current save data, marks a launch pending and sends MSG_LAUNCH_LEVEL. The
 * NextLevel behaviour then either starts a menu fade, whose end message reaches
 * DoNextLevelFadeEnd, or calls LaunchNextEffectiveLevel at once. That call tears down the running
 * game and runs the level's script through the console. Levels are rows of the static levels
 * table, looked up by index, mission name or mission id. Music is a sequence of WAV streams whose
 * durations, read from the files' RIFF headers, time the MSG_SEQUENCE_NEXT messages that step it.
 */
#include "Shell/LevelAgent_Z.h"
#include "Shell/ScriptManager_Z.h"
#include "Shell/ScriptInputManager_Z.h"
#include "Missions/HidePartyGameAgent_Z.h"
#include "Agents/GameManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/File_Z.h"
#include "Core/LanguageManager_Z.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Renderer_Z.h"
#include "Services/CursorManager_Z.h"
#include "Services/SoundManager_Z.h"
#include "ABC_Message_Game.h"
#include "Os.h"
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Count of script input contexts that DoNextLevel switches off before a faded launch.
constexpr int NB_PLAYERS = 4;

// True while the class manager is in write mode. Music and faded launches are skipped then, and
// StopMusic keeps the current name.
bool InGenerationMode()
{
    const ClassManager_Z* cm = gData.m_pClassManager;
    return cm && cm->GetWriteMode();
}

ABC_ScriptManager* Runtime() { return gData.m_pScriptManager; }

// "NAME.WAV", upper-cased; false when it does not fit.
bool MusicStreamPath(const char* name, char* out, size_t size)
{
    // snprintf returns the full length it wanted, so n >= size means the text was cut and the name
    // is refused. Example: "Town" gives "TOWN.WAV".
    const int n = snprintf(out, size, "%s.WAV", name);
    if (n < 0 || size_t(n) >= size) return false;
    for (char* c = out; *c; ++c) *c = char(toupper((unsigned char)*c));
    return true;
}

} // namespace

// Each row holds a name for lookup by name (null when none), the script run as a console command,
// the zone and game written into the save slot when not -1, a data folder, and a mission id (0 for
// none). The row index is the level number, e.g. 7 is the intro and 9 the town.
const LevelAgent_Z::LevelInfo LevelAgent_Z::levels[NB_LEVELS] = {
    {nullptr, "Source Script\\Startup\\Common.tsc", -1, -1, nullptr, 0.0f},
    {"Title", "Source Script\\Startup\\Title.tsc", -1, -1, nullptr, 0.0f},
    {nullptr, "Source Script\\Startup\\Save.tsc", -1, -1, nullptr, 0.0f},
    {"Profile", "Source Script\\Startup\\Profile.tsc", -1, -1, nullptr, 0.0f},
    {"Menu", "Source Script\\Startup\\Menu.tsc", -1, -1, nullptr, 0.0f},
    {"Bonus", "Source Script\\Startup\\Bonus.tsc", -1, -1, nullptr, 0.0f},
    {"Options", "Source Script\\Startup\\Options.tsc", -1, -1, nullptr, 0.0f},
    {"Intro", "Source Script\\Scenery\\Intro.tsc", 0, -1, nullptr, 0.0f},
    {nullptr, "Source Script\\Scenery\\Outro.tsc", 0, -1, nullptr, 0.0f},
    {"Town", "Source Script\\Scenery\\Town.tsc", 0, -1, "00-Town", 0.0f},
    {"Country1", "Source Script\\Scenery\\Country1.tsc", 1, -1, "00-Country1", 0.0f},
    {"Country2", "Source Script\\Scenery\\Country2.tsc", 2, -1, "00-Country2", 0.0f},
    {"Mirabine", "Source Script\\Scenery\\Mirabine.tsc", 3, -1, "10-Mirabine", 0.0f},
    {"Colimar", "Source Script\\Scenery\\Colimar.tsc", 4, -1, "20-Colimar", 0.0f},
    {"Vachelle", "Source Script\\Scenery\\Vachelle.tsc", 5, -1, "30-Vachelle", 0.0f},
    {"Lapinet", "Source Script\\Scenery\\Lapinet.tsc", 6, -1, "40-Lapinet", 0.0f},
    {"Train", "Source Script\\Scenery\\Train.tsc", -1, -1, nullptr, 0.0f},
    {"Seed", "Source Script\\Game\\Seed.tsc", -1, 0, "11-Seed", 1.1f},
    {"Cook", "Source Script\\Game\\Cook.tsc", -1, 1, "12-Cook", 1.2f},
    {"Flowerpot", "Source Script\\Game\\Flowerpot.tsc", -1, 2, "13-Flowerpot", 1.3f},
    {"Balloon", "Source Script\\Game\\Balloon.tsc", -1, 3, "21-Balloon", 2.1f},
    {"Smell", "Source Script\\Game\\Smell.tsc", -1, 4, "22-Smell", 2.2f},
    {"Book", "Source Script\\Game\\Book.tsc", -1, 5, "23-Book", 2.3f},
    {"Crop", "Source Script\\Game\\Crop.tsc", -1, 6, "31-Crop", 3.1f},
    {"Worm", "Source Script\\Game\\Worm.tsc", -1, 7, "32-Worm", 3.2f},
    {"Flower", "Source Script\\Game\\Flower.tsc", -1, 8, "33-Flower", 3.3f},
    {"Music", "Source Script\\Game\\Music.tsc", -1, 9, "41-Music", 4.1f},
    {"Race", "Source Script\\Game\\Race.tsc", -1, 10, "42-Race", 4.2f},
    {"Carrot", "Source Script\\Game\\Carrot.tsc", -1, 11, "43-Carrot", 4.3f},
};

LevelAgent_Z::~LevelAgent_Z() = default;

void LevelAgent_Z::InitClass()
{
    Agent_Z::InitClass();
    DeclareClass<LevelAgent_Z>({&LevelAgent_Z::StartLevel, &LevelAgent_Z::NextLevel, &LevelAgent_Z::NextLevelFadeEnd,
                                &LevelAgent_Z::RtcDelayStart, &LevelAgent_Z::RtcDynLoad, &LevelAgent_Z::RtcWaitAtEnd,
                                &LevelAgent_Z::RtcStart, &LevelAgent_Z::RtcEnd, &LevelAgent_Z::NextMusic});
}

void LevelAgent_Z::Init()
{
    ApplyVolumesAndBrightness();
    ActivateCategory(CATEGORY_DEFAULT);
    InitRtc();
    // The mission logic manager is created only when a class manager exists. MarkHandles keeps it
    // marked.
    if (ClassManager_Z* cm = gData.m_pClassManager) m_MissionManager = cm->NewObject("MissionLogicManager");
    // Starts with no follow level, no train arrival and no launch pending. LaunchLevel refuses
    // every launch while m_bLaunchPending is set.
    m_nFollowLevel = -1;
    m_bTrainArrived = 0;
    m_bLaunchPending = 0;
    m_szMusic[0] = 0;
    m_nRtcFlags = 0;
}

int LevelAgent_Z::MarkHandles()
{
    // If the base mark fails, the method returns 0 here and the owned objects are not marked.
    if (!Agent_Z::MarkHandles()) return 0;
    if (BaseObject_Z* m = m_MissionManager) m->MarkHandles();
    for (Sound_ZHdl& s : m_CommonSounds)
        if (BaseObject_Z* o = s) o->MarkHandles();
    return 1;
}

void LevelAgent_Z::ApplyVolumesAndBrightness()
{
    if (SoundManager_Z* sound = gData.m_pSoundManager) {
        sound->SetMusicVol(m_Current.GetMusicVol());
        sound->SetSfxVol(m_Current.GetSfxVol());
    }
    // For stored values from 0 to 1, the renderer gets 0.25 to 0.75: a stored 0 gives 0.25 and 1
    // gives 0.75.
    if (Renderer_Z* r = gData.m_pRenderer) r->SetBrightness(0.25f + 0.5f * m_Current.GetBrightness());
}

// ---- behaviours -------------------------------------------------------------------------

int LevelAgent_Z::StartLevel(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&LevelAgent_Z::StartLevel, call, b, {}, MSG_START_LEVEL, &LevelAgent_Z::DoStartLevel);
}

int LevelAgent_Z::NextLevel(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&LevelAgent_Z::NextLevel, call, b, {{14, 1}}, MSG_LAUNCH_LEVEL, &LevelAgent_Z::DoNextLevel);
}

int LevelAgent_Z::NextLevelFadeEnd(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&LevelAgent_Z::NextLevelFadeEnd, call, b, {{14, 1}}, MSG_FADE_END,
                           &LevelAgent_Z::DoNextLevelFadeEnd);
}

// The cut-scene behaviours are in LevelAgentRtc.cpp.
int LevelAgent_Z::NextMusic(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&LevelAgent_Z::NextMusic, call, b, {}, MSG_SEQUENCE_NEXT, &LevelAgent_Z::DoNextMusic);
}

void LevelAgent_Z::DoStartLevel()
{
    // The message parameter is the level number. Unlike LaunchLevel, there is no flag masking, no
    // pending check and no fade.
    const s32 level = s32(GetLastMessageParam());
    if (level < 0 || level >= NB_LEVELS) {
        ConsoleReport("LevelAgent : no level %d to launch; the current level stays", int(level));
        m_bLaunchPending = 0;
        return;
    }
    m_nPreviousLevel = m_Current.GetCurrentLevel();
    m_Current.SetCurrentLevel(level);
    LaunchNextEffectiveLevel();
}

void LevelAgent_Z::DoNextLevel()
{
    // A nonzero parameter asks for a fade (LaunchLevel sends 1.0 when fade is set). All players'
    // input is cut and the launch waits for the fade end; case 2 in DoNextLevelFadeEnd matches the
    // 2 passed here. In write mode, or without a menu manager, the level launches at once.
    if (!InGenerationMode() && GetLastMessageParam() != 0.0f) {
        if (ScriptInputManager_Z* input = gData.m_pScriptInputManager)
            for (int i = 0; i < NB_PLAYERS; ++i) input->SetCurrentContext(i, INPUT_CONTEXT_NULL);
        if (MenuManager* menu = GetGameMenuManager()) {
            menu->StartFade(0, 0, 2);
            return;
        }
    }
    LaunchNextEffectiveLevel();
}

void LevelAgent_Z::DoNextLevelFadeEnd()
{
    BaseLogicAgent_Z* logic = GetGameLogicAgent();
    // The fade-end parameter picks what follows the fade. Values 5 to 8 go to the game logic agent
    // and are ignored when there is none.
    switch (s32(GetLastMessageParam())) {
    case 2: LaunchNextEffectiveLevel(); break;
    case 3: LoadAndStartRtc(); break;
    case 4: ShutAtEndRtc(); break;
    case 5: if (logic) logic->StartExplain(); break;
    case 6: if (logic) logic->StartGame(); break;
    case 7: if (logic) logic->NextView(1); break;
    case 8: if (logic) logic->NextView(0); break;
    default: break;
    }
}

// ---- launching --------------------------------------------------------------------------

void LevelAgent_Z::LaunchLevel(long level, char fade)
{
    // Only one launch at a time: LaunchNextEffectiveLevel clears the flag, so requests made before
    // it runs are dropped silently.
    if (m_bLaunchPending) return;
    // While the logic agent shows a saving notice with save on exit set, the launch is handed to
    // it and no level state changes here.
    if (BaseLogicAgent_Z* logic = GetGameLogicAgent(); logic && logic->IsSavingNotice() && logic->IsSaveOnExit()) {
        logic->SetSaveLevel(level, fade);
        return;
    }
    // The bits in LEVEL_FLAGS_MASK are flags, stored apart by SetLevelFlags; the remaining bits
    // must be a table index.
    const long number = level & ~long(LEVEL_FLAGS_MASK);
    if (number < 0 || number >= NB_LEVELS) {
        ConsoleReport("LevelAgent : no level %ld; launch refused", level);
        return;
    }
    m_nPreviousLevel = m_Current.GetCurrentLevel();
    m_Current.SetLevelFlags(s32(level & LEVEL_FLAGS_MASK));
    m_Current.SetCurrentLevel(s32(number));
    m_bLaunchPending = 1;
    // The message comes back to the NextLevel behaviour with 1.0 for a faded launch and 0.0
    // otherwise.
    if (ABC_ScriptManager* runtime = Runtime()) runtime->Send(MSG_LAUNCH_LEVEL, this, fade ? 1.0f : 0.0f);
}

void LevelAgent_Z::LaunchNextEffectiveLevel()
{
    const s32 level = m_Current.GetCurrentLevel();
    if (level < 0 || level >= NB_LEVELS) {
        ConsoleReport("LevelAgent : no level %d to launch; the current level stays", int(level));
        m_bLaunchPending = 0;
        return;
    }
    ScriptManager_Z* sm = GetGameScriptManager();
    PrintMemoryStatus("LaunchNextEffectiveLevel begin");
    // The logic agent is fetched before anything is torn down, so its in-game manager can be reset
    // and it can be unregistered from the main game.
    BaseLogicAgent_ZHdl logicHdl = sm ? sm->GetLogicAgent() : BaseLogicAgent_ZHdl();
    const bool hadLogic = logicHdl.IsValid();
    if (BaseLogicAgent_Z* logic = logicHdl) {
        logic->ResetInGameManager();
        Game_ZHdl game = sm->GetMainGame();
        if (Game_Z* g = game) g->UnRegisterFromGame(Agent_ZHdl(logicHdl));
    }
    if (CursorManager_Z* cursors = gData.m_pCursorManager) cursors->ResetCursor(0);
    // StopMusic also drops pending music steps. Clearing the pending flag here lets the new
    // level's script request another launch.
    StopMusic();
    m_bLaunchPending = 0;
    FlushAllMessages();
    // Both this agent's queue and every timed message are flushed, so nothing aimed at the game
    // being left is delivered after the switch.
    if (ABC_ScriptManager* runtime = Runtime()) runtime->FlushAllTimedMessages();

    SaveSlot slot = m_Current.GetCurrentSlot();
    // Zone and game are reset to -1 and set only when the row gives them. Example: Cook (row 18)
    // leaves zone at -1 and sets game 1.
    slot.SetZone(-1);
    slot.SetGame(-1);
    const LevelInfo& info = levels[level];
    // The console command is just the script path. A path longer than m_szCommand would be
    // truncated.
    snprintf(m_szCommand, sizeof(m_szCommand), "%s", info.script);
    if (info.zone >= 0) slot.SetZone(info.zone);
    if (info.game >= 0) slot.SetGame(info.game);

    // When leaving a hide-mode game, the party timer is saved if the logic agent's class is
    // HidePartyGameAgent_Z. Going back to the menu level also switches the slot to free mode.
    if (slot.GetMode() == SaveSlot::MODE_HIDE) {
        ClassManager_Z* cm = gData.m_pClassManager;
        if (cm && logicHdl.IsValid() && cm->GetClassName(logicHdl) == Name_Z("HidePartyGameAgent_Z"))
            if (auto* party = dynamic_cast<HidePartyGameAgent_Z*>((BaseLogicAgent_Z*)logicHdl)) party->Game_SaveTimer();
        if (level == MENU_LEVEL) slot.SetMode(SaveSlot::MODE_FREE);
    }
    if (GameManager_Z* gm = gData.m_pGameManager)
        while (gm->GetNbGames() > 0) gm->RemoveGame(0);
    MenuManager* menu = GetGameMenuManager();
    if (menu)
        if (PaddleManager* paddles = menu->GetPaddleManager()) paddles->Activate();
    // Before CheckHandles(1) runs, the local handle is emptied and the script manager's logic
    // agent is cleared.
    logicHdl = BaseLogicAgent_ZHdl();
    if (hadLogic && sm) sm->SetLogicAgent(BaseLogicAgent_ZHdl());
    if (ClassManager_Z* cm = gData.m_pClassManager) cm->CheckHandles(1);
    PrintMemoryStatus("LaunchNextEffectiveLevel after CheckHandles");
    menu = GetGameMenuManager();
    if (menu && menu->IsFadeRunning()) menu->SetFadeRunning(0);
    // The new level's script runs last, after the old game has been removed.
    if (Console_Z* console = gData.m_pConsole) console->InterpCommand(m_szCommand);
}

long LevelAgent_Z::GetLevelFromMissionId(float id)
{
    // Rows with mission id 0 are skipped, so 0 never matches. The comparison is exact, e.g. 2.2f
    // returns 21 (Smell).
    for (int i = 0; i < NB_LEVELS; ++i)
        if (levels[i].missionId != 0.0f && levels[i].missionId == id) return i;
    return -1;
}

long LevelAgent_Z::GetLevelFromMissionName(const Name_Z& name)
{
    // Rows with a null name (Common, Save, Outro) cannot be found this way. Returns -1 when no row
    // matches.
    for (int i = 0; i < NB_LEVELS; ++i)
        if (levels[i].name && Name_Z(levels[i].name) == name) return i;
    return -1;
}

void LevelAgent_Z::GetLevelPathFromName(const Name_Z& name, char* out)
{
    if (!out) return;
    const long level = GetLevelFromMissionName(name);
    // out is left untouched when the name is unknown or the row has no folder. Otherwise it must
    // hold the whole folder name.
    if (level >= 0 && levels[level].folder) strcpy(out, levels[level].folder);
}

void LevelAgent_Z::GetCurrentSaveState(SaveData* out) const
{
    // Copies the raw SaveData::SIZE bytes of the current state. A null out does nothing.
    if (out) memcpy(out->GetBytes(), m_Current.GetBytes(), SaveData::SIZE);
}

void LevelAgent_Z::SetCurrentSaveState(const SaveData* in)
{
    if (!in) return;
    // The loaded copy and the current state both end up equal to the input. Volumes and brightness
    // then follow the new settings.
    memcpy(m_Loaded.GetBytes(), in->GetBytes(), SaveData::SIZE);
    memcpy(m_Current.GetBytes(), m_Loaded.GetBytes(), SaveData::SIZE);
    ApplyVolumesAndBrightness();
}

// ---- music and common sounds -----------------------------------------------------------

const char* const LevelAgent_Z::psaSoundFiles[NB_COMMON_SOUNDS] = {
    "DB:>50_Sound>S_games_detectorALT3.wav",
    "DB:>50_Sound>GetObject.wav",
    "DB:>50_Sound>S_Teleport_DoorOpen.WAV",
    "DB:>50_Sound>S_Teleport_DoorClose.WAV",
    "DB:>50_Sound>S_games_win_ALT.wav",
    "DB:>50_Sound>S_games_loose_ALT.wav",
    "DB:>50_Sound>Dialog>Lip_Interface_h4.WAV",
    "DB:>50_Sound>Dialog>Lip_Interface_h5.WAV",
    "DB:>50_Sound>Dialog>Lip_Interface_h6.WAV",
    "DB:>50_Sound>Dialog>Lip_Interface_h11.WAV",
    "DB:>50_Sound>Dialog>Lip_Interface_h8.WAV",
    "DB:>50_Sound>Dialog>Lip_Interface_h12.WAV",
    "DB:>50_Sound>Dialog>Lip_Interface_h15.WAV",
    "DB:>50_Sound>Dialog>Lip_Game_S2_t1.WAV",
    "DB:>50_Sound>Dialog>Lip_Game_S2_t2.WAV",
    "DB:>50_Sound>Dialog>Lip_Game_S2_t3.WAV",
    "DB:>50_Sound>Dialog>Lip_Game_S2_t4.WAV",
    "DB:>50_Sound>Dialog>Lip_Game_S2_t5.WAV",
    "DB:>50_Sound>Dialog>Lip_Game_S2_t6.WAV",
    "DB:>50_Sound>Dialog>Lip_Game_S4_t1.WAV",
    "DB:>50_Sound>Dialog>Lip_Game_S4_t2.WAV",
    "DB:>50_Sound>Dialog>Lip_Game_S4_t3.WAV",
    "DB:>50_Sound>Dialog>Lip_Game_S4_t4.WAV",
    "DB:>50_Sound>Dialog>Lip_Game_S4_t5.WAV",
    "DB:>50_Sound>Dialog>Lip_Game_S4_t6.WAV",
    "DB:>50_Sound>Dialog>Lip_Game_S4_t7.WAV",
    "DB:>50_Sound>Dialog>Lip_Game_S5_t1.WAV",
};

void LevelAgent_Z::LoadSounds()
{
    // Loads only once: a non-empty array means the sounds are already held. UnLoadSounds flushes
    // the array so this can run again.
    if (m_CommonSounds.GetSize() != 0) return;
    ClassManager_Z* cm = gData.m_pClassManager;
    const LanguageManager_Z* languages = gData.m_pLanguageManager;
    m_CommonSounds.SetSize(NB_COMMON_SOUNDS);
    for (int i = 0; i < NB_COMMON_SOUNDS; ++i) {
        // Each slot starts as an empty handle. It stays empty when there is no class manager or
        // the name localises to an empty string.
        m_CommonSounds[i] = Sound_ZHdl();
        char localised[LanguageManager_Z::NAME_SIZE];
        // Without a language manager, the file name is used as written, cut to NAME_SIZE.
        if (languages) languages->LocalizeFileName(psaSoundFiles[i], localised);
        else snprintf(localised, sizeof(localised), "%s", psaSoundFiles[i]);
        if (cm && localised[0]) m_CommonSounds[i] = Sound_ZHdl(cm->GetResourceObject(localised));
    }
}

void LevelAgent_Z::UnLoadSounds()
{
    if (ClassManager_Z* cm = gData.m_pClassManager)
        for (Sound_ZHdl& s : m_CommonSounds) cm->RemoveResource(s);
    m_CommonSounds.Flush();
}

Sound_ZHdl LevelAgent_Z::GetCodeSound(long id) const
{
    // Ids start at FIRST_COMMON_SOUND, so FIRST_COMMON_SOUND + 1 maps to the second entry of
    // psaSoundFiles. Ids below the range, past the array, or whose sound did not load give an
    // empty handle.
    const long index = id - FIRST_COMMON_SOUND;
    if (index < 0 || index >= m_CommonSounds.GetSize() || !m_CommonSounds[int(index)].IsValid()) return Sound_ZHdl();
    return m_CommonSounds[int(index)];
}

void LevelAgent_Z::StartMusic(const char* name, char loop)
{
    // A null or empty name is ignored and the current music keeps playing.
    if (!name || !*name) return;
    // The caller's name is cut on a copy: it may be a constant.
    char cut[sizeof(m_szMusic)];
    char path[sizeof(m_szMusic)];
    // Everything from the first dot on is dropped: "town.mp3" becomes "town" and then "TOWN.WAV".
    // The length check leaves room for ".WAV" and the terminator.
    const size_t length = strcspn(name, ".");
    if (length + 4 >= sizeof(cut)) {
        ConsoleReport("LevelAgent : music name %.40s... too long; refused", name);
        return;
    }
    memcpy(cut, name, length);
    cut[length] = 0;
    if (!MusicStreamPath(cut, path, sizeof(path))) {
        ConsoleReport("LevelAgent : music name %.40s... too long; refused", name);
        return;
    }
    // Any earlier piece is stopped before its name is overwritten.
    if (m_szMusic[0]) StopMusic();
    snprintf(m_szMusic, sizeof(m_szMusic), "%s", path);
    SoundManager_Z* sound = gData.m_pSoundManager;
    if (!sound) return;
    // A stream of the same name still held (the boot's music, silenced by a level launch's
    // mute, keeps its slot) would refuse the new one: it is stopped first.
    for (int polls = 0; sound->IsStreamPlaying(path) && polls < STOP_MUSIC_POLLS; ++polls) {
        sound->StopStreamSound(path);
        OSYieldThread();
    }
    // A loop value of 1 is passed to the stream player as 2; any other value is passed as 0.
    sound->PlayStreamSound(path, loop == 1 ? 2 : 0, Node_ZHdl(), Node_ZHdl());
}

void LevelAgent_Z::StopMusic()
{
    // In write mode nothing is stopped and the stored name is kept.
    if (InGenerationMode()) return;
    // Pending sequence steps are dropped so a timed MSG_SEQUENCE_NEXT cannot restart music after
    // the stop.
    if (ABC_ScriptManager* runtime = Runtime()) runtime->FlushTimedMessagesTo(this, MSG_SEQUENCE_NEXT);
    SoundManager_Z* sound = gData.m_pSoundManager;
    if (sound) sound->SetMuteState(12);
    if (!m_szMusic[0]) return;
    // The name is upper-cased to match the form MusicStreamPath gives the started stream.
    for (char* c = m_szMusic; *c; ++c) *c = char(toupper((unsigned char)*c));
    // The streaming thread releases the stream on its own time: poll it, yielding between
    // polls, and never wait for ever.
    int polls = 0;
    while (sound && sound->IsStreamPlaying(m_szMusic)) {
        // The post-increment allows exactly STOP_MUSIC_POLLS stop calls. A stream still playing
        // after them is reported and left playing.
        if (polls++ == STOP_MUSIC_POLLS) {
            ConsoleReport("LevelAgent : %s still plays after %d stops; going on", m_szMusic, STOP_MUSIC_POLLS);
            break;
        }
        sound->StopStreamSound(m_szMusic);
        OSYieldThread();
    }
    // The name is cleared even when the stream did not stop.
    m_szMusic[0] = 0;
}

namespace {

// Build 32- and 16-bit values from little-endian bytes one at a time, so the buffer needs no
// alignment.
u32 Le32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
u16 Le16(const u8* p) { return u16(p[0] | p[1] << 8); }

} // namespace

// Little-endian RIFF, as the stream player reads the same files.
bool LevelAgent_Z::ReadWavDuration(const u8* bytes, u32 size, f32& duration, const char*& why)
{
    // duration stays 0 on every failure, and why gives the reason for the caller's report.
    duration = 0.0f;
    if (!bytes || size < 12 || memcmp(bytes, "RIFF", 4) != 0 || memcmp(bytes + 8, "WAVE", 4) != 0) {
        why = "is no RIFF WAVE file";
        return false;
    }
    u32 channels = 0, rate = 0, bits = 0, data = 0;
    bool format = false, found = false;
    // Walks the chunks from byte 12. Each has a 4-byte id, a 4-byte little-endian length and a
    // body. The loop ends at the data chunk, or fails when the file runs out first.
    for (u32 at = 12; !found;) {
        // at never passes size while the loop runs, because each step is checked against the bytes
        // left, so size - at does not wrap.
        if (size - at < 8) {
            why = format ? "has no \"data\" chunk" : "has no \"fmt \" chunk";
            return false;
        }
        const u32 chunk = Le32(bytes + at + 4);
        // The length is compared with the bytes left after the chunk header, rather than added to
        // at.
        if (chunk > size - at - 8) {
            why = "has a chunk running past the end of the file";
            return false;
        }
        const u8* body = bytes + at + 8;
        if (memcmp(bytes + at, "fmt ", 4) == 0) {
            if (chunk < 16) {
                why = "has a \"fmt \" chunk shorter than 16 bytes";
                return false;
            }
            // Reads the channel count at body offset 2, the sample rate at 4 and the bits per
            // sample at 14.
            channels = Le16(body + 2);
            rate = Le32(body + 4);
            bits = Le16(body + 14);
            format = true;
        } else if (memcmp(bytes + at, "data", 4) == 0) {
            if (!format) {
                why = "has its \"data\" chunk before its \"fmt \" chunk";
                return false;
            }
            // Only the data chunk's byte length is kept; its samples are not read.
            data = chunk;
            found = true;
        }
        // Chunks are padded to an even size.
        const u32 next = chunk + (chunk & 1);
        if (!found && next > size - at - 8) {
            why = "has no \"data\" chunk";
            return false;
        }
        at += 8 + next;
    }
    if (channels == 0 || rate == 0) {
        why = "gives no channel count or sample rate";
        return false;
    }
    // 16-bit samples count two bytes each; any other depth counts one. Example: 176400 data bytes,
    // 16 bits, 44100 Hz and 2 channels give 176400 / 2 / 44100 / 2 = 1.0 second.
    duration = f32(data) / (bits == 16 ? 2.0f : 1.0f) / f32(rate) / f32(channels);
    return true;
}

void LevelAgent_Z::AddMusic(const char* name, long count)
{
    if (InGenerationMode() || !name) return;
    char path[MUSIC_SEQ_NAME_SIZE];
    // name is given without an extension: "Town" is read as "TOWN.WAV".
    if (!MusicStreamPath(name, path, sizeof(path))) {
        ConsoleReport("LevelAgent : music name %.40s... too long; not added", name);
        return;
    }
    // NOTE: the current music name is left to the piece playing, so that the sequence's
    // start stops it.
    File_Z file;
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm || !cm->GetFile(path, file)) {
        ConsoleReport("LevelAgent : %s cannot be read; not added", path);
        return;
    }
    f32 duration = 0.0f;
    const char* why = "";
    // The file is closed right after parsing, whether or not parsing succeeded.
    const bool ok = ReadWavDuration(file.GetBuffer(), file.GetSize(), duration, why);
    file.Close();
    if (!ok) {
        ConsoleReport("LevelAgent : %s %s; not added", path, why);
        return;
    }
    sMusicSeq entry = {};
    snprintf(entry.name, sizeof(entry.name), "%s", path);
    entry.duration = duration;
    // count controls how often DoNextMusic replays this entry before moving on (see the trace
    // there).
    entry.count = s32(count);
    const bool first = m_MusicSeq.GetSize() == 0;
    m_MusicSeq.Add(entry);
    // The first piece of an empty sequence starts it.
    if (first)
        if (ABC_ScriptManager* runtime = Runtime()) runtime->Send(MSG_SEQUENCE_NEXT, this, MSG_NO_PARAM);
}

void LevelAgent_Z::FlushMusic()
{
    // Stops the sequence from stepping but leaves the piece now playing alone.
    m_MusicSeq.Flush();
    m_nMusicIndex = 0;
    m_nMusicRepeat = 0;
    if (ABC_ScriptManager* runtime = Runtime()) runtime->FlushTimedMessagesTo(this, MSG_SEQUENCE_NEXT);
}

void LevelAgent_Z::DoNextMusic()
{
    // Drops any other queued step, so one message causes one step.
    FlushMessage(MSG_SEQUENCE_NEXT);
    if (m_MusicSeq.GetSize() == 0) return;
    // An index left out of range by a shorter sequence restarts at 0.
    if (m_nMusicIndex < 0 || m_nMusicIndex >= m_MusicSeq.GetSize()) m_nMusicIndex = 0;
    // A piece is replayed while m_nMusicRepeat is below its count. Example with A (count 1) then B
    // (count 0), starting at index 0 and repeat 0: successive calls play A (repeat 1), B (index
    // 1), A (index 0, repeat 0), A (repeat 1), B, and so on.
    if (m_MusicSeq[m_nMusicIndex].count <= m_nMusicRepeat) {
        m_nMusicRepeat = 0;
        m_nMusicIndex = (m_nMusicIndex + 1) % m_MusicSeq.GetSize();
    } else {
        ++m_nMusicRepeat;
    }
    const sMusicSeq entry = m_MusicSeq[m_nMusicIndex];
    StartMusic(entry.name, 0);
    // The next step is scheduled after StartMusic, because StartMusic can call StopMusic, which
    // flushes timed MSG_SEQUENCE_NEXT messages. The delay is the piece's computed duration.
    if (ABC_ScriptManager* runtime = Runtime()) runtime->SendTimed(MSG_SEQUENCE_NEXT, this, entry.duration, MSG_NO_PARAM);
}
