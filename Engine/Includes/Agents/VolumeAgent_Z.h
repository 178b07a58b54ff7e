// VolumeAgent_Z: the agent of a collision volume node (kind 15): access to the volume's
// parameters, and StartAnims, which starts the volume's node and material animations.
// Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/Agent_Z.h"

HANDLE_CLASS_Z(VolumeAgent_Z)

class CollisionVol_Z;

class VolumeAgent_Z : public Agent_Z {
    AGENT_CLASS_Z(VolumeAgent_Z, Agent_Z)
public:
                    VolumeAgent_Z();
    static void     InitClass();                   // the base's, then no behaviour of its own
    void            UseNode(Node_ZHdl& node) override { Agent_Z::UseNode(node); }

    virtual void    StartAnims(const Agent_ZHdl& from);    // the argument is not used
    // The volume's parameters; callers stay within its parameter counts.
    f32             GetFloatParam(long i);
    Node_ZHdl&      GetNodeParam(long i);
    CollisionVol_Z* GetVolume();                   // null when the node carries none
};
