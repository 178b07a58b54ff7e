// GameMember_Z: the base of the agents that take part in a game for a player or against one
// (the dog as player, the racers). A level-of-detail agent with a mover that adds a member
// and a team id, the character description picked from its node's object, particle effects
// from animation messages, the pause request, and the hooks the cameras and games ask
// (current speed, field-of-view ratio, bonus and malus). Created by the runtime's NewAgent
// (class registry, main heap).
#pragma once
#include "Agents/LodAgent_Z.h"
#include "Actors/ParticlesForAgentInterface_Z.h"
#include "Shell/CharacterDescription.h"

HANDLE_CLASS_Z(GameMember_Z)

enum : int {
    CATEGORY_PARTICLES = 13,    // "cat_particles"
};

class GameMember_Z : public LodAgent_Z {
    AGENT_CLASS_Z(GameMember_Z, LodAgent_Z)
public:
    static constexpr u8  NO_MEMBER = 0xFF;
    static constexpr s32 NB_PARTICLE_IDS = 512;     // message 32's parameter: 0..511

                    GameMember_Z();                 // flag 0x20
                    ~GameMember_Z() override;
    static void     InitClass();                   // the base's, then ParticlesEfx, PlayerMenu
    void            Init() override;               // contact messages 155, no member, no description
    void            Reset() override;              // the node shown again, contact messages 155
    int             MarkHandles() override;        // and the description
    void            UseNode(Node_ZHdl& node) override;   // the description first
    void            SetTeamId(long id) override     { m_nTeamId = s8(id & 0xFF); }

    // Messages 32 (parameter 0..511), 33 and 34: the particle list's agents.
    virtual int     ParticlesEfx(behavior_state_type call, ABC_Behavior* b);
    // Message 180: the logic agent pauses the game when it may.
    virtual int     PlayerMenu(behavior_state_type call, ABC_Behavior* b);
    virtual Vec3f   GetCurrentSpeed()               { return Vec3f(0.0f, 0.0f, 0.0f); }
    // 1.0 up to 17.5 units a second, then 1/3 more a unit, at most 1.2.
    virtual f32     GetFovSpeedRatio();
    virtual void    SetBonus(long)                  {}
    virtual long    GetBonus()                      { return -1; }
    virtual void    SetMalus(long)                  {}
    virtual long    GetMalus()                      { return -1; }
    // The description of that model in the script manager's list, else its first one.
    virtual void    SetCharacterDescName(const Name_Z& name);

    u8              GetGameMemberId() const         { return m_nMemberId; }
    s8              GetTeamId() const               { return m_nTeamId; }
    CharacterDescription* GetCharacterDesc() const  { return m_CharacterDesc; }
    ParticlesForAgentInterface_Z& GetParticlesList() { return m_Particles; }

protected:
    // The particle message just taken (32, 33 or 34) handed to the particle list.
    virtual void    OnParticlesMsg();
    void            OnPlayerMenu();

    CharacterDescriptionHdl m_CharacterDesc;
    ParticlesForAgentInterface_Z m_Particles;
    u8              m_nMemberId = NO_MEMBER;
    s8              m_nTeamId = -1;
};
