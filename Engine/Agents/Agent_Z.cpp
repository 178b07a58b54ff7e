#include "Agents/Agent_Z.h"

Agent_Z::Agent_Z() = default;

void Agent_Z::InitClass()
{
    ABC_Agent::InitClass();
    DeclareClass<Agent_Z>({});
}
