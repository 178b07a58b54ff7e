// InGameCounter: a HUD counter, a whole number shown in Length digit places. Each place is a
// node of its own (no inner node) that borrows the mesh of a digit node of the HUD manager's
// digit cache; a new number only swaps the meshes of the places whose digit changed. Leading
// zeros are blank (hidden unless ShowLeadingZeros with a centred or right alignment); LEFT
// moves the digits to the leftmost places. The places keep where Create put them: alignment
// and position move the counter as a whole. The outer node's first son is the rightmost place.
// Created by the class registry, allocated in the main heap. Main thread only.
#pragma once
#include "Hud/InGameHUDText.h"

class DigitNodeSA;

HANDLE_CLASS_Z(InGameCounter)

class InGameCounter : public InGameHUDText {
    REGISTRY_CLASS_Z(InGameCounter, InGameHUDText)
public:
    static constexpr s32 MAX_PLACES = 10;           // an s32 has at most ten decimal digits

                    InGameCounter() = default;

    using InGameHUDText::SetHorizontalAlign;
    using InGameHUDText::SetVerticalAlign;
    using InGameHUDText::RebuildText;

    void            SetHidden(char hide) override;
    // Shows the value; the flag forces the work when nothing changed.
    void            Update(float dt, char force) override;
    void            Create(Node_ZHdl parent, const HUDText& record) override;
    // Borrowed digits back to the cache, nodes deleted, value and old value 0; the other
    // properties stay.
    void            Destroy() override;
    void            ChangeTextID(long) override {}
    void            RecolorText() override;
    Node_ZHdl       GetInnerNode() const override   { return Node_ZHdl(); }

    virtual void    RebuildText() {}
    // A new alignment re-arranges the digits at once; nothing moves.
    virtual void    SetHorizontalAlign(HAlign a);
    virtual void    SetVerticalAlign(VAlign a);
    // Rebuilds with n places showing 0; n equal to the length, or below 1, does nothing.
    virtual void    SetLength(long n);
    virtual s32     GetLength() const               { return m_Properties.m_Length; }
    virtual void    SetValue(long v)                { m_Value = s32(v); }
    virtual s32     GetValue() const                { return m_Value; }
    virtual s32     GetOldValue() const             { return m_OldValue; }

protected:
    static DigitNodeSA* DigitCache();
    // Builds the outer node and its places: nbDigits cache digits, then (for timers and
    // gauges) a glyph clone of extra at place extraAt (-1: none).
    void            BuildPlaces(Node_ZHdl parent, const HUDText& record, int nbDigits, char extra, int extraAt,
                                f32 pitchFactor, bool recolor);
    // Son i shows digit d (a blank as 0) instead of old: the cache node is swapped.
    void            SwapDigit(Node_Z* son, s32 oldDigit, s32 newDigit);
    void            HidePlace(Node_Z* son, bool blank);
    // Gives back every son's borrowed digit and deletes the nodes.
    void            DestroyPlaces();
    // Whether the hiding rule can hide a place.
    virtual bool    CanHideBlanks() const;

    s32             m_Value = 0;
    s32             m_OldValue = 0;
    HAlign          m_LastAlign = HALIGN_LEFT;
    bool            m_LastAlignSet = false;
};
