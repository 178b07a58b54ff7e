// RtcPlayer_Z: plays one cut-scene resource in one world on one viewport. Binding
// (InitRtc) clones the cut-scene's template nodes into the world, puts the characters on
// them (hidden until the start) and makes one animation player per animated character or
// binding; while active (update group 0) it advances the play time, applies every track
// over the range just covered (UpdateRange) and hands the messages it does not act on to its
// agent; registered on its viewport's draw list, it draws a full-screen image and letterbox
// bars. At the end it sends message 36 to its agent once; ShutRtc takes the clones out again.
// Created by the class registry ("RtcPlayer", by the cut-scene agent), main heap; main thread.
#pragma once
#include "Core/ManipulatorDraw_Z.h"
#include "Core/DynArray_Z.h"
#include "Agents/Rtc_Z.h"
#include "Agents/RtcAgent_ZHdl.h"
#include "Anim/PlayAnim_ZHdl.h"
#include "Anim/RegMessage_Z.h"
#include "Render/Bitmap_Z.h"
#include "Render/World_ZHdl.h"

HANDLE_CLASS_Z(RtcPlayer_Z)

class LodData_Z;
class Lod_Z;
class Skel_Z;

class RtcPlayer_Z : public ManipulatorDraw_Z {
    REGISTRY_CLASS_Z(RtcPlayer_Z, ManipulatorDraw_Z)
public:
    // Flags.
    static constexpr u16 BARS_SHOWN = 0x01;
    static constexpr u16 LOOP_START = 0x02;         // loop start recorded
    static constexpr u16 LOOP_ARMED = 0x04;
    static constexpr u16 ENDED = 0x08;              // message 36 sent for this run
    static constexpr u16 CAMERA_LEFT_ALONE = 0x20;
    static constexpr u16 PAUSED = 0x40;
    static constexpr s32 MAX_RANGE_MESSAGES = 64;   // one track's range

                    RtcPlayer_Z();
                    ~RtcPlayer_Z() override;
    void            Load(void** ppData) override;
    void            Init() override;                // update group 0
    int             MarkHandles() override;
    void            Reset() override;
    void            Update(f32 dt) override;
    void            Draw(const Viewport_Z* viewport) override;

    virtual void    InitRtc(const World_ZHdl& world, const Rtc_ZHdl& rtc, RtcAgent_ZHdl agent, long viewport);
    virtual void    Stop();                         // EndPlayRtc, then DeactivateRtc

    void            Start();
    void            UpdateRange(char skipping);
    void            PauseRtc();
    void            ContinueRtc();
    void            EndPlayRtc();
    void            DeactivateRtc();
    // Jumps to the first global-track message of the target's id and name; false when none.
    bool            Goto(const Message_Z& target, RegMessage_Z& found);
    void            ShutRtc();

    f32             GetTime() const                 { return m_Time; }
    f32             GetPreviousTime() const         { return m_PrevTime; }
    u16             GetFlags() const                { return m_Flags; }
    s32             GetViewport() const             { return m_Viewport; }
    Bitmap_ZHdl&    GetImage()                      { return m_Image; }
    u32             GetBarFrames() const            { return m_BarFrames; }
    u32             GetBarCounter() const           { return m_BarCounter; }
    u32             GetTopBar() const               { return m_TopBar; }
    u32             GetBottomBar() const            { return m_BottomBar; }
    f32             GetBarAlpha() const             { return m_BarAlpha; }
    const Vec3f&    GetBarColor() const             { return m_BarColor; }
    DynArray_Z<RtcNode, 16>& GetBindings()          { return m_Bindings; }
    DynArray_Z<PlayAnim_ZHdl, 16>& GetPlayers()     { return m_Players; }
    Rtc_ZHdl&       GetRtc()                        { return m_Rtc; }

protected:
    // Messages of one track's range: at most 64 kept; more are reported and dropped.
    s32             Collect(const KeyframerMessage_Z& track, f32 t0, f32 t1, RegMessageArray_Z& out);
    void            NodeMessage(RegMessage_Z& msg, char skipping);
    void            GlobalMessage(RegMessage_Z& msg, char skipping);
    void            PlayMessageSound(u32 word, Node_ZHdl node);
    void            SoundToMark(RegMessage_Z& msg, const Node_ZHdl& node);
    void            GroundProbe(Node_Z* node, Lod_Z* lod, LodData_Z* data, Skel_Z* skel);
    void            SendToBound(f32 state);         // message 54 to the agent of every binding's node
    void            HoldInPlaceAgents(bool hold);   // in-place animated bindings' agents (flag 0x40000)
    void            HidePersos(bool hide);
    Node_Z*         BindingNode(s32 i);             // the copy's node; null out of range

    DynArray_Z<PlayAnim_ZHdl, 16> m_Players;
    DynArray_Z<Animation_ZHdl, 16> m_Animations;
    DynArray_Z<RtcNode, 16> m_Bindings;
    Rtc_ZHdl        m_Rtc;
    World_ZHdl      m_World;
    RtcAgent_ZHdl   m_Agent;
    Bitmap_ZHdl     m_Image;
    f32             m_Time = 0.0f;
    f32             m_PrevTime = 0.0f;
    s32             m_Viewport = -1;
    u16             m_Flags = 0;
    u8              m_BarFrames = 0;
    u8              m_BarCounter = 0;
    // NOTE: whole pixel heights (8 bits would keep 4 of a 260-pixel bar).
    u32             m_TopBar = 0;
    u32             m_BottomBar = 0;
    Vec3f           m_BarColor{0.0f, 0.0f, 0.0f};
    f32             m_BarAlpha = 0.0f;
    u16             m_LoopCounter = 0;
    f32             m_LoopStart = 0.0f;
};
