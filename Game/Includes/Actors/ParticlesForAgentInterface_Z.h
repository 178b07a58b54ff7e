// ParticlesForAgentInterface_Z: the particle agents an agent's animation messages made: 32
// starts (gets or creates, then replays) the effect named by the message on its node, 34
// resets it, 33 pauses it unless the same call started or reset it. Effects on HUD nodes get
// an "InGameParticlesAgent". Holds counted handles, released by its destructor. Main thread.
#pragma once
#include "Core/DynArray_Z.h"
#include "Core/Name_Z.h"
#include "Agents/ParticlesAgent_Z.h"
#include "Render/Node_ZHdl.h"

class AnimatedMsgAgent_Z;

class ParticlesForAgentInterface_Z {
public:
                    ParticlesForAgentInterface_Z() = default;
                    ~ParticlesForAgentInterface_Z();
                    ParticlesForAgentInterface_Z(const ParticlesForAgentInterface_Z&) = delete;
    ParticlesForAgentInterface_Z& operator=(const ParticlesForAgentInterface_Z&) = delete;

    // Every pending message 32, 33 and 34 of the agent's current execution.
    void            ParticlesMsg(AnimatedMsgAgent_Z* agent);
    void            PauseAllParticles();
    void            RemoveAllParticles();           // each deleted from the main game
    void            MarkHandles();

    s32             GetNbParticles() const          { return m_Particles.GetSize(); }
    ParticlesAgent_ZHdl& GetParticles(int i)        { return m_Particles[i]; }
    // The entry of the effect on node; -1 when none.
    int             Find(const Name_Z& particles, Node_Z* node) const;
    // A new particle agent of the system object particles following node (null when none).
    ParticlesAgent_ZHdl Create(const Name_Z& particles, const Node_ZHdl& node);

private:
    DynArray_Z<ParticlesAgent_ZHdl, 4> m_Particles;
    DynArray_Z<Node_ZHdl, 4> m_Nodes;               // the node each effect follows
};
