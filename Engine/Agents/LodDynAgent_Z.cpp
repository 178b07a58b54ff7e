#include "Agents/LodDynAgent_Z.h"

LodDynAgent_Z::LodDynAgent_Z() = default;

void LodDynAgent_Z::InitClass()
{
    AnimatedAgent_Z::InitClass();
    DeclareClass<LodDynAgent_Z>({});
}
