/*
 * Gives every HUD element a node and a group and include name, and acts on that node through the
 * HUD manager's placement layer: hiding the subtree, moving, turning, and recomputing a 2D box.
 * SetScreenBox turns a placement matrix and a set of corner offsets into a pixel box on the
 * overlay viewport, corrected for the element's layer rectangle. A group keeps a pivot and a
 * layer; moving, scaling or renaming it walks the manager's elements and updates each element of
 * the same group and include. An include takes its name from an upper-cased file name and hides or
 * shows the layers of all its groups.
 */
#include "Hud/InGameElement.h"
#include "Hud/InGameHUDGroup.h"
#include "Hud/InGameInclude.h"
#include "Hud/InGameManager.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/InGameOrthoObjects_Z.h"
#include "Render/Node_Z.h"
#include "Render/Renderer_Z.h"
#include "Render/Viewport_Z.h"
#include <cfloat>
#include <cctype>
#include <cmath>
#include <cstring>

// ---------------------------------------------------------------- element base

InGameElement::~InGameElement() { m_Node = Node_ZHdl(); }

int InGameElement::MarkHandles()
{
    // If the base marking fails, this returns 0 and the node is not marked.
    if (!BaseObject_Z::MarkHandles()) return 0;
    if (BaseObject_Z* n = m_Node.GetPtr()) n->MarkHandles();
    return 1;
}

void InGameElement::HideNode(u8& hidden, char hide)
{
    Node_Z* n = m_Node;
    if (!n) return;
    // The caller's hidden field is updated only when a node exists. The flag is then applied to
    // the whole subtree.
    hidden = u8(hide ? 1 : 0);
    RecurseHide(m_Node, hide);
    n->Changed();
    n->Update();
}

void InGameElement::PlaceNode(f32 x, f32 y, f32 depth, char refresh)
{
    Node_Z* n = m_Node;
    if (!n) return;
    // The translation goes through the placement layer. Without a manager the node is only marked
    // changed and updated.
    if (InGameOrthoObjects_Z* placement = Placement()) placement->SetTranslation(m_Node, Vec2f(x, y), depth, 1);
    n->Changed();
    n->Update();
    if (refresh) Compute2DBBox();
}

void InGameElement::TurnNode(const Quat& q, char refresh)
{
    Node_Z* n = m_Node;
    if (!n) return;
    if (InGameOrthoObjects_Z* placement = Placement()) placement->SetRotation(m_Node, q);
    n->Changed();
    n->Update();
    if (refresh) Compute2DBBox();
}

void InGameElement::FindLayer(InGameOrthoObjects_ZHdl& layer) const
{
    if (InGameManager* mgr = GetInGameManager()) layer = mgr->FindInGameObject(m_GroupName, m_IncludeName);
}

f32 InGameElement::Aspect()
{
    // Without a renderer, the 4:3 aspect constant is used.
    return gData.m_pRenderer ? gData.m_pRenderer->GetAspectRatio() : Renderer_Z::ASPECT_4_3;
}

InGameOrthoObjects_Z* InGameElement::Placement()
{
    InGameManager* mgr = GetInGameManager();
    return mgr ? (InGameOrthoObjects_Z*)mgr->GetPlacementLayer() : nullptr;
}

void InGameElement::SetScreenBox(InGameOrthoObjects_Z* layer, const Mat4x4& m, const Vec3f* corners, int count)
{
    Renderer_Z* r = gData.m_pRenderer;
    if (!r) return;
    long vx = 0, vy = 0, vw = 0, vh = 0;
    // The overlay viewport is used when it has a size. Otherwise the full screen is used, and when
    // that is also empty no box is set.
    if (Viewport_Z* vp = r->GetViewport(Renderer_Z::OVERLAY_VIEWPORT)) vp->GetPosAndSize(vx, vy, vw, vh);
    if (vw <= 0 || vh <= 0) {
        vx = vy = 0;
        vw = r->GetScreenWidth();
        vh = r->GetScreenHeight();
    }
    if (vw <= 0 || vh <= 0) return;
    // (cx, cy) is the viewport centre, (ox, oy) is how far the layer's centre lies from it, and k
    // is the layer width over the viewport width. For a 640×480 viewport at 0,0 and a layer from
    // (160,120) to (480,360), lw is 320, ox is 0 and k is 0.5.
    const long cx = (2 * vx + vw) / 2, cy = (2 * vy + vh) / 2;
    long x0 = vx, y0 = vy, x1 = vx + vw, y1 = vy + vh;
    if (layer) layer->GetPosAndSize(x0, y0, x1, y1);
    const long lw = x1 - x0, lh = y1 - y0;
    const long ox = x0 + lw / 2 - cx, oy = y0 + lh / 2 - cy;
    const f32 k = f32(lw) / f32(vw);
    // The bounds start inverted, so the first corner sets them.
    f32 bx0 = FLT_MAX, bx1 = -FLT_MAX, by0 = FLT_MAX, by1 = -FLT_MAX;
    for (int c = 0; c < count; ++c) {
        const Vec3f& t = corners[c];
        if (t.x < bx0) bx0 = t.x;
        if (t.x > bx1) bx1 = t.x;
        if (t.y < by0) by0 = t.y;
        if (t.y > by1) by1 = t.y;
    }
    const f32 a = r->GetAspectRatio();
    // X and Y are the screen position of the matrix's translation. The y offset is scaled by the
    // aspect ratio and flipped, because screen y grows downward.
    const f32 X = f32(vx) + (m.m[3][0] + 0.5f) * f32(vw - vx);
    const f32 Y = f32(vy) + (0.5f - a * m.m[3][1]) * f32(vh - vy);
    m_BoxLeft = f32(ox) + k * (X - f32(cx) + bx0 * f32(vw));
    m_BoxRight = f32(ox) + k * (X - f32(cx) + bx1 * f32(vw));
    // The top comes from the largest corner y and the bottom from the smallest, which follows from
    // that flip.
    m_BoxTop = f32(oy) + k * (Y - f32(cy) - a * by1 * f32(vh));
    m_BoxBottom = f32(oy) + k * (Y - f32(cy) - a * by0 * f32(vh));
}

char ClassInheritsFrom(const Name_Z& className, const Name_Z& baseName)
{
    // Equal names match even without a class manager, while any inheritance check needs one.
    if (className == baseName) return 1;
    ClassManager_Z* cm = gData.m_pClassManager;
    return cm && cm->IsObjectInherit(className, baseName) ? 1 : 0;
}

char ObjectIsOfClass(InGameElement* element, const Name_Z& className)
{
    return element ? ClassInheritsFrom(element->GetClassName(), className) : 0;
}

void RecurseHide(Node_ZHdl& node, char hide)
{
    Node_Z* n = node;
    if (!n) return;
    if (hide) n->EnableFlag(NODE_NOT_DRAWN, 0);
    else n->DisableFlag(NODE_NOT_DRAWN, 0);
    // Every son is visited recursively, so the flag reaches the whole subtree.
    for (Node_Z* son = n->GetHeadSon(); son; son = son->GetNextBrother()) {
        Node_ZHdl s(son->GetHandle());
        RecurseHide(s, hide);
    }
}

// ---------------------------------------------------------------- group

InGameHUDGroup::InGameHUDGroup() : m_ClassName("InGameHUDGroup") {}

InGameHUDGroup::~InGameHUDGroup() { m_Layer = InGameOrthoObjects_ZHdl(); }

int InGameHUDGroup::MarkHandles()
{
    if (!InGameElement::MarkHandles()) return 0;
    if (BaseObject_Z* l = m_Layer.GetPtr()) l->MarkHandles();
    return 1;
}

void InGameHUDGroup::SetPivot(const HUDGroupPivot& pivot)
{
    // The translation is applied before the scale, and each refreshes the child elements.
    SetTranslation(pivot.m_Translation, 1);
    SetScale(pivot.m_Scale, 1);
}

void InGameHUDGroup::SetTranslation(const Vec3f& t, char)
{
    m_Pivot.m_Translation = t;
    // Without a node, the pivot is only stored, but the children are still refreshed and the box
    // recomputed.
    if (Node_Z* n = m_Node) {
        if (InGameManager* mgr = GetInGameManager())
            if (InGameOrthoObjects_Z* placement = mgr->GetPlacementLayer()) placement->SetTranslation(m_Node, Vec2f(t.x, t.y), t.z, 1);
        n->Update();
    }
    RefreshChildElements();
    Compute2DBBox();
}

void InGameHUDGroup::SetScale(const Vec3f& s, char)
{
    const Vec3f& c = m_Pivot.m_Scale;
    // A scale within 0.000001 of the current one on every axis is ignored, and nothing is
    // refreshed.
    if (fabsf(s.x - c.x) < 0.000001f && fabsf(s.y - c.y) < 0.000001f && fabsf(s.z - c.z) < 0.000001f) return;
    m_Pivot.m_Scale = s;
    if (Node_Z* n = m_Node) {
        if (InGameManager* mgr = GetInGameManager())
            if (InGameOrthoObjects_Z* placement = mgr->GetPlacementLayer()) placement->InGameOrthoObjects_Z::SetScale(m_Node, s);
        n->Update();
    }
    RefreshChildElements();
}

void InGameHUDGroup::RefreshChildElements()
{
    InGameManager* mgr = GetInGameManager();
    if (!mgr) return;
    auto& elements = mgr->GetElements();
    for (int i = 0; i < elements.GetSize(); ++i) {
        InGameElement* e = elements[i];
        // Null entries, this group and any other group are skipped, leaving only the elements with
        // this group and include name.
        if (!e || e == this || e->GetClassName() == m_ClassName) continue;
        if (e->GetGroup() != m_GroupName || e->GetIncludeName() != m_IncludeName) continue;
        e->SetHorizontalAlign(e->GetHorizontalAlign(), 0);
        e->SetVerticalAlign(e->GetVerticalAlign(), 0);
        // Alignment and translation are re-applied with their current values, so each child is
        // placed again under the moved or scaled pivot.
        e->SetTranslation(e->GetTranslation(), 1);
    }
}

void InGameHUDGroup::SetObjectName(const Name_Z& name)
{
    // Renaming to the same name does nothing. Otherwise the first matching layer entry and every
    // non-group element of the old group take the new name before the group itself does.
    if (name == m_GroupName) return;
    if (InGameManager* mgr = GetInGameManager()) {
        for (InGameManager::LayerEntry& l : mgr->GetLayers())
            if (l.m_Group == m_GroupName && l.m_Include == m_IncludeName) {
                l.m_Group = name;
                break;
            }
        for (InGameElementHdl& h : mgr->GetElements()) {
            InGameElement* e = h;
            if (e && e != this && e->GetGroup() == m_GroupName && !ObjectIsOfClass(e, m_ClassName)) e->SetGroup(name);
        }
    }
    m_GroupName = name;
}

// ---------------------------------------------------------------- include

InGameInclude::InGameInclude() : m_ClassName("InGameInclude") {}

bool InGameInclude::SetFileName(const char* name)
{
    // A null name is treated as empty. A name that does not fit is refused and leaves the old name
    // in place.
    if (!name) name = "";
    const size_t n = strlen(name);
    if (n >= sizeof(m_FileName)) {
        ConsoleReport("InGameInclude : the file name %.40s... is longer than %d characters; refused", name,
                      int(sizeof(m_FileName)) - 1);
        return false;
    }
    memcpy(m_FileName, name, n + 1);
    // The file name is upper-cased, so "hud_main" and "HUD_MAIN" give the same include name.
    for (char* c = m_FileName; *c; ++c) *c = char(toupper((unsigned char)*c));
    m_IncludeName = Name_Z(m_FileName);
    return true;
}

DynArray_Z<InGameHUDGroupHdl, 8>* InGameInclude::GetAllGroups()
{
    InGameManager* mgr = GetInGameManager();
    // The caller owns the returned array and deletes it. Without a manager, an empty new array is
    // returned.
    return mgr ? mgr->GetAllGroups(m_IncludeName) : new DynArray_Z<InGameHUDGroupHdl, 8>;
}

void InGameInclude::SetHidden(char hide)
{
    m_bHidden = u8(hide ? 1 : 0);
    InGameManager* mgr = GetInGameManager();
    if (!mgr) return;
    DynArray_Z<InGameHUDGroupHdl, 8>* groups = GetAllGroups();
    if (!groups) return;
    for (InGameHUDGroupHdl& g : *groups) {
        InGameHUDGroup* group = g;
        if (!group) continue;
        InGameOrthoObjects_ZHdl layer = mgr->FindInGameObject(group->GetObjectName(), m_IncludeName);
        if (InGameOrthoObjects_Z* l = layer) {
            // Each group's layer is activated, and is then deactivated again when the include is
            // hidden.
            l->ActivateDatas(4);
            if (hide) l->DeactivateDatas();
        }
    }
    delete groups;
}
