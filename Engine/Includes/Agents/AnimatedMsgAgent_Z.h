// AnimatedMsgAgent_Z: an agent that reads the records of its animation messages. The agent
// message announcing one carries, as its parameter, the record's handle in the animation
// manager's pools (buffer x 256 + slot); a behaviour reads the record right after a
// successful Message(id) test, in the cycle after the frame that wrote it. Every behaviour
// of the class chain starts active. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/Agent_Z.h"

HANDLE_CLASS_Z(AnimatedMsgAgent_Z)

class RegMessage_Z;
struct SkelMessage_Z;

class AnimatedMsgAgent_Z : public Agent_Z {
    AGENT_CLASS_Z(AnimatedMsgAgent_Z, Agent_Z)
public:
                    AnimatedMsgAgent_Z();
    static void     InitClass();                   // the base's, then no behaviour of its own
    void            Init() override;               // ActivateCategory(0)
    void            Reset() override;              // the base's, then ActivateCategory(0)

    // Of the last message's parameter (truncated to an integer handle).
    s32             GetNbMessage();
    RegMessage_Z&   GetMessage();
    SkelMessage_Z&  GetSkelMessage();
    SkelMessage_Z&  GetSkelMessage(long handle);
};
