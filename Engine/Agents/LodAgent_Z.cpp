#include "Agents/LodAgent_Z.h"

LodAgent_Z::LodAgent_Z() = default;

LodAgent_Z::~LodAgent_Z()
{
    m_LodMove = LodMove_ZHdl();
}

void LodAgent_Z::InitClass()
{
    Throwable_Z::InitClass();
    DeclareClass<LodAgent_Z>({});
}

int LodAgent_Z::MarkHandles()
{
    if (!Throwable_Z::MarkHandles()) return 0;
    if (BaseObject_Z* m = m_LodMove) m->MarkHandles();
    return 1;
}
