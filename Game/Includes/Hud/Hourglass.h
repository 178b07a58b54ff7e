// Hourglass: the waiting picture of a big file streaming in the background: the system
// data's "BACKGROUND" over the viewport and an animated "HOURGLASS%d" frame in the lower left
// corner. Made and shown by StreamGameAgent_Z on the overlay viewport from its stream's
// start to its end; it updates and draws only in background-read mode. Created by the class
// registry, allocated in the main heap. Main thread only.
#pragma once
#include "Core/ManipulatorDraw_Z.h"
#include "Agents/ABC_Agent.h"
#include "Anim/MaterialAnim_Z.h"

HANDLE_CLASS_Z(Hourglass)

class Hourglass : public ManipulatorDraw_Z {
    REGISTRY_CLASS_Z(Hourglass, ManipulatorDraw_Z)
public:
    static constexpr f32 FRAME_TIME = 0.2f;
    static constexpr f32 FRAME_X0 = 33.0f, FRAME_Y0 = 353.0f, FRAME_X1 = 128.0f, FRAME_Y1 = 448.0f;

                    Hourglass() = default;
                    ~Hourglass() override;
    int             MarkHandles() override;
    // Every 0.2 s the next frame while the owner's stream reads; after the last, frame 1.
    void            Update(f32 dt) override;
    void            Draw(const Viewport_Z* viewport) override;

    void            SetOwner(const ABC_AgentHdl& owner) { m_Owner = owner; }
    const ABC_AgentHdl& GetOwner() const            { return m_Owner; }
    s32             GetFrame() const                { return m_nFrame; }
    const MaterialAnim_ZHdl& GetFrameMaterial() const { return m_FrameMaterial; }

    // Shared by every hourglass: seconds until the next frame change.
    static f32      m_fTimeUntilChange;

private:
    bool            OwnerReads() const;

    ABC_AgentHdl    m_Owner;                        // the stream agent showing it
    MaterialAnim_ZHdl m_FrameMaterial;              // null until the first frame change
    s32             m_nFrame = 0;
};
