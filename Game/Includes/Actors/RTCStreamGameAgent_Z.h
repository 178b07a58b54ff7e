// RTCStreamGameAgent_Z: the stream agent of cut-scene big files: the hourglass only when no
// cut-scene sequence and no game is running, and message 136 to the level agent at the end
// or failure of the load, so that its cut-scene control goes on. Created by the runtime's
// NewAgent (class registry, main heap); main thread only.
#pragma once
#include "Actors/StreamGameAgent_Z.h"

HANDLE_CLASS_Z(RTCStreamGameAgent_Z)

class RTCStreamGameAgent_Z : public StreamGameAgent_Z {
    AGENT_CLASS_Z(RTCStreamGameAgent_Z, StreamGameAgent_Z)
public:
                    RTCStreamGameAgent_Z() = default;
                    ~RTCStreamGameAgent_Z() override;
    static void     InitClass()                     { StreamGameAgent_Z::InitClass(); DeclareClass<RTCStreamGameAgent_Z>({}); }

    void            Start() override;
    void            End() override;
    void            Error() override;               // 136 without the end steps
    char            IsHourglassShown() const        { return m_bHourglassShown; }

private:
    u8              m_bHourglassShown = 0;
};
