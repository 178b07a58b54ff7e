// ParticlesForAgentInterface_Z: the particle agents an agent's animation messages made, each
// known by its effect name and its two nodes (followed, reference). Per call the messages of
// the cycle are read 32 (0..511), then 34, then 33, and acted on in that order: reset, start
// (replay), pause; a start in the same call wins over a pause. Effects on HUD nodes get an
// "InGameParticlesAgent". Holds counted handles, released by its destructor. Main thread;
// ParticlesMsg is not reentrant (one static work table).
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
    // The list's agent of this name and both nodes; else a new one when create is set (made in
    // the main game, following first through second); else, or when none can be made, null.
    ParticlesAgent_ZHdl GetParticlesAgent(const Name_Z& particles, Node_Z* first, Node_Z* second, char create);

private:
    DynArray_Z<ParticlesAgent_ZHdl, 8> m_Particles;
    DynArray_Z<Node_ZHdl, 8> m_Nodes;               // the node each effect follows
    DynArray_Z<Node_ZHdl, 8> m_References;          // and its reference node
};
