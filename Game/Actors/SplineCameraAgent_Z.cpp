// The spline camera's agent.
#include "Actors/SplineCameraAgent_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"

// The camera-zone agent flag is cleared at construction, before Init runs.
SplineCameraAgent_Z::SplineCameraAgent_Z() { ClearFlags(AGENT_FLAG_CAMERA_ZONE); }

void SplineCameraAgent_Z::Init()
{
    CameraAgent_Z::Init();
    // Without a class manager the manipulator is left unset.
    if (ClassManager_Z* cm = gData.m_pClassManager) m_Manipulator = cm->NewObject(Name_Z("SplineCamera"));
}
