#include "Agents/MovingAgent_Z.h"

MovingAgent_Z::MovingAgent_Z() = default;

void MovingAgent_Z::InitClass()
{
    AnimatedAgent_Z::InitClass();
    DeclareClass<MovingAgent_Z>({});
}
