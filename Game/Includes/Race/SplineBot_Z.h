// SplineBot_Z: the race bot's driver along the lap spline.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/BaseObject_Z.h"

HANDLE_CLASS_Z(SplineBot_Z)

class SplineBot_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(SplineBot_Z, BaseObject_Z)
};
