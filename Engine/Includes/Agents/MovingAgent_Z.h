// MovingAgent_Z: an animated agent moved by its mover, the manipulator that moves its node
// and collides it with the world. Constructor flag 0x1: Init creates an "ObjectMove" mover;
// subclasses clear it and hand theirs to SetObjectMove. Registered with a game, the mover
// replaces the node in the game's object driver. CheckFather hangs the object back under the
// world's root when its father node goes away (message 81). Created by the runtime's
// NewAgent (class registry, main heap).
#pragma once
#include "Agents/AnimatedAgent_Z.h"
#include "Move/ObjectMove_ZHdl.h"

HANDLE_CLASS_Z(MovingAgent_Z)

class MovingAgent_Z : public AnimatedAgent_Z {
    AGENT_CLASS_Z(MovingAgent_Z, AnimatedAgent_Z)
public:
                    MovingAgent_Z();
                    ~MovingAgent_Z() override;
    static void     InitClass();                   // the base's, then CheckFather
    void            Init() override;               // and the "ObjectMove" mover with flag 0x1
    int             MarkHandles() override;        // and the mover
    void            UseNode(Node_ZHdl& node) override;
    void            RegisterWithGame(Game_ZHdl& game) override;
    void            UnRegisterFromGame(Game_ZHdl& game) override;
    void            Suspend() override;            // the mover too, unless thrown (0x10000) or 0x20000
    void            Restore() override;            // the mover too, unless 0x40000

    // Message 81 (parameter: the object index): the mover's FatherUnLinked.
    virtual int     CheckFather(behavior_state_type call, ABC_Behavior* b);

    void            SetObjectMove(const BaseObject_ZHdl& mover);   // and collision messages on
    ObjectMove_ZHdl& GetObjectMove()                { return m_ObjectMove; }

protected:
    ObjectMove_ZHdl m_ObjectMove;
};
