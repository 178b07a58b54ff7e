// BasicRtcAgent_Z: the agent of the game's dialogue and story cut-scenes. On top of the
// engine's cut-scene agent it answers the tracks' choices and jumps, drives the letterbox and
// the fades, the characters' speak poses, hidden nodes and node animations, the particle
// effects of animation messages, holds at its end for the level agent's sequences (137, then
// 138 ends it), tells the level and logic agents of its start and end (35, 36), and leaves the
// camera where the cut-scene put it. Its player is a "BasicRtcPlayer". Created by the game for
// one cut-scene slot (class registry, main heap); main thread only.
#pragma once
#include "Agents/RtcAgent_Z.h"
#include "Actors/ParticlesForAgentInterface_Z.h"

HANDLE_CLASS_Z(BasicRtcAgent_Z)

class BasicRtcAgent_Z : public RtcAgent_Z {
    AGENT_CLASS_Z(BasicRtcAgent_Z, RtcAgent_Z)
public:
    static constexpr int CAT_PARTICLES = 13;
    static constexpr int NB_ANSWERS = 4;

                    BasicRtcAgent_Z() = default;
                    ~BasicRtcAgent_Z() override;
    static void     InitClass();                    // the base's, then RtcWaitedEnd, ParticlesEfx, RtcCrop
    void            Init() override;
    int             MarkHandles() override;
    void            Reset() override;

    int             RtcWaitedEnd(behavior_state_type call, ABC_Behavior* b);   // 138
    int             ParticlesEfx(behavior_state_type call, ABC_Behavior* b);   // 32, 33, 34
    int             RtcCrop(behavior_state_type call, ABC_Behavior* b);        // 164, 165

    void            Start(long viewport) override;
    void            End() override;
    void            GlobalTrackMessage(RegMessage_Z& message, char jumping) override;
    void            NodeMessage(RegMessage_Z& message, char jumping) override;

    // Jumps to answer label i (0 to 3), or to a label by name.
    void            SetChoice(long i);
    void            RtcGoto(const Name_Z& label);

    // Set by the console's "WaitEndRtc": the cut-scene's end lets the script go on.
    void            SetConsoleWait(char on)         { m_bConsoleWait = on; }
    char            IsConsoleWait() const           { return m_bConsoleWait; }
    void            SetHoldAtEnd(char on)           { m_bHoldAtEnd = on; }
    char            IsHoldAtEnd() const             { return m_bHoldAtEnd; }
    char            IsEnded() const                 { return m_bEnded; }
    void            SetLetterbox(char on)           { m_bLetterbox = on; }
    const Name_Z&   GetAnswerLabel(int i) const     { return m_Answers[i]; }

protected:
    void            OnEnd() override;               // 36 from the player: hold, or end
    void            OnWaitedEnd();
    void            OnCrop();
    void            OnParticles();
    void            Choice(const RegMessage_Z& message);
    void            SpeakPose(const RegMessage_Z& message);
    void            NodeAnimation(const RegMessage_Z& message);

    ParticlesForAgentInterface_Z m_Particles;
    u8              m_bConsoleWait = 0;
    u8              m_bEnded = 0;
    u8              m_bHoldAtEnd = 0;
    u8              m_bLetterbox = 1;
    Name_Z          m_Answers[NB_ANSWERS];
};
