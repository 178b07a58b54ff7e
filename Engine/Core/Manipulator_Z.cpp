/*
 * Each heartbeat adds to the running time before calling Update; Restart zeroes that time and
 * activates.
 */
#include "Core/Manipulator_Z.h"

Manipulator_Z::Manipulator_Z() = default;

void Manipulator_Z::Load(void** ppData) { Activable_Z::Load(ppData); }

void Manipulator_Z::Heartbeat(f32 dt)
{
    m_fRunningTime += dt;
    Update(dt);
}

void Manipulator_Z::Update(f32) {}

void Manipulator_Z::Restart()
{
    m_fRunningTime = 0.0f;
    Activate();
}
