#include "Agents/ParticlesAgent_Z.h"

ParticlesAgent_Z::ParticlesAgent_Z() = default;

void ParticlesAgent_Z::InitClass()
{
    Agent_Z::InitClass();
    DeclareClass<ParticlesAgent_Z>({});
}
