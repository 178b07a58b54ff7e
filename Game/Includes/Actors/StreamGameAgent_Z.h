// StreamGameAgent_Z: the stream agent of big files loaded in the background while the game
// waits: from its stream's start to its end it shows the loading hourglass on the overlay
// viewport; at the end it freezes the picture and tells the level agent and the logic agent
// (message 177). One hourglass per agent, made at the first start and reused. Created by
// the runtime's NewAgent (class registry, main heap); main thread only.
#pragma once
#include "Agents/StreamAgent_Z.h"
#include "Hud/Hourglass.h"

HANDLE_CLASS_Z(StreamGameAgent_Z)

class StreamGameAgent_Z : public StreamAgent_Z {
    AGENT_CLASS_Z(StreamGameAgent_Z, StreamAgent_Z)
public:
    static constexpr long HOURGLASS_VIEWPORT = 4;  // the overlay
    static constexpr s32 HOURGLASS_DRAW_ORDER = -100;

                    StreamGameAgent_Z() = default;
                    ~StreamGameAgent_Z() override;
    static void     InitClass()                     { StreamAgent_Z::InitClass(); DeclareClass<StreamGameAgent_Z>({}); }
    int             MarkHandles() override;

    void            Start() override;               // picture released, hourglass shown
    void            End() override;                 // hourglass off, picture frozen, 177
    // NOTE: an aborted stream (a file that cannot be read) also takes the hourglass off:
    // it would otherwise cover the screen for good.
    void            Aborted() override;

    const HourglassHdl& GetHourglass() const        { return m_Hourglass; }

protected:
    void            ShowHourglass();
    void            HideHourglass();

    HourglassHdl    m_Hourglass;
};
