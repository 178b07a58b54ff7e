// ABC_Behavior: the instance of one behaviour on one agent: which behaviour (a member
// function of the agent's class), its categories, its flags, its current step and its own
// copy of the behaviour's local variables. The 1,024 instances live inside the runtime
// (ABC_ScriptManager) and are lent to agents from the first activation of a behaviour
// until the agent dies. Allocates its category list (main heap) and, when a behaviour
// declares local variables, their block (main heap).
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"
#include "Core/DynArray_Z.h"

class ABC_Agent;
class ABC_Behavior;

// The numbered calls every behaviour answers. The runtime itself makes only calls 7 to
// 15; each behaviour adds twice its current step to 14 and 15, so step k answers 14 + 2k
// (its condition) and 15 + 2k (its action).
enum behavior_state_type {
    BEHAVIOR_ACTIVATE           = 0,    // activate it on the agent (any category); 1
    BEHAVIOR_DEACTIVATE         = 1,    // 1
    BEHAVIOR_RESTART            = 2,    // clears its started flag; 1
    BEHAVIOR_IS_ACTIVE          = 3,    // flag of the given instance, else of the agent's; 0 without one
    BEHAVIOR_IS_STARTED         = 4,
    BEHAVIOR_EXISTS             = 5,    // 1
    BEHAVIOR_GET_STEP           = 6,    // step of the given instance; -9999 without one
    BEHAVIOR_DECLARE_LOCALS     = 7,    // local size and categories onto a new instance
    BEHAVIOR_DECLARE_CATEGORIES = 8,    // categories onto the given instance
    BEHAVIOR_START_CONDITION    = 9,    // non-zero starts it
    BEHAVIOR_ON_START           = 10,
    BEHAVIOR_STOP_CONDITION     = 11,   // exactly 1 stops it
    BEHAVIOR_ON_STOP            = 12,
    BEHAVIOR_IDLE               = 13,   // the current step's condition was false
    BEHAVIOR_STEP_CONDITION     = 14,
    BEHAVIOR_STEP_ACTION        = 15,
};

// The answer of a behaviour to a call it has no code for: neither a start (a behaviour
// without start condition starts at once) nor a stop (only exactly 1 stops).
constexpr int BEHAVIOR_NO_CODE = 2;
constexpr int BEHAVIOR_NO_STEP = -9999;     // BEHAVIOR_GET_STEP without an instance
constexpr int CATEGORY_DEFAULT = 0;         // "cat_default": every behaviour has it, public

// A behaviour: a member function of an agent class. Its pointer identifies it (one
// instance per agent); a pointer to a virtual member calls the agent's own override.
typedef int (ABC_Agent::*BehaviorFunc_Z)(behavior_state_type, ABC_Behavior*);

// One category of a behaviour: its id and whether activating the category activates it.
struct BehaviorCategory_Z {
    s32     m_nId;
    u8      m_bPublic;
};

class ABC_Behavior : public HeapObject_Z {
public:
    enum : u16 {
        FLAG_STARTED = 0x1,
        FLAG_RAN     = 0x2,    // ran in the agent's current execution
        FLAG_ACTIVE  = 0x4,
    };

                    ABC_Behavior() = default;
    virtual         ~ABC_Behavior();
                    ABC_Behavior(const ABC_Behavior&) = delete;
    ABC_Behavior&   operator=(const ABC_Behavior&) = delete;

    // One run of the protocol: start condition and start, stop condition and stop, or the
    // current step's condition then its action (or idle).
    void            Execute(ABC_Agent* agent);
    void            Reset();                        // back to a fresh instance; frees the local block

    void            AddPublicCategory(int id, const char* name);    // the name is not kept
    void            AddPrivateCategory(int id, const char* name);
    char            HasPublicCategory(int id) const;                // public flag of the first entry of id
    bool            HasCategory(int id) const;                      // public or private
    int             GetNbCategories() const         { return m_Categories.GetSize(); }
    const BehaviorCategory_Z& GetCategoryEntry(int i) const { return m_Categories[i]; }

    void            SetLocalDataSize(long size);    // allocates the instance's own block
    void            LoadLocalVariables(void* work) const;           // instance block -> work block
    void            StoreLocalVariables(const void* work);          // work block -> instance block

    bool            IsActive() const                { return (m_nFlags & FLAG_ACTIVE) != 0; }
    bool            IsStarted() const               { return (m_nFlags & FLAG_STARTED) != 0; }
    s16             GetStep() const                 { return m_nStep; }
    // A step action moves the behaviour on by setting its step; -1 ends it at the next
    // stop-condition test.
    void            SetStep(s16 step)               { m_nStep = step; }
    BehaviorFunc_Z  GetFunction() const             { return m_pBehavior; }

    BehaviorFunc_Z  m_pBehavior = nullptr;          // null while the instance is free
    DynArray_Z<BehaviorCategory_Z, 3> m_Categories;
    ABC_Behavior*   m_pNext = nullptr;              // the agent's behaviour list, or the free list
    void*           m_pLocalData = nullptr;
    s32             m_nLocalDataSize = 0;
    u16             m_nFlags = 0;
    s16             m_nStep = 0;

private:
    void            AddCategory(int id, u8 isPublic);
    int             Call(ABC_Agent* agent, behavior_state_type call);
};
