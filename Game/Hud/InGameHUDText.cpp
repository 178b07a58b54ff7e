/*
 * Builds HUD text elements out of per-character glyph models, then places, aligns and scrolls
 * them. Create makes an outer node holding one inner node, and Layout adds a glyph node under the
 * inner node for each shown character and derives the text box. SetAllProperties then applies the
 * record. Alignment moves the inner node inside the outer one through SetRotationAlign, while
 * translation, scale and rotation act on the outer node; scrolling slides the inner node from a
 * computed start and wraps back to it. m_Shown records which characters were taken from the font
 * manager, so that Destroy can hand each one back.
 */
#include "Hud/InGameHUDText.h"
#include "Hud/InGameInteractive.h"
#include "Hud/InGameManager.h"
#include "Hud/FontManager.h"
#include "Hud/SentenceManager.h"
#include "Shell/ScriptManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Light_Z.h"
#include "Render/Node_Z.h"
#include "Render/Object_Z.h"
#include "Render/Renderer_Z.h"
#include "Render/Viewport_Z.h"
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

f32 RowLength(const Mat4x4& m, int row)
{
    return std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2]);
}

ScriptManager_Z* Scripts() { return static_cast<ScriptManager_Z*>(gData.m_pScriptManager); }

FontManager* Fonts()
{
    ScriptManager_Z* sm = Scripts();
    // Null when the script manager or its font manager is absent.
    return sm ? (FontManager*)sm->GetFontManager().GetPtr() : nullptr;
}


Light_ZHdl NewLight()
{
    ClassManager_Z* cm = gData.m_pClassManager;
    // Without a class manager the handle is null and nothing is set.
    Light_ZHdl light = cm ? Light_ZHdl(cm->NewObject(Name_Z("Light"))) : Light_ZHdl();
    if (Light_Z* l = light) {
        // Black diffuse with a mid-grey ambient; only the ambient is later changed, by
        // RecolorText.
        l->SetColor(Vec3f(0.0f, 0.0f, 0.0f));
        l->SetAmbiant(Vec3f(0.5f, 0.5f, 0.5f));
    }
    return light;
}

struct CNodeSize {
    Node_ZHdl   m_Node;     // null: a space
    f32         m_Width = 0.0f;
};

// One laid-out line: its entries in order, its glyph bounds and its pen width.
struct SubSentence {
    DynArray_Z<CNodeSize, 32> m_Entries;
    Vec3f       m_Min{0.0f, 0.0f, 0.0f};
    Vec3f       m_Max{0.0f, 0.0f, 0.0f};
    f32         m_Width = 0.0f;
};

} // namespace

InGameHUDText::InGameHUDText()
{
    // The letter light follows the text color; the icon light is given to characters whose codes
    // are 13 or less.
    m_LetterLight = NewLight();
    m_IconLight = NewLight();
}

InGameHUDText::~InGameHUDText()
{
    m_LetterLight = Light_ZHdl();
    m_IconLight = Light_ZHdl();
    m_ParentElement = InGameElementHdl();
    m_Layer = InGameOrthoObjects_ZHdl();
}

int InGameHUDText::MarkHandles()
{
    if (!InGameElement::MarkHandles()) return 0;
    if (BaseObject_Z* l = m_LetterLight.GetPtr()) l->MarkHandles();
    if (BaseObject_Z* l = m_IconLight.GetPtr()) l->MarkHandles();
    if (BaseObject_Z* l = m_Layer.GetPtr()) l->MarkHandles();
    if (BaseObject_Z* p = m_ParentElement.GetPtr()) p->MarkHandles();
    return 1;
}

Node_ZHdl InGameHUDText::GetInnerNode() const
{
    Node_Z* n = (Node_Z*)m_Node.GetPtr();
    return n ? n->GetHeadSon() : Node_ZHdl();
}

void InGameHUDText::WorldScale(f32& sx, f32& sy) const
{
    sx = sy = 1.0f;
    Node_Z* n = (Node_Z*)m_Node.GetPtr();
    if (!n || !n->GetWorldMatrix()) return;
    sx = RowLength(*n->GetWorldMatrix(), 0);
    sy = RowLength(*n->GetWorldMatrix(), 1);
}

void InGameHUDText::Create(Node_ZHdl parent, const HUDText& record)
{
    Node_Z* father = parent;
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!father || !cm) return;
    // The text color is applied before layout, as the letter light's ambient.
    if (Light_Z* l = m_LetterLight) l->SetAmbiant(record.m_TextColor);
    Node_ZHdl outer(cm->NewObject(Name_Z("Node"), record.m_ElementName));
    Node_ZHdl inner(cm->NewObject(Name_Z("Node"), record.m_ElementName));
    Node_Z* o = outer;
    Node_Z* in = inner;
    // Both nodes carry the record's element name; the glyphs go under the inner one.
    if (!o || !in) return;
    o->AddSon(inner, 0);

    char sentence[TEXT_SIZE];
    const char* text = " ";
    if (ScriptManager_Z* sm = Scripts())
        if (SentenceManager* s = (SentenceManager*)sm->GetSentenceManager().GetPtr()) text = s->GetSentence(record.m_TextId);
    // The text falls back to a single space when there is no sentence manager or it returns null,
    // and the copy is cut to TEXT_SIZE - 1 characters.
    std::strncpy(sentence, text ? text : " ", TEXT_SIZE - 1);
    sentence[TEXT_SIZE - 1] = 0;

    // The lines are placed by the record's own pitch and alignment.
    m_Properties.m_FixedPitch = record.m_FixedPitch;
    m_Properties.m_PitchChar = record.m_PitchChar;
    m_Properties.m_HAlign = record.m_HAlign;
    // Layout runs before the node is attached and before SetAllProperties, because alignment and
    // placement read the box it derives.
    Layout(in, sentence);

    SetNode(outer);
    father->AddSon(outer, 0);
    father->Changed();
    // The father is updated so that the world matrices read by the alignments exist before
    // SetAllProperties runs.
    father->Update();
    SetAllProperties(record, 1);
}

void InGameHUDText::Layout(Node_Z* inner, const char* sentence)
{
    FontManager* fonts = Fonts();
    // The pitch is the pitch character's width times PITCH_FACTOR, and lines step down by twice
    // its height; without a font manager both are zero.
    const Vec3f pitchSize = fonts ? fonts->GetCharSize(m_Properties.m_PitchChar) : Vec3f(0.0f, 0.0f, 0.0f);
    const f32 pitch = pitchSize.x * PITCH_FACTOR;
    const f32 lineStep = 2.0f * pitchSize.y;
    const bool fixed = m_Properties.m_FixedPitch != 0;

    DynArray_Z<SubSentence, 4> lines;
    lines.Add(SubSentence());
    f32 penX = 0.0f, widest = 0.0f;
    int widestLine = -1;
    Vec3f lineMin(0.0f, 0.0f, 0.0f), lineMax(0.0f, 0.0f, 0.0f);
    m_nShown = 0;

    // Stores the line's bounds and pen width and tracks the widest line; on a tie the earlier line
    // is kept.
    auto closeLine = [&]() {
        SubSentence& line = lines.Last();
        line.m_Min = lineMin;
        line.m_Max = lineMax;
        line.m_Width = penX;
        if (widest < penX) {
            widest = penX;
            widestLine = lines.GetSize() - 1;
        }
    };

    const int n = int(std::strlen(sentence));
    for (int i = 0; i < n; ++i) {
        const char c = sentence[i];
        // A '#' escape also consumes the next character. Only "#N" after at least one entry starts
        // a new line, so "#N" at the start of a line does nothing and any other "#x" is dropped.
        if (c == '#') {
            ++i;
            if (i < n && sentence[i] == 'N' && lines.Last().m_Entries.GetSize() > 0) {
                closeLine();
                lines.Add(SubSentence());
                penX = 0.0f;
            }
            continue;
        }
        // A space or the 0xA0 byte adds an entry with no glyph that is one pitch wide.
        if (c == ' ' || u8(c) == 0xA0) {
            CNodeSize e;
            e.m_Width = pitch;
            lines.Last().m_Entries.Add(e);
            penX += pitch;
            continue;
        }
        Node_ZHdl glyph = fonts ? fonts->GetUselessChar(c) : Node_ZHdl();
        Node_Z* g = glyph;
        // A character the font manager has no glyph for is skipped: the pen does not advance and
        // the character is not recorded.
        if (!g) continue;
        // m_Shown keeps the characters in the order their glyphs were added, up to TEXT_SIZE - 1
        // of them, for Destroy to release.
        if (m_nShown < TEXT_SIZE - 1) m_Shown[m_nShown++] = c;
        Vec3f lo(0.0f, 0.0f, 0.0f), hi(0.0f, 0.0f, 0.0f), size(0.0f, 0.0f, 0.0f);
        if (Object_Z* obj = g->GetObject()) size = obj->GetGeometrySize(lo, hi);
        // Only x is scaled by PITCH_FACTOR, matching the pitch.
        size.x *= PITCH_FACTOR;
        lo.x *= PITCH_FACTOR;
        hi.x *= PITCH_FACTOR;
        SubSentence& line = lines.Last();
        // The first entry of a line resets lineMin; after that the y bounds only grow, and
        // lineMax.x follows the latest glyph.
        if (line.m_Entries.GetSize() == 0) lineMin = lo;
        if (lo.y < lineMin.y) lineMin.y = lo.y;
        lineMax.x = hi.x;
        if (hi.y > lineMax.y) lineMax.y = hi.y;
        CNodeSize e;
        e.m_Node = glyph;
        e.m_Width = size.x;
        line.m_Entries.Add(e);
        // With a fixed pitch every glyph advances the pen by the pitch; otherwise it advances by
        // its own scaled width.
        penX += fixed ? pitch : size.x;
        // Codes above 13 are lit by the text-colored light, and lower codes by the icon light.
        g->SetLight(u8(c) > 13 ? m_LetterLight : m_IconLight);
        // Each glyph is reset to identity rotation and unit scale before it is attached.
        g->SetRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
        g->SetScale(Vec3f(1.0f, 1.0f, 1.0f));
        inner->AddSon(glyph, 0);
    }
    m_Shown[m_nShown] = 0;
    // An empty first line means nothing was shown, since "#N" cannot add a line before the current
    // one has entries, so no lines remain. A trailing empty line left by a final "#N" stays
    // unclosed with zero width.
    if (lines[0].m_Entries.GetSize() == 0) lines.Empty();
    else if (lines.Last().m_Entries.GetSize() > 0) closeLine();
    // With every line of zero width the first line gives the box's x extent.
    if (widestLine < 0 && lines.GetSize() > 0) widestLine = 0;

    Vec3f offset(0.0f, 0.0f, 0.0f);
    for (SubSentence& line : lines) {
        switch (m_Properties.m_HAlign) {
        case HALIGN_LEFT: offset.x = 0.0f; break;
        // Offsets are measured against the widest line: with widest 10 and a line width of 6, a
        // centered line gets 2 and a right-aligned one gets 4.
        case HALIGN_CENTER: offset.x = (widest - line.m_Width) * 0.5f; break;
        case HALIGN_RIGHT: offset.x = widest - line.m_Width; break;
        default: break;
        }
        Vec3f pen = offset;
        f32 last = 0.0f;
        for (CNodeSize& e : line.m_Entries) {
            if (Node_Z* g = e.m_Node) {
                g->SetTranslation(pen);
                g->Changed();
            }
            // The advance mirrors Layout's pen; last is taken back off m_Max, so the max x is the
            // last entry's start plus its glyph's hi.x.
            last = fixed ? pitch : e.m_Width;
            pen.x += last;
        }
        line.m_Min = line.m_Min + offset;
        line.m_Max = line.m_Max + pen;
        line.m_Max.x -= last;
        // Each following line sits lineStep lower.
        offset.y -= lineStep;
    }
    m_nLines = lines.GetSize();

    if (lines.GetSize() > 0) {
        // The box takes its x bounds from the widest line, its bottom from the last line and its
        // top from the first.
        const SubSentence& w = lines[widestLine];
        m_Min = Vec3f(w.m_Min.x, lines.Last().m_Min.y, 0.0f);
        m_Max = Vec3f(w.m_Max.x, lines[0].m_Max.y, 0.0f);
    } else {
        m_Min = m_Max = Vec3f(0.0f, 0.0f, 0.0f);
    }
    m_Size = m_Max - m_Min;
    // m_Center is half the size as measured from m_Min, not the box midpoint.
    m_Center = m_Size * 0.5f;
}

void InGameHUDText::SetAllProperties(const HUDText& record, char refresh)
{
    FindLayer(m_Layer);
    SetTextID(record.m_TextId);
    ApplyPlacement(record);
    if (m_Node.IsValid()) {
        m_Properties.m_FixedPitch = record.m_FixedPitch;
        m_Properties.m_PitchChar = record.m_PitchChar;
        m_Properties.m_TextColor = record.m_TextColor;
    }
    SetParentElement(record.m_ParentName);
    m_Properties.m_Scrolling = record.m_Scrolling;
    m_Properties.m_ScrollDir = record.m_ScrollDir;
    // ResetScrolling runs after the direction is set and again after the span, so the start point
    // reflects both values.
    ResetScrolling();
    m_Properties.m_ScrollSpan = record.m_ScrollSpan;
    ResetScrolling();
    // The speed goes through SetScrollingSpeed, which caps it.
    SetScrollingSpeed(record.m_ScrollSpeed);
    if (refresh) Compute2DBBox();
}

void InGameHUDText::SetObjectName(const Name_Z& name)
{
    m_Properties.m_ElementName = name;
    if (Node_Z* n = m_Node) n->SetName(name, 0);
}

void InGameHUDText::SetHidden(char hide) { HideNode(m_Properties.m_Hidden, hide); }

void InGameHUDText::SetRotationAlign()
{
    Node_Z* n = m_Node;
    Node_Z* in = GetInnerNode();
    if (!n || !in) return;
    // -1 marks an alignment outside the three known values; in that case the inner node only
    // cancels m_Min.
    f32 fx = -1.0f, fy = -1.0f;
    switch (m_Properties.m_HAlign) {
    case HALIGN_LEFT: fx = 0.0f; break;
    case HALIGN_CENTER: fx = 0.5f; break;
    case HALIGN_RIGHT: fx = 1.0f; break;
    default: break;
    }
    switch (m_Properties.m_VAlign) {
    case VALIGN_TOP: fy = 1.0f; break;
    case VALIGN_CENTER: fy = 0.5f; break;
    case VALIGN_BOTTOM: fy = 0.0f; break;
    default: break;
    }
    // Moving the inner node by -m_Min puts the box's min corner on the outer node's origin, and
    // the alignment fraction then shifts it: centered with m_Size.x 8, it moves 4 further left, so
    // the outer origin becomes the box's horizontal middle.
    Vec3f t(-m_Min.x, -m_Min.y, -m_Min.z);
    if (fx >= 0.0f && fy >= 0.0f) {
        t.x -= fx * m_Size.x;
        t.y -= fy * m_Size.y;
    }
    in->SetTranslation(t);
    n->Changed();
    n->Update();
}

void InGameHUDText::SetHorizontalAlign(HAlign a, char refresh)
{
    m_Properties.m_HAlign = a;
    if (!m_Node.IsValid()) return;
    f32 sx, sy;
    WorldScale(sx, sy);
    // Every alignment uses the same offset. Together with SetTranslation it gives x = p.x -
    // sx*m_Min.x, because the offset cancels the half size that SetTranslation subtracts. The
    // actual alignment is done in SetRotationAlign.
    m_AlignOffset.x = 0.5f * m_Size.x * sx;
    SetRotationAlign();
    // Scrolling restarts from the newly aligned position.
    ResetScrolling();
    SetTranslation(m_Properties.m_Translation, refresh);
}

void InGameHUDText::SetVerticalAlign(VAlign v, char refresh)
{
    m_Properties.m_VAlign = v;
    if (!m_Node.IsValid()) return;
    f32 sx, sy;
    WorldScale(sx, sy);
    // Traced through SetTranslation, a*sy*(m_Min.y + m_Size.y/2) is added and then subtracted, so
    // y comes out as p.y.
    m_AlignOffset.y = Aspect() * sy * (m_Min.y + 0.5f * m_Size.y);
    SetRotationAlign();
    ResetScrolling();
    SetTranslation(m_Properties.m_Translation, refresh);
}

void InGameHUDText::SetTranslation(const Vec3f& p, char refresh)
{
    m_Properties.m_Translation = p;
    if (!m_Node.IsValid()) return;
    f32 sx, sy;
    WorldScale(sx, sy);
    const f32 a = Aspect();
    const f32 x = p.x + m_AlignOffset.x + sx * (m_Center.x - m_Min.x - m_Size.x);
    const f32 y = p.y + m_AlignOffset.y + a * sy * (m_Center.y - m_Min.y - m_Size.y);
    PlaceNode(x, y, p.z + m_AlignOffset.z, refresh);
}

void InGameHUDText::SetRotation(const Quat& q, char refresh)
{
    m_Properties.m_Rotation = q;
    // Unlike the model element, no base rotation is composed here.
    TurnNode(q, refresh);
}

void InGameHUDText::SetScale(const Vec3f& s, char refresh)
{
    m_Properties.m_Scale = s;
    Node_Z* n = m_Node;
    if (!n) return;
    // Unlike InGameHUDObject, the scale is passed on unchanged.
    if (InGameOrthoObjects_Z* placement = Placement()) placement->InGameOrthoObjects_Z::SetScale(m_Node, s);
    // The alignment offsets read the world scale: it is brought up to date first.
    n->Changed();
    n->Update();
    SetVerticalAlign(m_Properties.m_VAlign, 0);
    SetHorizontalAlign(m_Properties.m_HAlign, 0);
    n->Update();
    if (refresh) Compute2DBBox();
}

void InGameHUDText::RecolorText()
{
    // Only the letter light changes; icons keep their own light.
    if (Light_Z* l = m_LetterLight) l->SetAmbiant(m_Properties.m_TextColor);
}

void InGameHUDText::SetTextColor(const Vec3f& color, char recolor, char refresh)
{
    // With no node, the color is not even stored.
    if (!m_Node.IsValid()) return;
    m_Properties.m_TextColor = color;
    if (recolor) RecolorText();
    if (refresh) Compute2DBBox();
}

void InGameHUDText::ResetScrolling()
{
    // Does nothing while scrolling is off. SetRotationAlign runs first, so the start is taken from
    // the freshly aligned position.
    if (!m_Properties.m_Scrolling) return;
    SetRotationAlign();
    Node_Z* n = m_Node;
    Node_Z* in = GetInnerNode();
    if (!n || !in) return;
    const Vec3f p = in->GetTranslation();
    const Vec2f& dir = m_Properties.m_ScrollDir;
    const Vec2f& span = m_Properties.m_ScrollSpan;
    const f32 dx = dir.x < 0.0f ? -1.0f : 1.0f, dy = dir.y < 0.0f ? -1.0f : 1.0f;
    m_ScrollStart = p;
    // The start sits span*size behind the aligned position along each moving axis: size.x 10,
    // span.x 0.5 and dir.x -1 give a start of p.x + 5.
    if (dir.x != 0.0f) m_ScrollStart.x = p.x - span.x * dx * m_Size.x;
    if (dir.y != 0.0f) m_ScrollStart.y = p.y - span.y * dy * m_Size.y;
    in->SetTranslation(m_ScrollStart);
    n->Changed();
    n->Update();
}

void InGameHUDText::UpdateScrolling(float dt)
{
    if (!m_Properties.m_Scrolling) return;
    Node_Z* n = m_Node;
    Node_Z* in = GetInnerNode();
    if (!n || !in) return;
    const f32 t = dt * m_Properties.m_ScrollSpeed;
    Vec3f p = in->GetTranslation();
    p.x += m_Properties.m_ScrollDir.x * t;
    p.y += m_Properties.m_ScrollDir.y * t;
    // Travelling more than twice span*size from the start snaps back to it, which is after 10
    // units in that example; a zero span snaps back on any movement.
    if (std::fabs(p.x - m_ScrollStart.x) > 2.0f * m_Size.x * m_Properties.m_ScrollSpan.x) p.x = m_ScrollStart.x;
    if (std::fabs(p.y - m_ScrollStart.y) > 2.0f * m_Size.y * m_Properties.m_ScrollSpan.y) p.y = m_ScrollStart.y;
    in->SetTranslation(p);
    n->Changed();
    n->Update();
}

void InGameHUDText::SetScrollingSpeed(float speed)
{
    // Negative speeds pass the cap unchanged.
    m_Properties.m_ScrollSpeed = speed >= MAX_SCROLL_SPEED ? MAX_SCROLL_SPEED : speed;
}

void InGameHUDText::FitScrollOnScreen(float seconds)
{
    const f32 w = m_Size.x * GetScale().x;
    // The width is the box width times the element's own scale. A seconds value of FLT_MAX turns
    // scrolling off, and -1 keeps the current speed.
    if (w >= MIN_SCROLL_WIDTH && seconds != FLT_MAX) {
        m_Properties.m_Scrolling = 1;
        // With w at 4, span.x is 0.625, so the text starts 0.625 widths away from its aligned
        // position and wraps after 1.25 widths.
        m_Properties.m_ScrollSpan = Vec2f(0.5f + 1.0f / (2.0f * w), 1.0f);
        f32 speed = m_Properties.m_ScrollSpeed;
        // The speed covers the wrap distance in the given seconds, so one cycle lasts that long:
        // size.x 10, span.x 0.625 and 5 seconds give 2.5 units per second.
        if (seconds != -1.0f) speed = 2.0f * m_Size.x * m_Properties.m_ScrollSpan.x / seconds;
        SetScrollingSpeed(speed);
        ResetScrolling();
        Compute2DBBox();
        // The direction is forced leftwards after the first reset, and the second reset places the
        // start for that direction.
        m_Properties.m_ScrollDir = Vec2f(-1.0f, 0.0f);
        ResetScrolling();
    } else {
        m_Properties.m_Scrolling = 0;
        // With scrolling off, the horizontal alignment is re-run, which puts the inner node back
        // in its aligned place.
        SetHorizontalAlign(GetHorizontalAlign(), 0);
    }
}

void InGameHUDText::SetParentElement(const Name_Z& name)
{
    static const Name_Z kInteractive("InGameInteractiveObject");
    static const Name_Z kNone("NONE");
    m_Properties.m_ParentName = name;
    const InGameHUDTextHdl self(GetHandle());
    // Any previous interactive parent is told to drop this text first.
    if (m_ParentElement.IsValid() && ObjectIsOfClass(m_ParentElement, kInteractive))
        if (InGameInteractiveObject* p = dynamic_cast<InGameInteractiveObject*>(m_ParentElement.GetPtr()))
            p->SetAttachedText(self, 0);
    m_ParentElement = InGameElementHdl();
    InGameInteractiveObject* found = nullptr;
    if (InGameManager* mgr = GetInGameManager()) {
        for (InGameElementHdl& e : mgr->GetElements()) {
            InGameElement* el = e;
            // A parent must be in the same group, carry the given object name and be an
            // interactive object; the first such element in the manager's list wins.
            if (!el || el->GetGroup() != m_GroupName || el->GetObjectName() != name) continue;
            if (!ObjectIsOfClass(el, kInteractive)) continue;
            found = dynamic_cast<InGameInteractiveObject*>(el);
            if (!found) continue;
            m_ParentElement = e;
            break;
        }
    }
    if (found) found->SetAttachedText(self, 1);
    else if (name != kNone) m_Properties.m_ParentName = kNone;
}

void InGameHUDText::ChangeTextID(long id)
{
    Node_ZHdl father;
    // Without a node, the father is the layer root for the element's group and include.
    if (Node_Z* n = m_Node) father = n->GetFather();
    else father = InGameManager::LayerRoot(m_GroupName, m_IncludeName);
    if (!father.IsValid()) return;
    // The properties are copied before Destroy, because Destroy resets them to their defaults.
    HUDText copy = m_Properties;
    copy.m_TextId = s32(id);
    Destroy();
    Create(father, copy);
    // The layer relists its nodes, so the new glyph nodes are picked up.
    if (InGameManager* mgr = GetInGameManager()) mgr->RefreshInGameNodes(m_GroupName, m_IncludeName);
}

void InGameHUDText::RebuildText(char refresh)
{
    ChangeTextID(m_Properties.m_TextId);
    if (refresh) Compute2DBBox();
}

void InGameHUDText::ChangeGroup(const Name_Z& group, const Name_Z& include)
{
    if (group == m_GroupName && include == m_IncludeName) return;
    Node_ZHdl root = InGameManager::LayerRoot(group, include);
    if (Node_Z* r = root)
        if (Node_Z* n = m_Node) {
            n->Remove(1);
            r->AddSon(m_Node, 0);
        }
    if (InGameManager* mgr = GetInGameManager()) {
        mgr->RefreshInGameNodes(m_GroupName, m_IncludeName);
        mgr->RefreshInGameNodes(group, include);
    }
    // The translation is reset to zero in the new layer and the scale is reapplied, so the
    // alignment offsets use the new world scale.
    SetTranslation(Vec3f(0.0f, 0.0f, 0.0f), 0);
    SetScale(GetScale(), 0);
    SetGroup(group);
    m_IncludeName = include;
    Compute2DBBox();
    if (InGameManager* mgr = GetInGameManager()) m_Layer = mgr->FindInGameObject(m_GroupName, m_IncludeName);
}

void InGameHUDText::Compute2DBBox()
{
    Node_Z* n = m_Node;
    Node_Z* in = GetInnerNode();
    if (!n || !gData.m_pRenderer || !n->GetWorldMatrix()) return;
    const Mat4x4& m = *n->GetWorldMatrix();
    const Vec3f& own = n->GetScale();
    const f32 sx = own.x < 0.0f ? -RowLength(m, 0) : RowLength(m, 0);
    const f32 sy = own.y < 0.0f ? -RowLength(m, 1) : RowLength(m, 1);
    const f32 sz = own.z < 0.0f ? -RowLength(m, 2) : RowLength(m, 2);
    // The inner node's translation is included, so the box follows both alignment and scrolling.
    const Vec3f p = (in ? in->GetTranslation() : Vec3f(0.0f, 0.0f, 0.0f)) + m_Min;
    const Quat q = GetRotation();
    // A flat box: the glyphs' front face.
    Vec3f corners[4];
    // Bit 0 of c picks the right edge and bit 1 the top edge, so c = 3 is the corner at max x and
    // max y.
    for (int c = 0; c < 4; ++c)
        corners[c] = q * Vec3f(sx * (c & 1 ? p.x + m_Size.x : p.x), sy * (c & 2 ? p.y + m_Size.y : p.y), sz * p.z);
    SetScreenBox(m_Layer, m, corners, 4);
}

void InGameHUDText::Destroy()
{
    Node_Z* n = m_Node;
    if (!n) return;
    Node_ZHdl innerHdl = GetInnerNode();
    if (Node_Z* in = innerHdl) {
        // Sons run newest first: from the last shown character backwards.
        NodeArray_Z sons;
        in->GetAllSons(sons);
        FontManager* fonts = Fonts();
        // k walks m_Shown backwards, so each glyph is released together with the character it was
        // made from; when there are more sons than shown characters, only the last m_nShown sons
        // are taken.
        int k = m_nShown - 1;
        const int first = sons.GetSize() > m_nShown ? sons.GetSize() - m_nShown : 0;
        for (int i = first; i < sons.GetSize() && k >= 0; ++i, --k) {
            Node_ZHdl glyph = sons[i];
            if (Node_Z* g = glyph) g->Remove(1);
            if (fonts) fonts->ReleaseChar(glyph, m_Shown[k]);
        }
        in->Remove(1);
    }
    innerHdl = Node_ZHdl();
    n->Remove(1);
    m_Node = Node_ZHdl();
    m_Properties = HUDText();
}
