// Throwable_Z: a moving agent that can be carried and thrown. Constructor flags: clear 0x1,
// set 0x4: Init creates an "ObjectThrow" mover. CheckThrown runs the thrown state (flag
// 0x10000) from message 68 to message 69; a collision of the flying object (72 or 73) ends
// its life time. The two contact-message hooks answer stored ids. Created by the runtime's
// NewAgent (class registry, main heap).
#pragma once
#include "Agents/MovingAgent_Z.h"

HANDLE_CLASS_Z(Throwable_Z)

struct ObjectMoveData_Z;

enum : int {
    CAT_CHECK_THROWN = 2,       // public "cat_check_thrown"
    CAT_THROWN       = 3,       // private "cat_thrown"
};

class Throwable_Z : public MovingAgent_Z {
    AGENT_CLASS_Z(Throwable_Z, MovingAgent_Z)
public:
                    Throwable_Z();
    static void     InitClass();                   // the base's, then CheckThrown
    void            Init() override;               // contact messages 0, category 0, "ObjectThrow" with 0x4
    void            Reset() override;              // and the contact messages

    virtual int     CheckThrown(behavior_state_type call, ABC_Behavior* b);
    virtual void    ResetCollisionMessages();
    virtual void    UnLinked()                      {}
    virtual void    ThrowBegin()                    {}
    virtual void    ThrowEnd()                      {}
    // The default throw; game classes give their own.
    virtual void    GetThrowParameters(ObjectMoveData_Z* record);

    bool            GetCollisionMessageContactActive(int& id) override;
    bool            GetCollisionMessageContactPassive(int& id) override;
    void            SetCollisionMessageContactActive(int id) override  { m_nContactActive = id; }
    void            SetCollisionMessageContactPassive(int id) override { m_nContactPassive = id; }

protected:
    s32             m_nContactActive = 0;          // 0: none
    s32             m_nContactPassive = 0;
};
