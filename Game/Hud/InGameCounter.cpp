/*
 * Shows a non-negative integer as a row of digit places built under one outer node, each place
 * borrowing a digit glyph from the HUD manager's digit node cache. BuildPlaces lays the places out
 * and starts every place on the glyph of 0. Update then turns the new and the previously shown
 * value into per-place digits, blanks leading zeros and shifts them for left alignment, and swaps
 * only the places that changed. m_OldValue must always match the glyphs on screen, because both
 * the next Update and DestroyPlaces work out which glyph each place holds from it. Changing the
 * length destroys the places and builds them again.
 */
#include "Hud/InGameCounter.h"
#include "Hud/DigitNodeSA.h"
#include "Hud/FontManager.h"
#include "Hud/InGameManager.h"
#include "Shell/ScriptManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Light_Z.h"
#include "Render/Node_Z.h"
#include "Render/Object_Z.h"
#include <cmath>

namespace {

FontManager* CounterFonts()
{
    ScriptManager_Z* sm = static_cast<ScriptManager_Z*>(gData.m_pScriptManager);
    // Returns null when there is no script manager, and callers then fall back to a pitch of 0.
    return sm ? (FontManager*)sm->GetFontManager().GetPtr() : nullptr;
}

// Entry i: the i-th decimal digit of v (v >= 0) from the right.
void FillDigits(s32* out, int n, s32 v)
{
    // For example, v = 407 and n = 4 give {7, 0, 4, 0}. Digits beyond n are dropped, so 12345 with
    // n = 3 gives {5, 4, 3}.
    for (int i = 0; i < n; ++i) {
        out[i] = v % 10;
        v /= 10;
    }
}

// Leading zeros become blank (-1); a number 0 keeps its last 0.
void BlankLeadingZeros(s32* d, int n)
{
    // Zeros are blanked from the leftmost place down until the first non-zero digit. {7, 0, 4, 0}
    // becomes {7, 0, 4, -1}, and {0, 0, 0} becomes all blanks with d[0] then restored, giving {0,
    // -1, -1}.
    for (int i = n - 1; i >= 0 && d[i] == 0; --i) d[i] = -1;
    if (d[0] == -1) d[0] = 0;
}

// LEFT: the digits move to the leftmost places, the blanks to the right.
void ArrangeLeft(s32* d, int n)
{
    // Each turn shifts every entry one place to the left and blanks the rightmost place. {7, 0, 4,
    // -1} ("407" with a blank on its left) becomes {-1, 7, 0, 4} ("407" with a blank on its
    // right). The turn limit stops an all-blank array from looping.
    for (int turn = 0; turn < n && d[n - 1] == -1; ++turn) {
        for (int i = n - 1; i > 0; --i) d[i] = d[i - 1];
        d[0] = -1;
    }
}

} // namespace

DigitNodeSA* InGameCounter::DigitCache()
{
    InGameManager* mgr = GetInGameManager();
    // The cache belongs to the HUD manager, so it is null without one.
    return mgr ? &mgr->GetDigitNodes() : nullptr;
}

void InGameCounter::BuildPlaces(Node_ZHdl parent, const HUDText& record, int nbDigits, char extra, int extraAt,
                                f32 pitchFactor, bool recolor)
{
    Node_Z* father = parent;
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!father || !cm) return;
    if (recolor)
        if (Light_Z* l = m_LetterLight) l->SetAmbiant(record.m_TextColor);
    // The outer node is named after the record's element, and every place is added as its son.
    Node_ZHdl outerHdl(cm->NewObject(Name_Z("Node"), record.m_ElementName));
    Node_Z* outer = outerHdl;
    if (!outer) return;
    FontManager* fonts = CounterFonts();
    // The fixed pitch is the width of the record's pitch character scaled by pitchFactor.
    const Vec3f pitchSize = fonts ? fonts->GetCharSize(record.m_PitchChar) : Vec3f(0.0f, 0.0f, 0.0f);
    const f32 pitch = pitchSize.x * pitchFactor;
    const bool fixed = record.m_FixedPitch != 0;
    // With a fixed pitch, each place is centred on a slot one pitch wide. For pitch 10 and glyph
    // width 6, the origins are at 2, 12 and 22, the pen ends at 35, and the size is 35 - 5 = 30.
    // Without a fixed pitch, each place simply advances the pen by its own width.
    Vec3f pen(fixed ? pitch * 0.5f : 0.0f, 0.0f, 0.0f);
    DigitNodeSA* cache = DigitCache();
    InGameManager* mgr = GetInGameManager();
    // extraAt below 0 means no extra sign place. Create passes -1, so there nb equals the length.
    const int nb = nbDigits + (extraAt >= 0 ? 1 : 0);
    f32 height = 0.0f;
    m_Min = m_Max = Vec3f(0.0f, 0.0f, 0.0f);
    for (int p = 0; p < nb; ++p) {
        Node_ZHdl place;
        if (p == extraAt && mgr) place = mgr->CloneLetter(record.m_FontPrefix, extra);
        // A font without the sign still gets its place, empty, so the places keep their count.
        if (!place.IsValid()) place = Node_ZHdl(cm->NewObject(Name_Z("Node")));
        Node_Z* pl = place;
        if (!pl) continue;
        if (p != extraAt) {
            // Every digit place starts with the glyph of 0, which matches the m_OldValue = 0 that
            // Create sets before building.
            Node_ZHdl digit = cache ? cache->GetDigit(0) : Node_ZHdl();
            if (Node_Z* d = digit) {
                pl->SetObject(d->GetObject());
                pl->SetObjectDatas(d->GetObjectDatas());
            }
        }
        // Rotation and scale are reset to identity before the geometry is measured, so the width
        // reflects the glyph alone.
        pl->SetRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
        pl->SetScale(Vec3f(1.0f, 1.0f, 1.0f));
        pl->Changed();
        Vec3f lo(0.0f, 0.0f, 0.0f), hi(0.0f, 0.0f, 0.0f), size(0.0f, 0.0f, 0.0f);
        if (Object_Z* obj = pl->GetObject()) size = obj->GetGeometrySize(lo, hi);
        const f32 w = pitchFactor * size.x;
        if (fixed) pen.x -= w * 0.5f;
        pl->SetLight(m_LetterLight);
        pl->SetTranslation(pen);
        pl->Changed();
        pen.x += fixed ? w * 0.5f + pitch : w;
        // The box runs from the first place's low corner to the last place's high corner. Its
        // height is the largest absolute glyph height.
        if (p == 0) m_Min = lo;
        if (p == nb - 1) m_Max = hi;
        if (std::fabs(size.y) > height) height = std::fabs(size.y);
        outer->AddSon(place, 0);
    }
    m_Size = Vec3f(pen.x - (fixed ? pitch * 0.5f : 0.0f), height, 0.0f);
    m_Center = m_Size * 0.5f;
    // The outer node becomes the element's node before it is attached under the parent and the
    // parent is updated.
    SetNode(outerHdl);
    father->AddSon(outerHdl, 0);
    father->Changed();
    father->Update();
}

void InGameCounter::Create(Node_ZHdl parent, const HUDText& record)
{
    if (!parent.IsValid()) return;
    s32 length = record.m_Length;
    // An out-of-range length is reported and clamped: -3 gives 0 places, and MAX_PLACES + 1 gives
    // MAX_PLACES.
    if (length < 0 || length > MAX_PLACES) {
        ConsoleReport("InGameCounter : %d places asked for, kept within 0 to %d", int(length), int(MAX_PLACES));
        length = length < 0 ? 0 : MAX_PLACES;
    }
    m_OldValue = 0;                  // every place starts with a 0
    m_LastAlignSet = false;
    // No extra sign place is built, and the letter light takes the record's colour as its ambient.
    BuildPlaces(parent, record, length, 0, -1, PITCH_FACTOR, true);
    // If building failed, the properties are left as they were.
    if (!m_Node.IsValid()) return;
    SetAllProperties(record, 1);
    // The clamped length replaces the record's length copied by SetAllProperties.
    m_Properties.m_Length = length;
    m_Properties.m_ShowLeadingZeros = record.m_ShowLeadingZeros;
    // The blanks follow the record's ShowLeadingZeros at once, not at the next new value.
    Update(0.0f, 1);
}

// The old glyph goes back to the cache under its digit and the new one is taken. A blank counts as
// digit 0 both ways, and HidePlace decides whether that 0 shows.
void InGameCounter::SwapDigit(Node_Z* son, s32 oldDigit, s32 newDigit)
{
    DigitNodeSA* cache = DigitCache();
    if (!cache || !son) return;
    Node_ZHdl sonHdl(son->GetHandle());
    cache->SetDigitUnusedByNode(oldDigit < 0 ? 0 : oldDigit, sonHdl);
    Node_ZHdl digit = cache->GetDigit(newDigit < 0 ? 0 : newDigit);
    son->SetLight(m_LetterLight);
    if (Node_Z* d = digit) {
        son->SetName(d->GetName(), 0);
        son->SetObject(d->GetObject());
    } else {
        son->SetObject(Object_ZHdl());   // no glyph: nothing rather than a wrong digit
    }
    son->Changed();
}

void InGameCounter::HidePlace(Node_Z* son, bool blank)
{
    if (!son) return;
    // A hidden counter keeps every place hidden, whatever its digits do.
    if (blank || m_Properties.m_Hidden) son->EnableFlag(NODE_NOT_DRAWN, 0);
    else son->DisableFlag(NODE_NOT_DRAWN, 0);
}

bool InGameCounter::CanHideBlanks() const
{
    // Uses the same rule as hideBlanks in Update: blanks are hidden when the counter is
    // left-aligned or leading zeros are off.
    return m_Properties.m_HAlign == HALIGN_LEFT || !m_Properties.m_ShowLeadingZeros;
}

void InGameCounter::Update(float, char force)
{
    Node_Z* outer = m_Node;
    if (!outer) return;
    // Without force, an unchanged value does nothing. SetHidden, alignment changes and rebuilds
    // force an update to re-lay the places.
    if (m_Value == m_OldValue && !force) return;
    // A negative value is stored back as 0 before its digits are taken.
    if (m_Value < 0) m_Value = 0;
    NodeArray_Z sons;
    outer->GetAllSons(sons);
    // n never exceeds MAX_PLACES, so the two local digit arrays cannot overflow.
    const int n = sons.GetSize() < MAX_PLACES ? sons.GetSize() : MAX_PLACES;
    s32 now[MAX_PLACES], old[MAX_PLACES];
    FillDigits(now, n, m_Value);
    FillDigits(old, n, m_OldValue);
    const HAlign align = m_Properties.m_HAlign;
    // On the first update after Create, the current alignment is taken as the one the old digits
    // were shown with.
    if (!m_LastAlignSet) {
        m_LastAlign = align;
        m_LastAlignSet = true;
    }
    // A single place shows its digit as it is, 0 included, with no blanking or shifting.
    if (n > 1) {
        BlankLeadingZeros(now, n);
        BlankLeadingZeros(old, n);
        // The old digits are arranged with the alignment they were actually shown in, so the
        // comparison below matches the glyph each son holds even when the alignment has just
        // changed.
        if (m_LastAlign == HALIGN_LEFT) ArrangeLeft(old, n);
        if (align == HALIGN_LEFT) ArrangeLeft(now, n);
    }
    m_LastAlign = align;
    // When blanks are not hidden they show the 0 glyph. Value 7 in three right-aligned places with
    // leading zeros on therefore reads 007.
    const bool hideBlanks = align == HALIGN_LEFT || !m_Properties.m_ShowLeadingZeros;
    for (int i = 0; i < n; ++i) {
        Node_Z* son = sons[i];
        if (now[i] != old[i]) SwapDigit(son, old[i], now[i]);
        HidePlace(son, now[i] < 0 && hideBlanks);
    }
    outer->Changed();
    outer->Update();
    // Recording the shown value keeps the next comparison, and DestroyPlaces, in step with the
    // glyphs.
    m_OldValue = m_Value;
}

void InGameCounter::SetHidden(char hide)
{
    InGameHUDText::SetHidden(hide);
    // Showing the counter again forces an update, because HidePlace hid every place while the
    // counter was hidden and the blanks must be re-hidden.
    if (!hide && m_Node.IsValid() && CanHideBlanks()) Update(0.0f, 1);
}

void InGameCounter::RecolorText()
{
    InGameHUDText::RecolorText();
    // After the base recolours, each place gets the letter light again.
    if (Node_Z* outer = m_Node)
        for (Node_Z* son = outer->GetHeadSon(); son; son = son->GetNextBrother()) son->SetLight(m_LetterLight);
}

void InGameCounter::SetHorizontalAlign(HAlign a)
{
    if (a == m_Properties.m_HAlign) return;
    m_Properties.m_HAlign = a;
    // The alignment offset is reset, and a forced update re-arranges the digits for the new
    // alignment.
    m_AlignOffset = Vec3f(0.0f, 0.0f, 0.0f);
    Update(0.0f, 1);
}

void InGameCounter::SetVerticalAlign(VAlign v)
{
    if (v == m_Properties.m_VAlign) return;
    m_Properties.m_VAlign = v;
    m_AlignOffset = Vec3f(0.0f, 0.0f, 0.0f);
    Update(0.0f, 1);
}

void InGameCounter::SetLength(long n)
{
    // A length equal to the current one, or one of 0 or less, leaves the counter untouched.
    if (n == m_Properties.m_Length || n <= 0) return;
    HUDText copy = m_Properties;
    copy.m_Length = s32(n > MAX_PLACES ? MAX_PLACES + 1 : n);   // Create reports a length too long
    Node_ZHdl father;
    if (Node_Z* outer = m_Node) {
        father = outer->GetFather();
        if (!father.IsValid()) return;   // nowhere to build again: the counter stays as it is
        // Destroy returns the glyphs and sets the value to 0, so the rebuilt counter shows 0.
        Destroy();
    } else {
        // A counter with no node is built under the layer root of its group and include.
        father = InGameManager::LayerRoot(m_GroupName, m_IncludeName);
        if (!father.IsValid()) return;
    }
    Create(father, copy);
    // After rebuilding, the manager refreshes the HUD nodes of this group and include.
    if (InGameManager* mgr = GetInGameManager()) mgr->RefreshInGameNodes(m_GroupName, m_IncludeName);
    Update(0.0f, 1);
}

void InGameCounter::DestroyPlaces()
{
    Node_Z* outer = m_Node;
    if (!outer) return;
    DigitNodeSA* cache = DigitCache();
    NodeArray_Z sons;
    outer->GetAllSons(sons);
    // The shown number's digits, rightmost first; the cache also finds a node borrowed for
    // another digit (a blank, a LEFT arrangement) by the glyph it shows.
    s32 v = m_OldValue > 0 ? m_OldValue : 0;
    for (int i = 0; i < sons.GetSize(); ++i) {
        Node_ZHdl son = sons[i];
        if (cache) cache->SetDigitUnusedByNode(v % 10, son);
        v /= 10;
    }
    // The outer node and its places are removed, and the handle is cleared, so Update and
    // DestroyPlaces return early afterwards.
    outer->Remove(1);
    m_Node = Node_ZHdl();
}

void InGameCounter::Destroy()
{
    // The colour is set to white and reapplied before the places are released, then both values
    // return to 0 so that a later Create starts in step.
    m_Properties.m_TextColor = Vec3f(1.0f, 1.0f, 1.0f);
    RecolorText();
    DestroyPlaces();
    m_Value = 0;
    m_OldValue = 0;
}
