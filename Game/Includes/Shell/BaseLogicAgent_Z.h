// BaseLogicAgent_Z: the base of every level's logic agent (front-end screens, developer
// screens, missions and mini-games). A level script creates it by class name and makes it
// the script manager's current logic agent; the level agent, the menu manager and the
// input routing then drive it through the flow explain -> prepare -> start -> end -> exit,
// the remote-button dispatch, the pause and the saving notice shown when a level is left.
// Subclasses keep the order of the virtual operations below and append theirs behind it.
// Main thread only.
#pragma once
#include "Agents/Agent_Z.h"
#include "Agents/Game_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/String_Z.h"
#include "Core/Name_Z.h"
#include "Hud/InGameElement.h"
#include "Hud/InGameHUDText.h"
#include "Services/Sound_Z.h"

HANDLE_CLASS_Z(BaseLogicAgent_Z)

class BaseLogicAgent_Z : public Agent_Z {
    AGENT_CLASS_Z(BaseLogicAgent_Z, Agent_Z)
public:
    static constexpr int CATEGORY_GAME_FREEZED = 14;   // "cat_game_freezed"
    static constexpr long HELP_SENTENCE = 105;         // the sentence of run-time texts
    static constexpr long SAVING_SENTENCE = 10008;     // the saving notice's text
    static constexpr f32 SAVING_NOTICE_TIME = 5.0f;

    typedef void (BaseLogicAgent_Z::*ElementMethod)(const InGameElementHdl& element, long value);
    typedef void (BaseLogicAgent_Z::*ButtonMethod)(long value);

    // An interactive HUD element bound to a member and a value; a null receiver is the
    // logic agent itself.
    struct SelectInfo {
        BaseLogicAgent_Z* receiver = nullptr;
        ElementMethod   method = nullptr;
        long            value = 0;
        InGameElementHdl element;
    };
    struct ButtonCallBack {
        ButtonMethod    method = nullptr;
        long            key = 0;
        long            value = 0;
    };

                    BaseLogicAgent_Z() = default;
                    ~BaseLogicAgent_Z() override;
    static void     InitClass();

    void            Init() override;
    int             MarkHandles() override;
    void            Reset() override;

    // Behaviours, in declaration order.
    virtual int     OnActionButton(behavior_state_type call, ABC_Behavior* b);     // 314 to 317
    virtual int     OnCursorFly(behavior_state_type call, ABC_Behavior* b);        // 260, 261
    virtual int     OnEndSaveMessage(behavior_state_type call, ABC_Behavior* b);   // 313
    virtual int     OnSequenceSoundEnd(behavior_state_type call, ABC_Behavior* b); // 285
    virtual int     OnSoundEnd(behavior_state_type call, ABC_Behavior* b);         // 276

    // Flow and players.
    virtual void    SetGame(const Game_ZHdl& game);
    virtual s32     GetNbPlayer() const             { return 0; }
    // The first character description whose model is name becomes the current player.
    virtual void    SetCurrentPlayer(const Name_Z& name);
    virtual void    PrepareExplain();               // fade-in 5, whose end calls StartExplain
    virtual void    StartExplain()                  {}
    virtual void    PrepareGame();                  // the saving text joins the help texts
    virtual void    StartGame();
    virtual void    EndGame(long result);
    // Input off, cursor hidden, then the saving notice when asked for and allowed.
    virtual void    ExitGame();
    virtual char    IsNeedInput()                   { return m_bNeedInput; }
    virtual void    InputStart();
    virtual void    InputEnd();
    // Adds and activates player 1 from the current record's character, before the game.
    // NOTE: an index outside the character list is refused with a message.
    virtual void    AddAndActivatePlayer();
    virtual void    SuspendPlayersInput()           {}
    virtual void    RestorePlayersInput()           {}

    // HUD.
    virtual void    SetInGameManager();
    virtual void    ResetInGameManager();
    virtual void    HideIngameDatas(char hide);
    virtual void    NextView(char)                  {}

    // Music.
    virtual void    StoreTheMusic(char*)            {}
    virtual void    PlayTheStoredMusic()            {}
    virtual void    SetMusicAfterExplain(char*)     {}

    // Pause: category 14 on or off and the program paused; false for the argument -1.
    virtual bool    IsPauseAvailable()              { return true; }
    virtual bool    PauseGame(long why);
    virtual bool    StopPauseGame(long why);
    virtual void    ResetGame()                     {}
    virtual void    ResumeGame()                    {}

    virtual void    SetProgress(long, long)         {}
    virtual void    GenerateAdditionalRTC()         {}
    virtual long    GetRtcIdFromProgress(long p)    { return p; }
    virtual void    LaunchRtcFromProgress(long)     {}
    virtual void    LoadSounds()                    {}
    virtual void    ReturnToMainMenu()              {}
    virtual void    NextStage()                     {}
    virtual void    FreezeActions(char)             {}

    // Remote buttons and cursor.
    virtual void    ActionButtonDown(long button, long device);
    virtual void    ActionButtonUp(long, long)      {}
    virtual void    ActionBack()                    {}
    virtual void    CursorHover(const InGameElementHdl&) {}
    virtual void    CursorLeave(const InGameElementHdl&) {}
    virtual void    InitGameTime();

    // Element and button callbacks (one button record per key: a second binding replaces it).
    void            AddSelectInfo(const InGameElementHdl& element, ElementMethod method, long value,
                                  BaseLogicAgent_Z* receiver = nullptr);
    void            SetActionCallBack(long key, ButtonMethod method, long value);
    s32             GetNbSelectInfos() const        { return m_SelectInfos.GetSize(); }
    s32             GetNbButtonCallBacks() const    { return m_ButtonCallBacks.GetSize(); }
    const ButtonCallBack& GetButtonCallBack(int i) const { return m_ButtonCallBacks[i]; }

    // Help texts shown through sentence 105.
    void            SetHelpSentence(long index, f32 time);
    void            AddHelpSentence(const char* text);
    s32             GetNbHelpSentences() const      { return m_HelpSentences.GetSize(); }
    const char*     GetHelpSentence(int i) const    { return m_HelpSentences[i]; }

    // Code sounds: 0 to n-1 the agent's own table, FIRST_COMMON_SOUND to LAST_COMMON_SOUND
    // the level agent's common sounds, anything else none (every call on it does nothing).
    static constexpr long FIRST_COMMON_SOUND = 0xfff0000;
    static constexpr long LAST_COMMON_SOUND = 0xfff001a;
    static constexpr u32 CODE_SOUND_LOOP = 2;
    static constexpr u32 CODE_SOUND_UNPLACED = 4;  // set by the sound manager: never placed again
    // Fills the own table once from n localised paths; a path not loaded leaves a null entry.
    void            LoadSoundsFiles(const char** paths, long n);
    void            UnLoadSoundsFiles();
    s32             GetNbSoundsFiles() const        { return m_Sounds.GetSize(); }
    Sound_ZHdl      GetCodeSound(long id);
    // flags are OR-ed into the sound's flags; a looped sound already playing at node is
    // left as it is.
    void            PlayCodeSound(long id, char loop, Node_ZHdl node, unsigned long flags);
    void            PlayCodeSoundIfNot(long id, char loop, Node_ZHdl node, unsigned long flags);
    // The sound's loop flag survives the stop.
    void            StopCodeSound(long id, Node_ZHdl node, float fadeTime);
    void            RemoveCodeSoundFlag(long id, unsigned long bits);
    void            StopAllCodeSounds(long except);
    bool            IsPlayingCodeSound(long id, Node_ZHdl node);
    void            SetVolumeCodeSound(long id, float volume);
    f32             GetSoundDuration(long id);      // -1.0 without a sound
    // Only id plays; timed: message 276 to itself once it has played.
    void            ChangeCurrentSound(long id, char timed);

    // Sound sequence: each entry starts once the previous one's length + gap has passed.
    struct SoundSeq {
        long        sound = -1;
        Node_ZHdl   node;                           // where it plays; its agent gets 334
        long        startValue = -1;                // 334's parameter; -1: no message
        long        endMessage = -1;                // to itself at the end; -1: none
        f32         gap = 0.0f;
    };
    void            AddSoundInSequence(long sound, Node_ZHdl node, long startValue, long endMessage, float gap);
    f32             GetSoundSequenceDuration();
    void            StartSoundSequence();
    void            StopSoundSequence();            // no end message
    s32             GetNbSoundsInSequence() const   { return m_SoundSequence.GetSize(); }
    char            IsSequenceSoundPlaying() const  { return m_bSequenceSoundPlaying; }

    // Saving notice.
    void            SetSaveLevel(long level, char fade) { m_nLevelAfterSave = level; m_bFadeAfterSave = fade; }
    long            GetSaveLevel() const            { return m_nLevelAfterSave; }
    void            BeginSaveMessage();
    // Ends the notice; launch 0 leaves out the level launch (the menu manager's failed save).
    void            EndSaveMessage(char launch = 1);
    char            IsSavingNotice() const          { return m_bSavingNotice; }
    char            IsSaveOnExit() const            { return m_bSaveOnExit; }
    void            SetSaveOnExit(char on)          { m_bSaveOnExit = on; }

    const Game_ZHdl& GetGame() const                { return m_Game; }
    char            IsReady() const                 { return m_bCanStart; }
    void            SetReady(char on)               { m_bCanStart = on; }
    char            IsRunning() const               { return m_bRunning; }
    char            IsEnded() const                 { return m_bEnded; }
    char            IsPaused() const                { return m_bPaused; }
    f32             GetStartTime() const            { return m_fStartTime; }
    long            m_nDefaultHelpSentence = -1;    // set by subclasses before SetHelpSentence(-1)

protected:
    // Whether an interactive element recorded a press of the button with bit `bit` under
    // cursor 0, after taking in the pointers' latest state; inactive elements and those that
    // are not interactive never do.
    virtual bool    ElementPressed(const InGameElementHdl& element, u32 bit);

    Game_ZHdl       m_Game;
    DynArray_Z<Sound_ZHdl, 8> m_Sounds;
    DynArray_Z<SelectInfo, 3> m_SelectInfos;
    DynArray_Z<ButtonCallBack, 3> m_ButtonCallBacks;
    InGameElementHdl m_SpareElement[2];
    InGameHUDTextHdl m_HelpText;
    InGameHUDTextHdl m_SavedHelpText;
    DynArray_Z<String_Z<1024>, 8> m_HelpSentences;
    long            m_nHoveredChoice = -1;
    u8              m_bNeedInput = 1;
    u8              m_bCanStart = 1;
    u8              m_bFreeOfExplanations = 1;
    u8              m_bRunning = 0;
    u8              m_bEnded = 0;
    u8              m_bPaused = 0;
    f32             m_fStartTime = -1.0f;
    u8              m_bSavingNotice = 0;
    u8              m_bSaveOnExit = 0;
    long            m_nLevelAfterSave = -1;
    u8              m_bFadeAfterSave = 0;
    u8              m_bSequenceSoundPlaying = 0;
    DynArray_Z<SoundSeq, 8> m_SoundSequence;

private:
    void            OnSequenceNext();
};
