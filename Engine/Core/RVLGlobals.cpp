#include "Core/RVLGlobals.h"
#include "Os.h"

RVLGlobals gData;

RVLGlobals::RVLGlobals()
{
    m_szDBPath[0] = m_szDFPath[0] = m_szMainDBPath[0] = m_szDBPathAlias[0] = m_szBFPath[0] = 0;
}

RVLGlobals::~RVLGlobals() = default;

f32 RVLGlobals::GetDeltaTime()
{
    u32 now;
    if (m_fFixedFrame != 0.0f) {
        // SetFrame n: a simulated clock moving n/60 s a call, in whole milliseconds.
        now = m_nLastTimeMs + (u32)(1000.0f * m_fFixedFrame / 60.0f);
    } else {
        now = (u32)(OSGetTick() / (OS_TIMER_CLOCK / 1000));
    }
    f32 step = (f32)(s32)(now - m_nLastTimeMs) / 1000.0f;
    // A stall (loading, the first measurement) or a wrapped counter.
    if (step > 0.5f || step < 0.0f) step = 1.0f / 30.0f;
    m_nLastTimeMs = now;
    return step;
}
