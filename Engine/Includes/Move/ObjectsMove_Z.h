// ObjectsMove_Z: the mover of an object group.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Move/ObjectMove_Z.h"

HANDLE_CLASS_Z(ObjectsMove_Z)

class ObjectsMove_Z : public ObjectMove_Z {
    REGISTRY_CLASS_Z(ObjectsMove_Z, ObjectMove_Z)
public:
                    ObjectsMove_Z();
    void            Load(void** ppData) override;
    s32             GetFirstObject() override       { return -1; }     // no object yet
    bool            IsObject(s32) override          { return false; }
};
