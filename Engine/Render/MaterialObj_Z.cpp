/*
 * Holds a list of material-animation handles. Load reads an entry count, lets
 * SceneLoadCheckCount_Z vet it against the record, and reads one link per entry. EndLoad then
 * resolves those links. MarkHandles marks each live entry after the base object has been marked.
 * GetMaterialByName returns the first entry whose name matches, or an empty handle.
 */
#include "Render/MaterialObj_Z.h"
#include "Core/SceneLoad_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Sys_Z.h"

namespace {
const char* const WHO = "Material library";
}

MaterialObj_Z::MaterialObj_Z() = default;

MaterialObj_Z::~MaterialObj_Z() { m_Materials.Flush(); }

void MaterialObj_Z::Load(void** ppData)
{
    BaseObject_Z::Load(ppData);
    u32 n = 0;
    Sys_Z::Read(ppData, n);
    if (SceneLoadFailed_Z()) return;
    // Stops before SetSize when the count fails the check, so a bad count never sizes the array.
    if (!SceneLoadCheckCount_Z(ppData, n, 4, WHO, "entry")) return;
    m_Materials.SetSize(s32(n));
    for (MaterialAnim_ZHdl& h : m_Materials) ClassManager_Z::LoadLink(h, ppData);
}

void MaterialObj_Z::EndLoad()
{
    for (MaterialAnim_ZHdl& h : m_Materials) ResolveLink_Z<MaterialAnim_Z>(h, WHO, m_Name, "entry");
}

int MaterialObj_Z::MarkHandles()
{
    if (!BaseObject_Z::MarkHandles()) return 0;
    for (MaterialAnim_ZHdl& h : m_Materials)
        if (MaterialAnim_Z* a = h) a->MarkHandles();
    return 1;
}

MaterialAnim_ZHdl MaterialObj_Z::GetMaterialByName(const Name_Z& name) const
{
    for (const MaterialAnim_ZHdl& h : m_Materials)
        if (MaterialAnim_Z* a = h)
            if (a->GetName() == name) return h;
    return MaterialAnim_ZHdl();
}
