// InGameElement: the base of every HUD element (groups, objects, texts, includes). It has
// no row of its own: the ancestry walks of its classes end at its name.
// Least form for now: constructs and loads only its base; the class's own fields come later.
#pragma once
#include "Core/BaseObject_Z.h"

HANDLE_CLASS_Z(InGameElement)

class InGameElement : public BaseObject_Z {
    REGISTRY_CLASS_Z(InGameElement, BaseObject_Z)
};
