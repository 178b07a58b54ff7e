// The mission manager: the game-definition reader, the "Missions" and "Interactions" rows,
// the progress through the phases, the return point, the teleport volumes and the treasure
// detector.
#include "Missions/MissionLogicManager.h"
#include "Missions/MissionLogicAgent_Z.h"
#include "Shell/LevelAgent_Z.h"
#include "Shell/ScriptManager_Z.h"
#include "Agents/Game_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/File_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/World_Z.h"
#include <cstdio>
#include <cstring>

namespace {

// Slot offsets of the profile bytes the progress writes that have no setter of their own.
constexpr u32 SLOT_STARS = 7;
// EndCurrentMission writes at SLOT_VIDEOS + k with k from 1 to NB_GAME_LEVELS, so the first video
// byte it uses sits one past this offset.
constexpr u32 SLOT_VIDEOS = 1970;
// Passed to SaveSlot::SetModeAvailable: EndCurrentMission turns it on once the last phase has
// opened, and UnlockFreeMode turns it off again.
constexpr int MODE_OUTRO = 1;

// True only with a class manager in write mode; Update and ReturnToPreviousLevel then do nothing.
bool WriteMode()
{
    const ClassManager_Z* cm = gData.m_pClassManager;
    return cm && cm->GetWriteMode();
}

// The script manager's logic agent, or null when there is no script manager.
BaseLogicAgent_Z* CurrentLogic()
{
    ScriptManager_Z* sm = GetGameScriptManager();
    return sm ? (BaseLogicAgent_Z*)sm->GetLogicAgent() : nullptr;
}

// Marks the current logic agent to save on exit; BaseLogicAgent_Z::ExitGame starts the saving
// notice only when this mark is set and the save manager has saving enabled. Does nothing without
// a logic agent.
void RequestSave()
{
    if (BaseLogicAgent_Z* logic = CurrentLogic()) logic->SetSaveOnExit(1);
}

// The current profile slot and the current level; a blank slot and level -1 without a
// level agent.
bool Profile(SaveSlot& slot, s32& level)
{
    // Static so the blank slot's bytes outlive the call; callers here write through the slot only
    // when Profile returned true.
    static u8 blank[SaveData::SLOT_SIZE];
    LevelAgent_Z* agent = GetGameLevelAgent();
    slot = agent ? agent->GetCurrentSaveState()->GetCurrentSlot() : SaveSlot(blank);
    level = agent ? agent->GetCurrentLevel() : -1;
    return agent != nullptr;
}

// "%d(%d)": the first cut-scene id and the count, into ids; false (with why) when a count or
// an id does not fit a signed byte.
bool FillRtcIds(DynArray_Z<signed char, 1, 1, 0>& ids, int first, int count, const char*& why)
{
    // The caller starts count at -1, so a row without "(n)" yields one id. A row with no cut-scene
    // field at all also keeps first at -1, and so yields the single id -1.
    if (count == -1) count = 1;
    if (count < 0 || count > 127) {
        why = "a cut-scene count outside 0 to 127";
        return false;
    }
    // The last id is first + count - 1: first 120 with count 10 ends at 129 and is refused, while
    // count 0 passes and adds no id.
    if (first < -128 || first > 127 || first + count - 1 > 127) {
        why = "a cut-scene id outside -128 to 127";
        return false;
    }
    for (int i = 0; i < count; ++i) ids.Add((signed char)(first + i));
    return true;
}

// The name must be strictly shorter than MISSION_NAME_SIZE, which leaves room for its terminator.
bool FitsName(const char* in, const char*& why)
{
    if (strlen(in) < size_t(MissionLogicManager::MISSION_NAME_SIZE)) return true;
    why = "a name or zone longer than 15 characters";
    return false;
}

// strcpy runs only after FitsName, so out must hold MISSION_NAME_SIZE bytes.
bool CopyName(char* out, const char* in, const char*& why)
{
    if (!FitsName(in, why)) return false;
    strcpy(out, in);
    return true;
}

// A prefix test: "Phase" also matches "Phase 2", and an empty word matches every line.
bool StartsWith(const char* line, const char* word) { return strncmp(line, word, strlen(word)) == 0; }

// The name matches when it begins with the mission's host name.
bool HostMatches(const char* host, const char* name) { return strncmp(host, name, strlen(host)) == 0; }

} // namespace

MissionLogicManager::~MissionLogicManager() = default;

// Puts progress back to none: -1 marks no phase, no mission, no return level and no target volume,
// and both loaded flags are cleared.
void MissionLogicManager::Init()
{
    Manipulator_Z::Init();
    m_nCurrentPhase = -1;
    m_nCurrentMission = -1;
    m_bMissionsLoaded = 0;
    m_bInteractionLoaded = 0;
    m_nReturnLevel = -1;
    m_ReturnPos = Vec3f(0.0f, 0.0f, 0.0f);
    m_fReturnHeading = 0.0f;
    m_bStarPending = 0;
    m_nTargetVolumeId = -1;
    m_bTargetFlag = 0;
    m_bOutroPending = 0;
    // waits for MissionLogicManager::HUD_Init (the gain bar's first state)
}

int MissionLogicManager::MarkHandles()
{
    // The volumes belong to their game's world: marked from here, they would keep a removed
    // game's world and camera alive. Their handles read null once the collector frees them.
    return Manipulator_Z::MarkHandles();
}

// Only the teleport volumes are dropped; the phases, interactions and loaded flags stay, so a
// later LoadMissions call still returns at once.
void MissionLogicManager::Reset()
{
    Manipulator_Z::Reset();
    m_TeleportVolumes.Flush();
}

// The time step reaches TreasureDetection, which does not use it.
void MissionLogicManager::Update(f32 dt)
{
    // Writing big files runs no game.
    if (WriteMode()) return;
    TreasureDetection(dt);
    // waits for MissionLogicManager::HUD_Compute (the gain bar)
}

// ---- the game-definition reader ----------------------------------------------------------

bool MissionLogicManager::ReadGameDefinition(const char* name, u32 lineSize, RowFunc row, void* context)
{
    // The flag picks both the key used below and the extension: scrambled files end in .cgf, plain
    // ones in .tgf.
    const bool scrambled = (gData.m_nFlags & FLAG_SCRAMBLED_GAMEDEF) != 0;
    const char* prefix = (gData.m_nFlags & FLAG_LOCKED_PATHS) ? "GAME>" : "DB:>GAME>";
    char dataPath[PATH_SIZE], sysPath[File_Z::PATH_SIZE];
    const int n = snprintf(dataPath, sizeof(dataPath), "%s%s%s", prefix, name, scrambled ? ".cgf" : ".tgf");
    // snprintf returns the full length it needed, so a result of sizeof(dataPath) or more means
    // the path was cut short and would name another file.
    if (n < 0 || n >= int(sizeof(dataPath))) {
        ConsoleReport("MissionLogicManager : the game-definition name %s is too long", name);
        return false;
    }
    File_Z file;
    // On failure the caller's loaded flag stays clear, so a later load tries the file again.
    if (!PathKDBToSys(dataPath, sysPath) || !file.Open(sysPath, FILE_READ)) return false;
    const u8* bytes = (const u8*)file.GetBuffer();
    // Without a buffer the size is 0: no row is delivered, yet the read still counts as done.
    const u32 size = bytes ? file.GetSize() : 0;
    // Each line is decoded over its whole length: a plain byte equal to the key becomes a
    // zero in the scrambled file and must not end the line there.
    const u8 key = scrambled ? u8(gData.m_pszDataKey) : 0;
    // Separators are tested after decoding, so any run of CR and LF bytes ends a line.
    auto separator = [key](u8 c) { return (c ^ key) == '\n' || (c ^ key) == '\r'; };
    char* line = new char[lineSize];
    // Each pass takes one run of non-separators, then skips every separator after it. The bytes a
    // b CR LF CR LF c d give the rows "ab" and "cd", and the blank line between them never forms a
    // row.
    for (u32 i = 0; i < size;) {
        const u32 start = i;
        while (i < size && !separator(bytes[i])) ++i;
        const u32 length = i - start;
        while (i < size && separator(bytes[i])) ++i;
        if (!length) continue;
        // The buffer needs one byte for the terminator: with lineSize 256, a 255-byte line passes
        // and a 256-byte line is refused.
        if (length >= lineSize) {
            ConsoleReport("MissionLogicManager : %s: a line is longer than %u characters; refused", dataPath, lineSize - 1);
            continue;
        }
        for (u32 k = 0; k < length; ++k) line[k] = char(bytes[start + k] ^ key);
        line[length] = 0;
        // A plain zero byte ends the line's text.
        if (!line[0] || StartsWith(line, "//")) continue;
        // The line buffer is reused for the next row and deleted at the end, so row must copy
        // whatever it keeps.
        row(context, line, dataPath);
    }
    delete[] line;
    file.Close();
    return true;
}

// ---- "Interactions" ----------------------------------------------------------------------

bool MissionLogicManager::ParseInteraction(const char* line, InteractionInfo& out, const char** why)
{
    // Blank and comment lines return false without setting why.
    if (!line[0] || StartsWith(line, "//")) return false;
    // Fields are read into buffers as long as the line, then checked against their limits.
    const size_t n = strlen(line) + 1;
    char* first = new char[n];
    char* second = new char[n];
    first[0] = second[0] = 0;
    InteractionInfo row;
    // Only the first name is required: fields sscanf could not read keep the defaults of row, and
    // a missing gesture leaves second empty, so no gesture name is set. Example: "Door\tOpen\t1.5"
    // fills the class, the gesture and the time.
    const int got = sscanf(line, "%s\t%s\t%f\t%d\t%f", first, second, &row.m_fTime, &row.m_nCount, &row.m_fDistance);
    bool ok = got >= 1;
    if (ok && (strlen(first) >= size_t(NAME_SIZE) || strlen(second) >= size_t(NAME_SIZE))) {
        if (why) *why = "a name longer than 31 characters";
        ok = false;
    } else if (!ok && why) {
        *why = "no name";
    }
    if (ok) {
        row.m_ClassName = Name_Z(first);
        if (second[0]) row.m_GestureName = Name_Z(second);
        // out is written only for an accepted row.
        out = row;
    }
    delete[] first;
    delete[] second;
    return ok;
}

void MissionLogicManager::LoadInteraction(const char* name)
{
    // Loads once: the flag is set only after the file was read, and a refused row is reported
    // without stopping the rows after it.
    if (m_bInteractionLoaded) return;
    // The lambda captures nothing, so it converts to RowFunc; context carries this.
    auto row = [](void* context, const char* line, const char* path) {
        InteractionInfo info;
        const char* why = "";
        if (ParseInteraction(line, info, &why)) ((MissionLogicManager*)context)->m_Interactions.Add(info);
        else ConsoleReport("MissionLogicManager : %s: %s in \"%.40s\"; line refused", path, why, line);
    };
    if (ReadGameDefinition(name, LINE_SIZE, row, this)) m_bInteractionLoaded = 1;
}

// ---- "Missions" --------------------------------------------------------------------------

void MissionLogicManager::LoadMissions(const char* name)
{
    // Loads once; AddMissionLine appends to m_Phases as the file is read.
    if (m_bMissionsLoaded) return;
    auto row = [](void* context, const char* line, const char* path) {
        ((MissionLogicManager*)context)->AddMissionLine(line, path);
    };
    if (!ReadGameDefinition(name, MISSION_LINE_SIZE, row, this)) return;
    m_bMissionsLoaded = 1;
    int missions = 0;
    // The count covers missions only; stories and trains are not included.
    for (const PhaseInfo& p : m_Phases) missions += p.m_Missions.GetSize();
    ConsoleReport("MissionLogicManager : \"%s\" read: %d phases, %d missions", name, m_Phases.GetSize(), missions);
}

// Returns true for an accepted or skipped row and false after reporting a refused one. "Phase"
// opens a new phase; Story, Free and Train rows go to the last phase; any other row is a mission
// with a numeric id.
bool MissionLogicManager::AddMissionLine(const char* line, const char* path)
{
    if (!line[0] || StartsWith(line, "//")) return true;
    const char* why = nullptr;
    // Every field is read into a buffer as long as the line itself, then checked.
    char word[MISSION_LINE_SIZE] = {}, name[MISSION_LINE_SIZE] = {}, zone[MISSION_LINE_SIZE] = {};
    int first = -1, count = -1;
    if (strlen(line) >= size_t(MISSION_LINE_SIZE)) {
        why = "a line longer than 255 characters";
    } else if (StartsWith(line, "Phase")) {
        // Anything after the word "Phase" is ignored; the new phase is default-constructed.
        m_Phases.Add();
        return true;
    } else if (m_Phases.GetSize() == 0) {
        why = "a row before the first \"Phase\"";
    } else if (StartsWith(line, "Story") || StartsWith(line, "Free") || StartsWith(line, "Train")) {
        // sscanf's count is not checked: missing fields leave the buffers empty and first and
        // count at -1. Example: "Story\tAB\tZ1\t3(2)" gives the name AB, the zone Z1 and the ids 3
        // and 4.
        sscanf(line, "%s\t%s\t%s\t%d(%d)", word, name, zone, &first, &count);
        StoryInfo info;
        if (strlen(word) >= size_t(MISSION_WORD_SIZE)) why = "a first word longer than 127 characters";
        else if (CopyName(info.m_szName, name, why) && FitsName(zone, why) && FillRtcIds(info.m_RtcIds, first, count, why)) {
            if (zone[0]) info.m_Zone = Name_Z(zone);
            PhaseInfo& phase = m_Phases.Last();
            (StartsWith(line, "Train") ? phase.m_Trains : phase.m_Stories).Add(info);
            return true;
        }
    } else {
        f32 id = 0.0f;
        sscanf(line, "%s\t%f\t%s\t%s\t%d(%d)", word, &id, name, zone, &first, &count);
        // The first phase takes no missions.
        if (m_Phases.GetSize() == 1) return true;
        MissionInfo info;
        info.m_fId = id;
        const long level = LevelAgent_Z::GetLevelFromMissionId(id);
        if (strlen(word) >= size_t(MISSION_WORD_SIZE)) {
            why = "a first word longer than 127 characters";
        } else if (level < FIRST_GAME_LEVEL || level >= FIRST_GAME_LEVEL + NB_GAME_LEVELS) {
            why = "a mission id of no game level";
        } else if (CopyName(info.m_szName, name, why) && FitsName(zone, why) &&
                   FillRtcIds(info.m_RtcIds, first, count, why)) {
            if (zone[0]) info.m_Zone = Name_Z(zone);
            info.m_nLevel = (signed char)level;
            // New missions start locked; InitMissions and UnlockNext open them phase by phase.
            info.m_nState = STATE_LOCKED;
            m_Phases.Last().m_Missions.Add(info);
            return true;
        }
    }
    // Every refused path above sets why; %.40s prints at most the first 40 characters of the line.
    ConsoleReport("MissionLogicManager : %s: %s in \"%.40s\"; line refused", path, why, line);
    return false;
}

// ---- progress ----------------------------------------------------------------------------

void MissionLogicManager::InitMissions()
{
    // Phase 0 holds only stories and trains, so it counts as done at once; phase 1 and all its
    // missions open, and later phases keep their state.
    if (m_Phases.GetSize() >= 1) m_Phases[0].m_nState = STATE_DONE;
    // With fewer than two phases the current phase stays as it was.
    if (m_Phases.GetSize() < 2) return;
    m_nCurrentPhase = 1;
    m_nCurrentMission = -1;
    m_Phases[1].m_nState = STATE_OPEN;
    for (MissionInfo& m : m_Phases[1].m_Missions) m.m_nState = STATE_OPEN;
}

// A phase ends when none of its missions is open, and a phase without missions ends at the first
// call. The next phase then opens, and its missions with it, unless it is the last one: then the
// outro is marked pending and the last phase's missions stay locked. Example with phases 0 to 3:
// ending phase 2 opens phase 3 and sets m_bOutroPending.
void MissionLogicManager::UnlockNext()
{
    if (m_nCurrentPhase < 0 || m_nCurrentPhase >= m_Phases.GetSize()) return;
    PhaseInfo& phase = m_Phases[m_nCurrentPhase];
    for (const MissionInfo& m : phase.m_Missions)
        if (m.m_nState == STATE_OPEN) return;
    phase.m_nState = STATE_DONE;
    // The last phase is never left.
    if (m_nCurrentPhase == m_Phases.GetSize() - 1) return;
    ++m_nCurrentPhase;
    PhaseInfo& next = m_Phases[m_nCurrentPhase];
    next.m_nState = STATE_OPEN;
    if (m_nCurrentPhase == m_Phases.GetSize() - 1) {
        m_bOutroPending = 1;
        return;
    }
    for (MissionInfo& m : next.m_Missions) m.m_nState = STATE_OPEN;
}

void MissionLogicManager::EndCurrentMission(char success)
{
    SaveSlot slot(nullptr);
    s32 level = -1;
    const bool profile = Profile(slot, level);
    // Free mode comes from the profile, so without a level agent the mission counts as a normal
    // one.
    const bool free = profile && slot.GetMode() == SaveSlot::MODE_FREE;
    // Rewards need a success and a valid index for both the current phase and the current mission.
    if (success && m_nCurrentPhase >= 0 && m_nCurrentPhase < m_Phases.GetSize() && m_nCurrentMission >= 0 &&
        m_nCurrentMission < m_Phases[m_nCurrentPhase].m_Missions.GetSize()) {
        MissionInfo& mission = m_Phases[m_nCurrentPhase].m_Missions[m_nCurrentMission];
        // A mission already won brings nothing.
        if (mission.m_nState != STATE_DONE) {
            mission.m_nState = STATE_DONE;
            if (!free) {
                // The star flag is set even when no profile can receive the stars.
                m_bStarPending = 1;
                if (profile) {
                    // The sum is clamped to 255 so the byte cannot wrap round.
                    const u32 stars = u32(slot.GetStars()) + STARS_PER_MISSION;
                    slot.Set8(SLOT_STARS, u8(stars > 255 ? 255 : stars));
                }
                RequestSave();
            }
            // Each new win may finish the phase and open the next one.
            UnlockNext();
        }
    }
    // Cleared on success and failure alike.
    m_nCurrentMission = -1;
    // Example: the level FIRST_GAME_LEVEL gives k = 1 and sets the byte at SLOT_VIDEOS + 1; a
    // level outside the game levels writes nothing but still asks for a save.
    if (success == 1 && free) {
        const s32 k = level - (FIRST_GAME_LEVEL - 1);
        if (k >= 1 && k <= NB_GAME_LEVELS) slot.Set8(SLOT_VIDEOS + u32(k), 1);
        RequestSave();
    }
    // Volumes are registered during a mission and dropped at its end.
    m_TeleportVolumes.Flush();
    // The outro stays pending until a profile exists and free mode is not yet available; only then
    // is MODE_OUTRO made available and the flag cleared.
    if (m_bOutroPending && profile && !slot.IsModeAvailable(SaveSlot::MODE_FREE)) {
        m_bOutroPending = 0;
        slot.SetModeAvailable(MODE_OUTRO, 1);
        RequestSave();
    }
}

// Swaps the outro mode for the free and hide modes; the save is requested even without a profile.
void MissionLogicManager::UnlockFreeMode()
{
    SaveSlot slot(nullptr);
    s32 level = -1;
    if (Profile(slot, level)) {
        slot.SetModeAvailable(MODE_OUTRO, 0);
        slot.SetModeAvailable(SaveSlot::MODE_FREE, 1);
        slot.SetModeAvailable(SaveSlot::MODE_HIDE, 1);
    }
    RequestSave();
}

// Rebuilds the states from the profile on top of InitMissions. Outside free mode, phases are
// walked in order and each mission won in the save is marked done, followed by UnlockNext, which
// acts only on the current phase: winning all of phase 1 opens phase 2 before its missions are
// checked. In free mode every phase but the last is done, and the last becomes current.
void MissionLogicManager::UpdateFromSave()
{
    InitMissions();
    SaveSlot slot(nullptr);
    s32 level = -1;
    if (!Profile(slot, level) || m_Phases.GetSize() < 2) return;
    const int last = m_Phases.GetSize() - 1;
    if (slot.GetMode() != SaveSlot::MODE_FREE) {
        for (int p = 1; p < last; ++p)
            for (MissionInfo& m : m_Phases[p].m_Missions)
                if (slot.GetGameSuccess(m.m_nLevel - FIRST_GAME_LEVEL) == 1) {
                    m.m_nState = STATE_DONE;
                    UnlockNext();
                }
        return;
    }
    m_nCurrentPhase = last;
    m_Phases[last].m_nState = STATE_OPEN;
    for (int p = 0; p < last; ++p) {
        m_Phases[p].m_nState = STATE_DONE;
        for (MissionInfo& m : m_Phases[p].m_Missions) m.m_nState = STATE_DONE;
    }
}

// ---- queries -----------------------------------------------------------------------------

u32 MissionLogicManager::InMissionCharac(const char* name) const
{
    // Returns 1 when an open mission of the current phase has a host name that begins name.
    if (m_nCurrentPhase < 0 || m_nCurrentPhase >= m_Phases.GetSize() || !name) return 0;
    for (const MissionInfo& m : m_Phases[m_nCurrentPhase].m_Missions)
        if (m.m_nState == STATE_OPEN && HostMatches(m.m_szName, name)) return 1;
    return 0;
}

// Writes up to NB_FREE_LEVELS distinct levels of the missions in phase 1 up to the one before
// last, whatever their state, and fills the rest with -1: missions on levels 5, 5 and 7 give 5, 7,
// -1. A null name gives all -1.
void MissionLogicManager::GetFreeCharacMissions(const char* name, long* levels) const
{
    int n = 0;
    for (int p = 1; name && p < m_Phases.GetSize() - 1; ++p)
        for (const MissionInfo& m : m_Phases[p].m_Missions) {
            if (!HostMatches(m.m_szName, name)) continue;
            bool known = false;
            // Only the n entries written so far are compared.
            for (int i = 0; i < n; ++i) known = known || levels[i] == m.m_nLevel;
            if (known) continue;
            // The caller's array holds three levels.
            if (n == NB_FREE_LEVELS) {
                ConsoleReport("MissionLogicManager : %s has more than %d missions; level %d left out", name,
                              NB_FREE_LEVELS, int(m.m_nLevel));
                continue;
            }
            levels[n++] = m.m_nLevel;
        }
    for (; n < NB_FREE_LEVELS; ++n) levels[n] = -1;
}

// The index is into the current phase's mission list, the same index space as m_nCurrentMission;
// the first match wins.
long MissionLogicManager::GetMissionFromLevelId(long level) const
{
    if (m_nCurrentPhase < 0 || m_nCurrentPhase >= m_Phases.GetSize()) return -1;
    const PhaseInfo& phase = m_Phases[m_nCurrentPhase];
    for (int i = 0; i < phase.m_Missions.GetSize(); ++i)
        if (phase.m_Missions[i].m_nLevel == level) return i;
    return -1;
}

// Searches phase 1 up to the one before last, in order, and copies the first match.
u32 MissionLogicManager::GetAnyMissionFromLevelId(long level, MissionInfo& info) const
{
    for (int p = 1; p < m_Phases.GetSize() - 1; ++p)
        for (const MissionInfo& m : m_Phases[p].m_Missions)
            if (m.m_nLevel == level) {
                // The address test skips a self-assignment when info already refers to that entry.
                if (&info != &m) info = m;
                return 1;
            }
    return 0;
}

// The first train in phase 0 whose zone equals the world's name decides: n indexes its cut-scene
// ids, and an out-of-range n gives -1 even if a later train also matches.
long MissionLogicManager::GetTrainRTCId(long n) const
{
    ScriptManager_Z* sm = GetGameScriptManager();
    Game_ZHdl gameHdl = sm ? sm->GetMainGame() : Game_ZHdl();
    Game_Z* game = gameHdl;
    World_Z* world = game ? (World_Z*)game->GetWorld().GetPtr() : nullptr;
    if (!world || m_Phases.GetSize() == 0) return -1;
    for (const StoryInfo& train : m_Phases[0].m_Trains) {
        if (train.m_Zone != world->GetName()) continue;
        if (n < 0 || n >= train.m_RtcIds.GetSize()) return -1;
        return train.m_RtcIds[int(n)];
    }
    return -1;
}

// ---- the return point --------------------------------------------------------------------

void MissionLogicManager::ReturnToPreviousLevel()
{
    if (WriteMode()) return;
    if (m_nReturnLevel != -1) {
        if (LevelAgent_Z* level = GetGameLevelAgent()) level->LaunchLevel(m_nReturnLevel, 1);
        return;
    }
    if (BaseLogicAgent_Z* logic = CurrentLogic()) logic->ReturnToMainMenu();
}

// Answers 1 only once per stored return: on arrival in the return level it clears m_nReturnLevel,
// so a second call returns 0.
u32 MissionLogicManager::UseSavedPos()
{
    LevelAgent_Z* level = GetGameLevelAgent();
    if (m_nReturnLevel == -1 || !level || m_nReturnLevel != level->GetCurrentLevel()) return 0;
    m_nReturnLevel = -1;
    return 1;
}

// ---- teleport volumes --------------------------------------------------------------------

void MissionLogicManager::AddTeleportVolume(const TeleportVolume_ZHdl& volume)
{
    // Duplicates are not checked; Reset and each mission end empty the list.
    m_TeleportVolumes.Add(volume);
}

// Returns the first volume whose id matches m_nTargetVolumeId; handles already freed read null and
// are passed over.
TeleportVolume_ZHdl MissionLogicManager::GetTargetVolume() const
{
    if (m_nTargetVolumeId == -1) return TeleportVolume_ZHdl();     // -1: no target
    for (const TeleportVolume_ZHdl& v : m_TeleportVolumes)
        if (const TeleportVolume_Z* volume = v; volume && volume->GetId() == m_nTargetVolumeId) return v;
    return TeleportVolume_ZHdl();
}

// ---- the treasure detector ---------------------------------------------------------------

f32 MissionLogicManager::DetectorVolume(f32 d2)
{
    if (d2 < DETECTION_MIN) d2 = DETECTION_MIN;
    return DETECTION_LOUDEST - DETECTION_FALL * d2 / DETECTION_RANGE;
}

// On the hub, with no explanation running and a profile that holds a present, shows the detector
// and sets the beep's volume from the nearest active object's distance while that distance is
// below DETECTION_RANGE. With no object in range the detector is hidden; the early returns leave
// it as it was. The beep is only given a volume here, not started.
void MissionLogicManager::TreasureDetection(f32)
{
    BaseLogicAgent_Z* logic = CurrentLogic();
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!logic || !cm) return;
    // The hub itself only: its subclasses, the search games, have no detector.
    if (cm->GetClassName(logic->GetHandle()) != Name_Z("DiscoveryLogicAgent_Z")) return;
    MissionLogicAgent_Z* hub = dynamic_cast<MissionLogicAgent_Z*>(logic);
    if (!hub || !hub->IsFreeOfExplanations()) return;
    SaveSlot slot(nullptr);
    s32 level = -1;
    // The first present is the detector.
    if (!Profile(slot, level) || slot.GetPresents() == 0) return;
    // Distances are refreshed before the nearest object is asked for.
    hub->ComputeInteractiveObjectDistance();
    InteractiveObjectAgentHdl nearestHdl = hub->GetNearestActiveObject();
    InteractiveObjectAgent* nearest = nearestHdl;
    if (nearest && nearest->GetDogDistance() < DETECTION_RANGE) {
        hub->ShowTreasureDetector(1);
        hub->SetVolumeCodeSound(MissionLogicAgent_Z::DETECTOR_BEEP, DetectorVolume(nearest->GetDogDistance()));
        return;
    }
    hub->ShowTreasureDetector(0);
}
