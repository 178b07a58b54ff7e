// InGameInclude: one loaded HUD file: it shows and hides every layer of the file's groups.
// Its name (the include name of its elements and its own) is the id of its upper-cased file
// name. Created by the class registry, allocated in the main heap.
#pragma once
#include "Hud/InGameHUDGroup.h"
#include "Core/DynArray_Z.h"

HANDLE_CLASS_Z(InGameInclude)

class InGameInclude : public InGameElement {
    REGISTRY_CLASS_Z(InGameInclude, InGameElement)
public:
    static constexpr int FILE_NAME_SIZE = 128;      // at most 127 characters

                    InGameInclude();
    void            SetObjectName(const Name_Z&) override {}
    Name_Z&         GetObjectName() override        { return m_IncludeName; }
    HAlign          GetHorizontalAlign() const override { return HALIGN_LEFT; }
    void            SetHorizontalAlign(HAlign, char) override {}
    VAlign          GetVerticalAlign() const override { return VALIGN_TOP; }
    void            SetVerticalAlign(VAlign, char) override {}
    char            IsHidden() const override       { return m_bHidden; }
    void            SetHidden(char hide) override;
    void            SetTranslation(const Vec3f&, char) override {}
    Vec3f           GetTranslation() override       { return Vec3f(0.0f, 0.0f, 0.0f); }
    void            SetRotation(const Quat&, char) override {}
    Quat            GetRotation() override          { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }
    void            SetClassName(const Name_Z&) override {}
    Name_Z&         GetClassName() override         { return m_ClassName; }
    void            SetScale(const Vec3f&, char) override {}
    Vec3f           GetScale() override             { return Vec3f(0.0f, 0.0f, 0.0f); }
    void            Compute2DBBox() override        {}
    void            Update(float, char) override    {}

    // Copied and upper-cased; a name of 128 characters or more is refused (false, message).
    bool            SetFileName(const char* name);
    const char*     GetFileName() const             { return m_FileName; }
    DynArray_Z<InGameHUDGroupHdl, 8>* GetAllGroups();

private:
    char            m_FileName[FILE_NAME_SIZE] = {};
    u8              m_bHidden = 0;
    Name_Z          m_ClassName;
};
