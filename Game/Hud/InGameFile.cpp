/*
 * Reads a HUD layout resource from a byte stream. It reads the lights first, then the groups, each
 * with its objects and texts, then the included files. Every count is checked against the bytes
 * remaining before its records are read. If that check fails, or the current load bounds report a
 * failure, Refuse clears everything read so far, reports it, marks the bounds failed and moves the
 * read pointer to their end. Clear empties every list, and both the destructor and Load call it,
 * so a reload replaces the earlier layout.
 */
#include "Hud/InGameFile.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Core/Sys_Z.h"
#include <cstring>

namespace {

void ReadQuat(void** ppData, Quat& q)
{
    // Quaternion components are stored in w, x, y, z order.
    Sys_Z::Read(ppData, q.w);
    Sys_Z::Read(ppData, q.x);
    Sys_Z::Read(ppData, q.y);
    Sys_Z::Read(ppData, q.z);
}

template <class E> void ReadEnum(void** ppData, E& e)
{
    s32 v = 0;
    Sys_Z::Read(ppData, v);
    // Every enum field takes four bytes in the stream, read as s32.
    e = E(v);
}

// A zero-terminated text of a fixed field: a field filled to its end keeps size - 1 characters.
void ReadFixedText(void** ppData, char* dest, u32 size)
{
    Sys_Z::ReadBytes(ppData, dest, size);
    // The last byte is always zeroed: with size 8 and a field holding "ABCDEFGH", the result is
    // "ABCDEFG".
    dest[size - 1] = 0;
}

bool Failed()
{
    // A failure counts only when there are current load bounds and they report one.
    LoadBounds_Z* b = LoadBounds_Z::GetCurrent();
    return b && b->IsFailed();
}

} // namespace

HUDObject::HUDObject() : m_ClassName("InGameHUDObject") {}

HUDText::HUDText() : m_ClassName("InGameHUDText"), m_ParentName("NONE")
{
    // The font prefix starts as "FONT_" until a layout overwrites it.
    strcpy(m_FontPrefix, "FONT_");
}

InGameFile::~InGameFile() { Clear(); }

void InGameFile::Clear()
{
    // Each group's object and text lists are flushed before the group list itself.
    for (HUDGroup& g : m_Groups) {
        g.m_Objects.Flush();
        g.m_Texts.Flush();
    }
    m_Groups.Flush();
    m_Includes.Flush();
    m_Lights.Flush();
}

void InGameFile::Refuse(void** ppData, const char* what)
{
    // Partial data is discarded. Moving the pointer to the bounds' end makes later reads from this
    // stream start past the layout.
    Clear();
    ConsoleReport("InGameFile : %s runs past the end of the layout; nothing kept", what);
    if (LoadBounds_Z* bounds = LoadBounds_Z::GetCurrent()) {
        bounds->SetFailed("a HUD layout is shorter than its counts claim");
        *ppData = (void*)bounds->GetEnd();
    }
}

// A count of 0 or less reads nothing; one whose records cannot fit in what is left is refused.
bool InGameFile::ReadCount(void** ppData, u32 recordSize, s32& count)
{
    // The product is taken in 64 bits, so a large count cannot wrap. For example, 3 records of 40
    // bytes need 120 bytes remaining.
    count = 0;
    Sys_Z::Read(ppData, count);
    if (Failed()) return false;
    if (count <= 0) {
        count = 0;
        return true;
    }
    return u64(count) * recordSize <= Sys_Z::Remaining(*ppData);
}

void InGameFile::Load(void** ppData)
{
    Clear();
    ResourceObject_Z::Load(ppData);
    s32 n;
    // n is reused for the light, object, text and include counts.
    if (!ReadCount(ppData, LIGHT_SIZE, n)) return Refuse(ppData, "the light list");
    for (s32 i = 0; i < n; ++i) {
        HUDLight& l = m_Lights[m_Lights.Add()];
        ClassManager_Z::LoadName(l.m_Name, ppData);
        for (s32& c : l.m_Diffuse) Sys_Z::Read(ppData, c);
        for (s32& c : l.m_Ambiant) Sys_Z::Read(ppData, c);
        ReadQuat(ppData, l.m_Direction);
    }
    s32 groups;
    if (!ReadCount(ppData, GROUP_HEAD_SIZE + 8, groups)) return Refuse(ppData, "the group list");
    for (s32 i = 0; i < groups; ++i) {
        HUDGroup& g = m_Groups[m_Groups.Add()];
        ClassManager_Z::LoadName(g.m_Name, ppData);
        Sys_Z::Read(ppData, g.m_Pivot.m_Scale);
        Sys_Z::Read(ppData, g.m_Pivot.m_Translation);
        Sys_Z::Read(ppData, g.m_ViewportX);
        Sys_Z::Read(ppData, g.m_ViewportY);
        Sys_Z::Read(ppData, g.m_ViewportW);
        Sys_Z::Read(ppData, g.m_ViewportH);
        ClassManager_Z::LoadName(g.m_Light, ppData);
        // A bad object or text count in any group refuses the whole layout, including the groups
        // already read.
        if (!ReadCount(ppData, OBJECT_SIZE, n)) return Refuse(ppData, "a group's object list");
        for (s32 k = 0; k < n; ++k) {
            HUDObject& o = g.m_Objects[g.m_Objects.Add()];
            ClassManager_Z::LoadName(o.m_Object, ppData);
            ClassManager_Z::LoadName(o.m_ElementName, ppData);
            Sys_Z::Read(ppData, o.m_Translation);
            ReadQuat(ppData, o.m_Rotation);
            Sys_Z::Read(ppData, o.m_Scale);
            Sys_Z::Read(ppData, o.m_Hidden);
            ReadEnum(ppData, o.m_HAlign);
            ReadEnum(ppData, o.m_VAlign);
            ClassManager_Z::LoadName(o.m_ClassName, ppData);
        }
        if (!ReadCount(ppData, TEXT_SIZE, n)) return Refuse(ppData, "a group's text list");
        for (s32 k = 0; k < n; ++k) {
            HUDText& t = g.m_Texts[g.m_Texts.Add()];
            ClassManager_Z::LoadName(t.m_ElementName, ppData);
            Sys_Z::Read(ppData, t.m_TextId);
            Sys_Z::Read(ppData, t.m_Length);
            Sys_Z::Read(ppData, t.m_Translation);
            ReadQuat(ppData, t.m_Rotation);
            Sys_Z::Read(ppData, t.m_Scale);
            Sys_Z::Read(ppData, t.m_Hidden);
            Sys_Z::Read(ppData, t.m_FixedPitch);
            Sys_Z::Read(ppData, t.m_PitchChar);
            Sys_Z::Read(ppData, t.m_ShowLeadingZeros);
            ReadEnum(ppData, t.m_HAlign);
            ReadEnum(ppData, t.m_VAlign);
            ReadFixedText(ppData, t.m_FontPrefix, HUDText::FONT_PREFIX_SIZE);
            Sys_Z::Read(ppData, t.m_TextColor);
            Sys_Z::Read(ppData, t.m_Scrolling);
            Sys_Z::Read(ppData, t.m_ScrollDir);
            Sys_Z::Read(ppData, t.m_ScrollSpan);
            Sys_Z::Read(ppData, t.m_ScrollSpeed);
            ClassManager_Z::LoadName(t.m_ParentName, ppData);
            ClassManager_Z::LoadName(t.m_ClassName, ppData);
        }
        // Reads inside the group can set the bounds' failure flag, which the count checks do not
        // catch, so each group is checked at its end.
        if (Failed()) return Refuse(ppData, "a group");
    }
    if (!ReadCount(ppData, INCLUDE_SIZE, n)) return Refuse(ppData, "the include list");
    for (s32 i = 0; i < n; ++i) {
        HUDInclude& inc = m_Includes[m_Includes.Add()];
        ReadFixedText(ppData, inc.m_FileName, HUDInclude::FILE_NAME_SIZE);
        Sys_Z::Read(ppData, inc.m_Hidden);
    }
    // A failure during the include reads refuses the whole layout as well.
    if (Failed()) return Refuse(ppData, "the layout");
}
