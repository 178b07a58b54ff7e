// Breakable_Z: a throwable agent that breaks: constructor flag 0x40 makes Init create an
// "ObjectsBreak" breaker that turns the object into flying pieces. Broken (flag 0x8000), the
// whole object stays still and the breaker runs while it has pieces; Reset mends it.
// Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/Throwable_Z.h"
#include "Move/ObjectsBreak_Z.h"

HANDLE_CLASS_Z(Breakable_Z)

class Breakable_Z : public Throwable_Z {
    AGENT_CLASS_Z(Breakable_Z, Throwable_Z)
public:
                    Breakable_Z();
                    ~Breakable_Z() override;
    static void     InitClass();                   // the base's, then no behaviour of its own
    void            Init() override;               // and the breaker with flag 0x40
    int             MarkHandles() override;        // and the breaker
    void            Reset() override;              // mended: 0x8000 cleared, breaker reset and stopped
    void            UseNode(Node_ZHdl& node) override;
    void            RegisterWithGame(Game_ZHdl& game) override;
    // NOTE: the breaker is withdrawn from the game as well as the mover and the node.
    void            UnRegisterFromGame(Game_ZHdl& game) override;
    void            Suspend() override;
    void            Restore() override;            // broken: stays suspended

    ObjectsBreak_ZHdl& GetBreaker()                 { return m_Breaker; }

protected:
    void            RunBreaker();                  // active while it still has a piece

    ObjectsBreak_ZHdl m_Breaker;
};
