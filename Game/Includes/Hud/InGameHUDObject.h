// InGameHUDObject: a HUD object: a clone of a system object (an "InGameAgent" on its node)
// under the root of its group's layer, placed, turned, scaled and aligned in HUD terms, with
// the screen box the cursor tests use. Without a system object of its name it has no node:
// its setters store values only. Created by the class registry, allocated in the main heap.
#pragma once
#include "Hud/InGameElement.h"
#include "Render/InGameOrthoObjects_Z.h"

HANDLE_CLASS_Z(InGameHUDObject)

class InGameHUDObject : public InGameElement {
    REGISTRY_CLASS_Z(InGameHUDObject, InGameElement)
public:
                    ~InGameHUDObject() override;
    int             MarkHandles() override;

    void            SetObjectName(const Name_Z& name) override { m_Properties.m_ElementName = name; }
    Name_Z&         GetObjectName() override        { return m_Properties.m_ElementName; }
    HAlign          GetHorizontalAlign() const override { return m_Properties.m_HAlign; }
    void            SetHorizontalAlign(HAlign align, char refresh) override;
    VAlign          GetVerticalAlign() const override { return m_Properties.m_VAlign; }
    void            SetVerticalAlign(VAlign align, char refresh) override;
    char            IsHidden() const override       { return char(m_Properties.m_Hidden); }
    void            SetHidden(char hide) override;
    void            SetTranslation(const Vec3f& t, char refresh) override;
    Vec3f           GetTranslation() override       { return m_Properties.m_Translation; }
    void            SetRotation(const Quat& q, char refresh) override;
    Quat            GetRotation() override          { return m_Properties.m_Rotation; }
    void            SetClassName(const Name_Z& name) override { m_Properties.m_ClassName = name; }
    Name_Z&         GetClassName() override         { return m_Properties.m_ClassName; }
    void            SetScale(const Vec3f& s, char refresh) override;
    Vec3f           GetScale() override             { return m_Properties.m_Scale; }
    void            Compute2DBBox() override;
    void            Update(float, char) override    {}
    virtual void    Create(Node_ZHdl root, const HUDObject& record);
    virtual void    Destroy();
    virtual void    SetAllProperties(const HUDObject& record, char refresh);
    virtual HUDObject& GetAllProperties()           { return m_Properties; }
    virtual Vec3f   GetAlignmentOffset()            { return m_AlignOffset; }
    virtual void    SetObject(const Name_Z& object);
    virtual Name_Z& GetObject()                     { return m_Properties.m_Object; }

    const Quat&     GetBaseRotation() const         { return m_BaseRotation; }
    InGameOrthoObjects_ZHdl& GetLayer()             { return m_Layer; }

protected:
    // World scale of the node along x and y (row lengths of its world matrix); 1 without one.
    void            WorldScaleXY(f32& sx, f32& sy);

    HUDObject       m_Properties;
    Vec3f           m_AlignOffset{0.0f, 0.0f, 0.0f};
    Quat            m_BaseRotation{1.0f, 0.0f, 0.0f, 0.0f};
    InGameOrthoObjects_ZHdl m_Layer;
};
