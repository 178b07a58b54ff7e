// CropFlowerMove_Z: the mover of the crop game's flowers.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Move/ObjectsMove_Z.h"

HANDLE_CLASS_Z(CropFlowerMove_Z)

class CropFlowerMove_Z : public ObjectsMove_Z {
    REGISTRY_CLASS_Z(CropFlowerMove_Z, ObjectsMove_Z)
};
