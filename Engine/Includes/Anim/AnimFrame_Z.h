// AnimFrame_Z: the key-framed tracks of one world node, played by its world (World_Z::
// UpdateAnims: a message pass over the world's list, then an update pass): the node's
// transform, or the light, height fog or omni light it carries; spline following; orders
// that start, stop and pause other animations at given times; note messages to the node's
// agent. A Manipulator_Z by descent only: never activated. Created by the class registry
// ("AnimFrame", nested in the world's record); its key arrays live in the main heap.
// Main thread only.
#pragma once
#include "Core/Manipulator_Z.h"
#include "Anim/Keyframer_Z.h"
#include "Anim/KeyframerMessage_Z.h"
#include "Render/Node_ZHdl.h"

#include "Anim/AnimFrame_ZHdl.h"

class Light_Z;
class HFog_Z;
class Omni_Z;
class Node_Z;
class AnimFrame_Z;
class RegMessage_Z;

// A follow key: the spline node to follow and how to orient along it.
struct KeyFollow_Z {
    s16             m_Time = 0;                     // not in the file: always 0
    Node_ZHdl       m_Spline;                       // a node whose object is a Spline_Z
    f32             m_XFlag = 0.0f;                 // non-zero: the direction's x becomes 0
    f32             m_YFlag = 0.0f;                 // non-zero: its y becomes 0
    f32             m_ZFlag = 0.0f;                 // non-zero: its z becomes 1
    u8              m_Orient = 0;                   // non-zero: turn along the spline
    f32             m_LookAhead = 0.0f;             // seconds ahead of the second point
};

class KeyframerFollow_Z {
public:
    static constexpr u32 KEY_SIZE = 24;
    bool            Load(void** ppData);            // u32 count, 24-byte keys; false when refused
    void            EndLoad();
    void            MarkHandles();
    // The last key's spline at ratio t / length, in world space; with orientation and a
    // look-ahead, the rotation toward a second point ahead (true).
    bool            GetValue(float t, float length, Vec3f& position, Quat& rotation, char forward) const;
    s32             GetNbKeys() const               { return m_Keys.GetSize(); }
    KeyFollow_Z&    GetKey(int i)                   { return m_Keys[i]; }

private:
    DynArray_Z<KeyFollow_Z, 4> m_Keys;
};

// One order of a start/stop key.
struct StartStop_Z {
    AnimFrame_ZHdl  m_Target;
    u32             m_Action = 0;                   // 0 stop, 1 start, 2 pause; others ignored
};
struct KeyStartStop_Z {
    s16             m_Time = 0;                     // sixtieths of a second
    DynArray_Z<StartStop_Z, 4> m_Orders;
};

class KeyframerStartStop_Z {
public:
    bool            Load(void** ppData);
    void            EndLoad();
    void            MarkHandles();
    // The orders of every key in [t0, t1] (wrapping through the duration when t1 < t0);
    // false when an order stopped or paused self (its remaining orders are dropped).
    bool            GetValue(float t0, float t1, float duration, AnimFrame_Z* self);
    s32             GetNbKeys() const               { return m_Keys.GetSize(); }

private:
    bool            Range(float t0, float t1, AnimFrame_Z* self);

    DynArray_Z<KeyStartStop_Z, 32> m_Keys;
};

class AnimFrame_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(AnimFrame_Z, Manipulator_Z)
public:
    // State flags.
    static constexpr u16 PLAYING = 0x001;
    static constexpr u16 STARTED = 0x002;           // the message pass runs
    static constexpr u16 KEYS_RUN = 0x004;          // start/stop keys run
    static constexpr u16 PLAY_ONCE = 0x008;
    static constexpr u16 NO_REPLAY = 0x010;
    static constexpr u16 ENDED = 0x020;
    static constexpr u16 START_AT_RESET = 0x040;
    static constexpr u16 ADVANCED = 0x080;          // the time moved in this frame's message pass
    static constexpr u16 PAUSED = 0x100;
    static constexpr u32 STATE_SIZE = 16;

    // Set by the agent runtime: notes 28 to 30 for the node's agent (animation, particles), and
    // delivery to the first game's cameras of a note whose node has no agent. Null: nothing.
    static inline void (*AgentNote)(u32 id, u32 param, Node_Z* node) = nullptr;
    static inline void (*SendToFirstGame)(s32 id, f32 handle) = nullptr;

                    AnimFrame_Z();
                    ~AnimFrame_Z() override;
    // The "AnimFrame" payload; a count beyond the record refuses it (message, the load
    // bounds failed).
    void            Load(void** ppData) override;
    void            EndLoad() override;             // node, follow splines, order targets, notes
    int             MarkHandles() override;
    void            Update(f32) override            {}   // the world drives it, never the activables

    void            DoStart(f32 delay, f32 time, f32 previous);
    void            Stop(f32 dt);
    void            UpdateMessage(f32 dt);          // the message pass
    void            Update();                       // the update pass
    void            ResetAnim();                    // posed at 0; plays at once with 0x40
    void            Reset() override                { ResetAnim(); }
    void            UpdateNoteTrack(Node_Z* node);
    bool            IsStartable() const;
    // The node's light, height fog or omni light; the object kind, -1 without an object.
    static s32      GetAnimatedObjects(Node_Z* node, Light_Z** light, HFog_Z** fog, Omni_Z** omni);

    Node_ZHdl&      GetNode()                       { return m_Node; }
    void            SetNode(const Node_ZHdl& n)     { m_Node = n; }
    u16             GetFlags() const                { return m_Flags; }
    void            SetFlags(u16 f)                 { m_Flags = f; }
    f32             GetTime() const                 { return m_Time; }
    void            SetTime(f32 t)                  { m_Time = t; }
    f32             GetDelay() const                { return m_Delay; }
    f32             GetPreviousTime() const         { return m_PrevTime; }
    f32             GetDuration() const             { return m_Duration; }
    void            SetDuration(f32 d)              { m_Duration = d; }
    KeyframerVec3fComp_Z& GetPositionTrack()        { return m_Position; }
    KeyframerVec3fLinear_Z& GetColorTrack()         { return m_Color; }
    KeyframerFollow_Z& GetFollowTrack()             { return m_Follow; }
    KeyframerStartStop_Z& GetStartStopTrack()       { return m_StartStop; }

private:
    friend class KeyframerStartStop_Z;
    void            WrapTime();
    void            Apply(Node_Z* node, f32 t);     // steps 1 to 6 of the update pass
    void            ActOnNote(Node_Z* node, const RegMessage_Z& msg);

    Node_ZHdl       m_Node;
    f32             m_Duration = 0.0f;
    KeyframerVec3fComp_Z m_Position;
    KeyframerRot_Z  m_Rotation;
    KeyframerVec3fComp_Z m_Scale;
    KeyframerFloat_Z m_Progress;
    KeyframerFollow_Z m_Follow;
    KeyframerStartStop_Z m_StartStop;
    KeyframerVec3fLinear_Z m_Color;
    KeyframerVec3fLinear_Z m_Ambient;
    KeyframerMessage_Z m_Notes;
    u16             m_Flags = 0;
    f32             m_Time = 0.0f;
    f32             m_Delay = 0.0f;
    f32             m_PrevTime = 0.0f;
    DynArray_Z<RegMessage_Z, 16, 1, 0>* m_pScratch = nullptr;   // the notes of one pass
};
