#include "Hud/InGameTimer.h"
#include "Render/Node_Z.h"
#include <cmath>

namespace {

// Whole seconds toward zero; a time that is not a number counts as 0, huge ones are bounded.
s32 WholeSeconds(f32 t)
{
    if (!(t == t)) return 0;
    if (t >= 2.0e9f) return 2000000000;
    if (t <= -2.0e9f) return -2000000000;
    return s32(t);
}

// Places left to right: minute tens, minute units, colon (as 0), second tens, second units;
// leading zeros of places 0-3 blank (the colon with the minutes).
void TimerDigits(s32* d, s32 shown)
{
    const s32 m = shown / 60, s = shown % 60;
    d[0] = m / 10;
    d[1] = m % 10;
    d[2] = 0;
    d[3] = s / 10;
    d[4] = s % 10;
    for (int i = 0; i < 4 && d[i] == 0; ++i) d[i] = -1;
}

} // namespace

void InGameTimer::Create(Node_ZHdl parent, const HUDText& record)
{
    if (!parent.IsValid()) return;
    m_OldValue = 0;
    m_LastAlignSet = false;
    // The letters keep the light's ambient until RecolorText.
    BuildPlaces(parent, record, NB_PLACES - 1, ':', 2, PITCH_FACTOR, false);
    if (!m_Node.IsValid()) return;
    SetAllProperties(record, 1);
    m_Properties.m_Length = record.m_Length;
    m_Properties.m_ShowLeadingZeros = record.m_ShowLeadingZeros;
    Update(0.0f, 1);
}

void InGameTimer::SetTimer(float seconds, TimerDir dir)
{
    m_Time = seconds == seconds ? seconds : 0.0f;
    m_Direction = dir;
    m_Value = WholeSeconds(m_Time);
    Update(0.0f, 1);
}

void InGameTimer::Update(float dt, char force)
{
    if (!m_Running && !force) return;
    if (m_Direction == TIMER_UP) {
        m_Time += dt;
    } else {
        m_Time -= dt;
        if (m_Time < 0.0f) m_Time = 0.0f;
    }
    m_Value = WholeSeconds(m_Time);
    Node_Z* outer = m_Node;
    if (!outer) return;
    // Five places hold 0 to 99:59: a longer time shows 99:59, a negative one 0.
    const s32 shown = m_Value < 0 ? 0 : (m_Value > MAX_SHOWN ? MAX_SHOWN : m_Value);
    if (shown == m_OldValue && !force) return;
    s32 now[NB_PLACES], old[NB_PLACES];
    TimerDigits(now, shown);
    TimerDigits(old, m_OldValue);
    NodeArray_Z sons;
    outer->GetAllSons(sons);
    if (sons.GetSize() != NB_PLACES) return;
    const bool hideBlanks = !m_Properties.m_ShowLeadingZeros;
    for (int i = 0; i < NB_PLACES; ++i) {
        Node_Z* son = sons[NB_PLACES - 1 - i];
        if (now[i] != old[i] && i != 2) SwapDigit(son, old[i], now[i]);
        HidePlace(son, now[i] < 0 && hideBlanks);
    }
    outer->Changed();
    outer->Update();
    m_OldValue = shown;
}
