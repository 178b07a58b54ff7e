// MissionLogicManager: the game's mission structure and the player's progress through it,
// for the whole run. Reads the game-definition files "Missions" (phases, story, free-talk
// and train rows, missions) and "Interactions"; turns the end of a mission into rewards and
// unlocks in the current profile; keeps the return point of a mission, the teleport volumes
// of the level and the one the next level starts from; each frame drives the hub's treasure
// detector. Its line reader is the one reader of every game-definition file.
// Created once by the level agent through the class registry (main heap); main thread only.
#pragma once
#include "Core/Manipulator_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/Math_Z.h"
#include "Core/Name_Z.h"
#include "Actors/TeleportVolume_Z.h"

HANDLE_CLASS_Z(MissionLogicManager)

class MissionLogicManager : public Manipulator_Z {
    REGISTRY_CLASS_Z(MissionLogicManager, Manipulator_Z)
public:
    static constexpr int LINE_SIZE = 312;           // a line of "Interactions", its end included
    static constexpr int NAME_SIZE = 32;
    static constexpr int MISSION_LINE_SIZE = 256;   // a line of "Missions", its end included
    static constexpr int MISSION_NAME_SIZE = 16;
    static constexpr int MISSION_WORD_SIZE = 128;   // the first word of a "Missions" line
    static constexpr int PATH_SIZE = 128;
    static constexpr int NB_FREE_LEVELS = 3;        // entries of GetFreeCharacMissions' array
    static constexpr int FIRST_GAME_LEVEL = 17;
    static constexpr int NB_GAME_LEVELS = 12;
    static constexpr u8 STARS_PER_MISSION = 3;
    static constexpr f32 DETECTION_RANGE = 6.0f;    // squared distance at which the detector beeps
    static constexpr f32 DETECTION_MIN = 0.01f;
    static constexpr f32 DETECTION_LOUDEST = 0.6f;
    static constexpr f32 DETECTION_FALL = 0.55f;

    enum State : s32 { STATE_OPEN = 0, STATE_DONE = 1, STATE_LOCKED = 2 };

    // One row of "Interactions": object class, gesture, time (s), gesture count, distance.
    struct InteractionInfo {
        Name_Z      m_ClassName;
        Name_Z      m_GestureName;
        f32         m_fTime = -1.0f;
        s32         m_nCount = 0;
        f32         m_fDistance = 1.0f;
    };
    // A "Story", "Free" or "Train" row: the character, the zone's world, the cut-scene ids.
    struct StoryInfo {
        char        m_szName[MISSION_NAME_SIZE] = {};
        Name_Z      m_Zone;
        DynArray_Z<signed char, 1, 1, 0> m_RtcIds;
    };
    // A mission row: the host (a prefix of the names compared with it), the host's zone,
    // the cut-scene ids, the game level (17 to 28) and the state.
    struct MissionInfo {
        char        m_szName[MISSION_NAME_SIZE] = {};
        Name_Z      m_Zone;
        DynArray_Z<signed char, 1, 1, 0> m_RtcIds;
        signed char m_nLevel = -1;
        s32         m_nState = STATE_LOCKED;
        f32         m_fId = 0.0f;
    };
    struct PhaseInfo {
        s32         m_nState = STATE_LOCKED;
        DynArray_Z<MissionInfo, 3, 1, 0> m_Missions;
        DynArray_Z<StoryInfo, 4, 1, 0> m_Stories;
        DynArray_Z<StoryInfo, 4, 1, 0> m_Trains;
    };

                    MissionLogicManager() = default;
                    ~MissionLogicManager() override;
    void            Init() override;
    int             MarkHandles() override;
    void            Reset() override;
    void            Update(f32 dt) override;

    // The one game-definition line reader: opens "DB:>GAME>name.tgf" (".cgf" scrambled with
    // the data key, "GAME>" without the data root, by the option word) and hands every line
    // that is not empty and no comment to row(context, line, path). A line of lineSize
    // characters or more is refused with a message. False when the file does not open.
    typedef void    (*RowFunc)(void* context, const char* line, const char* path);
    static bool     ReadGameDefinition(const char* name, u32 lineSize, RowFunc row, void* context);

    // "Interactions": read once; a file that does not open leaves the rows as they are, to
    // be tried again.
    void            LoadInteraction(const char* name = "Interactions");
    u8              IsInteractionLoaded() const     { return m_bInteractionLoaded; }
    void            AddInteraction(const InteractionInfo& row) { m_Interactions.Add(row); }
    s32             GetNbInteractions() const       { return m_Interactions.GetSize(); }
    const InteractionInfo& GetInteraction(int i) const { return m_Interactions[i]; }
    // One line's row: false for an empty line, a comment or a refused line (with why).
    static bool     ParseInteraction(const char* line, InteractionInfo& out, const char** why = nullptr);

    // "Missions": read once, same rules.
    void            LoadMissions(const char* name = "Missions");
    u8              IsMissionsLoaded() const        { return m_bMissionsLoaded; }
    // One line of "Missions" into the phases; false (with a message naming path) when the
    // line is refused.
    bool            AddMissionLine(const char* line, const char* path);
    s32             GetNbPhases() const             { return m_Phases.GetSize(); }
    const PhaseInfo& GetPhase(int i) const          { return m_Phases[i]; }
    PhaseInfo&      GetPhase(int i)                 { return m_Phases[i]; }
    s32             GetCurrentPhase() const         { return m_nCurrentPhase; }
    s32             GetCurrentMission() const       { return m_nCurrentMission; }
    void            SetCurrentMission(long i)       { m_nCurrentMission = s32(i); }

    // Progress.
    void            InitMissions();
    void            UpdateFromSave();
    void            UnlockNext();
    void            EndCurrentMission(char success);
    void            UnlockFreeMode();
    u8              IsStarPending() const           { return m_bStarPending; }
    void            SetStarPending(u8 on)           { m_bStarPending = on; }
    u8              IsOutroPending() const          { return m_bOutroPending; }

    // Queries.
    u32             InMissionCharac(const char* name) const;
    void            GetFreeCharacMissions(const char* name, long* levels) const;
    long            GetMissionFromLevelId(long level) const;
    u32             GetAnyMissionFromLevelId(long level, MissionInfo& info) const;
    long            GetTrainRTCId(long n) const;

    // The return point of a mission.
    void            ReturnToPreviousLevel();
    u32             UseSavedPos();
    void            SetReturnLevel(long level)      { m_nReturnLevel = s32(level); }
    s32             GetReturnLevel() const          { return m_nReturnLevel; }
    void            SetReturnPos(const Vec3f& pos, f32 heading) { m_ReturnPos = pos; m_fReturnHeading = heading; }
    const Vec3f&    GetReturnPos() const            { return m_ReturnPos; }
    f32             GetReturnHeading() const        { return m_fReturnHeading; }

    // Teleport volumes.
    void            SetTargetVolumeId(long id, char flag) { m_nTargetVolumeId = s32(id); m_bTargetFlag = u8(flag); }
    void            GetTargetVolumeId(long& id, char& flag) const { id = m_nTargetVolumeId; flag = char(m_bTargetFlag); }
    void            AddTeleportVolume(const TeleportVolume_ZHdl& volume);
    TeleportVolume_ZHdl GetTargetVolume() const;
    void            FlushInfo()                     { m_TeleportVolumes.Flush(); }
    s32             GetNbTeleportVolumes() const    { return m_TeleportVolumes.GetSize(); }

    // The hub's treasure detector, each frame.
    void            TreasureDetection(f32 dt);
    // The beep's volume at the squared distance d2.
    static f32      DetectorVolume(f32 d2);

private:
    u8              m_bMissionsLoaded = 0;
    u8              m_bInteractionLoaded = 0;
    DynArray_Z<PhaseInfo, 6, 1, 0> m_Phases;
    s32             m_nCurrentPhase = -1;
    s32             m_nCurrentMission = -1;
    DynArray_Z<InteractionInfo, 10, 1, 0> m_Interactions;
    s32             m_nReturnLevel = -1;
    Vec3f           m_ReturnPos{0.0f, 0.0f, 0.0f};
    f32             m_fReturnHeading = 0.0f;
    u8              m_bStarPending = 0;
    s32             m_nTargetVolumeId = -1;
    u8              m_bTargetFlag = 0;
    DynArray_Z<TeleportVolume_ZHdl, 8, 1, 0> m_TeleportVolumes;
    u8              m_bOutroPending = 0;
};
