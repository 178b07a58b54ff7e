// InGamePercent: a HUD percent gauge, three digit places and a percent glyph, always right-
// aligned. Values of 1,000 and more show their last three digits.
// Created by the class registry, allocated in the main heap. Main thread only.
#pragma once
#include "Hud/InGameCounter.h"

HANDLE_CLASS_Z(InGamePercent)

class InGamePercent : public InGameCounter {
    REGISTRY_CLASS_Z(InGamePercent, InGameCounter)
public:
    static constexpr s32 NB_DIGITS = 3;

                    InGamePercent() = default;

    void            Update(float dt, char force) override;
    void            Create(Node_ZHdl parent, const HUDText& record) override;
    void            Destroy() override;
    void            SetLength(long) override {}
    s32             GetLength() const override { return NB_DIGITS + 1; }

protected:
    bool            CanHideBlanks() const override  { return !m_Properties.m_ShowLeadingZeros; }
};
