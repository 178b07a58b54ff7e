// PointsDatas_Z: the base of geometry instance data.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Render/ObjectDatas_Z.h"

HANDLE_CLASS_Z(PointsDatas_Z)

class PointsDatas_Z : public ObjectDatas_Z {
    REGISTRY_CLASS_Z(PointsDatas_Z, ObjectDatas_Z)
public:
                    PointsDatas_Z();
    void            Load(void** ppData) override;
};
