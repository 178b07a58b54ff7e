// DiscoveryLogicAgent_Z: the logic agent of every hub level (the Town, the two country areas
// and the four homes). It keeps the mission agent's HUD, map, album, gains and pause, but has
// no timed game and no result: play runs until the dog leaves by a talk, a teleport volume,
// the train or the pause dialog. The search games and the hide-and-seek party derive from it.
// Created by the runtime's NewAgent (class registry, main heap); main thread only; runs in
// pause so that the quit dialog keeps working.
#pragma once
#include "Missions/MissionLogicAgent_Z.h"
#include "Actors/Train.h"
#include "Actors/InteractionCameraAgent.h"
#include "Shell/SaveData.h"

HANDLE_CLASS_Z(DiscoveryLogicAgent_Z)

class DiscoveryLogicAgent_Z : public MissionLogicAgent_Z {
    AGENT_CLASS_Z(DiscoveryLogicAgent_Z, MissionLogicAgent_Z)
public:
    static void     InitClass();

    // ---- The hub's own flow (DiscoveryLogicAgent_Z.cpp) ---------------------------------
    static constexpr const char* LAYOUT_NAME = "Discovery";      // HUD layout
    static constexpr const char* GESTURE_FILE = "Discovery";     // remote gestures
    static constexpr long SOUND_PAUSE_HUB = FIRST_COMMON_SOUND + 8;
    static constexpr long SOUND_GESTURE_HELP = FIRST_COMMON_SOUND + 9;
    static constexpr long PAUSE_HELP_SENTENCE = 606;
    static constexpr long FADE_START = 6;                        // fade code ending in StartGame
    static constexpr long TOWN_ZONE = 0;
    static constexpr u8 OLD_MAN_CAROUSEL = 2;                    // old man's progress: carousel runs
    // Bytes of the current profile slot the hub reads or writes.
    enum ProfileOffset : u32 {
        PROFILE_STARTED = 0,        // u8: 0 until the profile's first hub level is prepared
        PROFILE_GESTURE_HELP = 1,   // u8: the guide explained the remote gestures
        PROFILE_OLD_MAN = 6,        // u8: 0 never talked, 1 talked, 2 the carousel runs
        PROFILE_GEARS = 8,          // u8
        PROFILE_MODE = 12,          // i32: 0 story, 2 free, 3 party, 4 artworks, 5 movies
        PROFILE_ZONE = 24,          // i32: zone index 0-6, -1 outside the hub
    };

                    DiscoveryLogicAgent_Z() = default;
                    ~DiscoveryLogicAgent_Z() override;
    void            Init() override;
    int             MarkHandles() override;
    void            Reset() override;
    void            SetGame(const Game_ZHdl& game) override;
    void            PrepareGame() override;
    void            StartGame() override;
    void            EndGame(long result) override;
    void            ExitGame() override;
    void            SetInGameManager() override;
    bool            IsPauseAvailable() override;
    bool            PauseGame(long player) override;
    bool            StopPauseGame(long player) override;
    void            ResumeGame() override;
    // The quit dialog's buttons: 1 "YES" to the main menu, 0 "NO" back to play.
    void            ConfirmSelect(const InGameElementHdl& button, long value) override;
    // The train's destination buttons.
    void            ClicOnTrainHUD(const InGameElementHdl& button, long destination);
    // The Town's carousel, in zone 0 once the old man's story is told.
    void            StartTavelune();

    u8              IsTrainArrival() const          { return m_bTrainArrival; }
    void            SetTrainArrival(u8 arrival)     { m_bTrainArrival = arrival; }
    const TrainHdl& GetTrain() const                { return m_Train; }
    const Node_ZHdl& GetTrainDogPlace() const       { return m_TrainDogPlace; }
    const Node_ZHdl& GetTrainPlace() const          { return m_TrainPlace; }
    const Node_ZHdl& GetCarouselNode() const        { return m_CarouselNode; }

protected:
    u8              m_bTrainArrival = 0;            // from the arrival cut-scene's start to its end
    Node_ZHdl       m_CarouselNode;                 // "Tavelune_Start", looked up on first use
    TrainHdl        m_Train;                        // agent of the world node "Train", or null
    Node_ZHdl       m_TrainDogPlace;                // "Pos_Pommet_Train"
    Node_ZHdl       m_TrainPlace;                   // "Pos_Train"
    // ---- end of the hub's own flow ------------------------------------------------------

    // ---- Characters and talk (DiscoveryLogicAgentTalk.cpp) ------------------------------
public:
    static constexpr u32 STATUS_CURSOR = 14;        // console status channel of the pointer's meaning
    // Cursor animations of the pointer's meanings.
    enum CursorAnim : long { CURSOR_WALK = 9, CURSOR_NO_WALK = 10, CURSOR_TALK = 11, CURSOR_LOOK = 12 };
    static constexpr u8 TRAIN_ROWS_GEARS = 3;       // gears the Train rows of phase 0 need

    // The characters of this zone and of the story's phase, each at its "Pos_<name>" node
    // (from PrepareGame, unless outside a zone or in the party).
    void            PlaceOthers();
    // The character cloned from the system object "name" under "Pos_<name>", its talk and its
    // offered levels set, its dog place "Pos_POMMET_<name>"; its node, or null (nothing made)
    // without the place node or the system object.
    Node_ZHdl       CreateAndSetOther(const char* name, long cutSceneId, long cutSceneCount, long* offeredLevels);
    // Hides (not 0) or shows the characters placed from the current phase's Story and Free rows.
    virtual void    HideCurrentStoryOthers(char hide);
    // The pointer's pick: the target type, the cursor and the status text when it changed.
    void            SetPickedAgent(const Agent_ZHdl& agent, char flag) override;
    void            SetSelectedAgent() override;
    // From the dog's mover in its talk state: the hovered character's talk.
    void            TalkWithOther();
    // Message 36: the end of any cut-scene in the hub (a talk, the train's arrival).
    int             OnRtcEnd(behavior_state_type call, ABC_Behavior* b) override;
    s32             GetNbStoryOthers() const        { return m_StoryOthers.GetSize(); }
    const Node_ZHdl& GetStoryOther(int i) const     { return m_StoryOthers[i]; }
    const Agent_ZHdl& GetSelectedCharacter() const  { return m_SelectedCharacter; }

protected:
    void            DoRtcEnd();
    void            KeepReturnPoint();             // the dog's level, place and yaw to the mission manager
    // Nodes of the characters placed from the current phase's Story and Free rows (null
    // entries kept for rows that made nobody).
    DynArray_Z<Node_ZHdl, 4, 1, 0> m_StoryOthers;
    // ---- end of characters and talk -----------------------------------------------------

    // ---- Object search (DiscoveryLogicAgentSearch.cpp) ----------------------------------
public:
    // The hub's gifts in the current profile slot.
    enum GiftOffset : u32 {
        GIFTS_DEALT = 44,           // u8: gifts dealt over the zones
        GIFTS_ZONE_DEALT = 45,      // 7 x u8: zone z's gifts dealt over its objects
        GIFT_RECORDS = 52,          // 33 records of GIFT_RECORD_SIZE bytes
        GIFT_RECORD_SIZE = 20,
        ZONE_OBJECT_STATES = 712,   // 7 x 20 x i32, 80 bytes per zone
        ZONE_OBJECT_STATES_SIZE = 80,
    };
    // Fields of one gift record, from its start.
    enum GiftRecordField : u32 {
        GIFT_ZONE = 0,              // i32: zone index 0-6
        GIFT_KIND = 4,              // i32: 2 star, 3 present, 4 gear, 5 key
        GIFT_FOUND = 8,             // u8
        GIFT_OBJECT = 12,           // i32: index in the zone's sorted object list, -1 until dealt
    };
    static constexpr int NB_GIFTS = 33;
    static constexpr int NB_ZONE_STARS = 7;         // records 0-6: one star in each zone
    static constexpr int MAX_ZONE_GIFTS = 6;        // records a zone may hold
    static constexpr int MAX_DEALT_OBJECTS = 20;    // objects of a zone taking part in the deal
    static constexpr s32 NO_GESTURE_LIMIT = 2147483647;
    enum GiftKind : s32 { GIFT_STAR = 2, GIFT_PRESENT = 3, GIFT_GEAR = 4, GIFT_KEY = 5 };

    // Uses of the interaction camera since the program started; the first use is 1.
    static inline s32 sUId = 0;

    // Message 351: sorts the objects, deals the profile's gifts (once over the zones, once
    // over each zone's objects) and gives the first twenty objects their saved states.
    void            SetupInteractiveObjects() override;
    // From the mover's walk end at the selected object: a new use number, cursor hidden,
    // the interaction camera on.
    void            SetInteractionCamera();
    void            ActiveInteractionCamera() override;
    void            DeactiveInteractionCamera() override;
    // The search ends: no selected object, camera back; all 1 also stops the gestures, shows
    // the cursor and puts the dog in state -1.
    void            ResetInteractiveObject(char all) override;
    // The hint of the gesture on "WIIMOVE_OBJ" (show 1), or the element hidden (show 0).
    void            UpdateInteractiveHUD(Name_Z gesture, char show);
    // The animation of a gesture's hint name (244-252); 0 for any other name.
    static long     GetHintAnimation(const Name_Z& hint);

    // Behaviours: 345 a recognised gesture, 346 the gesture time-out, 175 the camera
    // arrived, 284 the guide's gesture explanation ended.
    int             OnMovement(behavior_state_type call, ABC_Behavior* b);
    int             OnMovTimeEnd(behavior_state_type call, ABC_Behavior* b);
    int             OnCamMoveEnd(behavior_state_type call, ABC_Behavior* b);
    int             OnSprunelExplainEnd(behavior_state_type call, ABC_Behavior* b);
    // The selected object's gesture rows armed (time-out 346 after the longest row time),
    // or disarmed with the hint hidden.
    virtual void    StartMovementRecognition();
    virtual void    StopMovementRecognition();

    const InteractiveObjectAgentHdl& GetSelectedObject() const { return m_SelectedObject; }
    f32             GetGestureTimeOut() const       { return m_fGestureTimeOut; }
    s32             GetGesturesNeeded() const       { return m_nGesturesNeeded; }
    InteractionCameraAgent& GetInteractionCamera()  { return m_InteractionCamera; }
    // The interaction camera's manipulator, made by its agent's Init when missing.
    InteractionCameraManipulator* GetInteractionManipulator();
    // For MarkHandles: the embedded camera agent has no record of its own, so its
    // manipulator is marked from here.
    void            MarkSearchHandles();

protected:
    void            DoMovement();
    void            DoMovTimeEnd();
    void            DoCamMoveEnd();
    void            DoSprunelExplainEnd();
    void            DealGiftsOverZones(SaveSlot& slot);
    void            DealGiftsOverObjects(SaveSlot& slot, s32 zone, s32 n);
    void            SetPlayerMoveState(long state);  // of the game's first player's mover

    f32             m_fGestureTimeOut = 0.0f;       // longest time-out of the object's rows
    s32             m_nGesturesNeeded = 0;          // smallest gesture count of those rows
    InteractionCameraAgent m_InteractionCamera;     // its manipulator is made on first use
    // ---- end of object search -----------------------------------------------------------
};
