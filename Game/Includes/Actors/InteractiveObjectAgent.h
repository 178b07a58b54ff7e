// InteractiveObjectAgent: an object of the world the dog can search (a bag, a bush, an
// oven ...); the base of the nineteen "INT_..." classes, which differ only by their class
// name and so by their rows of the "Interactions" file. Each gesture the game logic
// recognises moves it a step through three reaction animations; enough of them play the
// success, hand its content to the logic and empty it; its state is kept per hub zone in
// the profile. Created by the runtime's NewAgent (class registry, main heap); main thread.
#pragma once
#include "Actors/ClickableObjectAgent.h"
#include "Core/DynArray_Z.h"

HANDLE_CLASS_Z(InteractiveObjectAgent)

class InteractiveObjectAgent : public ClickableObjectAgent {
    AGENT_CLASS_Z(InteractiveObjectAgent, ClickableObjectAgent)
public:
    static constexpr f32 NO_VALUE = -1.0f;
    static constexpr f32 TIMEOUT_DIVISOR = 10.0f;   // a row's time in tenths of the time-out
    static constexpr u32 STORY_STATES = 712;        // slot offsets of the object-state tables
    static constexpr u32 PARTY_STATES = 1384;
    static constexpr u32 ZONE_STRIDE = 80;
    static constexpr u32 OBJECTIVES = 52;           // the search objectives: zone, found, object
    static constexpr u32 OBJECTIVE_SIZE = 20;
    static constexpr u32 OBJECTIVE_FOUND = 8;
    static constexpr u32 OBJECTIVE_OBJECT = 12;
    static constexpr s32 GAIN_PRESENT = 3;
    static constexpr s32 GAIN_KEEP = 10;

    static void     InitClass();                   // the base's, then Register, EndOfAnim, NoMovement
    void            Init() override;               // category 0, then the fields' first values
    void            Reset() override                { AnimatedAgent_Z::Reset(); }
    void            RegisterWithGame(Game_ZHdl& game) override { MovingAgent_Z::RegisterWithGame(game); }
    bool            AuthorizeInteractionWith(Agent_ZHdl&, unsigned long long) override { return true; }

    // Message 224: registers with the logic agent and takes its "Interactions" rows.
    virtual int     Register(behavior_state_type call, ABC_Behavior* b);
    // Message 209 (end of the success animation): the content to the logic, then emptied.
    virtual int     EndOfAnim(behavior_state_type call, ABC_Behavior* b);
    // Message 347 (no gesture in time): the search fails.
    virtual int     NoMovement(behavior_state_type call, ABC_Behavior* b);

    void            SetObjectSaveState(long slot);
    void            SetObjectState(long state);
    // A recognised gesture with the search progress p (0.0 to 1.0).
    void            MovementNotice(f32 p);
    void            MovementFail();

    s32             GetObjectState() const          { return m_nObjectState; }
    s32             GetSaveSlot() const             { return m_nSaveSlot; }
    s32             GetGestureCount() const         { return m_nGestureCount; }
    f32             GetProgress() const             { return m_fProgress; }
    f32             GetNoMovementTimeOut() const    { return m_fNoMoveTimeOut; }
    f32             GetDogDistance() const          { return m_fDogDistance; }
    void            SetDogDistance(f32 d)           { m_fDogDistance = d; }
    f32             GetInteractionDistance() const  { return m_fInteractionDistance; }
    s32             GetGainArgument() const         { return m_nGainArgument; }
    void            SetGainArgument(s32 n)          { m_nGainArgument = n; }
    s32             GetRegistrationIndex() const    { return m_nRegistrationIndex; }
    void            SetRegistrationIndex(s32 i)     { m_nRegistrationIndex = i; }
    const DynArray_Z<s32, 8>& GetInteractionRows() const { return m_InteractionRows; }

    void            SetInteractionCamFov(f32 radians) { m_fCamFov = radians; }
    void            SetInteractionCamFar(f32 d)     { m_fCamFar = d; }
    void            SetInteractionCamNear(f32 d)    { m_fCamNear = d; }
    f32             GetInteractionCamFov() const    { return m_fCamFov; }
    f32             GetInteractionCamFar() const    { return m_fCamFar; }
    f32             GetInteractionCamNear() const   { return m_fCamNear; }

protected:
    void            OnRegister();
    void            OnEndOfAnim();
    void            OnNoMovement()                  { MovementFail(); }

    s32             m_nObjectState = -1;
    f32             m_fDogDistance = NO_VALUE;
    s32             m_nSaveSlot = -1;
    s32             m_nGestureCount = 0;
    f32             m_fProgress = NO_VALUE;
    f32             m_fNoMoveTimeOut = NO_VALUE;
    f32             m_fCamFov = NO_VALUE;
    f32             m_fCamFar = NO_VALUE;
    f32             m_fCamNear = NO_VALUE;
    f32             m_fInteractionDistance = 3.0f;
    s32             m_nGainArgument = -1;
    s32             m_nRegistrationIndex = -1;
    DynArray_Z<s32, 8> m_InteractionRows;
};

// The body of each searchable object class: the same three behaviours as its base.
#define INTERACTIVE_OBJECT_CLASS_Z(Class)                                                        \
    HANDLE_CLASS_Z(Class)                                                                        \
    class Class : public InteractiveObjectAgent {                                                \
        AGENT_CLASS_Z(Class, InteractiveObjectAgent)                                             \
    public:                                                                                      \
        static void InitClass()                                                                  \
        {                                                                                        \
            ClickableObjectAgent::InitClass();                                                   \
            DeclareClass<Class>({&Class::Register, &Class::EndOfAnim, &Class::NoMovement});      \
        }                                                                                        \
    };
