#include "Agents/Throwable_Z.h"

Throwable_Z::Throwable_Z() = default;

void Throwable_Z::InitClass()
{
    MovingAgent_Z::InitClass();
    DeclareClass<Throwable_Z>({});
}
