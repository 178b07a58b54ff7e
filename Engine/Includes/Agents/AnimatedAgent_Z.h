// AnimatedAgent_Z: an agent with an animation player and a sequence manager for its node.
// Its animations are found by animation symbol (and variant, the animation set) in the
// animation class of its node's object; it plays, queues and chains them on channels. The
// base of nearly every character. Constructor flags 0x4280 (player, sequence manager,
// sound class lookup). Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/AnimatedMsgAgent_Z.h"
#include "Anim/Animation_Z.h"
#include "Anim/PlayAnim_ZHdl.h"
#include "Anim/SequenceManager_ZHdl.h"

struct Sphere_Z;

HANDLE_CLASS_Z(AnimatedAgent_Z)

class AnimatedAgent_Z : public AnimatedMsgAgent_Z {
    AGENT_CLASS_Z(AnimatedAgent_Z, AnimatedMsgAgent_Z)
public:
                    AnimatedAgent_Z();
                    ~AnimatedAgent_Z() override;
    static void     InitClass();                   // the base's, then no behaviour of its own
    void            Init() override;               // collision action 0, animation set 1
    int             MarkHandles() override;        // and the player
    void            Reset() override;              // queue emptied, animation 0 again
    void            UseNode(Node_ZHdl& node) override;
    void            RegisterWithGame(Game_ZHdl& game) override;
    void            UnRegisterFromGame(Game_ZHdl& game) override;
    void            Suspend() override;            // the player, unless flag 0x20000
    void            Restore() override;            // the player, unless flag 0x40000
    bool            GetCollisionMessageAction(int& id) override;
    void            SetCollisionMessageAction(int id) override { m_nCollisionAction = id; }

    // Through the sequence manager when there is one, else on the player's channel 0.
    virtual void    SetAnim(long animation, long channel);
    // The sequence-manager forms (nothing without one): the message arrives as the
    // animation is about to end.
    virtual void    SetAnimAndMsg(long animation, int message, long channel);
    virtual void    AddAnim(long animation, long channel);
    virtual void    AddAnimAndMsg(long animation, int message, long channel);
    virtual void    Drop()                          {}

    // The animation of a symbol in the current set, its speed set from the class (0 -> 1).
    Animation_ZHdl  GetAnimation(long animation);
    void            DoNotSmoothNextAnim();
    PlayAnim_ZHdl&  GetPlayAnim()                   { return m_PlayAnim; }
    // A mover's push on the dynamic bones of its player (PlayAnim_Z::AddSphericForce).
    void            AddSphericForce(const Sphere_Z& sphere, f32 strength, f32 bandFactor);
    SequenceManager_ZHdl& GetSequenceManager()      { return m_SeqMan; }
    s32             GetAnimClassId() const          { return m_nAnimClassId; }
    s32             GetAnimSet() const              { return m_nAnimSet; }
    void            SetAnimSet(s32 set)             { m_nAnimSet = set; }

protected:
    SequenceManager_ZHdl m_SeqMan;
    PlayAnim_ZHdl   m_PlayAnim;
    s32             m_nAnimClassId = -1;
    s32             m_nCollisionAction = 0;
    s32             m_nAnimSet = 1;
};
