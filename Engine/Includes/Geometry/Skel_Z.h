// Skel_Z: a skeleton, the instance data of a skin.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Render/ObjectDatas_Z.h"

HANDLE_CLASS_Z(Skel_Z)

class Skel_Z : public ObjectDatas_Z {
    REGISTRY_CLASS_Z(Skel_Z, ObjectDatas_Z)
public:
                    Skel_Z();
    void            Load(void** ppData) override;
};
