// InGameFile: a HUD layout file ("InGameFile", a big-file resource "DB:>HUD>" + file name):
// its lights, its groups with their objects and texts, and the other HUD files it includes.
// The records start from the defaults below and are overwritten field by field; the HUD
// manager builds the screen from them. Created by the class registry, allocated in the
// main heap; the file owns its records and each group its object and text arrays.
#pragma once
#include "Core/ResourceObject_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/Math_Z.h"
#include "Core/Name_Z.h"

HANDLE_CLASS_Z(InGameFile)

// Alignments share one numbering: horizontal 0 to 2, vertical 3 to 5.
enum HAlign : s32 { HALIGN_LEFT = 0, HALIGN_CENTER = 1, HALIGN_RIGHT = 2 };
enum VAlign : s32 { VALIGN_TOP = 3, VALIGN_CENTER = 4, VALIGN_BOTTOM = 5 };

struct HUDLight {
    Name_Z          m_Name;
    s32             m_Diffuse[3] = {0, 0, 0};
    s32             m_Ambiant[3] = {0, 0, 0};
    Quat            m_Direction{1.0f, 0.0f, 0.0f, 0.0f};
};

struct HUDGroupPivot {
    Vec3f           m_Scale{1.0f, 1.0f, 1.0f};
    Vec3f           m_Translation{0.0f, 0.0f, 0.0f};
};

struct HUDObject {
    HUDObject();
    Name_Z          m_ElementName;
    Vec3f           m_Scale{1.0f, 1.0f, 1.0f};
    Vec3f           m_Translation{0.0f, 0.0f, 0.0f};
    Quat            m_Rotation{1.0f, 0.0f, 0.0f, 0.0f};
    u8              m_Hidden = 0;
    HAlign          m_HAlign = HALIGN_CENTER;
    VAlign          m_VAlign = VALIGN_CENTER;
    Name_Z          m_Object;
    Name_Z          m_ClassName;
};

struct HUDText {
    static constexpr int FONT_PREFIX_SIZE = 32;     // at most 31 characters and the terminator
    HUDText();
    s32             m_TextId = 0;
    s32             m_Length = 3;
    u8              m_Hidden = 0;
    u8              m_ShowLeadingZeros = 0;
    u8              m_FixedPitch = 0;
    char            m_PitchChar = 'o';
    Vec3f           m_Scale{1.0f, 1.0f, 1.0f};
    Vec3f           m_Translation{0.0f, 0.0f, 0.0f};
    Quat            m_Rotation{1.0f, 0.0f, 0.0f, 0.0f};
    HAlign          m_HAlign = HALIGN_LEFT;
    VAlign          m_VAlign = VALIGN_CENTER;
    Name_Z          m_ElementName;
    Name_Z          m_ClassName;
    Name_Z          m_ParentName;
    char            m_FontPrefix[FONT_PREFIX_SIZE] = {};
    Vec3f           m_TextColor{1.0f, 1.0f, 1.0f};
    Vec2f           m_ScrollDir{-1.0f, 0.0f};
    Vec2f           m_ScrollSpan{1.0f, 1.0f};
    f32             m_ScrollSpeed = 1.0f;
    u8              m_Scrolling = 0;
};

struct HUDGroup {
    Name_Z          m_Name;
    HUDGroupPivot   m_Pivot;
    DynArray_Z<HUDObject, 8> m_Objects;
    DynArray_Z<HUDText, 8> m_Texts;
    f32             m_ViewportX = 0.0f, m_ViewportY = 0.0f, m_ViewportW = 0.0f, m_ViewportH = 0.0f;
    Name_Z          m_Light;
};

struct HUDInclude {
    static constexpr int FILE_NAME_SIZE = 32;       // at most 31 characters and the terminator
    char            m_FileName[FILE_NAME_SIZE] = {};
    u8              m_Hidden = 0;
};

class InGameFile : public ResourceObject_Z {
    REGISTRY_CLASS_Z(InGameFile, ResourceObject_Z)
public:
    // Sizes of the records on disc (big-endian, unaligned).
    static constexpr u32 LIGHT_SIZE = 44;
    static constexpr u32 GROUP_HEAD_SIZE = 48;
    static constexpr u32 OBJECT_SIZE = 61;
    static constexpr u32 TEXT_SIZE = 137;
    static constexpr u32 INCLUDE_SIZE = 33;

                    InGameFile() = default;
                    ~InGameFile() override;
    // Every count is checked against what is left of the record before anything is read:
    // a file shorter than its counts claim keeps nothing and marks the record malformed.
    void            Load(void** ppData) override;

    DynArray_Z<HUDGroup, 8>& GetGroups()            { return m_Groups; }
    DynArray_Z<HUDInclude, 8>& GetIncludes()        { return m_Includes; }
    DynArray_Z<HUDLight, 8, 1, 0>& GetLights()      { return m_Lights; }
    void            Clear();

private:
    bool            ReadCount(void** ppData, u32 recordSize, s32& count);
    void            Refuse(void** ppData, const char* what);

    DynArray_Z<HUDGroup, 8> m_Groups;
    DynArray_Z<HUDInclude, 8> m_Includes;
    DynArray_Z<HUDLight, 8, 1, 0> m_Lights;
};
