/*
 * Makes a throwable agent driven by a level-of-detail mover. The constructor swaps the throwable
 * flag for the LOD-move flag, Init creates the mover by class name, and GetLodMove returns it
 * typed.
 */
#include "Agents/LodAgent_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Move/LodMove_Z.h"

LodAgent_Z::LodAgent_Z()
{
    ClearFlags(AGENT_FLAG_THROWABLE);
    SetFlags(AGENT_FLAG_LOD_MOVE);
}

void LodAgent_Z::InitClass()
{
    Throwable_Z::InitClass();
    DeclareClass<LodAgent_Z>({});
}

void LodAgent_Z::Init()
{
    Throwable_Z::Init();
    if (HasFlags(AGENT_FLAG_LOD_MOVE) && gData.m_pClassManager)
        SetObjectMove(gData.m_pClassManager->NewObject(
            Name_Z(HasFlags(AGENT_FLAG_VEHICULE) ? "VehiculeMove" : "LodMove")));
}

LodMove_ZHdl LodAgent_Z::GetLodMove() const
{
    LodMove_Z* m = dynamic_cast<LodMove_Z*>(m_ObjectMove.GetPtr());
    // An empty handle is returned when the mover is not a LodMove_Z.
    return m ? LodMove_ZHdl(m->GetHandle()) : LodMove_ZHdl();
}
