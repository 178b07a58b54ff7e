// LevelAgent_Z: the one agent that lives for the whole run and sequences the game's 29
// levels: it turns a level number into the level's script command, tears the previous
// level down in a fixed order and hands the script to the console. It holds the loaded
// and the current save record, the music sequence and the cut-scene control. Created by
// the script manager's Init as "LevelAgent_Z"; main thread only.
#pragma once
#include "Agents/Agent_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/Name_Z.h"
#include "Render/Node_ZHdl.h"
#include "Services/Sound_Z.h"
#include "Shell/SaveData.h"
#include "Missions/MissionLogicManager.h"

HANDLE_CLASS_Z(LevelAgent_Z)

class RtcAgent_Z;

class LevelAgent_Z : public Agent_Z {
    AGENT_CLASS_Z(LevelAgent_Z, Agent_Z)
public:
    static constexpr int NB_LEVELS = 29;
    static constexpr int COMMAND_SIZE = 256;
    static constexpr int MENU_LEVEL = 4;
    static constexpr int SAVE_LEVEL = 2;
    static constexpr u32 LEVEL_FLAGS_MASK = 0xf00;
    static constexpr u32 RTC_FLAG_ENDED = 8;        // cut-scene flags: the held cut-scene may end

    // One row of the level table.
    struct LevelInfo {
        const char* name;           // null: no name
        const char* script;         // the whole console command line
        s32         zone;           // -1: left at -1
        s32         game;
        const char* folder;         // null: none
        f32         missionId;      // 0.0: none
    };
    static const LevelInfo levels[NB_LEVELS];

                    LevelAgent_Z() = default;
                    ~LevelAgent_Z() override;
    static void     InitClass();
    void            Init() override;
    int             MarkHandles() override;

    // Behaviours, in declaration order.
    int             StartLevel(behavior_state_type call, ABC_Behavior* b);         // 142
    int             NextLevel(behavior_state_type call, ABC_Behavior* b);          // 134
    int             NextLevelFadeEnd(behavior_state_type call, ABC_Behavior* b);   // 161
    int             RtcDelayStart(behavior_state_type call, ABC_Behavior* b);      // 135
    int             RtcDynLoad(behavior_state_type call, ABC_Behavior* b);         // 136
    int             RtcWaitAtEnd(behavior_state_type call, ABC_Behavior* b);       // 137
    int             RtcStart(behavior_state_type call, ABC_Behavior* b);           // 35
    int             RtcEnd(behavior_state_type call, ABC_Behavior* b);             // 36
    int             NextMusic(behavior_state_type call, ABC_Behavior* b);          // 285

    // Requests a level change: ignored while one is pending, recorded with the logic agent
    // while its saving notice wants a save on exit; bits 0xf00 of level are its flags.
    // NOTE: a level outside 0 to 28 is refused with a message.
    void            LaunchLevel(long level, char fade);
    // Tears the current level down and hands the requested level's script to the console.
    // NOTE: a current level outside 0 to 28 is refused with a message (the command buffer
    // would otherwise run the previous level again) and nothing is torn down.
    void            LaunchNextEffectiveLevel();
    char            IsLaunchPending() const         { return m_bLaunchPending; }
    const char*     GetCommand() const              { return m_szCommand; }

    static long     GetLevelFromMissionId(float id);
    static long     GetLevelFromMissionName(const Name_Z& name);
    static void     GetLevelPathFromName(const Name_Z& name, char* out);

    void            GetCurrentSaveState(SaveData* out) const;
    SaveData*       GetCurrentSaveState()           { return &m_Current; }
    const SaveData* GetLoadedSaveState() const      { return &m_Loaded; }
    void            SetCurrentSaveState(const SaveData* in);
    void            ApplyVolumesAndBrightness();

    s32             GetCurrentLevel() const         { return m_Current.GetCurrentLevel(); }
    void            SetCurrentLevel(s32 level)      { m_Current.SetCurrentLevel(level); }
    s32             GetPreviousLevel() const        { return m_nPreviousLevel; }
    s32             GetFollowLevel() const          { return m_nFollowLevel; }
    void            SetFollowLevel(s32 level)       { m_nFollowLevel = level; }
    u8              m_bTrainArrived = 0;

    // Music and common sounds: the streamed music (one piece, or a repeating sequence
    // driven by message 285) and the 27 common sounds addressed by code-sound ids.
    static constexpr int NB_COMMON_SOUNDS = 27;
    static constexpr long FIRST_COMMON_SOUND = 0xfff0000;
    static constexpr int MUSIC_SEQ_NAME_SIZE = 128;
    static constexpr int STOP_MUSIC_POLLS = 2000;  // polls of the stream before StopMusic goes on
    static const char* const psaSoundFiles[NB_COMMON_SOUNDS];
    struct sMusicSeq {
        char        name[MUSIC_SEQ_NAME_SIZE];      // upper case, with ".WAV"
        f32         duration;                       // seconds, from the WAV header
        s32         count;                          // plays count + 1 times in a row
    };
    // Cuts name at its first '.' (the caller's string is left as it is), stops the current
    // music and streams "NAME.WAV", looped when loop is 1.
    void            StartMusic(const char* name, char loop);
    // Cancels the sequence's next step, mutes and stops the stream; waits for the stream
    // a bounded number of polls, then goes on with a message.
    void            StopMusic();
    // Appends "NAME.WAV" count + 1 times in a row to the sequence; the first entry of an
    // empty sequence starts it. NOTE: a file that is no RIFF WAVE with a "fmt " and a
    // "data" chunk inside the file is refused with a message.
    void            AddMusic(const char* name, long count);
    void            FlushMusic();
    void            PlayOutro()                     {}
    void            LoadSounds();
    void            UnLoadSounds();
    Sound_ZHdl      GetCodeSound(long id) const;
    s32             GetNbCommonSounds() const       { return m_CommonSounds.GetSize(); }
    const char*     GetMusicName() const            { return m_szMusic; }
    s32             GetNbMusicInSequence() const    { return m_MusicSeq.GetSize(); }
    const sMusicSeq& GetMusicInSequence(int i) const { return m_MusicSeq[i]; }
    // The duration of a RIFF WAVE file's data in seconds; false (with why) when the header
    // cannot be read.
    static bool     ReadWavDuration(const u8* bytes, u32 size, f32& duration, const char*& why);

private:
    void            DoNextMusic();
    DynArray_Z<sMusicSeq, 8> m_MusicSeq;
    s32             m_nMusicIndex = 0;
    s32             m_nMusicRepeat = 0;
    DynArray_Z<Sound_ZHdl, 8> m_CommonSounds;
public:

    // Cut-scene control (LevelAgentRtc.cpp): loads a cut-scene's big file for the current
    // language, plays it in the main game with the letterbox, the HUD hidden and the remote
    // taken, answers its choices and chains the entries of a sequence.
    static constexpr int RTC_PATH_SIZE = 128;       // paths, folder and end-script name, with the 0
    static constexpr u32 RTC_FLAG_FADE_IN = 1;      // fade in at the start
    static constexpr u32 RTC_FLAG_FADE_FIRST = 2;   // fade out (id 3) first, then load or start
    static constexpr u32 RTC_FLAG_HOLD = 4;         // hold on the last picture, fade out (id 4), end
    struct sRtcSequence {
        char        resourcePath[RTC_PATH_SIZE];
        char        bigFilePath[RTC_PATH_SIZE];
    };
    // NOTE: ignored while a cut-scene is current or a request is still fading or loading
    // (a second call would overwrite the first one's paths).
    void            LoadAndStartRtc(long n, long flags, const Node_ZHdl& node, const Name_Z& agentClass);
    void            LoadAndStartRtc();              // the second half, at the end of fade 3
    void            StartLoadedRtc(long slot, long flags, const Node_ZHdl& node, const Name_Z& agentClass);
    // NOTE: a folder or end-script name of 128 characters or more is refused with a message.
    void            SetRtcSequence(long count, const Name_Z& agentClass, const char* folder, const char* endScript);
    void            AddRtcInSequence(const char* name);
    void            StartRtcSequence();
    long            RtcSequenceNext();
    void            RtcAtChoice(const Name_Z& rtcName, long count);
    void            RtcSetChoice(long answer);
    void            RtcGoto(const Name_Z& label);
    void            StartRtc(long slot);
    void            ShutAtEndRtc();
    void            ShutRtc();
    void            SnapPlayerOn(const Node_ZHdl& node);
    BaseObject_ZHdl GetResourceRtc(const char* path);
    long            OpenRtcLangBF(const char* resourcePath, const char* bigFilePath);
    // Data build (generation mode): each language's big file of a cut-scene opened, its
    // resource fetched, the big file closed.
    void            RtcBigFileGenerate(const char* resourcePath, const char* bigFilePath);
    void            RtcBigFileGenerateSequence();   // the intro's and the outro's sequences
    void            RtcBigFileGenerateLevel();      // the main world's mission cut-scenes, once each
    void            RtcBigFileGenerateGame();       // cut-scenes 000 and 001 of the main world
    u32             GetRtcFlags() const             { return m_nRtcFlags; }
    void            SetRtcFlags(u32 flags)          { m_nRtcFlags = flags; }
    s32             GetCurrentRtc() const           { return m_nCurrentRtc; }
    s32             GetNextRtc() const              { return m_nNextRtc; }
    s32             GetChoiceRtc() const            { return m_nChoiceRtc; }
    s32             GetChoiceCount() const          { return m_nChoiceCount; }   // answers of the pending choice
    u8              IsRtcLoaded() const             { return m_bRtcLoaded; }
    u8              IsRtcRequestPending() const     { return m_bRtcRequest; }
    u8              IsRtcSequenceMode() const       { return m_bRtcSequenceMode; }
    u8              IsRtcSequenceRunning() const    { return m_bSequenceRunning; }
    s32             GetRtcSequenceIndex() const     { return m_nSequenceIndex; }
    s32             GetRtcSequenceCount() const     { return m_RtcSequence.GetSize(); }
    const char*     GetRtcResourcePath() const      { return m_szRtcResource; }
    const char*     GetRtcBigFilePath() const       { return m_szRtcBigFile; }
    const char*     GetRtcEndScript() const         { return m_szSequenceEndScript; }
    const Name_Z&   GetRtcAgentClass() const        { return m_RtcAgentClass; }

    const MissionLogicManagerHdl& GetMissionManager() const { return m_MissionManager; }

private:
    void            DoStartLevel();
    void            DoNextLevel();
    void            DoNextLevelFadeEnd();

    char            m_szMusic[256] = {};
    SaveData        m_Loaded;
    SaveData        m_Current;
    u8              m_bLaunchPending = 0;
    s32             m_nPreviousLevel = -1;
    s32             m_nFollowLevel = -1;
    MissionLogicManagerHdl m_MissionManager;
    u32             m_nRtcFlags = 0;
    char            m_szCommand[COMMAND_SIZE] = {};

    // Cut-scene control.
    void            InitRtc();                      // the five cut-scene behaviours asleep
    void            LoadRtc();                      // opens the big file; 136 ends the load
    void            LoadSequenceEntry(s32 index);   // the entry's paths and agent, then LoadRtc
    void            DoRtcDynLoad();
    void            DoRtcStart();
    void            DoRtcEnd();
    void            DoRtcWaitAtEnd();
    void            DoRtcDelayStart();
    RtcAgent_Z*     RtcAgentOf(long slot) const;
    void            SetCursorPlayerContext(long context);

    s32             m_nCurrentRtc = -1;
    s32             m_nNextRtc = -1;
    s32             m_nChoiceRtc = -1;
    s32             m_nChoiceCount = 0;
    char            m_szRtcResource[RTC_PATH_SIZE] = {};
    char            m_szRtcBigFile[RTC_PATH_SIZE] = {};
    u8              m_bRtcSequenceMode = 0;
    u8              m_bRtcLoaded = 0;
    u8              m_bRtcRequest = 0;          // asked for, fading or loading, not yet current
    Node_ZHdl       m_RtcNode;
    Name_Z          m_RtcAgentClass;
    DynArray_Z<sRtcSequence, 4> m_RtcSequence;
    u8              m_bSequenceRunning = 0;
    s32             m_nSequenceIndex = -1;
    Name_Z          m_SequenceAgentClass;
    char            m_szSequenceFolder[RTC_PATH_SIZE] = {};
    char            m_szSequenceEndScript[RTC_PATH_SIZE] = {};
};
