// InGameAgent: the animated agent of a HUD object's clone. It keeps playing while games are
// paused or suspended (its player runs in update group 8), starts particle effects from its
// animation messages (32 to 34) and recolours the texts of the interactive element it
// belongs to on message 294. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/AnimatedAgent_Z.h"
#include "Actors/ParticlesForAgentInterface_Z.h"
#include "Hud/InGameElement.h"

HANDLE_CLASS_Z(InGameAgent)

class InGameAgent : public AnimatedAgent_Z {
    AGENT_CLASS_Z(InGameAgent, AnimatedAgent_Z)
public:
    static constexpr u32 FLAG_RUN_IN_PAUSE = 0x20000;
    static constexpr u32 FLAG_CLEARED = 0x4000;
    static constexpr int MSG_TEXT_COLOR = 294;
    static constexpr int CAT_PARTICLES = 13;

                    InGameAgent();
                    ~InGameAgent() override;
    static void     InitClass();                   // OnChangeTextColor, then ParticlesEfx
    void            Init() override;               // the owner element null
    int             MarkHandles() override;
    void            Suspend() override;            // both only (re)activate the player
    void            Restore() override;
    void            Reset() override                { AnimatedAgent_Z::Reset(); }
    void            UseNode(Node_ZHdl& node) override;   // and the player into update group 8
    void            UnRegisterFromGame(Game_ZHdl& game) override;

    int             ParticlesEfx(behavior_state_type call, ABC_Behavior* b);
    int             OnChangeTextColor(behavior_state_type call, ABC_Behavior* b);
    // The colour of a 0xRRGGBB value, each component 0 to 1, on the owner's texts when the
    // owner is an interactive object.
    void            ChangeTextColor(u32 rgb);

    void            SetOwnerElement(const InGameElementHdl& e) { m_OwnerElement = e; }
    InGameElementHdl& GetOwnerElement()             { return m_OwnerElement; }
    ParticlesForAgentInterface_Z& GetParticleList() { return m_Particles; }

private:
    void            DoParticles()                   { m_Particles.ParticlesMsg(this); }
    void            DoTextColor();

    ParticlesForAgentInterface_Z m_Particles;
    InGameElementHdl m_OwnerElement;
};
