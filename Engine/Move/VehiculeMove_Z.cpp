/*
 * Loads like its base move, and after both Init and Reset clears the sweep and collision-volume
 * move flags.
 */
#include "Move/VehiculeMove_Z.h"

VehiculeMove_Z::VehiculeMove_Z() = default;

void VehiculeMove_Z::Load(void** ppData) { LodMove_Z::Load(ppData); }

void VehiculeMove_Z::Init()
{
    LodMove_Z::Init();
    m_MoveFlags &= ~(MOVE_SWEEP_400 | MOVE_COL_VOLUME);
}

void VehiculeMove_Z::Reset()
{
    LodMove_Z::Reset();
    m_MoveFlags &= ~(MOVE_SWEEP_400 | MOVE_COL_VOLUME);
}
