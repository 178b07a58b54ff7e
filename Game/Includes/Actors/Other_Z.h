// Other_Z: the base of every character the player does not steer (hosts, guide, the old man,
// the dog as a figure, the train, spectators). It makes its own mover ("OtherMove"), holds it
// still while a cut-scene of its game runs (messages 35 and 36) and snaps onto the node the
// game logic chose, starts its talk cut-scene, and places itself (face a node, turn to a
// heading, drop onto the ground). Created by the runtime's NewAgent (class registry, main
// heap); main thread.
#pragma once
#include "Agents/LodAgent_Z.h"
#include "Actors/ParticlesForAgentInterface_Z.h"

HANDLE_CLASS_Z(Other_Z)

class OtherMove_Z;

class Other_Z : public LodAgent_Z {
    AGENT_CLASS_Z(Other_Z, LodAgent_Z)
public:
    static constexpr int CATEGORY_RUNNING_RTC = 4;     // "cat_running_rtc"
    static constexpr u32 TALK_RTC_FLAGS = 6;           // fade out, start faded in, hold and fade out

                    Other_Z();                      // clears 0x8, sets 0x100
                    ~Other_Z() override;
    static void     InitClass();                   // the base's, then ParticlesEfx, OtherRtcStart, OtherRtcEnd
    void            Init() override;               // the "OtherMove" mover, both cut-scene behaviours on
    void            Reset() override;              // the base's, both cut-scene behaviours on
    int             MarkHandles() override;

    // Messages 32 (parameter 0..511), 33 and 34: the particle list's agents.
    virtual int     ParticlesEfx(behavior_state_type call, ABC_Behavior* b);
    // Message 35: the mover holds, the character snaps onto its snap node.
    virtual int     OtherRtcStart(behavior_state_type call, ABC_Behavior* b);
    // Message 36: the mover idles again.
    virtual int     OtherRtcEnd(behavior_state_type call, ABC_Behavior* b);
    // The talk: the character's cut-scene (the logic's cut-scene kind 2, a free talk), or
    // message 36 to the logic agent without one.
    virtual void    TalkWithPlayer();

    void            SnapOtherOn();
    // Turns to the Pommet node; the heading used (radians), 0.0 without the node.
    f32             FacePlayer();
    void            SetOrientation(f32 heading);
    // Drops onto the ground found from 1 unit above to 4 units below; stays without one.
    void            StuckToGround();

    void            SetPommetNode(const Node_ZHdl& node) { m_PommetNode = node; }
    Node_ZHdl       GetPommetNode() const           { return m_PommetNode; }
    void            SetSnapNode(const Node_ZHdl& node) { m_SnapNode = node; }
    Node_ZHdl       GetSnapNode() const             { return m_SnapNode; }

    s32             GetTalkRtcId() const            { return m_nTalkRtcId; }
    void            SetTalkRtcId(s32 id)            { m_nTalkRtcId = id; }
    s32             GetTalkRtcCount() const         { return m_nTalkRtcCount; }
    void            SetTalkRtcCount(s32 n)          { m_nTalkRtcCount = n; }
    s32             GetAnswerLevel(int i) const     { return i >= 0 && i < 3 ? m_nAnswerLevels[i] : -1; }
    void            SetAnswerLevel(int i, s32 level) { if (i >= 0 && i < 3) m_nAnswerLevels[i] = level; }
    u8              IsCapAttached() const           { return m_bAttachedCap; }
    OtherMove_Z*    GetOtherMove();
    ParticlesForAgentInterface_Z& GetParticlesList() { return m_Particles; }

protected:
    // Cut-scene n with the flag word of the level's cut-scene control, anchored on the
    // Pommet node, played by a "BasicRtcAgent_Z"; nothing for -1.
    virtual void    PlayRtc(long n, u32 flags);
    void            ActivateRtcBehaviors();
    void            OnParticlesMsg();
    void            OnRtcStart();
    void            OnRtcEnd();

    ParticlesForAgentInterface_Z m_Particles;
    s32             m_nTalkRtcId = -1;
    s32             m_nTalkRtcCount = -1;
    s32             m_nAnswerLevels[3] = {-1, -1, -1};
    Node_ZHdl       m_SnapNode;
    Node_ZHdl       m_PommetNode;
    u8              m_bAttachedCap = 0;
};
