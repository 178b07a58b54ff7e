// The basic game camera's agent.
#include "Actors/CameraBasicAgent_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"

CameraBasicAgent_Z::CameraBasicAgent_Z() { ClearFlags(AGENT_FLAG_CAMERA_ZONE); }

void CameraBasicAgent_Z::Init()
{
    CameraAgent_Z::Init();
    // Without a class manager no manipulator is made here.
    if (ClassManager_Z* cm = gData.m_pClassManager) m_Manipulator = cm->NewObject(Name_Z("CameraBasic"));
}
