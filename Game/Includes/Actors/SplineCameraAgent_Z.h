// SplineCameraAgent_Z: the camera agent of the hub's spline camera. It has no default zone
// camera (flag 0x400 cleared); its Init makes a "SplineCamera" as its camera manipulator.
// Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/CameraAgent_Z.h"

HANDLE_CLASS_Z(SplineCameraAgent_Z)

class SplineCameraAgent_Z : public CameraAgent_Z {
    AGENT_CLASS_Z(SplineCameraAgent_Z, CameraAgent_Z)
public:
                    SplineCameraAgent_Z();          // clears 0x400
    static void     InitClass()                     { CameraAgent_Z::InitClass(); DeclareClass<SplineCameraAgent_Z>({}); }
    void            Init() override;               // the base's, then its "SplineCamera"
};
