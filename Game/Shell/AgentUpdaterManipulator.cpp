#include "Shell/AgentUpdaterManipulator.h"

void AgentUpdaterManipulator::Update(f32 dt)
{
    if (m_pTarget) m_pTarget->Update(dt);
}
