#include "Agents/SkinAgent_Z.h"

SkinAgent_Z::SkinAgent_Z() = default;

void SkinAgent_Z::InitClass()
{
    AnimatedAgent_Z::InitClass();
    DeclareClass<SkinAgent_Z>({});
}
