// ParticlesAgent_Z: the agent of a particle node: flag 0x800 makes Init create its particle
// player ("SuperSpray"), which the game's object driver runs, suspends and restores with the
// node's visibility. It can make its node follow another node. A class that clears 0x800
// has no player: the player operations then do nothing. Created by the runtime's NewAgent
// (class registry, main heap).
#pragma once
#include "Agents/Agent_Z.h"
#include "Anim/PlayParticles_ZHdl.h"
#include "Core/Math_Z.h"

HANDLE_CLASS_Z(ParticlesAgent_Z)

class ParticlesAgent_Z : public Agent_Z {
    AGENT_CLASS_Z(ParticlesAgent_Z, Agent_Z)
public:
                    ParticlesAgent_Z();
                    ~ParticlesAgent_Z() override;
    static void     InitClass();                   // the base's, then no behaviour of its own
    void            Init() override;               // the "SuperSpray" player with flag 0x800
    int             MarkHandles() override;        // and the player
    void            Reset() override;              // and the player's
    void            UseNode(Node_ZHdl& node) override;     // the player's node too, then Reset
    void            RegisterWithGame(Game_ZHdl& game) override;
    void            UnRegisterFromGame(Game_ZHdl& game) override;
    void            Suspend() override;            // player off, node data hidden, unless 0x20000
    void            Restore() override;            // player on, node data shown, unless 0x40000

    virtual void    DoFollow();                    // places the node on the followed one
    virtual void    Follow(Node_Z* followed, Node_Z* reference);
    virtual void    SetPos(const Vec3f& t);
    virtual void    SetPosRot(const Vec3f& t, const Quat& q);
    virtual void    SetPosRotScale(const Vec3f& t, const Quat& q, const float& s);
    // The followed node's world transform, taken to the world through the reference's.
    virtual void    SetPos(Node_Z* followed, Node_Z* reference);
    virtual void    SetPosRot(Node_Z* followed, Node_Z* reference);
    virtual void    SetPosRotScale(Node_Z* followed, Node_Z* reference);

    void            Pause();                       // no new particles; the player runs on
    void            Resume();
    void            Replay();
    void            SetNodeEmiter(const Node_ZHdl& node);

    PlayParticles_ZHdl& GetPlayParticles()          { return m_PlayParticles; }
    const Name_Z&   GetParticlesName() const        { return m_ParticlesName; }

protected:
    void            SetNodeHidden(bool hidden);

    Name_Z          m_ParticlesName;
    PlayParticles_ZHdl m_PlayParticles;
    Node_Z*         m_pFollowed = nullptr;
    Node_Z*         m_pReference = nullptr;
};
