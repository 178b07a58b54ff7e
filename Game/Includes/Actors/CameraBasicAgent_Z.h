// CameraBasicAgent_Z: the camera agent of the basic game camera. It has no default zone
// camera (flag 0x400 cleared); its Init makes a "CameraBasic" as its camera manipulator.
// Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/CameraAgent_Z.h"

HANDLE_CLASS_Z(CameraBasicAgent_Z)

class CameraBasicAgent_Z : public CameraAgent_Z {
    AGENT_CLASS_Z(CameraBasicAgent_Z, CameraAgent_Z)
public:
                    CameraBasicAgent_Z();           // clears 0x400
    static void     InitClass()                     { CameraAgent_Z::InitClass(); DeclareClass<CameraBasicAgent_Z>({}); }
    void            Init() override;               // the base's, then its "CameraBasic"
};
