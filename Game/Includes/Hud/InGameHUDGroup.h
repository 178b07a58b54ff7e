// InGameHUDGroup: the element of one group of a HUD file: it carries the group's pivot and
// moves and scales the root node of the group's layer; its objects and texts follow.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Hud/InGameElement.h"
#include "Render/InGameOrthoObjects_Z.h"

HANDLE_CLASS_Z(InGameHUDGroup)

class InGameHUDGroup : public InGameElement {
    REGISTRY_CLASS_Z(InGameHUDGroup, InGameElement)
public:
                    InGameHUDGroup();
                    ~InGameHUDGroup() override;
    int             MarkHandles() override;

    // The group element's own name and its group name are one field: SetGroup goes through
    // SetObjectName, and GetObjectName returns the inherited m_GroupName.
    void            SetGroup(const Name_Z& group) override  { SetObjectName(group); }
    void            SetObjectName(const Name_Z& name) override;
    Name_Z&         GetObjectName() override        { return m_GroupName; }
    // Alignment, hiding and rotation are fixed for a group: their setters drop the value and their
    // getters return constants (left, centre, shown, identity).
    HAlign          GetHorizontalAlign() const override { return HALIGN_LEFT; }
    void            SetHorizontalAlign(HAlign, char) override {}
    VAlign          GetVerticalAlign() const override { return VALIGN_CENTER; }
    void            SetVerticalAlign(VAlign, char) override {}
    char            IsHidden() const override       { return 0; }
    void            SetHidden(char) override        {}
    void            SetTranslation(const Vec3f& t, char refresh) override;
    // Translation and scale are read back from the pivot record m_Pivot.
    Vec3f           GetTranslation() override       { return m_Pivot.m_Translation; }
    void            SetRotation(const Quat&, char) override {}
    Quat            GetRotation() override          { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }
    // SetClassName stores nothing, so m_ClassName keeps whatever it was given at construction.
    void            SetClassName(const Name_Z&) override {}
    Name_Z&         GetClassName() override         { return m_ClassName; }
    void            SetScale(const Vec3f& s, char refresh) override;
    Vec3f           GetScale() override             { return m_Pivot.m_Scale; }
    void            Compute2DBBox() override        {}
    void            Update(float, char) override    {}
    // The include name is ignored. Since ChangeObject is empty here, a group change does nothing
    // unless a subclass overrides ChangeObject.
    virtual void    ChangeGroup(const Name_Z& group, const Name_Z&) { ChangeObject(group); }
    virtual void    ChangeObject(const Name_Z&)     {}

    void            SetPivot(const HUDGroupPivot& pivot);
    // The layer handle is only stored. GetLayer hands out a reference, so callers can change it in
    // place.
    void            SetLayer(const InGameOrthoObjects_ZHdl& layer) { m_Layer = layer; }
    InGameOrthoObjects_ZHdl& GetLayer()             { return m_Layer; }
    void            RefreshChildElements();

private:
    Name_Z          m_ClassName;
    HUDGroupPivot   m_Pivot;
    InGameOrthoObjects_ZHdl m_Layer;
};
