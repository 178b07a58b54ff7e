// MissionLogicAgent_Z: the logic agent of every level in which the dog plays (the hub, the
// search games and the mini-games derive from it). It adds what every mission shares: the
// guide's explanation before the game, the start, the end with a result and its jingle, the
// result cut-scene with its choice menu, the return through the mission manager, the pause
// with its quit question, and the searchable objects with the treasure detector. A plain
// MissionLogicAgent_Z is a complete logic agent without a game of its own. Created by the
// runtime's NewAgent (class registry, main heap); main thread only.
#pragma once
#include "Shell/BaseLogicAgent_Z.h"
#include "Missions/MissionLogicManager.h"
#include "Hud/InGameInteractive.h"
#include "Actors/InteractiveObjectAgent.h"

HANDLE_CLASS_Z(MissionLogicAgent_Z)

class MissionLogicAgent_Z : public BaseLogicAgent_Z {
    AGENT_CLASS_Z(MissionLogicAgent_Z, BaseLogicAgent_Z)
public:
    static void     InitClass();
    static constexpr long EXPLAIN_SENTENCE = 201;   // "press 2" line after the game's own text
    static constexpr f32 EXPLAIN_SOUND_GAP = 1.5f;
    static constexpr f32 EXPLAIN_REPEAT_GAP = 3.5f; // after the last sound, before the repeat
    static constexpr f32 EXPLAIN_SCROLL_TIME = 3.0f;
    static constexpr long ANIM_EXPLAIN_TALK = 258, ANIM_EXPLAIN_WAIT = 257;
    static constexpr u32 AGENT_FLAG_LIPSYNC = 0x100;
    static constexpr long SOUND_WIN = FIRST_COMMON_SOUND + 4, SOUND_LOSE = FIRST_COMMON_SOUND + 5;
    static constexpr long SOUND_PAUSE = FIRST_COMMON_SOUND + 12;
    static constexpr int NB_CHOICE_GROUPS = 6;
    // Cut-scene kinds: none, mission result, free talk with a host, train journey.
    enum { RTC_NONE = 0, RTC_RESULT = 1, RTC_FREE_TALK = 2, RTC_TRAIN = 3 };

                    MissionLogicAgent_Z() = default;
                    ~MissionLogicAgent_Z() override;
    void            Init() override;
    int             MarkHandles() override;
    void            Reset() override;

    // Flow, in the order a level uses it.
    void            SetGame(const Game_ZHdl& game) override;
    void            SetInGameManager() override;
    void            PrepareExplain() override;
    void            AddExplainSound(long soundIndex);
    void            SetExplainSentence(long sentenceId);
    void            StartExplain() override;
    void            EndExplain(long);
    void            NextView(char start) override;
    void            PrepareGame() override;
    void            StartGame() override;
    void            EndGame(long result) override;
    void            ExitGame() override;
    void            SuspendPlayersInput() override;
    void            RestorePlayersInput() override;
    void            HideIngameDatas(char hide) override;
    void            StoreTheMusic(char* name) override;
    void            PlayTheStoredMusic() override;
    void            SetMusicAfterExplain(char* name) override;
    const char*     GetStoredMusic() const          { return m_szMusic; }
    // The plain agent's sound table: the guide's two explanation lines. Each game loads its own.
    static const char* const m_SoundFilesNames[2];
    void            LoadSounds() override;

    // Pause and its quit question.
    bool            IsPauseAvailable() override;
    bool            PauseGame(long player) override;
    bool            StopPauseGame(long player) override;
    // The "YES" (1) and "NO" (0) buttons of the question; other values do nothing.
    virtual void    ConfirmSelect(const InGameElementHdl& button, long value);
    void            ActivateValidation(char show, char switchInput);
    void            ReturnToMainMenu() override;

    // Result cut-scene and its choices.
    void            LaunchRtcFromProgress(long result) override;
    void            MissionChoices(long count);
    void            SetMissionChoice(const InGameElementHdl& button, long answer);
    virtual void    EndMissionRTC();
    virtual Node_ZHdl GetGameCharacter()            { return Node_ZHdl(); }
    s32             GetRtcKind() const              { return m_nRtcKind; }
    void            SetRtcKind(s32 kind)            { m_nRtcKind = kind; }
    s32             GetMissionChoice() const        { return m_nMissionChoice; }

    virtual void    ActiveInteractionCamera()       {}
    virtual void    DeactiveInteractionCamera()     {}
    Agent_ZHdl&     GetFxBank()                     { return m_FxBank; }
    const MissionLogicManagerHdl& GetMissionManager() const { return m_MissionManager; }
    const InGameElementHdl& GetGuideElement() const { return m_GuideElement; }
    const InGameHUDTextHdl& GetExplainText() const  { return m_ExplainText; }
    s32             GetNbExplainSounds() const      { return m_ExplainSounds.GetSize(); }
    const Agent_ZHdl& GetTrainAgent() const         { return m_TrainAgent; }
    u8              IsTrainBoardOpen() const        { return m_bTrainBoard; }
    void            SetTrainBoardOpen(u8 open)      { m_bTrainBoard = open; }

    // The mission HUD's steps; they do nothing until the mission HUD comes.
    virtual void    HUD_Init()                      {}
    virtual void    HUD_PrepareMenu()               {}
    virtual void    HUD_Start()                     {}
    virtual void    HUD_DisactiveAllElements(char)  {}
    virtual void    HUD_SetVisibilities()           {}
    // Least form: the hub's end of pause gives nothing back until the mission HUD comes.
    virtual void    HUD_RestorePlayerContext()      {}

    // Behaviours, in declaration order (the objects block declares IORegistered and
    // DetectorPulse, the last two).
    int             OnExplainAddAnim(behavior_state_type call, ABC_Behavior* b);       // 289
    int             OnExplainEnd(behavior_state_type call, ABC_Behavior* b);           // 290
    int             OnJingleEnd(behavior_state_type call, ABC_Behavior* b);            // 288
    // The hub replaces it (the talk's end launches the character's game).
    virtual int     OnRtcEnd(behavior_state_type call, ABC_Behavior* b);               // 36
    int             MapOpen(behavior_state_type call, ABC_Behavior* b);                // 200
    int             MapClosed(behavior_state_type call, ABC_Behavior* b);              // 201
    int             AlbumOpen(behavior_state_type call, ABC_Behavior* b);              // 204
    int             AlbumClosed(behavior_state_type call, ABC_Behavior* b);            // 205
    int             StarReady(behavior_state_type call, ABC_Behavior* b);              // 202
    int             ObjectAcquired(behavior_state_type call, ABC_Behavior* b);         // 121
    int             EndObjectAcquired(behavior_state_type call, ABC_Behavior* b);      // 203
    int             OnGiftExplainAddAnim(behavior_state_type call, ABC_Behavior* b);   // 291
    int             OnGiftExplainEnd(behavior_state_type call, ABC_Behavior* b);       // 292
    // What the map, album, gain and gift behaviours do; nothing until the mission HUD comes.
    virtual void    DoMapOpen()                     {}
    virtual void    DoMapClosed()                   {}
    virtual void    DoAlbumOpen()                   {}
    virtual void    DoAlbumClosed()                 {}
    virtual void    DoStarReady()                   {}
    virtual void    DoObjectAcquired()              {}
    virtual void    DoEndObjectAcquired()           {}
    virtual void    DoGiftExplainAddAnim()          {}
    virtual void    DoGiftExplainEnd()              {}

    // Least form: the object keeps what it held.
    virtual long    SetGainState(long state, long, char) { return state; }
    virtual void    ResetInteractiveObject(char)    {}
    // Least form: no pause is offered until an explanation sets it again.
    void            ClearFreeOfExplanations()       { m_bFreeOfExplanations = 0; }
    u8              IsFreeOfExplanations() const    { return m_bFreeOfExplanations; }

protected:
    void            DoExplainAddAnim();
    void            DoExplainEnd();
    void            DoJingleEnd();
    void            QueueExplainSounds();           // the kept sounds again, the last one ending in 290

    s32             m_nGainY = 0;
    s32             m_nFirstUnlockedArtwork = -1;
    s32             m_nGainX = 0;
    u8              m_bFreeInput = 1;
    char            m_szMusic[128] = {};
    Agent_ZHdl      m_FxBank;                       // "FxBank_Z", the level's effect pools
    s32             m_nRtcKind = RTC_NONE;
    s32             m_nMissionChoice = -1;
    InGameElementHdl m_GuideElement;                // "SPRUNEL_OBJ" of the explanation
    InGameElementHdl m_WiiMoveElement;              // "WIIMOVE_OBJ"
    InGameElementHdl m_HoveredElement;              // the HUD element under the cursor
    s32             m_nPauseSound = -1;
    u8              m_bCursorWasHidden = 0;
    MissionLogicManagerHdl m_MissionManager;
    InGameHUDTextHdl m_ExplainText;                 // "EXPLAIN_TXT"
    DynArray_Z<long, 8, 1, 0> m_ExplainSounds;      // kept for the repeats
    u8              m_bTrainBoard = 0;
    Agent_ZHdl      m_TrainAgent;                   // agent of the world node "Train"
    InGameInteractiveObjectHdl m_ConfirmButtons[2]; // "NO", "YES"

    // ---- interactive objects and detector (MissionLogicAgentObjects.cpp) ----------------
public:
    static constexpr f32 NO_DISTANCE = -1.0f;
    static constexpr f32 DETECTOR_PERIOD = 2.0f;    // seconds between two detector pulses
    static constexpr long DETECTOR_BEEP = 0;        // code sound of the detector

    // One registered searchable object: its registration key (squared distance of its
    // world position from the origin) and its last squared x-z distance to the player.
    struct sIntObjInfo {
        InteractiveObjectAgentHdl object;
        f32         key = 0.0f;
        f32         distance = NO_DISTANCE;
    };

    // Message 224 of each object: appends it, writes its index into it; the first one
    // sends 351 to this agent.
    virtual void    AddInteractiveObject(const BaseObject_ZHdl& object, f32 key);
    virtual void    SetupInteractiveObjects()       {}
    // Ascending registration keys, for the C runtime's sort.
    static int      _SortCompareFunc(const void* a, const void* b);
    // Squared x-z distances of every object not in state 0 to the game's first player; the
    // smallest distance's square root, -1.0 without a game or player.
    f32             ComputeInteractiveObjectDistance();
    InteractiveObjectAgentHdl GetNearestInteractiveObject() const;
    // As above, only objects in a state other than 0 and 1.
    InteractiveObjectAgentHdl GetNearestActiveObject() const;
    void            ShowTreasureDetector(char show);
    u8              IsDetectorShown() const         { return m_bDetectorShown; }
    s32             GetNbInteractiveObjects() const { return m_InteractiveObjects.GetSize(); }
    const sIntObjInfo& GetInteractiveObject(int i) const { return m_InteractiveObjects[i]; }
    void            FlushInteractiveObjects()       { m_InteractiveObjects.Flush(); }
    // The handles of this block, for the agent's MarkHandles.
    void            MarkObjectHandles();

    // Pointer targets.
    virtual void    SetPickedAgent(const Agent_ZHdl& agent, char flag) { m_LastPickedAgent = agent; m_bPickFlag = flag; }
    virtual void    SetSelectedAgent()              {}
    Agent_ZHdl      GetLastPickedAgent() const      { return m_LastPickedAgent; }
    char            GetPickFlag() const             { return m_bPickFlag; }
    // 1: the next pick counts as a new one even on the same agent with the same flag.
    u8              GetPickRefresh() const          { return m_bPickRefresh; }
    void            SetPickRefresh(u8 refresh)      { m_bPickRefresh = refresh; }
    long            GetSelectedTargetType()         { m_nLastAskedTargetType = m_nSelectedTargetType; return m_nSelectedTargetType; }
    Agent_ZHdl      GetSelectedTarget() const;
    Agent_ZHdl      GetSelectedOther() const;

    // Behaviours: 351 calls SetupInteractiveObjects, 350 is one detector pulse.
    int             IORegistered(behavior_state_type call, ABC_Behavior* b);
    int             DetectorPulse(behavior_state_type call, ABC_Behavior* b);
    void            OnIORegistered()                { SetupInteractiveObjects(); }
    void            OnDetectorPulse();

protected:
    DynArray_Z<sIntObjInfo, 8, 1, 0> m_InteractiveObjects;
    InGameElementHdl m_DetectorElement;             // "DETECTOR_OBJ"
    u8              m_bDetectorShown = 0;
    Agent_ZHdl      m_SelectedCharacter;
    Agent_ZHdl      m_SelectedAgent;
    Agent_ZHdl      m_LastPickedAgent;
    char            m_bPickFlag = 0;
    u8              m_bPickRefresh = 1;
    InteractiveObjectAgentHdl m_SelectedObject;
    s32             m_nSelectedTargetType = -1;
    s32             m_nLastAskedTargetType = -1;
    // ---- end of interactive objects and detector ----------------------------------------
};
