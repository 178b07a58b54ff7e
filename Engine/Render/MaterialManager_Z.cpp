/*
 * Keeps a duplicate-free list of material animation handles. It finds them by name or by material,
 * and updates or resets them all at once. The constructor registers a root marker that calls the
 * global manager's MarkHandles. That call drops every handle the class manager has not marked.
 */
#include "Render/MaterialManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"

namespace {

void MarkMaterialManager()
{
    if (gData.m_pMaterialManager) gData.m_pMaterialManager->MarkHandles();
}

} // namespace

MaterialManager_Z::MaterialManager_Z()
{
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_MATERIAL_MANAGER, MarkMaterialManager);
}

MaterialManager_Z::~MaterialManager_Z() { m_MaterialAnims.Flush(); }

void MaterialManager_Z::AddMaterialAnim(const MaterialAnim_ZHdl& anim)
{
    MaterialAnim_Z* a = anim;
    if (!a) return;
    // Duplicates are found by object, so one animation reached through two handles is stored once.
    for (const MaterialAnim_ZHdl& h : m_MaterialAnims)
        if ((MaterialAnim_Z*)h == a) return;
    m_MaterialAnims.Add(anim);
}

void MaterialManager_Z::GetMaterialByName(const Name_Z& name, MaterialAnim_ZHdl& out) const
{
    out = MaterialAnim_ZHdl();
    for (const MaterialAnim_ZHdl& h : m_MaterialAnims)
        if (MaterialAnim_Z* a = h)
            if (a->GetName() == name) {
                out = h;
                return;
            }
}

// The returned reference points into the list, or to m_Null on a miss. m_Null is cleared on each
// miss, so writing through a miss result changes only m_Null.
MaterialAnim_ZHdl& MaterialManager_Z::GetMaterialAnimFromMaterial(const Material_ZHdl& material)
{
    Material_Z* m = material;
    if (m)
        for (MaterialAnim_ZHdl& h : m_MaterialAnims)
            if (MaterialAnim_Z* a = h)
                if ((Material_Z*)a->GetMaterial() == m) return h;
    m_Null = MaterialAnim_ZHdl();
    return m_Null;
}

void MaterialManager_Z::Update(float dt)
{
    // A paused manager skips the update entirely; Reset still works while paused.
    if (m_bPaused) return;
    for (s32 i = 0; i < m_MaterialAnims.GetSize(); ++i)
        if (MaterialAnim_Z* a = m_MaterialAnims[i]) a->Update(dt);
}

void MaterialManager_Z::Reset()
{
    for (s32 i = 0; i < m_MaterialAnims.GetSize(); ++i)
        if (MaterialAnim_Z* a = m_MaterialAnims[i]) a->Reset();
}

void MaterialManager_Z::MarkHandles()
{
    ClassManager_Z* cm = gData.m_pClassManager;
    // i advances only past kept handles. After a removal the same index is checked again, and
    // without a class manager every handle is dropped.
    for (s32 i = 0; i < m_MaterialAnims.GetSize();) {
        MaterialAnim_ZHdl& h = m_MaterialAnims[i];
        if (cm && h.IsValid() && cm->IsMarked(h)) {
            ++i;
            continue;
        }
        h = MaterialAnim_ZHdl();
        m_MaterialAnims.Remove(i);
    }
}
