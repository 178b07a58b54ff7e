#include "Hud/InGameElement.h"
#include "Hud/InGameHUDGroup.h"
#include "Hud/InGameInclude.h"
#include "Hud/InGameManager.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"
#include <cctype>
#include <cmath>
#include <cstring>

// ---------------------------------------------------------------- element base

InGameElement::~InGameElement() { m_Node = Node_ZHdl(); }

int InGameElement::MarkHandles()
{
    if (!BaseObject_Z::MarkHandles()) return 0;
    if (BaseObject_Z* n = m_Node.GetPtr()) n->MarkHandles();
    return 1;
}

char ClassInheritsFrom(const Name_Z& className, const Name_Z& baseName)
{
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
    SetTranslation(pivot.m_Translation, 1);
    SetScale(pivot.m_Scale, 1);
}

void InGameHUDGroup::SetTranslation(const Vec3f& t, char)
{
    m_Pivot.m_Translation = t;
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
        if (!e || e == this || e->GetClassName() == m_ClassName) continue;
        if (e->GetGroup() != m_GroupName || e->GetIncludeName() != m_IncludeName) continue;
        e->SetHorizontalAlign(e->GetHorizontalAlign(), 0);
        e->SetVerticalAlign(e->GetVerticalAlign(), 0);
        e->SetTranslation(e->GetTranslation(), 1);
    }
}

void InGameHUDGroup::SetObjectName(const Name_Z& name)
{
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
    if (!name) name = "";
    const size_t n = strlen(name);
    if (n >= sizeof(m_FileName)) {
        ConsoleReport("InGameInclude : the file name %.40s... is longer than %d characters; refused", name,
                      int(sizeof(m_FileName)) - 1);
        return false;
    }
    memcpy(m_FileName, name, n + 1);
    for (char* c = m_FileName; *c; ++c) *c = char(toupper((unsigned char)*c));
    m_IncludeName = Name_Z(m_FileName);
    return true;
}

DynArray_Z<InGameHUDGroupHdl, 8>* InGameInclude::GetAllGroups()
{
    InGameManager* mgr = GetInGameManager();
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
            l->ActivateDatas(4);
            if (hide) l->DeactivateDatas();
        }
    }
    delete groups;
}
