// InGameHUDText: a HUD text, one sentence of the sentence files laid out as glyph meshes.
// An outer node (placement, rotation, scale in the layer) holds an inner node (alignment and
// scroll offset) whose sons are glyph clones taken from the font manager's cache, newest
// first, and given back on Destroy. Letters are lit by the letter light (ambient = text
// colour), codes 0-13 (the remote-button icons) by the icon light. Lines break only at "#N".
// Created by the class registry, allocated in the main heap. Main thread only.
#pragma once
#include "Hud/InGameElement.h"
#include "Render/Light_ZHdl.h"
#include "Render/InGameOrthoObjects_Z.h"

HANDLE_CLASS_Z(InGameHUDText)

class InGameHUDText : public InGameElement {
    REGISTRY_CLASS_Z(InGameHUDText, InGameElement)
public:
    static constexpr s32 TEXT_SIZE = 1024;
    static constexpr f32 MAX_SCROLL_SPEED = 8.0f;
    static constexpr f32 PITCH_FACTOR = 1.2f;
    static constexpr f32 MIN_SCROLL_WIDTH = 0.422f;

                    InGameHUDText();
                    ~InGameHUDText() override;
    // The element and both lights: a text without icons still needs its icon light later.
    int             MarkHandles() override;

    void            SetObjectName(const Name_Z& name) override;
    Name_Z&         GetObjectName() override        { return m_Properties.m_ElementName; }
    HAlign          GetHorizontalAlign() const override { return m_Properties.m_HAlign; }
    void            SetHorizontalAlign(HAlign a, char refresh) override;
    VAlign          GetVerticalAlign() const override { return m_Properties.m_VAlign; }
    void            SetVerticalAlign(VAlign a, char refresh) override;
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
    void            Update(float dt, char) override { UpdateScrolling(dt); }

    // Builds the nodes and glyphs under parent and applies the record; nothing without parent.
    virtual void    Create(Node_ZHdl parent, const HUDText& record);
    // Glyphs back to the font cache, both nodes deleted, properties reset.
    virtual void    Destroy();
    virtual void    SetAllProperties(const HUDText& record, char refresh);
    virtual const HUDText& GetAllProperties() const { return m_Properties; }
    virtual s32     GetTextID() const               { return m_Properties.m_TextId; }
    virtual void    SetTextID(long id)              { m_Properties.m_TextId = s32(id); }
    virtual void    ChangeTextID(long id);
    virtual void    RebuildText(char refresh);
    virtual void    RecolorText();
    virtual const Vec3f& GetAlignmentOffset() const { return m_AlignOffset; }
    virtual void    ChangeGroup(const Name_Z& group, const Name_Z& include);

    virtual void    SetTextColor(const Vec3f& color, char recolor, char refresh);
    const Vec3f&    GetTextColor() const            { return m_Properties.m_TextColor; }
    void            SetParentElement(const Name_Z& name);
    void            SetRotationAlign();
    void            UpdateScrolling(float dt);
    void            ResetScrolling();
    void            SetScrollingSpeed(float speed);
    // Scrolls a text wider than the screen so that one pass takes seconds (-1: speed kept).
    void            FitScrollOnScreen(float seconds);

    // The node the alignment and scrolling move; counters have none (their places stay put).
    virtual Node_ZHdl GetInnerNode() const;
    const char*     GetShownChars() const           { return m_Shown; }
    s32             GetNbShownChars() const         { return m_nShown; }
    s32             GetNbLines() const              { return m_nLines; }
    const Vec3f&    GetMin() const                  { return m_Min; }
    const Vec3f&    GetMax() const                  { return m_Max; }
    const Vec3f&    GetScrollStart() const          { return m_ScrollStart; }
    const Light_ZHdl& GetLetterLight() const        { return m_LetterLight; }
    const Light_ZHdl& GetIconLight() const          { return m_IconLight; }
    const InGameElementHdl& GetParentElement() const { return m_ParentElement; }

protected:
    void            WorldScale(f32& sx, f32& sy) const;
    void            Layout(Node_Z* inner, const char* sentence);

    HUDText         m_Properties;
    Vec3f           m_AlignOffset{0.0f, 0.0f, 0.0f};
    Light_ZHdl      m_LetterLight;
    Light_ZHdl      m_IconLight;
    InGameElementHdl m_ParentElement;
    char            m_Shown[TEXT_SIZE] = {};
    s32             m_nShown = 0;
    s32             m_nLines = 0;
    Vec3f           m_ScrollStart{0.0f, 0.0f, 0.0f};
    InGameOrthoObjects_ZHdl m_Layer;
};
