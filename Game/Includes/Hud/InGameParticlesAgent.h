// InGameParticlesAgent: the particle agent of effects on HUD nodes: it follows its node at the
// fixed depth 1.075 of the HUD's orthographic layers. Created by the runtime's NewAgent
// (class registry, main heap).
#pragma once
#include "Agents/ParticlesAgent_Z.h"

HANDLE_CLASS_Z(InGameParticlesAgent)

class InGameParticlesAgent : public ParticlesAgent_Z {
    AGENT_CLASS_Z(InGameParticlesAgent, ParticlesAgent_Z)
public:
    static constexpr f32 HUD_DEPTH = 1.075f;

    static void     InitClass()                     { ParticlesAgent_Z::InitClass(); DeclareClass<InGameParticlesAgent>({}); }
    using ParticlesAgent_Z::SetPos;
    using ParticlesAgent_Z::SetPosRot;
    using ParticlesAgent_Z::SetPosRotScale;
    void            SetPos(Node_Z* node, Node_Z* relative) override;
    void            SetPosRot(Node_Z* node, Node_Z* relative) override;
    void            SetPosRotScale(Node_Z* node, Node_Z* relative) override;
};
