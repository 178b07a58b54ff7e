#include "Agents/Breakable_Z.h"

Breakable_Z::Breakable_Z() = default;

void Breakable_Z::InitClass()
{
    Throwable_Z::InitClass();
    DeclareClass<Breakable_Z>({});
}
