// InGameTimer: a HUD timer, minutes and seconds in five places (two minute digits, a colon
// glyph, two second digits), counting up or down with the frame step while it runs. Leading
// zeros (and the colon with them) are blank. The display covers 0 to 99:59: longer times show
// 99:59, negative ones 0. A countdown stops at 0 and keeps running; no event is raised.
// Created by the class registry, allocated in the main heap. Main thread only.
#pragma once
#include "Hud/InGameCounter.h"

enum TimerDir : s32 { TIMER_UP = 0, TIMER_DOWN = 1 };

HANDLE_CLASS_Z(InGameTimer)

class InGameTimer : public InGameCounter {
    REGISTRY_CLASS_Z(InGameTimer, InGameCounter)
public:
    static constexpr s32 NB_PLACES = 5;
    static constexpr s32 MAX_SHOWN = 99 * 60 + 59;

                    InGameTimer() = default;

    using InGameCounter::SetHorizontalAlign;
    using InGameCounter::SetVerticalAlign;

    void            Update(float dt, char force) override;
    void            Create(Node_ZHdl parent, const HUDText& record) override;
    void            SetHorizontalAlign(HAlign a) override { InGameHUDText::SetHorizontalAlign(a, 1); }
    void            SetVerticalAlign(VAlign a) override   { InGameHUDText::SetVerticalAlign(a, 1); }
    void            SetLength(long) override {}
    s32             GetLength() const override { return NB_PLACES; }

    // Loads the clock (seconds, direction) and shows it at once; running is not changed.
    virtual void    SetTimer(float seconds, TimerDir dir);
    virtual void    Start()                         { m_Running = 1; }
    virtual void    Stop()                          { m_Running = 0; }
    virtual char    IsRunning() const               { return char(m_Running); }
    f32             GetTime() const                 { return m_Time; }
    TimerDir        GetDirection() const            { return m_Direction; }

protected:
    bool            CanHideBlanks() const override  { return !m_Properties.m_ShowLeadingZeros; }

    f32             m_Time = 0.0f;
    TimerDir        m_Direction = TIMER_UP;
    u8              m_Running = 0;
};
