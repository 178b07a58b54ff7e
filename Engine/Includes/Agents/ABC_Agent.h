// ABC_Agent: a scriptable object. It sleeps until a message or Activate wakes it; the
// runtime (ABC_ScriptManager::Cycle) then runs each of its active behaviours once, and it
// sleeps again. Its messages and behaviour instances are lent by the runtime's pools and
// go back when it dies. Created only through ABC_ScriptManager::NewAgent (the class
// registry, main heap) and held by counted handles; never copied.
//
// Writing an agent class (see AGENT_CLASS_Z below):
//     class Door_Z : public Agent_Z {
//         AGENT_CLASS_Z(Door_Z, Agent_Z)
//     public:
//         static void InitClass()
//         {
//             Agent_Z::InitClass();                                   // the base first
//             DeclareClass<Door_Z>({&Door_Z::Open, &Door_Z::Shut});   // own behaviours, in order
//         }
//         int Open(behavior_state_type call, ABC_Behavior* b)        // one step: on message 64
//         {
//             return BehaveOnMessage(&Door_Z::Open, call, b, {{CAT_DOOR, 1}}, 64, &Door_Z::DoOpen);
//         }
//         int Shut(behavior_state_type call, ABC_Behavior* b)        // any shape: code per call value
//         {
//             return Behave(&Door_Z::Shut, call, b, {}, [&](int value) {
//                 switch (value) {
//                 case BEHAVIOR_START_CONDITION: return int(Message(65));
//                 case BEHAVIOR_STEP_CONDITION + 0: return int(IsClosed());          // step 0
//                 case BEHAVIOR_STEP_ACTION + 0: Lock(); b->SetStep(1); return 1;
//                 case BEHAVIOR_STEP_ACTION + 2: b->SetStep(-1); return 1;            // step 1: done
//                 default: return BEHAVIOR_NO_CODE;
//                 }
//             });
//         }
//     };
// and register it, after its InitClass, as "Door_Z" on "Agent_Z".
#pragma once
#include "Core/BaseObject_Z.h"
#include "Core/DynArray_Z.h"
#include "Agents/ABC_Behavior.h"
#include "Agents/ABC_CategoryHolder.h"
#include "Agents/ABC_Message.h"
#include <initializer_list>
#include "Agents/ABC_AgentHdl.h"

// Bits of the agent flag word that the runtime itself reads (low word).
enum : u32 {
    AGENT_FLAG_RUN_IN_PAUSE = 0x20000,     // woken agents run while the program is paused
};

// Opens the body of every agent class, after its parent's: the registry line, and the
// class-wide category list with the four category operations, which use the class's own
// list and then its ancestors'. CleanClass frees the list (the runtime's shutdown).
#define AGENT_CLASS_Z(Class, Parent)                                                    \
    REGISTRY_CLASS_Z(Class, Parent)                                                     \
public:                                                                                 \
    static inline ABC_CategoryHolder* categories = nullptr;                             \
    ABC_CategoryHolder* GetCategories() override { return categories; }                 \
    void SetCategories(ABC_CategoryHolder* list) override { categories = list; }        \
    void ActivateCategory(int id) override                                              \
    {                                                                                   \
        _ActivateCategory(id, categories);                                              \
        Parent::ActivateCategory(id);                                                   \
    }                                                                                   \
    int GetCategory(const char* name) override                                          \
    {                                                                                   \
        const int id = _GetCategory(name, categories);                                  \
        return id != -1 ? id : Parent::GetCategory(name);                               \
    }                                                                                   \
    static void CleanClass()                                                            \
    {                                                                                   \
        ABC_CategoryHolder::DeleteList(categories);                                     \
        categories = nullptr;                                                           \
    }                                                                                   \
private:

class ABC_Agent : public BaseObject_Z {
    REGISTRY_CLASS_Z(ABC_Agent, BaseObject_Z)
public:
    enum RunState_Z : s32 {
        AGENT_NEW     = 0,      // created; runs only once activated or sent a message
        AGENT_ASLEEP  = 1,
        AGENT_RUNNING = 2,      // promoted in this cycle: executes when the cycle reaches it
        AGENT_WOKEN   = 3,      // runs in the next cycle
    };
    enum MSGLISTID : s32 {
        MSGLIST_CURRENT = 0,    // the messages of the running (or last) execution
        MSGLIST_INBOX   = 1,    // received since
        MSGLIST_NONE    = 2,
    };

                        ABC_Agent();
                        ~ABC_Agent() override;      // messages and behaviours back to the pools

    // Class-wide categories (AGENT_CLASS_Z answers these for each class).
    virtual ABC_CategoryHolder* GetCategories()     { return nullptr; }
    virtual void        SetCategories(ABC_CategoryHolder* list) = 0;
    virtual void        ActivateCategory(int)       {}
    virtual int         GetCategory(const char*)    { return -1; }      // names are not kept: -1
    // Receipt: into the inbox, and the agent wakes unless it is already running. A send
    // when the message pool is empty is lost (the console says so, once per frame).
    virtual void        Receive(int id, const BaseObject_ZHdl& sender, float parameter);
    virtual void        Receive(ABC_Message* message);
    virtual void        Suspend()                   {}
    virtual void        Restore()                   {}

    static void         InitClass()                 {}      // no behaviour of its own

    // Run state.
    void                Activate();                 // woken, unless running
    void                Deactivate();               // asleep, unless new
    s32                 GetRunState() const         { return m_nRunState; }
    void                Execution();                // one execution: the runtime's Cycle only

    // Messages of the current execution.
    char                Message(int id);            // 1 and the last-message fields when present
    const BaseObject_ZHdl& GetLastMessageSender() const { return m_LastMsgSender; }
    f32                 GetLastMessageParam() const { return m_fLastMsgParam; }
    s32                 GetLastMessageId() const    { return m_nLastMsgId; }
    char                FlushMessage(int id);                           // first of the current list, else of the inbox
    char                FlushEveryMessage(int id, ABC_Agent* sender);   // sender null: from anyone
    char                FlushAllMessages();
    ABC_Message*        GetFirstMessage(MSGLISTID list);
    ABC_Message*        GetNextMessage(MSGLISTID list);
    void                ReleaseMessageList();       // the current list back to the pool
    ABC_Message*        GetNewMessage();

    // Behaviour instances of this agent.
    ABC_Behavior*       GetBehavior(BehaviorFunc_Z behavior) const;     // null until first activated
    ABC_Behavior*       GetBehaviorList() const     { return m_pBehaviors; }   // most recent first
    void                _ActivateBehavior(BehaviorFunc_Z behavior, int category);   // -1: whatever its categories
    void                _DeactivateBehavior(BehaviorFunc_Z behavior);
    void                _RestartBehavior(BehaviorFunc_Z behavior);
    void                _ActivateCategory(int id, ABC_CategoryHolder* list);
    int                 _GetCategory(const char* name, ABC_CategoryHolder* list);
    void                DeactivateCategory(int id);                     // public or private holders
    void                DeactivateAllBehaviors();
    void                ResetAllBehaviorsExceptCategories(const DynArray_Z<int, 4>& keep);
    void                DeclareBehavior(BehaviorFunc_Z behavior);       // InitClass, on the temporary instance
    void                AddBehaviorToCategory(BehaviorFunc_Z behavior, int id, char isPublic, const char* name);
    ABC_Behavior*       GetNewBehavior();
    void                ReleaseBehaviorList();

    // Writing behaviours. Behave answers the protocol for behaviour `self` of class A:
    // calls 0 to 6 here; for the others it declares the categories (7 and 8, after
    // "cat_default"), answers 1 to a stop test of a finished behaviour (step -1), adds twice
    // the step to 14 and 15, keeps the behaviour's local variables (locals, a block of
    // localsSize bytes, copied per instance) and returns code(value), which answers
    // BEHAVIOR_NO_CODE for the values it has no code for.
    template <class A, class Code>
    int                 Behave(int (A::*self)(behavior_state_type, ABC_Behavior*), behavior_state_type call,
                               ABC_Behavior* instance, std::initializer_list<BehaviorCategory_Z> categories,
                               Code&& code, void* locals = nullptr, s32 localsSize = 0);
    // The usual behaviour: one step whose condition is the arrival of message id and whose
    // action is A::action.
    template <class A>
    int                 BehaveOnMessage(int (A::*self)(behavior_state_type, ABC_Behavior*), behavior_state_type call,
                                        ABC_Behavior* instance, std::initializer_list<BehaviorCategory_Z> categories,
                                        int id, void (A::*action)());
    // Calls a behaviour of this agent through its protocol (without an instance).
    template <class A>
    int                 CallBehavior(int (A::*behavior)(behavior_state_type, ABC_Behavior*), behavior_state_type call)
    {
        return (this->*Func(behavior))(call, nullptr);
    }
    template <class A>
    static BehaviorFunc_Z Func(int (A::*behavior)(behavior_state_type, ABC_Behavior*))
    {
        return static_cast<BehaviorFunc_Z>(behavior);
    }
    // The body of A::InitClass after its base's: a temporary instance declares A's own
    // behaviours, in this order.
    template <class A>
    static void         DeclareClass(std::initializer_list<int (A::*)(behavior_state_type, ABC_Behavior*)> behaviors);

    // The 64-bit agent flag word (the engine's bits are all in the low word).
    u64                 GetFlags() const            { return (u64(m_nFlagsHigh) << 32) | m_nFlagsLow; }
    bool                HasFlags(u32 lowBits) const { return (m_nFlagsLow & lowBits) == lowBits; }
    void                SetFlags(u32 lowBits)       { m_nFlagsLow |= lowBits; }
    void                ClearFlags(u32 lowBits)     { m_nFlagsLow &= ~lowBits; }

    // The behaviour being executed and the protocol's work block, shared by all agents.
    static inline ABC_Behavior* currentBehavior = nullptr;
    static inline void* behaviorLocalData = nullptr;
    static inline long  behaviorLocalVariablesSize = 0;

protected:
    // The common part of Behave: true with the answer in result when the call is answered
    // without the behaviour's code, else false with the value for its code.
    bool                BeginBehaviorCall(BehaviorFunc_Z self, behavior_state_type call, ABC_Behavior* instance,
                                          std::initializer_list<BehaviorCategory_Z> categories, void* locals,
                                          s32 localsSize, int& result);
    void                EndBehaviorCall(ABC_Behavior* instance);
    static void         ReportNoMemoryForClass(const char* className);

    u8                  m_bListChanged = 0;         // a behaviour was activated: the scan restarts
    ABC_Behavior*       m_pBehaviors = nullptr;
    ABC_Message*        m_pCurMsgHead = nullptr;
    ABC_Message*        m_pCurMsgTail = nullptr;
    ABC_Message*        m_pInboxHead = nullptr;
    ABC_Message*        m_pInboxTail = nullptr;
    BaseObject_ZHdl     m_LastMsgSender;
    f32                 m_fLastMsgParam = MSG_NO_PARAM;
    s32                 m_nLastMsgId = 0;
    u32                 m_nFlagsHigh = 0;
    u32                 m_nFlagsLow = 0;
    s32                 m_nRunState = AGENT_NEW;
    ABC_Message*        m_pMsgCursor[2] = {nullptr, nullptr};
    // NOTE: set while Execution runs, so that a cycle started from one of its behaviours
    // (Cycle(0.0)) neither releases its messages nor runs it a second time inside itself.
    u8                  m_bExecuting = 0;

    friend class ABC_ScriptManager;
};

// ---- ABC_Agent::Behave ------------------------------------------------------------------
template <class A, class Code>
int ABC_Agent::Behave(int (A::*self)(behavior_state_type, ABC_Behavior*), behavior_state_type call,
                      ABC_Behavior* instance, std::initializer_list<BehaviorCategory_Z> categories, Code&& code,
                      void* locals, s32 localsSize)
{
    int value;
    if (BeginBehaviorCall(Func(self), call, instance, categories, locals, localsSize, value)) return value;
    const int answer = code(value);
    EndBehaviorCall(instance);
    return answer;
}

template <class A>
int ABC_Agent::BehaveOnMessage(int (A::*self)(behavior_state_type, ABC_Behavior*), behavior_state_type call,
                               ABC_Behavior* instance, std::initializer_list<BehaviorCategory_Z> categories, int id,
                               void (A::*action)())
{
    return Behave(self, call, instance, categories, [this, id, action](int value) -> int {
        if (value == BEHAVIOR_STEP_CONDITION) return Message(id);
        if (value == BEHAVIOR_STEP_ACTION) {
            (static_cast<A*>(this)->*action)();
            return 1;
        }
        return BEHAVIOR_NO_CODE;
    });
}

template <class A>
void ABC_Agent::DeclareClass(std::initializer_list<int (A::*)(behavior_state_type, ABC_Behavior*)> behaviors)
{
    A* temporary = new A;
    if (!temporary) {
        ReportNoMemoryForClass(A::GetClassText_Z());
        return;
    }
    for (auto behavior : behaviors) temporary->DeclareBehavior(Func(behavior));
    delete temporary;
}
