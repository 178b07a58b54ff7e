#include "Agents/LodAgent_Z.h"

LodAgent_Z::LodAgent_Z() = default;

void LodAgent_Z::InitClass()
{
    Throwable_Z::InitClass();
    DeclareClass<LodAgent_Z>({});
}
