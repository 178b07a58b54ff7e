// CameraEngine_Z: the base of the camera engines.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Agents/Manipulator_Z.h"

HANDLE_CLASS_Z(CameraEngine_Z)

class CameraEngine_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(CameraEngine_Z, Manipulator_Z)
public:
                    CameraEngine_Z();
    void            Load(void** ppData) override;
};
