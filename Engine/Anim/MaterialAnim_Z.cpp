#include "Anim/MaterialAnim_Z.h"
#include "Render/MaterialManager_Z.h"
#include "Core/RVLGlobals.h"

MaterialAnim_Z::MaterialAnim_Z() = default;

MaterialAnim_Z::~MaterialAnim_Z() { m_Material = Material_ZHdl(); }

void MaterialAnim_Z::Load(void** ppData) { BaseObject_Z::Load(ppData); }

void MaterialAnim_Z::DoStart() {}

void MaterialAnim_Z::AfterEndLoad()
{
    if (gData.m_pMaterialManager) gData.m_pMaterialManager->AddMaterialAnim(MaterialAnim_ZHdl(GetHandle()));
}

int MaterialAnim_Z::MarkHandles()
{
    if (!BaseObject_Z::MarkHandles()) return 0;
    if (Material_Z* m = m_Material) m->MarkHandles();
    return 1;
}

void MaterialAnim_Z::Update(float) {}

void MaterialAnim_Z::Reset() {}
