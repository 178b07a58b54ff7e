// FxBank_Z: pools ("accounts") of ready-made effect agents, each made once from one system
// object under one father node, handed out one after the other so that games show markers and
// particle effects without creating objects while they play. An account's index is its id; a
// released account is reused first. Created by the runtime's NewAgent (class registry, main
// heap) by the logic agents that use it; main thread.
#pragma once
#include "Agents/Agent_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/Math_Z.h"

HANDLE_CLASS_Z(FxBank_Z)

class FxBank_Z : public Agent_Z {
    AGENT_CLASS_Z(FxBank_Z, Agent_Z)
public:
    static constexpr s32 FREE_ACCOUNT = -1;         // next index of a free account

    struct ObjectAccount {
        DynArray_Z<Agent_ZHdl, 4> m_Objects;        // the pooled agents; their count is the size
        s32             m_nNextIndex = FREE_ACCOUNT;
        u8              m_bLoop = 0;                // 1: round robin; 0: each once until reset
    };

                    FxBank_Z();
                    ~FxBank_Z() override;          // every account's handles
    static void     InitClass()                     { Agent_Z::InitClass(); DeclareClass<FxBank_Z>({}); }
    void            Init() override;               // the null handle null again; no behaviour
    int             MarkHandles() override;        // itself only: the game holds the agents
    void            Reset() override                { Agent_Z::Reset(); }

    // count agents of className made from the system object under father; the account id,
    // or -1 when no main game or world can make them.
    long            CreateAccount(long count, const Name_Z& object, const Name_Z& className, char loop,
                                  Node_ZHdl father);
    // Rewinds the account, then resets and pauses its particle objects and hides every one,
    // as asked, in that order.
    void            ResetAccount(long id, char pause, char reset, char hide);
    // ResetAccount, then the objects leave the game and the scene, and the account is free.
    void            ReleaseAccount(long id, char pause, char reset, char hide);
    // The next object of the account placed at position, shown and replayed; the null handle
    // when the account has none to hand out.
    Agent_ZHdl&     StartNextObjectAt(long id, const Vec3f& position);

    s32             GetNbAccounts() const           { return m_Accounts.GetSize(); }
    s32             GetNbAccountSlots() const       { return m_Accounts.GetReservedSize(); }
    const ObjectAccount* GetAccount(long id) const;   // null outside the array

    // The null handle handed out when an account has nothing left. A function's static, made
    // after the global data and so released before it.
    static Agent_ZHdl& AgentNull();

private:
    ObjectAccount*  Account(long id);
    void            ReportBadId(const char* who, long id) const;

    DynArray_Z<ObjectAccount, 5> m_Accounts;
};
