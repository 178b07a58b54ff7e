// PlayAnim_Z ("PlayAnim"): the skeletal animation player, a manipulator of update group 0.
// It plays up to four animations at once on one character's skeleton (channels 0 to 3,
// applied in that order, later ones overwriting the bones earlier ones posed), smooths the
// pose into each newly started animation over 0.1 s, loops or ends them, repeats marked
// sections (messages 12 and 13 on the "TREE" track), acts on the animation messages of
// each window (sounds, bone flags, hide and show, material colours) and hands them to the
// node's agent through the animation manager's pools. A sequence manager, when bound, is
// told when a channel's animation ends. Creates its dynamic bones ("DynamicAnim2") when the
// skeleton has one. Created by the class registry (main heap); main thread only.
#pragma once
#include "Core/Manipulator_Z.h"
#include "Anim/Animation_Z.h"
#include "Anim/DynamicAnim_Z.h"
#include "Anim/RegMessage_Z.h"
#include "Anim/SequenceManager_ZHdl.h"
#include "Geometry/Skel_Z.h"
#include "Render/Node_Z.h"

#include "Anim/PlayAnim_ZHdl.h"

class PlayAnim_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(PlayAnim_Z, Manipulator_Z)
public:
    static constexpr s32 NB_CHANNELS      = 4;
    static constexpr f32 TRANSITION_TIME  = 0.1f;
    static constexpr s32 NB_LOCAL_MESSAGES = 64;   // the section-marker list of one window
    static constexpr u32 MSG_SECTION_START = 12;
    static constexpr u32 MSG_SECTION_END   = 13;

    // Channel flags.
    enum : u16 {
        CHANNEL_NEW          = 0x001,  // set and not yet advanced
        CHANNEL_SECTION      = 0x002,  // section start passed
        CHANNEL_SECTION_COUNT = 0x004, // section count loaded
        CHANNEL_TRANSITION   = 0x008,
        CHANNEL_NO_MARKERS   = 0x010,  // SetCurTime: evaluate without the section markers
        CHANNEL_KEEP_PREVIOUS = 0x080, // do not finish the previous animation on the next SetAnim
        CHANNEL_WRAPPED      = 0x100,  // the clock wrapped this frame
        CHANNEL_SNAP         = 0x200,  // snap the next animation to its first frame
        CHANNEL_FULL_SEARCH  = 0x400,  // channels 1 to 3
    };

    // One channel.
    struct MixAnim_Z {
        // NOTE: a counted handle rather than a bare reference: an animation dropped by whoever
        // started it while it still plays is kept until the channel lets it go.
        Animation_ZHdl  m_Anim;
        f32             m_Time = 0.0f;
        f32             m_Speed = 1.0f;
        f32             m_Factor = 1.0f;
        f32             m_LoopStart = 0.0f;
        u16             m_LoopCount = 0;
        u16             m_Flags = 0;
        DynArray_Z<AnimationNode_Z, 8> m_Transition;    // mirrors the target's node tracks
        f32             m_TransitionDuration = 0.0f;
        DynArray_Z<AnimationNodeKeyId_Z, 8, 1, 0> m_NodeIds;
        DynArray_Z<AnimationMaterialKeyId_Z, 4, 1, 0> m_MaterialIds;
        DynArray_Z<AnimationMeshKeyId_Z, 4, 1, 0> m_MeshIds;
        // Windows follow one another: a key at the end of one is not delivered again at the
        // start of the next. False when the time starts afresh (a new animation, the end of a
        // transition, Restart, SetCurTime, a section turned back): that window takes its start.
        bool            m_Continues = false;
        u32             m_Serial = 0;           // counts SetAnim and Reset: a running pass sees it changed

        Animation_Z*    GetAnim() const         { return m_Anim; }
        void            ResetCursors();
    };

                    PlayAnim_Z();
                    ~PlayAnim_Z() override;
    void            Load(void** ppData) override;
    void            Init() override;                // group 0, no sequence manager, Reset
    int             MarkHandles() override;
    void            ActionOnActivate() override;    // the dynamic bones with the player
    void            ActionOnDeactivate() override;
    void            SetSequenceManager(const SequenceManager_ZHdl& seq) override { m_SeqMan = seq; }
    void            Reset() override;
    void            Update(f32 dt) override;        // every playing channel, then the bone tree
    void            Restart() override;             // time 0, section and SetCurTime state cleared
    virtual void    AddConicForce(const Vec3f& origin, const Vec3f& direction, float strength, float innerCos,
                                  float outerCos, float nearDistance, float band);
    virtual void    AddSphericForce(const Sphere_Z& sphere, float strength, float bandFactor);

    // The node's skeleton (a skin's, or a level-of-detail object's whose first level is a
    // skin); false (node and skeleton cleared) when it has none.
    bool            SetNode(const Node_ZHdl& node);
    void            SetSkel(const Skel_ZHdl& skel);
    // Starts an animation on a channel; a null or stale handle makes the channel idle.
    void            SetAnim(const Animation_ZHdl& anim, long channel, bool smooth);
    void            SetCurTime(f32 t);
    const Skel_ZHdl& GetSkel() const                { return m_Skel; }
    const Node_ZHdl& GetNode() const                { return m_Node; }
    const DynamicAnim_ZHdl& GetDynamicAnim() const  { return m_DynAnim; }
    const SequenceManager_ZHdl& GetSequenceManager() const { return m_SeqMan; }
    MixAnim_Z&      GetChannel(s32 c)               { return m_Channels[c]; }

    // One channel's window t0..t1 (t1 < t0 wraps at duration): tracks posed at t1, messages
    // acted on and delivered.
    void            Update(long channel, Skel_Z* skel, f32 t0, f32 t1, f32 duration);
    // The messages from the channel's time to its animation's end, and the mesh tracks' last state.
    void            EndPlayAnim(long channel);
    // Every node track posed for the window, its messages dropped.
    void            UpdateNodeRange(Animation_Z* anim, Skel_Z* skel, f32 t0, f32 t1, f32 duration);

private:
    void            UpdateAnim(f32 dt, s32 c);
    void            UpdateAnimRange(s32 c, Skel_Z* skel, f32 t0, f32 duration);
    void            BuildSmooth(Animation_Z* anim, s32 c);
    bool            ChangeNodeDatas();
    BaseObject_ZHdl GetAgent() const;              // the node's agent; null without a node
    // Fills a pool record from msg (its sources), acts on it, and delivers it. Sounds of
    // message 22 are collected into sounds22.
    void            EmitMessage(const RegMessage_Z& msg, Node_Z* bone, bool finishing, DynArray_Z<u32, 4, 1, 0>& sounds22);
    void            PlayMessageSound(u32 handleWord, Node_Z* bone, bool forceMode15);
    Node_Z*         GetBone(Skel_Z* skel, s32 id) const;

    MixAnim_Z       m_Channels[NB_CHANNELS];
    Skel_ZHdl       m_Skel;
    Node_ZHdl       m_Node;
    DynamicAnim_ZHdl m_DynAnim;
    SequenceManager_ZHdl m_SeqMan;
    // Messages posed silently and dropped (snap, transition). Messages to deliver go to a list
    // of the pass itself: a receiver may start an animation on this player while it delivers.
    RegMessageArray_Z m_Discard;
};
