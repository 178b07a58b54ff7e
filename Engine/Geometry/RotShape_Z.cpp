// RotShape_Z: loading and linking
#include "Geometry/RotShape_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/MaterialAnim_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include "Core/SceneLoad_Z.h"
#include <cstdio>

namespace {

const char* const WHO = "RotShape";

// The count is zeroed before the read, so a failed read yields 0. The result is true only when no
// load failure is pending and the count passes the check at size bytes per item.
bool ReadCount(void** ppData, u32& n, u64 size, const char* what)
{
    n = 0;
    Sys_Z::Read(ppData, n);
    return !SceneLoadFailed_Z() && SceneLoadCheckCount_Z(ppData, n, size, WHO, what);
}

} // namespace

RotShape_Z::RotShape_Z() { m_Type = OBJECT_ROTSHAPE; }

RotShape_Z::~RotShape_Z()
{
    Flush();
    m_MaterialLinks.Flush();
    m_Materials.Flush();
}

void RotShape_Z::Flush()
{
    m_Points.Flush();
    m_MaterialIndexes.Flush();
    m_Corners.Flush();
    m_UVs.Flush();
}

void RotShape_Z::Load(void** ppData)
{
    Flush();
    m_MaterialLinks.Flush();
    m_Materials.Flush();
    Points_Z::Load(ppData);
    // Every failure path flushes the per-sprite arrays, so a half-read shape is left with no
    // sprites.
    if (SceneLoadFailed_Z()) return Flush();
    const u32 nv = (u32)m_Points.GetSize();

    u32 n;
    if (!ReadCount(ppData, n, 4, "material index")) return Flush();
    m_MaterialIndexes.SetSize((int)n);
    for (s32& i : m_MaterialIndexes) Sys_Z::Read(ppData, i);
    // With OBJFLAG_GEOMETRY a second block of n values overwrites the indexes; AfterEndLoad later
    // turns these name ids into the animation manager's material indexes.
    if (m_Flags & OBJFLAG_GEOMETRY) {
        // Material name ids replace the indexes (the count is not repeated).
        if (!SceneLoadCheckCount_Z(ppData, n, 4, WHO, "material name")) return Flush();
        for (s32& i : m_MaterialIndexes) Sys_Z::Read(ppData, i);
    }
    const u32 nbIndexes = n;
    if (!ReadCount(ppData, n, 12, "corner")) return Flush();
    m_Corners.SetSize((int)n);
    for (Vec3f& c : m_Corners) Sys_Z::Read(ppData, c);
    const u32 nbCorners = n;
    if (!ReadCount(ppData, n, 8, "texture coordinate")) return Flush();
    m_UVs.SetSize((int)n);
    for (Vec2f& uv : m_UVs) Sys_Z::Read(ppData, uv);
    const u32 nbUVs = n;
    if (!ReadCount(ppData, n, 4, "material")) return Flush();
    m_MaterialLinks.SetSize((int)n);
    // Links are read now and resolved by EndLoad's UpdateLink once every object exists.
    for (BaseObject_ZHdl& l : m_MaterialLinks) ClassManager_Z::LoadLink(l, ppData);
    Sys_Z::Read(ppData, m_FacingMode);
    if (SceneLoadFailed_Z()) return Flush();
    // NOTE: drawing and collision index the per-sprite arrays by sprite without checks; a
    // record whose arrays do not match its sprites is refused instead.
    if (nbIndexes != nv || nbCorners != 2 * nv || nbUVs != 4 * nv) {
        SceneLoadFailF_Z(ppData, WHO, "%u sprites with %u material indexes, %u corners and %u coordinates", nv,
                         nbIndexes, nbCorners, nbUVs);
        return Flush();
    }
}

void RotShape_Z::EndLoad()
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return;
    for (BaseObject_ZHdl& l : m_MaterialLinks) cm->UpdateLink(l);
}

void RotShape_Z::AfterEndLoad()
{
    // m_Materials runs parallel to the links: a material animation gives its material, a plain
    // material gives itself, and any other object leaves an empty handle.
    m_Materials.SetSize(m_MaterialLinks.GetSize());
    for (s32 i = 0; i < m_MaterialLinks.GetSize(); ++i) {
        BaseObject_Z* o = m_MaterialLinks[i].GetPtr();
        Material_ZHdl m;
        if (MaterialAnim_Z* anim = dynamic_cast<MaterialAnim_Z*>(o)) m = anim->GetMaterial();
        else if (dynamic_cast<Material_Z*>(o)) m = m_MaterialLinks[i];   // a plain material serves as it is
        m_Materials[i] = m;
    }
    if (!(m_Flags & OBJFLAG_GEOMETRY)) return;
    AnimationManager_Z* am = gData.m_pAnimationManager;
    for (s32& i : m_MaterialIndexes) {
        Name_Z name;
        ClassManager_Z::GetNameFromId((u32)i, name);
        // Without an animation manager, every index becomes 0.
        i = am ? am->GetMaterialByName(name) : 0;
    }
}

int RotShape_Z::MarkHandles()
{
    if (!Points_Z::MarkHandles()) return 0;
    for (BaseObject_ZHdl& l : m_MaterialLinks)
        if (BaseObject_Z* o = l.GetPtr()) o->MarkHandles();
    for (Material_ZHdl& m : m_Materials)
        if (Material_Z* mat = m) mat->MarkHandles();
    return 1;
}

Material_Z* RotShape_Z::GetSpriteMaterial(s32 k)
{
    // Null when either the sprite or its material index is out of range.
    if (k < 0 || k >= m_MaterialIndexes.GetSize()) return nullptr;
    const s32 index = m_MaterialIndexes[k];
    if (index < 0 || index >= m_Materials.GetSize()) return nullptr;
    return m_Materials[index];
}

void RotShape_Z::SetFadeValue(float f)
{
    // The fade is set as the opacity of every material.
    for (Material_ZHdl& h : m_Materials)
        if (Material_Z* m = h) m->SetOpacity(f);
}

float RotShape_Z::GetFadeValue()
{
    // The first material's opacity stands for the whole shape; -1 when there is none.
    Material_Z* m = m_Materials.GetSize() ? (Material_Z*)m_Materials[0] : nullptr;
    return m ? m->GetOpacity() : -1.0f;
}
