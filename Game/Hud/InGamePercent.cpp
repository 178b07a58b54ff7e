/*
 * Shows a value as digit places plus a percent sign under one node. Create builds the places,
 * copies the record's properties, right-aligns and forces a first draw. Update splits the current
 * and last drawn values into decimal digits and swaps only the places that differ. Blank leading
 * places are hidden unless leading zeros are wanted.
 */
#include "Hud/InGamePercent.h"
#include "Render/Node_Z.h"
#include <initializer_list>

void InGamePercent::Create(Node_ZHdl parent, const HUDText& record)
{
    if (!parent.IsValid()) return;
    m_OldValue = 0;
    m_LastAlignSet = false;
    // A gauge's places advance by their own mesh width, without the texts' factor.
    BuildPlaces(parent, record, NB_DIGITS, '%', NB_DIGITS, 1.0f, true);
    if (!m_Node.IsValid()) return;
    SetAllProperties(record, 1);
    m_Properties.m_Length = record.m_Length;
    m_Properties.m_ShowLeadingZeros = record.m_ShowLeadingZeros;
    InGameCounter::SetHorizontalAlign(HALIGN_RIGHT);
    Update(0.0f, 1);
}

void InGamePercent::Update(float, char force)
{
    Node_Z* outer = m_Node;
    if (!outer) return;
    // An unchanged value is redrawn only when forced.
    if (m_Value == m_OldValue && !force) return;
    if (m_Value < 0) m_Value = 0;
    NodeArray_Z sons;
    outer->GetAllSons(sons);
    // Son 0 is the percent sign; the digits follow, units first.
    int n = sons.GetSize() - 1;
    if (n < 1) return;
    if (n > MAX_PLACES) n = MAX_PLACES;
    s32 now[MAX_PLACES], old[MAX_PLACES];
    s32 v = m_Value, o = m_OldValue;
    for (int i = 0; i < n; ++i, v /= 10, o /= 10) {
        now[i] = v % 10;
        old[i] = o % 10;
    }
    if (n > 1)
        for (s32* d : {now, old}) {
            // Leading zeros become -1 (blank), but the units place keeps 0: with three places, 42
            // gives 2,4,-1 and 0 gives 0,-1,-1.
            for (int i = n - 1; i >= 0 && d[i] == 0; --i) d[i] = -1;
            if (d[0] == -1) d[0] = 0;
        }
    const bool hideBlanks = !m_Properties.m_ShowLeadingZeros;
    for (int i = 0; i < n; ++i) {
        Node_Z* son = sons[i + 1];
        if (now[i] != old[i]) SwapDigit(son, old[i], now[i]);
        HidePlace(son, now[i] < 0 && hideBlanks);
    }
    outer->Changed();
    outer->Update();
    // SwapDigit reads old digits from m_OldValue, so it must match what is now drawn.
    m_OldValue = m_Value;
}

void InGamePercent::Destroy()
{
    m_Properties.m_TextColor = Vec3f(1.0f, 1.0f, 1.0f);
    RecolorText();
    if (Node_Z* outer = m_Node)
        if (Node_Z* sign = outer->GetHeadSon()) sign->Remove(1);
    DestroyPlaces();
    m_Value = 0;
    m_OldValue = 0;
}
