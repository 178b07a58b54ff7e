// InGameHUDText: a HUD text.
// Least form for now: it keeps its record's values (name, class, placement, hidden state,
// colour) without laying out glyphs, so that it has no node and no screen box yet.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Hud/InGameElement.h"

HANDLE_CLASS_Z(InGameHUDText)

class InGameHUDText : public InGameElement {
    REGISTRY_CLASS_Z(InGameHUDText, InGameElement)
public:
    void            SetObjectName(const Name_Z& name) override { m_Properties.m_ElementName = name; }
    Name_Z&         GetObjectName() override        { return m_Properties.m_ElementName; }
    HAlign          GetHorizontalAlign() const override { return m_Properties.m_HAlign; }
    void            SetHorizontalAlign(HAlign a, char) override { m_Properties.m_HAlign = a; }
    VAlign          GetVerticalAlign() const override { return m_Properties.m_VAlign; }
    void            SetVerticalAlign(VAlign a, char) override { m_Properties.m_VAlign = a; }
    char            IsHidden() const override       { return char(m_Properties.m_Hidden); }
    void            SetHidden(char hide) override   { m_Properties.m_Hidden = u8(hide); }
    void            SetTranslation(const Vec3f& t, char) override { m_Properties.m_Translation = t; }
    Vec3f           GetTranslation() override       { return m_Properties.m_Translation; }
    void            SetRotation(const Quat& q, char) override { m_Properties.m_Rotation = q; }
    Quat            GetRotation() override          { return m_Properties.m_Rotation; }
    void            SetClassName(const Name_Z& name) override { m_Properties.m_ClassName = name; }
    Name_Z&         GetClassName() override         { return m_Properties.m_ClassName; }
    void            SetScale(const Vec3f& s, char) override { m_Properties.m_Scale = s; }
    Vec3f           GetScale() override             { return m_Properties.m_Scale; }
    void            Compute2DBBox() override        {}
    void            Update(float, char) override    {}
    virtual void    Create(Node_ZHdl, const HUDText& record) { m_Properties = record; }
    virtual void    Destroy()                       {}
    virtual void    SetTextColor(const Vec3f& color, char, char) { m_Properties.m_TextColor = color; }
    const Vec3f&    GetTextColor() const            { return m_Properties.m_TextColor; }

protected:
    HUDText         m_Properties;
};
